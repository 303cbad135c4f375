/*
 * Turns the prediction settings' texts into options: any number other than zero enables
 * prediction, and maxSeconds is clamped to 0..kLongestPrediction; a text that is unreadable or not
 * finite keeps its default.
 */
#include "predict_options.h"

#include <algorithm>
#include <cmath>

#include "parse_number.h"

PredictOptions ReadPredictOptions(const PredictSettings& settings)
{
    PredictOptions options;
    const ParseResult<double> enabled = ParseReal(settings.enabled);
    if (enabled.ok())
        options.enabled = enabled.value != 0;
    const ParseResult<double> seconds = ParseReal(settings.maxSeconds);
    if (seconds.ok() && std::isfinite(seconds.value))
        options.maxSeconds = std::clamp(seconds.value, 0.0, kLongestPrediction);
    return options;
}
