#pragma once

#include <cstdint>
#include <string>

#include "bounded_text.h"

// The variables of the main window's unit: one instance for the program's
// lifetime, all zero, false or empty at start.
struct StationState {
    double QthLat = 0;        // observer latitude, degrees north
    double QthLon = 0;        // observer longitude, degrees east
    double QthAlt = 0;        // observer height, metres
    double ScatterRadius = 0; // half-width of the query box, degrees
    BoundedText<6> ScatterLocator;
    double ScatterLat = 0;    // centre of the query box
    double ScatterLon = 0;    // 0..360 for a valid locator
    BoundedText<17> ScatterHint;
    std::string QueryBase;    // settings key "Add"
    std::string QueryUrl;     // address of the latest poll
    double AcLat = 0;         // aircraft of the state vector being read
    double AcLon = 0;
    double AcAlt = 0;
    BoundedText<20> AzElDis;
    std::int32_t TrackNr = 0; // > 0: a track is followed
    BoundedText<8> TrackCall;
    // The chosen line's transponder address, from its aircraft record; tells
    // apart two aircraft that share TrackCall. May be empty.
    std::string TrackAddress;
    BoundedText<50> DdeValue;
    bool Running = false;     // data requests are on
    std::string CurDir;
    int PollSeconds = 10;     // settings key "PollSeconds": the poll timer's interval
};
