#pragma once

#include <cstdint>
#include <optional>

#include "query_cost.h"
#include "request_gate.h"

// When `credits` run out at one query every `pollSeconds`; nothing when no
// query is left.
std::optional<WallTime> CreditsLastTo(std::int64_t credits, int creditsPerQuery, int pollSeconds, WallTime now);
