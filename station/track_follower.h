#pragma once

#include "station.h"

// The value published when the chosen track is not in the list, and whenever
// a choice starts or is cancelled.
inline constexpr const char* kResetValue = "---/---/---/---";

// After every poll: look the chosen call sign up in the new track list and
// publish its look angles, or the reset value. The publication listener then
// hears the followed aircraft's value (followed_line.h), once.
void FollowTrack(Station& station);

// Status panel 1 shows "DDE= " and DdeValue; the DDE item gets DdeValue.
void PublishValue(Station& station);

// DdeValue becomes the reset value and goes to the DDE item and the
// publication listener; panels untouched.
void ResetPublishedValue(Station& station);
