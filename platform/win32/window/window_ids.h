#pragma once

// How other programs, and the tests, find the main window and its controls:
//
//   HWND form = FindWindowA(kFormClassName, nullptr);
//   HWND memo1 = GetDlgItem(form, kIdMemo1);
//   HWND edit7 = GetDlgItem(GetDlgItem(form, kIdPanel1), kIdEdit7);
//
// A click on the raw-data list (switching data requests on or off) is a left
// button press and release inside Memo1: post WM_LBUTTONDOWN, then
// WM_LBUTTONUP, both with the same client point, to memo1. Enter in the
// track-number field is WM_CHAR 13 sent or posted to edit7.
//
// These names and numbers are relied on by programs written elsewhere; do
// not renumber.

inline constexpr const char* kFormClassName = "AvistrelForm1";
inline constexpr const char* kPanelClassName = "AvistrelPanel";

// Control identifiers, in the order the window declares its components.
enum ControlId : int {
    kIdLabel1 = 101,
    kIdEdit1 = 102,
    kIdLabel2 = 103,
    kIdEdit2 = 104,
    kIdLabel3 = 105,
    kIdEdit3 = 106,
    kIdMemo1 = 107,
    kIdStatusBar1 = 108,
    kIdMemo2 = 109,
    kIdLabel4 = 110,
    kIdEdit4 = 111,
    kIdLabel6 = 112,
    kIdEdit6 = 113,
    kIdPanel1 = 114, // Label7 and Edit7 are its children
    kIdLabel7 = 115,
    kIdEdit7 = 116,
};

// The form's system menu entry that shows or hides the sky window (F2).
inline constexpr unsigned kSkyMenuCommand = 0x0100;
// The same for the Path window (F3).
inline constexpr unsigned kPathMenuCommand = 0x0110;
// The link budget's dialog, after the DX station's entry.
inline constexpr unsigned kBudgetMenuCommand = 0x0130;

// SetTimer identifier of OpenSkyTimer on the form.
inline constexpr unsigned kPollTimerId = 1;
// The service indicator's countdown between polls, once a second.
inline constexpr unsigned kServiceClockTimerId = 2;
