#include "curl_address.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "hex_digit.h"

namespace {

constexpr const char* kEscapeFix = "write / ? # @ inside a user name or password as %2F %3F %23 %40";

// An address cut as RFC 3986 cuts it: the authority runs from "//" (or, with
// no scheme, as curl reads such an address with http, from the start) to the
// first "/", "?" or "#"; its last "@" ends the user information.
struct Parts {
    std::string_view before;    // scheme and "://"
    std::string_view userInfo;  // without its "@"
    bool hasUserInfo = false;
    std::string_view after;     // host onwards
    std::string_view rest;      // all after `before`
    std::string problem;        // why the address is refused; empty when it is not
};

bool PortIsNumber(std::string_view hostPort)
{
    std::string_view::size_type colon = std::string_view::npos;
    if (!hostPort.empty() && hostPort.front() == '[') {
        const auto close = hostPort.find(']');
        if (close != std::string_view::npos && close + 1 < hostPort.size() && hostPort[close + 1] == ':')
            colon = close + 1;
    } else {
        colon = hostPort.find(':');
    }
    if (colon == std::string_view::npos)
        return true;
    const std::string_view port = hostPort.substr(colon + 1);
    return std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; });
}

Parts Cut(std::string_view address)
{
    Parts parts;
    const auto scheme = address.find("://");
    const std::string_view::size_type start = scheme == std::string_view::npos ? 0 : scheme + 3;
    parts.before = address.substr(0, start);
    parts.rest = address.substr(start);
    parts.after = parts.rest;
    // curl takes no user name from a file address, and its paths may hold "@".
    if (parts.before.size() == 7 && std::equal(parts.before.begin(), parts.before.end(), "file://",
                                               [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; }))
        return parts;
    const std::string_view rest = parts.rest;
    const auto authorityEnd = std::min(rest.find_first_of("/?#"), rest.size());
    const std::string_view authority = rest.substr(0, authorityEnd);
    const auto at = authority.rfind('@');
    if (at != std::string_view::npos) {
        parts.hasUserInfo = true;
        parts.userInfo = authority.substr(0, at);
        parts.after = rest.substr(at + 1);
    }
    // An "@" in the path or the fragment (the query's is its own) tells of a
    // user name or password with a "/", "?" or "#" in it. Where it ends is a
    // guess, so nothing is sent; nor for a port of letters, which is what a
    // password cut at "?" leaves.
    const auto queryStart = std::min(rest.find_first_of("?#", authorityEnd), rest.size());
    const auto fragmentStart = std::min(rest.find('#', queryStart), rest.size());
    const std::string_view path = rest.substr(authorityEnd, queryStart - authorityEnd);
    const std::string_view fragment = rest.substr(fragmentStart);
    if (path.find('@') != std::string_view::npos || fragment.find('@') != std::string_view::npos)
        parts.problem = std::string("the address has an @ after its host's end (the first / ? or #): ") + kEscapeFix;
    else if (!PortIsNumber(authority.substr(at == std::string_view::npos ? 0 : at + 1)))
        parts.problem = std::string("the address has a port that is not a number: ") + kEscapeFix;
    return parts;
}

std::string PercentDecoded(std::string_view text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = HexDigit(text[i + 1]);
            const int low = HexDigit(text[i + 2]);
            if (high >= 0 && low >= 0 && (high != 0 || low != 0)) {
                decoded.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        decoded.push_back(text[i]);
    }
    return decoded;
}

// A value in double quotes as curl's configuration reads it back: a
// backslash escapes the next character, and \t \n \r \v stand for controls.
std::string QuotedForConfig(std::string_view value)
{
    std::string quoted = "\"";
    for (const char c : value) {
        switch (c) {
        case '"':
        case '\\':
            quoted += '\\';
            quoted += c;
            break;
        case '\t':
            quoted += "\\t";
            break;
        case '\n':
            quoted += "\\n";
            break;
        case '\r':
            quoted += "\\r";
            break;
        case '\v':
            quoted += "\\v";
            break;
        default:
            quoted += c;
        }
    }
    quoted += '"';
    return quoted;
}

} // namespace

CurlAddress SplitCurlAddress(std::string_view address)
{
    const Parts parts = Cut(address);
    if (!parts.problem.empty())
        return CurlAddress{{}, {}, parts.problem};
    if (!parts.hasUserInfo)
        return CurlAddress{std::string(address), {}, {}};
    // curl splits its user option at the first ":", as it splits an address.
    const std::string_view info = parts.userInfo;
    const std::string url = std::string(parts.before) + std::string(parts.after);
    if (info.empty())
        return CurlAddress{url, {}, {}};
    const auto colon = info.find(':');
    const std::string user = PercentDecoded(info.substr(0, colon));
    const std::string password = colon == std::string_view::npos ? std::string() : PercentDecoded(info.substr(colon + 1));
    return CurlAddress{url, "user = " + QuotedForConfig(user + ":" + password) + "\n", {}};
}

std::string MaskedAddress(std::string_view address)
{
    const Parts parts = Cut(address);
    if (!parts.problem.empty()) {
        // Whatever may be a password: up to the last "@", or the authority.
        const auto at = parts.rest.rfind('@');
        return std::string(parts.before) + "***" +
               std::string(at != std::string_view::npos
                               ? parts.rest.substr(at)
                               : parts.rest.substr(std::min(parts.rest.find_first_of("/?#"), parts.rest.size())));
    }
    if (!parts.hasUserInfo)
        return std::string(address);
    return std::string(parts.before) + "***@" + std::string(parts.after);
}
