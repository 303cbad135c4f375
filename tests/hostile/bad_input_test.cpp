// Hostile input against the real window: answers that are not the service's,
// settings files that are not settings, pokes that are far too large, and a
// curl that is missing, hangs or dies. After each the program must go on
// polling: the next tick, with a sound answer, fills the track list again.
// The README's bad-input record is made of these cases.
#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <fstream>
#include <memory>
#include <string>
#include <sys/types.h>
#include <unistd.h>

#include "dde_names.h"
#include "parse_number.h"
#include "settings_file.h"
#include "stored_number.h"
#include "window_session.h"

namespace {

// The exact text expected on the second Memo1 line when curl delivers nothing; its leading blank
// and dashes are part of the match.
constexpr const char* kConnectionError = " -- Connection Error! --";

// 100 MB; under AddressSanitizer, where every byte costs several times as
// much, 20 MB keeps the run short and still far beyond any real input.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kHuge = 20u << 20;
#else
// 100u << 20 is 104,857,600 bytes.
constexpr std::size_t kHuge = 100u << 20;
#endif
// Shifting back by 20 gives whole megabytes, so the row names below read "100 MB" here and "20 MB"
// under the sanitizer.
const std::string kHugeName = std::to_string(kHuge >> 20) + " MB";

// Deterministic pseudo-random bytes: one linear congruential step per byte, with uint32_t
// arithmetic wrapping modulo 2^32, so the same seed always gives the same content and a failing
// row can be rerun byte for byte.
std::string Bytes(std::size_t count, std::uint32_t seed)
{
    std::string bytes(count, '\0');
    for (char& b : bytes) {
        seed = seed * 1664525u + 1013904223u;
        // Only the top 8 bits are kept, because the low bits of a power-of-two-modulus generator
        // repeat with short periods.
        b = static_cast<char>(seed >> 24);
    }
    return bytes;
}

// Wraps comma-separated vector texts in the service's object; an empty argument gives an empty
// states array.
std::string Answer(const std::string& vectors) { return "{\"time\":1700000005,\"states\":[" + vectors + "]}"; }

// A vector whose country holds a comma and whose call sign holds a "]".
std::string VectorWith(const std::string& callSign, const std::string& country)
{
    // Both strings are pasted in unescaped, so the caller's bytes reach the answer exactly as
    // given; the 17 values around them are fixed.
    return "[\"4b1815\",\"" + callSign + "\",\"" + country +
           "\",1700000000,1700000004,8.5426,47.4512,10058.4,false,230.1,45.2,0,null,10363.2,\"1000\",false,0]";
}

// The service's vectors with an 18th value, as its extended form sends them.
std::string EighteenValues()
{
    std::string answer;
    for (const StateVector& v : FourAircraft()) {
        std::string json = VectorJson(v);
        // Inserting before the last character puts ",3" inside the vector's closing bracket, so it
        // becomes the eighteenth value.
        json.insert(json.size() - 1, ",3");
        // No comma goes before the first vector.
        answer += (answer.empty() ? "" : ",") + json;
    }
    return Answer(answer);
}

// About `bytes` of sound vectors in one line; `count` of them.
std::string LargeAnswer(std::size_t bytes, std::size_t& count)
{
    // Repeating one sound vector keeps every part of the answer valid, so only its size is under
    // test.
    const std::string one = VectorJson(FourAircraft()[0]);
    std::string vectors;
    // Before the last append the size is below bytes, and that append adds one.size() + 1 at most,
    // so reserving bytes + one.size() covers the final size and the string never reallocates.
    vectors.reserve(bytes + one.size());
    // count is reset here and ends as the number of vectors appended; the result is at least bytes
    // long.
    for (count = 0; vectors.size() < bytes; ++count)
        vectors += (vectors.empty() ? "" : ",") + one;
    return Answer(vectors);
}

// The curl that this process started, by its process id.
pid_t CurlChild()
{
    // Scans each numeric entry under /proc; an entry that vanishes between listing and opening is
    // skipped by the failed open.
    QDir proc(QStringLiteral("/proc"));
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // pid (comm) state ppid ...
        const QByteArray line = stat.readAll();
        // The command name lies between the first "(" and the last ")"; the last is taken because
        // a name may itself hold ")" or blanks.
        const qsizetype close = line.lastIndexOf(')');
        const QByteArray comm = line.mid(line.indexOf('(') + 1, close - line.indexOf('(') - 1);
        // Skipping ") " leaves the fields state, ppid, ..., so rest[1] is the parent's process id.
        const QList<QByteArray> rest = line.mid(close + 2).split(' ');
        if (comm == "curl" && rest.size() > 1 && rest[1].toInt() == getpid())
            return pid;
    }
    // 0 means no curl child was found; a zombie still has its stat entry, so finding none also
    // means any curl was reaped.
    return 0;
}

} // namespace

// Each test serves a reply from the local HTTP fixture, opens the window with settings pointing at
// it, clicks Memo1 to run a poll, checks what is shown, and ends with KeepsPolling.
class BadInputTest : public QObject {
    Q_OBJECT

private:
    // Built afresh by init and dropped by cleanup, which Qt Test runs around every test function
    // and every data row, so no reply carries over.
    std::unique_ptr<HttpFixture> server;

    // Sets the reply for kStatesPath, the path the window's query reaches; status and behaviour
    // default to a plain 200 answer.
    void Serve(std::string body, int status = 200, HttpFixture::Behaviour behaviour = HttpFixture::Behaviour::Answer)
    {
        HttpFixture::Reply reply;
        reply.body = std::move(body);
        reply.status = status;
        reply.behaviour = behaviour;
        server->Serve(kStatesPath, std::move(reply));
    }

    // The next tick, with a sound answer, lists the four aircraft again.
    static bool KeepsPolling(WindowSession& session, HttpFixture& answers)
    {
        // The sound four-aircraft answer is served first, so the tick below meets it.
        HttpFixture::Reply sound;
        sound.body = AnswerJson(FourAircraft());
        answers.Serve(kStatesPath, sound);
        auto* timer = session.Child<QTimer>("OpenSkyTimer");
        // A stopped timer or Running cleared means the bad input switched polling off, which
        // counts as failure.
        if (!timer->isActive() || !session.state().Running)
            return false;
        // Counting requests so far lets the loop demand a new one: Memo2 may already hold four
        // lines from the bad answer, as with 18-value vectors, which alone would prove nothing.
        const std::size_t before = answers.Targets().size();
        timer->setInterval(20); // restarts it: the next tick comes at once
        QElapsedTimer waited;
        waited.start();
        // Waits at most 30 s in 20 ms steps, with events running, until a new request has arrived
        // and four tracks are listed.
        while (waited.elapsed() < 30000) {
            QTest::qWait(20);
            if (answers.Targets().size() > before && session.Lines("Memo2").size() == 4)
                break;
        }
        // Back to 10 s; on an active timer this restarts it, so no further tick falls into the
        // rest of the test.
        timer->setInterval(10000);
        const QStringList tracks = session.Lines("Memo2");
        // The fourth line must name DDD444, the sound answer's last aircraft, as in "4: DDD444:
        // Az=...", so the list was filled from this answer.
        return tracks.size() == 4 && tracks[3].startsWith(QStringLiteral("4: DDD444:   Az="));
    }

private slots:
    // Closing the form in the settings tests must not make the application quit while later tests
    // still need its event loop.
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
    void init() { server = std::make_unique<HttpFixture>(); }
    void cleanup() { server.reset(); }

    void answers_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("rawLines");    // after the query line
        QTest::addColumn<QByteArrayList>("calls"); // call signs of the track list, in order

        // A NUL byte between two vectors; the expected row lists only the first.
        const std::string nul = Answer(VectorJson(FourAircraft()[0]) + "," + std::string(1, '\0') +
                                       VectorJson(FourAircraft()[1]));
        // Call sign and country hold byte sequences that are not valid UTF-8; both vectors are
        // expected in the list, the first with its call sign bytes unchanged.
        const std::string utf8 = Answer(VectorWith("\xC3\x28\xFF\xFE", "\xE2\x82") + "," +
                                        VectorJson(FourAircraft()[1]));
        // A proxy error page sent with status 502: no JSON at all.
        const std::string html = "<html>\r\n<head><title>502 Bad Gateway</title></head>\r\n"
                                 "<body><center><h1>502 Bad Gateway</h1></center>[nginx]</body>\r\n</html>\r\n";
        const std::string commas = Answer(VectorWith("KAL17   ", "Korea, Republic of") + "," +
                                          VectorWith("AB]C    ", "Switzerland") + "," +
                                          VectorJson(FourAircraft()[2]));
        // 200,000 bytes of brackets nested 100000 deep; expected are one raw line, no track, and a
        // window that still polls.
        const std::string deep = std::string(100000, '[') + std::string(100000, ']');

        // The size is passed explicitly so embedded NUL bytes survive; the const char* constructor
        // would stop at the first one.
        auto row = [](const char* name, const std::string& body, int status, int raw, QByteArrayList calls) {
            QTest::newRow(name) << QByteArray(body.data(), static_cast<qsizetype>(body.size())) << status << raw
                                << calls;
        };
        // An empty body counts as nothing received: its single raw line is the connection error,
        // checked in answers.
        row("0 bytes", "", 200, 1, {});
        row("NUL byte after the first vector", nul, 200, 1, {"AAA111"});
        row("invalid UTF-8 in call sign and country", utf8, 200, 3, {"\xC3\x28\xFF\xFE", "BBB222"});
        row("HTML error page", html, 502, 1, {});
        // Commas and brackets inside strings belong to their values: all three
        // aircraft are listed with their own call signs.
        row("commas and brackets inside strings", commas, 200, 4, {"KAL17", "AB]C", "CCC333"});
        row("18-value vectors", EighteenValues(), 200, 5, {"AAA111", "BBB222", "CCC333", "DDD444"});
        row("100000-deep nesting", deep, 200, 1, {});
        // A single token of kHuge bytes with no line end.
        row((kHugeName + " without a line end").c_str(), std::string(kHuge, 'x'), 200, 1, {});
        row((kHugeName + " of NUL bytes").c_str(), std::string(kHuge, '\0'), 200, 1, {});
    }

    void answers()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(int, rawLines);
        QFETCH(QByteArrayList, calls);
        // toStdString keeps the full length, NUL bytes included.
        Serve(body.toStdString(), status);
        WindowSession session(SettingsFor(*server));
        QVERIFY(session.Show());

        // The click switches polling on and runs the first poll, whose results are read straight
        // after.
        session.Click("Memo1");

        QVERIFY(session.state().Running);
        const QStringList raw = session.Lines("Memo1");
        QVERIFY(raw[0].startsWith(QString::fromStdString(server->BaseUrl())));
        // rawLines counts the lines after the query line, hence the minus one.
        QCOMPARE(raw.size() - 1, rawLines);
        // Only bodies that are empty or start with a NUL must show the connection error line.
        if (body.isEmpty() || body.front() == '\0')
            QCOMPARE(raw[1], QString::fromLatin1(kConnectionError));
        const QStringList tracks = session.Lines("Memo2");
        QCOMPARE(tracks.size(), calls.size());
        for (int i = 0; i < tracks.size(); ++i) {
            const std::string call = calls[i].toStdString();
            // Reads the form's own byte strings rather than the displayed text, so call sign bytes
            // that are not valid UTF-8 are compared exactly; rfind at 0 is a prefix test, e.g. "1:
            // KAL17:   Az=" for the blank-padded "KAL17   ".
            QVERIFY2(session.form->TrackLines()[i].rfind(std::to_string(i + 1) + ": " + call + ":   Az=", 0) == 0,
                     qPrintable(tracks[i]));
        }
        QVERIFY(KeepsPolling(session, *server));
    }

    void hugeAnswerOfAircraft()
    {
        // 100 MB are about 850,000 vectors: all are listed, and the window
        // goes on.
        std::size_t count = 0;
        Serve(LargeAnswer(kHuge, count));
        WindowSession session(SettingsFor(*server));
        QVERIFY(session.Show());
        // A long fetch limit, so curl can deliver the whole answer.
        session.form->station().fetchTimeoutMs = 60000;
        QElapsedTimer took;
        took.start();

        session.Click("Memo1");

        // The time is only logged, not checked.
        qInfo("%s answer: poll and display took %lld ms", kHugeName.c_str(), static_cast<long long>(took.elapsed()));
        const std::vector<std::string> tracks = session.form->TrackLines();
        // Every vector of the answer must be listed.
        QCOMPARE(tracks.size(), count);
        // The prefix length is the count's digits plus 9 for ": AAA111:"; with 850000 tracks the
        // first 15 characters must read "850000: AAA111:".
        QCOMPARE(tracks.back().substr(0, std::to_string(tracks.size()).size() + 9),
                 std::to_string(tracks.size()) + ": AAA111:");
        QVERIFY(KeepsPolling(session, *server));
    }

    void curlMissing()
    {
        Serve(AnswerJson(FourAircraft()));
        WindowSession session(SettingsFor(*server));
        QVERIFY(session.Show());
        QTemporaryDir empty;
        const QByteArray path = qgetenv("PATH");
        // PATH points at an empty folder just for the click, so curl cannot be found; it is
        // restored at once so KeepsPolling can start curl again.
        qputenv("PATH", empty.path().toLocal8Bit());
        session.Click("Memo1");
        qputenv("PATH", path);

        QCOMPARE(session.Lines("Memo1").size(), 2);
        QCOMPARE(session.Lines("Memo1")[1], QString::fromLatin1(kConnectionError));
        QVERIFY(session.Lines("Memo2").isEmpty());
        // No request reached the server.
        QVERIFY(server->Targets().empty());
        QVERIFY(KeepsPolling(session, *server));
    }

    void curlHanging()
    {
        // Never makes the server hold the request without answering.
        Serve(AnswerJson(FourAircraft()), 200, HttpFixture::Behaviour::Never);
        WindowSession session(SettingsFor(*server));
        QVERIFY(session.Show());
        // The one-second limit is what ends the fetch.
        session.form->station().fetchTimeoutMs = 1000;
        // The window goes on handling its events while curl hangs.
        int ticks = 0;
        QTimer clock;
        connect(&clock, &QTimer::timeout, this, [&] { ++ticks; });
        // A 50 ms clock in this thread counts ticks while curl hangs.
        clock.start(50);
        QElapsedTimer took;
        took.start();

        session.Click("Memo1");

        // The click lasts at least the one-second limit and ends well before 10 s.
        QVERIFY(took.elapsed() >= 1000 && took.elapsed() < 10000);
        // One second allows about 20 ticks at 50 ms; at least 10 shows events kept running during
        // the fetch.
        QVERIFY(ticks >= 10);
        QCOMPARE(session.Lines("Memo1").size(), 2);
        QCOMPARE(session.Lines("Memo1")[1], QString::fromLatin1(kConnectionError));
        // The hung curl has been ended and reaped.
        QVERIFY(CurlChild() == 0);
        QVERIFY(KeepsPolling(session, *server));
    }

    void curlKilled()
    {
        HttpFixture::Reply slow;
        slow.body = AnswerJson(FourAircraft());
        slow.behaviour = HttpFixture::Behaviour::Slowly;
        // Small pieces with pauses keep the answer arriving, so curl is still running when the
        // killer fires at 400 ms; the check on killed confirms it was.
        slow.pieceSize = 150;
        slow.pause = std::chrono::milliseconds(150);
        server->Serve(kStatesPath, slow);
        WindowSession session(SettingsFor(*server));
        QVERIFY(session.Show());
        pid_t killed = 0;
        QTimer killer;
        killer.setSingleShot(true);
        // Fires once inside the event loop of the click's fetch; SIGKILL cannot be caught, so curl
        // ends without the rest of the answer.
        connect(&killer, &QTimer::timeout, this, [&] {
            killed = CurlChild();
            if (killed != 0)
                ::kill(killed, SIGKILL);
        });
        killer.start(400);

        session.Click("Memo1");

        QVERIFY(killed != 0);
        // What came before the kill is read like any cut-off answer: the
        // vectors that arrived whole are listed.
        QVERIFY(session.Lines("Memo2").size() < 4);
        QVERIFY(KeepsPolling(session, *server));
    }

    void settingsFiles_data()
    {
        QTest::addColumn<QByteArray>("before"); // what precedes the sound section
        // 1 MiB of pseudo-random bytes from seed 7.
        QTest::newRow("binary") << QByteArray::fromStdString(Bytes(1u << 20, 7));
        QTest::newRow((kHugeName + " of comment lines").c_str())
            << QByteArray::fromStdString([] {
                   std::string text;
                   // Each line is 100 bytes (2 + 97 + 1), so 100 MB make 1,048,576 comment lines.
                   const std::string line = "; " + std::string(97, 'c') + "\n";
                   text.reserve(kHuge);
                   while (text.size() < kHuge)
                       text += line;
                   return text;
               }());
        // One line of kHuge bytes; the newline added in settingsFiles ends it.
        QTest::newRow(("one " + kHugeName + " line").c_str()) << QByteArray(static_cast<qsizetype>(kHuge), 'z');
    }

    void settingsFiles()
    {
        QFETCH(QByteArray, before);
        // 64 pseudo-random bytes as the latitude, with CR and LF replaced so the value stays on
        // its own line.
        std::string latitude = Bytes(64, 3);
        for (char& c : latitude)
            c = c == '\n' || c == '\r' ? 'x' : c;
        const std::string settings = before.toStdString() + "\n" + SettingsFor(*server) + "Qth_Lat=" + latitude +
                                     "\r\nScP=" + std::string("\xFF\xFE\0\x01", 4) + "\r\n";
        Serve(AnswerJson(FourAircraft()));
        QElapsedTimer took;
        took.start();
        WindowSession session(settings);
        // Only logged.
        qInfo("reading took %lld ms", static_cast<long long>(took.elapsed()));
        QVERIFY(session.Show());
        // The bad values are reported, the good ones taken.
        QCOMPARE(session.Child<QLabel>("StatusPanel0")->text(), QStringLiteral("ScatterPoint Locator Error!"));
        // The query base from the sound section is still taken.
        QCOMPARE(session.state().QueryBase, server->BaseUrl() + kStatesPath + "?");
        QCOMPARE(session.state().ScatterLocator.size(), std::size_t{4});

        session.Click("Memo1");
        QVERIFY(KeepsPolling(session, *server));

        // Closing writes the six keys into the same file, everything else kept.
        session.Click("Memo1");
        took.restart();
        // close returns true only once the settings have been written.
        QVERIFY(session.form->close());
        qInfo("writing took %lld ms", static_cast<long long>(took.elapsed()));
        QFile written(session.Path("Avistrel.ini"));
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray text = written.readAll();
        // The junk ahead of the section is written back unchanged.
        QVERIFY(text.startsWith(before));
        // The expected latitude goes through the same helpers, BoundedText<10>, ParseReal and
        // StoredNumberText with 4 decimals, so the check holds whatever number the random bytes
        // give.
        const std::string stored = StoredNumberText(ParseReal(BoundedText<10>(latitude)).value, 4).str();
        // In the written file the key is framed by CR LF line ends.
        QVERIFY(text.contains(QByteArray::fromStdString("\r\nQth_Lat=" + stored + "\r\n")));
    }

    void settingsFileIsADirectory()
    {
        WindowSession session;
        // A folder with the settings file's name takes the file's place; the form is then rebuilt
        // so it reads its settings with the folder in the way.
        QVERIFY(QDir(session.Path(".")).mkdir(kSettingsFileName));
        session.form.reset();
        session.form = std::make_unique<TForm1>(session.dde);
        QVERIFY(session.Show());
        // Read as missing: the defaults, no message.
        QCOMPARE(session.state().QueryBase, std::string(kDefaultQueryBase));
        QCOMPARE(session.Child<QLineEdit>("Edit1")->text(), QStringLiteral("46.0"));
        QVERIFY(session.Child<QLabel>("StatusPanel0")->text().isEmpty());
        // Never polled here: the default address is the real service.
        session.state().QueryBase = server->BaseUrl() + kStatesPath + "?";
        Serve(AnswerJson(FourAircraft()));
        session.Click("Memo1");
        QVERIFY(KeepsPolling(session, *server));
        // Closing cannot write: the error box, and the window stays open.
        QString boxText;
        // close shows its error box modally; this timer, running inside that box's event loop,
        // records the text and accepts the box so close can return.
        QTimer boxCloser;
        connect(&boxCloser, &QTimer::timeout, this, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                boxText = box->text();
                box->accept();
            }
        });
        boxCloser.start(20);
        // close returns false and the window stays up.
        QVERIFY(!session.form->close());
        QCOMPARE(boxText, "Unable to write to " + QDir::currentPath() + "/" + kSettingsFileName);
        QVERIFY(session.form->isVisible());
    }

    void pokeOfTenMegabytes()
    {
        Serve(AnswerJson(FourAircraft()));
        WindowSession session(SettingsFor(*server));
        QVERIFY(session.Show());
        session.Click("Memo1");
        // Waits, with events running, until the DDE endpoint has started serving.
        QTRY_COMPARE(session.dde.state(), DdeEndpoint::State::Serving);
        auto poke = [&](const QByteArray& data) {
            QDBusMessage call = QDBusMessage::createMethodCall(QString::fromStdString(session.dde.BusName()),
                                                               QLatin1String(kDdeTopicPath),
                                                               QLatin1String(kDdeInterface), QStringLiteral("Poke"));
            // The arguments are the item name, the unsigned value 1 and the payload.
            call << QStringLiteral("VOK_SERVER") << 1u << data;
            // Served by this thread: wait for the reply with events going on.
            return QDBusConnection::sessionBus().call(call, QDBus::BlockWithGui, 60000);
        };
        // Item data before the pokes, to show that a refused poke leaves it alone.
        const std::string held = session.dde.ItemData();

        // 10 << 20 is 10,485,760 bytes; refused with the not-processed error.
        const QDBusMessage refused = poke(QByteArray(10 << 20, 'p'));
        QCOMPARE(refused.type(), QDBusMessage::ErrorMessage);
        QCOMPARE(refused.errorName(), QLatin1String(kDdeNotProcessed));
        QCOMPARE(session.dde.ItemData(), held);
        // Ten megabytes of nothing but CR are refused as well.
        const QDBusMessage lineEnds = poke(QByteArray(10 << 20, '\r'));
        QCOMPARE(lineEnds.errorName(), QLatin1String(kDdeNotProcessed));

        // A poke of sane size is taken, and the next poll publishes over it.
        QCOMPARE(poke("poked\r\n").type(), QDBusMessage::ReplyMessage);
        // The line end is stripped from what is published.
        QCOMPARE(session.Published(), std::string("poked"));
        // Choosing track 2 in Edit7 and pressing Enter publishes BBB222's data over the poked
        // text.
        session.Child<QLineEdit>("Edit7")->setText("2");
        QTest::keyClick(session.Child("Edit7"), Qt::Key_Return);
        QVERIFY(session.Published().rfind("BBB222/", 0) == 0);
        QVERIFY(KeepsPolling(session, *server));
    }
};

// Creates the QApplication and runs the private slots in declaration order, each data row as its
// own case.
QTEST_MAIN(BadInputTest)
#include "bad_input_test.moc"
