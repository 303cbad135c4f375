#pragma once

#include <functional>

#include "request_gate.h"
#include "service_session.h"
#include "station_state.h"
#include "window_port.h"

// What one running program keeps: the shared state, the window it talks to,
// and the few run-time settings that are not the operator's.
struct Station {
    explicit Station(WindowPort& w) : window(w) {}

    StationState state;
    WindowPort& window;

    // True while a poll runs; a timer tick meanwhile starts no second poll.
    bool pollInProgress = false;
    // A fetch that has not ended by then is stopped (tests shorten it).
    int fetchTimeoutMs = 30000;

    // The state-vector service: sign-in, waits, credits, the panel's text.
    ServiceSession service;
    // The time the service's waits and credits are reckoned in (tests set it).
    std::function<WallTime()> clock = [] { return WallClock::now(); };
};
