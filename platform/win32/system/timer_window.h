#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>

// Window timers without a window of the caller's: a message-only window
// whose WM_TIMER runs the function given for each timer. They fire through
// the thread's ordinary message loop, as every other window message does.
class TimerWindow {
public:
    TimerWindow();
    ~TimerWindow();
    TimerWindow(const TimerWindow&) = delete;
    TimerWindow& operator=(const TimerWindow&) = delete;

    // Runs `run` every `ms` milliseconds until Stop; again restarts the count.
    void Start(UINT_PTR id, unsigned ms, std::function<void()> run);
    // Runs `run` once at `due` on the steady clock (at once when past), or
    // stops the timer when nothing is due.
    void ArmAt(UINT_PTR id, std::optional<std::chrono::steady_clock::time_point> due, std::function<void()> run);
    void Stop(UINT_PTR id);

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND window_ = nullptr;
    struct Entry {
        std::function<void()> run;
        bool once;
    };
    std::map<UINT_PTR, Entry> timers_;
};
