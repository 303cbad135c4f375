#pragma once

#include <string>

// The prediction's settings keys, kept as the texts read or set, so that a
// file edited by hand is written back as it was. rotator/ reads their meaning.
struct PredictSettings {
    std::string enabled = "1";     // "Predict": 0 turns prediction off
    std::string maxSeconds = "30"; // "PredictMaxSeconds": the longest extrapolation
};
