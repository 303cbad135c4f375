// Drives a running Avistrel.exe for the README's picture of the path: waits
// for the main window, switches data requests on with a click on the
// raw-data list (auto-follow, on in its settings, then takes the best
// aircraft of the path), opens the Path window with F3 and sets the three
// windows side by side. Exits 1 when no main window turns up.
#include <windows.h>

#include "path_window.h"
#include "sky_window.h"
#include "window_ids.h"

namespace {

// The frame around a client area of this size, at this place.
void Place(HWND window, int x, int y, int clientWidth, int clientHeight)
{
    RECT frame{0, 0, clientWidth, clientHeight};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE)));
    SetWindowPos(window, HWND_TOP, x, y, frame.right - frame.left, frame.bottom - frame.top, SWP_NOACTIVATE);
}

} // namespace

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
    PostMessageA(GetDlgItem(form, kIdEdit1), WM_KEYDOWN, VK_F3, 1);
    Sleep(1500);
    // The Path window across the top, for its S/N column; the main window
    // and the sky below it.
    Place(form, 8, 236, 687, 371);
    if (HWND sky = FindWindowW(kSkyWindowClassName, nullptr))
        Place(sky, 712, 236, 470, 500);
    if (HWND path = FindWindowW(kPathWindowClassName, nullptr))
        Place(path, 8, 8, 1174, 180);
    return 0;
}
