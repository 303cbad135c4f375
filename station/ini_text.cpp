#include "ini_text.h"

#include <stdexcept>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    return true;
}

bool IsQuote(char c) { return c == '"' || c == '\''; }

bool Quoted(std::string_view v) { return v.size() >= 2 && IsQuote(v.front()) && v.front() == v.back(); }

// One line of the file: [begin, contentEnd) is its text, [contentEnd, end)
// its line end (empty on a last line without one).
struct Line {
    std::size_t begin;
    std::size_t contentEnd;
    std::size_t end;
};

// The line that starts at `begin` (< text.size()). A file of any size is
// walked line by line, never held as a list of lines.
Line LineAt(std::string_view text, std::size_t begin)
{
    const std::size_t lf = text.find('\n', begin);
    if (lf == std::string_view::npos) {
        // A CR at the very end is a line end cut short, not part of the value.
        const std::size_t contentEnd = text.back() == '\r' ? text.size() - 1 : text.size();
        return {begin, contentEnd, text.size()};
    }
    const std::size_t contentEnd = lf > begin && text[lf - 1] == '\r' ? lf - 1 : lf;
    return {begin, contentEnd, lf + 1};
}

// The file's last line (text not empty).
Line LastLine(std::string_view text)
{
    const std::size_t lf = text.size() >= 2 ? text.rfind('\n', text.size() - 2) : std::string_view::npos;
    return LineAt(text, lf == std::string_view::npos ? 0 : lf + 1);
}

std::string_view Content(std::string_view text, const Line& line)
{
    return text.substr(line.begin, line.contentEnd - line.begin);
}

enum class LineKind { Other, Section, Entry };

struct ParsedLine {
    LineKind kind = LineKind::Other;
    std::string_view name;  // section or key
    std::string_view value; // entry only, trimmed, quotes kept
};

ParsedLine Parse(std::string_view content)
{
    const std::string_view t = Trim(content);
    if (t.empty() || t.front() == ';' || t.front() == '#')
        return {};
    if (t.front() == '[') {
        const std::size_t close = t.find(']');
        const std::string_view inner = t.substr(1, close == std::string_view::npos ? t.size() : close - 1);
        return {LineKind::Section, Trim(inner), {}};
    }
    const std::size_t eq = t.find('=');
    if (eq == std::string_view::npos)
        return {};
    const std::string_view key = Trim(t.substr(0, eq));
    if (key.empty())
        return {};
    return {LineKind::Entry, key, Trim(t.substr(eq + 1))};
}

// Where a key stands, as lines of the file.
struct Place {
    std::optional<Line> section;  // header of the first matching section
    std::optional<Line> key;      // first matching key in it
    std::optional<Line> lastLine; // its last non-blank line, header included
};

Place Find(std::string_view text, std::string_view section, std::string_view key)
{
    Place place;
    for (std::size_t begin = 0; begin < text.size();) {
        const Line at = LineAt(text, begin);
        begin = at.end;
        const std::string_view content = Content(text, at);
        const ParsedLine line = Parse(content);
        if (line.kind == LineKind::Section) {
            if (place.section)
                break;
            if (SameName(line.name, section))
                place.section = place.lastLine = at;
            continue;
        }
        if (!place.section)
            continue;
        if (!Trim(content).empty())
            place.lastLine = at;
        if (line.kind == LineKind::Entry && !place.key && SameName(line.name, key))
            place.key = at;
    }
    return place;
}

// The value as it goes on its line, quoted where reading would otherwise
// change it: blanks at either end would be dropped, a final CR would merge
// with the line end, and a value that is itself quoted would lose its quotes.
std::string StoredValue(std::string_view value)
{
    const bool quote = !value.empty()
        && (IsBlank(value.front()) || IsBlank(value.back()) || value.back() == '\r' || Quoted(value));
    return quote ? "\"" + std::string(value) + "\"" : std::string(value);
}

void CheckName(std::string_view name, bool isKey)
{
    const bool bad = name.empty() || Trim(name) != name || name.find('\n') != std::string_view::npos
        || (isKey ? name.find('=') != std::string_view::npos || name.front() == ';' || name.front() == '#'
                        || name.front() == '['
                  : name.find(']') != std::string_view::npos);
    if (bad)
        throw std::invalid_argument("unusable INI name: " + std::string(name));
}

bool EndsWithLineFeed(std::string_view text, const Line& line) { return text[line.end - 1] == '\n'; }

// What ends a last line that has no LF: its own cut-short CR needs only the LF.
std::string_view LineEndAfter(std::string_view text, std::string_view eol)
{
    return text.back() == '\r' ? "\n" : eol;
}

std::string_view LineEndOf(std::string_view text)
{
    const std::size_t lf = text.find('\n');
    return lf != std::string_view::npos && lf > 0 && text[lf - 1] == '\r' ? "\r\n" : "\n";
}

} // namespace

std::optional<std::string> IniValue(std::string_view text, std::string_view section, std::string_view key)
{
    const Place place = Find(text, section, key);
    if (!place.key)
        return std::nullopt;
    std::string_view value = Parse(Content(text, *place.key)).value;
    if (Quoted(value))
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

void SetIniValue(std::string& text, std::string_view section, std::string_view key, std::string_view value)
{
    CheckName(section, false);
    CheckName(key, true);
    if (value.find('\n') != std::string_view::npos)
        throw std::invalid_argument("an INI value cannot hold a line feed");

    const std::string entry = std::string(key) + "=" + StoredValue(value);
    const std::string eol(LineEndOf(text));
    const Place place = Find(text, section, key);

    if (place.key) {
        text.replace(place.key->begin, place.key->contentEnd - place.key->begin, entry);
    } else if (place.section) {
        const Line& after = *place.lastLine;
        if (!EndsWithLineFeed(text, after)) // the file's last line, without a line end
            text.insert(after.end, std::string(LineEndAfter(text, eol)) + entry);
        else
            text.insert(after.end, entry + eol);
    } else {
        std::string added;
        if (!text.empty()) {
            const Line last = LastLine(text);
            if (!EndsWithLineFeed(text, last))
                added += LineEndAfter(text, eol);
            if (!Trim(Content(text, last)).empty())
                added += eol; // a blank line before the new section
        }
        text += added + "[" + std::string(section) + "]" + eol + entry + eol;
    }
}

std::string IniWithValue(std::string_view text, std::string_view section, std::string_view key,
                         std::string_view value)
{
    std::string result(text);
    SetIniValue(result, section, key, value);
    return result;
}
