/*
 * Reads the report line that curl writes after a transfer, split at tabs into exit code, HTTP
 * status, redirect count and two rate-limit header numbers. The last line carrying the marker
 * counts, and every other non-blank error line is kept as a message. A header value may be several
 * numbers joined by commas, and it is reduced to the smallest or the largest of them. The
 * three-argument form looks at the last output line only when the error lines gave no report, and
 * moves that line out of the output.
 */
#include "fetch_report.h"

#include <algorithm>
#include <limits>

#include "fetch_options.h"
#include "trimmed.h"

namespace {

constexpr std::int64_t kLargest = std::numeric_limits<std::int64_t>::max();
constexpr std::size_t kReportFields = 5; // exit code, status, redirects, two headers

// Plain decimal digits, held at kLargest; false for anything else.
bool ReadDigits(std::string_view text, std::int64_t& value)
{
    if (text.empty())
        return false;
    value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        const int digit = c - '0';
        // Checked before multiplying, so nothing overflows: with value 922337203685477580 and
        // digit 8, (kLargest - 8) / 10 is 922337203685477579, so the value is held at kLargest and
        // stays there.
        value = value > (kLargest - digit) / 10 ? kLargest : value * 10 + digit;
    }
    return true;
}

int SmallNumber(std::string_view text, int otherwise)
{
    std::int64_t value = 0;
    // A value past int's range, kLargest included, gives `otherwise` just like text that is not
    // digits.
    if (!ReadDigits(text, value) || value > std::numeric_limits<int>::max())
        return otherwise;
    return static_cast<int>(value);
}

std::vector<std::string_view> Split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t at = text.find(separator);
        // Every separator yields a part, so "a,,b" gives three parts with an empty middle one, and
        // empty text gives one empty part.
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos)
            return parts;
        text.remove_prefix(at + 1);
    }
}

} // namespace

HeaderNumber ReadHeaderNumber(std::string_view value, Repeated repeated)
{
    HeaderNumber result;
    // Only a blank value stays Absent. An empty part, as in "5,,3", fails ReadDigits and makes the
    // whole value Garbled.
    if (Trimmed(value).empty())
        return result;
    result.state = HeaderNumber::State::Garbled;
    bool first = true;
    for (const std::string_view part : Split(value, ',')) {
        std::int64_t number = 0;
        if (!ReadDigits(Trimmed(part), number))
            return {HeaderNumber::State::Garbled, 0};
        if (first)
            result.value = number;
        else if (repeated == Repeated::TakeSmallest)
            result.value = std::min(result.value, number);
        else
            result.value = std::max(result.value, number);
        first = false;
    }
    result.state = HeaderNumber::State::Valid;
    return result;
}

namespace {

bool IsReportLine(std::string_view line)
{
    return line.substr(0, kFetchReportMarker.size()) == kFetchReportMarker;
}

// A curl before 7.84 writes the variable itself: no value came.
HeaderNumber ReadHeaderValue(std::string_view field, Repeated repeated)
{
    return field.substr(0, 8) == "%header{" ? HeaderNumber{} : ReadHeaderNumber(field, repeated);
}

} // namespace

FetchReport ReadFetchReport(const std::vector<std::string>& errorLines)
{
    FetchReport report;
    std::size_t reportLine = errorLines.size();
    // Walks backwards so that the last marker line wins. reportLine stays at size() when no line
    // has the marker.
    for (std::size_t i = errorLines.size(); i-- > 0;) {
        if (IsReportLine(errorLines[i])) {
            reportLine = i;
            break;
        }
    }
    for (std::size_t i = 0; i < errorLines.size(); ++i) {
        if (i != reportLine && !Trimmed(errorLines[i]).empty())
            report.messages.push_back(errorLines[i]);
    }
    if (reportLine == errorLines.size())
        return report;

    std::string_view line = errorLines[reportLine];
    line.remove_prefix(kFetchReportMarker.size());
    if (!line.empty() && line.front() == '\t')
        line.remove_prefix(1);
    const std::vector<std::string_view> fields = Split(line, '\t');
    // With fewer than three fields, reported stays false, but the messages gathered above are
    // still returned.
    if (fields.size() < 3)
        return report;
    report.reported = true;
    // -1 when the field holds no plain digits.
    report.exitCode = SmallNumber(fields[0], -1);
    report.httpCode = SmallNumber(fields[1], 0);
    report.redirects = SmallNumber(fields[2], 0);
    if (fields.size() == kReportFields) {
        report.remaining = ReadHeaderValue(fields[3], Repeated::TakeSmallest);
        report.retryAfter = ReadHeaderValue(fields[4], Repeated::TakeLargest);
    } else {
        // A tab inside a header value: which value is which cannot be told.
        report.remaining.state = HeaderNumber::State::Garbled;
        report.retryAfter.state = HeaderNumber::State::Garbled;
    }
    return report;
}

FetchReport ReadFetchReport(const std::vector<std::string>& errorLines, std::vector<std::string>& output,
                            int exitStatus)
{
    FetchReport report = ReadFetchReport(errorLines);
    if (report.reported || output.empty() || !IsReportLine(output.back()))
        return report;
    // The moved line is appended last, so it is the last marker line and is found.
    std::vector<std::string> lines = errorLines;
    lines.push_back(std::move(output.back()));
    output.pop_back();
    // Removes the empty line left by the line break that came before the report line.
    if (!output.empty() && output.back().empty())
        output.pop_back();
    report = ReadFetchReport(lines);
    // -1 here means curl left the exit code out, so the process's exit status is used.
    if (report.reported && report.exitCode == -1)
        report.exitCode = exitStatus;
    return report;
}
