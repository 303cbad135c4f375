#pragma once

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QThread>

// A real gnome-keyring-daemon on the test's private session bus, its keyring
// in a home folder of the test's own. Started with the password, it unlocks
// the login keyring (creating it at the first start); without, the keyring
// stays locked, as after a login that did not unlock it.
class KeyringDaemon {
public:
    static constexpr const char* kPassword = "test-password";

    explicit KeyringDaemon(const QString& home) : home_(home) {}
    ~KeyringDaemon() { Stop(); }
    KeyringDaemon(const KeyringDaemon&) = delete;
    KeyringDaemon& operator=(const KeyringDaemon&) = delete;

    static QString Name() { return QStringLiteral("org.freedesktop.secrets"); }
    static bool Running() { return QDBusConnection::sessionBus().interface()->isServiceRegistered(Name()); }

    // The environment of a program that should use this home: the daemon's,
    // and the program under test's.
    QProcessEnvironment Environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QDir home(home_);
        env.insert(QStringLiteral("HOME"), home_);
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return env;
    }

    // Empty when the daemon has taken its name on the bus; otherwise why not.
    QString Start(bool unlock)
    {
        if (Running())
            return QStringLiteral("a secret store runs already on this bus");
        process_.setProcessEnvironment(Environment());
        QStringList arguments{QStringLiteral("--foreground"), QStringLiteral("--components=secrets")};
        if (unlock)
            arguments << QStringLiteral("--unlock");
        process_.start(QStringLiteral("gnome-keyring-daemon"), arguments);
        if (!process_.waitForStarted(10000))
            return QStringLiteral("gnome-keyring-daemon is missing");
        if (unlock) {
            process_.write(kPassword);
            process_.waitForBytesWritten(10000);
        }
        process_.closeWriteChannel();
        QDeadlineTimer deadline(20000);
        while (!Running()) {
            if (deadline.hasExpired() || process_.state() == QProcess::NotRunning)
                return QStringLiteral("the secret store did not come up: ") +
                       QString::fromLocal8Bit(process_.readAllStandardError() + process_.readAllStandardOutput());
            QThread::msleep(20);
        }
        return {};
    }

    // Ends the daemon and waits until the bus has let its name go, so that
    // nothing asks a daemon that is on its way out.
    void Stop()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.kill();
        process_.waitForFinished(10000);
        QDeadlineTimer deadline(10000);
        while (Running() && !deadline.hasExpired())
            QThread::msleep(20);
    }

private:
    QString home_;
    QProcess process_;
};
