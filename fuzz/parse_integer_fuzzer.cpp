// ParseInteger against a small model: the value, the error position, and the
// failure value (the digits read before the first character that does not
// fit, a digit that would overflow 32 bits included among those that do not).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "parse_number.h"

namespace {

std::optional<unsigned> DigitValue(char c, unsigned base)
{
    unsigned v;
    if (c >= '0' && c <= '9')
        v = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'z')
        v = static_cast<unsigned>(c - 'a') + 10;
    else if (c >= 'A' && c <= 'Z')
        v = static_cast<unsigned>(c - 'A') + 10;
    else
        return std::nullopt;
    if (v >= base)
        return std::nullopt;
    return v;
}

ParseResult<std::int32_t> Model(std::string_view t)
{
    std::size_t i = t.find_first_not_of(' ');
    if (i == std::string_view::npos)
        i = t.size();
    unsigned base = 10;
    bool negative = false;
    if (t.substr(i, 2) == "0x" || t.substr(i, 2) == "0X") {
        base = 16;
        i += 2;
    } else if (i < t.size() && (t[i] == '$' || t[i] == 'x' || t[i] == 'X')) {
        base = 16;
        i += 1;
    } else if (i < t.size() && (t[i] == '-' || t[i] == '+')) {
        negative = t[i] == '-';
        i += 1;
    }
    // Hexadecimal fills all 32 bits (FFFFFFFF is -1); decimal keeps the sign.
    const std::uint64_t limit = base == 16 ? 0xFFFFFFFFull : negative ? 0x80000000ull : 0x7FFFFFFFull;
    std::uint64_t value = 0;
    const std::size_t first = i;
    for (; i < t.size(); ++i) {
        const auto d = DigitValue(t[i], base);
        if (!d || value * base + *d > limit)
            break;
        value = value * base + *d;
    }
    const auto bits = static_cast<std::uint32_t>(value);
    if (i == first || i < t.size())
        return {static_cast<std::int32_t>(bits), static_cast<int>(i) + 1};
    const std::int64_t signedValue = negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value);
    return {static_cast<std::int32_t>(base == 16 ? static_cast<std::int64_t>(static_cast<std::int32_t>(bits)) : signedValue), 0};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ParseResult<std::int32_t> got = ParseInteger(text);
    const ParseResult<std::int32_t> want = Model(text);
    FUZZ_CHECK(got.errorPos == want.errorPos);
    FUZZ_CHECK(got.value == want.value);
    // A text that reads as a whole number reads back from its own decimal form.
    if (got.ok()) {
        const std::string again = std::to_string(got.value);
        const ParseResult<std::int32_t> round = ParseInteger(again);
        FUZZ_CHECK(round.ok() && round.value == got.value);
    }
    return 0;
}
