#include "fetch_options.h"

namespace {

// Tab-separated so that a header value holding a blank stays one field.
// The headers come last: a value holding a tab adds fields, which shows.
constexpr const char* kWriteOut = "%{stderr}\\navistrel-fetch-report:\\t%{exitcode}\\t%{http_code}"
                                  "\\t%{num_redirects}\\t%header{X-Rate-Limit-Remaining}"
                                  "\\t%header{X-Rate-Limit-Retry-After-Seconds}\\n";

char HexDigit(unsigned value)
{
    return "0123456789ABCDEF"[value & 0xF];
}

} // namespace

std::vector<std::string> FetchArguments(const std::string& address)
{
    return {"--silent",      "--show-error", "--location", "--max-redirs", "3",
            "--proto-redir", "=http,https",  "--write-out", kWriteOut,     "--config",
            "-",             "--url",        address};
}

std::string CurlConfigQuoted(std::string_view value)
{
    std::string quoted = "\"";
    for (const char c : value) {
        switch (c) {
        case '\\': quoted += "\\\\"; break;
        case '"': quoted += "\\\""; break;
        case '\t': quoted += "\\t"; break;
        case '\n': quoted += "\\n"; break;
        case '\r': quoted += "\\r"; break;
        case '\v': quoted += "\\v"; break;
        default: quoted += c;
        }
    }
    return quoted + "\"";
}

std::string FormUrlEncode(std::string_view value)
{
    std::string encoded;
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
            c == '-' || c == '.' || c == '_' || c == '*') {
            encoded += c;
        } else if (c == ' ') {
            encoded += '+';
        } else {
            encoded += '%';
            encoded += HexDigit(byte >> 4);
            encoded += HexDigit(byte);
        }
    }
    return encoded;
}

std::string BearerConfig(std::string_view token)
{
    return "header = " + CurlConfigQuoted("Authorization: Bearer " + std::string(token)) + "\n";
}

std::string TokenRequestConfig(std::string_view clientId, std::string_view clientSecret)
{
    // data-raw: a body beginning with "@" must never name a file to send.
    const std::string body = "grant_type=client_credentials&client_id=" + FormUrlEncode(clientId) +
                             "&client_secret=" + FormUrlEncode(clientSecret);
    return "header = " + CurlConfigQuoted("Content-Type: application/x-www-form-urlencoded") + "\n" +
           "data-raw = " + CurlConfigQuoted(body) + "\n";
}
