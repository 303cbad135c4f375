#pragma once

#include <chrono>
#include <optional>

#include "clock_time.h"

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
