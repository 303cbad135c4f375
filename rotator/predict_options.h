#pragma once

#include "predict_settings.h"

// What the prediction settings mean. A text that does not read as a number
// gives the default: prediction is a help, not a reason to stop steering.
struct PredictOptions {
    bool enabled = true;
    double maxSeconds = 30; // within 0..kLongestPrediction
};

// Beyond two minutes an airliner may have turned anywhere.
inline constexpr double kLongestPrediction = 120;

PredictOptions ReadPredictOptions(const PredictSettings& settings);
