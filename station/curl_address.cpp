#include "curl_address.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "hex_digit.h"

namespace {

struct Parts {
    std::string_view before;   // scheme and "://"
    std::string_view userInfo; // without its "@"
    std::string_view after;    // host onwards
};

// A host (a name, an address, or an address in brackets) with a port of
// digits or none: what stands before the path when no user name and
// password are written there.
bool PlainAuthority(std::string_view authority)
{
    if (!authority.empty() && authority.front() == '[') {
        const auto close = authority.find(']');
        if (close == std::string_view::npos)
            return false;
        authority.remove_prefix(close + 1);
        if (!authority.empty() && authority.front() != ':')
            return false;
    } else {
        const auto colon = authority.find(':');
        for (const char c : authority.substr(0, colon)) {
            const auto byte = static_cast<unsigned char>(c);
            const bool allowed = byte >= 0x80 || std::isalnum(byte) != 0 ||
                                 std::string_view("-._~%!$&'()*+,;=").find(c) != std::string_view::npos;
            if (!allowed)
                return false;
        }
        authority.remove_prefix(colon == std::string_view::npos ? authority.size() : colon);
    }
    if (authority.empty())
        return true;
    const std::string_view port = authority.substr(1);
    return !port.empty() &&
           std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<Parts> SplitUserInfo(std::string_view address)
{
    const auto scheme = address.find("://");
    if (scheme == std::string_view::npos)
        return std::nullopt;
    const auto hostStart = scheme + 3;
    const std::string_view rest = address.substr(hostStart);
    const auto firstAt = rest.find('@');
    if (firstAt == std::string_view::npos)
        return std::nullopt;
    // A "/", "?" or "#" before the first "@" ends the authority. When what
    // stands before it is a plain host, the "@" is the path's, the query's
    // or the fragment's. When it is none ("op:pa/ss"), it is a user name
    // and password written with such a character unescaped; they then run
    // to the last "@" before the path's first "/", since a password like
    // that may as well hold "?", "#" or "@".
    const auto authorityEnd = rest.find_first_of("/?#");
    std::string_view::size_type hostEnd = 0;
    if (authorityEnd > firstAt)
        hostEnd = authorityEnd; // the host holds no "@", "/", "?" or "#"
    else if (PlainAuthority(rest.substr(0, authorityEnd)))
        return std::nullopt;
    else
        hostEnd = rest.find('/', firstAt);
    const auto at = rest.substr(0, hostEnd).rfind('@');
    return Parts{address.substr(0, hostStart), rest.substr(0, at), rest.substr(at + 1)};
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
    const auto parts = SplitUserInfo(address);
    if (!parts)
        return CurlAddress{std::string(address), {}};
    // curl splits its user option at the first ":", as it splits an address.
    const std::string_view info = parts->userInfo;
    if (info.empty())
        return CurlAddress{std::string(parts->before) + std::string(parts->after), {}};
    const auto colon = info.find(':');
    const std::string user = PercentDecoded(info.substr(0, colon));
    const std::string password = colon == std::string_view::npos ? std::string() : PercentDecoded(info.substr(colon + 1));
    return CurlAddress{std::string(parts->before) + std::string(parts->after),
                       "user = " + QuotedForConfig(user + ":" + password) + "\n"};
}

std::string MaskedAddress(std::string_view address)
{
    const auto parts = SplitUserInfo(address);
    if (!parts)
        return std::string(address);
    return std::string(parts->before) + "***@" + std::string(parts->after);
}
