/*
 * Tests a one-shot position reader on a FakeConnection and ManualClock, with the test playing the
 * daemon by calling the probe's On* methods and moving the clock before each Tick. Each table row
 * runs on a fresh probe and must end in exactly one onFinished report with the row's flag and
 * text. The due-time callback must then be cleared. The connection's log must start with the open,
 * hold at most one "write p", and end with the row's last call. A second test covers a restart, a
 * port outside range and a cancel.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fake_connection.h"
#include "position_probe.h"

namespace {

using namespace std::chrono_literals;

// The dialog's test on a fake connection: what the daemon does after the
// connection is asked for, and what the test reports.
struct ProbeCase {
    const char* name;
    std::function<void(PositionProbe&, ManualClock&)> daemon;
    bool ok;
    const char* text;
    const char* end; // the connection's last call
};

// Rows in which OnConnected came before the end finish with "leave q"; rows in which it did not
// finish with "close".
const ProbeCase kProbes[] = {
    {"the position",
     [](PositionProbe& p, ManualClock&) {
         p.OnConnected();
         // The answer is split across two calls, so the probe has to keep the partial "4.8" until
         // the newline arrives; 120.06 is shown rounded to 120.1.
         p.OnReceived("120.060000\n4.8");
         p.OnReceived("00000\n");
     },
     true, "at 120.1\xC2\xB0 / 4.8\xC2\xB0", "leave q"},
    {"refused by hamlib",
     [](PositionProbe& p, ManualClock&) {
         p.OnConnected();
         p.OnReceived("RPRT -11\n");
     },
     false, "RPRT -11 feature not available", "leave q"},
    {"garbage",
     [](PositionProbe& p, ManualClock&) {
         p.OnConnected();
         p.OnReceived("hello there\n");
     },
     false, "\"hello there\" is no answer to \"p\"", "leave q"},
    {"an endless line",
     [](PositionProbe& p, ManualClock&) {
         p.OnConnected();
         // The 257 bytes carry no newline, one byte past the 256-byte limit named in the text.
         p.OnReceived(std::string(257, '7'));
     },
     false, "a reply line longer than 256 bytes", "leave q"},
    {"no answer in time",
     [](PositionProbe& p, ManualClock& c) {
         p.OnConnected();
         c.Advance(5s);
         p.Tick();
     },
     false, "no answer within 5 s", "leave q"},
    {"no connection in time",
     [](PositionProbe& p, ManualClock& c) {
         // The clock already stands at 5 s minus 1 ms, so these 5 s carry it past the deadline
         // that Start set.
         c.Advance(5s);
         p.Tick();
     },
     false, "no connection within 5 s", "close"},
    {"refused", [](PositionProbe& p, ManualClock&) { p.OnError("connection refused"); }, false,
     "connection refused", "close"},
    {"closed before the answer",
     [](PositionProbe& p, ManualClock&) {
         p.OnConnected();
         p.OnClosed();
     },
     false, "the daemon closed the connection", "leave q"},
};

TEST(PositionProbe, ReadsThePositionOnceOrSaysWhyNot)
{
    for (const ProbeCase& c : kProbes) {
        SCOPED_TRACE(c.name);
        ManualClock clock;
        FakeConnection connection;
        PositionProbe probe(connection, clock.Function());
        std::vector<std::pair<bool, std::string>> results;
        std::optional<RotatorTime> timer;
        probe.onFinished = [&](bool ok, const std::string& text) { results.emplace_back(ok, text); };
        probe.onDueChanged = [&](std::optional<RotatorTime> due) { timer = due; };

        // The 5000 ms timeout must show up as a due time of now plus 5 s.
        probe.Start(ParseRotatorAddress("[::1]:4533"), 5000);
        EXPECT_TRUE(probe.Running());
        EXPECT_EQ(timer, clock.Now() + 5s);
        // One millisecond short of the deadline, a Tick must not end the test.
        clock.Advance(5s - 1ms);
        probe.Tick();
        EXPECT_TRUE(results.empty()) << "ended before its time";

        c.daemon(probe, clock);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0], std::make_pair(c.ok, std::string(c.text)));
        EXPECT_FALSE(probe.Running());
        EXPECT_EQ(timer, std::nullopt);
        EXPECT_EQ(connection.log.front(), "open ::1:4533");
        EXPECT_EQ(connection.log.back(), c.end);
        // These are the log entries between the open and the final call.
        const std::vector<std::string> written(connection.log.begin() + 1, connection.log.end() - 1);
        EXPECT_TRUE(written.empty() || written == std::vector<std::string>{"write p"});

        // Done is done: a late answer or tick reports nothing more.
        probe.OnReceived("1.0\n2.0\n");
        clock.Advance(1min);
        probe.Tick();
        EXPECT_EQ(results.size(), 1u);
    }
}

TEST(PositionProbe, ANewStartDropsTheOldTestAndABadAddressEndsAtOnce)
{
    ManualClock clock;
    FakeConnection connection;
    PositionProbe probe(connection, clock.Function());
    std::vector<std::pair<bool, std::string>> results;
    probe.onFinished = [&](bool ok, const std::string& text) { results.emplace_back(ok, text); };

    probe.Start(ParseRotatorAddress("localhost:4533"));
    probe.OnConnected();
    // The running test is closed after its "write p" and never reports.
    probe.Start(ParseRotatorAddress("localhost:4534"));
    EXPECT_EQ(connection.log,
              (std::vector<std::string>{"open localhost:4533", "write p", "close", "open localhost:4534"}));
    EXPECT_TRUE(results.empty()) << "the dropped test reported";

    // Port 0 fails inside Start and leaves "close" as the last log entry.
    probe.Start(ParseRotatorAddress("localhost:0"));
    EXPECT_EQ(results, (std::vector<std::pair<bool, std::string>>{{false, "port 0 is outside 1..65535"}}));
    EXPECT_FALSE(probe.Running());
    EXPECT_EQ(connection.log.back(), "close");

    // Cancel stops this test, so a Tick 1 s past its 1000 ms limit adds nothing to the single
    // report from port 0.
    probe.Start(ParseRotatorAddress("localhost:4535"), 1000);
    probe.Cancel();
    clock.Advance(2s);
    probe.Tick();
    EXPECT_EQ(results.size(), 1u) << "a cancelled test reported";
}

} // namespace
