/*
 * Tests the rotator session's command order, failure texts, retry spacing and shutdown against a
 * fake connection and a clock that moves only when told. A Rig routes the session's due-time and
 * answer callbacks into its own fields, so each test can check that the mirrored timer matches
 * NextDue and that every reply was counted. Table-driven tests apply each row to a fresh or shared
 * Rig and compare the connection's logged calls, the session state and the shown text. Time moves
 * only through Rig::Wait, which ticks the session at each due time, so timing checks land on exact
 * milliseconds.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fake_connection.h"
#include "rotator_options.h"
#include "rotator_session.h"

namespace {

using namespace std::chrono_literals;
using St = RotatorSession::State;

// Used both as the configured address and as the text stripped from failure messages before they
// are compared.
constexpr const char* kAddress = "127.0.0.1:4533";
// Appended after each angle when the expected status texts are built.
constexpr const char* kDegrees = "\xC2\xB0";

// The default step of "1.0" is what makes AimAt(20.5, 5.5) after "P 20.00 5.00" send nothing in
// the first test: both angles differ by only 0.5.
RotatorOptions Options(const std::string& address = kAddress, const std::string& step = "1.0")
{
    return ReadRotatorOptions(RotatorSettings{address, "0", step, {}});
}

// A session with the program's own waits on a fake connection and a clock
// that moves only when told. After every step the platform's timer must
// stand where the session's next due time is, and no more than one command
// may be unanswered.
struct Rig {
    explicit Rig(const RotatorSession::Timing& timing = {})
        : session(std::make_unique<RotatorSession>(connection, timing, clock.Function()))
    {
        // Mirrors the platform timer. nullopt means no timer is set, which the Off and BadSettings
        // rows expect.
        session->onDueChanged = [this](std::optional<RotatorTime> due) { timer = due; };
        // Only the codes are kept. The first test expects exactly one zero per complete reply.
        session->onAnswered = [this](RotatorSession::Command, int code) { codes.push_back(code); };
    }

    // Configured and connected, the first position read answered.
    void Connect(const std::string& address = kAddress)
    {
        // The order matters. Configure opens the connection, OnConnected sends the first read, and
        // Serve answers it, so Connect leaves nothing outstanding.
        session->Configure(Options(address));
        session->OnConnected();
        daemon.Serve(connection, *session);
    }

    // Time passes as the platform's timer lets it: Tick whenever it is due.
    void Wait(std::chrono::milliseconds span)
    {
        // Ticks at every due time up to and including the end. A tick may set a new timer, and the
        // loop picks that up. Wait(15s - 1ms) therefore stays short of a 15 s timeout, and a
        // following Wait reaches it.
        const RotatorTime end = clock.Now() + span;
        while (timer && *timer <= end) {
            clock.Advance(std::chrono::duration_cast<std::chrono::milliseconds>(*timer - clock.Now()));
            session->Tick();
        }
        // Time still passes when no timer is due, so the clock ends at exactly the requested span.
        clock.Advance(std::chrono::duration_cast<std::chrono::milliseconds>(end - clock.Now()));
    }

    void Answer(const std::string& bytes)
    {
        // The count rises before the session sees the bytes, because the session may write its
        // next command from inside OnReceived. A reply delivered in pieces through OnReceived
        // directly is counted once.
        ++connection.answered;
        session->OnReceived(bytes);
    }

    ManualClock clock;
    FakeConnection connection;
    DummyRotator daemon;
    std::optional<RotatorTime> timer;
    std::vector<int> codes;
    // Declared last, so it is built after the clock and connection it uses and destroyed before
    // them. Resetting it can therefore still log "leave q" into the live connection.
    std::unique_ptr<RotatorSession> session;
};

// --- commands: in order, one at a time, the newest target --------------------

struct Step {
    const char* what;
    std::function<void(Rig&)> act;
    std::vector<std::string> logged; // the connection's calls it causes
    // nullptr leaves the text unchecked for that step.
    const char* shown;               // the panel's text after it
};

TEST(RotatorSession, SendsOneCommandAtATimeAndOnlyTheNewestTarget)
{
    const std::string to = "Rotator: \xE2\x86\x92 ";
    // All steps run in order on one Rig, each starting from the state the previous one left.
    const Step steps[] = {
        {"configured", [](Rig& r) { r.session->Configure(Options()); }, {"open 127.0.0.1:4533"},
         "Rotator: connecting (127.0.0.1:4533)"},
        {"a target before the connection waits", [](Rig& r) { r.session->AimAt(5, 5); }, {},
         "Rotator: connecting (127.0.0.1:4533)"},
        {"connected: the waiting target goes first", [](Rig& r) { r.session->OnConnected(); },
         {"write P 5.00 5.00"}, "Rotator: \xE2\x86\x92 5.0\xC2\xB0 / 5.0\xC2\xB0"},
        {"a newer target replaces the waiting one", [](Rig& r) { r.session->AimAt(10, 5); }, {}, nullptr},
        {"and the next one that", [](Rig& r) { r.session->AimAt(20, 5); }, {}, nullptr},
        {"the answer lets the newest out", [](Rig& r) { r.Answer("RPRT 0\n"); }, {"write P 20.00 5.00"}, nullptr},
        {"a second passes with the command unanswered", [](Rig& r) { r.Wait(1s); }, {}, nullptr},
        {"the read due since the connection follows", [](Rig& r) { r.Answer("RPRT 0\n"); }, {"write p"}, nullptr},
        {"within the step of the last command", [](Rig& r) { r.session->AimAt(20.5, 5.5); }, {}, nullptr},
        {"answered in two pieces", [](Rig& r) { r.session->OnReceived("20.000000\n"); }, {}, nullptr},
        {"the second piece", [](Rig& r) { r.Answer("5.000000\n"); }, {}, nullptr},
        {"a second on: the next read", [](Rig& r) { r.Wait(1s); }, {"write p"}, nullptr},
        {"ten seconds, each answered at once",
         [](Rig& r) {
             // Each pass answers the outstanding read, then lets the next one go out a second
             // later. That makes ten "write p" calls and ten answers, with the last read still
             // unanswered.
             for (int second = 0; second < 10; ++second) {
                 r.daemon.Serve(r.connection, *r.session);
                 r.Wait(1s);
             }
         },
         std::vector<std::string>(10, "write p"), nullptr},
    };
    Rig rig;
    // The daemon reports 20 / 5, so the final text shows the position matching the last target.
    rig.daemon.azimuth = 20;
    rig.daemon.elevation = 5;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Since(before) then returns only the calls this step caused.
        const std::size_t before = rig.connection.log.size();
        step.act(rig);
        EXPECT_EQ(rig.connection.Since(before), step.logged);
        // Checked after every step, not just at the end.
        EXPECT_LE(rig.connection.Owed(), 1u) << "more than one command outstanding";
        EXPECT_EQ(rig.timer, rig.session->NextDue()) << "the platform's timer was left behind";
        if (step.shown) {
            EXPECT_EQ(rig.session->StatusText(), step.shown);
        }
    }
    EXPECT_EQ(rig.session->state(), St::Ready);
    EXPECT_EQ(rig.session->StatusText(), to + "20.0" + kDegrees + " / 5.0" + kDegrees + ", at 20.0" + kDegrees +
                                             " / 5.0" + kDegrees);
    // 13 answers: the replies to "P 5.00", "P 20.00", the two-piece read, and the ten reads in the
    // loop.
    EXPECT_EQ(rig.codes, std::vector<int>(13, 0)) << "answers were missed or made up";
}

// --- failures: what is shown, the connection dropped, the next try ------------

struct FailureCase {
    const char* name;
    std::function<void(Rig&)> fail; // from a connected session with "P 50.00 10.00" unanswered
    St state;
    const char* full; // the full text, with the address as "()"
};

// Every case starts from Connect plus AimAt(50, 10). In the second case the answer arrives 1 ms
// before the timeout. The read due since the connection then goes out and times out itself, so its
// text names "p".
const FailureCase kFailures[] = {
    {"reply timeout", [](Rig& r) { r.Wait(15s); }, St::Faulty,
     "Rotator: no proper answer (): no answer to \"P 50.00 10.00\" within 15 s; next try in 5 s"},
    {"an answer one millisecond short of the timeout is in time",
     [](Rig& r) {
         r.Wait(15s - 1ms);
         r.Answer("RPRT 0\n");
         r.Wait(15s);
     },
     St::Faulty, "Rotator: no proper answer (): no answer to \"p\" within 15 s; next try in 5 s"},
    {"garbage", [](Rig& r) { r.Answer("hello there\n"); }, St::Faulty,
     "Rotator: no proper answer (): \"hello there\" is no answer to \"P 50.00 10.00\"; next try in 5 s"},
    {"a position where a report belongs", [](Rig& r) { r.Answer("50.000000\n"); }, St::Faulty,
     "Rotator: no proper answer (): \"50.000000\" is no answer to \"P 50.00 10.00\"; next try in 5 s"},
    {"a line past the cap, unended", [](Rig& r) { r.Answer(std::string(300, 'x')); }, St::Faulty,
     "Rotator: no proper answer (): a reply line longer than 256 bytes; next try in 5 s"},
    {"more than was asked for", [](Rig& r) { r.Answer("RPRT 0\nRPRT 0\n"); }, St::Faulty,
     "Rotator: no proper answer (): \"RPRT 0\" came without a command; next try in 5 s"},
    {"lost while a command is out", [](Rig& r) { r.session->OnError("network unreachable"); }, St::NotReachable,
     "Rotator: not reachable (): network unreachable after \"P 50.00 10.00\"; next try in 5 s"},
    {"closed by the daemon", [](Rig& r) { r.session->OnClosed(); }, St::NotReachable,
     "Rotator: not reachable (): the daemon closed the connection; next try in 5 s"},
};

// Runs each row of kFailures on a fresh Rig.
TEST(RotatorSession, FailuresShowWhyDropTheConnectionAndTryAgainInFiveSeconds)
{
    for (const FailureCase& c : kFailures) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.Connect();
        rig.session->AimAt(50, 10);
        // An ASSERT here ends the whole test, not only this case.
        ASSERT_EQ(rig.connection.log.back(), "write P 50.00 10.00");

        c.fail(rig);
        EXPECT_EQ(rig.session->state(), c.state);
        std::string full = rig.session->FullText();
        // Removes the address so the expected texts read "()".
        if (const std::size_t at = full.find(kAddress); at != std::string::npos)
            full.erase(at, std::string(kAddress).size());
        EXPECT_EQ(full, c.full);
        // Every failure ends with the connection closed.
        EXPECT_EQ(rig.connection.log.back(), "close");
        EXPECT_FALSE(rig.connection.open);
        EXPECT_EQ(rig.timer, rig.session->NextDue());

        // Nothing goes out until the next try. The daemon may have been
        // restarted and forgotten the target: it goes again.
        const std::size_t before = rig.connection.log.size();
        // The retry comes at exactly 5 s: nothing is logged at 5 s minus 1 ms, and the open
        // appears 1 ms later.
        rig.Wait(5s - 1ms);
        EXPECT_EQ(rig.connection.Since(before), std::vector<std::string>{});
        rig.Wait(1ms);
        EXPECT_EQ(rig.connection.Since(before), std::vector<std::string>{"open 127.0.0.1:4533"});
        EXPECT_EQ(rig.session->state(), c.state) << "the failure stays shown during the retry";
        // On reconnecting, the unanswered target "P 50.00 10.00" is written before anything else.
        rig.session->OnConnected();
        EXPECT_EQ(rig.connection.Since(before),
                  (std::vector<std::string>{"open 127.0.0.1:4533", "write P 50.00 10.00"}));
        EXPECT_EQ(rig.session->state(), St::Ready);
    }
}

// The platform's timer is all that moves time on: every wait must reach it,
// whichever call set it, and however far away the next position read is.
TEST(RotatorSession, EveryWaitReachesThePlatformsTimer)
{
    RotatorSession::Timing rare;
    // Polling only every 60 s keeps the next read far away, so the "next read" row's timer sits at
    // 60 s.
    rare.pollMs = 60000;
    const struct {
        const char* name;
        std::function<void(Rig&)> act; // from a connected session, nothing outstanding
        // 0ms marks rows that must leave no timer at all.
        std::chrono::milliseconds due; // from the act
    } rows[] = {
        {"a target's answer", [](Rig& r) { r.session->AimAt(50, 10); }, 15s},
        {"the next read", [](Rig&) {}, 60s},
        {"a connection lost", [](Rig& r) { r.session->OnClosed(); }, 5s},
        {"a new address", [](Rig& r) { r.session->Configure(Options("127.0.0.1:4534")); }, 10s},
        {"switched off", [](Rig& r) { r.session->SwitchOff(); }, 0ms},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Rig rig(rare);
        rig.Connect();
        // Taken after Connect, so each row's due time counts from its own act.
        const RotatorTime start = rig.clock.Now();
        row.act(rig);
        if (row.due == 0ms) {
            EXPECT_EQ(rig.timer, std::nullopt);
            continue;
        }
        ASSERT_TRUE(rig.timer);
        EXPECT_EQ(*rig.timer - start, row.due);
        const std::size_t before = rig.connection.log.size();
        const St state = rig.session->state();
        rig.Wait(row.due);
        // Reaching the due time must lead to a write or a state change.
        EXPECT_TRUE(rig.connection.log.size() > before || rig.session->state() != state) << "the tick did nothing";
    }
}

// The daemon is gone: tries every 5 s for a minute, then every 30 s; an
// answer makes the next failure quick again.
TEST(RotatorSession, RetriesEveryFiveSecondsThenEveryThirtyAfterAMinute)
{
    const struct {
        const char* name;
        std::function<void(Rig&)> fail; // what happens to every try
        // Refused at once: tries every 5 s up to 60, then 30 s apart, at 90, 120 and 150.
        std::vector<int> opens;         // seconds after the first try
    } rows[] = {
        {"refused at once", [](Rig& r) { r.session->OnError("connection refused"); },
         {0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 90, 120, 150}},
        // The failure comes 10 s after each try, so a try fails at 15 + 10 s...
        {"never accepted", [](Rig&) {}, {0, 15, 30, 45, 60, 100, 140}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Rig rig;
        const RotatorTime start = rig.clock.Now();
        std::vector<int> opens;
        std::vector<int> waits;
        rig.session->Configure(Options());
        // Steps one second at a time up to 150 s. seen holds the log size, so each open is handled
        // once.
        for (std::size_t seen = 0; rig.clock.Now() - start <= 150s;) {
            // rfind with position 0 tests only for the "open" prefix.
            if (rig.connection.log.size() > seen && rig.connection.log.back().rfind("open", 0) == 0) {
                opens.push_back(static_cast<int>((rig.clock.Now() - start) / 1s));
                seen = rig.connection.log.size();
                row.fail(rig);
                // The state stays NotReachable during a retry. A retry wait is therefore recorded
                // on later tries even in the row whose fail does nothing.
                if (rig.session->state() == St::NotReachable)
                    waits.push_back(rig.session->NextRetryMs());
            }
            rig.Wait(1s);
        }
        EXPECT_EQ(opens, row.opens);
        EXPECT_EQ(rig.session->state(), St::NotReachable);
        ASSERT_FALSE(waits.empty());
        EXPECT_EQ(waits.front(), 5000);
        EXPECT_EQ(rig.session->NextRetryMs(), 30000);
        EXPECT_NE(rig.session->FullText().find("; next try in 30 s"), std::string::npos) << rig.session->FullText();

        // Back, and answering: the next loss is tried again after 5 s.
        rig.Wait(30s);
        rig.session->OnConnected();
        rig.daemon.Serve(rig.connection, *rig.session);
        rig.session->OnClosed();
        EXPECT_EQ(rig.session->NextRetryMs(), 5000);
    }
}

// A connection that is made but never answers counts as failing too: only
// an answer resets the slow-down.
TEST(RotatorSession, ConnectionsWithoutAnswersKeepTheSlowDown)
{
    Rig rig;
    rig.session->Configure(Options());
    // Each try takes 15 s to time out plus the retry wait, so six tries run past a minute without
    // any answer.
    for (int tries = 0; tries < 6; ++tries) {
        rig.session->OnConnected();
        rig.Wait(15s); // "p" is never answered
        ASSERT_EQ(rig.session->state(), St::Faulty);
        rig.Wait(std::chrono::milliseconds(rig.session->NextRetryMs()));
    }
    EXPECT_EQ(rig.session->NextRetryMs(), 30000);
}

// --- the end of a connection ------------------------------------------------------

TEST(RotatorSession, SaysStopAndQuitOnlyToAConnectedDaemon)
{
    const struct {
        const char* name;
        bool connected;
        std::function<void(Rig&)> act;
        std::vector<std::string> logged;
        St state;
    } rows[] = {
        {"switched off", true, [](Rig& r) { r.session->SwitchOff(); }, {"leave S q"}, St::Off},
        {"switched off while connecting", false, [](Rig& r) { r.session->SwitchOff(); }, {"close"}, St::Off},
        {"a new address", true, [](Rig& r) { r.session->Configure(Options("[::1]:4534")); },
         {"leave q", "open ::1:4534"}, St::Connecting},
        {"the same address, a new step", true, [](Rig& r) { r.session->Configure(Options(kAddress, "2")); }, {},
         St::Ready},
        {"an unusable address", true, [](Rig& r) { r.session->Configure(Options("localhost:0")); }, {"leave q"},
         St::BadSettings},
        {"the program ends", true, [](Rig& r) { r.session.reset(); }, {"leave q"}, St::Off},
        {"the program ends while connecting", false, [](Rig& r) { r.session.reset(); }, {}, St::Off},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Rig rig;
        rig.session->Configure(Options());
        // Serving twice answers the first read and the target, so nothing is outstanding when the
        // row acts.
        if (row.connected) {
            rig.session->OnConnected();
            rig.daemon.Serve(rig.connection, *rig.session);
            rig.session->AimAt(30, 10);
            rig.daemon.Serve(rig.connection, *rig.session);
        }
        const std::size_t before = rig.connection.log.size();
        row.act(rig);
        EXPECT_EQ(rig.connection.Since(before), row.logged);
        // A row that reset the session has no state left to check.
        if (!rig.session)
            continue;
        EXPECT_EQ(rig.session->state(), row.state);
        EXPECT_EQ(rig.timer, rig.session->NextDue());
        // The session has settled: no timer is set, and neither a target nor a minute of waiting
        // sends anything.
        if (row.state == St::Off || row.state == St::BadSettings) {
            // Settled: no timer, and no target wakes it.
            EXPECT_EQ(rig.timer, std::nullopt);
            rig.session->AimAt(90, 45);
            rig.Wait(60s);
            EXPECT_EQ(rig.connection.Since(before), row.logged);
            EXPECT_FALSE(rig.session->Commanded());
        }
    }
}

// --- answers that refuse --------------------------------------------------------

TEST(RotatorSession, RefusedCommandsAreShownAndTheTargetMayGoAgain)
{
    // The 0 comes from Connect's read. "RPRT -9" refuses the target, and "RPRT -11" refuses the
    // read sent a second later, so the position stays at 0.0 / 0.0.
    Rig rig;
    rig.Connect();
    rig.session->AimAt(50, 10);
    rig.Answer("RPRT -9\n");
    rig.Wait(1s);
    rig.Answer("RPRT -11\n");
    EXPECT_EQ(rig.session->state(), St::Ready);
    EXPECT_EQ(rig.codes, (std::vector<int>{0, -9, -11}));
    EXPECT_EQ(rig.session->StatusText(), std::string("Rotator: \xE2\x86\x92 50.0") + kDegrees + " / 10.0" + kDegrees +
                                             ", at 0.0" + kDegrees + " / 0.0" + kDegrees +
                                             "; RPRT -9 command rejected by the rig; RPRT -11 feature not available");
    // Within the step, yet sent: the refused one never got there.
    rig.session->AimAt(50.2, 10);
    EXPECT_EQ(rig.connection.log.back(), "write P 50.20 10.00");
    // One successful answer removes the earlier refusal texts from the status.
    rig.Answer("RPRT 0\n");
    EXPECT_EQ(rig.session->StatusText().find("RPRT -9"), std::string::npos) << "a success clears the refusal";
}

} // namespace
