#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <optional>
#include <string>

#include "aim_rules.h"
#include "rotctld_protocol.h"
#include "rotator_options.h"

class QTcpSocket;
class QTimer;

// Steers a rotator through hamlib's rotctld over TCP, and never waits: the
// socket and the timers report through signals, so a slow or broken daemon
// holds up neither the window nor a poll nor the DDE endpoint.
//
// At most one command is outstanding. A target that arrives meanwhile waits
// in a single slot, and a newer target replaces it. While connected the
// position is read once a second. A connection that fails or breaks is tried
// again after 5 s, and after 30 s once it has been failing for a minute.
//
// The state, one signal and a status text with the reason tell the operator
// what holds; the status text is UTF-8.
class RotatorClient : public QObject {
    Q_OBJECT
public:
    enum class State {
        Off,          // no address set, or switched off
        BadSettings,  // a setting cannot be used; nothing is tried
        Connecting,   // the first connection is being made (retries keep the failure shown)
        Ready,        // connected; commands flow
        NotReachable, // refused, lost or closed; the next try is due
        Faulty,       // the daemon answered wrongly or not at all; the next try is due
    };
    Q_ENUM(State)

    enum class Command { SetPosition, GetPosition, Stop };
    Q_ENUM(Command)

    // Waits in milliseconds; tests shorten them.
    struct Timing {
        int replyMs = 15000;     // one command's answer; longer means no answer
        int connectMs = 10000;   // a connection attempt
        int pollMs = 1000;       // position reads while connected
        int retryMs = 5000;      // the next try after a failure ...
        int slowRetryMs = 30000; // ... and once it has failed this long:
        int slowAfterMs = 60000;
    };

    explicit RotatorClient(QObject* parent = nullptr);
    RotatorClient(const Timing& timing, QObject* parent = nullptr);
    // Says "q" to a connected daemon.
    ~RotatorClient() override;

    // Takes new settings. A new address closes the old connection (with "q")
    // and connects to the new one; new limits apply to the next target.
    void Configure(const RotatorOptions& options);
    // The operator switched the rotator off: "S" and "q" to a connected
    // daemon, then off until the next Configure.
    void SwitchOff();

    // A published aircraft: its azimuth and elevation, as published. Goes
    // out under the limits and the step rule.
    void AimAt(double azimuth, double elevation);
    // The reset value: nothing more is sent, the antenna stays where it is.
    void Hold();

    State state() const { return state_; }
    // "Rotator: → 123.4° / 5.2°, at 120.1° / 4.8°" and the like: short,
    // for the panel.
    const std::string& StatusText() const { return statusText_; }
    // The status text with the reason and what comes next, for a screen
    // reader or a tooltip.
    const std::string& FullText() const { return fullText_; }

    // The direction last commanded or about to be; the antenna's own
    // position as last read.
    std::optional<Aim> Commanded() const { return pending_ ? pending_ : lastSent_; }
    std::optional<Aim> Position() const { return position_; }
    bool Holding() const { return holding_; }
    // The wait before the next connection attempt, while one is due.
    int NextRetryMs() const { return nextRetryMs_; }

signals:
    // The state or the status text changed.
    void StatusChanged();
    // A command's answer arrived: the RPRT code (0 also for a position read).
    void Answered(RotatorClient::Command command, int code);

private:
    struct Request {
        Command command;
        std::string text;
        ReplyCollector reply;
        QElapsedTimer started;
    };

    void Connect();
    void OnConnected();
    void OnReadyRead();
    void OnSocketError();
    void OnDisconnected();
    void OnReplyTimeout();
    void OnConnectTimeout();
    void Pump();
    void Send(Command command, std::string text);
    void Finish();
    void Fail(State state, const std::string& reason);
    void CloseSocket(bool stop);
    void DropSocket();
    void ScheduleRetry();
    void SetState(State state, std::string reason = {});
    void UpdateStatus();
    std::string Where() const;

    Timing timing_;
    RotatorOptions options_;
    QTcpSocket* socket_ = nullptr;
    QTimer* replyTimer_;
    QTimer* connectTimer_;
    QTimer* pollTimer_;
    QTimer* retryTimer_;
    QElapsedTimer failingSince_; // valid while connections keep failing
    LineReader reader_;
    std::optional<Request> inFlight_;
    std::optional<Aim> pending_;  // the newest target not yet sent
    std::optional<Aim> lastSent_; // the last "P" written
    std::optional<Aim> position_; // the last "p" answer
    bool pollDue_ = false;
    bool holding_ = false;
    bool lastSentRefused_ = false;
    // The last RPRT -n of each kind of command, until one succeeds.
    std::string setError_;
    std::string getError_;
    State state_ = State::Off;
    State shownState_ = State::Off;
    std::string reason_;
    int nextRetryMs_ = 0;
    std::string statusText_;
    std::string fullText_;
};
