#include "rotator_address.h"

#include <charconv>
#include <system_error>

namespace {

constexpr unsigned kMaxPort = 65535;

RotatorAddress Refused(std::string reason)
{
    RotatorAddress address;
    address.error = std::move(reason);
    return address;
}

// Blanks and control bytes would reach the resolver as part of a name;
// refuse them here with a reason the operator can act on.
bool PlainHost(std::string_view host)
{
    for (const char c : host) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F || c == '/' || c == '@' || c == '[' || c == ']')
            return false;
    }
    return true;
}

} // namespace

std::string RotatorAddress::Shown() const
{
    const bool v6 = host.find(':') != std::string::npos;
    return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

RotatorAddress ParseRotatorAddress(std::string_view text)
{
    std::string_view host;
    std::string_view portText;
    if (!text.empty() && text.front() == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string_view::npos)
            return Refused("\"" + std::string(text) + "\" lacks the \"]\" after the IPv6 address");
        host = text.substr(1, close - 1);
        const std::string_view after = text.substr(close + 1);
        if (after.empty() || after.front() != ':')
            return Refused("\"" + std::string(text) + "\" has no port (write [address]:4533)");
        portText = after.substr(1);
    } else {
        const std::size_t colon = text.rfind(':');
        if (colon == std::string_view::npos)
            return Refused("\"" + std::string(text) + "\" has no port (write host:4533)");
        host = text.substr(0, colon);
        if (host.find(':') != std::string_view::npos)
            return Refused("\"" + std::string(text) + "\": an IPv6 address goes in brackets, as [::1]:4533");
        portText = text.substr(colon + 1);
    }
    if (host.empty())
        return Refused("\"" + std::string(text) + "\" has no host");
    if (!PlainHost(host))
        return Refused("\"" + std::string(text) + "\" has characters no host name has");

    if (portText.empty())
        return Refused("\"" + std::string(text) + "\" has no port (write host:4533)");
    unsigned port = 0;
    const char* end = portText.data() + portText.size();
    const auto parsed = std::from_chars(portText.data(), end, port);
    const bool digitsOnly = parsed.ptr == end && parsed.ec != std::errc::invalid_argument;
    if (!digitsOnly)
        return Refused("port \"" + std::string(portText) + "\" is not a number");
    if (parsed.ec == std::errc::result_out_of_range || port == 0 || port > kMaxPort)
        return Refused("port " + std::string(portText) + " is outside 1..65535");

    RotatorAddress address;
    address.host = std::string(host);
    address.port = static_cast<std::uint16_t>(port);
    return address;
}
