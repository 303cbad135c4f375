#pragma once

#include <optional>
#include <string_view>

// A JSON number's text as the parser handed it over, to the nearest double.
// Numbers too small for a double are 0; none when the text is no number or
// too large for one.
std::optional<double> JsonNumber(std::string_view text);
