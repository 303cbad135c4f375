#include "credentials.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "json_document.h"
#include "wiped_text.h"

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

// The path as UTF-8, as the window and the command line hand it over; on
// Windows it is opened by its wide form.
std::filesystem::path PathOf(const std::string& utf8)
{
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

} // namespace

Credentials::Credentials(std::string id, std::string secret)
    : clientId(std::move(id)), clientSecret(std::move(secret))
{
    WipeText(secret);
}

// What the move leaves in `other` goes with other's wipe.
Credentials::Credentials(Credentials&& other) noexcept
    : clientId(std::move(other.clientId)), clientSecret(std::move(other.clientSecret))
{
}

Credentials& Credentials::operator=(const Credentials& other)
{
    if (this != &other) {
        WipeText(clientSecret);
        clientId = other.clientId;
        clientSecret = other.clientSecret;
    }
    return *this;
}

Credentials& Credentials::operator=(Credentials&& other) noexcept
{
    if (this != &other) {
        WipeText(clientSecret);
        clientId = std::move(other.clientId);
        clientSecret = std::move(other.clientSecret);
    }
    return *this;
}

Credentials::~Credentials() { WipeText(clientSecret); }

CredentialsRead ReadCredentialsJson(std::string_view bytes)
{
    // Parsed in place, in a copy wiped at the end: the parser's own copies
    // of the texts would go back to the heap as they are.
    std::string text(bytes);
    const WipedAtEnd wipeText(text);
    rapidjson::Document document;
    if (!ParseJsonDocumentInPlace(text, document) || !document.IsObject())
        return Refused("not a credentials file: it is not a JSON object");
    Credentials credentials;
    const struct {
        const char* name;
        std::string& value;
    } fields[] = {{"clientId", credentials.clientId}, {"clientSecret", credentials.clientSecret}};
    for (const auto& field : fields) {
        const std::string_view value = JsonText(JsonMember(document, field.name));
        if (value.empty())
            return Refused(std::string("not a credentials file: no text \"") + field.name + "\"");
        field.value = value;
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
    const std::filesystem::path file = PathOf(path);
    std::error_code error;
    if (std::filesystem::is_directory(file, error))
        return Refused("cannot read " + path + ": file to open is a directory");
    errno = 0;
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        const int code = errno != 0 ? errno : ENOENT;
        return Refused("cannot read " + path + ": " + std::generic_category().message(code));
    }
    // One byte more than allowed tells a file that is too large, also one
    // whose size is not known beforehand (a pipe, a device).
    std::string bytes(static_cast<std::size_t>(kLongestCredentialsFile) + 1, '\0');
    const WipedAtEnd wipeBytes(bytes);
    stream.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(stream.gcount()));
    if (bytes.size() > static_cast<std::size_t>(kLongestCredentialsFile))
        return Refused(path + " is too large for a credentials file (over " +
                       std::to_string(kLongestCredentialsFile / 1024) + " KiB)");
    return ReadCredentialsJson(bytes);
}

std::string CredentialsStoreText(const Credentials& credentials)
{
    rapidjson::StringBuffer text;
    // Room for the longest escaping at once, so that no outgrown buffer
    // with part of the secret goes back to the heap unwiped.
    text.Reserve(6 * (credentials.clientId.size() + credentials.clientSecret.size()) + 64);
    rapidjson::Writer<rapidjson::StringBuffer> writer(text);
    writer.StartObject();
    writer.Key("clientId");
    writer.String(credentials.clientId.data(), static_cast<rapidjson::SizeType>(credentials.clientId.size()));
    writer.Key("clientSecret");
    writer.String(credentials.clientSecret.data(),
                  static_cast<rapidjson::SizeType>(credentials.clientSecret.size()));
    writer.EndObject();
    std::string stored(text.GetString(), text.GetSize());
    WipeBytes(const_cast<char*>(text.GetString()), text.GetSize());
    return stored;
}

std::optional<Credentials> CredentialsFromStoreText(std::string_view text)
{
    CredentialsRead read = ReadCredentialsJson(text);
    return read.credentials;
}
