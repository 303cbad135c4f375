/*
 * Serves the DDE topic as a Qt virtual D-Bus object. handleMessage sorts each call by path,
 * interface and member, leaves introspection and property calls to Qt, and answers everything else
 * with a reply or a D-Bus error. Request and Poke check the argument signature first, then the
 * item name and format, and only then touch the shared DdeItem. A successful poke emits Poked,
 * which the endpoint connects to Announce so that an Advise signal goes out.
 */
#include "dde_conversation.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <string_view>

#include "dde_item.h"
#include "dde_names.h"

namespace {

constexpr const char* kIntrospectable = "org.freedesktop.DBus.Introspectable";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";

constexpr const char* kConversationXml =
    "  <interface name=\"dde.Conversation\">\n"
    "    <method name=\"Request\">\n"
    "      <arg name=\"item\" type=\"s\" direction=\"in\"/>\n"
    "      <arg name=\"format\" type=\"u\" direction=\"in\"/>\n"
    "      <arg name=\"data\" type=\"ay\" direction=\"out\"/>\n"
    "    </method>\n"
    "    <method name=\"Poke\">\n"
    "      <arg name=\"item\" type=\"s\" direction=\"in\"/>\n"
    "      <arg name=\"format\" type=\"u\" direction=\"in\"/>\n"
    "      <arg name=\"data\" type=\"ay\" direction=\"in\"/>\n"
    "    </method>\n"
    "    <method name=\"Execute\">\n"
    "      <arg name=\"command\" type=\"ay\" direction=\"in\"/>\n"
    "    </method>\n"
    "    <signal name=\"Advise\">\n"
    "      <arg name=\"item\" type=\"s\"/>\n"
    "      <arg name=\"format\" type=\"u\"/>\n"
    "      <arg name=\"data\" type=\"ay\"/>\n"
    "    </signal>\n"
    "  </interface>\n";

// toLatin1 turns characters outside Latin-1 into '?', so such a path never equals the topic.
bool IsTopic(const QString& path) { return IsDdeTopicPath(path.toLatin1().toStdString()); }

// Only CF_TEXT on the one item is served, as the DDE item component does.
bool IsServedItem(const QVariant& item, const QVariant& format)
{
    return item.toString() == QLatin1String(kDdeItemName) && format.toUInt() == kDdeCfText;
}

QDBusMessage NotProcessed(const QDBusMessage& message)
{
    // The error name is the shared NotProcessed name, so clients can tell a refused item from a
    // malformed call.
    return message.createErrorReply(QLatin1String(kDdeNotProcessed),
                                    QStringLiteral("Only item VOK_SERVER in format 1 (CF_TEXT) is served"));
}

QDBusMessage WrongArguments(const QDBusMessage& message, const char* expected)
{
    // The message names the method and both signatures, for example "Request takes (su), not (s)".
    return message.createErrorReply(
        QDBusError::InvalidArgs,
        QStringLiteral("%1 takes (%2), not (%3)").arg(message.member(), QLatin1String(expected), message.signature()));
}

} // namespace

DdeConversation::DdeConversation(DdeItem& item, QObject* parent) : QDBusVirtualObject(parent), item_(item) {}

QString DdeConversation::introspect(const QString& path) const
{
    if (IsTopic(path))
        return QLatin1String(kConversationXml);
    if (path == QLatin1String("/"))
        return QStringLiteral("  <node name=\"%1\"/>\n").arg(QLatin1String(kDdeTopicPath + 1));
    return {};
}

bool DdeConversation::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    const QString interface = message.interface();
    const bool introspection =
        (interface.isEmpty() || interface == QLatin1String(kIntrospectable)) && message.member() == QLatin1String("Introspect");
    const bool topic = IsTopic(message.path());

    // Qt answers introspection itself, from introspect() above, and the
    // property calls, of which the topic has none.
    if ((topic || message.path() == QLatin1String("/")) && introspection)
        return false;
    if (topic && interface == QLatin1String(kProperties))
        return false;

    QDBusMessage reply;
    // The object is registered on the whole tree under "/". Any other path, including the root for
    // calls that are not introspection, gets UnknownObject.
    if (!topic) {
        reply = message.createErrorReply(QDBusError::UnknownObject,
                                         QStringLiteral("No topic at path %1").arg(message.path()));
    } else if (!interface.isEmpty() && interface != QLatin1String(kDdeInterface)) {
        // This is reached only for a named interface other than dde.Conversation. A call with no
        // interface falls through to the member checks.
        reply = message.createErrorReply(QDBusError::UnknownInterface,
                                         QStringLiteral("No interface %1 on the topic").arg(interface));
    } else if (message.member() == QLatin1String("Request")) {
        reply = Request(message);
    } else if (message.member() == QLatin1String("Poke")) {
        reply = Poke(message);
    } else if (message.member() == QLatin1String("Execute")) {
        // Execute is acknowledged with an empty reply when its argument is a byte array; the
        // command itself is not read.
        reply = message.signature() == QLatin1String("ay") ? message.createReply()
                                                            : WrongArguments(message, "ay");
    } else {
        reply = message.createErrorReply(QDBusError::UnknownMethod,
                                         QStringLiteral("No method %1 on the topic").arg(message.member()));
    }
    // Returning true tells Qt the message was handled, even when the caller wanted no reply and
    // nothing is sent.
    if (message.isReplyRequired())
        connection.send(reply);
    return true;
}

QDBusMessage DdeConversation::Request(const QDBusMessage& message) const
{
    // Checking the signature first guarantees that args holds a string and an unsigned at indexes
    // 0 and 1 before they are read.
    if (message.signature() != QLatin1String("su"))
        return WrongArguments(message, "su");
    const QVariantList args = message.arguments();
    if (!IsServedItem(args.at(0), args.at(1)))
        return NotProcessed(message);
    const std::string& data = item_.Data();
    // The reply carries the data as stored, with the CR LF line ends and the closing zero byte.
    return message.createReply(QByteArray(data.data(), static_cast<qsizetype>(data.size())));
}

QDBusMessage DdeConversation::Poke(const QDBusMessage& message)
{
    if (message.signature() != QLatin1String("suay"))
        return WrongArguments(message, "suay");
    const QVariantList args = message.arguments();
    if (!IsServedItem(args.at(0), args.at(1)))
        return NotProcessed(message);
    // DdeItem cuts these bytes at the first zero byte and refuses text over kMaxPokedText, leaving
    // its data unchanged.
    const QByteArray data = args.at(2).toByteArray();
    if (!item_.Poke(std::string_view(data.constData(), static_cast<std::size_t>(data.size()))))
        return message.createErrorReply(
            QLatin1String(kDdeNotProcessed),
            QStringLiteral("Poked text longer than %1 bytes").arg(DdeItem::kMaxPokedText));
    // This is emitted before handleMessage sends the reply, so the Advise can leave before the
    // poker hears back.
    emit Poked();
    return message.createReply();
}
