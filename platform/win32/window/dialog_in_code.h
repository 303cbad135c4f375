#pragma once

#include <windows.h>

#include <string>

// Dialogs that need no resource of the program's: an empty template, and the
// controls made in WM_INITDIALOG in dialog units of the dialog's own font.

// Runs the modal dialog of `width` x `height` dialog units; `proc` gets
// `self` with WM_INITDIALOG.
void RunDialogInCode(HWND owner, const wchar_t* title, short width, short height, DLGPROC proc, LPARAM self);

// A control's text as UTF-8.
std::string ControlText(HWND control);

// One control of such a dialog, placed in dialog units, its text UTF-8.
HWND AddDialogControl(HWND dialog, HFONT font, const wchar_t* windowClass, const std::string& text, DWORD style,
                      int id, int x, int y, int width, int height, DWORD exStyle = 0);
