#pragma once

#include <atomic>
#include <functional>
#include <vector>

#include "aircraft_record.h"
#include "predict_settings.h"
#include "publication_listener.h"
#include "receiver_clock.h"
#include "request_gate.h"
#include "rotator_settings.h"
#include "service_session.h"
#include "sky_settings.h"
#include "station_state.h"
#include "window_settings.h"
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
    // Set by the window's close: a fetch in progress is stopped, and the poll
    // it belongs to ends without publishing. Cleared when the close fails.
    std::atomic<bool> closing{false};
    // The window holds back its own input while a poll runs, so a fetch may
    // process every event, a close request among them.
    bool windowHoldsInput = false;

    // Settings kept for the rotator, and who is told of every publication.
    RotatorSettings rotator;
    SkySettings sky;
    PublicationListener* publicationListener = nullptr;
    // Settings kept for steering between polls.
    PredictSettings predict;
    // Where the main window was at the last close.
    WindowSettings mainWindow;

    // The state-vector service: sign-in, waits, credits, the panel's text.
    ServiceSession service;
    // How far a receiver's clock is off ours, from its latest answers.
    ReceiverClock receiverClock;
    // The time the service's waits and credits are reckoned in (tests set it).
    std::function<ServiceTime()> clock = [] { return ServiceTime::Now(); };
};
