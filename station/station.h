#pragma once

#include <vector>

#include "aircraft_record.h"
#include "station_state.h"
#include "window_port.h"

// What one running program keeps: the shared state, the window it talks to,
// and the few run-time settings that are not the operator's.
struct Station {
    explicit Station(WindowPort& w) : window(w) {}

    StationState state;
    WindowPort& window;
    // The aircraft of the latest poll, in track-list order.
    std::vector<AircraftRecord> aircraft;

    // True while a poll runs; a timer tick meanwhile starts no second poll.
    bool pollInProgress = false;
    // A fetch that has not ended by then is stopped (tests shorten it).
    int fetchTimeoutMs = 30000;
};
