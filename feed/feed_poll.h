#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "command_runner.h"
#include "listed_aircraft.h"
#include "receiver_clock.h"
#include "station.h"

// A receiver's answer larger than this is not read: a real one is a few
// hundred kilobytes, and a file:///dev/zero would fill memory.
inline constexpr std::int64_t kReceiverMaxAnswerBytes = std::int64_t{64} * 1024 * 1024;

// The address a poll fetches: a receiver's as it stands, the service's with
// the box appended.
std::string FeedAddress(const StationState& state);

// Hands `address` to the fetch's curl: on its command line without any user
// name and password, which go on its standard input instead. Sets the
// request's arguments and input.
void SetFetchAddress(RunRequest& request, const std::string& address);

// Everything a poll does with the fetch's result: picks the reader by the
// answer (and, for an answer no reader knows, by the address), fills both
// lists and the station's aircraft records, and hands the records to the
// window. A receiver's failed fetch is named in the lists and the service
// panel. `clockSeconds` is when the answer arrived, in seconds since 1970;
// `ages` tells a receiver's answers' ages from its clock's offset.
void ReadFeedAnswer(Station& station, const RunResult& fetch, double clockSeconds, ReceiverClock& ages);

// The service's answer as the polls between its queries show it again.
struct ServiceAnswer {
    std::vector<ListedAircraft> listed;
    std::vector<std::string> raw; // its raw-data lines
    double arrived = 0;           // seconds since 1970, on the clock of `PollSources::now`
};

// What one poll has of each source: the service's fetch (none when it was
// not asked: then its last answer moved on, or `serviceNote` saying why
// not), and a receiver's fetch beside it (none without one).
struct PollSources {
    const RunResult* service = nullptr;
    const ServiceAnswer* last = nullptr;
    std::string serviceNote;
    const RunResult* receiver = nullptr;
    std::string receiverAddress;
    // What moved-on aircraft are moved to (seconds since 1970), and the
    // longest they are moved.
    double now = 0;
    double moveMaxSeconds = 0;
};

// The raw-data list's mark of a line from the service's last answer.
std::string MovedOnMark(double seconds);

// The poll's reading step with a receiver beside the service, or with the
// service asked less often than polled: each answer's lines in the raw-data
// list under its masked address, the service's first; one track line per
// aircraft (source_merge.h), the service's last answer's moved on to `now`
// along their tracks (the prediction's great circle) after the merge has
// weighed their report times; the receiver's own panel. Gives the service's
// answer when it was asked.
std::optional<ServiceAnswer> ReadPollSources(Station& station, const PollSources& sources, double clockSeconds,
                                             ReceiverClock& ages);
