#include "rotator_client.h"

#include <QTimer>

#include "due_timer.h"

RotatorClient::RotatorClient(QObject* parent) : RotatorClient(Timing{}, parent) {}

RotatorClient::RotatorClient(const Timing& timing, QObject* parent)
    : QObject(parent), socket_(*this), session_(socket_, timing), timer_(new QTimer(this))
{
    socket_.ReportTo(session_);
    timer_->setSingleShot(true);
    // A coarse timer may fire early, and a reply timeout a little late is
    // better than a tick that finds nothing due.
    timer_->setTimerType(Qt::PreciseTimer);
    connect(timer_, &QTimer::timeout, this, [this] {
        session_.Tick();
        ArmAt(*timer_, session_.NextDue());
    });
    session_.onStatusChanged = [this] { emit StatusChanged(); };
    session_.onAnswered = [this](Command command, int code) { emit Answered(command, code); };
    session_.onDueChanged = [this](std::optional<RotatorTime> due) { ArmAt(*timer_, due); };
}
