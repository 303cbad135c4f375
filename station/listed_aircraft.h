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
};

using ListedSink = std::function<void(ListedAircraft&&)>;
