#include "poll_answer.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "compact_json.h"
#include "look_angles.h"
#include "motion_bounds.h"
#include "observer_frame.h"
#include "parse_number.h"
#include "text_position.h"
#include "track_line.h"

namespace {

// Commas before the values read, counted from the one after the call sign.
constexpr int kCommasToPositionTime = 2; // past call sign, country
constexpr int kCommasToLongitude = 2;    // past time of position, last contact
constexpr int kCommasToLatitude = 1;
constexpr int kCommasToVelocity = 3;  // past barometric altitude, on-ground flag
constexpr int kCommasToAltitude = 2;  // past sensors
// Past squawk, spi and position source: the service's 18th value, the size
// class, sent only to a query with extended=1.
constexpr int kCommasToCategory = 4;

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

// A vector's text and its twin with string contents hidden, cut in step:
// positions come from the twin, texts from the vector.
class VectorCutter {
public:
    VectorCutter(std::string_view text, std::string_view hidden) : text_(text), hidden_(hidden) {}

    long long Find(std::string_view marker) const { return static_cast<long long>(FindPos(hidden_, marker)); }
    std::string_view Part(long long start, long long count) const { return TakePart(text_, start, count); }
    std::string_view HiddenPart(long long start, long long count) const { return TakePart(hidden_, start, count); }
    std::string_view BeforeComma() const { return Part(1, Find(",") - 1); }
    long long CommasLeft() const
    {
        long long commas = 0;
        for (const char c : hidden_)
            commas += c == ',';
        return commas;
    }

    std::size_t Size() const { return text_.size(); }
    std::string_view Text() const { return text_; }
    VectorCutter Front(long long count) const
    {
        return VectorCutter(TakePart(text_, 1, count), TakePart(hidden_, 1, count));
    }

    void RemoveFront(long long count)
    {
        RemovePart(text_, 1, count);
        RemovePart(hidden_, 1, count);
    }
    void SkipFields(int commas)
    {
        for (int i = 0; i < commas; ++i)
            RemoveFront(Find(","));
    }

private:
    std::string_view text_;
    std::string_view hidden_;
};

VectorFields CutVector(VectorCutter cut)
{
    VectorFields fields;
    fields.address = cut.Part(4, 5);
    // Through the comma after the address and the quotation mark that opens
    // the call sign. A call sign sent as bare null has none and stays whole;
    // "null," inside a string is text, not a bare null.
    const long long comma = cut.Find(",");
    const bool bareNull = cut.HiddenPart(comma + 1, 5) == "null,";
    cut.RemoveFront(bareNull ? comma : comma + 1);
    fields.callSignEnded = cut.Find(",") > 0;
    if (!bareNull)
        fields.callSign = CleanCallSign(BoundedText<10>(cut.BeforeComma()));
    cut.SkipFields(kCommasToPositionTime);
    fields.positionTime = cut.BeforeComma();
    cut.SkipFields(kCommasToLongitude);
    fields.longitude = cut.BeforeComma();
    cut.SkipFields(kCommasToLatitude);
    fields.latitude = cut.BeforeComma();
    cut.SkipFields(kCommasToVelocity);
    fields.velocity = cut.BeforeComma();
    cut.SkipFields(1);
    fields.track = cut.BeforeComma();
    cut.SkipFields(1);
    fields.verticalRate = cut.BeforeComma();
    cut.SkipFields(kCommasToAltitude);
    fields.altitude = cut.BeforeComma();
    if (cut.CommasLeft() == kCommasToCategory) {
        cut.SkipFields(kCommasToCategory);
        // The last value runs to the vector's closing bracket.
        std::string_view last = cut.Text();
        if (!last.empty() && last.back() == ']')
            last.remove_suffix(1);
        fields.category = last;
    }
    return fields;
}

// A value that is a plain number; null and anything odd give none.
std::optional<double> Motion(std::string_view text)
{
    const auto parsed = ParseReal(text);
    if (parsed.errorPos != 0)
        return std::nullopt;
    return parsed.value;
}

// The transponder address: the vector's first value, its quotation marks
// (doubled by the joining) removed.
std::string AddressOf(std::string_view vector)
{
    std::string_view address = TextBefore(vector, ",");
    while (!address.empty() && (address.front() == '[' || address.front() == '"'))
        address.remove_prefix(1);
    while (!address.empty() && address.back() == '"')
        address.remove_suffix(1);
    return std::string(address);
}

// The quoting JoinOutputLines gives a line of its own, done in the line's
// own buffer: grown by the doubled quotation marks and the two around it,
// filled from the back.
void QuoteInPlace(std::string& line)
{
    const std::size_t size = line.size();
    const auto quotes = static_cast<std::size_t>(std::count(line.begin(), line.end(), '"'));
    line.resize(size + quotes + 2);
    std::size_t to = line.size();
    line[--to] = '"';
    for (std::size_t from = size; from-- > 0;) {
        line[--to] = line[from];
        if (line[from] == '"')
            line[--to] = '"';
    }
    line[0] = '"';
}

// The output joined as the walk reads it: a JSON answer indented or spread
// over lines becomes the one compact line the service sends, which is then
// joined like any single line. A huge answer is read in one buffer: the lines
// joined, made compact and quoted where they lie, the buffer sized once for
// the most the quoting may add.
std::string JoinedForWalk(const TextList& output)
{
    if (output.empty())
        return {};
    std::size_t size = 0;
    std::size_t quotes = 0;
    for (const std::string& line : output) {
        size += line.size() + 1;
        quotes += static_cast<std::size_t>(std::count(line.begin(), line.end(), '"'));
    }
    std::string text;
    text.reserve(size + quotes + 2);
    if (output.size() == 1) {
        // Compact already, or no JSON: joined as it stands.
        text = output[0];
        CompactJsonInPlace(text);
        if (text.empty())
            text = "\"\"";
        else if (NeedsQuotes(text))
            QuoteInPlace(text);
        return text;
    }
    for (const std::string& line : output) {
        text += line;
        text += '\n';
    }
    if (!CompactJsonInPlace(text)) {
        std::string().swap(text);
        return JoinOutputLines(output);
    }
    if (NeedsQuotes(text))
        QuoteInPlace(text);
    return text;
}

// Where a string's ",", "[" or "]" was hidden in place, the byte it became.
constexpr char kHiddenComma = '\x01';
constexpr char kHiddenOpen = '\x02';
constexpr char kHiddenClose = '\x03';

char HiddenOf(char c) { return c == ',' ? kHiddenComma : c == '[' ? kHiddenOpen : kHiddenClose; }
char ShownOf(char c) { return c == kHiddenComma ? ',' : c == kHiddenOpen ? '[' : ']'; }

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

namespace {

// Calls `hide` with the place of every ",", "[" and "]" inside a string of
// the joined text.
template <class Hide>
void FindStringContents(std::string_view text, Hide hide)
{
    const std::size_t size = text.size();
    bool inString = false;
    for (std::size_t i = 0; i < size;) {
        if (!inString) {
            // Outside strings only a quotation mark matters.
            const std::size_t quote = text.find('"', i);
            if (quote == std::string::npos)
                break;
            i = quote;
        }
        const char c = text[i];
        const bool doubledQuote = c == '"' && i + 1 < size && text[i + 1] == '"';
        if (doubledQuote) {
            inString = !inString;
            i += 2;
        } else if (!inString || c == '"') {
            // A single quotation mark is the joining's own, around a line.
            ++i;
        } else if (c == '\\') {
            // An escape takes the next character along, a quotation mark too.
            const bool escapesQuote = i + 2 < size && text[i + 1] == '"' && text[i + 2] == '"';
            i += escapesQuote ? 3 : 2;
        } else {
            if (c == ',' || c == '[' || c == ']')
                hide(i);
            ++i;
        }
    }
}

} // namespace

std::string HideStringContents(std::string_view joined)
{
    std::string hidden(joined);
    FindStringContents(joined, [&hidden](std::size_t i) { hidden[i] = '_'; });
    return hidden;
}

VectorFields CutVector(std::string_view vector)
{
    const std::string hidden = HideStringContents(vector);
    return CutVector(VectorCutter(vector, hidden));
}

void ReadAnswer(Station& station, const TextList& output)
{
    station.aircraft.clear();
    ReadAnswer(station, output, [&station](ListedAircraft&& listed) {
        station.window.AppendTrackLine(TrackLine(listed.entry));
        station.aircraft.push_back(std::move(listed.record));
    });
}

void ReadAnswer(Station& station, const TextList& output, const ListedSink& listed)
{
    StationState& st = station.state;
    WindowPort& window = station.window;
    if (output.empty())
        window.AppendRawLine(kConnectionError);

    // One buffer for a huge answer: the joined text, its strings' ",", "["
    // and "]" hidden in place and marked, so that each vector's own text can
    // be put back as it is cut out.
    std::string hidden = JoinedForWalk(output);
    std::vector<bool> marked(hidden.size());
    FindStringContents(hidden, [&](std::size_t i) {
        marked[i] = true;
        hidden[i] = HiddenOf(hidden[i]);
    });
    // Consumed from the front through views, so the walk costs time linear
    // in the answer's size.
    VectorCutter rest(hidden, hidden);
    rest.RemoveFront(rest.Find("["));

    const ObserverFrame observer(st.QthLat, st.QthLon, st.QthAlt); // once per answer
    std::int32_t number = 0;
    std::string rawLine; // reused: the window keeps its own copy
    while (rest.Size() > 1) {
        const long long close = rest.Find("]");
        const std::string_view hiddenVector = rest.Front(close).Text();
        rest.RemoveFront(close + 1);
        rawLine.assign(hiddenVector);
        if (!hiddenVector.empty()) {
            const auto at = static_cast<std::size_t>(hiddenVector.data() - hidden.data());
            for (std::size_t i = 0; i < rawLine.size(); ++i) {
                if (marked[at + i])
                    rawLine[i] = ShownOf(rawLine[i]);
            }
        }
        window.AppendRawLine(rawLine);
        const VectorCutter vector(rawLine, hiddenVector);

        const VectorFields fields = CutVector(vector);
        st.AcLat = ParseReal(fields.latitude).value;
        st.AcLon = ParseReal(fields.longitude).value;
        st.AcAlt = ParseReal(fields.altitude).value;
        const TLookAngles angles = observer.LookAt(st.AcLat, st.AcLon, st.AcAlt);
        st.AzElDis = LookAnglesTextOf(angles).str();

        if (fields.address.empty() || !fields.callSignEnded)
            break;
        // Gliders, ground vehicles and aircraft not yet identified send no
        // call sign. They are not listed, but the ones after them are, and
        // the numbers stay those of the lines.
        if (fields.callSign.empty())
            continue;
        ++number;
        ListedAircraft aircraft;
        TrackEntry& entry = aircraft.entry;
        entry.number = number;
        entry.callSign = fields.callSign;
        entry.angles = SplitLookAngles(st.AzElDis);
        entry.latitude = fields.latitude;
        entry.longitude = fields.longitude;
        entry.altitude = AltitudeForDisplay(fields.altitude);

        AircraftRecord& record = aircraft.record;
        record.number = number;
        record.address = AddressOf(vector.Text());
        record.callSign = fields.callSign.str();
        record.latitude = st.AcLat;
        record.longitude = st.AcLon;
        record.altitude = st.AcAlt;
        record.altitudeSource = fields.altitude == "null" ? AltitudeSource::Unknown : AltitudeSource::Geometric;
        record.azimuth = angles.azimuth;
        record.elevation = angles.elevation;
        record.distance = angles.distance;
        record.positionTime = Motion(fields.positionTime);
        record.groundSpeed = Motion(fields.velocity);
        record.track = Motion(fields.track);
        record.verticalRate = Motion(fields.verticalRate);
        DropImplausibleMotion(record);
        record.category = CategoryOfServiceNumber(Motion(fields.category));
        listed(std::move(aircraft));
    }
}
