#pragma once

#include <windows.h>

#include "handle.h"

// One try at starting a child: its process handle, or the system's error.
struct StartAttempt {
    Handle process;
    DWORD error = ERROR_SUCCESS;
};

constexpr int kStartAttempts = 3;
constexpr DWORD kStartRetryPauseMs = 20;

// Under wine a new process now and then fails to set itself up, and the
// start reports ERROR_INTERNAL_ERROR (about one start in a few thousand);
// the same start a moment later works. Only that error is tried again:
// every other one describes the program or the request.
template <typename Start>
StartAttempt StartRetrying(Start&& start, int attempts = kStartAttempts)
{
    StartAttempt attempt = start();
    for (int tried = 1; !attempt.process && attempt.error == ERROR_INTERNAL_ERROR && tried < attempts; ++tried) {
        Sleep(kStartRetryPauseMs);
        attempt = start();
    }
    return attempt;
}
