/*
 * Checks RequestGate, which decides when the next request may go out after a rate limit or a run
 * of failures, and the quota arithmetic: the credits a query costs for a given box area, and when
 * credits run out at a given poll rate. Every time is passed in explicitly from fixed starting
 * points, so no test reads a real clock.
 */
#include "request_gate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "quota.h"

namespace {

using std::chrono::seconds;

// A fixed steady time; the gate is only ever given this and later times.
const SteadyTime kStart = SteadyTime{} + std::chrono::hours(1);
const WallTime kWallStart = WallClock::from_time_t(1'800'000'000);

TEST(RequestGate, RateLimitWaitsUntilTheRetryTimeCappedAtADay)
{
    // Each case gives a Retry-After value and the wait expected from it: values above a day are
    // capped at 24 h, and no value at all falls back to kRateLimitWaitWithoutHeader.
    const struct {
        std::optional<seconds> retryAfter;
        seconds wait;
    } cases[] = {
        {seconds(120), seconds(120)},
        {seconds(0), seconds(0)},
        {seconds(1'000'000'000), seconds(24 * 3600)},
        {std::nullopt, RequestGate::kRateLimitWaitWithoutHeader},
    };
    for (const auto& c : cases) {
        RequestGate gate;
        gate.RateLimited(kStart, c.retryAfter);
        SCOPED_TRACE(c.wait.count());
        EXPECT_EQ(gate.NotBefore(), kStart + c.wait);
        // A zero wait has no earlier moment to refuse.
        if (c.wait > seconds(0)) {
            EXPECT_FALSE(gate.MayRequest(kStart + c.wait - seconds(1)));
            EXPECT_EQ(gate.Waiting(kStart), RequestGate::Wait::RateLimit);
        }
        EXPECT_TRUE(gate.MayRequest(kStart + c.wait));
        EXPECT_EQ(gate.Waiting(kStart + c.wait), RequestGate::Wait::None);
    }
}

TEST(RequestGate, BackOffAfterThreeFailuresDoublesUpToFiveMinutes)
{
    RequestGate gate;
    // Wait before the next try after each failure in a row.
    const std::vector<seconds> expected = {seconds(0),   seconds(0),   seconds(30),  seconds(60),
                                           seconds(120), seconds(240), seconds(300), seconds(300)};
    SteadyTime now = kStart;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("failure " + std::to_string(i + 1));
        ASSERT_TRUE(gate.MayRequest(now));
        gate.Failed(now);
        EXPECT_EQ(gate.FailuresInARow(), static_cast<int>(i + 1));
        if (expected[i] == seconds(0)) {
            EXPECT_TRUE(gate.MayRequest(now));
        } else {
            EXPECT_EQ(gate.NotBefore(), now + expected[i]);
            EXPECT_FALSE(gate.MayRequest(now + expected[i] - seconds(1)));
            EXPECT_EQ(gate.Waiting(now), RequestGate::Wait::BackOff);
        }
        // Moving to the moment the gate opens lets the next try go out on time.
        now += expected[i];
    }
}

TEST(RequestGate, AnAnswerEndsTheBackOff)
{
    RequestGate gate;
    for (int i = 0; i < 5; ++i)
        gate.Failed(kStart);
    ASSERT_FALSE(gate.MayRequest(kStart));
    // After five failures the gate is shut; one answer opens it at once.
    gate.Answered();
    EXPECT_TRUE(gate.MayRequest(kStart));
    EXPECT_EQ(gate.FailuresInARow(), 0);
    // The count starts afresh: two more failures do not wait.
    gate.Failed(kStart);
    gate.Failed(kStart);
    EXPECT_TRUE(gate.MayRequest(kStart));
}

TEST(Quota, CreditsPerQueryByBoxArea)
{
    const struct {
        double area;
        int credits;
    } cases[] = {{0, 1}, {1.96, 1}, {25, 1}, {25.01, 2}, {100, 2}, {100.5, 3},
                 {400, 3}, {400.1, 4}, {64800, 4}, {std::nan(""), 4}};
    for (const auto& c : cases)
        EXPECT_EQ(CreditsPerQuery(c.area), c.credits) << c.area;
    // The default radius of 0.7 degrees makes a box of 1.96 square degrees.
    EXPECT_DOUBLE_EQ(BoxArea(0.7), 1.96);
    EXPECT_DOUBLE_EQ(BoxArea(-2.5), 25);
    EXPECT_EQ(CreditsPerQuery(BoxArea(2.5)), 1);
    EXPECT_EQ(CreditsPerQuery(BoxArea(2.6)), 2);
}

TEST(Quota, CreditsLastAtThePollRate)
{
    // 400 credits at 1 a query every 10 s: 66 min 40 s.
    EXPECT_EQ(CreditsLastTo(400, 1, 10, kWallStart), kWallStart + seconds(4000));
    // 4,000 at 3 a query every 5 s: 1,333 queries.
    EXPECT_EQ(CreditsLastTo(4000, 3, 5, kWallStart), kWallStart + seconds(1333 * 5));
    // One credit cannot pay for a query costing 2, and zero credits pay for nothing: no end time.
    EXPECT_EQ(CreditsLastTo(1, 2, 10, kWallStart), std::nullopt);
    EXPECT_EQ(CreditsLastTo(0, 1, 10, kWallStart), std::nullopt);
    // No overflow for absurd numbers.
    const auto far = CreditsLastTo(std::numeric_limits<std::int64_t>::max(), 1, 86400, kWallStart);
    ASSERT_TRUE(far.has_value());
    EXPECT_GT(*far, kWallStart + std::chrono::hours(24 * 365));
}

} // namespace
