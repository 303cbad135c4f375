/*
 * Builds the curl argument lists and the curl config text used for the service's data and token
 * fetches, and checks whether the installed curl is too old. Both argument lists end in "--config
 * -" before "--url", so the Authorization header or the token request body comes in as config text
 * on standard input, quoted by CurlConfigQuoted. The write-out template makes curl print one
 * tab-separated report line to standard error after each run, holding the exit code, HTTP status,
 * redirect count and two rate-limit headers.
 */
#include "fetch_options.h"

#include "service_text.h"

namespace {

// Tab-separated so that a header value holding a blank stays one field.
// The headers come last: a value holding a tab adds fields, which shows.
constexpr const char* kWriteOut = "%{stderr}\\navistrel-fetch-report:\\t%{exitcode}\\t%{http_code}"
                                  "\\t%{num_redirects}\\t%header{X-Rate-Limit-Remaining}"
                                  "\\t%header{X-Rate-Limit-Retry-After-Seconds}\\n";

// Only the low four bits are used, so the caller passes byte >> 4 for the high digit: for 0x2F
// that gives '2', then 'F'.
char HexDigit(unsigned value)
{
    return "0123456789ABCDEF"[value & 0xF];
}

// The leading number of `text`, which it then no longer holds; -1 for none.
int LeadingNumber(std::string_view& text)
{
    // At most six digits are read, so the number cannot overflow an int.
    int number = 0;
    std::size_t digits = 0;
    while (digits < text.size() && digits < 6 && text[digits] >= '0' && text[digits] <= '9')
        number = number * 10 + (text[digits++] - '0');
    text.remove_prefix(digits);
    return digits == 0 ? -1 : number;
}

} // namespace

std::string CurlTooOldText(const std::vector<std::string>& versionOutput)
{
    // "curl 7.88.1 (x86_64-pc-linux-gnu) libcurl/7.88.1 ...": the tool's
    // version counts, since the tool reads --write-out.
    for (const std::string& line : versionOutput) {
        std::string_view rest = line;
        if (rest.substr(0, 5) != "curl ")
            continue;
        rest.remove_prefix(5);
        // The version text is kept before the numbers are consumed so that the message can show it
        // as printed.
        const std::string_view version = rest.substr(0, rest.find(' '));
        const int major = LeadingNumber(rest);
        // A version line that cannot be read gives no warning rather than a false one; "7.88.1"
        // reads as major 7, minor 88.
        if (major < 0 || rest.empty() || rest.front() != '.')
            return {};
        rest.remove_prefix(1);
        const int minor = LeadingNumber(rest);
        if (minor < 0)
            return {};
        if (major > kOldestCurlMajor || (major == kOldestCurlMajor && minor >= kOldestCurlMinor))
            return {};
        return "OpenSky: curl " + Printable(version, 20) + " is too old, " +
               std::to_string(kOldestCurlMajor) + "." + std::to_string(kOldestCurlMinor) +
               " or later is needed: credits left and rate-limit waits go unread";
    }
    return {};
}

std::vector<std::string> FetchArguments(const std::string& address)
{
    // Redirects are capped at three and may only go to http or https.
    return {"--silent",      "--show-error", "--location", "--max-redirs", "3",
            "--proto-redir", "=http,https",  "--write-out", kWriteOut,     "--config",
            "-",             "--url",        address};
}

std::vector<std::string> TokenFetchArguments(const std::string& address)
{
    // Unlike the data fetch, the token request follows no redirect.
    return {"--silent", "--show-error", "--write-out", kWriteOut, "--config", "-", "--url", address};
}

std::string CurlConfigQuoted(std::string_view value)
{
    // Escaping keeps a quote or newline in the value from ending the string and starting a new
    // config line: a"b becomes "a\"b".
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
    // Letters, digits and -._* pass unchanged, a space becomes '+', and every other byte becomes
    // %XX: "a b&" gives "a+b%26".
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
