#pragma once

#include <cstdint>
#include <string>

#include "command_runner.h"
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

// Both sources of one poll: the service's fetch (none when it was not asked,
// `serviceNote` saying why) and the receiver's beside it.
struct BothFetches {
    const RunResult* service = nullptr;
    std::string serviceNote;
    const RunResult& receiver;
    std::string receiverAddress;
};

// The poll's reading step with a receiver beside the service: each answer's
// lines in the raw-data list under its masked address, the service's first;
// one track line per aircraft (source_merge.h); the receiver's own panel.
void ReadBothAnswers(Station& station, const BothFetches& fetches, double clockSeconds, ReceiverClock& ages);
