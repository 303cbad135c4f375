#include "message_pump.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include <algorithm>

#include "qt_pump_flags.h"

void WaitPumping(int ms, PumpEvents events)
{
    const QEventLoop::ProcessEventsFlags flags = QtEventFlags(events);
    QCoreApplication::processEvents(flags);
    if (ms <= 0)
        return;
    const QDeadlineTimer deadline(ms, Qt::PreciseTimer);
    // Wakes the sleeping event loop at the deadline. A timer that fires a
    // little early, or inside a nested loop, is simply started again.
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    while (!deadline.hasExpired()) {
        if (!wake.isActive()) {
            const qint64 remainingNs = deadline.remainingTimeNSecs();
            wake.start(static_cast<int>(std::max<qint64>(1, (remainingNs + 999'999) / 1'000'000)));
        }
        QCoreApplication::processEvents(flags | QEventLoop::WaitForMoreEvents);
    }
}
