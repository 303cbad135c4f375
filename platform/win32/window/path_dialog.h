#pragma once

#include <windows.h>

#include <optional>

#include "path_settings.h"
#include "station_state.h"

// The DX station's dialog: its locator and height, the lowest elevation that
// counts as seen, the frequency for the Doppler shift and auto-follow. A
// line below tells what the texts as typed give: the path's length and
// direction from the own station in `state`, or why there is no path. The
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
};
inline constexpr const wchar_t* kPathDialogTitle = L"DX station";
