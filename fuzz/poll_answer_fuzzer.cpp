// The poll's processing of whatever curl printed: compaction, joining, the
// walk, the look angles and both lists, against a model of the walk written
// with plain string searches. Checks that the raw lines are exactly the
// pieces the answer was cut into, that the track lines are numbered 1..n in
// order, built from their pieces and never without a call sign, and that the
// follower's cutting of each line gives back its call sign and numbers. The
// compaction of a JSON answer is checked against a model of its own: it
// never changes a compact text, and a compacted text is compact.
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compact_json.h"
#include "fake_window.h"
#include "fuzz_check.h"
#include "look_angles.h"
#include "parse_number.h"
#include "poll_answer.h"
#include "text_list.h"
#include "track_follower.h"

namespace {

const std::string kDegree = "\xB0";

bool IsJsonBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The compaction as a state machine over every byte: the text without its
// blanks outside strings, when it is one JSON object or array as far as
// brackets and strings tell, and when that removed something.
struct CompactModel {
    std::string kept;
    bool json = false;
    bool blankOutside = false; // the text is not compact
};

CompactModel ModelCompact(std::string_view text)
{
    enum class At { Before, Value, String, Escape, After } at = At::Before;
    CompactModel m;
    long long depth = 0;
    bool broken = false;
    for (const char c : text) {
        const bool control = static_cast<unsigned char>(c) < 0x20;
        switch (at) {
        case At::String:
            m.kept += c;
            broken |= control;
            at = c == '\\' ? At::Escape : c == '"' ? At::Value : At::String;
            break;
        case At::Escape:
            m.kept += c;
            broken |= control;
            at = At::String;
            break;
        default:
            if (IsJsonBlank(c)) {
                m.blankOutside = true;
                break;
            }
            m.kept += c;
            if (at == At::After || (at == At::Before && c != '{' && c != '['))
                broken = true;
            if (c == '"') {
                at = At::String;
            } else if (c == '{' || c == '[') {
                ++depth;
                at = At::Value;
            } else if (c == '}' || c == ']') {
                --depth;
                if (depth == 0)
                    at = At::After;
            }
        }
    }
    m.json = !broken && at == At::After;
    return m;
}

void CheckCompaction(std::string_view text)
{
    const std::optional<std::string> compact = CompactedJson(text);
    const CompactModel model = ModelCompact(text);
    // A compact text, or one that is not JSON, passes unchanged.
    if (!model.blankOutside || !model.json)
        FUZZ_CHECK(!compact);
    else
        FUZZ_CHECK(compact && *compact == model.kept);
    // A compacted text is compact: compacting it again changes nothing.
    if (compact)
        FUZZ_CHECK(!CompactedJson(*compact));
    // In the text's own buffer, the same, or the text untouched.
    std::string inPlace(text);
    FUZZ_CHECK(CompactJsonInPlace(inPlace) == compact.has_value());
    FUZZ_CHECK(inPlace == (compact ? *compact : std::string(text)));
}

// The output as the walk reads it: one compact line when the lines, joined by
// line ends, make a JSON text that was not compact.
TextList ModelCompactOutput(const TextList& output)
{
    std::string text;
    for (std::size_t i = 0; i < output.size(); ++i)
        text += (i > 0 ? "\n" : "") + output[i];
    const CompactModel model = ModelCompact(text);
    if (output.empty() || !model.json || !model.blankOutside)
        return output;
    return {model.kept};
}

std::string ModelJoin(const TextList& lines)
{
    if (lines.size() == 1 && lines[0].empty())
        return "\"\"";
    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            joined += ',';
        bool quote = false;
        for (const char c : lines[i])
            quote |= (static_cast<unsigned char>(c) >= 1 && static_cast<unsigned char>(c) <= 32) || c == '"' || c == ',';
        if (!quote) {
            joined += lines[i];
            continue;
        }
        joined += '"';
        for (const char c : lines[i])
            joined += c == '"' ? std::string("\"\"") : std::string(1, c);
        joined += '"';
    }
    return joined;
}

// Which bytes of the joined answer lie inside a JSON string: strings open
// and close at a doubled quotation mark, a backslash inside one takes the
// next character (a doubled quotation mark counting as one) along.
std::vector<bool> InsideStrings(const std::string& joined)
{
    std::vector<bool> inside(joined.size(), false);
    bool open = false;
    std::size_t i = 0;
    auto doubled = [&](std::size_t at) { return at + 1 < joined.size() && joined[at] == '"' && joined[at + 1] == '"'; };
    while (i < joined.size()) {
        if (doubled(i)) {
            open = !open;
            i += 2;
            continue;
        }
        if (open && joined[i] != '"') {
            inside[i] = true;
            if (joined[i] == '\\')
                i += doubled(i + 1) ? 2 : 1;
        }
        ++i;
    }
    return inside;
}

// The answer as the walk's searches see it: markers inside strings masked.
std::string Masked(const std::string& joined)
{
    const std::vector<bool> inside = InsideStrings(joined);
    std::string masked = joined;
    for (std::size_t i = 0; i < masked.size(); ++i)
        if (inside[i] && (masked[i] == ',' || masked[i] == '[' || masked[i] == ']'))
            masked[i] = '\x01';
    return masked;
}

struct Model {
    std::string address, call, lon, lat, alt;
    bool ended = false; // a comma follows the call sign
};

// The text before the first comma of `masked`, taken from `text`.
std::string BeforeComma(const std::string& text, const std::string& masked)
{
    const std::size_t at = masked.find(',');
    return at == std::string::npos ? std::string() : text.substr(0, at);
}

// Drops everything through the n-th comma of `masked` from both.
void DropCommas(std::string& text, std::string& masked, int n)
{
    for (int i = 0; i < n; ++i) {
        const std::size_t at = masked.find(',');
        if (at == std::string::npos)
            return;
        text.erase(0, at + 1);
        masked.erase(0, at + 1);
    }
}

Model Cut(const std::string& vector, const std::string& vectorMasked)
{
    Model m;
    m.address = vector.size() >= 4 ? vector.substr(3, 5) : std::string();
    // Past the address's comma and the quotation mark after it; a bare null
    // call sign has no quotation mark and is kept whole.
    std::string rest = vector;
    std::string masked = vectorMasked;
    const std::size_t comma = masked.find(',');
    const bool bareNull = comma != std::string::npos && masked.compare(comma + 1, 5, "null,") == 0;
    const std::size_t skip = comma == std::string::npos ? 1 : bareNull ? comma + 1 : comma + 2;
    rest.erase(0, std::min(skip, rest.size()));
    masked.erase(0, std::min(skip, masked.size()));
    m.ended = masked.find(',') != std::string::npos;
    // A bare null is no call sign.
    std::string call = bareNull ? std::string() : BeforeComma(rest, masked).substr(0, 10);
    while (!call.empty() && call.front() == '"')
        call.erase(0, 1);
    while (!call.empty() && (call.back() == '"'))
        call.pop_back();
    while (!call.empty() && (call.back() == ' '))
        call.pop_back();
    m.call = call;
    DropCommas(rest, masked, 4);
    m.lon = BeforeComma(rest, masked).substr(0, 10);
    DropCommas(rest, masked, 1);
    m.lat = BeforeComma(rest, masked).substr(0, 10);
    DropCommas(rest, masked, 7);
    m.alt = BeforeComma(rest, masked).substr(0, 10);
    return m;
}

struct Angles {
    std::string az, el, dis;
};

Angles Split(const std::string& text)
{
    Angles a;
    std::size_t p1 = text.find(';');
    a.az = text.substr(0, p1 == std::string::npos ? 0 : p1);
    std::string rest = p1 == std::string::npos ? text : text.substr(p1 + 1);
    std::size_t p2 = rest.find(';');
    a.el = rest.substr(0, p2 == std::string::npos ? 0 : p2);
    rest = p2 == std::string::npos ? rest : rest.substr(p2 + 1);
    std::size_t p3 = rest.find(';');
    a.dis = p3 == std::string::npos ? rest : rest.substr(0, p3);
    a.az = a.az.substr(0, 11);
    a.el = a.el.substr(0, 11);
    a.dis = a.dis.substr(0, 11);
    return a;
}

std::string Unpadded(const std::string& t) { return t.substr(std::min(t.size(), t.find_first_not_of(' '))); }

struct Observer {
    double lat, lon, alt;
};

// Settings can hold anything ParseReal reads, infinity included.
constexpr Observer kObservers[] = {
    {46.0, 11.0, 650.0},
    {-90.0, 359.875, -30.5},
    {std::numeric_limits<double>::infinity(), 0.0, 0.0},
    {1e300, -1e300, 1e-300},
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CheckCompaction(bytes);
    const TextList output = SplitLines(bytes);
    const Observer& qth = kObservers[size % 4];

    FakeWindow window;
    window.raw = {"query line"};
    Station station(window);
    station.state.QthLat = qth.lat;
    station.state.QthLon = qth.lon;
    station.state.QthAlt = qth.alt;
    ReadAnswer(station, output);

    FUZZ_CHECK(!window.raw.empty() && window.raw[0] == "query line");
    FUZZ_CHECK(station.state.AzElDis.size() <= 20);
    std::size_t rawAt = 1;
    if (output.empty()) {
        FUZZ_CHECK(window.raw.size() >= 2 && window.raw[1] == kConnectionError);
        rawAt = 2;
    }

    // The walk: every raw line is the next piece of the joined answer through
    // its first "]", and the one character after it is dropped.
    const std::string joined = ModelJoin(ModelCompactOutput(output));
    const std::string joinedMasked = Masked(joined);
    std::string_view rest = joined;
    std::string_view restMasked = joinedMasked;
    auto drop = [&](std::size_t n) {
        rest.remove_prefix(std::min(rest.size(), n));
        restMasked.remove_prefix(std::min(restMasked.size(), n));
    };
    const std::size_t open = restMasked.find('[');
    if (open != std::string_view::npos)
        drop(open + 1);
    std::vector<Model> usable;
    while (rest.size() > 1) {
        FUZZ_CHECK(rawAt < window.raw.size());
        const std::string& raw = window.raw[rawAt++];
        const std::size_t close = restMasked.find(']');
        const std::string expected = close == std::string_view::npos ? std::string() : std::string(rest.substr(0, close + 1));
        const std::string expectedMasked =
            close == std::string_view::npos ? std::string() : std::string(restMasked.substr(0, close + 1));
        FUZZ_CHECK(raw == expected);
        drop(close == std::string_view::npos ? 1 : close + 2);
        const Model m = Cut(raw, expectedMasked);
        if (m.address.empty() || !m.ended)
            break;
        // No call sign: shown, not listed, and the walk goes on.
        if (!m.call.empty())
            usable.push_back(m);
    }
    FUZZ_CHECK(rawAt == window.raw.size());

    // The track list: one line per usable vector, numbered 1..n, built from
    // the markers the follower and the track choice cut at.
    FUZZ_CHECK(window.tracks.size() == usable.size());
    for (std::size_t i = 0; i < window.tracks.size(); ++i) {
        // Read off the line itself: between "n: " and the last ":   Az=",
        // something other than blanks.
        const std::string& line = window.tracks[i];
        const std::string number = std::to_string(i + 1) + ": ";
        const std::size_t callEnd = line.rfind(":   Az=");
        FUZZ_CHECK(line.compare(0, number.size(), number) == 0);
        FUZZ_CHECK(callEnd != std::string::npos && callEnd > number.size());
        FUZZ_CHECK(line.find_first_not_of(' ', number.size()) < callEnd);
    }
    for (std::size_t i = 0; i < usable.size(); ++i) {
        const Model& m = usable[i];
        const std::string number = std::to_string(i + 1);
        const std::string lookAngles =
            LookAngles(qth.lat, qth.lon, qth.alt, ParseReal(m.lat).value, ParseReal(m.lon).value, ParseReal(m.alt).value).str();
        const Angles a = Split(lookAngles);
        std::string alt = m.alt == "null" ? "--- " : m.alt;
        alt = alt.substr(0, alt.find('.'));
        const std::string line = number + ": " + m.call + ":   Az=" + a.az + kDegree + "   El=" + a.el + kDegree +
                                 "   Dis=" + a.dis + "km     (" + m.lat + kDegree + " / " + m.lon + kDegree + " / " + alt + "m)";
        FUZZ_CHECK(window.tracks[i] == line);
    }

    // The follower finds each of the first lines by the call sign the track
    // choice cuts from it and publishes its numbers, as long as the call
    // sign itself holds none of the markers.
    const std::size_t followed = std::min<std::size_t>(usable.size(), 8);
    for (std::size_t i = 0; i < followed; ++i) {
        const Model& m = usable[i];
        if (m.call.find_first_of(":=") != std::string::npos)
            continue;
        FakeWindow list;
        list.tracks = window.tracks;
        Station follower(list);
        follower.state.TrackNr = static_cast<std::int32_t>(i + 1);
        follower.state.TrackCall = m.call;
        FollowTrack(follower);
        if (m.call.size() > 8) {
            // Cut to eight, it never matches its own line again, only a line
            // whose call sign, as the follower cuts it at ":", is those eight.
            bool shorter = false;
            for (const Model& other : usable)
                shorter |= other.call.substr(0, other.call.find(':')) == m.call.substr(0, 8);
            if (!shorter)
                FUZZ_CHECK(list.ddeItemTexts == std::vector<std::string>{kResetValue});
            continue;
        }
        const Angles a = Split(LookAngles(qth.lat, qth.lon, qth.alt, ParseReal(m.lat).value, ParseReal(m.lon).value,
                                          ParseReal(m.alt).value).str());
        const std::string value = (m.call + "/" + Unpadded(a.az) + "/" + Unpadded(a.el) + "/" +
                                   Unpadded(a.dis.substr(0, a.dis.find('k')))).substr(0, 50);
        bool published = false;
        for (const std::string& text : list.ddeItemTexts)
            published |= text == value;
        FUZZ_CHECK(published);
    }
    return 0;
}
