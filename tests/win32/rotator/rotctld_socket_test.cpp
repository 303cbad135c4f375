// The Winsock connection under the rotator's session and position test:
// its error texts, a scripted daemon on loopback (IPv4 and IPv6), and the
// real rotctld -m 1 whose port the calling script passes in
// AVISTREL_ROTCTLD_PORT.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "allocation_count.h"
#include "position_probe.h"
#include "rotator_options.h"
#include "rotator_session.h"
#include "rotctld_socket_win32.h"
#include "socket_error_text.h"
#include "timer_window.h"

namespace {

// Runs the thread's messages, as the window's loop does, until `done` or
// `ms` have passed; whether `done` came true.
bool PumpUntil(const std::function<bool()>& done, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(std::min<long long>(left.count(), 50)),
                                  QS_ALLINPUT);
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    return true;
}

class Winsock {
public:
    Winsock() { WSAStartup(MAKEWORD(2, 2), &data_); }
    ~Winsock() { WSACleanup(); }

private:
    WSADATA data_{};
};

// A daemon the test scripts, on a thread of its own with blocking sockets:
// one connection, each received line answered by `answer` (nullopt closes
// the connection), every byte recorded.
class ScriptedDaemon {
public:
    using Answer = std::function<std::optional<std::string>(const std::string& line)>;

    ScriptedDaemon(int family, Answer answer) : answer_(std::move(answer))
    {
        listener_ = socket(family, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_storage address{};
        int length = 0;
        if (family == AF_INET6) {
            auto& in6 = reinterpret_cast<sockaddr_in6&>(address);
            in6.sin6_family = AF_INET6;
            in6.sin6_addr = in6addr_loopback;
            length = sizeof in6;
        } else {
            auto& in = reinterpret_cast<sockaddr_in&>(address);
            in.sin_family = AF_INET;
            in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            length = sizeof in;
        }
        if (listener_ == INVALID_SOCKET || bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            listen(listener_, 1) != 0)
            return;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(address).sin6_port
                                         : reinterpret_cast<sockaddr_in&>(address).sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~ScriptedDaemon()
    {
        closesocket(listener_);
        if (const SOCKET client = client_.exchange(INVALID_SOCKET); client != INVALID_SOCKET)
            closesocket(client);
        if (thread_.joinable())
            thread_.join();
    }

    int Port() const { return port_; }
    std::string Received() const
    {
        std::lock_guard lock(mutex_);
        return received_;
    }
    // The client closed its side.
    bool Ended() const { return ended_; }

private:
    void Serve()
    {
        const SOCKET client = accept(listener_, nullptr, nullptr);
        if (client == INVALID_SOCKET)
            return;
        client_ = client;
        std::string line;
        char buffer[512];
        for (;;) {
            const int got = recv(client, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            {
                std::lock_guard lock(mutex_);
                received_.append(buffer, static_cast<std::size_t>(got));
            }
            for (int i = 0; i < got; ++i) {
                if (buffer[i] != '\n') {
                    line += buffer[i];
                    continue;
                }
                const std::optional<std::string> reply = answer_(line);
                line.clear();
                if (!reply) {
                    if (const SOCKET own = client_.exchange(INVALID_SOCKET); own != INVALID_SOCKET)
                        closesocket(own);
                    return;
                }
                send(client, reply->data(), static_cast<int>(reply->size()), 0);
            }
        }
        ended_ = true;
    }

    Answer answer_;
    SOCKET listener_ = INVALID_SOCKET;
    std::atomic<SOCKET> client_{INVALID_SOCKET};
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::string received_;
    std::atomic<bool> ended_{false};
};

// The dummy rotator's answers, at once; "q" is left for the client to
// close on, so that the test sees its side end.
std::optional<std::string> DummyAnswer(const std::string& line)
{
    if (line == "p")
        return std::string("10.000000\n20.000000\n");
    if (line == "q")
        return std::string();
    return std::string("RPRT 0\n");
}

// A port on loopback that nothing listens on.
int ClosedPort()
{
    const SOCKET probe = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    bind(probe, reinterpret_cast<sockaddr*>(&address), length);
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    closesocket(probe);
    return ntohs(address.sin_port);
}

RotatorOptions Options(const std::string& address, const std::string& step = "1.0")
{
    RotatorSettings settings;
    settings.address = address;
    settings.step = step;
    return ReadRotatorOptions(settings);
}

// The session as the window runs it: the socket, one timer at NextDue.
struct Rig {
    explicit Rig(const RotatorSession::Timing& timing = {}) : session(socket, timing)
    {
        socket.ReportTo(session);
        session.onDueChanged = [this](std::optional<RotatorTime> due) { Arm(due); };
        session.onAnswered = [this](RotatorSession::Command command, int code) {
            if (command == RotatorSession::Command::SetPosition)
                setAnswers.push_back(code);
        };
    }
    void Arm(std::optional<RotatorTime> due)
    {
        timers.ArmAt(1, due, [this] {
            session.Tick();
            Arm(session.NextDue());
        });
    }

    TimerWindow timers;
    RotctldSocketWin32 socket;
    RotatorSession session;
    std::vector<int> setAnswers;
};

using State = RotatorSession::State;

class RotctldSocketTest : public testing::Test {
    Winsock winsock_;
};

TEST(SocketErrorTextTest, NamesTheErrorsAsTheLinuxProgramDoes)
{
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {WSAECONNREFUSED, "connection refused"},
        {WSAHOST_NOT_FOUND, "host not found"},
        {WSANO_DATA, "host not found"},
        {WSATRY_AGAIN, "host not found"},
        {WSAECONNRESET, "the daemon closed the connection"},
        {WSAECONNABORTED, "the daemon closed the connection"},
        {WSAENETUNREACH, "network unreachable"},
        {WSAEHOSTUNREACH, "network unreachable"},
        {WSAETIMEDOUT, "connection timed out"},
        {WSAEACCES, "socket error 10013"},
    };
    for (const auto& each : cases)
        EXPECT_EQ(SocketErrorText(each.code), each.text) << each.code;
}

TEST_F(RotctldSocketTest, FailuresReachTheStatusWithTheirReason)
{
    const std::string unresolvable = std::string(40, 'a') + ".invalid";
    const struct {
        std::string address;
        std::string reason;
    } cases[] = {
        {"127.0.0.1:" + std::to_string(ClosedPort()), "connection refused"},
        {unresolvable + ":4533", "host not found"},
    };
    for (const auto& each : cases) {
        Rig rig;
        rig.session.Configure(Options(each.address));
        ASSERT_TRUE(PumpUntil([&] { return rig.session.state() == State::NotReachable; }, 20000)) << each.address;
        EXPECT_NE(rig.session.FullText().find(": " + each.reason + ";"), std::string::npos)
            << rig.session.FullText();
    }
}

TEST_F(RotctldSocketTest, TalksToADaemonOnIpv4AndIpv6AndSaysGoodbye)
{
    for (const int family : {AF_INET, AF_INET6}) {
        ScriptedDaemon daemon(family, DummyAnswer);
        ASSERT_NE(daemon.Port(), 0) << family;
        const std::string host = family == AF_INET6 ? "[::1]" : "127.0.0.1";
        Rig rig;
        rig.session.Configure(Options(host + ":" + std::to_string(daemon.Port())));
        ASSERT_TRUE(PumpUntil([&] { return rig.session.state() == State::Ready; }, 5000)) << rig.session.FullText();
        rig.session.AimAt(123.4, 20.5);
        ASSERT_TRUE(PumpUntil([&] { return !rig.setAnswers.empty() && rig.session.Position(); }, 5000));
        EXPECT_EQ(rig.setAnswers.front(), 0);
        EXPECT_DOUBLE_EQ(rig.session.Position()->azimuth, 10.0);
        // Off: stop, quit, and the connection is closed from this side.
        rig.session.SwitchOff();
        ASSERT_TRUE(PumpUntil([&] { return daemon.Ended(); }, 3000)) << daemon.Received();
        const std::string received = daemon.Received();
        EXPECT_NE(received.find("P 123.40 20.50\n"), std::string::npos) << received;
        EXPECT_EQ(received.substr(received.size() - 4), "S\nq\n") << received;
    }
}

TEST_F(RotctldSocketTest, AFaultyOrClosingDaemonIsShownAsSuch)
{
    const struct {
        const char* name;
        ScriptedDaemon::Answer answer;
        State state;
        std::string reason;
    } cases[] = {
        {"garbage", [](const std::string&) { return std::optional<std::string>("garbage\n"); }, State::Faulty,
         "\"garbage\" is no answer to"},
        {"closes", [](const std::string&) { return std::optional<std::string>(); }, State::NotReachable,
         "the daemon closed the connection"},
    };
    for (const auto& each : cases) {
        ScriptedDaemon daemon(AF_INET, each.answer);
        Rig rig;
        rig.session.Configure(Options("127.0.0.1:" + std::to_string(daemon.Port())));
        ASSERT_TRUE(PumpUntil([&] { return rig.session.state() == each.state; }, 5000))
            << each.name << ": " << rig.session.FullText();
        EXPECT_NE(rig.session.FullText().find(each.reason), std::string::npos) << rig.session.FullText();
    }
}

// What a connection reports, as it came.
struct Recorder : RotatorConnectionEvents {
    void OnConnected() override { ++connected; }
    void OnReceived(std::string_view bytes) override { received.append(bytes); }
    void OnError(const std::string& reason) override { errors += reason + ";"; }
    void OnClosed() override { ++closed; }

    int connected = 0;
    int closed = 0;
    std::string received;
    std::string errors;
};

// The address changed while the old connection's last messages still wait
// in the queue: the new socket, which may well have the old one's handle
// value, takes none of them.
TEST_F(RotctldSocketTest, AClosedSocketsQueuedMessagesDoNotReachTheNextOne)
{
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ScriptedDaemon closing(AF_INET, [](const std::string&) { return std::optional<std::string>(); });
        ScriptedDaemon next(AF_INET, DummyAnswer);
        Recorder events;
        RotctldSocketWin32 socket;
        socket.ReportTo(events);
        socket.Open("127.0.0.1", closing.Port());
        ASSERT_TRUE(PumpUntil([&] { return events.connected == 1; }, 5000)) << events.errors;
        // The daemon reads the line and closes; what that tells waits in
        // the queue, unread.
        socket.Write("p\n");
        Sleep(300);
        // Every free handle value taken: the system gives a new socket the
        // lowest free value (wine) or the one freed last (Windows), so
        // either way the next socket has the closed one's.
        std::vector<HANDLE> taken(600);
        for (HANDLE& handle : taken)
            handle = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        socket.Open("127.0.0.1", next.Port());
        for (HANDLE handle : taken)
            CloseHandle(handle);
        ASSERT_TRUE(PumpUntil([&] { return events.connected == 2 || !events.errors.empty() || events.closed; }, 5000));
        PumpUntil([] { return false; }, 300);
        EXPECT_EQ(events.errors, "");
        EXPECT_EQ(events.closed, 0);
        ASSERT_EQ(events.connected, 2);
        socket.Write("p\n");
        EXPECT_TRUE(PumpUntil([&] { return events.received == "10.000000\n20.000000\n"; }, 5000)) << events.received;
    }
}

// A host name's lookup whose answer is still queued when the socket goes:
// nothing of it stays behind.
TEST_F(RotctldSocketTest, ALookupAnsweredAfterTheSocketWentIsFreed)
{
    const std::string unresolvable = std::string(40, 'b') + ".invalid";
    // Nothing else waits in the queue.
    PumpUntil([] { return false; }, 100);
    const long long before = LiveAllocations();
    {
        Recorder events;
        RotctldSocketWin32 socket;
        socket.ReportTo(events);
        socket.Open(unresolvable, 4533);
        for (int i = 0; i < 400 && HIWORD(GetQueueStatus(QS_POSTMESSAGE)) == 0; ++i)
            Sleep(50);
        ASSERT_NE(HIWORD(GetQueueStatus(QS_POSTMESSAGE)), 0) << "the lookup's answer never came";
    }
    // The lookup's thread ends on its own.
    for (int i = 0; i < 100 && LiveAllocations() != before; ++i)
        Sleep(50);
    EXPECT_EQ(LiveAllocations(), before);
}

// hamlib's own daemon: the target goes out and the dummy turns towards it;
// the dialog's test reads the position on a connection of its own.
TEST_F(RotctldSocketTest, SteersTheRealRotctld)
{
    const char* port = std::getenv("AVISTREL_ROTCTLD_PORT");
    ASSERT_NE(port, nullptr) << "run by rotctld_scenarios.sh, which starts rotctld -m 1";
    const std::string address = std::string("127.0.0.1:") + port;
    Rig rig;
    rig.session.Configure(Options(address));
    ASSERT_TRUE(PumpUntil([&] { return rig.session.state() == State::Ready; }, 10000)) << rig.session.FullText();
    rig.session.AimAt(123.4, 20.5);
    ASSERT_TRUE(PumpUntil([&] { return !rig.setAnswers.empty(); }, 5000)) << rig.session.FullText();
    EXPECT_EQ(rig.setAnswers.front(), 0) << rig.session.FullText();
    // The dummy moves a few degrees a second; the reads once a second show it.
    ASSERT_TRUE(PumpUntil([&] { return rig.session.Position() && rig.session.Position()->azimuth > 5; }, 8000))
        << rig.session.FullText();
    EXPECT_EQ(rig.session.StatusText().rfind("Rotator: \xE2\x86\x92 123.4\xC2\xB0 / 20.5\xC2\xB0, at ", 0), 0u)
        << rig.session.StatusText();

    RotctldSocketWin32 probeSocket;
    PositionProbe probe(probeSocket);
    probeSocket.ReportTo(probe);
    std::optional<std::pair<bool, std::string>> result;
    probe.onFinished = [&](bool ok, const std::string& text) { result.emplace(ok, text); };
    probe.Start(ParseRotatorAddress(address));
    ASSERT_TRUE(PumpUntil([&] { return result.has_value(); }, 6000));
    EXPECT_TRUE(result->first) << result->second;
    EXPECT_EQ(result->second.rfind("at ", 0), 0u) << result->second;
}

} // namespace
