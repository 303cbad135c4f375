// The walk over real answers of the state-vector service, captured by others
// and kept beside the repository in shared/realdata. What each should give is
// worked out here with simdjson, not taken from their description: the
// captures are inputs, not fixtures.
#include <gtest/gtest.h>
#include <simdjson.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "fake_window.h"
#include "indented_json.h"
#include "poll_answer.h"

namespace {

namespace fs = std::filesystem;

const fs::path kCaptures = AVISTREL_REALDATA_DIR;

std::optional<std::string> ReadCapture(const std::string& name)
{
    std::ifstream file(kCaptures / name, std::ios::binary);
    if (!file)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

struct Lists {
    std::vector<std::string> raw;
    std::vector<std::string> tracks;
};

// The captures span the world; the walk lists whatever it is given, wherever
// the observer stands.
Lists Walk(const TextList& output)
{
    FakeWindow window;
    Station station(window);
    station.state.QthLat = 46.0;
    station.state.QthLon = 11.0;
    station.state.QthAlt = 650;
    ReadAnswer(station, output);
    return {window.raw, window.tracks};
}

std::string Minified(const std::string& text)
{
    std::string out(text.size(), '\0');
    std::size_t size = 0;
    const auto error = simdjson::minify(text.data(), text.size(), out.data(), size);
    EXPECT_EQ(error, simdjson::SUCCESS);
    out.resize(size);
    return out;
}

bool HasCallSign(simdjson::dom::element vector)
{
    std::string_view call;
    if (vector.at(1).get(call) != simdjson::SUCCESS)
        return false; // null
    return call.find_first_not_of(' ') != std::string_view::npos;
}

// The state vectors of an answer, read as JSON.
struct States {
    std::size_t count = 0;
    std::size_t withCallSign = 0;
    std::string answerWithCallSignOnly; // the others left out, compact
};

States ReadStates(const std::string& compact)
{
    States states;
    simdjson::ondemand::parser parser;
    simdjson::dom::parser vectorParser;
    const simdjson::padded_string padded(compact);
    simdjson::ondemand::document doc = parser.iterate(padded);
    std::string kept;
    for (auto value : doc["states"].get_array()) {
        simdjson::ondemand::array vector = value.get_array();
        const std::string_view raw = vector.raw_json();
        ++states.count;
        if (!HasCallSign(vectorParser.parse(raw.data(), raw.size())))
            continue;
        ++states.withCallSign;
        if (!kept.empty())
            kept += ',';
        kept += raw;
    }
    states.answerWithCallSignOnly = "{\"time\":0,\"states\":[" + kept + "]}";
    return states;
}

class RealCapture : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        const std::optional<std::string> text = ReadCapture(GetParam());
        if (!text)
            GTEST_SKIP() << "no capture at " << (kCaptures / GetParam()).string()
                         << ": shared/realdata is missing beside the repository";
        asSaved = *text;
        compact = Minified(asSaved);
        states = ReadStates(compact);
        ASSERT_GT(states.count, 1000u);
    }

    std::string asSaved;
    std::string compact;
    States states;
};

TEST_P(RealCapture, ListsEveryVectorWithACallSign)
{
    const Lists lists = Walk(SplitLines(asSaved));

    // Real answers hold vectors without a call sign; none hides the rest.
    EXPECT_LT(states.withCallSign, states.count);
    EXPECT_EQ(lists.tracks.size(), states.withCallSign);
    // Every vector is shown, then the one empty line.
    ASSERT_EQ(lists.raw.size(), states.count + 1);
    EXPECT_EQ(lists.raw.back(), "");
    for (std::size_t i = 0; i < lists.tracks.size(); ++i) {
        const std::string& line = lists.tracks[i];
        const std::string number = std::to_string(i + 1) + ": ";
        ASSERT_EQ(line.compare(0, number.size(), number), 0) << line;
        const std::size_t callEnd = line.find(":   Az=");
        ASSERT_NE(callEnd, std::string::npos) << line;
        const std::string call = line.substr(number.size(), callEnd - number.size());
        ASSERT_NE(call.find_first_not_of(' '), std::string::npos) << line;
    }
}

TEST_P(RealCapture, IndentedAndCompactGiveTheSameLines)
{
    const Lists fromCompact = Walk({compact});
    ASSERT_EQ(fromCompact.tracks.size(), states.withCallSign);
    const std::string indented = IndentedJson(compact, 2);
    ASSERT_GT(SplitLines(indented).size(), states.count); // a line per value

    const std::string* const forms[] = {&asSaved, &indented};
    for (const std::string* form : forms) {
        const Lists lists = Walk(SplitLines(*form));
        EXPECT_EQ(lists.raw, fromCompact.raw);
        EXPECT_EQ(lists.tracks, fromCompact.tracks);
    }
}

// A vector without a call sign is listed as if it were not there.
TEST_P(RealCapture, SkippedVectorsLeaveTheLinesOfTheOthers)
{
    const Lists all = Walk({compact});
    const Lists withCallSign = Walk({states.answerWithCallSignOnly});
    EXPECT_EQ(withCallSign.raw.size(), states.withCallSign + 1);
    EXPECT_EQ(all.tracks, withCallSign.tracks);
}

INSTANTIATE_TEST_SUITE_P(Captures, RealCapture,
                         ::testing::Values("opensky-world-1.json", "opensky-world-2.json", "opensky-world-3.json"),
                         [](const auto& param) {
                             std::string name = param.param;
                             name = name.substr(0, name.find('.'));
                             for (char& c : name)
                                 if (c == '-')
                                     c = '_';
                             return name;
                         });

} // namespace
