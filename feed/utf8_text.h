#pragma once

#include <string_view>

// Whether `text` is well-formed UTF-8: no stray or missing continuation
// bytes, no overlong forms, no surrogates, nothing beyond U+10FFFF.
bool ValidUtf8(std::string_view text);
