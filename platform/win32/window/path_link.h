#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "margin_shade.h"
#include "path_watch.h"
#include "sky_mapping.h"
#include "path_window.h"
#include "status_indicators.h"

struct Station;

// The path on Windows: the watch, configured from the settings at the start
// and by the DX station's dialog; the "Path" window (F3), filled after every
// poll and, for the followed aircraft, once a second; the "DX" indicator in
// the status bar; and auto-follow after the polls. Choices go through the
// chooser, as the sky view's do.
class PathLink {
public:
    // `choose` runs the choice of a track by its number, as the main window
    // runs its handlers.
    using Chooser = std::function<void(std::int32_t number)>;

    PathLink(Station& station, StatusIndicators& indicators, HWND owner, Chooser choose);
    PathLink(const PathLink&) = delete;
    PathLink& operator=(const PathLink&) = delete;

    void Toggle();
    bool IsOpen() const { return window_.IsOpen(); }
    PathWindow& window() { return window_; }
    const PathWatch& watch() const { return watch_; }
    PathWatch& watch() { return watch_; }
    int Indicator() const { return part_; }

    // After the lists are shown: the watch measures the latest poll's
    // aircraft, and the window and the indicator follow.
    void Refresh();
    // Inside the handler of a poll (the timer's, or switching data requests
    // on), before the lists are shown: auto-follow's choice, if any, is
    // made. Returns the number chosen.
    std::optional<std::int32_t> AutoFollow();
    // The DX station's dialog; OK keeps its texts in the settings and
    // configures the watch with them.
    void OpenDialog();
    // The link budget's dialog; OK keeps its texts and configures the watch.
    void OpenBudgetDialog();
    // Told after the dialog's OK, so that every view shows the new path.
    std::function<void()> onChanged;

    // For the sky view: the DX station's direction while the path is on,
    // and the track numbers of the aircraft seen from both ends.
    std::optional<double> DxAzimuth() const { return watch_.DxAzimuth(); }
    std::vector<int> BothEnds() const;
    // The own station's horizon for the sky view: its outline as
    // (azimuth, elevation) pairs, empty for none.
    std::vector<SkyAngles> HorizonOutline() const;
    // With the budget on, the margin's shade of each aircraft seen from both
    // ends, by track number; empty with it off.
    std::optional<std::vector<std::pair<int, MarginShade>>> Shades() const;

private:
    double Now() const;
    void Fill();
    void Tick();
    void ShowStatus();
    bool WithDoppler() const;

    Station& station_;
    StatusIndicators& indicators_;
    HWND owner_;
    PathWatch watch_;
    PathWindow window_;
    int part_ = -1;
    // The longest the followed aircraft is moved on between polls; read from
    // the prediction's settings once, at the start, as the rotator does.
    double predictMaxSeconds_ = 0;
    bool inDialog_ = false;
};
