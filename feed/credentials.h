#pragma once

#include <optional>
#include <string>
#include <string_view>

// An API client of the service, as its account page hands it out in
// credentials.json. Every copy wipes its secret when it goes, so that no
// copy left behind in a thread, a result or an optional keeps it in memory.
struct Credentials {
    std::string clientId;
    std::string clientSecret;

    Credentials() = default;
    Credentials(std::string id, std::string secret);
    Credentials(const Credentials& other) = default;
    Credentials(Credentials&& other) noexcept;
    Credentials& operator=(const Credentials& other);
    Credentials& operator=(Credentials&& other) noexcept;
    ~Credentials();
};

// A credentials file larger than this is refused unread.
inline constexpr long long kLongestCredentialsFile = 64 * 1024;

struct CredentialsRead {
    std::optional<Credentials> credentials;
    std::string problem; // when there are none: why, for the operator
};

// {"clientId": "...", "clientSecret": "..."}: both texts present, not empty,
// printable and at most 1024 characters. Other members are ignored.
CredentialsRead ReadCredentialsJson(std::string_view bytes);

// Reads the file, at most kLongestCredentialsFile bytes of it.
CredentialsRead ReadCredentialsFile(const std::string& path);

// The pair as stored in the secret store, and back.
std::string CredentialsStoreText(const Credentials& credentials);
std::optional<Credentials> CredentialsFromStoreText(std::string_view text);
