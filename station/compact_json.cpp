#include "compact_json.h"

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

} // namespace

std::optional<std::string> CompactedJson(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size() && IsJsonBlank(text[at]))
        ++at;
    if (at == text.size() || (text[at] != '{' && text[at] != '['))
        return std::nullopt;

    std::string compact;
    bool removed = at > 0;
    std::size_t keptFrom = at; // the run of text not yet copied
    long long depth = 0;
    bool closed = false; // the first bracket has been closed
    while (at < text.size()) {
        const char c = text[at];
        if (closed && !IsJsonBlank(c))
            return std::nullopt; // more after the value
        if (c == '"') {
            at = StringEnd(text, at);
            if (at == kNone)
                return std::nullopt;
            continue;
        }
        if (IsJsonBlank(c)) {
            if (!removed)
                compact.reserve(text.size());
            removed = true;
            compact.append(text.substr(keptFrom, at - keptFrom));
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
        return std::nullopt;
    compact.append(text.substr(keptFrom));
    return compact;
}
