#pragma once

#include <QDialog>

#include "path_settings.h"
#include "path_watch.h"
#include "station_state.h"

class QCheckBox;
class QFormLayout;
class QLabel;
class QLineEdit;

// The DX station's settings: its locator and height, the lowest elevation
// that counts as seen at either end, the frequency for the Doppler shift,
// auto-follow, the horizon profile files of both ends (each with a file
// chooser) and the refraction factor. Under the fields, the path the texts would make, or why
// they cannot be used. Texts are kept exactly as typed: one that cannot be
// used turns the path off, and is never replaced.
class PathDialog : public QDialog {
    Q_OBJECT
public:
    // `own` is the operator's station, for the path's length and direction.
    PathDialog(const PathSettings& settings, const StationState& own, QWidget* parent = nullptr);

    PathSettings Settings() const;
    QString StatusText() const;

signals:
    // OK, with the texts as they stand.
    void Chosen(const PathSettings& settings);

private:
    void ShowStatus();
    // A row of the form: a line edit for a file's path with a "Browse..."
    // button beside it that opens the file chooser.
    void FileRow(QFormLayout& form, const QString& label, QLineEdit* edit, const QString& button,
                 const QString& caption);

    StationState own_;
    QLineEdit* locator_;
    QLineEdit* height_;
    QLineEdit* minElevation_;
    QLineEdit* frequency_;
    QCheckBox* autoFollow_;
    QLineEdit* horizon_;
    QLineEdit* dxHorizon_;
    QLineEdit* refraction_;
    // Reads a horizon file again only when its name or the file changes.
    PathWatch preview_;
    QLabel* status_;
    // An AutoFollow text that is neither 0 nor 1 stays until the box is used.
    std::string autoFollowText_;
    bool autoFollowTouched_ = false;
};
