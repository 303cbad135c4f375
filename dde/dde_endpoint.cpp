#include "dde_endpoint.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>
#include <QTimer>
#include <QDBusReply>
#include <atomic>
#include <utility>

#include "dde_conversation.h"
#include "dde_names.h"
#include "dde_service_name.h"

namespace {

constexpr int kWatchMs = 1000;

// Each endpoint has a bus connection of its own, so that offering every path
// under "/" for the topic leaves the program's shared session connection free.
QString NextConnectionName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("avistrel-dde-%1").arg(++counter);
}

} // namespace

std::string DdeEndpoint::ProgramServiceName()
{
    return DdeServiceName(QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString());
}

DdeEndpoint::DdeEndpoint(const std::string& serviceName, QObject* parent)
    : QObject(parent),
      busName_(DdeBusName(serviceName)),
      connectionName_(NextConnectionName()),
      conversation_(new DdeConversation(item_, this)),
      watch_(new QTimer(this))
{
    connect(conversation_, &DdeConversation::Poked, this, &DdeEndpoint::Announce);
    // The bus gives no word when it goes away; a second is soon enough for
    // the operator and costs nothing.
    watch_->setInterval(kWatchMs);
    connect(watch_, &QTimer::timeout, this, &DdeEndpoint::Watch);
}

DdeEndpoint::~DdeEndpoint() { Disconnect(); }

void DdeEndpoint::Start()
{
    if (bus_ || watch_->isActive())
        return;
    std::string reason;
    if (!Connect(reason)) {
        SetState(State::NotAvailable, reason);
        return;
    }
    watch_->start();
}

bool DdeEndpoint::Connect(std::string& reason)
{
    bus_ = QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName_);
    if (!bus_->isConnected()) {
        Disconnect();
        reason = "no session bus";
        return false;
    }
    if (!bus_->registerVirtualObject(QStringLiteral("/"), conversation_, QDBusConnection::SubPath)) {
        Disconnect();
        reason = "topic not offered";
        return false;
    }
    QDBusConnectionInterface* busInterface = bus_->interface();
    connect(busInterface, &QDBusConnectionInterface::serviceRegistered, this, &DdeEndpoint::OnNameAcquired);
    connect(busInterface, &QDBusConnectionInterface::serviceUnregistered, this, &DdeEndpoint::OnNameLost);

    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        busInterface->registerService(QString::fromStdString(busName_), QDBusConnectionInterface::QueueService,
                                      QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid() || reply.value() == QDBusConnectionInterface::ServiceNotRegistered) {
        Disconnect();
        reason = "bus name refused";
        return false;
    }
    // The name may already have been acquired by the time the reply came.
    if (state_ != State::Serving)
        SetState(reply.value() == QDBusConnectionInterface::ServiceRegistered ? State::Serving : State::Waiting);
    return true;
}

void DdeEndpoint::Watch()
{
    if (bus_ && !bus_->isConnected()) {
        Disconnect();
        SetState(State::Lost);
    }
    if (!bus_ && state_ == State::Lost) {
        std::string reason;
        Connect(reason);
    }
}

void DdeEndpoint::Stop()
{
    watch_->stop();
    if (!bus_ && state_ != State::Lost)
        return;
    Disconnect();
    SetState(State::Off);
}

void DdeEndpoint::Disconnect()
{
    if (!bus_)
        return;
    if (bus_->isConnected()) {
        disconnect(bus_->interface(), nullptr, this, nullptr);
        bus_->unregisterObject(QStringLiteral("/"), QDBusConnection::UnregisterTree);
    }
    // Closing the connection gives the name back to the bus, which hands it
    // to the next copy in the queue.
    bus_.reset();
    QDBusConnection::disconnectFromBus(connectionName_);
}

void DdeEndpoint::SetItemText(const std::string& text)
{
    item_.SetText(text);
    Announce();
}

void DdeEndpoint::Announce()
{
    // A copy that waits for the name is not what clients address; its
    // signals would only confuse watchers that do not filter by sender.
    if (state_ != State::Serving)
        return;
    const std::string& data = item_.Data();
    QDBusMessage advise =
        QDBusMessage::createSignal(QLatin1String(kDdeTopicPath), QLatin1String(kDdeInterface), QStringLiteral("Advise"));
    advise << QLatin1String(kDdeItemName) << kDdeCfText
           << QByteArray(data.data(), static_cast<qsizetype>(data.size()));
    bus_->send(advise); // queued; never waits for the bus or for watchers
}

void DdeEndpoint::OnNameAcquired(const QString& name)
{
    if (bus_ && name == QString::fromStdString(busName_))
        SetState(State::Serving);
}

void DdeEndpoint::OnNameLost(const QString& name)
{
    if (bus_ && name == QString::fromStdString(busName_) && state_ == State::Serving)
        SetState(State::Waiting);
}

void DdeEndpoint::SetState(State state, std::string reason)
{
    if (state == state_ && reason == reason_)
        return;
    state_ = state;
    reason_ = std::move(reason);
    emit StateChanged(state_);
}

std::string DdeEndpoint::StatusText() const
{
    switch (state_) {
    case State::Off:
        return "DDE: off";
    case State::NotAvailable:
        return "DDE: not available (" + reason_ + ")";
    case State::Waiting:
        return "DDE: waiting for " + busName_ + " (another copy holds it)";
    case State::Serving:
        return "DDE: serving as " + busName_;
    case State::Lost:
        return "DDE: bus connection lost, connecting again";
    }
    return {};
}
