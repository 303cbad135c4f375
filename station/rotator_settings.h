#pragma once

#include <string>

// The rotator's settings keys, kept as the texts read or set, so that a file
// edited by hand is written back as it was. rotator/ reads their meaning.
struct RotatorSettings {
    std::string address;             // "Rotator": host:port; empty means off
    std::string minElevation = "0";  // "RotMinEl": degrees
    std::string step = "1.0";        // "RotStep": degrees
    // "RotatorKept": the address while switched off, for the next time it is
    // switched on. A key of its own, so that "Rotator" still reads as off to
    // a program that does not know this one.
    std::string keptAddress;
};
