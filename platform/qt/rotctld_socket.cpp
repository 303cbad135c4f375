#include "rotctld_socket.h"

#include <QNetworkProxy>
#include <QTcpSocket>
#include <QTimer>

namespace {

// Qt's own buffer need not hold more than a few reply lines; the line cap
// turns away anything longer anyway.
constexpr qint64 kSocketBuffer = 64 * 1024;
// After "q", a daemon that does not close is closed on.
constexpr int kQuitGraceMs = 1000;

std::string Reason(const QTcpSocket& socket)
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

void RotctldSocket::Open(const std::string& host, int port)
{
    Close();
    auto* socket = new QTcpSocket(&owner_);
    // rotctld is on the station's own network, never behind a proxy that
    // http_proxy or the desktop names for the web.
    socket->setProxy(QNetworkProxy::NoProxy);
    socket->setReadBufferSize(kSocketBuffer);
    QObject::connect(socket, &QTcpSocket::connected, &owner_, [this] { events_->OnConnected(); });
    QObject::connect(socket, &QTcpSocket::readyRead, &owner_, [this] { Read(); });
    QObject::connect(socket, &QTcpSocket::errorOccurred, &owner_, [this, socket] { events_->OnError(Reason(*socket)); });
    QObject::connect(socket, &QTcpSocket::disconnected, &owner_, [this] { events_->OnClosed(); });
    socket_ = socket;
    socket->connectToHost(QString::fromStdString(host), static_cast<quint16>(port));
}

void RotctldSocket::Read()
{
    QTcpSocket* const socket = socket_;
    // The events may close this socket, or open the next one, midway.
    while (socket && socket_ == socket && socket->bytesAvailable() > 0) {
        const QByteArray bytes = socket->readAll();
        events_->OnReceived(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    }
}

void RotctldSocket::Write(std::string_view bytes)
{
    if (socket_)
        socket_->write(bytes.data(), static_cast<qint64>(bytes.size()));
}

void RotctldSocket::Close()
{
    if (!socket_)
        return;
    QTcpSocket* const socket = socket_;
    socket_ = nullptr;
    socket->disconnect(&owner_);
    socket->abort();
    socket->deleteLater();
}

void RotctldSocket::Leave(std::string_view lastBytes)
{
    if (!socket_)
        return;
    QTcpSocket* const socket = socket_;
    socket_ = nullptr;
    socket->disconnect(&owner_);
    socket->write(lastBytes.data(), static_cast<qint64>(lastBytes.size()));
    // Hands the bytes to the system at once: the owner may be going too.
    socket->flush();
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(kQuitGraceMs, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    socket->disconnectFromHost();
}
