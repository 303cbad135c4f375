#pragma once

#include <string>

#include "station.h"
#include "text_list.h"

// The address a poll fetches: a receiver's as it stands, the service's with
// the box appended.
std::string FeedAddress(const StationState& state);

// Everything a poll does with curl's output: picks the reader by the answer
// (and, for an answer no reader knows, by the address), fills both lists and
// the station's aircraft records, and hands the records to the window.
// `clockSeconds` is the time now, in seconds since 1970.
void ReadFeedAnswer(Station& station, const TextList& output, double clockSeconds);
