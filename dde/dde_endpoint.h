#pragma once

#include <QDBusConnection>
#include <QObject>
#include <optional>
#include <string>

#include "dde_item.h"

class DdeConversation;
class QTimer;

// The program's DDE server on the session bus: the bus name "dde." + its
// service name, the topic, and the item VOK_SERVER, whose text the window
// sets on every publication. Clients request and poke the item, and watch
// the Advise signal that every change of its text sends.
//
// Without a session bus the program runs on without it; when another copy
// holds the name, this one queues and takes over when that copy ends. When
// the bus connection is lost (the bus daemon ended), the endpoint says so and
// connects again every second, taking the name again once the bus is back.
// The state and a short status text tell the operator which of these holds.
class DdeEndpoint : public QObject {
    Q_OBJECT
public:
    enum class State {
        Off,          // not started, or stopped
        NotAvailable, // no session bus, or the bus refused the name
        Waiting,      // queued behind another copy that holds the name
        Serving,      // holds the name: clients reach this copy
        Lost,         // the bus connection was lost; connecting again
    };
    Q_ENUM(State)

    // The service name of the running program (its executable's name).
    static std::string ProgramServiceName();

    explicit DdeEndpoint(const std::string& serviceName, QObject* parent = nullptr);
    ~DdeEndpoint() override;

    // Connects, offers the topic and asks for the bus name, queueing behind
    // another owner. Blocks for one round trip to the bus.
    void Start();
    // Withdraws the topic and gives up the name; the next copy in the queue
    // takes it over.
    void Stop();

    // A publication: the item's lines become this one text, and watchers are
    // told, whether or not the text changed. Never waits for the bus.
    void SetItemText(const std::string& text);
    const std::string& ItemData() const { return item_.Data(); }

    const std::string& BusName() const { return busName_; }
    State state() const { return state_; }
    std::string StatusText() const;

signals:
    void StateChanged(DdeEndpoint::State state);

private:
    bool Connect(std::string& reason);
    void Watch();
    void Announce();
    void OnNameAcquired(const QString& name);
    void OnNameLost(const QString& name);
    void SetState(State state, std::string reason = {});
    void Disconnect();

    std::string busName_;
    QString connectionName_;
    std::optional<QDBusConnection> bus_;
    DdeItem item_;
    DdeConversation* conversation_;
    State state_ = State::Off;
    std::string reason_; // why NotAvailable
    QTimer* watch_;      // looks at the connection while started
};
