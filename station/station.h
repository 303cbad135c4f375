#pragma once

#include <atomic>
#include <functional>
#include <vector>

#include "aircraft_record.h"
#include "clock_time.h"
#include "publication_listener.h"
#include "settings_table.h"
#include "station_state.h"
#include "window_port.h"

class AnswerSource;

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
    // Set by the window's close: a fetch in progress is stopped, and the poll
    // it belongs to ends without publishing. Cleared when the close fails.
    std::atomic<bool> closing{false};
    // The window holds back its own input while a poll runs, so a fetch may
    // process every event, a close request among them.
    bool windowHoldsInput = false;

    // The settings keys the capabilities keep (settings_table.h).
    SettingsTable settings;
    // Who is told of every publication (a device that follows the aircraft).
    PublicationListener* publicationListener = nullptr;
    // Where polls get their answers; none means the plain source
    // (plain_source.h). Owned by the program.
    AnswerSource* source = nullptr;

    // The time waits, credits and predictions are reckoned in (tests set it).
    std::function<ServiceTime()> clock = [] { return ServiceTime::Now(); };
};
