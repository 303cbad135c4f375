#pragma once

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QString>
#include <QThread>

// Waits until the program has taken its D-Bus name: by then its signal
// handlers are in place and its window is being built.
inline bool WaitForService(const QString& name, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        if (QDBusConnection::sessionBus().interface()->isServiceRegistered(name))
            return true;
        QThread::msleep(20);
    }
    return false;
}
