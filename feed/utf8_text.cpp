/*
 * Checks UTF-8 well-formedness in one forward pass, skipping ASCII eight bytes at a time and
 * checking each multibyte sequence from its lead byte.
 */
#include "utf8_text.h"

#include <cstdint>
#include <cstring>

namespace {

// A continuation byte has the bit pattern 10xxxxxx.
bool Continuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

} // namespace

bool ValidUtf8(std::string_view text)
{
    const auto* at = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = at + text.size();
    while (at < end) {
        // Answers are nearly all ASCII: eight bytes at a time.
        if (end - at >= 8) {
            std::uint64_t eight = 0;
            // memcpy allows reading from any alignment; if any byte has its top bit set, the
            // byte-wise path below resumes at the same position.
            std::memcpy(&eight, at, sizeof eight);
            if ((eight & 0x8080808080808080u) == 0) {
                at += 8;
                continue;
            }
        }
        const unsigned char lead = *at;
        if (lead < 0x80) {
            ++at;
            continue;
        }
        // The second byte's range rules out overlong forms, surrogates and
        // code points past U+10FFFF.
        int length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            // For example, E0 80 would be an overlong form, so E0 needs A0..BF next, and ED stops
            // at 9F to exclude surrogates.
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        // The length is tested before at[1] is read, so a sequence cut short at the end fails
        // without reading past `end`.
        if (end - at < length || at[1] < low || at[1] > high)
            return false;
        for (int i = 2; i < length; ++i)
            if (!Continuation(at[i]))
                return false;
        at += length;
    }
    return true;
}
