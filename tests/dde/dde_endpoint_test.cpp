// The endpoint as clients in other processes see it, on the session bus that
// the test run provides (dbus-run-session).
#include <gtest/gtest.h>

#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "bus_clients.h"
#include "dde_endpoint.h"
#include "dde_item.h"

namespace {

// Test processes run side by side on one bus: every endpoint gets a name of
// its own.
std::string UniqueService(const char* tag)
{
    // The pid keeps test processes apart and the counter keeps endpoints of one process apart: the
    // third call with "e2e" in process 4711 gives "AvistrelTest_e2e_4711_3".
    static int counter = 0;
    return std::string("AvistrelTest_") + tag + "_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
}

// As stored, the item is this text, CR LF and a zero byte: 21 + 2 + 1 = 24 bytes, the length the
// ItemData checks use.
const char* const kValue = "ABC123/123.4/2.5/45.6";

class DdeEndpointTest : public ::testing::Test {
protected:
    // Each test gets a fresh endpoint under its own name; a setup that does not reach Serving
    // stops the test and prints the endpoint's status text.
    void SetUp() override
    {
        endpoint = std::make_unique<DdeEndpoint>(UniqueService("e2e"));
        endpoint->Start();
        ASSERT_EQ(endpoint->state(), DdeEndpoint::State::Serving) << endpoint->StatusText();
        bus = endpoint->BusName();
    }

    void Publish(const std::string& text) { endpoint->SetItemText(text); }

    std::unique_ptr<DdeEndpoint> endpoint;
    std::string bus;
};

TEST_F(DdeEndpointTest, RequestBeforeAnyPublicationGivesCrLfNul)
{
    // gdbus writes an array of bytes that ends in its only zero byte as b'...'
    // without that byte; any other array would be written byte by byte.
    EXPECT_EQ(GdbusRequest(bus), "(b'\\r\\n',)\n");
}

TEST_F(DdeEndpointTest, RequestGivesTheLatestPublicationByteExact)
{
    Publish(kValue);
    EXPECT_EQ(GdbusRequest(bus), "(b'ABC123/123.4/2.5/45.6\\r\\n',)\n");
    // The shorter reset value replaces the whole earlier text, with nothing of the longer one
    // left.
    Publish("---/---/---/---");
    EXPECT_EQ(GdbusRequest(bus), "(b'---/---/---/---\\r\\n',)\n");
}

TEST_F(DdeEndpointTest, TopicIsServedInAnyLetterCase)
{
    // Paths are matched in any letter case, while item names are not, as the refusals below show.
    Publish(kValue);
    for (const char* path : {"/vok_data", "/Vok_Data"})
        EXPECT_EQ(GdbusRequest(bus, path), "(b'ABC123/123.4/2.5/45.6\\r\\n',)\n") << path;

    // Introspection on the lower-case path must describe the same interface, since gdbus looks
    // argument types up through it.
    const ClientRun introspection = RunClient(
        "gdbus", {"introspect", "--session", "--dest", QString::fromStdString(bus), "--object-path", "/vok_data"});
    EXPECT_NE(introspection.out.find("interface dde.Conversation"), std::string::npos) << introspection.out;
    EXPECT_NE(introspection.out.find("Advise(s item,"), std::string::npos) << introspection.out;
}

TEST_F(DdeEndpointTest, EveryPublicationSendsOneAdvise)
{
    GdbusMonitor watcher(bus);
    // Probes published while gdbus was still subscribing are left out of Signals, so the list
    // below holds only this test's publications.
    ASSERT_TRUE(watcher.Sync([this](const std::string& v) { Publish(v); }));

    Publish(kValue);
    Publish(kValue); // the same text again is announced again
    Publish("---/---/---/---");
    Publish("end");
    // Waiting for the last Advise makes sure all four have arrived before the list is compared.
    ASSERT_TRUE(watcher.WaitForLast(AdviseLine("end")));
    EXPECT_EQ(watcher.Signals(),
              QStringList({AdviseLine(kValue), AdviseLine(kValue), AdviseLine("---/---/---/---"), AdviseLine("end")}));
}

TEST_F(DdeEndpointTest, PokeReplacesTheLinesUntilTheNextPublication)
{
    GdbusMonitor watcher(bus);
    ASSERT_TRUE(watcher.Sync([this](const std::string& v) { Publish(v); }));
    Publish(kValue);

    // The poked data has a bare CR and a bare LF; each becomes CR LF, so ItemData is 7 bytes: x,
    // CR, LF, y, CR, LF and a zero.
    const ClientRun poke = GdbusCall(bus, "/VOK_DATA", "Poke", {"VOK_SERVER", "1", "b'x\\ry\\n'"});
    ASSERT_EQ(poke.exitCode, 0) << poke.err;
    // gdbus prints "()" for a reply that carries no values.
    EXPECT_EQ(poke.out, "()\n");
    EXPECT_EQ(GdbusRequest(bus), "(b'x\\r\\ny\\r\\n',)\n");
    EXPECT_EQ(endpoint->ItemData(), std::string("x\r\ny\r\n", 7));

    // A publication replaces the poked lines again, both for Request and for watchers.
    Publish(kValue);
    EXPECT_EQ(GdbusRequest(bus), "(b'ABC123/123.4/2.5/45.6\\r\\n',)\n");
    ASSERT_TRUE(watcher.WaitForLast(AdviseLine(kValue)));
    // The poke itself is announced with one Advise, carrying the stored CR LF form.
    EXPECT_EQ(watcher.Signals(),
              QStringList({AdviseLine(kValue),
                           "/VOK_DATA: dde.Conversation.Advise ('VOK_SERVER', uint32 1, b'x\\r\\ny\\r\\n')",
                           AdviseLine(kValue)}));
}

TEST_F(DdeEndpointTest, ExecuteIsAcknowledgedAndIgnored)
{
    Publish(kValue);
    // A command text is answered with an empty reply and leaves the item as it was.
    const ClientRun execute = GdbusCall(bus, "/VOK_DATA", "Execute", {"b'[Quit()]'"});
    EXPECT_EQ(execute.exitCode, 0) << execute.err;
    EXPECT_EQ(execute.out, "()\n");
    EXPECT_EQ(GdbusRequest(bus), "(b'ABC123/123.4/2.5/45.6\\r\\n',)\n");
}

struct Refusal {
    QString path;
    QString method;
    QStringList args;
    const char* error;
};

TEST_F(DdeEndpointTest, OtherItemsFormatsAndPathsAreRefused)
{
    // Refused: any format but 1, any item name but exactly VOK_SERVER (letter case counts), and
    // any path that is not the topic, including one below it or the root.
    const Refusal cases[] = {
        {"/VOK_DATA", "Request", {"VOK_SERVER", "13"}, "dde.Error.NotProcessed"}, // CF_UNICODETEXT
        {"/VOK_DATA", "Request", {"VOK_SERVER", "0"}, "dde.Error.NotProcessed"},
        {"/VOK_DATA", "Request", {"vok_server", "1"}, "dde.Error.NotProcessed"},
        {"/VOK_DATA", "Request", {"OTHER", "1"}, "dde.Error.NotProcessed"},
        {"/VOK_DATA", "Request", {"", "1"}, "dde.Error.NotProcessed"},
        {"/VOK_DATA", "Poke", {"VOK_SERVER", "13", "b'x'"}, "dde.Error.NotProcessed"},
        {"/VOK_DATA", "Poke", {"Vok_Server", "1", "b'x'"}, "dde.Error.NotProcessed"},
        {"/OTHER", "Request", {"VOK_SERVER", "1"}, "org.freedesktop.DBus.Error.UnknownObject"},
        {"/VOK_DATA/x", "Request", {"VOK_SERVER", "1"}, "org.freedesktop.DBus.Error.UnknownObject"},
        {"/", "Request", {"VOK_SERVER", "1"}, "org.freedesktop.DBus.Error.UnknownObject"},
        {"/VOK_DATA2", "Poke", {"VOK_SERVER", "1", "b'x'"}, "org.freedesktop.DBus.Error.UnknownObject"},
    };
    // Publishing first lets the last check show that no refused call changed the item.
    Publish(kValue);
    for (const auto& c : cases) {
        const ClientRun run = GdbusCall(bus, c.path, c.method, c.args);
        // gdbus exits non-zero on an error reply and prints its name as "GDBus.Error:name:", the
        // form searched for.
        EXPECT_NE(run.exitCode, 0) << c.path.toStdString() << " " << c.args.join(' ').toStdString();
        EXPECT_NE(run.err.find(std::string("GDBus.Error:") + c.error + ":"), std::string::npos)
            << c.path.toStdString() << " " << c.args.join(' ').toStdString() << ": " << run.err;
    }
    EXPECT_EQ(endpoint->ItemData(), std::string("ABC123/123.4/2.5/45.6\r\n", 24));
}

struct BadCall {
    const char* name;
    QString interface;
    QString member;
    QVariantList args;
    const char* error;
};

TEST_F(DdeEndpointTest, MalformedCallsGetAnErrorAndChangeNothing)
{
    const QByteArray data("x\r\n");
    // Messages gdbus would not build: a signed int32 for the format, a string for the data, an
    // argument missing or extra, a method the endpoint only sends, and a foreign interface.
    const BadCall cases[] = {
        {"no format", "dde.Conversation", "Request", {"VOK_SERVER"}, "org.freedesktop.DBus.Error.InvalidArgs"},
        {"signed format", "dde.Conversation", "Request", {"VOK_SERVER", 1}, "org.freedesktop.DBus.Error.InvalidArgs"},
        {"extra argument", "dde.Conversation", "Request", {"VOK_SERVER", 1u, 1u}, "org.freedesktop.DBus.Error.InvalidArgs"},
        {"text as data", "dde.Conversation", "Poke", {"VOK_SERVER", 1u, "x"}, "org.freedesktop.DBus.Error.InvalidArgs"},
        {"no data", "dde.Conversation", "Poke", {"VOK_SERVER", 1u}, "org.freedesktop.DBus.Error.InvalidArgs"},
        {"text command", "dde.Conversation", "Execute", {"x"}, "org.freedesktop.DBus.Error.InvalidArgs"},
        {"unknown method", "dde.Conversation", "Advise", {"VOK_SERVER", 1u, data}, "org.freedesktop.DBus.Error.UnknownMethod"},
        {"other interface", "org.example.Other", "Poke", {"VOK_SERVER", 1u, data}, "org.freedesktop.DBus.Error.UnknownInterface"},
        {"no interface, unknown", "", "Quit", {}, "org.freedesktop.DBus.Error.UnknownMethod"},
    };
    Publish(kValue);
    for (const auto& c : cases) {
        QDBusMessage call = QDBusMessage::createMethodCall(QString::fromStdString(bus), "/VOK_DATA", c.interface, c.member);
        // setArguments sends each QVariant with its own D-Bus type: 1 as int32, 1u as uint32, a
        // QString as string, a QByteArray as byte array.
        call.setArguments(c.args);
        const QDBusMessage reply = CallFromHere(call);
        EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage) << c.name;
        EXPECT_EQ(reply.errorName().toStdString(), c.error) << c.name << ": " << reply.errorMessage().toStdString();
    }
    // None of the malformed calls reached the item.
    EXPECT_EQ(endpoint->ItemData(), std::string("ABC123/123.4/2.5/45.6\r\n", 24));

    // A call without an interface is served like one on dde.Conversation.
    QDBusMessage request = QDBusMessage::createMethodCall(QString::fromStdString(bus), "/VOK_DATA", "", "Request");
    // Appended with the types the method takes: a string and a uint32.
    request << QString("VOK_SERVER") << 1u;
    const QDBusMessage reply = CallFromHere(request);
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    // The reply's first argument is the stored bytes, the zero byte included.
    EXPECT_EQ(reply.arguments().value(0).toByteArray(), QByteArray("ABC123/123.4/2.5/45.6\r\n", 24));
}

TEST_F(DdeEndpointTest, TenMegabytePokes)
{
    // 10 MiB, 10485760 bytes, sent in one message through this process's own connection.
    const qsizetype size = 10 * 1024 * 1024;
    QByteArray anyBytes(size, 'z');
    for (qsizetype i = 0; i < size; ++i)
        anyBytes[i] = static_cast<char>(i % 255 + 1); // every byte but zero
    QByteArray earlyZero = anyBytes;
    // A zero at index 1000 makes the first 1000 bytes a short text followed by much more data.
    earlyZero[1000] = '\0';

    // Refused pokes: format 13 even with a short text before a zero, 10 MiB of text with no zero
    // byte, and 10 MiB of bare CR; the last case is accepted.
    struct BigPoke {
        const char* name;
        QByteArray data;
        quint32 format;
        // Null when the poke is accepted; otherwise the text that must still be stored after the
        // refusal.
        const char* item; // after the poke
    } cases[] = {
        {"wrong format", earlyZero, 13u, "ABC123/123.4/2.5/45.6\r\n"},
        {"text too long", anyBytes, 1u, "ABC123/123.4/2.5/45.6\r\n"},
        {"all line ends", QByteArray(size, '\r'), 1u, "ABC123/123.4/2.5/45.6\r\n"},
        {"short text, then a zero byte", earlyZero, 1u, nullptr},
    };
    for (const auto& c : cases) {
        // Every case starts from the same publication, so a refused poke must leave exactly it.
        Publish(kValue);
        QDBusMessage poke =
            QDBusMessage::createMethodCall(QString::fromStdString(bus), "/VOK_DATA", "dde.Conversation", "Poke");
        poke << QString("VOK_SERVER") << c.format << c.data;
        const QDBusMessage reply = CallFromHere(poke);
        if (c.item) {
            EXPECT_EQ(reply.errorName(), "dde.Error.NotProcessed") << c.name;
            // The stored item ends in a zero byte after its text, hence the appended zero.
            EXPECT_EQ(endpoint->ItemData(), std::string(c.item) + '\0') << c.name;
        } else {
            EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << c.name << ": " << reply.errorMessage().toStdString();
            // An accepted poke must store what a DdeItem stores when poked with the 1000 bytes
            // before the zero.
            DdeItem expected;
            expected.Poke(std::string_view(earlyZero.constData(), 1000));
            EXPECT_EQ(endpoint->ItemData(), expected.Data()) << c.name;
        }
    }
}

TEST_F(DdeEndpointTest, ClientThatVanishesMidCallHarmsNothing)
{
    Publish(kValue);
    // This process serves nothing while the client waits, so the client
    // gives up and ends with its call unanswered. Typed arguments: without
    // an answer to its introspection, gdbus cannot look the types up.
    QProcess client;
    // With --timeout 1 the client gives up after one second, long before the 20-second wait runs
    // out.
    client.start("gdbus", {"call", "--session", "--timeout", "1", "--dest", QString::fromStdString(bus), "--object-path",
                           "/VOK_DATA", "--method", "dde.Conversation.Poke", "'VOK_SERVER'", "uint32 1", "b'gone'"});
    ASSERT_TRUE(client.waitForFinished(20000));
    EXPECT_NE(client.exitCode(), 0);
    // gdbus names the timeout in its error text, which tells this failure apart from a refusal.
    EXPECT_NE(client.readAllStandardError().indexOf("Timeout"), -1);

    // Now the poke is served, and its answer goes nowhere.
    EXPECT_EQ(GdbusRequest(bus), "(b'gone\\r\\n',)\n");
    // A later publication still replaces the data of the poke that was served late.
    Publish(kValue);
    EXPECT_EQ(GdbusRequest(bus), "(b'ABC123/123.4/2.5/45.6\\r\\n',)\n");
}

TEST_F(DdeEndpointTest, PublishingNeverWaitsForAFrozenWatcher)
{
    GdbusMonitor watcher(bus);
    ASSERT_TRUE(watcher.Sync([this](const std::string& v) { Publish(v); }));
    // SIGSTOP freezes the monitor so that it stops reading its signals; 2000 publications must
    // still return without waiting on it.
    ASSERT_EQ(kill(static_cast<pid_t>(watcher.pid()), SIGSTOP), 0);
    for (int i = 0; i < 2000; ++i)
        Publish("ABC123/123.4/2.5/" + std::to_string(i));
    // The item already holds the last value, though the frozen watcher has received none of the
    // Advises.
    EXPECT_EQ(GdbusRequest(bus), "(b'ABC123/123.4/2.5/1999\\r\\n',)\n");
    ASSERT_EQ(kill(static_cast<pid_t>(watcher.pid()), SIGCONT), 0);
    ASSERT_TRUE(watcher.WaitForLast(AdviseLine("ABC123/123.4/2.5/1999")));
    // After SIGCONT every Advise arrives and none is dropped: exactly 2000 lines after the sync
    // point.
    EXPECT_EQ(watcher.Signals().size(), 2000);
}

TEST(DdeEndpointName, AnyServiceNameGivesAUsableBusName)
{
    const std::string pid = std::to_string(getpid());
    // Service names that cannot serve as a bus name element as they stand: one beginning with a
    // digit and holding a blank and the byte 0xB0, and one longer than the 255 characters a bus
    // name may have.
    for (const std::string& service : {pid + " Avi\xB0strel", "x" + pid + std::string(300, 'A')}) {
        DdeEndpoint endpoint(service);
        endpoint.Start();
        EXPECT_EQ(endpoint.state(), DdeEndpoint::State::Serving) << endpoint.StatusText();
        // Each endpoint answers on the bus name it reports, whatever it made of the service name;
        // with nothing published, the item is CR LF only.
        EXPECT_EQ(GdbusRequest(endpoint.BusName()), "(b'\\r\\n',)\n");
    }
}

TEST(DdeEndpointQueue, SecondCopyWaitsAndTakesOverWhenTheFirstStops)
{
    const std::string service = UniqueService("queue");
    DdeEndpoint first(service);
    // Two endpoints of one process with the same service name compete for one bus name.
    DdeEndpoint second(service);
    first.Start();
    ASSERT_EQ(first.state(), DdeEndpoint::State::Serving);

    std::vector<DdeEndpoint::State> changes;
    // Recording the signals shows the second copy goes from Waiting to Serving with no other state
    // between.
    QObject::connect(&second, &DdeEndpoint::StateChanged, [&](DdeEndpoint::State s) { changes.push_back(s); });
    second.Start();
    EXPECT_EQ(second.state(), DdeEndpoint::State::Waiting);
    EXPECT_EQ(second.StatusText(), "DDE: waiting for dde." + service + " (another copy holds it)");

    // The waiting copy keeps its own item text while only the holder answers requests on the name.
    first.SetItemText("first");
    second.SetItemText("second");
    EXPECT_EQ(GdbusRequest(first.BusName()), "(b'first\\r\\n',)\n");

    // Stopping releases the name; the bus hands it to the queued copy and tells it asynchronously,
    // hence the wait.
    first.Stop();
    EXPECT_EQ(first.state(), DdeEndpoint::State::Off);
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.state() == DdeEndpoint::State::Serving; }, 20000));
    EXPECT_EQ(changes, (std::vector{DdeEndpoint::State::Waiting, DdeEndpoint::State::Serving}));
    EXPECT_EQ(second.StatusText(), "DDE: serving as dde." + service);
    // The second copy serves the text it was given while it waited.
    EXPECT_EQ(GdbusRequest(second.BusName()), "(b'second\\r\\n',)\n");
}

// The endpoint in a program of its own; it prints its status lines.
class HostProgram {
public:
    // The host program's path comes from the AVISTREL_DDE_HOST macro; the service name is its only
    // argument.
    HostProgram(const std::string& service, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
    {
        process.setProcessEnvironment(env);
        process.start(AVISTREL_DDE_HOST, {QString::fromStdString(service)});
    }
    ~HostProgram()
    {
        process.kill();
        process.waitForFinished();
    }
    std::string NextLine()
    {
        // After 20 seconds without a line, "(no line)" makes the comparison fail with a readable
        // text.
        if (!QTest::qWaitFor([&] { return process.canReadLine(); }, 20000))
            return "(no line)";
        return process.readLine().toStdString();
    }
    QProcess process;
};

TEST(DdeEndpointQueue, SecondCopyTakesOverWhenTheFirstProgramEnds)
{
    const std::string service = UniqueService("host");
    HostProgram first(service);
    ASSERT_EQ(first.NextLine(), "state: DDE: serving as dde." + service + "\n");
    // A "set TEXT" line on the host's standard input publishes TEXT, as the request below shows.
    first.process.write("set from the first copy\n");

    DdeEndpoint second(service);
    second.Start();
    ASSERT_EQ(second.state(), DdeEndpoint::State::Waiting);
    // Polled, because the host reads its input and publishes only after some time; the bus name
    // still leads to the first copy.
    EXPECT_TRUE(QTest::qWaitFor([&] { return GdbusRequest(second.BusName()) == "(b'from the first copy\\r\\n',)\n"; }, 20000));

    // Killing the program drops the name only when the bus notices the closed connection, hence
    // the wait.
    first.process.kill(); // no orderly release: the bus notices the end
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.state() == DdeEndpoint::State::Serving; }, 20000));
    // The new holder serves its own item, still empty, and nothing of the first program's text.
    EXPECT_EQ(GdbusRequest(second.BusName()), "(b'\\r\\n',)\n");
}

TEST(DdeEndpointNoBus, ProgramRunsOnAndSaysTheEndpointIsNotAvailable)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A socket path that does not exist, so connecting to the session bus fails.
    env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/avistrel-test-bus");
    HostProgram host(UniqueService("nobus"), env);
    EXPECT_EQ(host.NextLine(), "state: DDE: not available (no session bus)\n");

    host.process.write("set ABC123/123.4/2.5/45.6\n"); // publishing goes nowhere, harmlessly
    // Closing standard input ends the host; it must exit normally with code 0 although it never
    // had a bus.
    host.process.closeWriteChannel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.process.state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(host.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(host.process.exitCode(), 0);
}

// A bus daemon of the test's own at a fixed address, so that it can be
// ended and started again where the endpoint looks for it.
class PrivateBus {
public:
    // The socket lives in a temporary folder removed with the object, so the address stays the
    // same across restarts.
    PrivateBus() : address_("unix:path=" + dir_.filePath("bus")) { Start(); }
    ~PrivateBus() { Kill(); }

    bool Start()
    {
        // The socket file left by a killed daemon is removed first, so the new daemon can listen
        // at the same path.
        QFile::remove(dir_.filePath("bus"));
        daemon_.start("dbus-daemon", {"--session", "--nofork", "--print-address", "--address=" + address_});
        // The daemon's first printed line, its address, shows that it listens.
        return daemon_.waitForStarted() && QTest::qWaitFor([&] { return daemon_.canReadLine(); }, 20000);
    }
    void Kill()
    {
        daemon_.kill();
        daemon_.waitForFinished();
    }
    QProcessEnvironment Environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DBUS_SESSION_BUS_ADDRESS", address_);
        return env;
    }
    // A Request of the item through this bus, as gdbus prints it.
    std::string Request(const std::string& busName) const
    {
        // gdbus connects to this bus by its address, not to the session bus; only standard output
        // is returned, so a failed call compares as empty.
        return RunClient("gdbus", {"call", "--address", address_, "--dest", QString::fromStdString(busName),
                                   "--object-path", "/VOK_DATA", "--method", "dde.Conversation.Request",
                                   "VOK_SERVER", "1"})
            .out;
    }

private:
    QTemporaryDir dir_;
    QString address_;
    QProcess daemon_;
};

TEST(DdeEndpointBusLoss, SaysSoAndTakesTheNameAgainWhenTheBusIsBack)
{
    PrivateBus bus;
    const std::string service = UniqueService("loss");
    const std::string busName = "dde." + service;
    HostProgram host(service, bus.Environment());
    ASSERT_EQ(host.NextLine(), "state: DDE: serving as " + busName + "\n");
    host.process.write("set kept\n");
    // Polled until the host has read its "set" line and published it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bus.Request(busName) == "(b'kept\\r\\n',)\n"; }, 20000));

    // Killing the daemon cuts the host's connection; the host must go on running and report that
    // it connects again.
    bus.Kill();
    EXPECT_EQ(host.NextLine(), "state: DDE: bus connection lost, connecting again\n");
    EXPECT_EQ(host.process.state(), QProcess::Running);

    // The daemon comes back at the same address, where the host connects again and takes its name
    // back.
    ASSERT_TRUE(bus.Start());
    EXPECT_EQ(host.NextLine(), "state: DDE: serving as " + busName + "\n");
    // The value published before the loss is offered again.
    EXPECT_EQ(bus.Request(busName), "(b'kept\\r\\n',)\n");
}

} // namespace
