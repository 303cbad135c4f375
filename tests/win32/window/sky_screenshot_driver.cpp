// Drives a running Avistrel.exe for the README's picture of the sky view:
// switches data requests on with a click on the raw-data list, waits for the
// poll, chooses track 2 as Enter in the track-number field does and brings
// the sky window forward. Exits 1 when no main window turns up.
#include <windows.h>

#include "sky_window.h"
#include "window_ids.h"

int main()
{
    HWND form = nullptr;
    for (int tries = 0; tries < 200 && !(form = FindWindowA(kFormClassName, nullptr)); ++tries)
        Sleep(100);
    if (!form)
        return 1;
    Sleep(1000);
    HWND memo1 = GetDlgItem(form, kIdMemo1);
    PostMessageA(memo1, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
    PostMessageA(memo1, WM_LBUTTONUP, 0, MAKELPARAM(20, 20));
    Sleep(3000);
    HWND edit7 = GetDlgItem(GetDlgItem(form, kIdPanel1), kIdEdit7);
    SendMessageA(edit7, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("2"));
    PostMessageA(edit7, WM_CHAR, VK_RETURN, 1);
    Sleep(1000);
    if (HWND sky = FindWindowW(kSkyWindowClassName, nullptr))
        SetWindowPos(sky, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return 0;
}
