/*
 * Parses and checks the "host:port" text that says where rotctld listens. ParseRotatorAddress
 * splits off the port, taking either the bracketed part or the text before the last colon as the
 * host, then hands the host to HostProblem and reads the port. Every failure returns an address
 * whose error quotes the text and says what is wrong with it. HostProblem sends a host containing
 * a colon to the IPv6 check, which counts the groups on each side of "::", and checks any other
 * host for its characters and its dots.
 */
#include "rotator_address.h"

#include <cctype>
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
        // Refuses blanks, control bytes, DEL and the characters "/", "@", "[" and "]".
        if (byte <= 0x20 || byte == 0x7F || c == '/' || c == '@' || c == '[' || c == ']')
            return false;
    }
    return true;
}

bool HexGroup(std::string_view group)
{
    // A group needs one to four hex digits: "0db8" passes, while "" and "12345" fail.
    if (group.empty() || group.size() > 4)
        return false;
    for (const char c : group)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

bool DottedQuad(std::string_view text)
{
    int parts = 0;
    while (true) {
        const std::size_t dot = text.find('.');
        const std::string_view part = text.substr(0, dot);
        unsigned value = 0;
        // from_chars stopping before the end of the part means a non-digit, as in "1a". A part
        // that is empty, longer than three digits or above 255 also fails.
        const auto parsed = std::from_chars(part.data(), part.data() + part.size(), value);
        if (part.empty() || part.size() > 3 || parsed.ptr != part.data() + part.size() || value > 255)
            return false;
        ++parts;
        if (dot == std::string_view::npos)
            break;
        text.remove_prefix(dot + 1);
    }
    return parts == 4;
}

// The groups of one side of "::"; the last group of the address may be a
// dotted IPv4 address, worth two.
bool Groups(std::string_view side, bool last, int& count)
{
    // An empty side is what "::" leaves at the start or the end, as in "::1", and it adds no
    // groups.
    if (side.empty())
        return true;
    while (true) {
        const std::size_t colon = side.find(':');
        const std::string_view group = side.substr(0, colon);
        if (colon == std::string_view::npos && last && group.find('.') != std::string_view::npos) {
            count += 2;
            return DottedQuad(group);
        }
        if (!HexGroup(group))
            return false;
        ++count;
        if (colon == std::string_view::npos)
            return true;
        side.remove_prefix(colon + 1);
    }
}

bool IPv6Literal(std::string_view host)
{
    // A zone ("fe80::1%eth0") names an interface, not part of the address.
    host = host.substr(0, host.find('%'));
    const std::size_t gap = host.find("::");
    int count = 0;
    // Without "::" there must be exactly eight groups, as in "1:2:3:4:5:6:7:8".
    if (gap == std::string_view::npos)
        return Groups(host, true, count) && count == 8;
    // A second "::" is refused.
    if (host.find("::", gap + 1) != std::string_view::npos)
        return false;
    const std::string_view right = host.substr(gap + 2);
    // The left side may end in IPv4 only when nothing follows the "::". Because "::" stands for at
    // least one group, the written groups may number at most seven: "fe80::1" counts 2.
    return Groups(host.substr(0, gap), right.empty(), count) && Groups(right, true, count) && count <= 7;
}

bool NameCharacter(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    // Bytes above ASCII: a name in another script, for the resolver to judge.
    return std::isalnum(byte) || c == '-' || c == '_' || c == '.' || byte >= 0x80;
}

} // namespace

std::string HostProblem(std::string_view host)
{
    const std::string quoted = "\"" + std::string(host) + "\"";
    if (host.empty())
        return "no host";
    if (!PlainHost(host))
        return quoted + " has characters no host name has";
    // Any colon marks the host as an IPv6 literal, so the name rules below are never applied to
    // it.
    if (host.find(':') != std::string_view::npos)
        return IPv6Literal(host) ? std::string() : quoted + " is not an IPv6 address";
    for (const char c : host)
        if (!NameCharacter(c))
            return quoted + " has characters no host name has";
    // One dot may end a name ("rotor.example."); none may begin it or stand
    // beside another.
    if (host.front() == '.' || host.find("..") != std::string_view::npos)
        return quoted + " has an empty part between dots";
    return {};
}

std::string RotatorAddress::Shown() const
{
    // A colon in the host means IPv6, so the brackets go back on: host "::1" with port 4533 is
    // shown as "[::1]:4533".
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
        // "[]:4533" leaves an empty host, which is refused below as having no host.
        host = text.substr(1, close - 1);
        const std::string_view after = text.substr(close + 1);
        if (after.empty() || after.front() != ':')
            return Refused("\"" + std::string(text) + "\" has no port (write [address]:4533)");
        portText = after.substr(1);
    } else {
        // Without brackets the port follows the last colon. A host that still holds a colon is an
        // unbracketed IPv6 address and is refused, so "::1:4533" splits into "::1" and is turned
        // away.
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
    if (const std::string problem = HostProblem(host); !problem.empty())
        return Refused("\"" + std::string(text) + "\": " + problem);

    if (portText.empty())
        return Refused("\"" + std::string(text) + "\" has no port (write host:4533)");
    unsigned port = 0;
    const char* end = portText.data() + portText.size();
    const auto parsed = std::from_chars(portText.data(), end, port);
    // from_chars reports invalid_argument when no digit starts the text, as with "-1", "+1" or a
    // leading blank, and a partial read such as "45a" leaves ptr short of end. An overflow leaves
    // ptr at end with result_out_of_range, so "99999999999" passes here and is reported as out of
    // range below.
    const bool digitsOnly = parsed.ptr == end && parsed.ec != std::errc::invalid_argument;
    if (!digitsOnly)
        return Refused("port \"" + std::string(portText) + "\" is not a number");
    // Port 0 and anything above 65535, such as "70000", are refused.
    if (parsed.ec == std::errc::result_out_of_range || port == 0 || port > kMaxPort)
        return Refused("port " + std::string(portText) + " is outside 1..65535");

    RotatorAddress address;
    address.host = std::string(host);
    // The cast loses nothing, because port is already within 1..65535.
    address.port = static_cast<std::uint16_t>(port);
    return address;
}
