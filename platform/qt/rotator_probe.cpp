/*
 * Runs a PositionProbe over a socket owned by this object, with one single-shot timer that the
 * probe re-arms through onDueChanged and that ticks it when it fires; its result is emitted as
 * Finished.
 */
#include "rotator_probe.h"

#include <QTimer>

#include "due_timer.h"

RotatorProbe::RotatorProbe(QObject* parent) : QObject(parent), socket_(*this), probe_(socket_), deadline_(new QTimer(this))
{
    socket_.ReportTo(probe_);
    deadline_->setSingleShot(true);
    deadline_->setTimerType(Qt::PreciseTimer);
    connect(deadline_, &QTimer::timeout, this, [this] {
        probe_.Tick();
        ArmAt(*deadline_, probe_.NextDue());
    });
    probe_.onFinished = [this](bool ok, const std::string& text) { emit Finished(ok, text); };
    probe_.onDueChanged = [this](std::optional<RotatorTime> due) { ArmAt(*deadline_, due); };
}
