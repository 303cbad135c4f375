#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "aim_rules.h"
#include "rotator_connection.h"
#include "rotator_options.h"
#include "rotctld_protocol.h"

// Steers a rotator through hamlib's rotctld, and never waits: the connection
// reports through the On* calls and time passes through Tick, so a slow or
// broken daemon holds up neither the window nor a poll nor the DDE endpoint.
//
// At most one command is outstanding. A target that arrives meanwhile waits
// in a single slot, and a newer target replaces it. While connected the
// position is read once a second. A connection that fails or breaks is tried
// again after 5 s, and after 30 s once it has been failing for a minute.
//
// The state, a hook and a status text with the reason tell the operator what
// holds; the status text is UTF-8.
//
// The platform drives it: a socket behind RotatorConnection, and one timer
// that calls Tick at NextDue (onDueChanged says when that moves).
class RotatorSession : public RotatorConnectionEvents {
public:
    enum class State {
        Off,          // no address set, or switched off
        BadSettings,  // a setting cannot be used; nothing is tried
        Connecting,   // the first connection is being made (retries keep the failure shown)
        Ready,        // connected; commands flow
        NotReachable, // refused, lost or closed; the next try is due
        Faulty,       // the daemon answered wrongly or not at all; the next try is due
    };

    enum class Command { SetPosition, GetPosition, Stop };

    // Waits in milliseconds; tests shorten them.
    struct Timing {
        int replyMs = 15000;     // one command's answer; longer means no answer
        int connectMs = 10000;   // a connection attempt
        int pollMs = 1000;       // position reads while connected
        int retryMs = 5000;      // the next try after a failure ...
        int slowRetryMs = 30000; // ... and once it has failed this long:
        int slowAfterMs = 60000;
    };

    // `connection` outlives the session; `clock` gives the time of every
    // event and tick.
    RotatorSession(RotatorConnection& connection, const Timing& timing,
                   std::function<RotatorTime()> clock = RotatorClock::now);
    // Says "q" to a connected daemon.
    ~RotatorSession() override;
    RotatorSession(const RotatorSession&) = delete;
    RotatorSession& operator=(const RotatorSession&) = delete;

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

    // Whatever has fallen due by now: a reply or connection timeout, the
    // next try, the next position read. Early or late calls do no harm.
    void Tick();
    // When Tick has something to do next; empty while nothing is due.
    std::optional<RotatorTime> NextDue() const;

    void OnConnected() override;
    void OnReceived(std::string_view bytes) override;
    void OnError(const std::string& reason) override;
    void OnClosed() override;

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

    // The state or the status text changed.
    std::function<void()> onStatusChanged;
    // A command's answer arrived: the RPRT code (0 also for a position read).
    std::function<void(Command command, int code)> onAnswered;
    // NextDue moved; the platform's timer follows it.
    std::function<void(std::optional<RotatorTime> due)> onDueChanged;

private:
    struct Request {
        Command command;
        std::string text;
        ReplyCollector reply;
        RotatorTime sentAt;
    };

    void Connect();
    void OnReplyTimeout();
    void OnConnectTimeout();
    void Pump();
    void Send(Command command, std::string text);
    void Finish();
    void Fail(State state, const std::string& reason);
    void CloseConnection(bool stop);
    void DropConnection();
    void ScheduleRetry();
    void SetState(State state, std::string reason = {});
    void UpdateStatus();
    void ReportDue();
    std::string Where() const;

    RotatorConnection& connection_;
    Timing timing_;
    std::function<RotatorTime()> clock_;
    RotatorOptions options_;
    bool open_ = false;   // a connection is opened or open
    unsigned opened_ = 0; // connections opened so far
    // What is due, and when; empty while not.
    std::optional<RotatorTime> replyDeadline_;
    std::optional<RotatorTime> connectDeadline_;
    std::optional<RotatorTime> nextPoll_;
    std::optional<RotatorTime> retryAt_;
    std::optional<RotatorTime> failingSince_; // while connections keep failing
    std::optional<RotatorTime> reportedDue_;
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
