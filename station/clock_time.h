#pragma once

#include <chrono>

using WallClock = std::chrono::system_clock;
using WallTime = WallClock::time_point;
using SteadyClock = std::chrono::steady_clock;
using SteadyTime = SteadyClock::time_point;

// One moment on both clocks. Waits run on the steady one, which no setting
// of the clock moves (NTP stepping it back an hour must not stretch a 60 s
// wait to 61 minutes); the wall clock only names the times shown.
struct ServiceTime {
    WallTime wall;
    SteadyTime steady;

    static ServiceTime Now() { return {WallClock::now(), SteadyClock::now()}; }
    // Both from one reading, for a clock that a test or a tool moves by hand.
    static ServiceTime Moved(WallTime wall)
    {
        return {wall, SteadyTime(std::chrono::duration_cast<SteadyClock::duration>(wall.time_since_epoch()))};
    }

    // The wall-clock time of a steady one, for showing.
    WallTime WallOf(SteadyTime at) const
    {
        return wall + std::chrono::duration_cast<WallClock::duration>(at - steady);
    }

    // Both clocks on by `d`, as time passes.
    template <typename Rep, typename Period>
    ServiceTime operator+(std::chrono::duration<Rep, Period> d) const
    {
        return {wall + std::chrono::duration_cast<WallClock::duration>(d),
                steady + std::chrono::duration_cast<SteadyClock::duration>(d)};
    }
    template <typename Rep, typename Period>
    ServiceTime& operator+=(std::chrono::duration<Rep, Period> d)
    {
        return *this = *this + d;
    }
};
