// The DDE topic's message handling over arbitrary calls sent through a real
// D-Bus peer connection (so that they arrive marshalled, as from a client),
// and the poke path over arbitrary bytes. A poke in CF_TEXT on VOK_SERVER at the topic replaces
// the item's lines when it is short enough; every other call leaves the item
// as it was. The item's data is always its lines with CR LF, then one zero.
#include <QByteArray>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServer>
#include <QEventLoop>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <fuzzer/FuzzedDataProvider.h>

#include "dde_conversation.h"
#include "dde_item.h"
#include "fuzz_check.h"
#include "text_list.h"

namespace {

std::string Expected(std::string_view poked)
{
    return ListText(SplitLines(poked.substr(0, poked.find('\0')))) + '\0';
}

void CheckData(const DdeItem& item)
{
    const std::string& data = item.Data();
    FUZZ_CHECK(!data.empty() && data.back() == '\0');
    FUZZ_CHECK(data.find('\0') == data.size() - 1);
    FUZZ_CHECK(data.size() == 1 || data.compare(data.size() - 3, 2, "\r\n") == 0);
}

QString Pick(FuzzedDataProvider& in, std::initializer_list<const char*> usual)
{
    const std::size_t n = in.ConsumeIntegralInRange<std::size_t>(0, usual.size());
    if (n < usual.size())
        return QString::fromLatin1(*(usual.begin() + n));
    const std::string text = in.ConsumeRandomLengthString(24);
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// An object path as the bus would deliver it: "/" and segments of
// [A-Za-z0-9_], built from arbitrary bytes.
QString AnyPath(FuzzedDataProvider& in)
{
    const std::string raw = in.ConsumeRandomLengthString(20);
    std::string path;
    for (const char c : raw) {
        const bool word = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (word)
            path += c;
        else if (!path.empty() && path.back() != '/')
            path += '/';
    }
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    return QString::fromLatin1(("/" + path).c_str());
}

QVariant AnyArgument(FuzzedDataProvider& in)
{
    switch (in.ConsumeIntegralInRange(0, 5)) {
    case 0: {
        const std::string s = in.ConsumeRandomLengthString(16);
        return in.ConsumeBool() ? QString::fromLatin1("VOK_SERVER") : QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
    }
    case 1:
        return QVariant::fromValue(in.ConsumeBool() ? 1u : in.ConsumeIntegral<std::uint32_t>());
    case 2: {
        const std::string s = in.ConsumeRandomLengthString(256);
        return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
    }
    case 3:
        return QVariant::fromValue(in.ConsumeIntegral<std::int32_t>());
    case 4:
        return QVariant::fromValue(in.ConsumeBool());
    default:
        return QVariant::fromValue(in.ConsumeFloatingPoint<double>());
    }
}

} // namespace

// One item and topic for the whole run, served on the server side of a
// peer-to-peer connection; the fuzzer calls it from the client side.
struct Peer {
    DdeItem item;
    DdeConversation conversation{item};
    QDBusServer server{QStringLiteral("unix:tmpdir=/tmp")};
    std::optional<QDBusConnection> client;
    int poked = 0;
    bool served = false;
};

Peer* peer = nullptr;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    peer = new Peer;
    FUZZ_CHECK(peer->server.isConnected());
    QObject::connect(&peer->server, &QDBusServer::newConnection, [](const QDBusConnection& connection) {
        QDBusConnection(connection).registerVirtualObject(QStringLiteral("/"), &peer->conversation,
                                                          QDBusConnection::SubPath);
        peer->served = true;
    });
    QObject::connect(&peer->conversation, &DdeConversation::Poked, [] { ++peer->poked; });
    peer->client = QDBusConnection::connectToPeer(peer->server.address(), QStringLiteral("fuzz-client"));
    while (!peer->served)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    FUZZ_CHECK(peer->client->isConnected());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Byte 0: each set bit makes one part of an otherwise valid poke odd,
    // from the path (bit 0) through the interface, member, argument list,
    // item name to the format (bit 5). The rest: the poked bytes, after
    // whatever the odd parts took.
    if (size < 1)
        return 0;
    const std::uint8_t odd = data[0];
    FuzzedDataProvider in(data + 1, size - 1);
    DdeItem& item = peer->item;
    item.SetText("");
    CheckData(item);
    FUZZ_CHECK(item.Data() == std::string("\r\n", 2) + '\0');
    peer->poked = 0;

    const QString path = !(odd & 1) ? QStringLiteral("/VOK_DATA")
        : in.ConsumeBool()          ? Pick(in, {"/vok_data", "/Vok_Data", "/", "/VOK_DATA/x", "/VOK_DAT"})
                                    : AnyPath(in);
    const QString interface = !(odd & 2) ? QString()
                                         : Pick(in, {"dde.Conversation", "org.freedesktop.DBus.Introspectable",
                                                     "org.freedesktop.DBus.Properties", "dde.conversation"});
    const QString member = !(odd & 4) ? QStringLiteral("Poke") : Pick(in, {"Request", "Execute", "Introspect", "Get", "poke"});
    QVariantList args;
    if (odd & 8) {
        for (int n = in.ConsumeIntegralInRange(0, 4); n > 0; --n)
            args << AnyArgument(in);
    } else {
        args << (!(odd & 16) ? QStringLiteral("VOK_SERVER") : Pick(in, {"vok_server", "", "VOK_SERVER "}))
             << QVariant::fromValue(!(odd & 32) ? 1u : in.ConsumeIntegral<std::uint32_t>());
    }
    const std::string text = in.ConsumeRemainingBytesAsString();
    if (!(odd & 8))
        args << QByteArray(text.data(), static_cast<qsizetype>(text.size()));
    QDBusMessage call = QDBusMessage::createMethodCall(QString(), path, interface, member);
    call.setArguments(args);

    const std::string before = item.Data();
    peer->client->call(call, QDBus::BlockWithGui, 5000);
    CheckData(item);

    // A poke by what was sent, also when the odd argument list happens to
    // be a sound one.
    const bool pokeShape = args.size() == 3 && args.at(0).metaType() == QMetaType::fromType<QString>()
        && args.at(1).metaType() == QMetaType::fromType<uint>()
        && args.at(2).metaType() == QMetaType::fromType<QByteArray>();
    const bool isPoke = pokeShape && member == QLatin1String("Poke")
        && (interface.isEmpty() || interface == QLatin1String("dde.Conversation"))
        && path.compare(QLatin1String("/VOK_DATA"), Qt::CaseInsensitive) == 0
        && args.at(0).toString() == QLatin1String("VOK_SERVER") && args.at(1).toUInt() == 1;
    const QByteArray sent = isPoke ? args.at(2).toByteArray() : QByteArray();
    const std::string_view poke(sent.constData(), static_cast<std::size_t>(sent.size()));
    if (isPoke) {
        const bool fits = poke.substr(0, poke.find('\0')).size() <= DdeItem::kMaxPokedText;
        FUZZ_CHECK(item.Data() == (fits ? Expected(poke) : before));
        FUZZ_CHECK(peer->poked == (fits ? 1 : 0));
    } else {
        FUZZ_CHECK(item.Data() == before);
        FUZZ_CHECK(peer->poked == 0);
    }

    // The poke path itself, on the same bytes, over whatever the item holds.
    const std::string held = item.Data();
    const bool taken = item.Poke(text);
    const bool fits = std::string_view(text).substr(0, text.find('\0')).size() <= DdeItem::kMaxPokedText;
    FUZZ_CHECK(taken == fits);
    FUZZ_CHECK(item.Data() == (fits ? Expected(text) : held));
    CheckData(item);
    item.SetText("ABC123/123.4/2.5/45.6");
    FUZZ_CHECK(item.Data() == std::string("ABC123/123.4/2.5/45.6\r\n") + '\0');
    return 0;
}
