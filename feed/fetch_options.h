#pragma once

#include <string>
#include <string_view>
#include <vector>

// Begins the line that curl writes to its error stream after every transfer,
// so that it is told apart from curl's own messages there.
inline constexpr std::string_view kFetchReportMarker = "avistrel-fetch-report:";

// The report line reads response headers with %header{...}, which curl
// understands from 7.84 on (the package depends on that version).
inline constexpr int kOldestCurlMajor = 7;
inline constexpr int kOldestCurlMinor = 84;

// What `curl --version` printed, judged: a text for the service panel when
// that curl is older than the report line needs; empty when it is recent
// enough or says no version at all (a curl that cannot run shows at the
// first fetch).
std::string CurlTooOldText(const std::vector<std::string>& versionOutput);

// curl's arguments for fetching `address`: no progress meter but its error
// messages, at most 3 redirects and those over http or https only, further
// options (a bearer header) read from standard input, and the report line
// (exit code, status, redirects, the two rate-limit headers) on the error
// stream, apart from the answer. The address is the last argument, after
// --url, so that one beginning with "-" is never taken for an option.
std::vector<std::string> FetchArguments(const std::string& address);

// The same for the token request, but no redirect is followed: the client
// secret goes to the address written and nowhere else, and a redirect comes
// back as the answer.
std::vector<std::string> TokenFetchArguments(const std::string& address);

// A value in double quotation marks as curl's config syntax reads it back
// unchanged: backslash, quotation mark and the control characters escaped.
std::string CurlConfigQuoted(std::string_view value);

// application/x-www-form-urlencoded: letters, digits and "-._*" stay, a
// blank becomes "+", every other byte %XX.
std::string FormUrlEncode(std::string_view value);

// The config text that gives curl the bearer header.
std::string BearerConfig(std::string_view token);

// The config text of a client-credentials token request: POST, the form
// body with both values encoded.
std::string TokenRequestConfig(std::string_view clientId, std::string_view clientSecret);
