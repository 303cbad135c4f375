#pragma once

#include <string>

#include "command_runner.h"
#include "station.h"

// Link seam for the steps of a poll that depend on where aircraft come from.
// Two implementations: the plain one (the state-vector service, anonymous,
// through curl, read by the walk; station/plain_source.cpp), and the feed
// one of the Linux program (sign-in, credits and back-off, local receivers;
// feed/feed_source.cpp). A program links exactly one.

// False while the source must not be asked (a rate-limit wait, a back-off);
// the poll then only calls ShowSourceStatus and ends.
bool SourceMayQuery(Station& station);

// The address the poll fetches (QueryUrl), and how the raw list's first
// line shows it.
std::string SourceAddress(const StationState& state);
std::string ShownSourceAddress(const std::string& address);

// Fetches the address. Events are processed meanwhile as `events` says; a
// close (Station::closing) stops the fetch.
RunResult FetchAnswer(Station& station, PumpEvents events);

// What the window shows of the source's state after a fetch (the service
// panel). The plain source shows nothing.
void ShowSourceStatus(Station& station);

// Reads the fetch's result into both lists, the station's aircraft records
// and the window. `clockSeconds` is when the answer arrived, in seconds since
// 1970.
void ReadFetchedAnswer(Station& station, const RunResult& fetch, double clockSeconds);
