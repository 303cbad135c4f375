#pragma once

#include <string>
#include <string_view>

// An address split for curl. A user name and password in it
// ("http://op:secret@pi/data/aircraft.json") must not reach curl's command
// line, where every process listing shows them: curl gets the address
// without them, and them as a `user` line of a configuration read from its
// standard input (--config -).
struct CurlAddress {
    std::string url;     // the address without "user:password@"; empty when refused
    std::string config;  // `user = "op:secret"` and a line end; empty when the address has none
    std::string problem; // why the address is refused, naming the fix; empty when it is not
};

// One rule, RFC 3986's: the authority ends at the first "/", "?" or "#", and
// its last "@" ends the user information. An address without a scheme is cut
// alike, as curl reads it with http. An "@" in the path or the fragment, or a
// port that is not a number, means a user name or password holding a raw
// "/", "?" or "#": the address is refused, since where the password ends
// would be a guess. An "@" in the query is the query's. A file:// address
// has no user information. Escapes (%XX) in the user information are decoded
// as curl decodes them, except %00, which stays as written. A user name
// without a password gets an empty password, never a prompt.
CurlAddress SplitCurlAddress(std::string_view address);

// The address with its user information, if any, replaced by "***": fit for
// the raw list and the log. A refused address is masked up to its last "@".
std::string MaskedAddress(std::string_view address);
