/*
 * Holds one conversation with rotctld on a RotatorConnection without waiting and without timers of
 * its own. Each deadline (reply, connect, retry, next poll) is a time point from the injected
 * clock; the owner calls Tick when NextDue arrives, and onDueChanged tells it when that moment
 * moves. The connection's reports come in through OnConnected, OnReceived, OnError and OnClosed,
 * each ignored unless open_ is set. One command is in flight at a time, and Pump sends the newest
 * pending target before a due poll. Failures go through Fail, which drops the connection and
 * schedules the next try.
 */
#include "rotator_session.h"

#include <algorithm>
#include <utility>

#include "angle_text.h"
#include "duration_text.h"
#include "log_sink.h"

namespace {

// Drops one trailing newline for logs and messages, so "p\n" shows as p.
std::string_view WithoutNewline(std::string_view command)
{
    if (!command.empty() && command.back() == '\n')
        command.remove_suffix(1);
    return command;
}

std::string Quoted(std::string_view text) { return "\"" + std::string(WithoutNewline(text)) + "\""; }

std::chrono::milliseconds Ms(int milliseconds) { return std::chrono::milliseconds(milliseconds); }

} // namespace

RotatorSession::RotatorSession(RotatorConnection& connection, const Timing& timing,
                               std::function<RotatorTime()> clock)
    : connection_(connection), timing_(timing), clock_(std::move(clock))
{
    // A zero poll interval would read the position in a tight loop.
    timing_.pollMs = std::max(timing_.pollMs, 1);
    // The status text is built at once, so it is never empty, even before Configure.
    UpdateStatus();
}

RotatorSession::~RotatorSession()
{
    // Only a Ready connection gets "q". open_ is cleared first so that no report is acted on
    // during Leave.
    if (open_ && state_ == State::Ready) {
        open_ = false;
        connection_.Leave(kQuitCommand);
        Log(LogChannel::Rotator, LogLevel::Debug, "sent q on leaving");
    }
}

void RotatorSession::Configure(const RotatorOptions& options)
{
    // live covers Connecting, NotReachable and Faulty too, so the same usable address given while
    // retrying keeps the retry schedule instead of reconnecting at once.
    const bool live = state_ != State::Off && state_ != State::BadSettings;
    const bool sameAddress = live && options.enabled && options.ok() &&
                             options.address.host == options_.address.host &&
                             options.address.port == options_.address.port;
    options_ = options;
    // With the same host and port, the connection stays and the new limits and step apply from the
    // next AimAt.
    if (sameAddress) {
        UpdateStatus();
        return;
    }
    // Any other change closes with "q" but no "S" and forgets the target and the position. The
    // failure clock also restarts, so the first retries come at the short interval.
    CloseConnection(false);
    failingSince_.reset();
    if (!options.enabled) {
        SetState(State::Off);
    } else if (!options.ok()) {
        Log(LogChannel::Rotator, LogLevel::Warning, "settings not usable:", options.error);
        SetState(State::BadSettings, options.error);
    } else {
        Connect();
    }
    // Deadlines may have appeared or vanished, so the owner is told the new due time.
    ReportDue();
}

void RotatorSession::SwitchOff()
{
    // Unlike Configure, this tells the antenna "S" before "q". Only options_.enabled changes, so
    // the address stays for Where().
    CloseConnection(true);
    options_.enabled = false;
    SetState(State::Off);
    ReportDue();
}

void RotatorSession::AimAt(double azimuth, double elevation)
{
    if (state_ == State::Off || state_ == State::BadSettings)
        return;
    // A target that LimitAim turns down is treated like the reset value.
    const std::optional<Aim> aim = LimitAim(azimuth, elevation, options_.limits);
    if (!aim) {
        Hold();
        return;
    }
    holding_ = false;
    // After a refused command nothing counts as sent, so WorthSending judges the target without a
    // previous direction and the refused one can go again.
    const std::optional<Aim> compared = lastSentRefused_ ? std::nullopt : lastSent_;
    if (WorthSending(compared, *aim, options_.limits.step)) {
        pending_ = aim;
    } else {
        // The antenna is within a step of where it was sent: an older target
        // still waiting would only turn it away.
        pending_.reset();
        Log(LogChannel::Rotator, LogLevel::Debug, "within the step of the last command:", aim->azimuth,
            aim->elevation);
    }
    // Pump sends at once if Ready and idle. Otherwise pending_ waits, and a later AimAt overwrites
    // it.
    Pump();
    UpdateStatus();
    ReportDue();
}

void RotatorSession::Hold()
{
    if (state_ == State::Off || state_ == State::BadSettings)
        return;
    // Only the target not yet sent is dropped, and a command in flight still gets its answer. No
    // deadline changes, so there is no ReportDue.
    holding_ = true;
    pending_.reset();
    UpdateStatus();
}

void RotatorSession::Tick()
{
    const RotatorTime now = clock_();
    // Each step finds the ones before it done: a failure clears the
    // connection's deadlines and sets the next try in the future.
    if (replyDeadline_ && now >= *replyDeadline_)
        OnReplyTimeout();
    if (connectDeadline_ && now >= *connectDeadline_)
        OnConnectTimeout();
    if (retryAt_ && now >= *retryAt_)
        Connect();
    // Example with pollMs 1000: nextPoll_ is 10.0 s and a tick comes at 13.5 s. 11.0 s is still
    // past, so the next read is set for 14.5 s and one read is due now.
    if (nextPoll_ && now >= *nextPoll_) {
        // A late tick reads once, not once for every read it missed.
        *nextPoll_ += Ms(timing_.pollMs);
        if (*nextPoll_ <= now)
            nextPoll_ = now + Ms(timing_.pollMs);
        pollDue_ = true;
        Pump();
    }
    ReportDue();
}

std::optional<RotatorTime> RotatorSession::NextDue() const
{
    std::optional<RotatorTime> due;
    // Picks the earliest of the four deadlines, or none when all are unset.
    for (const std::optional<RotatorTime>* at : {&replyDeadline_, &connectDeadline_, &retryAt_, &nextPoll_})
        if (*at && (!due || **at < *due))
            due = *at;
    return due;
}

void RotatorSession::Connect()
{
    retryAt_.reset();
    // This closes whatever attempt or connection came before, without a "q".
    DropConnection();
    // A retry keeps showing why the last try failed until this one ends.
    if (state_ != State::NotReachable && state_ != State::Faulty)
        SetState(State::Connecting);
    Log(LogChannel::Rotator, LogLevel::Debug, "connecting to", Where());
    connectDeadline_ = clock_() + Ms(timing_.connectMs);
    // open_ and opened_ are set before Open, because Open may report an error before it returns
    // and each report is ignored unless open_ is set. opened_ numbers the attempts for OnReceived.
    open_ = true;
    ++opened_;
    connection_.Open(options_.address.host, options_.address.port);
}

void RotatorSession::OnConnected()
{
    if (!open_)
        return;
    connectDeadline_.reset();
    Log(LogChannel::Rotator, LogLevel::Info, "connected to", Where());
    // A daemon that was restarted has forgotten the target: send it again.
    if (!holding_ && lastSent_ && !pending_)
        pending_ = lastSent_;
    // lastSent_ belongs to the old connection, and Pump sets it again when the resend goes out.
    // While holding, it is dropped instead of resent.
    lastSent_.reset();
    // The first position read follows right after any resend, since Pump puts targets first.
    pollDue_ = true;
    nextPoll_ = clock_() + Ms(timing_.pollMs);
    SetState(State::Ready);
    Pump();
    ReportDue();
}

void RotatorSession::OnReceived(std::string_view bytes)
{
    if (!open_)
        return;
    // An overlong line marks the daemon Faulty; the reader is cleared when the connection is
    // dropped.
    if (!reader_.Add(bytes)) {
        Fail(State::Faulty, "a reply line longer than " + std::to_string(LineReader::kMaxLineBytes) + " bytes");
        ReportDue();
        return;
    }
    // An answer's hook may close this connection or open another: what is
    // left of these bytes then belongs to neither.
    const unsigned connection = opened_;
    while (open_ && opened_ == connection) {
        const std::optional<std::string> line = reader_.NextLine();
        if (!line)
            break;
        // A line with no command outstanding means the daemon is out of step. Up to its first 40
        // characters go into the reason.
        if (!inFlight_) {
            Fail(State::Faulty, Quoted(line->substr(0, 40)) + " came without a command");
            ReportDue();
            return;
        }
        switch (inFlight_->reply.Add(*line)) {
        case ReplyCollector::Status::NeedMore: break;
        case ReplyCollector::Status::Done: Finish(); break;
        case ReplyCollector::Status::Bad:
            Fail(State::Faulty, Quoted(inFlight_->reply.BadLine()) + " is no answer to " + Quoted(inFlight_->text));
            ReportDue();
            return;
        }
    }
    // The slot freed by a finished answer goes at once to the pending target or to a due poll.
    Pump();
    ReportDue();
}

void RotatorSession::OnError(const std::string& reason)
{
    if (!open_)
        return;
    // When a command is outstanding, the reason names it: the reason, then " after ", then the
    // quoted command.
    Fail(State::NotReachable, inFlight_ ? reason + " after " + Quoted(inFlight_->text) : reason);
    ReportDue();
}

void RotatorSession::OnClosed()
{
    if (!open_)
        return;
    // Only a close in Ready or Connecting counts as a failure. In other states only the due time
    // is reported.
    if (state_ == State::Ready || state_ == State::Connecting)
        Fail(State::NotReachable, "the daemon closed the connection");
    ReportDue();
}

void RotatorSession::OnReplyTimeout()
{
    // A reply deadline with nothing in flight does nothing.
    if (!inFlight_)
        return;
    Fail(State::Faulty, "no answer to " + Quoted(inFlight_->text) + " within " + DurationText(timing_.replyMs));
}

void RotatorSession::OnConnectTimeout()
{
    Fail(State::NotReachable, "no connection within " + DurationText(timing_.connectMs));
}

void RotatorSession::Pump()
{
    // Nothing goes out unless Ready, open and idle. A poll that comes due while targets keep
    // arriving waits in pollDue_ until a free slot finds no target.
    if (state_ != State::Ready || !open_ || inFlight_)
        return;
    if (pending_) {
        const Aim aim = *pending_;
        pending_.reset();
        // lastSent_ is set when the command is written, not when it is answered. The refusal flag
        // stays clear until Finish reads the code.
        lastSent_ = aim;
        lastSentRefused_ = false;
        Send(Command::SetPosition, SetPositionCommand(aim.azimuth, aim.elevation));
    } else if (pollDue_) {
        pollDue_ = false;
        Send(Command::GetPosition, std::string(kGetPositionCommand));
    }
}

void RotatorSession::Send(Command command, std::string text)
{
    // Only GetPosition expects angles; every other command expects an RPRT report.
    const auto expect = command == Command::GetPosition ? ReplyCollector::Expect::Position
                                                        : ReplyCollector::Expect::Report;
    const RotatorTime now = clock_();
    inFlight_ = Request{command, std::move(text), ReplyCollector(expect), now};
    // Each command has its own reply deadline, measured from when it was sent.
    replyDeadline_ = now + Ms(timing_.replyMs);
    Log(LogChannel::Rotator, LogLevel::Debug, "sent", WithoutNewline(inFlight_->text));
    // The text is written from inFlight_, because it was moved there.
    connection_.Write(inFlight_->text);
}

void RotatorSession::Finish()
{
    // The request is moved out and the slot cleared before the hook runs, so onAnswered may send
    // or close.
    Request request = std::move(*inFlight_);
    inFlight_.reset();
    replyDeadline_.reset();
    // An answer that reads as one: the daemon speaks the protocol.
    failingSince_.reset();
    const int code = request.reply.Code();
    // The time taken is measured only when debug logging is on.
    if (LogEnabled(LogChannel::Rotator, LogLevel::Debug)) {
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(clock_() - request.sentAt);
        Log(LogChannel::Rotator, LogLevel::Debug, "answer to", WithoutNewline(request.text), "code", code, "after",
            took.count(), "ms");
    }

    std::string error;
    if (code != 0) {
        error = "RPRT " + std::to_string(code) + " " + HamlibErrorText(code);
        Log(LogChannel::Rotator, LogLevel::Warning, WithoutNewline(request.text), "refused:", error);
    }
    // Each kind keeps its own error, cleared by its next success. A Stop answer touches neither.
    if (request.command == Command::GetPosition) {
        if (code == 0)
            position_ = Aim{request.reply.Azimuth(), request.reply.Elevation()};
        getError_ = error;
    } else if (request.command == Command::SetPosition) {
        setError_ = error;
        // A refused target is tried again by the next publication.
        lastSentRefused_ = code != 0;
    }
    UpdateStatus();
    // The hook runs last, with the status already updated, and may reenter the session.
    if (onAnswered)
        onAnswered(request.command, code);
}

void RotatorSession::Fail(State state, const std::string& reason)
{
    // A rotator left switched off fails the same way every few seconds.
    Log(LogChannel::Rotator, state == state_ && reason == reason_ ? LogLevel::Debug : LogLevel::Warning, Where(),
        reason);
    // An unanswered target goes again after the reconnection.
    DropConnection();
    // The order matters. The drop clears the deadlines, ScheduleRetry sets nextRetryMs_, and
    // SetState then builds a status text that shows the new wait.
    ScheduleRetry();
    SetState(state, reason);
}

void RotatorSession::CloseConnection(bool stop)
{
    // open_ is cleared before Leave so DropConnection below does not also Close it. Everything
    // tied to the old target, position and errors is then forgotten.
    if (open_ && state_ == State::Ready) {
        open_ = false;
        std::string bye = stop ? std::string(kStopCommand) : std::string();
        bye += kQuitCommand;
        connection_.Leave(bye);
        Log(LogChannel::Rotator, LogLevel::Debug, "sent", stop ? "S q" : "q", "to", Where());
    }
    DropConnection();
    retryAt_.reset();
    pending_.reset();
    lastSent_.reset();
    position_.reset();
    holding_ = false;
    setError_.clear();
    getError_.clear();
}

void RotatorSession::DropConnection()
{
    // Per-connection state is cleared even when nothing is open. pending_ and lastSent_ survive,
    // so OnConnected can resend.
    replyDeadline_.reset();
    connectDeadline_.reset();
    nextPoll_.reset();
    inFlight_.reset();
    pollDue_ = false;
    reader_.Clear();
    if (!open_)
        return;
    open_ = false;
    connection_.Close();
}

void RotatorSession::ScheduleRetry()
{
    const RotatorTime now = clock_();
    if (!failingSince_)
        failingSince_ = now;
    // Example with retryMs 5000, slowRetryMs 30000 and slowAfterMs 60000: failures at 0 s, 5 s and
    // so on keep 5 s waits. A failure 60 s or more after the first switches to 30 s, until an
    // answer or a new address clears failingSince_.
    nextRetryMs_ = now - *failingSince_ >= Ms(timing_.slowAfterMs) ? timing_.slowRetryMs : timing_.retryMs;
    retryAt_ = now + Ms(nextRetryMs_);
}

void RotatorSession::SetState(State state, std::string reason)
{
    state_ = state;
    reason_ = std::move(reason);
    // Every state change rebuilds the status text.
    UpdateStatus();
}

std::string RotatorSession::Where() const { return options_.address.Shown(); }

void RotatorSession::ReportDue()
{
    const std::optional<RotatorTime> due = NextDue();
    // The owner is told only when the earliest due time moves, including a move to none.
    if (due == reportedDue_)
        return;
    reportedDue_ = due;
    if (onDueChanged)
        onDueChanged(due);
}

void RotatorSession::UpdateStatus()
{
    // shown is the short panel text; full adds the reason, the address or the next try.
    std::string shown = "Rotator: ";
    std::string full;
    // This is built for every state but used only by NotReachable and Faulty.
    const std::string nextTry = "; next try in " + DurationText(nextRetryMs_);
    switch (state_) {
    case State::Off:
        shown += "off";
        full = shown;
        break;
    case State::BadSettings:
        shown += reason_;
        full = shown + "; nothing is sent";
        break;
    case State::Connecting:
        shown += "connecting (" + Where() + ")";
        full = shown;
        break;
    case State::NotReachable:
        shown += "not reachable (" + Where() + ")";
        full = shown + ": " + reason_ + nextTry;
        break;
    case State::Faulty:
        shown += "no proper answer (" + Where() + ")";
        full = shown + ": " + reason_ + nextTry;
        break;
    case State::Ready: {
        const std::optional<Aim> commanded = Commanded();
        // In Ready, holding wins over any commanded direction, and the position follows when one
        // has been read.
        if (holding_)
            shown += "holding";
        else if (commanded)
            shown += "\xE2\x86\x92 " + AngleText(*commanded); // an arrow: where it is sent
        else
            shown += "connected";
        if (position_)
            shown += ", at " + AngleText(*position_);
        // Each kind's last RPRT error stays in the short text until that kind succeeds.
        for (const std::string* error : {&setError_, &getError_})
            if (!error->empty())
                shown += "; " + *error;
        full = shown + " (" + Where() + ")";
        break;
    }
    }
    // Listeners hear only of a real change. The state is compared too, so a new state with the
    // same texts still reports.
    if (shown == statusText_ && full == fullText_ && state_ == shownState_)
        return;
    statusText_ = std::move(shown);
    fullText_ = std::move(full);
    shownState_ = state_;
    if (onStatusChanged)
        onStatusChanged();
}
