#pragma once

#include <string>

#include "bounded_text.h"
#include "station_state.h"

// The edges of the query box around the scatter point, as they go into the
// address: four decimals, at most ten characters, neither clamped to the
// ranges of latitude and longitude nor wrapped at 180 degrees.
struct QueryBox {
    BoundedText<10> latMin;
    BoundedText<10> latMax;
    BoundedText<10> lonMin;
    BoundedText<10> lonMax;
};

QueryBox QueryBoxOf(const StationState& state);

// A box's edges in degrees, for a box that is not scatter point ± radius.
struct BoxEdges {
    double latMin = 0;
    double latMax = 0;
    double lonMin = 0;
    double lonMax = 0;

    // Square degrees, the measure the service charges by.
    double Area() const { return (latMax - latMin) * (lonMax - lonMin); }
};

QueryBox QueryBoxOf(const BoxEdges& edges);

// QueryBase as stored, then "lamin=", "&lomin=", "&lamax=", "&lomax=" with
// the box edges; no "?" of its own.
std::string BuildQueryUrl(const StationState& state);
// The same with `edges` in place of the scatter point's box.
std::string BuildQueryUrl(const StationState& state, const BoxEdges& edges);
