/*
 * Runs the settings dialog's one-off rotator test on a QTcpSocket of its own. Start connects
 * without a proxy, writes the position query once connected, and feeds the answer line by line to
 * a ReplyCollector. Every outcome goes through End: a bad address, a socket error, the deadline, a
 * bad or refused reply, or a position. End stops the deadline, lets go of the socket and emits
 * Finished at most once per Start, while Cancel lets go the same way without emitting.
 */
#include "rotator_probe.h"

#include <QNetworkProxy>
#include <QTcpSocket>
#include <QTimer>

#include "angle_text.h"
#include "duration_text.h"
#include "rotator_log.h"

namespace {

constexpr int kMsPerSecond = 1000;

} // namespace

// One timer bounds the whole test, connection and answer together. When it fires, whether the
// socket had connected decides between "no answer" and "no connection".
RotatorProbe::RotatorProbe(QObject* parent) : QObject(parent), deadline_(new QTimer(this))
{
    deadline_->setSingleShot(true);
    connect(deadline_, &QTimer::timeout, this, [this] {
        const std::string within = " within " + DurationText(deadline_->interval());
        End(false, socket_ && socket_->state() == QAbstractSocket::ConnectedState ? "no answer" + within
                                                                                   : "no connection" + within);
    });
}

// Signals are cut before abort, so the abort cannot come back into End as an error report.
// deleteLater keeps the socket alive until control returns to the event loop.
void RotatorProbe::Cancel()
{
    deadline_->stop();
    if (socket_) {
        socket_->disconnect(this);
        socket_->abort();
        socket_->deleteLater();
    }
    socket_ = nullptr;
    // The reader is cleared so that a partial line left from an earlier test is not joined to the
    // next answer.
    reader_.Clear();
}

void RotatorProbe::Start(const RotatorAddress& address, int timeoutMs)
{
    // A test already under way is dropped silently, so only the newest Start ever reports.
    Cancel();
    if (!address.ok()) {
        // Finished is emitted before Start returns here, so the receiver must be connected before
        // Start is called.
        End(false, address.error);
        return;
    }
    // Each test gets a fresh collector expecting a position answer.
    reply_ = ReplyCollector(ReplyCollector::Expect::Position);
    socket_ = new QTcpSocket(this);
    // rotctld is on the station's own network, never behind a proxy that
    // http_proxy or the desktop names for the web.
    socket_->setProxy(QNetworkProxy::NoProxy);
    connect(socket_, &QTcpSocket::connected, this, [this] {
        socket_->write(kGetPositionCommand.data(), static_cast<qint64>(kGetPositionCommand.size()));
    });
    connect(socket_, &QTcpSocket::readyRead, this, &RotatorProbe::OnReadyRead);
    connect(socket_, &QTcpSocket::errorOccurred, this, [this] {
        End(false, socket_->error() == QAbstractSocket::ConnectionRefusedError ? "connection refused"
                   : socket_->error() == QAbstractSocket::HostNotFoundError    ? "host not found"
                                                                                : socket_->errorString().toStdString());
    });
    // The deadline starts before connectToHost, so a name lookup that hangs is bounded too.
    deadline_->start(timeoutMs);
    qCDebug(lcRotator) << "test of" << QString::fromStdString(address.Shown());
    socket_->connectToHost(QString::fromStdString(address.host), address.port);
}

void RotatorProbe::OnReadyRead()
{
    while (socket_ && socket_->bytesAvailable() > 0) {
        const QByteArray piece = socket_->read(4096);
        // A line longer than LineReader::kMaxLineBytes ends the test at once.
        if (!reader_.Add(std::string_view(piece.constData(), static_cast<std::size_t>(piece.size())))) {
            End(false, "a reply line longer than " + std::to_string(LineReader::kMaxLineBytes) + " bytes");
            return;
        }
        while (const std::optional<std::string> line = reader_.NextLine()) {
            switch (reply_.Add(*line)) {
            case ReplyCollector::Status::NeedMore: break;
            case ReplyCollector::Status::Done:
                // A complete answer with a nonzero RPRT code fails the test with the code and
                // hamlib's text. Code 0 carries the angles that were read.
                if (reply_.Code() != 0)
                    End(false, "RPRT " + std::to_string(reply_.Code()) + " " + HamlibErrorText(reply_.Code()));
                else
                    End(true, "at " + AngleText(Aim{reply_.Azimuth(), reply_.Elevation()}));
                return;
            case ReplyCollector::Status::Bad:
                End(false, "\"" + reply_.BadLine() + "\" is no answer to \"p\"");
                return;
            }
        }
    }
}

void RotatorProbe::End(bool ok, const std::string& text)
{
    deadline_->stop();
    if (socket_) {
        // socket_ is cleared first, so Running() is already false and a Start from a Finished slot
        // begins anew. The old socket is handled from here on through the local pointer.
        QTcpSocket* const socket = socket_;
        socket_ = nullptr;
        socket->disconnect(this);
        // A connected socket gets "q" and a graceful close. It is deleted once it disconnects, or
        // aborted after a second, whichever comes first. The timer uses the socket as its context,
        // so the timer never runs on a socket already deleted.
        if (socket->state() == QAbstractSocket::ConnectedState) {
            socket->write(kQuitCommand.data(), static_cast<qint64>(kQuitCommand.size()));
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QTimer::singleShot(kMsPerSecond, socket, [socket] {
                socket->abort();
                socket->deleteLater();
            });
            socket->disconnectFromHost();
        } else {
            socket->abort();
            socket->deleteLater();
        }
    }
    qCDebug(lcRotator) << "test:" << QString::fromStdString(text);
    // Finished comes last, after all cleanup, so a slot may start a new test at once.
    emit Finished(ok, text);
}
