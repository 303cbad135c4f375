#pragma once

#include <optional>
#include <string>

// UTF-8 to the wide text of the W functions and back. Nothing for bytes
// that are no valid UTF-8 or that hold a zero: such a text cannot reach the
// other side as it is.
std::optional<std::wstring> WideFromUtf8(const std::string& text);
std::string Utf8FromWide(const std::wstring& text);
