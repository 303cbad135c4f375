#pragma once

#include <string>
#include <string_view>

// An address split for curl. A user name and password in it
// ("http://op:secret@pi/data/aircraft.json") must not reach curl's command
// line, where every process listing shows them: curl gets the address
// without them, and them as a `user` line of a configuration read from its
// standard input (--config -).
struct CurlAddress {
    std::string url;    // the address without "user:password@"
    std::string config; // `user = "op:secret"` and a line end; empty when the address has none
};

// The user information is what stands between "://" and the last "@" before
// the host's end (the next "/", "?" or "#"). A "/", "?" or "#" written
// unescaped in a password counts as the password's when what stands before
// it cannot be a host and port on its own ("op:pa/ss@pi"): the user
// information then ends at the last "@" before the path's first "/". After a
// plain host ("pi/a@b") the "@" is the path's. Its %XX escapes are decoded,
// as curl decodes them in an address, except %00, which stays as written. A
// user name without a password gets an empty password, never a prompt.
CurlAddress SplitCurlAddress(std::string_view address);

// The address with its user information, if any, replaced by "***": fit for
// the raw list and the log.
std::string MaskedAddress(std::string_view address);
