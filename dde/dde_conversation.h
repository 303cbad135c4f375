#pragma once

#include <QDBusVirtualObject>

class DdeItem;

// The DDE topic on the bus: serves Request, Poke and Execute of the
// dde.Conversation interface on every spelling of the topic path, and
// answers everything else with a D-Bus error. Registered on "/" with its
// sub-paths, because bus paths are case-sensitive and a topic is not.
class DdeConversation : public QDBusVirtualObject {
    Q_OBJECT
public:
    explicit DdeConversation(DdeItem& item, QObject* parent = nullptr);

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

signals:
    // A client's poke was accepted and the item now holds its text.
    void Poked();

private:
    QDBusMessage Request(const QDBusMessage& message) const;
    QDBusMessage Poke(const QDBusMessage& message);

    DdeItem& item_;
};
