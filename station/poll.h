#pragma once

#include "station.h"

// One poll: builds QueryUrl from the scatter point, shows it as the only
// raw-data line, empties the track list, fetches the address through the
// answer source the program links (answer_source.h: with curl, signed in
// when the service session has credentials), shows the source's state,
// waits 100 ms while events are processed, reads the answer into both lists
// and runs the track follower.
//
// While the source waits (after a 429, or backing off after failures) a
// poll sends nothing and changes nothing but the service panel.
//
// A call while a poll runs (a timer tick during the fetch) does nothing. A
// failure ends the poll where it happens, without the follower step, and
// goes on to the caller; the next poll runs as usual. A close of the window
// during the poll (Station::closing) stops the fetch and ends the poll at
// once, without reading or publishing anything.
void OpenSkyTimerTimer(Station& station);
