/*
 * Moves the gate between no wait, a rate-limit wait and a failure back-off, each of which sets
 * notBefore_ on the steady clock.
 */
#include "request_gate.h"

#include <algorithm>

void RequestGate::Answered()
{
    wait_ = Wait::None;
    failures_ = 0;
}

void RequestGate::RateLimited(SteadyTime now, std::optional<std::chrono::seconds> retryAfter)
{
    std::chrono::seconds wait = retryAfter ? *retryAfter : kRateLimitWaitWithoutHeader;
    wait = std::clamp(wait, std::chrono::seconds(0), kLongestRateLimitWait);
    wait_ = Wait::RateLimit;
    notBefore_ = now + wait;
}

void RequestGate::Failed(SteadyTime now)
{
    if (failures_ < 1000)
        ++failures_;
    if (failures_ < kFailuresBeforeBackOff) {
        wait_ = Wait::None;
        return;
    }
    std::chrono::seconds wait = kFirstBackOff;
    // Failure 3 waits 30 s, failure 4 waits 60 s, 5 waits 120 s, 6 waits 240 s, and 7 or later
    // waits 300 s.
    for (int extra = failures_ - kFailuresBeforeBackOff; extra > 0 && wait < kLongestBackOff; --extra)
        wait *= 2;
    wait_ = Wait::BackOff;
    notBefore_ = now + std::min(wait, kLongestBackOff);
}
