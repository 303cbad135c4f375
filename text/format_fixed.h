#pragma once

#include <string>

// Fixed-point text of a value: "-" for a negative value (even when the digits
// round to zero), at least one integer digit, "." and exactly `decimals`
// digits. The value is first taken to 18 significant digits, then rounded
// half away from zero. Blanks pad on the left up to `width`; the width never
// cuts a longer text.
std::string FormatFixed(double value, int width, int decimals);

// The same text appended to `text`, which saves the caller a string of its
// own for every number.
void AppendFixed(std::string& text, double value, int width, int decimals);
