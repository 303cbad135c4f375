#pragma once

#include <QObject>
#include <string>

#include "rotator_address.h"
#include "rotctld_protocol.h"

class QTcpSocket;
class QTimer;

// One look at a rotator, for the settings dialog's test: connects, reads the
// position with "p", says "q" and reports. Never waits; a newer Start drops
// the one before.
class RotatorProbe : public QObject {
    Q_OBJECT
public:
    explicit RotatorProbe(QObject* parent = nullptr);

    void Start(const RotatorAddress& address, int timeoutMs = 5000);
    // Drops a test under way without a report.
    void Cancel();
    bool Running() const { return socket_ != nullptr; }

signals:
    // ok: the position was read. text: "at 120.1° / 4.8°" or why not (UTF-8).
    void Finished(bool ok, const std::string& text);

private:
    void OnReadyRead();
    void End(bool ok, const std::string& text);

    QTcpSocket* socket_ = nullptr;
    QTimer* deadline_;
    LineReader reader_;
    ReplyCollector reply_{ReplyCollector::Expect::Position};
};
