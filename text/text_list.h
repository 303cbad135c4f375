#pragma once

#include <string>
#include <string_view>
#include <vector>

using TextList = std::vector<std::string>;

// Lines of a text: split at CR, LF or CR LF, no empty line after a final line
// end, and a zero byte ends the text.
TextList SplitLines(std::string_view text);

// A list's whole text: every line followed by CR LF.
std::string ListText(const TextList& lines);
