#pragma once

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// A rotctld stand-in on loopback that a test scripts: by default it answers
// as the dummy rotator does, but without moving slowly; `script` can answer
// any line otherwise. It records what it received and how many answers were
// owed at once, so a test can tell a client that does not wait its turn.
class FakeRotctld {
public:
    // Answers one received line; the default is `Answer`.
    using Script = std::function<void(FakeRotctld&, QTcpSocket&, const std::string& line)>;

    Script script = [](FakeRotctld& d, QTcpSocket& s, const std::string& line) { d.Answer(s, line); };
    std::vector<std::string> lines; // every line received, in order
    int connections = 0;
    int owed = 0;      // commands received and not yet answered
    int mostOwed = 0;  // the largest `owed` seen
    double azimuth = 0;
    double elevation = 0;
    int answerDelayMs = 0; // every answer goes out this late

    FakeRotctld() { QObject::connect(&server_, &QTcpServer::newConnection, [this] { Accept(); }); }

    bool Listen(quint16 port = 0) { return server_.listen(QHostAddress::LocalHost, port); }
    quint16 Port() const { return server_.serverPort(); }
    std::string Address() const { return "127.0.0.1:" + std::to_string(Port()); }

    // Stops listening and drops every connection, as a daemon that ends.
    void Stop()
    {
        server_.close();
        for (const auto& client : clients_)
            if (client)
                client->abort();
        clients_.clear();
    }

    // The dummy rotator's answers, after answerDelayMs.
    void Answer(QTcpSocket& socket, const std::string& line)
    {
        std::string reply;
        double az = 0, el = 0;
        if (line == "p") {
            char text[64];
            std::snprintf(text, sizeof text, "%.6f\n%.6f\n", azimuth, elevation);
            reply = text;
        } else if (std::sscanf(line.c_str(), "P %lf %lf", &az, &el) == 2) {
            azimuth = az;
            elevation = el;
            reply = "RPRT 0\n";
        } else if (line == "S") {
            reply = "RPRT 0\n";
        } else if (line == "q") {
            --owed;
            socket.disconnectFromHost();
            return;
        } else {
            reply = "RPRT -1\n";
        }
        Send(socket, reply);
    }

    // Sends an answer to one command, after answerDelayMs.
    void Send(QTcpSocket& socket, const std::string& reply)
    {
        QPointer<QTcpSocket> target(&socket);
        auto send = [this, target, reply] {
            --owed;
            if (target)
                target->write(reply.data(), static_cast<qint64>(reply.size()));
        };
        if (answerDelayMs > 0)
            QTimer::singleShot(answerDelayMs, &server_, send);
        else
            send();
    }

    int Count(const std::string& line) const { return static_cast<int>(std::count(lines.begin(), lines.end(), line)); }
    // The "P" lines received, in order.
    std::vector<std::string> Targets() const
    {
        std::vector<std::string> targets;
        for (const std::string& line : lines)
            if (line.rfind("P ", 0) == 0)
                targets.push_back(line);
        return targets;
    }

private:
    void Accept()
    {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            ++connections;
            clients_.emplace_back(socket);
            auto buffer = std::make_shared<std::string>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                buffer->append(socket->readAll().toStdString());
                std::size_t end;
                while ((end = buffer->find('\n')) != std::string::npos) {
                    const std::string line = buffer->substr(0, end);
                    buffer->erase(0, end + 1);
                    lines.push_back(line);
                    mostOwed = std::max(mostOwed, ++owed);
                    script(*this, *socket, line);
                }
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    QTcpServer server_;
    std::vector<QPointer<QTcpSocket>> clients_;
};
