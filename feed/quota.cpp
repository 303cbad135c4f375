/*
 * Estimates when credits run out when polling at a fixed cost and interval. There is no result for
 * a cost or interval below 1.
 */
#include "quota.h"

std::optional<WallTime> CreditsLastTo(std::int64_t credits, int creditsPerQuery, int pollSeconds, WallTime now)
{
    if (creditsPerQuery < 1 || pollSeconds < 1 || credits < creditsPerQuery)
        return std::nullopt;
    // Held to ten years, so that the arithmetic cannot overflow.
    constexpr std::int64_t kLongest = 10LL * 366 * 24 * 3600;
    const std::int64_t queries = credits / creditsPerQuery;
    // For example, 1000 credits at 4 per query every 60 s gives 250 queries, which is 15000 s.
    const std::int64_t seconds = queries > kLongest / pollSeconds ? kLongest : queries * pollSeconds;
    return now + std::chrono::seconds(seconds);
}
