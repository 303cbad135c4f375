/*
 * Splits a text into lines and joins lines with CR LF; a CR LF pair is one line end, so
 * "a\r\n\r\nb" gives "a", "" and "b", while an empty text gives no line at all.
 */
#include "text_list.h"

TextList SplitLines(std::string_view text)
{
    text = text.substr(0, text.find('\0'));
    TextList lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
        if (text[end] == '\r' && start < text.size() && text[start] == '\n')
            ++start;
    }
    return lines;
}

std::string ListText(const TextList& lines)
{
    std::size_t size = 0;
    for (const auto& line : lines)
        size += line.size() + 2;
    std::string text;
    text.reserve(size);
    for (const auto& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}
