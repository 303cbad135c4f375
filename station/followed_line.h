#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "station.h"

// Which aircraft the devices follow: the rotator, the prediction, the sky
// view's marker and the track list's highlight. Among the aircraft with the
// chosen call sign, the one whose transponder address is TrackAddress; when
// that address is not among them (or none was known), the last one, as the
// follower publishes it last.

// The track-list line (counted from 1) of the followed aircraft, with the
// call signs cut as FollowTrack cuts them. 0 when no track is chosen or none
// matches.
int FollowedLine(const Station& station);
// The same for lines already read from the window.
int FollowedLine(const Station& station, const std::vector<std::string>& trackLines);

// The followed aircraft among the latest poll's records; null when no track
// is chosen or none matches. Reads no list, so it holds during a fetch too.
const AircraftRecord* FollowedAircraft(const Station& station);

// The transponder address of the record listed on line `line` (counted from
// 1) under `callSign`; empty when there is none.
std::string AddressOfLine(const Station& station, int line, std::string_view callSign);
