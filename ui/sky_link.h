#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <functional>
#include <optional>
#include <vector>

#include "sky_mapping.h"

#include "margin_shade.h"

struct Station;
class QWidget;
class AimPredictor;
class RotatorClient;
class SkyWindow;
class TextListView;
class TForm1;

// Ties the "Sky" window to the main window: F2 and a double click on the
// status bar's first panel show and hide it; the picture follows every poll
// and the choice; the track list highlights the followed line; a click in
// the picture chooses as Enter in the track-number field does; the window's
// state goes into the settings.
class SkyLink : public QObject {
    Q_OBJECT
public:
    // `opener` is the panel whose double click shows and hides the window.
    // The followed aircraft's marker stands where `predictor` puts it while it
    // predicts.
    SkyLink(TForm1& form, Station& station, QWidget& opener, TextListView& trackList, RotatorClient& rotator,
            AimPredictor& predictor);

    ~SkyLink() override;

    SkyWindow& window() { return *window_; }
    void Toggle();
    // After the lists are shown: the picture, the highlight, the caption.
    void Refresh();
    // The path's marks for the picture, from the next Refresh on: the DX
    // station's direction (empty without a path) and the track numbers of
    // the aircraft seen from both ends.
    void SetPathMarks(std::optional<double> dxAzimuth, QSet<int> bothEnds);
    // The own station's horizon for the picture, from the next Refresh on:
    // its outline (empty for none) and whether an aircraft at azimuth,
    // elevation (degrees) and distance (km) is behind it.
    using Behind = std::function<bool(double azimuth, double elevation, double distance)>;
    void SetHorizon(std::vector<SkyAngles> outline, Behind behind);
    // The rings' shades by margin, from the next Refresh on; `on`: the
    // budget is.
    void SetMarginShades(bool on, QHash<int, MarginShade> shades);
    // Into the station's settings, before they are written.
    void Remember();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Show(bool activate);
    void ShowRotator();

    TForm1& form_;
    Station& station_;
    QWidget& opener_;
    TextListView& trackList_;
    RotatorClient& rotator_;
    AimPredictor& predictor_;
    SkyWindow* window_;
    bool placed_ = false;
    std::optional<double> dxAzimuth_;
    QSet<int> bothEnds_;
    std::vector<SkyAngles> horizon_;
    Behind behind_;
    bool marginShading_ = false;
    QHash<int, MarginShade> shades_;
};
