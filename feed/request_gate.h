#pragma once

#include <chrono>
#include <optional>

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

// When the next request to the service may go out. Every wait is kept as one
// absolute "no request before" time on the steady clock, capped, and counted
// down from there.
class RequestGate {
public:
    // The longest wait a 429 can ask for, and the wait when it names none.
    static constexpr std::chrono::seconds kLongestRateLimitWait{24 * 3600};
    static constexpr std::chrono::seconds kRateLimitWaitWithoutHeader{60};
    // Failures in a row before the back-off starts, its first and longest wait.
    static constexpr int kFailuresBeforeBackOff = 3;
    static constexpr std::chrono::seconds kFirstBackOff{30};
    static constexpr std::chrono::seconds kLongestBackOff{300};

    enum class Wait { None, RateLimit, BackOff };

    bool MayRequest(SteadyTime now) const { return wait_ == Wait::None || now >= notBefore_; }
    Wait Waiting(SteadyTime now) const { return MayRequest(now) ? Wait::None : wait_; }
    SteadyTime NotBefore() const { return notBefore_; }
    int FailuresInARow() const { return failures_; }

    // An answer: the back-off and any wait end.
    void Answered();
    // A 429: no request before the retry time, at most 24 h away.
    void RateLimited(SteadyTime now, std::optional<std::chrono::seconds> retryAfter);
    // A 5xx or no answer at all: the next tick tries again, until the third
    // in a row; then 30 s, 60 s, 120 s ... at most 300 s between tries.
    void Failed(SteadyTime now);

private:
    Wait wait_ = Wait::None;
    SteadyTime notBefore_{};
    int failures_ = 0;
};
