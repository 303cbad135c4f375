// The line the track list highlights must be the one the follower publishes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_window.h"
#include "followed_line.h"
#include "track_follower.h"

namespace {

std::string Line(int nr, const std::string& call, const std::string& az = "123.4")
{
    return std::to_string(nr) + ": " + call + ":   Az=" + az + "\xB0   El= 2.5\xB0   Dis= 45.6km     (47.4512\xB0 / 8.5426\xB0 / 10363m)";
}

TEST(FollowedLine, IsTheLineTheFollowerPublishes)
{
    const struct {
        const char* name;
        int trackNr;
        const char* trackCall;
        std::vector<std::string> lines;
        int expected;
    } rows[] = {
        {"nothing chosen", 0, "BBB222", {Line(1, "AAA111"), Line(2, "BBB222")}, 0},
        {"a rejected number", -1, "BBB222", {Line(1, "AAA111"), Line(2, "BBB222")}, 0},
        {"found where it was", 2, "BBB222", {Line(1, "AAA111"), Line(2, "BBB222")}, 2},
        {"found after it moved", 2, "BBB222", {Line(1, "BBB222"), Line(2, "AAA111")}, 1},
        {"gone", 2, "BBB222", {Line(1, "AAA111")}, 0},
        {"an empty list", 2, "BBB222", {}, 0},
        {"twice: the last, as published", 1, "AAA111", {Line(1, "AAA111", "10.0"), Line(2, "X"), Line(3, "AAA111", "30.0")}, 3},
        {"letter case counts", 1, "aaa111", {Line(1, "AAA111")}, 0},
        {"a call sign cut to 8 never matches", 1, "ABCDEFGH", {Line(1, "ABCDEFGHIJ")}, 0},
        {"an empty choice matches an empty call sign", 9, "", {Line(1, "A"), "2: :rest"}, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        FakeWindow window;
        window.tracks = row.lines;
        Station station(window);
        station.state.TrackNr = row.trackNr;
        station.state.TrackCall = row.trackCall;

        const int followed = FollowedLine(station);
        EXPECT_EQ(followed, row.expected);

        FollowTrack(station);
        if (row.trackNr <= 0)
            continue;
        if (followed == 0) {
            EXPECT_EQ(station.state.DdeValue, kResetValue);
        } else {
            // Panel 0 shows the published line without its number.
            const std::string& line = row.lines[static_cast<std::size_t>(followed) - 1];
            EXPECT_EQ(window.status[0], line.substr(line.find(": ") + 2));
        }
    }
}

// With records, the address taken at the choice tells two aircraft of one
// call sign apart, for the list's highlight and the prediction alike; the
// call sign alone decides when the address is not among them.
TEST(FollowedLine, PrefersTheChosenAddress)
{
    const struct {
        const char* name;
        std::string trackAddress;
        int expected;
    } rows[] = {
        {"the first of two", "a1", 1},
        {"the second of two", "a3", 3},
        {"the address gone", "ff", 3},
        {"no address", "", 3},
        {"the address under another call sign", "a2", 3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        FakeWindow window;
        window.tracks = {Line(1, "DUP", "10.0"), Line(2, "OTHER"), Line(3, "DUP", "30.0")};
        Station station(window);
        for (int n = 1; n <= 3; ++n) {
            AircraftRecord& record = station.aircraft.emplace_back();
            record.number = n;
            record.address = "a" + std::to_string(n);
            record.callSign = n == 2 ? "OTHER" : "DUP";
        }
        station.state.TrackNr = 1;
        station.state.TrackCall = "DUP";
        station.state.TrackAddress = row.trackAddress;

        EXPECT_EQ(FollowedLine(station), row.expected);
        const AircraftRecord* followed = FollowedAircraft(station);
        ASSERT_NE(followed, nullptr);
        EXPECT_EQ(followed->number, row.expected);

        // While a fetch has emptied the list, the records still name it.
        window.tracks.clear();
        EXPECT_EQ(FollowedLine(station), 0);
        ASSERT_NE(FollowedAircraft(station), nullptr);
        EXPECT_EQ(FollowedAircraft(station)->number, row.expected);

        station.state.TrackNr = 0;
        EXPECT_EQ(FollowedAircraft(station), nullptr);
    }
}

// The address is taken from the record of the chosen line, and only when the
// record is that line's aircraft.
TEST(FollowedLine, AddressOfLine)
{
    FakeWindow window;
    Station station(window);
    for (int n = 1; n <= 2; ++n) {
        AircraftRecord& record = station.aircraft.emplace_back();
        record.number = n;
        record.address = "a" + std::to_string(n);
        record.callSign = "C" + std::to_string(n);
    }
    EXPECT_EQ(AddressOfLine(station, 2, "C2"), "a2");
    EXPECT_EQ(AddressOfLine(station, 2, "C1"), "");
    EXPECT_EQ(AddressOfLine(station, 3, "C3"), "");
}

} // namespace
