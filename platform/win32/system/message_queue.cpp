#include "message_queue.h"

#include <algorithm>

namespace {

// Messages handled in one pass at most.
constexpr int kMessagesPerPass = 1000;

} // namespace

DWORD WakeMask(PumpEvents events)
{
    return events == PumpEvents::All ? QS_ALLINPUT : (QS_ALLINPUT & ~static_cast<DWORD>(QS_INPUT));
}

bool DispatchPending(PumpEvents events)
{
    // Posted messages (DDE, timers), paints and sent messages; no input.
    const UINT filter =
        events == PumpEvents::All ? PM_REMOVE : PM_REMOVE | PM_QS_POSTMESSAGE | PM_QS_PAINT | PM_QS_SENDMESSAGE;
    MSG message;
    for (int n = 0; n < kMessagesPerPass && PeekMessageA(&message, nullptr, 0, 0, filter); ++n) {
        if (message.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(message.wParam));
            return false;
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return true;
}

int WaitForHandlesOrMessages(const HANDLE* handles, DWORD count, std::chrono::milliseconds timeout,
                             PumpEvents events)
{
    const auto ms = static_cast<DWORD>(std::clamp<std::chrono::milliseconds::rep>(timeout.count(), 0, 0x7fffffff));
    // MWMO_INPUTAVAILABLE: a message seen but left in the queue still wakes.
    const DWORD woken = MsgWaitForMultipleObjectsEx(count, handles, ms, WakeMask(events), MWMO_INPUTAVAILABLE);
    if (woken < WAIT_OBJECT_0 + count)
        return static_cast<int>(woken - WAIT_OBJECT_0);
    if (woken == WAIT_FAILED)
        Sleep(std::min<DWORD>(ms, 10)); // never spin on a broken wait
    return -1;
}
