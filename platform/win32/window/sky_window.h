#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>

#include "sky_view.h"

inline constexpr const wchar_t* kSkyWindowClassName = L"AvistrelSky";
// Its children, for the tests and for screen readers' scripts.
inline constexpr int kIdSkyRangeLabel = 1;
inline constexpr int kIdSkyRange = 2;
inline constexpr int kIdSkyView = 3;
// The sky window's system menu entry, and the sky view's context menu's,
// that open the DX station's dialog.
inline constexpr unsigned kSkyDxStationCommand = 0x0120;
inline constexpr unsigned kSkyBudgetCommand = 0x0140;

// A window's place as the settings keep it: "x,y,width,height", the frame's
// top left corner on the desktop and the client area's size.
struct SkyPlace {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};
// Empty for any other text, and for a size below 50 or above 20000 pixels
// (no use, or a garbled setting).
std::optional<SkyPlace> ReadSkyPlace(const std::string& text);

// The "Sky" window: the sky view and the operator's choice of elevation
// range, owned by the main window. Its close box hides it.
class SkyWindow {
public:
    // F2 inside the window; it shows or hides it as it does in the main one.
    using Toggler = std::function<void()>;

    SkyWindow() = default;
    ~SkyWindow();
    SkyWindow(const SkyWindow&) = delete;
    SkyWindow& operator=(const SkyWindow&) = delete;

    bool Create(HWND owner, HINSTANCE instance, Toggler toggle);
    // What "DX station..." in the window's system menu and in the view's
    // context menu (right click, Shift+F10) opens.
    void OnDxStation(std::function<void()> open) { dxStation_ = std::move(open); }
    // The same for "Link budget...".
    void OnBudget(std::function<void()> open) { budget_ = std::move(open); }
    HWND Handle() const { return window_; }
    SkyView& View() { return view_; }
    bool IsOpen() const { return window_ && IsWindowVisible(window_); }
    void Show(bool activate);
    void Hide();

    // Unreadable texts, or a place on no screen, leave the defaults. True
    // when the size was taken.
    bool RestorePlace(const std::string& text);
    std::string PlaceText() const;
    void RestoreRange(const std::string& text);
    std::string RangeText() const;

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK RangeProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                      DWORD_PTR window);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    bool OnKey(WPARAM key, HWND from);
    void Layout();
    void ShowRange();
    void ShowViewMenu(LPARAM at);

    HWND window_ = nullptr;
    HWND label_ = nullptr;
    HWND range_ = nullptr;
    HFONT font_ = nullptr;
    SkyView view_;
    Toggler toggle_;
    std::function<void()> dxStation_;
    std::function<void()> budget_;
};
