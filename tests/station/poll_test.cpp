/*
 * Drives OpenSkyTimerTimer against a local HttpFixture server and checks what reaches a
 * FakeWindow: the raw list gets the query URL, a line per state vector and a closing empty line,
 * and the track list gets numbered lines for vectors that carry a call sign. PollTest wires one
 * Station to the window, a FeedAnswerSource and the fixture's address, and Serve replaces the
 * reply for kPath before a poll. Table rows cover error statuses, empty, cut and zero-byte bodies.
 * Other tests cover the time bound, a close during the fetch, a missing or recording curl, ticks
 * during a fetch, a throwing window and a large answer.
 */
#include "feed_answer_source.h"
#include "poll.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "fake_window.h"
#include "fetch_options.h"
#include "http_fixture.h"
#include "indented_json.h"
#include "poll_answer.h"
#include "state_vectors.h"
#include "test_station.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The box sent for the test station. Its edges are 1.4 degrees apart on each axis, centred on
// 46.7292 / 11.625, and ExpectedUrl appends it to the fixture's base.
constexpr const char* kPath = "/api/states/all";
constexpr const char* kQuery = "lamin=46.0292&lomin=10.9250&lamax=47.4292&lomax=12.3250";

// The fourth and fifth strings appear in the expected lines as longitude and latitude. Call signs
// are padded with blanks, and kAustrian's altitude is negative with a fraction.
const StateVector kSwiss{"4b1815", "SWR123  ", "Switzerland", "11.5", "46.5", "10000.0"};
const StateVector kGerman{"3c6444", "DLH4AB  ", "Germany", "9.2", "47.3", "11000"};
const StateVector kAustrian{"440170", "AUA67C  ", "\xC3\x96sterreich", "11.8", "47.0", "-30.5"};
// The track line expected for kSwiss from the test station: number, call sign without its padding,
// azimuth, elevation, distance, then latitude / longitude / altitude in metres. Each angle is
// followed by the single byte 0xB0.
const std::string kSwissLine =
    "1: SWR123:   Az=34.6\xB0   El= 7.6\xB0   Dis= 68.3km     (46.5\xB0 / 11.5\xB0 / 10000m)";
// Distance is right-aligned in five characters and elevation in four, so ' 68.3' above becomes
// '200.1' here with no blank.
const std::string kGermanLine =
    "2: DLH4AB:   Az=317.0\xB0   El= 2.1\xB0   Dis=200.1km     (47.3\xB0 / 9.2\xB0 / 11000m)";

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    // Records whether the variable existed before overwriting it, so the destructor can tell an
    // unset variable from an empty one.
    ScopedEnv(const char* name, const QByteArray& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        // A variable that was unset before is unset again, not set to an empty value.
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

class PollTest : public ::testing::Test {
protected:
    // station is built on window, and members are built in declaration order, so window and source
    // exist before station's constructor runs.
    PollTest() : station(window)
    {
        station.source = &source;
        SetUpTestStation(station);
        // Every poll reaches the local fixture; the box query is appended after the '?'.
        station.state.QueryBase = server.BaseUrl() + kPath + "?";
    }

    std::string ExpectedUrl() const { return server.BaseUrl() + kPath + "?" + kQuery; }

    // Replaces what the fixture sends for kPath. The defaults give a 200 reply with the whole body
    // at once.
    void Serve(std::string body, HttpFixture::Behaviour behaviour = HttpFixture::Behaviour::Answer,
               int status = 200)
    {
        HttpFixture::Reply reply;
        reply.body = std::move(body);
        reply.behaviour = behaviour;
        reply.status = status;
        server.Serve(kPath, std::move(reply));
    }

    HttpFixture server;
    FakeWindow window;
    FeedAnswerSource source;
    Station station;
};

TEST_F(PollTest, FetchesReadsAndFollows)
{
    Serve(AnswerJson({kSwiss, kGerman, kAustrian}));
    // Stale entries in both lists must be replaced by the poll, not added to.
    window.raw = {"old"};
    window.tracks = {"old"};
    station.state.TrackNr = 2;
    station.state.TrackCall = "DLH4AB";

    OpenSkyTimerTimer(station);

    EXPECT_EQ(station.state.QueryUrl, ExpectedUrl());
    EXPECT_THAT(server.Targets(), ElementsAre(std::string(kPath) + "?" + kQuery));
    // The raw list holds the query URL first, then one line per vector, then the closing empty
    // line.
    EXPECT_THAT(window.raw, ElementsAre(ExpectedUrl(), RawLineOf(kSwiss), RawLineOf(kGerman),
                                        RawLineOf(kAustrian), ""));
    ASSERT_EQ(window.tracks.size(), 3u);
    EXPECT_EQ(window.tracks[0], kSwissLine);
    EXPECT_EQ(window.tracks[1], kGermanLine);
    EXPECT_THAT(window.tracks[2], ::testing::StartsWith("3: AUA67C:   Az="));
    // The altitude -30.5 is shown as -30m, without its fraction.
    EXPECT_THAT(window.tracks[2], ::testing::EndsWith("(47.0\xB0 / 11.8\xB0 / -30m)"));
    // The follower ran on the new list.
    EXPECT_EQ(station.state.DdeValue, "DLH4AB/317.0/2.1/200.1");
    // Panel 1 repeats the published value after a 'DDE= ' prefix.
    EXPECT_EQ(window.status[1], "DDE= DLH4AB/317.0/2.1/200.1");
    // The in-progress flag must be cleared once the poll ends.
    EXPECT_FALSE(station.pollInProgress);
}

// An answer passed on indented, with an aircraft that sends no call sign:
// the others are listed, numbered without a gap, and the follower finds the
// line after the gap by its number.
TEST_F(PollTest, IndentedAnswerWithoutACallSignListsTheOthers)
{
    // noCall still gets a raw line but no track line. kGerman, the third vector, therefore gets
    // number 2, which is why kGermanLine matches unchanged.
    StateVector noCall = kAustrian;
    noCall.callSign = "";
    // The body is IndentedJson's form of the answer, not the compact one AnswerJson gives.
    Serve(IndentedJson(AnswerJson({kSwiss, noCall, kGerman})));
    station.state.TrackNr = 2;
    station.state.TrackCall = "DLH4AB";

    OpenSkyTimerTimer(station);

    EXPECT_THAT(window.raw, ElementsAre(ExpectedUrl(), RawLineOf(kSwiss), RawLineOf(noCall), RawLineOf(kGerman), ""));
    EXPECT_THAT(window.tracks, ElementsAre(kSwissLine, kGermanLine));
    EXPECT_EQ(station.state.DdeValue, "DLH4AB/317.0/2.1/200.1");
}

// One row of the server table. rawAfterQuery is what the raw list must hold after the query URL,
// and tracks is the whole expected track list.
struct ServerCase {
    const char* name;
    std::string body;
    HttpFixture::Behaviour behaviour;
    int status;
    std::vector<std::string> rawAfterQuery;
    std::vector<std::string> tracks;
};

// Lets gtest print a row by its name instead of its bytes.
void PrintTo(const ServerCase& c, std::ostream* os) { *os << c.name; }

// The three-vector answer shared by the rows that cut or drop the reply and by the half-way check
// below.
const std::string kThree = AnswerJson({kSwiss, kGerman, kAustrian});

class PollServerTable : public PollTest, public ::testing::WithParamInterface<ServerCase> {};

TEST_P(PollServerTable, GivesTheLinesOfTheWalk)
{
    const ServerCase& c = GetParam();
    Serve(c.body, c.behaviour, c.status);

    OpenSkyTimerTimer(station);

    // Every row expects the query URL first, so the table stores only what follows it.
    std::vector<std::string> raw{ExpectedUrl()};
    raw.insert(raw.end(), c.rawAfterQuery.begin(), c.rawAfterQuery.end());
    EXPECT_EQ(window.raw, raw);
    EXPECT_EQ(window.tracks, c.tracks);
}

using B = HttpFixture::Behaviour;

// A null states field and non-JSON error pages give only the closing empty line. An empty body or
// a connection closed at once gives kConnectionError with no empty line. A cut answer lists the
// vectors that arrived whole, and a zero byte ends the listing after the first vector with no
// closing line.
INSTANTIATE_TEST_SUITE_P(
    Answers, PollServerTable,
    ::testing::Values(
        ServerCase{"StatesNull", "{\"time\":1700000005,\"states\":null}", B::Answer, 200, {""}, {}},
        ServerCase{"TooManyRequests", "Too many requests", B::Answer, 429, {""}, {}},
        ServerCase{"HtmlErrorPage",
                   "<html>\r\n<head><title>502 Bad Gateway</title></head>\r\n<body>\r\n"
                   "<center><h1>502 Bad Gateway</h1></center>\r\n</body>\r\n</html>\r\n",
                   B::Answer, 502, {""}, {}},
        ServerCase{"EmptyBody", "", B::Answer, 200, {kConnectionError}, {}},
        ServerCase{"ClosedWithoutAnswer", kThree, B::CloseAtOnce, 200, {kConnectionError}, {}},
        // Half of the body ends inside the second vector; curl still prints it.
        ServerCase{"ClosedHalfWay", kThree, B::CloseEarly, 200, {RawLineOf(kSwiss), ""}, {kSwissLine}},
        ServerCase{"ZeroByteInBody",
                   "{\"time\":1700000005,\"states\":[" + VectorJson(kSwiss) + std::string(",\0", 2) +
                       VectorJson(kGerman) + "]}",
                   B::Answer, 200, {RawLineOf(kSwiss)}, {kSwissLine}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(PollServerData, HalfWayCutLiesInTheSecondVector)
{
    // Guards the ClosedHalfWay case above against a change of the vectors.
    const std::size_t half = kThree.size() / 2;
    // firstEnd and secondEnd are the offsets just past each serialised vector. A midpoint between
    // them means the first vector arrives whole and the second does not.
    const std::size_t firstEnd = kThree.find(VectorJson(kSwiss)) + VectorJson(kSwiss).size();
    const std::size_t secondEnd = kThree.find(VectorJson(kGerman)) + VectorJson(kGerman).size();
    EXPECT_GT(half, firstEnd);
    EXPECT_LT(half, secondEnd);
}

TEST_F(PollTest, SlowAnswerWithinTheBoundIsRead)
{
    HttpFixture::Reply reply;
    reply.body = AnswerJson({kSwiss, kGerman});
    reply.behaviour = B::Slowly;
    // 40-byte pieces 20 ms apart make the answer arrive in many reads, and fetchTimeoutMs is left
    // as set up, so the whole answer must still be read.
    reply.pieceSize = 40;
    reply.pause = std::chrono::milliseconds(20);
    server.Serve(kPath, reply);

    OpenSkyTimerTimer(station);

    EXPECT_THAT(window.tracks, ElementsAre(kSwissLine, kGermanLine));
}

TEST_F(PollTest, ServerThatNeverAnswersMeetsTheBound)
{
    Serve(kThree, B::Never);
    // With a 500 ms bound the poll may not return sooner than 500 ms. The 5000 ms limit checks
    // that the bound, not some longer wait, ended the fetch.
    station.fetchTimeoutMs = 500;
    QElapsedTimer clock;
    clock.start();

    OpenSkyTimerTimer(station);

    EXPECT_GE(clock.elapsed(), 500);
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_THAT(window.raw, ElementsAre(ExpectedUrl(), kConnectionError));
    EXPECT_THAT(window.tracks, IsEmpty());
}

// A close while the fetch waits: the fetch stops at once and the poll shows
// and publishes nothing more, since the settings are being written.
TEST_F(PollTest, CloseDuringTheFetchEndsThePollWithoutPublishing)
{
    Serve(kThree, B::Never);
    // A 20 s bound far above the 200 ms close, so ending within 2000 ms can only come from the
    // closing flag.
    station.fetchTimeoutMs = 20000;
    station.state.TrackNr = 1;
    station.state.TrackCall = "SWR123";
    // This single-shot fires only if the poll keeps Qt's event loop running while it waits;
    // otherwise the flag could not change during the fetch.
    QTimer::singleShot(200, [&] { station.closing = true; });
    QElapsedTimer clock;
    clock.start();

    OpenSkyTimerTimer(station);

    EXPECT_LT(clock.elapsed(), 2000);
    // Only the query URL is listed: neither kConnectionError nor any vector line follows it.
    EXPECT_THAT(window.raw, ElementsAre(ExpectedUrl()));
    EXPECT_THAT(window.ddeItemTexts, IsEmpty());
    EXPECT_FALSE(station.pollInProgress);
}

TEST_F(PollTest, ServerDownGivesConnectionError)
{
    // A fixture built and destroyed inside the block leaves an address on which nothing listens
    // any more.
    std::string base;
    {
        HttpFixture gone;
        base = gone.BaseUrl();
    }
    station.state.QueryBase = base + kPath + "?";

    OpenSkyTimerTimer(station);

    EXPECT_THAT(window.raw, ElementsAre(base + kPath + "?" + kQuery, kConnectionError));
    EXPECT_THAT(window.tracks, IsEmpty());
}

TEST_F(PollTest, CurlMissingGivesConnectionError)
{
    Serve(kThree);
    // PATH points at an empty directory so no curl can be found, and the server must then receive
    // no request.
    QTemporaryDir emptyDir;
    ASSERT_TRUE(emptyDir.isValid());
    {
        ScopedEnv path("PATH", emptyDir.path().toLocal8Bit());
        OpenSkyTimerTimer(station);
    }
    EXPECT_THAT(window.raw, ElementsAre(ExpectedUrl(), kConnectionError));
    EXPECT_THAT(window.tracks, IsEmpty());
    EXPECT_THAT(server.Targets(), IsEmpty());
}

TEST_F(PollTest, AddressReachesCurlAsOneArgumentAfterUrl)
{
    // A stand-in curl that writes down its arguments, one per line.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString argsFile = dir.filePath("args");
    {
        QFile fake(dir.filePath("curl"));
        ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
        // The script writes each argument on its own line to argsFile, so a split or merged
        // argument shows in the file.
        fake.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                   argsFile.toLocal8Bit() + "'\n");
    }
    QFile::setPermissions(dir.filePath("curl"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString marker = dir.filePath("marker");
    // The address is full of shell syntax: an option-like start, a semicolon, command
    // substitution, quotes and backticks. Several of these would create marker if a shell read the
    // address.
    station.state.QueryBase = "-o x; touch " + marker.toStdString() + " $(touch " +
                              marker.toStdString() + ") \"q\" 'r' `id`?";
    {
        ScopedEnv path("PATH", dir.path().toLocal8Bit() + ":" + qgetenv("PATH"));
        OpenSkyTimerTimer(station);
    }

    // curl's fixed options, then the address as the one argument after --url.
    std::string expected;
    // The expected text is built from FetchArguments itself, so the file must match those
    // arguments exactly. The assertion after it checks that the address is last, right after
    // --url.
    for (const std::string& argument : FetchArguments(station.state.QueryUrl))
        expected += argument + "\n";
    ASSERT_THAT(expected, ::testing::EndsWith("\n--url\n" + station.state.QueryUrl + "\n"));
    QFile args(argsFile);
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    EXPECT_EQ(args.readAll().toStdString(), expected);
    // No marker file means nothing in the address was run as a command.
    EXPECT_FALSE(QFile::exists(marker));
}

struct AddressBytesCase {
    const char* name;
    std::string base;
    std::string sent;
};

void PrintTo(const AddressBytesCase& c, std::ostream* os) { *os << c.name; }

class AddressBytes : public ::testing::TestWithParam<AddressBytesCase> {};

TEST_P(AddressBytes, ReachCurlAsStoredOrPercentEncoded)
{
    // A stand-in curl that writes its last argument down byte for byte.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString argFile = dir.filePath("arg");
    {
        QFile fake(dir.filePath("curl"));
        ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
        // 'for a' with no list walks the positional arguments and leaves the last one in last.
        // printf '%s' writes it without a trailing newline.
        fake.write("#!/bin/sh\nfor a; do last=$a; done\nprintf '%s' \"$last\" > '" + argFile.toLocal8Bit() +
                   "'\n");
    }
    QFile::setPermissions(dir.filePath("curl"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Built without the PollTest fixture; the recording curl never connects, so no server is
    // needed.
    FakeWindow window;
    FeedAnswerSource source;
    Station station(window);
    station.source = &source;
    station.state.QueryBase = GetParam().base;
    {
        ScopedEnv path("PATH", dir.path().toLocal8Bit() + ":" + qgetenv("PATH"));
        OpenSkyTimerTimer(station);
    }

    QFile arg(argFile);
    ASSERT_TRUE(arg.open(QIODevice::ReadOnly));
    // box is what the poll appended after QueryBase. The argument must be the base as sent,
    // encoded or not, followed by that part.
    const std::string box = station.state.QueryUrl.substr(GetParam().base.size());
    EXPECT_EQ(arg.readAll().toStdString(), GetParam().sent + box);
    // The raw-data list still shows the address as stored.
    ASSERT_FALSE(window.raw.empty());
    // The raw list keeps the stored bytes, so only the curl argument is encoded.
    EXPECT_EQ(window.raw[0], GetParam().base + box);
}

// Complete UTF-8 sequences reach curl unchanged. A byte that starts no complete sequence, alone or
// cut off before the '?', goes as a percent escape of its hex value.
INSTANTIATE_TEST_SUITE_P(
    Bytes, AddressBytes,
    ::testing::Values(
        AddressBytesCase{"Plain", "http://127.0.0.1:1/api/states/all?", "http://127.0.0.1:1/api/states/all?"},
        AddressBytesCase{"SingleByteE9", "http://127.0.0.1:1/caf\xE9?", "http://127.0.0.1:1/caf%E9?"},
        AddressBytesCase{"Utf8E", "http://127.0.0.1:1/caf\xC3\xA9?", "http://127.0.0.1:1/caf\xC3\xA9?"},
        AddressBytesCase{"FourByteAndBrokenTail", "http://h/\xF0\x9F\x9B\xA9\xC3?",
                         "http://h/\xF0\x9F\x9B\xA9%C3?"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(PollTest, TickDuringTheFetchStartsNoSecondPoll)
{
    HttpFixture::Reply reply;
    reply.body = AnswerJson({kSwiss, kGerman});
    reply.behaviour = B::Slowly;
    // 64-byte pieces 40 ms apart while the timer fires every 50 ms, so several ticks arrive during
    // the one fetch.
    reply.pieceSize = 64;
    reply.pause = std::chrono::milliseconds(40);
    server.Serve(kPath, reply);
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        ++ticks;
        // Each tick calls the poll again while the first is still fetching; the test expects these
        // calls to start no request.
        OpenSkyTimerTimer(station);
    });
    tick.start(50);

    OpenSkyTimerTimer(station);
    tick.stop();

    // At least two ticks show the re-entry was exercised, and the single server target shows none
    // of those ticks fetched.
    EXPECT_GE(ticks, 2);
    EXPECT_EQ(server.Targets().size(), 1u);
    EXPECT_THAT(window.raw, ElementsAre(ExpectedUrl(), RawLineOf(kSwiss), RawLineOf(kGerman), ""));
    EXPECT_THAT(window.tracks, ElementsAre(kSwissLine, kGermanLine));
    EXPECT_FALSE(station.pollInProgress);
}

// Fails when the track list receives its second line.
class FailingWindow : public FakeWindow {
public:
    bool fail = true;
    void AppendTrackLine(const std::string& line) override
    {
        if (fail && !tracks.empty())
            throw std::runtime_error("window failed");
        FakeWindow::AppendTrackLine(line);
    }
};

TEST(PollFailure, EndsThePollWithoutFollowerAndPropagates)
{
    HttpFixture server;
    HttpFixture::Reply reply;
    reply.body = AnswerJson({kSwiss, kGerman});
    server.Serve(kPath, reply);
    FailingWindow window;
    FeedAnswerSource source;
    Station station(window);
    station.source = &source;
    station.state.QueryBase = server.BaseUrl() + kPath + "?";
    station.state.TrackNr = 1;
    station.state.TrackCall = "SWR123";

    // The exception leaves OpenSkyTimerTimer, yet the in-progress flag must already be cleared and
    // the DDE item left untouched.
    EXPECT_THROW(OpenSkyTimerTimer(station), std::runtime_error);
    EXPECT_FALSE(station.pollInProgress);
    EXPECT_THAT(window.ddeItemTexts, IsEmpty());
    EXPECT_EQ(window.raw.size(), 3u); // query, both vectors: appended before the failure
    // One track line: the first was stored and the second threw.
    EXPECT_EQ(window.tracks.size(), 1u);

    // The next poll runs whole.
    window.fail = false;
    // Polling again shows the flag did not stay set. The track list is rebuilt to two lines, not
    // grown to three.
    OpenSkyTimerTimer(station);
    EXPECT_EQ(window.tracks.size(), 2u);
    EXPECT_EQ(window.ddeItemTexts.size(), 1u);
    EXPECT_EQ(server.Targets().size(), 2u);
}

TEST_F(PollTest, LargeAnswerIsReadWhole)
{
    const std::vector<StateVector> vectors = ManyVectors(10000);
    const std::string answer = AnswerJson(vectors);
    // Guards that the generated answer really exceeds one megabyte.
    ASSERT_GT(answer.size(), 1'000'000u);
    Serve(answer);

    OpenSkyTimerTimer(station);

    // 10002 is the query URL, plus 10000 vector lines, plus the closing empty line.
    ASSERT_EQ(window.raw.size(), 10002u);
    EXPECT_EQ(window.raw[1], RawLineOf(vectors.front()));
    EXPECT_EQ(window.raw[10000], RawLineOf(vectors.back()));
    EXPECT_EQ(window.raw[10001], "");
    ASSERT_EQ(window.tracks.size(), 10000u);
    // Track numbers are not padded, so the 10000th line starts with '10000: ', and AVS9999 is the
    // last call sign ManyVectors gives.
    EXPECT_THAT(window.tracks.back(), ::testing::StartsWith("10000: AVS9999:   Az="));
}

} // namespace
