#pragma once

#include "rotator_connection.h"

class QObject;
class QTcpSocket;

// A RotatorConnection on a QTcpSocket: Qt's signals go to the events as
// they come, nothing else.
class RotctldSocket : public RotatorConnection {
public:
    // The sockets are children of `owner` and report in its thread; `events`
    // outlives them.
    explicit RotctldSocket(QObject& owner) : owner_(owner) {}
    RotctldSocket(const RotctldSocket&) = delete;
    RotctldSocket& operator=(const RotctldSocket&) = delete;

    void ReportTo(RotatorConnectionEvents& events) { events_ = &events; }

    void Open(const std::string& host, int port) override;
    void Write(std::string_view bytes) override;
    void Close() override;
    void Leave(std::string_view lastBytes) override;

private:
    void Read();

    QObject& owner_;
    RotatorConnectionEvents* events_ = nullptr;
    QTcpSocket* socket_ = nullptr;
};
