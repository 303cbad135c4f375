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

} // namespace
