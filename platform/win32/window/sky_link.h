#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sky_mapping.h"
#include "sky_window.h"
#include "station.h"

// Ties the "Sky" window to the main window: F2 and a double click on the
// status bar's first panel show and hide it; the picture follows every poll
// and the choice; a click in the picture chooses as Enter in the
// track-number field does; the window's state goes into the settings.
class SkyLink {
public:
    // `choose` runs the choice of a track by its number, as the main window
    // runs its handlers.
    using Chooser = std::function<void(int number)>;

    SkyLink(Station& station, HWND owner, Chooser choose);
    SkyLink(const SkyLink&) = delete;
    SkyLink& operator=(const SkyLink&) = delete;

    // Place and range from the settings; shown, without taking the focus,
    // when it was open at the last close.
    void Restore();
    void Toggle();
    bool IsOpen() const { return window_.IsOpen(); }
    SkyWindow& window() { return window_; }

    // After the lists are shown: the aircraft, the followed one, the scatter
    // point's direction.
    void Refresh(const std::vector<std::string>& trackLines);
    // Where the antenna points, for a rotator that knows it; empty when none
    // does.
    void SetRotator(std::optional<SkyAngles> position) { window_.View().SetRotator(position); }
    // Where the followed aircraft is now, while prediction reckons it between
    // polls; empty when it does not. Drawn there when `callSign` is still the
    // followed aircraft's; the track list keeps the poll's line.
    void SetPredicted(const std::string& callSign, std::optional<SkyAngles> angles);
    // The path's part of the picture, before the Refresh that shows it: the
    // DX station's direction (empty while the path is off) and the track
    // numbers of the aircraft seen from both ends.
    void SetPath(std::optional<double> dxAzimuth, std::vector<int> bothEnds);
    // The own station's horizon, before the Refresh that shows it: its
    // outline (empty for none) and whether an aircraft at azimuth,
    // elevation (degrees) and distance (km) is behind it.
    using Behind = std::function<bool(double azimuth, double elevation, double distance)>;
    void SetHorizon(std::vector<SkyAngles> outline, Behind behind);
    // The rings' shades by margin, by track number; none: the budget is off.
    void SetShades(std::optional<std::vector<std::pair<int, MarginShade>>> shades);
    // Into the station's settings, before they are written.
    void Remember();

private:
    void Show(bool activate);
    void Fill();

    Station& station_;
    SkyWindow window_;
    std::vector<std::string> lines_; // as last shown, for when it is shown again
    std::string predictedCall_;
    std::optional<SkyAngles> predicted_;
    std::optional<double> dxAzimuth_;
    std::vector<int> bothEnds_;
    std::vector<SkyAngles> horizon_;
    Behind behind_;
    std::optional<std::vector<std::pair<int, MarginShade>>> shades_; // sorted by number
    bool placed_ = false;
};
