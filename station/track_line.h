#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "bounded_text.h"

// The three numbers of a look-angles text ("az;el;dis;"), as written there,
// leading blanks included.
struct LookAngleFields {
    BoundedText<11> azimuth;
    BoundedText<11> elevation;
    BoundedText<11> distance;
};

// Splits at ";". The distance is the rest when its ";" was cut off with the
// text's end ("130.5;-10.7;2411.8").
LookAngleFields SplitLookAngles(std::string_view lookAngles);

// One aircraft as the track list shows it; the texts are those of the state
// vector, the altitude already in its display form.
struct TrackEntry {
    std::int32_t number = 0;
    BoundedText<10> callSign;
    LookAngleFields angles;
    BoundedText<10> latitude;
    BoundedText<10> longitude;
    BoundedText<10> altitude;
};

// "3: ABC123:   Az=123.4°   El= 2.5°   Dis= 45.6km     (47.4512° / 8.5426° / 10363m)",
// with the degree sign as the byte 0xB0. The follower and the track choice
// cut the line at its ": ", ":", "=", "°" and "k".
std::string TrackLine(const TrackEntry& entry);

// The geometric altitude as listed: null becomes "--- ", and a text with a
// "." is cut before it.
BoundedText<10> AltitudeForDisplay(std::string_view altitude);
