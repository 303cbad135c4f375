/*
 * Joins lines with a line feed after each, sizing the buffer first so that appending never
 * reallocates.
 */
#include "answer_text.h"

std::string JoinAnswerLines(const TextList& lines)
{
    std::size_t size = 0;
    for (const std::string& line : lines)
        size += line.size() + 1;
    std::string text;
    text.reserve(size);
    for (const std::string& line : lines) {
        text += line;
        text += '\n';
    }
    return text;
}
