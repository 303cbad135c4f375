#pragma once

#include <cstdint>
#include <optional>

#include "path_watch.h"

struct Station;

// The track number auto-follow chooses after a poll, or none. It acts when it
// is on, data requests are on, and the followed aircraft is not seen from
// both ends (or no longer listed), or none is followed; it then takes the
// best aircraft of the path. With nothing seen from both ends it leaves
// things as they are.
std::optional<std::int32_t> AutoFollowChoice(const Station& station, const PathWatch& watch);

// After a timer's poll: the watch is brought up to date, and auto-follow's
// choice, if any, goes through ChooseTrackNumber, as typing the number and
// Enter would; that polls once more, and the watch follows that poll too.
// `now` is unix seconds. Returns the number chosen.
std::optional<std::int32_t> AutoFollowAfterPoll(Station& station, PathWatch& watch, double now);
