#pragma once

#include <QWidget>
#include <string>

#include "sky_mapping.h"

class QComboBox;
class SkyView;

// The "Sky" window: the sky view and the operator's choice of elevation
// range. The main window owns it, fills it after every poll and keeps its
// place in the settings.
class SkyWindow : public QWidget {
    Q_OBJECT
public:
    explicit SkyWindow(QWidget* parent = nullptr);

    SkyView& view() { return *view_; }

    // Place and range as the settings keep them: "x,y,width,height" and
    // "10", "30" or "90". Unreadable texts, or a place on no screen, leave
    // the defaults. True when the size was taken.
    bool RestoreGeometry(const std::string& text);
    std::string GeometryText() const;
    void RestoreRange(const std::string& text);
    std::string RangeText() const;

signals:
    // The operator asked for the DX station's settings.
    void dxStationAsked();
    void budgetAsked();

private:
    SkyView* view_;
    QComboBox* range_;
};
