#pragma once

#include <string>
#include <string_view>

// Where the aircraft of a poll come from. The one place that decides it.
enum class FeedSource {
    OpenSky,  // the state-vector service: box appended to the address
    Receiver, // a receiver's aircraft.json, fetched as it stands
};

// By the address in Add: a file:// address, or an http(s) address whose path
// ends in aircraft.json, is a receiver's; a host's address without a scheme
// counts as http, as curl reads it. Anything else is the service's.
FeedSource SourceOfAddress(std::string_view address);

// By what came back: an object with an "aircraft" member is a receiver's
// answer, an object with "states" the service's. Anything else (not JSON, an
// error page) is read as the address says, so the reader meant for it can
// say what is wrong.
FeedSource SourceOfAnswer(const std::string& answer, FeedSource byAddress);
