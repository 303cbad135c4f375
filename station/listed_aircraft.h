#pragma once

#include <functional>

#include "aircraft_record.h"
#include "track_line.h"

// One aircraft of an answer before it takes its place in the lists: its
// record and its track-list line's texts, both still unnumbered.
struct ListedAircraft {
    AircraftRecord record;
    TrackEntry entry;
    // Listed under its transponder address for want of a call sign.
    bool namedByAddress = false;
    // From the service's last answer, to be moved on to the time of the poll.
    bool movedOn = false;
};

using ListedSink = std::function<void(ListedAircraft&&)>;
