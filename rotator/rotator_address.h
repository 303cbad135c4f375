#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Where rotctld listens, from the "Rotator" setting: "host:port", with an
// IPv6 literal in brackets ("[::1]:4533").
struct RotatorAddress {
    std::string host; // without brackets, ready for a socket
    std::uint16_t port = 0;
    std::string error; // empty when the text is usable

    bool ok() const { return error.empty(); }
    // "host:port" as the operator wrote it, brackets kept for IPv6.
    std::string Shown() const;
};

// Why `host` (without brackets) cannot name the computer rotctld runs on:
// empty, characters no host name has, a malformed IPv6 address, an empty
// part between dots. Empty when it can.
std::string HostProblem(std::string_view host);

// An empty text is not an address; callers treat it as "off" before asking.
RotatorAddress ParseRotatorAddress(std::string_view text);
