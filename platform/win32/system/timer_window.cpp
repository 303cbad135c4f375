/*
 * Runs the caller's functions on the timers of a message-only window, so they fire from the
 * thread's message loop. Start and ArmAt record a function in timers_ under the caller's id and
 * set a window timer with that id. Proc finds the id on WM_TIMER and runs its function, first
 * erasing and killing a one-shot entry. Stop removes both the entry and the timer, and a firing id
 * with no entry has its timer killed.
 */
#include "timer_window.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace {

constexpr const char* kClassName = "AvistrelTimerWindow";

} // namespace

TimerWindow::TimerWindow()
{
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = Proc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kClassName;
    RegisterClassExA(&windowClass);
    window_ = CreateWindowExA(0, kClassName, nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
    if (window_)
        SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

TimerWindow::~TimerWindow()
{
    if (!window_)
        return;
    // Cleared before DestroyWindow, so Proc no longer reaches this object.
    SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
}

void TimerWindow::Start(UINT_PTR id, unsigned ms, std::function<void()> run)
{
    // The same id replaces its function and restarts the count; 0 ms becomes 1.
    timers_[id] = {std::move(run), false};
    SetTimer(window_, id, std::max(ms, 1U), nullptr);
}

void TimerWindow::ArmAt(UINT_PTR id, std::optional<std::chrono::steady_clock::time_point> due,
                        std::function<void()> run)
{
    if (!due) {
        Stop(id);
        return;
    }
    // Rounded up: a timer that fires before the moment finds nothing due.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(*due - std::chrono::steady_clock::now()).count();
    timers_[id] = {std::move(run), true};
    // The clamp also keeps a far due time within INT_MAX milliseconds.
    SetTimer(window_, id, static_cast<UINT>(std::clamp<decltype(left)>(left, USER_TIMER_MINIMUM, INT_MAX)), nullptr);
}

void TimerWindow::Stop(UINT_PTR id)
{
    timers_.erase(id);
    if (window_)
        KillTimer(window_, id);
}

LRESULT CALLBACK TimerWindow::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<TimerWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (!self || message != WM_TIMER)
        return DefWindowProcA(window, message, wParam, lParam);
    const auto found = self->timers_.find(static_cast<UINT_PTR>(wParam));
    if (found == self->timers_.end()) {
        // A timer whose entry is gone is killed so it stops firing.
        KillTimer(window, wParam);
        return 0;
    }
    // The function may arm this timer again, or stop it.
    std::function<void()> run = found->second.run;
    if (found->second.once) {
        // Erased before running, so run() can arm the same id again without its new entry being
        // lost.
        self->timers_.erase(found);
        KillTimer(window, wParam);
    }
    run();
    return 0;
}
