/*
 * A Qt client that keeps one TCP connection to rotctld and has at most one command outstanding at
 * a time. AimAt limits the target and stores it in pending_, and Pump sends pending_ before a due
 * poll whenever the state is Ready and nothing is in flight. OnReadyRead feeds reply lines to the
 * request in flight until Finish records its result. Every socket error, timeout or improper reply
 * goes through Fail, which drops the socket and schedules a reconnection, switching to the slower
 * retry delay once failures have lasted slowAfterMs. UpdateStatus rebuilds the short and full
 * status texts after each change and emits StatusChanged only when something differs.
 */
#include "rotator_client.h"

#include <QNetworkProxy>
#include <QTcpSocket>
#include <QTimer>
#include <string_view>
#include <utility>

#include "angle_text.h"
#include "duration_text.h"
#include "rotator_log.h"

namespace {

// Bytes are read in pieces of this size, and each piece is passed to the line reader before the
// next is read.
constexpr qint64 kReadPiece = 4096;
// Qt's own buffer need not hold more than a few reply lines; the line cap
// turns away anything longer anyway.
constexpr qint64 kSocketBuffer = 64 * 1024;
// After "q", a daemon that does not close is closed on.
constexpr int kQuitGraceMs = 1000;

std::string_view WithoutNewline(std::string_view command)
{
    if (!command.empty() && command.back() == '\n')
        command.remove_suffix(1);
    return command;
}

std::string Quoted(std::string_view text) { return "\"" + std::string(WithoutNewline(text)) + "\""; }

QString Q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

std::string SocketReason(const QTcpSocket& socket)
{
    switch (socket.error()) {
    case QAbstractSocket::ConnectionRefusedError: return "connection refused";
    case QAbstractSocket::HostNotFoundError: return "host not found";
    case QAbstractSocket::RemoteHostClosedError: return "the daemon closed the connection";
    case QAbstractSocket::NetworkError: return "network unreachable";
    default: return socket.errorString().toStdString();
    }
}

} // namespace

RotatorClient::RotatorClient(QObject* parent) : RotatorClient(Timing{}, parent) {}

RotatorClient::RotatorClient(const Timing& timing, QObject* parent)
    : QObject(parent),
      timing_(timing),
      replyTimer_(new QTimer(this)),
      connectTimer_(new QTimer(this)),
      pollTimer_(new QTimer(this)),
      retryTimer_(new QTimer(this))
{
    // Only the poll timer repeats; the other three fire once per start.
    for (QTimer* once : {replyTimer_, connectTimer_, retryTimer_})
        once->setSingleShot(true);
    connect(replyTimer_, &QTimer::timeout, this, &RotatorClient::OnReplyTimeout);
    connect(connectTimer_, &QTimer::timeout, this, &RotatorClient::OnConnectTimeout);
    connect(retryTimer_, &QTimer::timeout, this, &RotatorClient::Connect);
    // A poll tick only marks a poll as due; Pump sends it once nothing is in flight and no target
    // is waiting.
    connect(pollTimer_, &QTimer::timeout, this, [this] {
        pollDue_ = true;
        Pump();
    });
    // Builds the status texts for the starting state.
    UpdateStatus();
}

RotatorClient::~RotatorClient()
{
    // Only a ready connection is sent the quit command. disconnect(this) comes first, so no signal
    // reaches this object while it is being destroyed.
    if (socket_ && state_ == State::Ready) {
        socket_->disconnect(this);
        socket_->write(kQuitCommand.data(), static_cast<qint64>(kQuitCommand.size()));
        // Hands the bytes to the system without waiting; the socket goes
        // with this object.
        socket_->flush();
        qCDebug(lcRotator) << "sent q on leaving";
    }
}

void RotatorClient::Configure(const RotatorOptions& options)
{
    // When the client is live, still enabled, valid, and the host and port are unchanged, the
    // connection stays and only the status is rebuilt, for example after a change of limits.
    const bool live = state_ != State::Off && state_ != State::BadSettings;
    const bool sameAddress = live && options.enabled && options.ok() &&
                             options.address.host == options_.address.host &&
                             options.address.port == options_.address.port;
    options_ = options;
    if (sameAddress) {
        UpdateStatus();
        return;
    }
    // Any other change closes the connection with quit but without stop, and the failure clock is
    // reset so the retry delay starts short again.
    CloseSocket(false);
    failingSince_.invalidate();
    if (!options.enabled) {
        SetState(State::Off);
        return;
    }
    if (!options.ok()) {
        qCWarning(lcRotator) << "settings not usable:" << Q(options.error);
        SetState(State::BadSettings, options.error);
        return;
    }
    Connect();
}

void RotatorClient::SwitchOff()
{
    // Unlike a change of settings, switching off sends the stop command ahead of quit.
    CloseSocket(true);
    options_.enabled = false;
    SetState(State::Off);
}

void RotatorClient::AimAt(double azimuth, double elevation)
{
    // Off or with bad settings, nothing is aimed and nothing changes.
    if (state_ == State::Off || state_ == State::BadSettings)
        return;
    const std::optional<Aim> aim = LimitAim(azimuth, elevation, options_.limits);
    // A target with an angle that is not finite holds the antenna instead.
    if (!aim) {
        Hold();
        return;
    }
    holding_ = false;
    // After a refused target, the step rule compares against nothing, so the same target is sent
    // again.
    const std::optional<Aim> compared = lastSentRefused_ ? std::nullopt : lastSent_;
    // For example, with step 1.0, a last target of 359.8/10 and a next of 0.5/10 are 0.7 apart
    // when wrapped, so the next one is not worth sending.
    if (WorthSending(compared, *aim, options_.limits.step)) {
        pending_ = aim;
    } else {
        // The antenna is within a step of where it was sent: an older target
        // still waiting would only turn it away.
        pending_.reset();
        qCDebug(lcRotator) << "within the step of the last command:" << aim->azimuth << aim->elevation;
    }
    Pump();
    UpdateStatus();
}

void RotatorClient::Hold()
{
    if (state_ == State::Off || state_ == State::BadSettings)
        return;
    holding_ = true;
    pending_.reset();
    UpdateStatus();
}

void RotatorClient::Connect()
{
    // Stops any waiting retry and drops any older socket, so only one connection attempt exists at
    // a time.
    retryTimer_->stop();
    DropSocket();
    socket_ = new QTcpSocket(this);
    // rotctld is on the station's own network, never behind a proxy that
    // http_proxy or the desktop names for the web.
    socket_->setProxy(QNetworkProxy::NoProxy);
    socket_->setReadBufferSize(kSocketBuffer);
    connect(socket_, &QTcpSocket::connected, this, &RotatorClient::OnConnected);
    connect(socket_, &QTcpSocket::readyRead, this, &RotatorClient::OnReadyRead);
    connect(socket_, &QTcpSocket::errorOccurred, this, &RotatorClient::OnSocketError);
    connect(socket_, &QTcpSocket::disconnected, this, &RotatorClient::OnDisconnected);
    // A retry keeps showing why the last try failed until this one ends.
    if (state_ != State::NotReachable && state_ != State::Faulty)
        SetState(State::Connecting);
    qCDebug(lcRotator) << "connecting to" << Q(Where());
    // The connect timer covers the whole attempt: OnConnected stops it, and OnConnectTimeout fails
    // with NotReachable.
    connectTimer_->start(timing_.connectMs);
    socket_->connectToHost(Q(options_.address.host), options_.address.port);
}

void RotatorClient::OnConnected()
{
    connectTimer_->stop();
    qCInfo(lcRotator) << "connected to" << Q(Where());
    // A daemon that was restarted has forgotten the target: send it again.
    if (!holding_ && lastSent_ && !pending_)
        pending_ = lastSent_;
    // Clearing lastSent_ makes the resent target count as unsent until Pump sends it.
    lastSent_.reset();
    // A position read is due at once, and it goes after any target that is pending.
    pollDue_ = true;
    pollTimer_->start(timing_.pollMs);
    SetState(State::Ready);
    Pump();
}

void RotatorClient::OnReadyRead()
{
    // The loops compare socket_ with this copy because Fail drops the socket and Finish emits
    // Answered, whose receivers may change it. Any bytes still left are then abandoned.
    QTcpSocket* const socket = socket_;
    while (socket_ == socket && socket->bytesAvailable() > 0) {
        const QByteArray piece = socket->read(kReadPiece);
        if (!reader_.Add(std::string_view(piece.constData(), static_cast<std::size_t>(piece.size())))) {
            Fail(State::Faulty, "a reply line longer than " + std::to_string(LineReader::kMaxLineBytes) +
                                    " bytes");
            return;
        }
        while (socket_ == socket) {
            const std::optional<std::string> line = reader_.NextLine();
            if (!line)
                break;
            // A line with no command outstanding means the daemon spoke out of turn; at most 40
            // bytes of it go into the reason.
            if (!inFlight_) {
                Fail(State::Faulty, Quoted(line->substr(0, 40)) + " came without a command");
                return;
            }
            switch (inFlight_->reply.Add(*line)) {
            case ReplyCollector::Status::NeedMore: break;
            // Finish clears inFlight_, so any further line in the same read then arrives with
            // nothing in flight and fails the connection.
            case ReplyCollector::Status::Done: Finish(); break;
            case ReplyCollector::Status::Bad:
                Fail(State::Faulty, Quoted(inFlight_->reply.BadLine()) + " is no answer to " +
                                        Quoted(inFlight_->text));
                return;
            }
        }
    }
    // Once all bytes are handled, Pump may send the next command; it does nothing unless the state
    // is Ready.
    Pump();
}

void RotatorClient::OnSocketError()
{
    if (!socket_)
        return;
    const std::string reason = SocketReason(*socket_);
    // The reason names the command still waiting for a reply, if there is one.
    Fail(State::NotReachable,
         inFlight_ ? reason + " after " + Quoted(inFlight_->text) : reason);
}

void RotatorClient::OnDisconnected()
{
    // Only a ready or connecting connection counts as failed here; in other states the drop is
    // ignored.
    if (state_ == State::Ready || state_ == State::Connecting)
        Fail(State::NotReachable, "the daemon closed the connection");
}

void RotatorClient::OnReplyTimeout()
{
    // With nothing in flight, a late timeout is ignored.
    if (!inFlight_)
        return;
    Fail(State::Faulty, "no answer to " + Quoted(inFlight_->text) + " within " +
                            DurationText(timing_.replyMs));
}

void RotatorClient::OnConnectTimeout()
{
    Fail(State::NotReachable,
         "no connection within " + DurationText(timing_.connectMs));
}

void RotatorClient::Pump()
{
    // Nothing is sent before Ready or while a reply is awaited, which keeps at most one command
    // outstanding.
    if (state_ != State::Ready || !socket_ || inFlight_)
        return;
    // A target goes before a poll, and a poll that is due waits for a later Pump. lastSent_ is set
    // when the target is sent, not when it is answered.
    if (pending_) {
        const Aim aim = *pending_;
        pending_.reset();
        lastSent_ = aim;
        lastSentRefused_ = false;
        Send(Command::SetPosition, SetPositionCommand(aim.azimuth, aim.elevation));
    } else if (pollDue_) {
        pollDue_ = false;
        Send(Command::GetPosition, std::string(kGetPositionCommand));
    }
}

void RotatorClient::Send(Command command, std::string text)
{
    const auto expect = command == Command::GetPosition ? ReplyCollector::Expect::Position
                                                        : ReplyCollector::Expect::Report;
    // started measures the reply time for the log.
    inFlight_ = Request{command, std::move(text), ReplyCollector(expect), QElapsedTimer()};
    inFlight_->started.start();
    socket_->write(inFlight_->text.data(), static_cast<qint64>(inFlight_->text.size()));
    replyTimer_->start(timing_.replyMs);
    qCDebug(lcRotator) << "sent" << Q(WithoutNewline(inFlight_->text));
}

void RotatorClient::Finish()
{
    // inFlight_ is moved out and cleared first, so the next Pump can send a new command.
    Request request = std::move(*inFlight_);
    inFlight_.reset();
    replyTimer_->stop();
    // An answer that reads as one: the daemon speaks the protocol.
    failingSince_.invalidate();
    const int code = request.reply.Code();
    qCDebug(lcRotator) << "answer to" << Q(WithoutNewline(request.text)) << "code" << code << "after"
                       << request.started.elapsed() << "ms";

    std::string error;
    if (code != 0) {
        error = "RPRT " + std::to_string(code) + " " + HamlibErrorText(code);
        qCWarning(lcRotator) << Q(WithoutNewline(request.text)) << "refused:" << Q(error);
    }
    // A failed read keeps the last known position_ and records its error.
    if (request.command == Command::GetPosition) {
        if (code == 0)
            position_ = Aim{request.reply.Azimuth(), request.reply.Elevation()};
        // Each kind of command keeps its own error, which its next success clears.
        getError_ = error;
    } else if (request.command == Command::SetPosition) {
        setError_ = error;
        // A refused target is tried again by the next publication.
        lastSentRefused_ = code != 0;
    }
    UpdateStatus();
    emit Answered(request.command, code);
}

void RotatorClient::Fail(State state, const std::string& reason)
{
    // A rotator left switched off fails the same way every few seconds.
    if (state == state_ && reason == reason_)
        qCDebug(lcRotator) << Q(Where()) << Q(reason);
    else
        qCWarning(lcRotator) << Q(Where()) << Q(reason);
    // An unanswered target goes again after the reconnection.
    DropSocket();
    // The retry is scheduled before SetState because UpdateStatus shows nextRetryMs_ in its text.
    ScheduleRetry();
    SetState(state, reason);
}

void RotatorClient::CloseSocket(bool stop)
{
    // A ready socket is detached from this object and left to close on its own: it is deleted when
    // it disconnects, or aborted after kQuitGraceMs.
    if (socket_ && state_ == State::Ready) {
        QTcpSocket* const socket = socket_;
        socket_ = nullptr;
        socket->disconnect(this);
        // With stop, the stop command goes ahead of quit in a single write.
        std::string bye = stop ? std::string(kStopCommand) : std::string();
        bye += kQuitCommand;
        socket->write(bye.data(), static_cast<qint64>(bye.size()));
        qCDebug(lcRotator) << "sent" << Q(WithoutNewline(bye)).replace(QLatin1Char('\n'), QLatin1Char(' '))
                           << "to" << Q(Where());
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(kQuitGraceMs, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        socket->disconnectFromHost();
    }
    // For a socket already handed off above, DropSocket finds socket_ null and only resets the
    // timers and the request state.
    DropSocket();
    retryTimer_->stop();
    // The target, position and errors are forgotten, so the next connection starts from nothing.
    pending_.reset();
    lastSent_.reset();
    position_.reset();
    holding_ = false;
    setError_.clear();
    getError_.clear();
}

void RotatorClient::DropSocket()
{
    replyTimer_->stop();
    connectTimer_->stop();
    pollTimer_->stop();
    inFlight_.reset();
    pollDue_ = false;
    reader_.Clear();
    // The timers and request state are reset even when there is no socket.
    if (!socket_)
        return;
    QTcpSocket* const socket = socket_;
    socket_ = nullptr;
    socket->disconnect(this);
    // abort drops the connection at once without sending buffered bytes. deleteLater defers the
    // deletion, since this can run inside one of the socket's own signals.
    socket->abort();
    socket->deleteLater();
}

void RotatorClient::ScheduleRetry()
{
    // failingSince_ starts at the first failure and is invalidated by Configure and by every
    // proper answer. Retries use retryMs until slowAfterMs has passed, then slowRetryMs.
    if (!failingSince_.isValid())
        failingSince_.start();
    nextRetryMs_ = failingSince_.elapsed() >= timing_.slowAfterMs ? timing_.slowRetryMs : timing_.retryMs;
    retryTimer_->start(nextRetryMs_);
}

void RotatorClient::SetState(State state, std::string reason)
{
    state_ = state;
    reason_ = std::move(reason);
    UpdateStatus();
}

std::string RotatorClient::Where() const { return options_.address.Shown(); }

void RotatorClient::UpdateStatus()
{
    std::string shown = "Rotator: ";
    std::string full;
    // nextTry appears only in the NotReachable and Faulty texts.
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
        // Holding takes precedence over a commanded target.
        if (holding_)
            shown += "holding";
        else if (commanded)
            shown += "\xE2\x86\x92 " + AngleText(*commanded); // an arrow: where it is sent
        else
            shown += "connected";
        if (position_)
            shown += ", at " + AngleText(*position_);
        // The set and get errors are each added after "; ", the set error first.
        for (const std::string* error : {&setError_, &getError_})
            if (!error->empty())
                shown += "; " + *error;
        full = shown + " (" + Where() + ")";
        break;
    }
    }
    // Nothing is emitted when both texts and the state are unchanged, so listeners see only real
    // changes.
    if (shown == statusText_ && full == fullText_ && state_ == shownState_)
        return;
    statusText_ = std::move(shown);
    fullText_ = std::move(full);
    shownState_ = state_;
    emit StatusChanged();
}
