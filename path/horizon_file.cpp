/*
 * Reads horizon files into profiles. ParseHorizonText walks the text line by line and strips
 * comments. It allows one header line and checks each azimuth, elevation and the point count. It
 * then folds the azimuths into 0..360, sorts them, notes conflicting elevations at one azimuth,
 * and needs two distinct azimuths before building a HorizonProfile. HorizonSource keeps the key
 * text: Set marks it stale when the text changes. Refresh re-reads the file only when it is stale
 * or its time or size changed, and reports whether the profile or the problem changed.
 */
#include "horizon_file.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>
#include <system_error>
#include <vector>

#include "format_fixed.h"
#include "parse_number.h"

namespace {

constexpr const char* kDegree = "\xc2\xb0";

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Carriage returns count as blanks, so CRLF files give no stray field at the end of each line.
bool Separator(char c) { return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '\r' || c == '\v' || c == '\f'; }

// A run of separators is one break, so no field is ever empty: "10,,5" gives "10" and "5".
std::vector<std::string_view> Fields(std::string_view line)
{
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && Separator(line[i]))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && !Separator(line[i]))
            ++i;
        if (i > start)
            fields.push_back(line.substr(start, i - start));
    }
    return fields;
}

// Refuses non-finite values even where ParseReal reads them, so "nan" is neither an azimuth nor an
// elevation.
std::optional<double> Number(std::string_view field)
{
    const ParseResult<double> read = ParseReal(field);
    if (!read.ok() || !std::isfinite(read.value))
        return std::nullopt;
    return read.value;
}

// "nan", "-Inf", "infinity": numbers to a reader that takes them, and never a
// header's word.
bool NotFinite(std::string_view field)
{
    // Strips one sign only: "-Inf" gives "inf", while "--inf" stays unmatched.
    if (!field.empty() && (field[0] == '+' || field[0] == '-'))
        field.remove_prefix(1);
    std::string lower(field);
    for (char& c : lower)
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return lower == "nan" || lower == "inf" || lower == "infinity";
}

// Carries each point's source line through the sort, for messages that name the line.
struct Numbered {
    HorizonPoint point;
    std::size_t line;
};

} // namespace

HorizonRead ParseHorizonText(std::string_view text, const std::string& name)
{
    HorizonRead read;
    const std::string file = "Horizon file " + Quoted(name);
    // Sets the problem and returns a copy of read whose profile is still null, so no part of a
    // profile escapes.
    auto fault = [&](std::size_t line, const std::string& why) {
        read.problem = file + ", line " + std::to_string(line) + ": " + why;
        return read;
    };
    std::vector<Numbered> points;
    bool headerAllowed = true;
    std::size_t lineNumber = 0;
    std::size_t start = 0;
    // "<=" reads a last line that has no newline. Text ending in '\n' adds one empty line, which
    // the empty-fields test skips.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        // The comment is cut before splitting. A line holding only a comment is skipped without
        // using up the one header that is allowed.
        if (const std::size_t hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);
        const std::vector<std::string_view> fields = Fields(line);
        if (fields.empty())
            continue;
        const std::optional<double> azimuth = Number(fields[0]);
        // Only the first line with fields may be a header, and only if none of its fields is a
        // number or a nan/inf word. "az el" is skipped, while "az 5" goes on and fails as "az" is
        // not an azimuth.
        if (headerAllowed) {
            headerAllowed = false;
            const bool words = std::none_of(fields.begin(), fields.end(), [](std::string_view f) {
                return Number(f) || NotFinite(f);
            });
            if (words)
                continue;
        }
        if (!azimuth)
            return fault(lineNumber, Quoted(fields[0]) + " is not an azimuth.");
        // The range admits both signed azimuths and 0..360 azimuths; both are folded below.
        if (*azimuth < -180 || *azimuth > 360)
            return fault(lineNumber, "azimuth " + Quoted(fields[0]) + " is outside -180 to 360.");
        // Columns past the second are never looked at.
        if (fields.size() < 2)
            return fault(lineNumber, "an azimuth without an elevation.");
        const std::optional<double> elevation = Number(fields[1]);
        if (!elevation)
            return fault(lineNumber, Quoted(fields[1]) + " is not an elevation.");
        if (*elevation < -90 || *elevation > 90)
            return fault(lineNumber, "elevation " + Quoted(fields[1]) + " is outside -90 to 90.");
        // Checked before the push, so exactly kMostHorizonPoints points fit and the next one
        // fails.
        if (points.size() == kMostHorizonPoints)
            return fault(lineNumber, "more than " + std::to_string(kMostHorizonPoints) + " points.");
        points.push_back({{*azimuth, *elevation}, lineNumber});
    }

    // One azimuth twice: 360 and 0 or -90 and 270 are one direction.
    for (Numbered& p : points)
        p.point.azimuth = std::fmod(p.point.azimuth + 360.0, 360.0);
    // Follows the fold (360 becomes 0, -90 becomes 270). The stable sort keeps file order among
    // equal azimuths.
    std::stable_sort(points.begin(), points.end(),
                     [](const Numbered& a, const Numbered& b) { return a.point.azimuth < b.point.azimuth; });
    std::size_t distinct = 0;
    std::size_t noteLine = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i == 0 || points[i].point.azimuth != points[i - 1].point.azimuth) {
            ++distinct;
        } else if (points[i].point.elevation != points[i - 1].point.elevation &&
                   (noteLine == 0 || std::max(points[i].line, points[i - 1].line) < noteLine)) {
            noteLine = std::max(points[i].line, points[i - 1].line);
            read.note = file + ", line " + std::to_string(noteLine) + ": a second elevation at azimuth " +
                        FormatFixed(points[i].point.azimuth, 1, 1) + kDegree + "; the higher counts.";
        }
    }
    // Empty text, text of only comments, or a header alone: there is no line to name.
    if (distinct == 0) {
        read.problem = file + " holds no points.";
        return read;
    }
    // The line named is that of the lone azimuth's first point after sorting.
    if (distinct == 1)
        return fault(points.front().line, "the only azimuth; a profile needs two at least.");
    std::vector<HorizonPoint> plain;
    plain.reserve(points.size());
    for (const Numbered& p : points)
        plain.push_back(p.point);
    // HorizonProfile throws with fewer than two azimuths, which the checks above rule out. It
    // keeps the higher of equal azimuths itself.
    read.profile = std::make_shared<const HorizonProfile>(std::move(plain));
    return read;
}

void HorizonSource::Set(const std::string& text)
{
    // Unchanged text leaves stale_ as it is, so setting the same key forces no re-read.
    if (text == text_)
        return;
    text_ = text;
    stale_ = true;
}

bool HorizonSource::Refresh()
{
    namespace fs = std::filesystem;
    // changed() compares profile pointers, so any re-read that parses counts as a change even if
    // the contents are the same.
    const HorizonRead before = read_;
    auto changed = [&] { return read_.profile != before.profile || read_.problem != before.problem; };
    auto refuse = [&](const std::string& why) {
        // Clears seen_, so once the file becomes usable its time and size are taken afresh and it
        // is read.
        read_ = HorizonRead{nullptr, "Horizon file " + Quoted(text_) + " " + why, ""};
        seen_ = false;
        stale_ = false;
        return changed();
    };
    if (text_.empty()) {
        read_ = HorizonRead{};
        seen_ = stale_ = false;
        return changed();
    }
    // UTF-8 as the settings hold it, on both systems.
    const fs::path path(std::u8string(text_.begin(), text_.end()));
    std::error_code error;
    // The error_code overload does not throw; a failed status is not "exists" and reads as not
    // found.
    const fs::file_status status = fs::status(path, error);
    if (!fs::exists(status))
        return refuse("was not found.");
    if (fs::is_directory(status))
        return refuse("is a folder.");
    const std::uintmax_t size = fs::file_size(path, error);
    if (error)
        return refuse("cannot be read.");
    const fs::file_time_type time = fs::last_write_time(path, error);
    if (error)
        return refuse("cannot be read.");
    // With the key unchanged and the same time and size as the last look, nothing is read.
    if (!stale_ && seen_ && time == time_ && size == size_)
        return false;
    // Time and size are stored before the size test, so an oversized file is refused once and not
    // rechecked until it changes.
    seen_ = true;
    stale_ = false;
    time_ = time;
    size_ = size;
    if (size > kMostHorizonBytes) {
        read_ = HorizonRead{nullptr, "Horizon file " + Quoted(text_) + " is larger than 16 MB.", ""};
        return changed();
    }
    std::ifstream in(path, std::ios::binary);
    std::string text(static_cast<std::size_t>(size), '\0');
    // It may have grown since: what is past the size read is left for the
    // next look, which its new time brings.
    if (!in || !in.read(text.data(), static_cast<std::streamsize>(size))) {
        read_ = HorizonRead{nullptr, "Horizon file " + Quoted(text_) + " cannot be read.", ""};
        // Clears seen_ so the next Refresh tries again even when the time and size stay the same.
        seen_ = false;
        return changed();
    }
    read_ = ParseHorizonText(text, text_);
    return changed();
}
