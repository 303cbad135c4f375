#pragma once

#include <windows.h>

#include <chrono>

#include "message_pump.h"

// The thread's message queue as the waits of this program see it.

// What wakes a wait: with ExceptUserInput no key or mouse message, which
// then stays queued for the program's own loop.
DWORD WakeMask(PumpEvents events);

// Dispatches the messages `events` lets through that are queued now, up to
// a bound so that a handler that keeps posting cannot hold the caller. False
// when the program was told to quit: WM_QUIT is posted again for the loop
// that owns it, and the caller should end its wait.
bool DispatchPending(PumpEvents events);

// Sleeps until a handle is signalled, a message `events` lets through
// arrives, or `timeout` passes. Returns the handle's index, or -1.
int WaitForHandlesOrMessages(const HANDLE* handles, DWORD count, std::chrono::milliseconds timeout,
                             PumpEvents events);
