#pragma once

#include <QDBusMessage>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>
#include <string>

// D-Bus clients for the endpoint tests. Every wait here keeps this process's
// event loop running, so that endpoints in it go on serving.

struct ClientRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs a program to its end.
ClientRun RunClient(const QString& program, const QStringList& args);

// "gdbus call" of a dde.Conversation method, as a separate process.
ClientRun GdbusCall(const std::string& busName, const QString& path, const QString& method,
                    const QStringList& args);

// What a Request of CF_TEXT on VOK_SERVER prints, or the error text.
std::string GdbusRequest(const std::string& busName, const QString& path = QStringLiteral("/VOK_DATA"));

// A call from a bus connection of this process, for messages that gdbus
// will not send (wrong argument types, very large data).
QDBusMessage CallFromHere(const QDBusMessage& call);

// "gdbus monitor" on the topic: the signals a watcher in another process
// sees.
class GdbusMonitor {
public:
    explicit GdbusMonitor(const std::string& busName);
    ~GdbusMonitor();

    // gdbus subscribes only after it has printed the name's owner, so no
    // printed line tells when it listens. Publishes (through `publish`)
    // until a publication comes through; the signals seen until then are
    // left out of Signals().
    bool Sync(const std::function<void(const std::string&)>& publish);

    qint64 pid() const { return process_.processId(); }
    // The signal lines seen since Sync.
    QStringList Signals();
    // Waits until the signal lines end with `line`.
    bool WaitForLast(const QString& line);

private:
    QStringList AllSignals();

    QProcess process_;
    QStringList lines_;
    qsizetype synced_ = 0;
};

// The line gdbus monitor prints for the Advise of a publication of `value`
// (a byte string: gdbus writes CR LF escaped and leaves out the zero byte).
QString AdviseLine(const std::string& value);
