/*
 * Converts text between UTF-8 and the UTF-16 wide text of the W functions. Each direction makes
 * one call with no buffer to learn the length, then a second call to fill a string of exactly that
 * size.
 */
#include "wide_text.h"

#include <windows.h>

std::optional<std::wstring> WideFromUtf8(const std::string& text)
{
    if (text.empty())
        return std::wstring();
    // A zero byte is refused because the wide result could not carry it through a zero-terminated
    // call. A size above INT_MAX is refused because the length is passed as an int.
    if (text.find('\0') != std::string::npos || text.size() > 0x7fffffff)
        return std::nullopt;
    const int bytes = static_cast<int>(text.size());
    const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), bytes, nullptr, 0);
    if (size <= 0)
        return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), bytes, wide.data(), size) != size)
        return std::nullopt;
    return wide;
}

std::string Utf8FromWide(const std::wstring& text)
{
    // Empty input, input too long for an int count, and a failed sizing call all give an empty
    // string.
    if (text.empty() || text.size() > 0x7fffffff)
        return std::string();
    const int chars = static_cast<int>(text.size());
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), chars, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return std::string();
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), chars, bytes.data(), size, nullptr, nullptr);
    return bytes;
}
