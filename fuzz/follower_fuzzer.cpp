// The track follower over arbitrary track-list lines, against a model of its
// cutting written with plain string searches: which lines match, what each
// publication holds, and what the panels show afterwards.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fake_window.h"
#include "fuzz_check.h"
#include "text_list.h"
#include "track_follower.h"

namespace {

// Everything after the first ":" and the one character behind it.
std::string WithoutPrefix(std::string line)
{
    const std::size_t colon = line.find(':');
    return colon == std::string::npos ? line.substr(line.empty() ? 0 : 1) : line.substr(std::min(line.size(), colon + 2));
}

std::string Before(const std::string& text, std::string_view marker)
{
    const std::size_t at = text.find(marker);
    return at == std::string::npos ? std::string() : text.substr(0, at);
}

std::string After(const std::string& text, std::string_view marker)
{
    const std::size_t at = text.find(marker);
    return at == std::string::npos ? text : text.substr(at + marker.size());
}

std::string Unpadded(std::string text) { return text.substr(std::min(text.size(), text.find_first_not_of(' '))); }

struct Publication {
    std::string rest;  // panel 0
    std::string value; // the DDE item
};

std::vector<Publication> Model(const std::vector<std::string>& lines, const std::string& call)
{
    std::vector<Publication> out;
    for (const std::string& full : lines) {
        const std::string rest = WithoutPrefix(full.substr(0, 100));
        if (Before(rest, ":") != call)
            continue;
        std::string numbers = After(rest, "=");
        std::string value = call + "/" + Unpadded(Before(numbers, "\xB0"));
        numbers = After(numbers, "=");
        value += "/" + Unpadded(Before(numbers, "\xB0"));
        numbers = After(numbers, "=");
        value += "/" + Unpadded(Before(numbers, "k"));
        out.push_back({rest, value.substr(0, 50)});
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Byte 0: TrackNr. Byte 1: bit 0 set chooses the call sign as the track
    // choice would, from line (byte 1 >> 1); clear takes the first line as
    // the call sign. The rest: the track list.
    if (size < 2)
        return 0;
    const std::int32_t trackNr = static_cast<std::int8_t>(data[0]);
    const bool callFromList = (data[1] & 1) != 0;
    const std::size_t pick = data[1] >> 1;
    std::vector<std::string> lines = SplitLines(std::string_view(reinterpret_cast<const char*>(data + 2), size - 2));
    std::string call;
    if (callFromList && !lines.empty()) {
        call = Before(WithoutPrefix(lines[pick % lines.size()].substr(0, 200)), ":");
    } else if (!lines.empty()) {
        call = lines.front();
        lines.erase(lines.begin());
    }

    FakeWindow window;
    window.tracks = lines;
    window.status[0] = "panel 0 before";
    window.status[1] = "panel 1 before";
    Station station(window);
    station.state.TrackNr = trackNr;
    station.state.TrackCall = call;
    station.state.DdeValue = "value before";
    const std::string held = station.state.TrackCall.str();

    FollowTrack(station);

    FUZZ_CHECK(station.state.DdeValue.size() <= 50);
    FUZZ_CHECK(window.tracks == lines);
    if (trackNr <= 0) {
        FUZZ_CHECK(window.ddeItemTexts.empty());
        FUZZ_CHECK(window.status[0] == "panel 0 before" && window.status[1] == "panel 1 before");
        FUZZ_CHECK(station.state.DdeValue == "value before");
        return 0;
    }

    const std::vector<Publication> want = Model(lines, held);
    if (want.empty()) {
        FUZZ_CHECK(window.ddeItemTexts == std::vector<std::string>{kResetValue});
        FUZZ_CHECK(window.status[0].empty());
    } else {
        FUZZ_CHECK(window.ddeItemTexts.size() == want.size());
        for (std::size_t i = 0; i < want.size(); ++i)
            FUZZ_CHECK(window.ddeItemTexts[i] == want[i].value);
        FUZZ_CHECK(window.status[0] == want.back().rest);
        // The published value begins with the chosen call sign.
        FUZZ_CHECK(window.ddeItemTexts.back().rfind(held + "/", 0) == 0 || held.size() + 1 > 50);
    }
    FUZZ_CHECK(station.state.DdeValue == window.ddeItemTexts.back());
    FUZZ_CHECK(window.status[1] == "DDE= " + station.state.DdeValue.str());
    return 0;
}
