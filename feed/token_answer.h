#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "fetch_report.h"
#include "request_gate.h"

// What the token endpoint's answer to a client-credentials request gave.
struct TokenAnswer {
    enum class Kind {
        Token,         // a token to use
        InvalidClient, // the credentials were refused; asking again will not help
        Failed         // no usable token this time
    };
    Kind kind = Kind::Failed;
    std::string token;
    std::chrono::seconds lifetime{0}; // Token only, held to 0 .. 24 h
    std::string reason;               // Failed only, for the panel
};

// Reads the answer. The token must be printable ASCII without blanks, since
// it goes into a header line. expires_in: missing gives 5 minutes, 0 or
// less 0 (a new token for every query), more than a day a day.
TokenAnswer ReadTokenAnswer(const FetchReport& report, std::string_view body);

// When a token obtained at `obtained` should be renewed: shortly before it
// runs out, a tenth of its lifetime early but never more than a minute.
SteadyTime RenewalTime(SteadyTime obtained, std::chrono::seconds lifetime);
