/*
 * Implements the 1-based find, take and remove helpers; TextBefore and RemoveThrough are built on
 * FindPos, TakePart and RemovePart, and both RemovePart overloads share RemovedSpan, so a string
 * and a view are cut by one rule.
 */
#include "text_position.h"

#include <stdexcept>

std::size_t FindPos(std::string_view text, std::string_view what)
{
    // The cutting code looks for single characters; find(char) is one memchr.
    const auto at = what.size() == 1 ? text.find(what.front()) : text.find(what);
    // An empty `what` is found at position 1, so TextBefore then gives the empty text and
    // RemoveThrough removes nothing.
    return at == std::string_view::npos ? 0 : at + 1;
}

std::string_view TakePart(std::string_view text, long long start, long long count)
{
    if (start < 1)
        start = 1;
    const auto size = static_cast<long long>(text.size());
    if (count <= 0 || start > size)
        return {};
    // substr cuts the count to what is left: start 5 and count 10 on "abcdef" give "ef".
    return text.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(count));
}

namespace {

// The range RemovePart takes out, or an empty range when it does nothing.
struct Span {
    std::size_t offset = 0;
    std::size_t length = 0;
};

Span RemovedSpan(std::size_t size, long long start, long long count)
{
    // Unlike TakePart, a start below 1 is not moved to 1 here.
    if (start < 1 || start > static_cast<long long>(size) || count <= 0)
        return {};
    const auto offset = static_cast<std::size_t>(start - 1);
    const auto available = size - offset;
    const auto wanted = static_cast<unsigned long long>(count);
    return {offset, wanted < available ? static_cast<std::size_t>(wanted) : available};
}

// Position of the last character of the first `marker`, or 0.
long long MarkerEnd(std::string_view text, std::string_view marker)
{
    const auto at = FindPos(text, marker);
    // For "::" found at 3 in "ab::cd" this gives 4, so RemoveThrough leaves "cd".
    return at == 0 ? 0 : static_cast<long long>(at + marker.size() - 1);
}

} // namespace

void RemovePart(std::string& text, long long start, long long count)
{
    const Span span = RemovedSpan(text.size(), start, count);
    text.erase(span.offset, span.length);
}

void RemovePart(std::string_view& text, long long start, long long count)
{
    const Span span = RemovedSpan(text.size(), start, count);
    if (span.length == 0)
        return;
    // A span from the front is checked first, so removing the whole view empties it.
    if (span.offset == 0) {
        text.remove_prefix(span.length);
    } else if (span.offset + span.length == text.size()) {
        text.remove_suffix(span.length);
    } else {
        throw std::invalid_argument("RemovePart: a view can only lose its front or its back");
    }
}

std::string_view TextBefore(std::string_view text, std::string_view marker)
{
    // "," found at 3 in "12,34" gives count 2 and "12"; not found gives count -1, so the empty
    // text.
    return TakePart(text, 1, static_cast<long long>(FindPos(text, marker)) - 1);
}

void RemoveThrough(std::string& text, std::string_view marker)
{
    RemovePart(text, 1, MarkerEnd(text, marker));
}

void RemoveThrough(std::string_view& text, std::string_view marker)
{
    RemovePart(text, 1, MarkerEnd(text, marker));
}
