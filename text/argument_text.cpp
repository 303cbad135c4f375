/*
 * Turns arbitrary bytes into argument text: ArgumentText walks the input and asks ValidSequence
 * how long a valid UTF-8 sequence at the front is. It copies that many bytes whole, or else
 * escapes only the first byte through AppendEscaped and retries from the next. AsciiArgumentText
 * does no decoding and escapes each byte on its own.
 */
#include "argument_text.h"

#include <cstddef>

namespace {

// Length of the valid UTF-8 sequence at the start of `s`, or 0. Overlong
// forms, surrogates and code points above U+10FFFF are not valid.
std::size_t ValidSequence(std::string_view s)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // A zero lead byte misses this range and every branch below, so it returns 0 and gets escaped.
    if (lead >= 0x01 && lead <= 0x7F)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // E0 needs A0 or more as its second byte to reject overlong forms; ED stops at 9F to
        // reject surrogates.
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the input is invalid.
    if (s.size() < length)
        return 0;
    // Only the second byte has a narrowed range.
    if (byte(1) < low || byte(1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF)
            return 0;
    }
    return length;
}

void AppendEscaped(std::string& text, unsigned char byte)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    text += '%';
    text += kHex[byte >> 4];
    text += kHex[byte & 0x0F];
}

} // namespace

std::string ArgumentText(std::string_view bytes)
{
    std::string text;
    text.reserve(bytes.size());
    while (!bytes.empty()) {
        // Example: C3 28 fails at the second byte, so C3 becomes "%C3" and 28 is then copied as
        // '('.
        const std::size_t n = ValidSequence(bytes);
        if (n > 0) {
            text.append(bytes.substr(0, n));
            bytes.remove_prefix(n);
            continue;
        }
        AppendEscaped(text, static_cast<unsigned char>(bytes.front()));
        bytes.remove_prefix(1);
    }
    return text;
}

std::string AsciiArgumentText(std::string_view bytes)
{
    std::string text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 0 || byte >= 0x80)
            AppendEscaped(text, byte);
        else
            text += c;
    }
    return text;
}
