/*
 * Checks FollowTrack, which scans the window's track-list lines for the station's chosen call sign
 * and publishes each match as "call/az/el/dis" to the DDE item. The last value also goes to the
 * stored DdeValue, the second status panel and the listener, and the last matched line, less its
 * "N: " prefix, goes to the first panel. FakeWindow records the DDE texts and panels, and
 * RecordingListener records what the listener hears. A run that finds nothing publishes
 * "---/---/---/---" and clears the first panel, while a track number of zero or below publishes
 * nothing. ResetPublishedValue must publish that same reset value without touching either panel.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "fake_window.h"
#include "track_follower.h"

namespace {

// Every publication a listener hears, with whether it named an aircraft.
struct HeardValue {
    std::string value;
    // The flag passed with the value; the tests expect false only for the reset value.
    bool found;
    bool operator==(const HeardValue&) const = default;
};

// Keeps every call in order, so a test can tell one publication from two.
class RecordingListener : public PublicationListener {
public:
    std::vector<HeardValue> heard;
    void Published(const std::string& value, bool aircraftFound) override { heard.push_back({value, aircraftFound}); }
};

// A track-list line as the poll writes it.
std::string Line(int nr, const std::string& call, const std::string& az, const std::string& el,
                 const std::string& dis)
{
    // Az, el and dis are passed as text, so tests can place leading spaces, as in " 2.5", that the
    // published value must drop.
    return std::to_string(nr) + ": " + call + ":   Az=" + az + "\xB0   El=" + el + "\xB0   Dis=" + dis +
           "km     (47.4512\xB0 / 8.5426\xB0 / 10363m)";
}

struct FollowCase {
    const char* name;
    int trackNr;
    std::string trackCall;
    std::vector<std::string> lines;
    std::vector<std::string> published; // every text handed to the DDE item
    // Expected first panel: the last matched line without its "N: " prefix, "" when nothing
    // matched, or the untouched "before" when nothing is published.
    std::string panel0;
};

// Lets gtest print a case by its name rather than dumping its fields.
void PrintTo(const FollowCase& c, std::ostream* os) { *os << c.name; }

class FollowTrackTable : public ::testing::TestWithParam<FollowCase> {};

TEST_P(FollowTrackTable, Publishes)
{
    const FollowCase& c = GetParam();
    FakeWindow window;
    // The "before" marks show whether FollowTrack wrote a panel at all.
    window.status[0] = "before";
    window.status[1] = "before";
    window.tracks = c.lines;
    Station station(window);
    RecordingListener listener;
    station.publicationListener = &listener;
    station.state.TrackNr = c.trackNr;
    station.state.TrackCall = c.trackCall;

    FollowTrack(station);

    EXPECT_EQ(window.ddeItemTexts, c.published);
    // The listener hears one value per poll: without records to tell two
    // aircraft apart, the one that stays; only the reset value counts as no
    // aircraft.
    std::vector<HeardValue> expectedHeard;
    // Only the last value is heard, found unless it is the reset value; with no published text the
    // listener hears nothing.
    if (!c.published.empty())
        expectedHeard.push_back({c.published.back(), c.published.back() != kResetValue});
    EXPECT_EQ(listener.heard, expectedHeard);
    EXPECT_EQ(window.status[0], c.panel0);
    if (!c.published.empty()) {
        EXPECT_EQ(station.state.DdeValue.str(), c.published.back());
        EXPECT_EQ(window.status[1], "DDE= " + c.published.back());
    } else {
        EXPECT_EQ(window.status[1], "before");
    }
}

const std::string kAbc = Line(3, "ABC123", "123.4", " 2.5", " 45.6");

// MissingMarkers shows that a line without the \xB0 markers still yields the call and empty
// fields, and LongDistanceKeepsItsPoint that the trailing point in "12636." is kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, FollowTrackTable,
    ::testing::Values(
        FollowCase{"NoTrackChosen", 0, "ABC123", {kAbc}, {}, "before"},
        FollowCase{"NegativeTrack", -4, "ABC123", {kAbc}, {}, "before"},
        FollowCase{"FoundOnce", 3, "ABC123",
                   {Line(1, "XYZ", "1.0", "1.0", "1.0"), Line(2, "DEF", "2.0", "2.0", "2.0"), kAbc},
                   {"ABC123/123.4/2.5/45.6"},
                   "ABC123:   Az=123.4\xB0   El= 2.5\xB0   Dis= 45.6km     (47.4512\xB0 / 8.5426\xB0 / 10363m)"},
        FollowCase{"Absent", 1, "GONE", {kAbc}, {"---/---/---/---"}, ""},
        FollowCase{"EmptyList", 1, "ABC123", {}, {"---/---/---/---"}, ""},
        FollowCase{"EmptyCallMatchesNoPollLine", 7, "", {kAbc}, {"---/---/---/---"}, ""},
        FollowCase{"TwoMatchesPublishInOrder", 1, "DUP",
                   {Line(1, "DUP", "10.0", "1.0", "  5.2"), Line(2, "DUP", "20.0", "-2.0", "6.0")},
                   {"DUP/10.0/1.0/5.2", "DUP/20.0/-2.0/6.0"},
                   "DUP:   Az=20.0\xB0   El=-2.0\xB0   Dis=6.0km     (47.4512\xB0 / 8.5426\xB0 / 10363m)"},
        FollowCase{"CaseAndLengthMustMatch", 1, "ABC",
                   {Line(1, "abc", "1.0", "1.0", "1.0"), Line(2, "ABC1", "1.0", "1.0", "1.0")},
                   {"---/---/---/---"}, ""},
        FollowCase{"LongDistanceKeepsItsPoint", 1, "FAR", {Line(1, "FAR", "286.6", "-82.4", "12636.")},
                   {"FAR/286.6/-82.4/12636."}, "FAR:   Az=286.6\xB0   El=-82.4\xB0   Dis=12636.km     (47.4512\xB0 / 8.5426\xB0 / 10363m)"},
        // Missing markers give empty fields, not a failure.
        FollowCase{"MissingMarkers", 1, "ODD", {"1: ODD:   Az=12.0   El=3.0"}, {"ODD///"},
                   "ODD:   Az=12.0   El=3.0"}),
    [](const auto& p) { return p.param.name; });

// Two aircraft with the chosen call sign: the DDE item gets both values in
// list order whatever was chosen, and the listener (the rotator) hears only
// the one whose address the choice took, once.
TEST(FollowTrack, TheListenerHearsTheChosenOfTwoAircraftOfOneCallSign)
{
    // DUP at track numbers 1 and 3 with OTHER between; the records built below give them addresses
    // 4b1801 and 4b1803.
    const std::vector<std::string> lines = {Line(1, "DUP", "34.6", "7.6", "20.0"), Line(2, "OTHER", "1.0", "1.0", "1.0"),
                                            Line(3, "DUP", "180.0", "0.0", "300.0")};
    const std::string first = "DUP/34.6/7.6/20.0";
    const std::string second = "DUP/180.0/0.0/300.0";
    const struct {
        const char* name;
        std::string trackAddress;
        std::string heard;
    } rows[] = {
        {"the first chosen", "4b1801", first},
        {"the second chosen", "4b1803", second},
        {"the chosen address gone: the last, by call sign", "4b18ff", second},
        {"no address known: the last, by call sign", "", second},
        {"the address now under another call sign", "4b1802", second},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        FakeWindow window;
        window.tracks = lines;
        Station station(window);
        // One record per line, numbered as the lines and with the same call signs, so the address
        // 4b1802 belongs to OTHER.
        for (int n = 1; n <= 3; ++n) {
            AircraftRecord& record = station.aircraft.emplace_back();
            record.number = n;
            record.address = "4b180" + std::to_string(n);
            record.callSign = n == 2 ? "OTHER" : "DUP";
        }
        RecordingListener listener;
        station.publicationListener = &listener;
        station.state.TrackNr = 1;
        station.state.TrackCall = "DUP";
        station.state.TrackAddress = row.trackAddress;

        FollowTrack(station);
        // The DDE item and panel get both values whatever address was chosen; only the listener
        // follows the choice, falling back to the last DUP line when the address is unknown, empty
        // or under another call sign.
        EXPECT_EQ(window.ddeItemTexts, (std::vector<std::string>{first, second}));
        EXPECT_EQ(station.state.DdeValue.str(), second);
        EXPECT_EQ(window.status[1], "DDE= " + second);
        EXPECT_EQ(listener.heard, (std::vector<HeardValue>{{row.heard, true}}));
    }
}

TEST(FollowTrack, ValueIsCutToFiftyCharacters)
{
    FakeWindow window;
    // An Az field of 60 nines: the value "C/" plus 48 nines is cut at 50 characters, so El and Dis
    // never appear.
    window.tracks = {"1: C:   Az=" + std::string(60, '9') + "\xB0   El=1.0\xB0   Dis=2.0km"};
    Station station(window);
    station.state.TrackNr = 1;
    station.state.TrackCall = "C";
    FollowTrack(station);
    ASSERT_EQ(window.ddeItemTexts.size(), 1u);
    EXPECT_EQ(window.ddeItemTexts[0], "C/" + std::string(48, '9'));
}

TEST(FollowTrack, OnlyTheFirstHundredCharactersOfALineCount)
{
    FakeWindow window;
    // The call sign's ":" lies beyond the hundredth character.
    window.tracks = {"1: " + std::string(100, 'A') + ":   Az=1.0\xB0   El=1.0\xB0   Dis=1.0km"};
    Station station(window);
    station.state.TrackNr = 1;
    // With "1: " in front, the call sign's ":" sits at position 103, outside the first 100
    // characters, so nothing matches and the reset value is published.
    station.state.TrackCall = std::string(100, 'A');
    FollowTrack(station);
    EXPECT_EQ(window.ddeItemTexts, std::vector<std::string>{"---/---/---/---"});
}

TEST(ResetPublishedValue, TouchesNeitherPanel)
{
    FakeWindow window;
    window.status[0] = "zero";
    window.status[1] = "one";
    Station station(window);
    RecordingListener listener;
    station.publicationListener = &listener;
    // A value set beforehand shows that the reset replaces it.
    station.state.DdeValue = "ABC/1/2/3";
    ResetPublishedValue(station);
    EXPECT_EQ(station.state.DdeValue.str(), "---/---/---/---");
    EXPECT_EQ(listener.heard, (std::vector<HeardValue>{{"---/---/---/---", false}}));
    EXPECT_EQ(window.ddeItemTexts, std::vector<std::string>{"---/---/---/---"});
    EXPECT_EQ(window.status[0], "zero");
    EXPECT_EQ(window.status[1], "one");
}

} // namespace
