// A receiver's aircraft.json fetched through real curl, over loopback HTTP
// and from file:// addresses, through the whole poll.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "feed_answer_source.h"
#include "fake_window.h"
#include "http_fixture.h"
#include "poll.h"
#include "readsb_answers.h"
#include "test_station.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;
using ::testing::SizeIs;

namespace {

const std::string kTenKilometresInFeet = "32808.3989501312";
// The altitude is given in feet so that, in metres, it comes out at 10000 m, as the track line
// kSwissLine2 expects; 10,000 m divided by 0.3048 m a foot gives this figure.
ReadsbAircraft Swiss()
{
    // An aircraft inside the station's box, at azimuth 34.6, elevation 7.6 and distance 68.3 km as
    // the test station sees it.
    return Airliner("4b1815", "SWR123  ", "46.500000", "11.500000", kTenKilometresInFeet);
}
ReadsbAircraft German()
{
    // Without alt_geom, only the barometric altitude is left: the fetch test expects it shown with
    // a "~" prefix as "~10356m" and reported as AltitudeSource::Barometric.
    return Airliner("3c6444", "DLH4AB  ", "46.912345", "12.012345", "36000").Drop("alt_geom");
}
ReadsbAircraft FarAway()
{
    // Far outside the box: it counts among the answer's 3 aircraft but is neither listed nor
    // tracked.
    return Airliner("a0b1c2", "UAL90   ", "40.1", "-74.2", "35000");
}

// Numbered 2 because the German aircraft comes first in the answer and is listed as track 1.
const std::string kSwissLine2 =
    "2: SWR123:   Az=34.6\xB0   El= 7.6\xB0   Dis= 68.3km     (46.500000\xB0 / 11.500000\xB0 / 10000m)";

double Now()
{
    // Wall-clock seconds with a millisecond fraction, used as the answer's "now" so the answer
    // counts as fresh; the stale case subtracts 90 from it.
    return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

class ReceiverPollTest : public ::testing::Test {
public:
    // Members are built in declaration order, so window and source exist before station is built
    // on window; the source is set before SetUpTestStation runs.
    ReceiverPollTest() : station(window)
    {
        station.source = &source;
        SetUpTestStation(station);
    }

    // A file in the test's folder, and its file:// address.
    std::string WriteFile(const std::string& name, const std::string& content)
    {
        // The EXPECTs mark the test failed but do not stop it, so a failed write still returns the
        // address, and the poll then reports its own error.
        const QString path = dir.filePath(QString::fromStdString(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(content.data(), static_cast<qint64>(content.size())),
                  static_cast<qint64>(content.size()));
        return FileAddress(path);
    }
    // The path is not percent-encoded; the Directory case appends "/" to this address.
    static std::string FileAddress(const QString& path) { return "file://" + path.toStdString(); }

protected:
    // Polls `address` and then a good file, which must list its aircraft:
    // a bad answer never stops the polling.
    void PollThenRecover(const std::string& address)
    {
        station.state.QueryBase = address;
        // The first, bad poll.
        OpenSkyTimerTimer(station);
        // A copy of the window as the bad poll left it; the good poll below overwrites window's
        // tracks, raw lines and status, so the bad-case checks read this copy.
        bad = window;
        station.state.QueryBase = WriteFile("good.json", ReadsbAnswer(Now(), {Swiss()}));
        OpenSkyTimerTimer(station);
        // An ASSERT here returns only from this helper; the calling test goes on to its own
        // checks.
        ASSERT_THAT(window.tracks, SizeIs(1));
        EXPECT_THAT(window.serviceStatus, MatchesRegex("Receiver: 1 aircraft, 1 in the box, newest .* s old"));
    }

    QTemporaryDir dir;
    FakeWindow window;
    FakeWindow bad; // the window after the bad poll
    FeedAnswerSource source;
    Station station;
};

enum class Transport { Http, File };

// Lets gtest print the parameter by name in failure messages.
void PrintTo(Transport transport, std::ostream* os) { *os << (transport == Transport::Http ? "Http" : "File"); }

class ReceiverFetch : public ReceiverPollTest, public ::testing::WithParamInterface<Transport> {};

TEST_P(ReceiverFetch, ListsFollowsAndKeepsRecords)
{
    // WriteFile needs the temporary folder in the File case.
    ASSERT_TRUE(dir.isValid());
    const ReadsbAircraft german = German();
    const ReadsbAircraft swiss = Swiss();
    // Order in the answer: German, far away, Swiss; the listing keeps this order and leaves out
    // the far one.
    const std::string answer = ReadsbAnswer(Now(), {german, FarAway(), swiss});
    // Declared outside the branch so that it serves through the poll; the File case never uses it.
    HttpFixture server;
    std::string address;
    if (GetParam() == Transport::Http) {
        HttpFixture::Reply reply;
        reply.body = answer;
        server.Serve("/tar1090/data/aircraft.json", reply);
        address = server.BaseUrl() + "/tar1090/data/aircraft.json";
    } else {
        address = WriteFile("aircraft.json", answer);
    }
    station.state.QueryBase = address;
    // Following track 2, SWR123, makes the published value carry the Swiss aircraft's azimuth,
    // elevation and distance.
    station.state.TrackNr = 2;
    station.state.TrackCall = "SWR123";

    OpenSkyTimerTimer(station);

    // Fetched as it stands: no box appended.
    EXPECT_EQ(station.state.QueryUrl, address);
    if (GetParam() == Transport::Http) {
        EXPECT_THAT(server.Targets(), ElementsAre("/tar1090/data/aircraft.json"));
    }
    // The address comes first, then the JSON of each aircraft in the box; FarAway is absent.
    EXPECT_THAT(window.raw, ElementsAre(address, german.Json(), swiss.Json()));
    ASSERT_THAT(window.tracks, SizeIs(2));
    EXPECT_THAT(window.tracks[0], ::testing::StartsWith("1: DLH4AB:   Az="));
    EXPECT_THAT(window.tracks[0], ::testing::EndsWith("(46.912345\xB0 / 12.012345\xB0 / ~10356m)")); // alt_baro only
    EXPECT_EQ(window.tracks[1], kSwissLine2);
    EXPECT_EQ(station.state.DdeValue, "SWR123/34.6/7.6/68.3");
    // "[0-9]\.[0-9]" requires the answer to be under 10 s old, shown with one decimal.
    EXPECT_THAT(window.serviceStatus, MatchesRegex("Receiver: 3 aircraft, 2 in the box, newest [0-9]\\.[0-9] s old"));

    ASSERT_THAT(window.aircraft, SizeIs(2));
    // One update of the aircraft list per poll.
    EXPECT_EQ(window.aircraftUpdates, 1);
    EXPECT_EQ(window.aircraft[0].number, 1);
    EXPECT_EQ(window.aircraft[0].altitudeSource, AltitudeSource::Barometric);
    EXPECT_EQ(window.aircraft[1].number, 2);
    EXPECT_EQ(window.aircraft[1].callSign, "SWR123");
    // The stored azimuth is unrounded: 34.555 is shown as 34.6 in the track line.
    EXPECT_NEAR(window.aircraft[1].azimuth, 34.555, 1e-3);
    EXPECT_EQ(station.aircraft.size(), 2u);
}

// The name generator makes the test names end in Http and File.
INSTANTIATE_TEST_SUITE_P(Transports, ReceiverFetch, ::testing::Values(Transport::Http, Transport::File),
                         [](const auto& param) { return param.param == Transport::Http ? "Http" : "File"; });

struct BadCase {
    const char* name;
    // Makes the address to poll, in the test's folder.
    std::function<std::string(ReceiverPollTest&, const QString& dir)> address;
    std::vector<std::string> lines; // raw-data lines after the address; "..." ends a beginning
    std::string panel;              // a pattern
    // The poll's fetch timeout; the FIFO row lowers it to 1500 so that the test waits only 1.5 s.
    int timeoutMs = 20000;
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class ReceiverBadInput : public ReceiverPollTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(ReceiverBadInput, SaysWhatIsWrongListsNothingAndPollsOn)
{
    ASSERT_TRUE(dir.isValid());
    const BadCase& c = GetParam();
    // Set before the address is made and polled, because the fetch reads it.
    station.fetchTimeoutMs = c.timeoutMs;
    // The lambda may create files in the folder, as the FIFO row does.
    const std::string address = c.address(*this, dir.path());
    // Following SWR123 makes the bad poll publish its reset text, which the last check reads.
    station.state.TrackNr = 1;
    station.state.TrackCall = "SWR123";

    PollThenRecover(address);

    std::vector<::testing::Matcher<std::string>> expected{::testing::Eq(address)};
    // A line ending in "..." becomes a prefix match: " -- Receiver answer is 90...." loses its
    // last three characters and matches any line starting " -- Receiver answer is 90.".
    for (const std::string& line : c.lines) {
        if (line.ends_with("..."))
            expected.push_back(::testing::StartsWith(line.substr(0, line.size() - 3)));
        else
            expected.push_back(::testing::Eq(line));
    }
    EXPECT_THAT(bad.raw, ElementsAreArray(expected));
    EXPECT_THAT(bad.tracks, IsEmpty());
    EXPECT_THAT(bad.aircraft, IsEmpty());
    // Even a bad poll pushes one update, an empty one.
    EXPECT_EQ(bad.aircraftUpdates, 1);
    EXPECT_THAT(bad.serviceStatus, MatchesRegex(c.panel));
    // back() needs at least one published text; the bad poll must publish the reset value.
    EXPECT_EQ(bad.ddeItemTexts.back(), "---/---/---/---");
}

std::string FileOfSize(ReceiverPollTest& test, std::size_t size)
{
    // A well-formed JSON answer of exactly `size` bytes: this start, spaces up to size-2, then
    // "]}". The size must exceed the start's length plus 2, or resize cuts the start. 100,000,000
    // bytes is above 64 MiB (67,108,864 bytes).
    std::string content = "{\"now\":" + std::to_string(Now()) + ",\"aircraft\":[";
    content.resize(size - 2, ' ');
    return test.WriteFile("huge.json", content + "]}");
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ReceiverBadInput,
    ::testing::Values(
        BadCase{"NotJson",
                [](ReceiverPollTest& fixture, const QString&) {
                    // An HTML page where JSON was expected.
                    return fixture.WriteFile("aircraft.json", "<html><body>502 Bad Gateway</body></html>\n");
                },
                {" -- Receiver answer is not JSON: The JSON document has an improper structure: missing or "
                 "superfluous commas, braces, missing keys, etc. --"},
                "Receiver: answer is not JSON"},
        BadCase{"AircraftNotAnArray",
                [](ReceiverPollTest& fixture, const QString&) {
                    // "aircraft" is an object, not an array.
                    return fixture.WriteFile("aircraft.json", "{\"now\":" + std::to_string(Now()) + ",\"aircraft\":{}}");
                },
                {" -- Receiver answer has no \"aircraft\" array --"},
                "Receiver: answer without aircraft list"},
        BadCase{"StaleFile",
                [](ReceiverPollTest& fixture, const QString&) {
                    // The answer's own time lies 90 s in the past.
                    return fixture.WriteFile("aircraft.json", ReadsbAnswer(Now() - 90, {Swiss()}));
                },
                {" -- Receiver answer is 90...."},
                "Receiver: stale, answer 90\\.[0-9] s old, no aircraft listed"},
        BadCase{"WrongTypes",
                [](ReceiverPollTest& fixture, const QString&) {
                    // lat as a JSON string, lon as a boolean: both aircraft are counted but
                    // dropped, hence "2 aircraft, 0 in the box".
                    return fixture.WriteFile("aircraft.json", ReadsbAnswer(Now(), {Swiss().Set("lat", "\"46.5\""),
                                                                             Swiss().Set("lon", "true")}));
                },
                {" -- 2 aircraft with unreadable fields left out --"},
                "Receiver: 2 aircraft, 0 in the box, newest .* s old"},
        BadCase{"Directory", [](ReceiverPollTest& fixture, const QString& dir) { return fixture.FileAddress(dir) + "/"; },
                {" -- Connection Error! --", " -- Empty answer --"}, "Receiver: no answer"},
        BadCase{"MissingFile",
                [](ReceiverPollTest& fixture, const QString& dir) { return fixture.FileAddress(dir + "/missing.json"); },
                {" -- Connection Error! --", " -- curl: (37) Couldn't open file /..."}, "Receiver: no answer"},
        BadCase{"DevZero", [](ReceiverPollTest&, const QString&) { return std::string("file:///dev/zero"); },
                {" -- Connection Error! --", " -- Answer larger than 64 MiB, not read --"},
                "Receiver: answer too large"},
        BadCase{"HundredMegabytes",
                [](ReceiverPollTest& fixture, const QString&) { return FileOfSize(fixture, 100u * 1000 * 1000); },
                {" -- Connection Error! --", " -- Answer larger than 64 MiB, not read --"},
                "Receiver: answer too large"},
        BadCase{"FifoNobodyWrites",
                [](ReceiverPollTest&, const QString& dir) {
                    const std::string path = (dir + "/aircraft.json").toStdString();
                    // With no writer, opening the FIFO for reading blocks, so no data arrives and
                    // the 1.5 s timeout ends the fetch.
                    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
                    return "file://" + path;
                },
                {" -- Connection Error! --", " -- No answer within 1.5 s --"},
                "Receiver: no answer within 1\\.5 s", 1500}),
    [](const auto& param) { return std::string(param.param.name); });

// Filled by KeepMessage while it is the installed handler; each test clears it before use.
std::vector<std::string> gLogged;

void KeepMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    // Keeps only the text; the message type and context are dropped.
    gLogged.push_back(message.toStdString());
}

TEST_F(ReceiverPollTest, LogNamesTheAddressButNeverItsPassword)
{
    HttpFixture server;
    HttpFixture::Reply reply;
    reply.body = ReadsbAnswer(Now(), {Swiss()});
    server.Serve("/data/aircraft.json", reply);
    const std::string base = server.BaseUrl(); // http://127.0.0.1:PORT
    station.state.QueryBase = "http://op:s3cret@" + base.substr(7) + "/data/aircraft.json";

    gLogged.clear();
    // Turns on the avistrel.feed category so the poll's messages reach the handler; the empty
    // rules afterwards undo this.
    QLoggingCategory::setFilterRules(QStringLiteral("avistrel.feed=true"));
    const QtMessageHandler previous = qInstallMessageHandler(KeepMessage);
    OpenSkyTimerTimer(station);
    // The previous handler is restored right after the poll, so later messages are not collected.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());

    EXPECT_EQ(window.raw[0], "http://***@" + base.substr(7) + "/data/aircraft.json"); // shown masked
    ASSERT_THAT(window.tracks, SizeIs(1));
    // At least two messages are needed for the checks below to mean anything.
    ASSERT_THAT(gLogged, SizeIs(::testing::Ge(2u)));
    for (const std::string& message : gLogged)
        EXPECT_THAT(message, ::testing::Not(::testing::HasSubstr("s3cret")));
    EXPECT_THAT(gLogged, ::testing::Contains(::testing::HasSubstr("http://***@" + base.substr(7) + "/data/aircraft.json")));
}

// Puts a directory in front of PATH for as long as it lives.
class PathInFront {
public:
    // saved_ is set before the body runs, so the new PATH is the directory, a colon, then the old
    // PATH.
    explicit PathInFront(const QString& directory) : saved_(qgetenv("PATH"))
    {
        qputenv("PATH", directory.toUtf8() + ":" + saved_);
    }
    // Restores the exact bytes saved, even when the scope ends in a failed ASSERT.
    ~PathInFront() { qputenv("PATH", saved_); }
    // Not copyable, so only one object restores PATH.
    PathInFront(const PathInFront&) = delete;
    PathInFront& operator=(const PathInFront&) = delete;

private:
    QByteArray saved_;
};

// A process listing shows every argument to every user: the password goes
// to curl on its standard input, and the receiver still gets it.
TEST_F(ReceiverPollTest, PasswordReachesTheReceiverButNotTheCommandLine)
{
    ASSERT_TRUE(dir.isValid());
    // Looked up before PATH changes, so this finds the real curl and not the script below.
    const QString realCurl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    ASSERT_FALSE(realCurl.isEmpty());
    // A curl in front of the real one that keeps its command line as the
    // system shows it (/proc/PID/cmdline), then becomes the real one.
    const QString cmdlinePath = dir.filePath(QStringLiteral("cmdline"));
    // cat runs before exec, so the recorded command line is the shell's: the interpreter, the
    // script path, then the arguments, which "$@" passes to the real curl unchanged.
    WriteFile("curl", "#!/bin/sh\ncat /proc/$$/cmdline > '" + cmdlinePath.toStdString() + "'\nexec '" +
                          realCurl.toStdString() + "' \"$@\"\n");
    // Owner execute permission lets the PATH lookup run the script.
    ASSERT_TRUE(QFile::setPermissions(dir.filePath(QStringLiteral("curl")),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    HttpFixture server;
    HttpFixture::Reply reply;
    reply.body = ReadsbAnswer(Now(), {Swiss()});
    server.Serve("/data/aircraft.json", reply);
    const std::string host = server.BaseUrl().substr(7); // 127.0.0.1:PORT
    // The password, decoded, is p@ss"w\d: each character a quoting could trip on.
    station.state.QueryBase = "http://op:p%40ss%22w%5Cd@" + host + "/data/aircraft.json";
    {
        // PATH holds the script's folder only for this block and is restored as soon as the poll
        // ends.
        const PathInFront path(dir.path());
        OpenSkyTimerTimer(station);
    }

    ASSERT_THAT(window.tracks, SizeIs(1));
    EXPECT_THAT(window.tracks[0], ::testing::StartsWith("1: SWR123:"));
    // The server got exactly one Basic authorization carrying the decoded user and password.
    EXPECT_THAT(server.Authorizations(),
                ElementsAre("Basic " + QByteArray("op:p@ss\"w\\d").toBase64().toStdString()));

    QFile cmdline(cmdlinePath);
    ASSERT_TRUE(cmdline.open(QIODevice::ReadOnly));
    // Splitting on the zero bytes leaves an empty last element after the final terminator.
    const QList<QByteArray> arguments = cmdline.readAll().split('\0');
    std::vector<std::string> seen;
    for (const QByteArray& argument : arguments)
        seen.push_back(argument.toStdString());
    // sh, the script, and what curl was given; the list ends in a zero byte.
    ASSERT_THAT(seen, SizeIs(7));
    // "--config -" makes curl read its settings from standard input; the URL passed carries no
    // user part.
    EXPECT_THAT(std::vector<std::string>(seen.begin() + 2, seen.end()),
                ElementsAre("--config", "-", "--url", "http://" + host + "/data/aircraft.json", ""));
    for (const std::string& argument : seen) {
        EXPECT_THAT(argument, ::testing::Not(::testing::HasSubstr("p%40ss")));
        EXPECT_THAT(argument, ::testing::Not(::testing::HasSubstr("op:")));
    }
    // The raw list shows the address with its user part masked.
    EXPECT_EQ(window.raw[0], "http://***@" + host + "/data/aircraft.json");
}

TEST_F(ReceiverPollTest, AHundredThousandAircraftAreCappedInTheList)
{
    ASSERT_TRUE(dir.isValid());
    // 100,000 aircraft, all inside the box.
    station.state.QueryBase = WriteFile("aircraft.json", ReadsbAnswer(Now(), ManyReadsbAircraft(100000)));
    OpenSkyTimerTimer(station);
    // The address, one note on the aircraft not listed, then 10,000 aircraft lines.
    ASSERT_THAT(window.raw, SizeIs(2 + 10000));
    // 100,000 in the box minus the 10,000 listed.
    EXPECT_EQ(window.raw[1], " -- 90000 more aircraft in the box not listed --");
    EXPECT_THAT(window.tracks, SizeIs(10000));
    EXPECT_THAT(window.tracks.back(), ::testing::StartsWith("10000: AVS9999:   Az="));
    EXPECT_THAT(window.aircraft, SizeIs(10000));
    // The panel still counts every aircraft, not only the listed ones.
    EXPECT_THAT(window.serviceStatus, MatchesRegex("Receiver: 100000 aircraft, 100000 in the box, newest .* s old"));
}

} // namespace
