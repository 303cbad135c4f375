#include "json_number.h"

#include <charconv>
#include <system_error>

namespace {

// Out of range either way: below the smallest double when the exponent is
// negative, or when there is no exponent and the whole part is 0 ("0.000...1").
bool Underflows(std::string_view text)
{
    const auto exponent = text.find_first_of("eE");
    if (exponent != std::string_view::npos)
        return exponent + 1 < text.size() && text[exponent + 1] == '-';
    const auto digits = text.find_first_not_of('-');
    return digits != std::string_view::npos && text[digits] == '0';
}

} // namespace

std::optional<double> JsonNumber(std::string_view text)
{
    // from_chars rounds correctly whatever the length and ignores the
    // locale, unlike strtod under a German desktop.
    double number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (end != text.data() + text.size())
        return std::nullopt;
    if (error == std::errc::result_out_of_range && Underflows(text))
        return text.front() == '-' ? -0.0 : 0.0;
    if (error != std::errc())
        return std::nullopt;
    return number;
}
