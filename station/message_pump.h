#pragma once

// Which of the program's events a wait lets through.
enum class PumpEvents {
    ExceptUserInput, // repaints, timers, DDE and bus traffic; no keys or clicks
    All,
};

// Platform seam (a Qt event loop on Linux, the Win32 message queue on
// Windows). Processes the events that arrive during `ms` milliseconds and
// returns once they have passed, sleeping while none arrive. One pass over
// the pending events always runs, also for 0 or less.
void WaitPumping(int ms, PumpEvents events = PumpEvents::All);
