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

// QueryBase as stored, then "lamin=", "&lomin=", "&lamax=", "&lomax=" with
// the box edges; no "?" of its own.
std::string BuildQueryUrl(const StationState& state);
