#pragma once

#include <windows.h>

#include <optional>

#include "rotator_settings.h"

// What the rotator dialog's OK hands back: the new settings, and whether
// the rotator was on and is now off.
struct RotatorChoice {
    RotatorSettings settings;
    bool switchedOff = false;
};

// The rotator's settings: host, port, minimum elevation, step, on or off,
// and a test that reads the position on a connection of its own, without
// touching the running session. Modal; the rotator's timers and sockets go
// on meanwhile. Empty when cancelled.
std::optional<RotatorChoice> RunRotatorDialog(HWND owner, const RotatorSettings& settings, bool rotatorOn);

// The dialog's window class name is the system's; these find its controls.
enum RotatorDialogId : int {
    kIdRotatorOn = 1201,
    kIdRotatorHost = 1202,
    kIdRotatorHostProblem = 1203,
    kIdRotatorPort = 1204,
    kIdRotatorMinElevation = 1205,
    kIdRotatorStep = 1206,
    kIdRotatorTest = 1207,
    kIdRotatorTestResult = 1208,
};
inline constexpr const wchar_t* kRotatorDialogTitle = L"Rotator";
