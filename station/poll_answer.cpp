#include "poll_answer.h"

#include <cstdint>

#include "look_angles.h"
#include "parse_number.h"
#include "text_position.h"
#include "track_line.h"

namespace {

// Commas before the values read, counted from the one after the call sign.
constexpr int kCommasToLongitude = 4; // past country, time of position, last contact
constexpr int kCommasToLatitude = 1;
constexpr int kCommasToAltitude = 7;  // past barometric altitude ... sensors

bool NeedsQuotes(std::string_view line)
{
    for (const char c : line) {
        const auto code = static_cast<unsigned char>(c);
        if ((code >= 1 && code <= 32) || c == '"' || c == ',')
            return true;
    }
    return false;
}

void AppendQuoted(std::string& text, std::string_view line)
{
    text += '"';
    for (std::size_t quote; (quote = line.find('"')) != std::string_view::npos;) {
        text.append(line.substr(0, quote + 1));
        text += '"';
        line.remove_prefix(quote + 1);
    }
    text.append(line);
    text += '"';
}

void SkipFields(std::string_view& vector, int commas)
{
    for (int i = 0; i < commas; ++i)
        RemoveThrough(vector, ",");
}

BoundedText<10> CleanCallSign(std::string_view callSign)
{
    while (!callSign.empty() && callSign.front() == '"')
        callSign.remove_prefix(1);
    while (!callSign.empty() && callSign.back() == '"')
        callSign.remove_suffix(1);
    while (!callSign.empty() && callSign.back() == ' ')
        callSign.remove_suffix(1);
    return callSign;
}

} // namespace

std::string JoinOutputLines(const TextList& lines)
{
    std::size_t size = 0;
    for (const std::string& line : lines)
        size += line.size() + 3;
    std::string text;
    text.reserve(size + size / 8);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text += ',';
        const std::string& line = lines[i];
        if (line.empty() && lines.size() == 1)
            text += "\"\"";
        else if (NeedsQuotes(line))
            AppendQuoted(text, line);
        else
            text += line;
    }
    return text;
}

VectorFields CutVector(std::string_view vector)
{
    VectorFields fields;
    fields.address = TakePart(vector, 4, 5);
    // Through the comma after the address and the quotation mark that opens
    // the call sign. A call sign sent as bare null has none and stays whole.
    const auto comma = static_cast<long long>(FindPos(vector, ","));
    const bool bareNull = TakePart(vector, comma + 1, 5) == "null,";
    RemovePart(vector, 1, bareNull ? comma : comma + 1);
    fields.callSign = CleanCallSign(BoundedText<10>(TextBefore(vector, ",")));
    SkipFields(vector, kCommasToLongitude);
    fields.longitude = TextBefore(vector, ",");
    SkipFields(vector, kCommasToLatitude);
    fields.latitude = TextBefore(vector, ",");
    SkipFields(vector, kCommasToAltitude);
    fields.altitude = TextBefore(vector, ",");
    return fields;
}

void ReadAnswer(Station& station, const TextList& output)
{
    StationState& st = station.state;
    WindowPort& window = station.window;
    if (output.empty())
        window.AppendRawLine(kConnectionError);

    const std::string joined = JoinOutputLines(output);
    // Consumed from the front through a view, so the walk costs time linear
    // in the answer's size.
    std::string_view rest = joined;
    RemoveThrough(rest, "[");

    std::int32_t number = 0;
    std::string rawLine; // reused: the window keeps its own copy
    while (rest.size() > 1) {
        ++number;
        const auto close = static_cast<long long>(FindPos(rest, "]"));
        const std::string_view vector = TakePart(rest, 1, close);
        RemovePart(rest, 1, close + 1);
        rawLine.assign(vector);
        window.AppendRawLine(rawLine);

        const VectorFields fields = CutVector(vector);
        st.AcLat = ParseReal(fields.latitude).value;
        st.AcLon = ParseReal(fields.longitude).value;
        st.AcAlt = ParseReal(fields.altitude).value;
        st.AzElDis = LookAngles(st.QthLat, st.QthLon, st.QthAlt, st.AcLat, st.AcLon, st.AcAlt).str();

        if (fields.address.empty() || fields.callSign.empty())
            break;
        TrackEntry entry;
        entry.number = number;
        entry.callSign = fields.callSign;
        entry.angles = SplitLookAngles(st.AzElDis);
        entry.latitude = fields.latitude;
        entry.longitude = fields.longitude;
        entry.altitude = AltitudeForDisplay(fields.altitude);
        window.AppendTrackLine(TrackLine(entry));
    }
}
