#include "credentials.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

constexpr std::size_t kLongestField = 1024;

CredentialsRead Refused(std::string problem)
{
    CredentialsRead read;
    read.problem = std::move(problem);
    return read;
}

bool Printable(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

} // namespace

CredentialsRead ReadCredentialsJson(std::string_view bytes)
{
    QJsonParseError error{};
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return Refused("not a credentials file: it is not a JSON object");
    const QJsonObject object = document.object();
    Credentials credentials;
    const struct {
        const char* name;
        std::string& value;
    } fields[] = {{"clientId", credentials.clientId}, {"clientSecret", credentials.clientSecret}};
    for (const auto& field : fields) {
        const QJsonValue value = object.value(QLatin1String(field.name));
        if (!value.isString() || value.toString().isEmpty())
            return Refused(std::string("not a credentials file: no text \"") + field.name + "\"");
        field.value = value.toString().toStdString();
        if (field.value.size() > kLongestField || !Printable(field.value))
            return Refused(std::string("not a credentials file: \"") + field.name +
                           "\" is too long or holds characters that cannot be sent");
    }
    CredentialsRead read;
    read.credentials = std::move(credentials);
    return read;
}

CredentialsRead ReadCredentialsFile(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return Refused("cannot read " + path + ": " + file.errorString().toStdString());
    // One byte more than allowed tells a file that is too large, also one
    // whose size is not known beforehand (a pipe, a device).
    const QByteArray bytes = file.read(kLongestCredentialsFile + 1);
    if (bytes.size() > kLongestCredentialsFile)
        return Refused(path + " is too large for a credentials file (over " +
                       std::to_string(kLongestCredentialsFile / 1024) + " KiB)");
    return ReadCredentialsJson(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

std::string CredentialsStoreText(const Credentials& credentials)
{
    QJsonObject object;
    object.insert(QStringLiteral("clientId"), QString::fromStdString(credentials.clientId));
    object.insert(QStringLiteral("clientSecret"), QString::fromStdString(credentials.clientSecret));
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

std::optional<Credentials> CredentialsFromStoreText(std::string_view text)
{
    CredentialsRead read = ReadCredentialsJson(text);
    return read.credentials;
}
