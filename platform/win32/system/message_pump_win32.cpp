/*
 * Waits `ms` milliseconds, with a negative value counted as zero, while dispatching the queued
 * messages that `events` lets through, and returns early once WM_QUIT is seen.
 */
#include "message_pump.h"

#include <chrono>

#include "message_queue.h"

void WaitPumping(int ms, PumpEvents events)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms > 0 ? ms : 0);
    // Dispatches once before checking the time, so that a zero wait still empties the queue.
    if (!DispatchPending(events))
        return;
    for (;;) {
        const Clock::time_point now = Clock::now();
        if (now >= end)
            return;
        // Rounded up, so that a wake never comes before the end.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - now);
        WaitForHandlesOrMessages(nullptr, 0, left, events);
        if (!DispatchPending(events))
            return;
    }
}
