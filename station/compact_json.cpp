#include "compact_json.h"

#include <algorithm>

namespace {

constexpr std::size_t kNone = std::string_view::npos;

bool IsJsonBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20; }

// Just past the quotation mark that closes the string opening at `open`; none
// when it never closes or holds a control character.
std::size_t StringEnd(std::string_view text, std::size_t open)
{
    for (std::size_t i = open + 1; i < text.size(); ++i) {
        const char c = text[i];
        if (IsControl(c))
            return kNone;
        if (c == '"')
            return i + 1;
        if (c == '\\') {
            ++i; // the escaped character, a quotation mark too
            if (i < text.size() && IsControl(text[i]))
                return kNone;
        }
    }
    return kNone;
}

// Walks the text as CompactedJson reads it, handing each run of text kept
// to `keep` (offset, length), in order. False where CompactedJson gives none.
template <class Keep>
bool WalkCompaction(std::string_view text, Keep keep)
{
    std::size_t at = 0;
    while (at < text.size() && IsJsonBlank(text[at]))
        ++at;
    if (at == text.size() || (text[at] != '{' && text[at] != '['))
        return false;

    bool removed = at > 0;
    std::size_t keptFrom = at; // the run of text not yet handed over
    long long depth = 0;
    bool closed = false; // the first bracket has been closed
    while (at < text.size()) {
        const char c = text[at];
        if (closed && !IsJsonBlank(c))
            return false; // more after the value
        if (c == '"') {
            at = StringEnd(text, at);
            if (at == kNone)
                return false;
            continue;
        }
        if (IsJsonBlank(c)) {
            removed = true;
            keep(keptFrom, at - keptFrom);
            while (at < text.size() && IsJsonBlank(text[at]))
                ++at;
            keptFrom = at;
            continue;
        }
        if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            --depth;
            closed = depth == 0;
        }
        ++at;
    }
    if (!closed || !removed)
        return false;
    keep(keptFrom, text.size() - keptFrom);
    return true;
}

} // namespace

std::optional<std::string> CompactedJson(std::string_view text)
{
    // Checked first, so that a text read as it stands costs no copy.
    if (!WalkCompaction(text, [](std::size_t, std::size_t) {}))
        return std::nullopt;
    std::string compact;
    compact.reserve(text.size());
    WalkCompaction(text, [&](std::size_t from, std::size_t count) { compact.append(text.substr(from, count)); });
    return compact;
}

bool CompactJsonInPlace(std::string& text)
{
    if (!WalkCompaction(text, [](std::size_t, std::size_t) {}))
        return false;
    // Each run moves towards the front: what is written was read already.
    std::size_t size = 0;
    WalkCompaction(text, [&](std::size_t from, std::size_t count) {
        std::copy(text.begin() + static_cast<std::ptrdiff_t>(from),
                  text.begin() + static_cast<std::ptrdiff_t>(from + count),
                  text.begin() + static_cast<std::ptrdiff_t>(size));
        size += count;
    });
    text.resize(size);
    return true;
}
