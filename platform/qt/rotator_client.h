#pragma once

#include <QObject>

#include "rotator_session.h"
#include "rotctld_socket.h"

class QTimer;

// The rotator's session (rotator_session.h) on a QTcpSocket and one timer,
// with its hooks as signals for the window.
class RotatorClient : public QObject {
    Q_OBJECT
public:
    using State = RotatorSession::State;
    using Command = RotatorSession::Command;
    using Timing = RotatorSession::Timing;

    explicit RotatorClient(QObject* parent = nullptr);
    RotatorClient(const Timing& timing, QObject* parent = nullptr);

    RotatorSession& session() { return session_; }

    void Configure(const RotatorOptions& options) { session_.Configure(options); }
    void SwitchOff() { session_.SwitchOff(); }
    void AimAt(double azimuth, double elevation) { session_.AimAt(azimuth, elevation); }
    void Hold() { session_.Hold(); }

    State state() const { return session_.state(); }
    const std::string& StatusText() const { return session_.StatusText(); }
    const std::string& FullText() const { return session_.FullText(); }
    std::optional<Aim> Commanded() const { return session_.Commanded(); }
    std::optional<Aim> Position() const { return session_.Position(); }
    bool Holding() const { return session_.Holding(); }
    int NextRetryMs() const { return session_.NextRetryMs(); }

signals:
    // The state or the status text changed.
    void StatusChanged();
    // A command's answer arrived: the RPRT code (0 also for a position read).
    void Answered(RotatorClient::Command command, int code);

private:
    // The socket outlives the session, which says "q" on its way out.
    RotctldSocket socket_;
    RotatorSession session_;
    QTimer* timer_;
};
