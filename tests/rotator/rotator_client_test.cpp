#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "fake_rotctld.h"
#include "rotator_client.h"
#include "rotator_follower.h"
#include "rotator_probe.h"

namespace {

// Short waits, so that the whole schedule runs in a few seconds.
RotatorClient::Timing QuickTiming()
{
    RotatorClient::Timing timing;
    timing.replyMs = 800;
    timing.connectMs = 2000;
    timing.pollMs = 150;
    timing.retryMs = 300;
    timing.slowRetryMs = 1500;
    timing.slowAfterMs = 1200;
    return timing;
}

RotatorOptions Options(const std::string& address, const std::string& minElevation = "0",
                       const std::string& step = "1.0")
{
    return ReadRotatorOptions(RotatorSettings{address, minElevation, step, {}});
}

bool WaitFor(const std::function<bool()>& done, int ms = 5000) { return QTest::qWaitFor(done, ms); }

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A client on a fake daemon, with a follower fed as the station feeds it.
struct Rig {
    explicit Rig(RotatorClient::Timing timing = QuickTiming()) : client(timing) {}

    bool Start(const std::string& minElevation = "0", const std::string& step = "1.0")
    {
        if (!daemon.Listen())
            return false;
        client.Configure(Options(daemon.Address(), minElevation, step));
        return WaitFor([&] { return client.state() == RotatorClient::State::Ready && client.Position(); });
    }

    // Publishes, then lets a position read go through after it: a target
    // that was worth sending has reached the daemon by then.
    bool Publish(const std::string& value, bool found = true)
    {
        follower.Published(value, found);
        const int reads = daemon.Count("p");
        return WaitFor([&] { return daemon.Count("p") > reads && daemon.owed == 0; });
    }

    FakeRotctld daemon;
    RotatorClient client;
    RotatorFollower follower{client.session()};
};

// --- following, the step rule and RotMinEl -----------------------------------

TEST(RotatorClient, FollowsPublicationsByTheStepAndTheMinimumElevation)
{
    Rig rig;
    ASSERT_TRUE(rig.Start("5", "1.0"));
    EXPECT_EQ(rig.client.StatusText(), "Rotator: connected, at 0.0\xC2\xB0 / 0.0\xC2\xB0");

    const struct {
        const char* value;
        const char* sent; // nullptr: nothing goes out
    } rows[] = {
        {"AC1/10.0/2.0/50.0", "P 10.00 5.00"},     // raised to RotMinEl
        {"AC1/10.5/5.5/50.0", nullptr},            // half a step on both
        {"AC1/11.0/5.0/50.0", "P 11.00 5.00"},     // exactly a step
        {"AC1/200.0/45.0/9.0", "P 200.00 45.00"},
        {"AC1/-160.0/45.4/9.0", nullptr},          // 200 again, normalised
        {"AC1/359.8/45.0/9.0", "P 359.80 45.00"},
        {"AC1/0.3/45.0/9.0", nullptr},             // 0.5 across north
        {"AC1/1.0/95.0/9.0", "P 1.00 90.00"},      // 1.2 across north; kept below the zenith
    };
    std::vector<std::string> expected;
    for (const auto& row : rows) {
        ASSERT_TRUE(rig.Publish(row.value)) << row.value;
        if (row.sent)
            expected.push_back(row.sent);
        EXPECT_EQ(rig.daemon.Targets(), expected) << "after " << row.value;
    }
    EXPECT_EQ(rig.daemon.mostOwed, 1) << "more than one command outstanding";
    ASSERT_TRUE(WaitFor([&] { return Contains(rig.client.StatusText(), ", at 1.0"); }));
    EXPECT_EQ(rig.client.StatusText(),
              "Rotator: \xE2\x86\x92 1.0\xC2\xB0 / 90.0\xC2\xB0, at 1.0\xC2\xB0 / 90.0\xC2\xB0");
    EXPECT_EQ(rig.client.FullText(), rig.client.StatusText() + " (" + rig.daemon.Address() + ")");
}

TEST(RotatorClient, ResetValueHoldsAndMovesNothing)
{
    Rig rig;
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.Publish("AC1/40.0/10.0/50.0"));
    ASSERT_TRUE(rig.Publish("---/---/---/---", false));
    ASSERT_TRUE(rig.Publish("AC1/ODD//", true)); // found, but no angles
    EXPECT_EQ(rig.daemon.Targets(), std::vector<std::string>{"P 40.00 10.00"});
    EXPECT_EQ(rig.daemon.Count("S"), 0);
    EXPECT_TRUE(rig.client.Holding());
    EXPECT_EQ(rig.client.StatusText(), "Rotator: holding, at 40.0\xC2\xB0 / 10.0\xC2\xB0");

    // The next aircraft is followed again, even within a step of the last.
    ASSERT_TRUE(rig.Publish("AC2/40.5/10.0/50.0"));
    EXPECT_FALSE(rig.client.Holding());
    EXPECT_EQ(rig.daemon.Targets().size(), 1u);
    ASSERT_TRUE(rig.Publish("AC2/42.0/10.0/50.0"));
    EXPECT_EQ(rig.daemon.Targets().back(), "P 42.00 10.00");
}

// --- a slow daemon -------------------------------------------------------------

TEST(RotatorClient, SlowDaemonDelaysNothingAndTheNewestTargetWins)
{
    RotatorClient::Timing timing = QuickTiming();
    timing.replyMs = 4000;
    Rig rig(timing);
    ASSERT_TRUE(rig.Start());
    rig.daemon.answerDelayMs = 1500;

    // The event loop keeps turning while answers are held back.
    QElapsedTimer clock;
    clock.start();
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(50);

    for (const char* value : {"AC1/100.0/10.0/5", "AC1/110.0/10.0/5", "AC1/120.0/10.0/5", "AC1/130.0/10.0/5"}) {
        QElapsedTimer call;
        call.start();
        rig.follower.Published(value, true);
        EXPECT_LT(call.elapsed(), 50) << "publishing waited for the daemon";
        QTest::qWait(100);
    }
    EXPECT_TRUE(Contains(rig.client.StatusText(), "\xE2\x86\x92 130.0")) << rig.client.StatusText();
    ASSERT_TRUE(WaitFor([&] { return rig.daemon.Targets().size() >= 2 && rig.daemon.owed == 0; }, 8000));
    EXPECT_EQ(rig.daemon.Targets(), (std::vector<std::string>{"P 100.00 10.00", "P 130.00 10.00"}))
        << "the targets in between were replaced, not queued";
    EXPECT_EQ(rig.daemon.mostOwed, 1);
    EXPECT_GT(ticks, static_cast<int>(clock.elapsed() / 50) / 2) << "the event loop was held up";
    EXPECT_EQ(rig.client.state(), RotatorClient::State::Ready);
}

// --- bad daemons -------------------------------------------------------------

struct BadDaemonCase {
    const char* name;
    FakeRotctld::Script script;
    RotatorClient::State state;
    const char* shown;  // the panel text after "(address)" is replaced by "()"
    const char* reason; // a part of the full text
};
void PrintTo(const BadDaemonCase& c, std::ostream* os) { *os << c.name; }

class BadDaemonTable : public ::testing::TestWithParam<BadDaemonCase> {};

TEST_P(BadDaemonTable, ShowsWhyAndTriesAgain)
{
    const BadDaemonCase& c = GetParam();
    Rig rig;
    rig.daemon.script = c.script;
    ASSERT_TRUE(rig.daemon.Listen());
    rig.client.Configure(Options(rig.daemon.Address()));
    rig.follower.Published("AC1/50.0/10.0/5.0", true);

    ASSERT_TRUE(WaitFor([&] { return rig.client.state() == c.state; })) << rig.client.FullText();
    const std::string where = "(" + rig.daemon.Address() + ")";
    std::string shown = rig.client.StatusText();
    if (const std::size_t at = shown.find(where); at != std::string::npos)
        shown.replace(at, where.size(), "()");
    EXPECT_EQ(shown, c.shown);
    EXPECT_TRUE(Contains(rig.client.FullText(), c.reason)) << rig.client.FullText();
    EXPECT_TRUE(Contains(rig.client.FullText(), "next try in")) << rig.client.FullText();

    // Nothing hangs: a publication returns at once, and the client comes back.
    QElapsedTimer call;
    call.start();
    rig.follower.Published("AC1/60.0/10.0/5.0", true);
    EXPECT_LT(call.elapsed(), 50);
    ASSERT_TRUE(WaitFor([&] { return rig.daemon.connections >= 2; })) << "no second connection";
}

void Garbage(FakeRotctld& d, QTcpSocket& s, const std::string&) { d.Send(s, "hello there\n"); }
void Flood(FakeRotctld& d, QTcpSocket& s, const std::string&) { d.Send(s, std::string(10 * 1024 * 1024, 'x')); }
void CloseAfterCommand(FakeRotctld& d, QTcpSocket& s, const std::string&)
{
    --d.owed;
    s.disconnectFromHost();
}
void NeverAnswer(FakeRotctld&, QTcpSocket&, const std::string&) {}

using St = RotatorClient::State;
INSTANTIATE_TEST_SUITE_P(
    Rows, BadDaemonTable,
    ::testing::Values(
        BadDaemonCase{"Garbage", Garbage, St::Faulty, "Rotator: no proper answer ()",
                      "\"hello there\" is no answer to \"P 50.00 10.00\""},
        BadDaemonCase{"TenMegabytesWithoutNewline", Flood, St::Faulty, "Rotator: no proper answer ()",
                      "a reply line longer than 256 bytes"},
        BadDaemonCase{"ClosesAfterTheCommand", CloseAfterCommand, St::NotReachable,
                      "Rotator: not reachable ()", "the daemon closed the connection"},
        BadDaemonCase{"NeverAnswers", NeverAnswer, St::Faulty, "Rotator: no proper answer ()",
                      "no answer to \"P 50.00 10.00\" within 0.8 s"}),
    [](const auto& p) { return p.param.name; });

TEST(RotatorClient, RefusedCommandsShowHamlibsMeaning)
{
    Rig rig;
    rig.daemon.script = [](FakeRotctld& d, QTcpSocket& s, const std::string& line) {
        if (line.rfind("P ", 0) == 0)
            d.Send(s, "RPRT -9\n");
        else if (line == "p" && d.Count("p") > 1)
            d.Send(s, "RPRT -11\n");
        else
            d.Answer(s, line);
    };
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.Publish("AC1/50.0/10.0/5.0"));
    ASSERT_TRUE(WaitFor([&] { return Contains(rig.client.StatusText(), "RPRT -11"); }));
    EXPECT_EQ(rig.client.StatusText(), "Rotator: \xE2\x86\x92 50.0\xC2\xB0 / 10.0\xC2\xB0, at 0.0\xC2\xB0 / 0.0\xC2\xB0"
                                       "; RPRT -9 command rejected by the rig; RPRT -11 feature not available");
    EXPECT_EQ(rig.client.state(), RotatorClient::State::Ready);

    // A refused target is tried again by the next publication, step or not.
    ASSERT_TRUE(rig.Publish("AC1/50.2/10.0/5.0"));
    EXPECT_EQ(rig.daemon.Targets(), (std::vector<std::string>{"P 50.00 10.00", "P 50.20 10.00"}));
}

// --- addresses that cannot work ------------------------------------------------

TEST(RotatorClient, UnusableAddressesAreShownAndNothingIsTried)
{
    const struct {
        std::string address;
        RotatorClient::State state;
        std::string shown;
    } rows[] = {
        {"localhost", St::BadSettings, "Rotator: \"localhost\" has no port (write host:4533)"},
        {"localhost:0", St::BadSettings, "Rotator: port 0 is outside 1..65535"},
        {"localhost:70000", St::BadSettings, "Rotator: port 70000 is outside 1..65535"},
        {"", St::Off, "Rotator: off"},
    };
    for (const auto& row : rows) {
        RotatorClient client(QuickTiming());
        client.Configure(Options(row.address));
        EXPECT_EQ(client.state(), row.state) << row.address;
        EXPECT_EQ(client.StatusText(), row.shown);
        client.AimAt(10, 10);
        QTest::qWait(50);
        EXPECT_EQ(client.state(), row.state) << "a target woke it up";
        EXPECT_FALSE(client.Commanded());
    }
}

TEST(RotatorClient, RefusedAndUnresolvableHostsAreNotReachable)
{
    // A port that was just free: nothing listens there.
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    }
    // A name label over 63 characters fails before any name service is asked.
    const std::string unresolvable = std::string(64, 'a') + ".invalid:4533";
    const struct {
        std::string address;
        std::string reason;
    } rows[] = {
        {"127.0.0.1:" + std::to_string(closedPort), "connection refused"},
        {unresolvable, "host not found"},
    };
    for (const auto& row : rows) {
        RotatorClient client(QuickTiming());
        client.Configure(Options(row.address));
        ASSERT_TRUE(WaitFor([&] { return client.state() == St::NotReachable; })) << client.FullText();
        EXPECT_EQ(client.StatusText(), "Rotator: not reachable (" + row.address + ")");
        EXPECT_TRUE(Contains(client.FullText(), row.reason)) << client.FullText();
    }
}

TEST(RotatorClient, IPv6LoopbackWorks)
{
    QTcpServer v6;
    if (!v6.listen(QHostAddress::LocalHostIPv6))
        GTEST_SKIP() << "no IPv6 loopback here";
    bool accepted = false;
    QObject::connect(&v6, &QTcpServer::newConnection, [&] { accepted = v6.nextPendingConnection() != nullptr; });
    RotatorClient client(QuickTiming());
    client.Configure(Options("[::1]:" + std::to_string(v6.serverPort())));
    ASSERT_TRUE(WaitFor([&] { return accepted && client.state() == St::Ready; })) << client.FullText();
    EXPECT_TRUE(Contains(client.FullText(), "([::1]:" + std::to_string(v6.serverPort()) + ")"));
}

// --- reconnection ----------------------------------------------------------------

TEST(RotatorClient, ReconnectsAfterTheDaemonRestartsAndSendsTheTargetAgain)
{
    Rig rig;
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.Publish("AC1/75.0/20.0/5.0"));
    const quint16 port = rig.daemon.Port();

    rig.daemon.Stop();
    ASSERT_TRUE(WaitFor([&] { return rig.client.state() == St::NotReachable; }));
    EXPECT_EQ(rig.client.StatusText(), "Rotator: not reachable (127.0.0.1:" + std::to_string(port) + ")");
    EXPECT_EQ(rig.client.NextRetryMs(), 300);

    // Down for longer than the fast tries last: they slow down.
    ASSERT_TRUE(WaitFor([&] { return rig.client.NextRetryMs() == 1500; }, 4000));

    // The daemon is back, having forgotten everything.
    rig.daemon.lines.clear();
    rig.daemon.azimuth = rig.daemon.elevation = 0;
    ASSERT_TRUE(rig.daemon.Listen(port));
    ASSERT_TRUE(WaitFor([&] { return rig.client.state() == St::Ready; }, 4000));
    ASSERT_TRUE(WaitFor([&] { return !rig.daemon.Targets().empty(); }));
    EXPECT_EQ(rig.daemon.Targets(), std::vector<std::string>{"P 75.00 20.00"});

    // Back to quick tries after the next loss, once the daemon has answered.
    ASSERT_TRUE(WaitFor([&] { return rig.daemon.Count("p") >= 2 && rig.daemon.owed == 0; }));
    rig.daemon.Stop();
    ASSERT_TRUE(WaitFor([&] { return rig.client.state() == St::NotReachable; }));
    EXPECT_EQ(rig.client.NextRetryMs(), 300);
}

// --- switching off ------------------------------------------------------------------

TEST(RotatorClient, SwitchingOffSendsStopThenQuitAndNothingAfter)
{
    Rig rig;
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.Publish("AC1/75.0/20.0/5.0"));
    rig.client.SwitchOff();
    EXPECT_EQ(rig.client.state(), St::Off);
    EXPECT_EQ(rig.client.StatusText(), "Rotator: off");
    ASSERT_TRUE(WaitFor([&] { return rig.daemon.Count("q") == 1; }));
    ASSERT_GE(rig.daemon.lines.size(), 2u);
    EXPECT_EQ(rig.daemon.lines[rig.daemon.lines.size() - 2], "S");
    EXPECT_EQ(rig.daemon.lines.back(), "q");

    const std::size_t seen = rig.daemon.lines.size();
    rig.follower.Published("AC1/150.0/20.0/5.0", true);
    QTest::qWait(400);
    EXPECT_EQ(rig.daemon.lines.size(), seen) << "sent after switching off";
}

TEST(RotatorClient, NewAddressSaysQuitToTheOldDaemonWithoutStop)
{
    Rig rig;
    ASSERT_TRUE(rig.Start());
    FakeRotctld other;
    ASSERT_TRUE(other.Listen());
    rig.client.Configure(Options(other.Address()));
    ASSERT_TRUE(WaitFor([&] { return rig.daemon.Count("q") == 1 && rig.client.state() == St::Ready; }));
    EXPECT_EQ(rig.daemon.Count("S"), 0);
    EXPECT_TRUE(Contains(rig.client.FullText(), other.Address()));

    // Leaving says "q" too.
    {
        RotatorClient leaving(QuickTiming());
        leaving.Configure(Options(other.Address()));
        ASSERT_TRUE(WaitFor([&] { return leaving.state() == St::Ready; }));
    }
    ASSERT_TRUE(WaitFor([&] { return other.Count("q") == 1; }));
}

// --- the dialog's test ------------------------------------------------------------------

TEST(RotatorProbe, ReadsThePositionOrSaysWhyNot)
{
    FakeRotctld daemon;
    ASSERT_TRUE(daemon.Listen());
    daemon.azimuth = 120.06;
    daemon.elevation = 4.8;
    RotatorProbe probe;
    QSignalSpy finished(&probe, &RotatorProbe::Finished);

    std::vector<std::pair<bool, std::string>> results;
    QObject::connect(&probe, &RotatorProbe::Finished,
                     [&](bool ok, const std::string& text) { results.emplace_back(ok, text); });
    probe.Start(ParseRotatorAddress(daemon.Address()), 1000);
    ASSERT_TRUE(WaitFor([&] { return results.size() == 1; }));
    EXPECT_EQ(results[0], std::make_pair(true, std::string("at 120.1\xC2\xB0 / 4.8\xC2\xB0")));
    ASSERT_TRUE(WaitFor([&] { return daemon.Count("q") == 1; }));

    daemon.script = NeverAnswer;
    probe.Start(ParseRotatorAddress(daemon.Address()), 300);
    ASSERT_TRUE(WaitFor([&] { return results.size() == 2; }));
    EXPECT_EQ(results[1], std::make_pair(false, std::string("no answer within 0.3 s")));

    const std::string address = daemon.Address();
    daemon.Stop();
    probe.Start(ParseRotatorAddress(address), 1000);
    ASSERT_TRUE(WaitFor([&] { return results.size() == 3; }));
    EXPECT_EQ(results[2], std::make_pair(false, std::string("connection refused")));

    probe.Start(ParseRotatorAddress("localhost:0"), 1000);
    ASSERT_EQ(results.size(), 4u) << "an unusable address is refused at once";
    EXPECT_EQ(results[3], std::make_pair(false, std::string("port 0 is outside 1..65535")));
    EXPECT_EQ(finished.count(), 4);
}

} // namespace
