#pragma once

#include <cstdint>

#include "station.h"

// Texts this part of the window sets.
inline constexpr const char* kCaptionOn = "Avistrel = on";
inline constexpr const char* kCaptionOff = "Avistrel = off";
inline constexpr const char* kHintStop = "onClick = stop data request!";
inline constexpr const char* kHintStart = "onClick = start data request!";
// Panel 0 when a poll ended in a failure; the reason follows.
inline constexpr const char* kPollError = "Poll Error!";

// A click on the raw-data list: switches data requests on (one poll at once,
// then the timer) or off (timer off, fields unlocked, track number "0").
void Memo1Click(Station& station);

// A character typed into the track-number field. Only Enter (13) acts: while
// data requests are on it chooses the track of the number in the field, or
// stops data requests when the field holds no number of 1 or more.
void Edit7KeyPress(Station& station, char key);

// The operator picked aircraft `number` outside the track-number field (a
// click in the sky view): exactly as if the number had been typed into the
// field and Enter pressed, so the choice follows one path.
void ChooseTrackNumber(Station& station, std::int32_t number);

// A double click on the track list left the text cursor on this line
// (counted from 1): the line's number goes to the track-number field.
void Memo2DblClick(Station& station, int linePosition);

// One poll, as the timer's tick runs it. A failure inside it is shown in
// panel 0 rather than ending the caller, so that polling goes on.
void RunPoll(Station& station);
