#pragma once

#include <QObject>
#include <string>

#include "position_probe.h"
#include "rotctld_socket.h"

class QTimer;

// The dialog's position test (position_probe.h) on a QTcpSocket and one
// timer.
class RotatorProbe : public QObject {
    Q_OBJECT
public:
    explicit RotatorProbe(QObject* parent = nullptr);

    void Start(const RotatorAddress& address, int timeoutMs = 5000) { probe_.Start(address, timeoutMs); }
    // Drops a test under way without a report.
    void Cancel() { probe_.Cancel(); }
    bool Running() const { return probe_.Running(); }

signals:
    // ok: the position was read. text: "at 120.1° / 4.8°" or why not (UTF-8).
    void Finished(bool ok, const std::string& text);

private:
    RotctldSocket socket_;
    PositionProbe probe_;
    QTimer* deadline_;
};
