/*
 * Takes the user and password out of an address and hands them to curl as a configuration line, or
 * masks them for display. SplitUserInfo finds the credentials between "://" and the host;
 * SplitCurlAddress decodes them and quotes them for curl's config syntax. MaskedAddress hides them
 * behind "***".
 */
#include "curl_address.h"

#include <optional>

namespace {

struct Parts {
    std::string_view before;   // scheme and "://"
    std::string_view userInfo; // without its "@"
    std::string_view after;    // host onwards
};

std::optional<Parts> SplitUserInfo(std::string_view address)
{
    const auto scheme = address.find("://");
    if (scheme == std::string_view::npos)
        return std::nullopt;
    const auto hostStart = scheme + 3;
    const auto hostEnd = address.find_first_of("/?#", hostStart);
    // rfind takes the last "@" before the host ends, so an unescaped "@" in the password stays in
    // userInfo.
    const auto at = address.substr(0, hostEnd).rfind('@');
    if (at == std::string_view::npos || at < hostStart)
        return std::nullopt;
    return Parts{address.substr(0, hostStart), address.substr(hostStart, at - hostStart), address.substr(at + 1)};
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Characters that cannot be decoded stay as they are.
std::string PercentDecoded(std::string_view text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = HexValue(text[i + 1]);
            const int low = HexValue(text[i + 2]);
            // A '%' without two hex digits after it is kept literally. "%00" is also left
            // undecoded, so no zero byte reaches the config line.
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
        // For example, a"b becomes "a\"b".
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
    // With no colon the password is empty, so "ann" becomes user "ann:".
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
