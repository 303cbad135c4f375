#pragma once

#include <vector>

#include "listed_aircraft.h"

// The aircraft of the service and of a receiver as one list, one line per
// transponder address. Where both list an address, the position with the
// later time wins (a position with a time beats one without; on equal times
// the service's stands), and the call sign is the winner's, or the other
// source's when the winner has only the address to show. Aircraft without an
// address are never joined. The service's walk order comes first, then the
// receiver's aircraft the service lacks; records and lines are numbered 1 to
// n in that order. One source repeating an address is joined the same way.
std::vector<ListedAircraft> MergeSources(std::vector<ListedAircraft> service, std::vector<ListedAircraft> receiver);
