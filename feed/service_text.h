#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "request_gate.h"

// The texts of the service panel. Each begins with the source's name, since
// the panel can also speak of other sources. Clock times are local.

// "HH:MM" of a time, local.
std::string ClockText(WallTime time);
// 2140 as "2,140".
std::string GroupedNumber(std::int64_t number);
// The time from now to `until` as "M:SS" or "H:MM:SS"; "0:00" once passed.
std::string CountdownText(WallTime until, WallTime now);

std::string AnonymousText();                        // "anonymous: 400 credits a day"
std::string SignedInText(std::string_view clientId); // "signed in as <client id>"
// "2,140 credits left, lasts to 23:40"; a day or more ahead it says so.
std::string CreditsText(std::int64_t credits, std::optional<WallTime> lastsTo, WallTime now);
// "rate limit reached, next try 14:05", with the time still to go.
std::string RateLimitText(WallTime nextTry, WallTime now);
// "HTTP 503: service unavailable".
std::string HttpStatusText(int httpCode);
// A failure, and when the back-off lets the next request go.
std::string BackOffText(const std::string& failure, WallTime nextTry, WallTime now);
// curl's message without its "curl: (N) " (the reason for no answer at all).
std::string NoAnswerText(const std::string& curlMessage);

// Texts of the sign-in: what the token endpoint answered, then (the panel's)
// with what the poll does about it.
std::string SignInRefusedAnswer();                         // "sign-in refused: invalid client"
std::string SignInFailedAnswer(const std::string& reason); // a token endpoint that gave no usable token
std::string SignInRefusedText();                           // the answer; polling anonymously
std::string SignInFailedText(const std::string& reason);

// What of an outside text may be shown: printable ASCII, at most `limit`
// characters, "?" for anything else.
std::string Printable(std::string_view text, std::size_t limit = 64);

// The credits of a day, signed in or not.
inline constexpr std::int64_t kAnonymousCreditsADay = 400;
inline constexpr std::int64_t kAccountCreditsADay = 4000;

// How long a day's credits last at this box's price and this many seconds
// between queries: "A day's 4,000 credits last 16 h 40 min: 2 credits a
// query every 30 s".
std::string DayBudgetText(std::int64_t creditsADay, int creditsPerQuery, int querySeconds);
