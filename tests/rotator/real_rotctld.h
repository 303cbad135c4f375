#pragma once

#include <QHostAddress>
#include <QNetworkProxy>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <optional>
#include <string>

#include "aim_rules.h"
#include "rotctld_protocol.h"

// hamlib's dummy rotator (rotctld -m 1) on a free port of `host` (loopback
// unless a test names another of this computer's addresses), started by the test
// and ended with it.
class RealRotctld {
public:
    explicit RealRotctld(const QString& host = QStringLiteral("127.0.0.1")) : host_(host)
    {
        {
            QTcpServer free;
            if (free.listen(QHostAddress(host_)))
                port_ = free.serverPort();
        }
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral("rotctld"), {QStringLiteral("-m"), QStringLiteral("1"), QStringLiteral("-T"),
                                                   host_, QStringLiteral("-t"), QString::number(port_)});
    }
    ~RealRotctld()
    {
        process_.terminate();
        if (!process_.waitForFinished(3000))
            process_.kill();
        process_.waitForFinished(3000);
    }
    RealRotctld(const RealRotctld&) = delete;
    RealRotctld& operator=(const RealRotctld&) = delete;

    // Started and taking connections.
    bool Ready()
    {
        if (port_ == 0 || !process_.waitForStarted(5000))
            return false;
        return QTest::qWaitFor([this] { return Position().has_value(); }, 10000);
    }

    std::string Address() const { return host_.toStdString() + ":" + std::to_string(port_); }
    quint16 Port() const { return port_; }

    // Asks the daemon itself where the dummy points, on a connection of the
    // test's own. Empty when it does not answer properly.
    std::optional<Aim> Position() const
    {
        QTcpSocket socket;
        socket.setProxy(QNetworkProxy::NoProxy);
        socket.connectToHost(QHostAddress(host_), port_);
        if (!socket.waitForConnected(1000))
            return std::nullopt;
        socket.write("p\n");
        ReplyCollector reply(ReplyCollector::Expect::Position);
        LineReader reader;
        while (socket.waitForReadyRead(2000)) {
            if (!reader.Add(socket.readAll().toStdString()))
                return std::nullopt;
            while (const std::optional<std::string> line = reader.NextLine()) {
                const ReplyCollector::Status status = reply.Add(*line);
                if (status == ReplyCollector::Status::Bad)
                    return std::nullopt;
                if (status == ReplyCollector::Status::Done) {
                    socket.write("q\n");
                    socket.waitForBytesWritten(1000);
                    if (reply.Code() != 0)
                        return std::nullopt;
                    return Aim{reply.Azimuth(), reply.Elevation()};
                }
            }
        }
        return std::nullopt;
    }

private:
    QString host_;
    quint16 port_ = 0;
    QProcess process_;
};
