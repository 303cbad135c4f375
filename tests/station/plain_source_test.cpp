// The poll with the plain answer source, as the Windows program links it:
// the anonymous state-vector service through real curl on loopback. This
// executable has no feed source in it.

#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "fake_window.h"
#include "http_fixture.h"
#include "indented_json.h"
#include "poll.h"
#include "poll_answer.h"
#include "recording_curl.h"
#include "state_vectors.h"
#include "test_station.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

constexpr const char* kPath = "/api/states/all";
constexpr const char* kBox = "lamin=46.0292&lomin=10.9250&lamax=47.4292&lomax=12.3250";

const StateVector kSwiss{"4b1815", "SWR123  ", "Switzerland", "11.5", "46.5", "10000.0"};
const StateVector kGerman{"3c6444", "DLH4AB  ", "Germany", "9.2", "47.3", "11000"};
const std::string kSwissLine =
    "1: SWR123:   Az=34.6\xB0   El= 7.6\xB0   Dis= 68.3km     (46.5\xB0 / 11.5\xB0 / 10000m)";
const std::string kGermanLine =
    "2: DLH4AB:   Az=317.0\xB0   El= 2.1\xB0   Dis=200.1km     (47.3\xB0 / 9.2\xB0 / 11000m)";

// Sets PATH for one test and puts the old value back.
class ScopedPath {
public:
    explicit ScopedPath(const std::string& value)
    {
        if (const char* old = std::getenv("PATH"))
            old_ = old;
        ::setenv("PATH", value.c_str(), 1);
    }
    ~ScopedPath()
    {
        if (old_)
            ::setenv("PATH", old_->c_str(), 1);
        else
            ::unsetenv("PATH");
    }
    ScopedPath(const ScopedPath&) = delete;
    ScopedPath& operator=(const ScopedPath&) = delete;

private:
    std::optional<std::string> old_;
};

class PlainSourcePoll : public ::testing::Test {
protected:
    PlainSourcePoll() : station(window)
    {
        SetUpTestStation(station);
        station.state.QueryBase = server.BaseUrl() + kPath + "?";
    }

    void Serve(HttpFixture::Reply reply) { server.Serve(kPath, std::move(reply)); }

    HttpFixture server;
    FakeWindow window;
    Station station;
};

TEST_F(PlainSourcePoll, AnswerGivesBothListsTheRecordsAndThePublication)
{
    HttpFixture::Reply reply;
    reply.body = AnswerJson({kSwiss, kGerman});
    Serve(reply);
    station.state.TrackNr = 2;
    station.state.TrackCall = "DLH4AB";

    OpenSkyTimerTimer(station);

    const std::string address = server.BaseUrl() + kPath + "?" + kBox;
    EXPECT_EQ(station.state.QueryUrl, address);
    EXPECT_THAT(server.Targets(), ElementsAre(std::string(kPath) + "?" + kBox));
    EXPECT_THAT(window.raw, ElementsAre(address, RawLineOf(kSwiss), RawLineOf(kGerman), ""));
    EXPECT_THAT(window.tracks, ElementsAre(kSwissLine, kGermanLine));
    ASSERT_EQ(window.aircraft.size(), 2u);
    EXPECT_EQ(window.aircraft[0].callSign, "SWR123");
    EXPECT_EQ(window.aircraft[1].number, 2);
    EXPECT_EQ(window.ddeItemTexts.back(), "DLH4AB/317.0/2.1/200.1");
    // No service session: the panel is never written.
    EXPECT_THAT(window.serviceStatus, IsEmpty());
    EXPECT_FALSE(station.pollInProgress);
}

// An answer passed on indented, with an aircraft that sends no call sign:
// the others are listed, numbered without a gap, and followed by number.
TEST_F(PlainSourcePoll, IndentedAnswerWithoutACallSignListsTheOthers)
{
    StateVector noCall = kSwiss;
    noCall.icao24 = "4b1816";
    noCall.callSign = "        ";
    HttpFixture::Reply reply;
    reply.body = IndentedJson(AnswerJson({kSwiss, noCall, kGerman}));
    Serve(reply);
    station.state.TrackNr = 2;
    station.state.TrackCall = "DLH4AB";

    OpenSkyTimerTimer(station);

    EXPECT_THAT(window.raw, ElementsAre(server.BaseUrl() + kPath + "?" + kBox, RawLineOf(kSwiss),
                                        RawLineOf(noCall), RawLineOf(kGerman), ""));
    EXPECT_THAT(window.tracks, ElementsAre(kSwissLine, kGermanLine));
    ASSERT_EQ(window.aircraft.size(), 2u);
    EXPECT_EQ(window.aircraft[1].callSign, "DLH4AB");
    EXPECT_EQ(window.ddeItemTexts.back(), "DLH4AB/317.0/2.1/200.1");
}

TEST_F(PlainSourcePoll, AnyAddressGetsTheBoxAndIsShownWithoutItsPassword)
{
    // The plain program knows no receivers and no sign-in: the box goes on
    // any address. A user name and password in it reach the server all the
    // same, and the list shows them masked.
    const std::string base = "http://op:pw@127.0.0.1:" + std::to_string(server.Port()) + "/data/aircraft.json?";
    station.state.QueryBase = base;

    OpenSkyTimerTimer(station);

    EXPECT_THAT(server.Targets(), ElementsAre(std::string("/data/aircraft.json?") + kBox));
    EXPECT_THAT(server.Authorizations(), ElementsAre("Basic b3A6cHc=")); // op:pw
    ASSERT_FALSE(window.raw.empty());
    EXPECT_EQ(window.raw[0], "http://***@127.0.0.1:" + std::to_string(server.Port()) + "/data/aircraft.json?" + kBox);
}

std::string FileText(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

TEST(PlainSourceFetch, PasswordGoesOnStandardInputNeverOnTheCommandLine)
{
    // A stand-in curl that writes down its arguments, one per line, and what
    // it read on standard input.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::filesystem::path folder = dir.path().toStdString();
    {
        std::ofstream fake(folder / "curl", std::ios::binary);
        fake << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << (folder / "args").string()
             << "'\ncat > '" << (folder / "input").string() << "'\n";
    }
    std::filesystem::permissions(folder / "curl", std::filesystem::perms::owner_all);
    FakeWindow window;
    Station station(window);
    SetUpTestStation(station);
    station.state.QueryBase = "http://op:s%40cret@127.0.0.1:1/api/states/all?";
    {
        const char* inherited = std::getenv("PATH");
        const ScopedPath path(folder.string() + ":" + (inherited != nullptr ? inherited : ""));
        OpenSkyTimerTimer(station);
    }

    EXPECT_EQ(FileText(folder / "args"),
              std::string("--config\n-\n--url\nhttp://127.0.0.1:1/api/states/all?") + kBox + "\n");
    EXPECT_EQ(FileText(folder / "input"), "user = \"op:s@cret\"\n");
    EXPECT_EQ(window.raw.front(), std::string("http://***@127.0.0.1:1/api/states/all?") + kBox);
}

// The Windows program's command line: a best-fit conversion there could
// turn a fullwidth quotation mark into '"' and end the address early, so
// every byte beyond ASCII goes as %XX.
struct CommandLineCase {
    const char* name;
    std::string base;
    std::string sent; // the address after "--url", box left out
};

void PrintTo(const CommandLineCase& c, std::ostream* os) { *os << c.name; }

class PlainSourceCommandLine : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(PlainSourceCommandLine, IsPlainAsciiWhateverTheAddressHolds)
{
    const RecordingCurl curl;
    ASSERT_TRUE(curl.Valid());
    FakeWindow window;
    Station station(window);
    SetUpTestStation(station);
    station.state.QueryBase = GetParam().base;
    OpenSkyTimerTimer(station);

    const auto runs = curl.Runs();
    ASSERT_EQ(runs.size(), 1u);
    const std::vector<std::string>& arguments = runs[0].arguments;
    ASSERT_GE(arguments.size(), 2u);
    EXPECT_EQ(arguments[arguments.size() - 2], "--url");
    EXPECT_EQ(arguments.back(), GetParam().sent + kBox);
    for (const std::string& argument : arguments)
        for (const char c : argument)
            EXPECT_LT(static_cast<unsigned char>(c), 0x80) << argument;
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, PlainSourceCommandLine,
    ::testing::Values(
        CommandLineCase{"FullwidthQuotationMark", "http://127.0.0.1:1/a?x=\xEF\xBC\x82 --output /tmp/t \xEF\xBC\x82&",
                        "http://127.0.0.1:1/a?x=%EF%BC%82 --output /tmp/t %EF%BC%82&"},
        CommandLineCase{"Accents", "http://127.0.0.1:1/k\xC3\xB6ln/caf\xC3\xA9?", "http://127.0.0.1:1/k%C3%B6ln/caf%C3%A9?"},
        CommandLineCase{"NotUtf8", "http://127.0.0.1:1/a\xE9\xFF?", "http://127.0.0.1:1/a%E9%FF?"},
        CommandLineCase{"PasswordBeyondAscii", "http://op:p\xC3\xA4ss@127.0.0.1:1/a?", "http://127.0.0.1:1/a?"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(PlainSourcePoll, NoCurlOnThePathGivesTheConnectionError)
{
    HttpFixture::Reply reply;
    reply.body = AnswerJson({kSwiss});
    Serve(reply);
    QTemporaryDir emptyDir;
    ASSERT_TRUE(emptyDir.isValid());
    {
        const ScopedPath path(QDir::toNativeSeparators(emptyDir.path()).toStdString());
        OpenSkyTimerTimer(station);
    }
    EXPECT_THAT(window.raw, ElementsAre(station.state.QueryUrl, " -- Connection Error! --"));
    EXPECT_THAT(window.tracks, IsEmpty());
    EXPECT_THAT(server.Targets(), IsEmpty());
}

TEST_F(PlainSourcePoll, CloseDuringASlowFetchEndsThePollWithoutPublishing)
{
    HttpFixture::Reply reply;
    reply.body = AnswerJson({kSwiss, kGerman});
    reply.behaviour = HttpFixture::Behaviour::Slowly;
    reply.pieceSize = 8;
    reply.pause = std::chrono::milliseconds(250);
    Serve(reply);
    station.state.TrackNr = 1;
    station.state.TrackCall = "SWR123";
    QTimer::singleShot(300, [this] { station.closing = true; });

    const auto started = std::chrono::steady_clock::now();
    OpenSkyTimerTimer(station);
    const auto took = std::chrono::steady_clock::now() - started;

    // The whole answer would take about ten seconds to arrive.
    EXPECT_LT(took, std::chrono::seconds(4));
    EXPECT_THAT(window.raw, ElementsAre(station.state.QueryUrl));
    EXPECT_THAT(window.tracks, IsEmpty());
    EXPECT_EQ(window.aircraftUpdates, 0);
    EXPECT_THAT(window.ddeItemTexts, IsEmpty());
    EXPECT_FALSE(station.pollInProgress);
}

} // namespace
