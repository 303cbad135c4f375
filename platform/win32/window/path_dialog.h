#pragma once

#include <windows.h>

#include <optional>

#include "path_settings.h"
#include "station_state.h"

// The DX station's dialog: its locator and height, the lowest elevation that
// counts as seen, the frequency for the Doppler shift, auto-follow, the
// horizon profile files of both ends (each with a "Browse..." button that
// opens the system's file chooser) and the refraction factor. Lines below
// tell what the texts as typed give: the path's length and direction from
// the own station in `state`, or why there is no path, and what each
// horizon file gives. The
// texts are handed back as typed, a text that cannot be used among them: it
// turns the path off and says why, and is never replaced. Modal; empty when
// cancelled.
std::optional<PathSettings> RunPathDialog(HWND owner, const PathSettings& settings, const StationState& state);

// The dialog's window class name is the system's; these find its controls.
enum PathDialogId : int {
    kIdPathDxLocator = 1301,
    kIdPathDxHeight = 1302,
    kIdPathMinElevation = 1303,
    kIdPathFrequency = 1304,
    kIdPathAutoFollow = 1305,
    kIdPathDialogStatus = 1306,
    kIdPathHorizon = 1307,
    kIdPathHorizonBrowse = 1308,
    kIdPathDxHorizon = 1309,
    kIdPathDxHorizonBrowse = 1310,
    kIdPathRefraction = 1311,
};
inline constexpr const wchar_t* kPathDialogTitle = L"DX station";
