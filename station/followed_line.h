#pragma once

#include "station.h"

// The track-list line (counted from 1) whose aircraft the follower publishes
// after a poll: the last line with the chosen call sign, as FollowTrack
// reads it. 0 when no track is chosen or none matches.
int FollowedLine(const Station& station);
