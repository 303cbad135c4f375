// FormatFixed against a model that rounds the 18-significant-digit decimal
// form of the value half away from zero, and the promise that its output
// reads back with ParseReal as the value so rounded.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fuzzer/FuzzedDataProvider.h>

#include "format_fixed.h"
#include "fuzz_check.h"
#include "parse_number.h"

namespace {

// |value| rounded to `decimals` places as "digits.digits", by decimal string
// arithmetic on the 18 significant digits that "%.17e" gives.
std::string ModelMagnitude(double value, int decimals)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17e", std::fabs(value));
    std::string mantissa = std::string(1, buf[0]) + std::string(buf + 2, 17);
    const int exponent = std::atoi(std::strchr(buf, 'e') + 1);

    // Place the digits on a grid running from 10^max(exponent,0) down to
    // 10^-(decimals+1): one guard digit below the last kept place.
    const int high = exponent > 0 ? exponent : 0;
    const int low = -(decimals + 1);
    std::string grid(static_cast<std::size_t>(high - low + 1), '0');
    for (int k = 0; k < 18; ++k) {
        const int place = exponent - k;
        if (place >= low && place <= high)
            grid[static_cast<std::size_t>(high - place)] = mantissa[static_cast<std::size_t>(k)];
    }
    const bool up = grid.back() >= '5';
    grid.pop_back();
    if (up) {
        std::size_t i = grid.size();
        while (i > 0 && grid[i - 1] == '9')
            grid[--i] = '0';
        if (i == 0)
            grid.insert(grid.begin(), '1');
        else
            ++grid[i - 1];
    }
    const std::size_t intDigits = grid.size() - static_cast<std::size_t>(decimals);
    std::string text = grid.substr(0, intDigits);
    // No leading zeros beyond the one integer digit.
    const std::size_t nz = text.find_first_not_of('0');
    text = nz == std::string::npos ? "0" : text.substr(nz);
    if (decimals > 0)
        text += "." + grid.substr(intDigits);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    const int width = in.ConsumeIntegralInRange(-2, 40);
    const int decimals = in.ConsumeIntegralInRange(0, 20);
    const double value = in.ConsumeFloatingPoint<double>();

    const std::string text = FormatFixed(value, width, decimals);
    if (!std::isfinite(value))
        return 0;

    const std::string core = (value < 0 ? "-" : "") + ModelMagnitude(value, decimals);
    FUZZ_CHECK(text.size() == std::max<std::size_t>(core.size(), width > 0 ? static_cast<std::size_t>(width) : 0));
    const std::size_t pad = text.size() - core.size();
    FUZZ_CHECK(text.find_first_not_of(' ') == (core.empty() ? std::string::npos : pad));
    FUZZ_CHECK(text.substr(pad) == core);

    // Read back: the padding goes as leading blanks, and the value is the
    // double nearest to the rounded decimal text.
    const ParseResult<double> back = ParseReal(text);
    FUZZ_CHECK(back.ok());
    const double nearest = std::strtod(core.c_str(), nullptr);
    FUZZ_CHECK(std::memcmp(&back.value, &nearest, sizeof nearest) == 0);
    // And it lies within half a unit of the last place of the value itself.
    const double half = 0.5 * std::pow(10.0, -decimals);
    FUZZ_CHECK(std::fabs(back.value - value) <= half * (1 + 1e-9) + std::fabs(value) * 1e-15);
    return 0;
}
