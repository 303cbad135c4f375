/*
 * Builds every line of text the service panel, the sign-in dialog and the budget hint show. Small
 * helpers turn clock times, counts and countdowns into text. The public functions compose them,
 * and most put the source's name in front. Outside text, such as curl messages and client ids,
 * passes through Printable before it is shown. ReadTokenAnswer cuts the part after the first ": "
 * from some of these texts, so the prefix's shape matters to it.
 */
#include "service_text.h"

#include <algorithm>
#include <ctime>

namespace {

constexpr const char* kSource = "OpenSky: ";

std::string Two(long long value)
{
    // Keeps only the last two decimal digits, zero-padded: 7 gives "07" and 123 gives "23".
    // Callers pass hours, minutes or seconds below 100.
    return std::string(1, static_cast<char>('0' + value / 10 % 10)) + static_cast<char>('0' + value % 10);
}

std::string ReasonOf(int code)
{
    switch (code) {
    case 400: return "bad request";
    case 401: return "not signed in";
    case 403: return "forbidden";
    case 404: return "not found";
    case 429: return "too many requests";
    case 500: return "internal server error";
    case 502: return "bad gateway";
    case 503: return "service unavailable";
    case 504: return "gateway timeout";
    default: break;
    }
    // Codes not named above still get a class reason. For example, 507 becomes "server error" and
    // 418 becomes "request refused".
    if (code >= 500 && code <= 599)
        return "server error";
    if (code >= 400 && code <= 499)
        return "request refused";
    return "unexpected answer";
}

} // namespace

std::string ClockText(WallTime time)
{
    const std::time_t t = WallClock::to_time_t(time);
    std::tm local{};
    // The thread-safe form has a name and an argument order of its own on
    // each platform.
#ifdef _WIN32
    if (::localtime_s(&local, &t) != 0)
        return "--:--";
#else
    // On conversion failure the panel shows "--:--" in place of a clock time.
    if (::localtime_r(&t, &local) == nullptr)
        return "--:--";
#endif
    return Two(local.tm_hour) + ":" + Two(local.tm_min);
}

std::string GroupedNumber(std::int64_t number)
{
    const bool negative = number < 0;
    std::string digits = std::to_string(number);
    // The sign is stripped from the text, not from the number, so even the lowest int64 groups
    // without overflow.
    if (negative)
        digits.erase(0, 1);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before each digit that has a multiple of three digits from its position to
        // the end. For "2140" (size 4), i=1 leaves 3, giving "2,140".
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += ',';
        grouped += digits[i];
    }
    return negative ? "-" + grouped : grouped;
}

std::string CountdownText(WallTime until, WallTime now)
{
    // Rounds up, so 0.2 s still to go shows "0:01" and "0:00" appears only once the time has
    // passed. For example, 3725 s becomes 1 hour, 2 minutes and 5 seconds, shown as "1:02:05".
    const auto left = std::chrono::ceil<std::chrono::seconds>(until - now).count();
    if (left <= 0)
        return "0:00";
    const long long hours = left / 3600;
    const long long minutes = left / 60 % 60;
    const long long seconds = left % 60;
    if (hours > 0)
        return std::to_string(hours) + ":" + Two(minutes) + ":" + Two(seconds);
    return std::to_string(minutes) + ":" + Two(seconds);
}

std::string AnonymousText()
{
    return std::string(kSource) + "anonymous: " + std::to_string(kAnonymousCreditsADay) + " credits a day";
}

std::string SignedInText(std::string_view clientId)
{
    return std::string(kSource) + "signed in as " + Printable(clientId);
}

std::string CreditsText(std::int64_t credits, std::optional<WallTime> lastsTo, WallTime now)
{
    std::string text = std::string(kSource) + GroupedNumber(credits) + (credits == 1 ? " credit" : " credits") +
                       " left";
    // No end time means the credits left do not cover one more query.
    if (!lastsTo)
        return text + ", too few for another query";
    if (*lastsTo - now >= std::chrono::hours(24))
        return text + ", lasts more than a day";
    return text + ", lasts to " + ClockText(*lastsTo);
}

std::string RateLimitText(WallTime nextTry, WallTime now)
{
    return std::string(kSource) + "rate limit reached, next try " + ClockText(nextTry) + " (in " +
           CountdownText(nextTry, now) + ")";
}

std::string HttpStatusText(int httpCode)
{
    return std::string(kSource) + "HTTP " + std::to_string(httpCode) + ": " + ReasonOf(httpCode);
}

std::string BackOffText(const std::string& failure, WallTime nextTry, WallTime now)
{
    return failure + "; next try " + ClockText(nextTry) + " (in " + CountdownText(nextTry, now) + ")";
}

std::string NoAnswerText(const std::string& curlMessage)
{
    std::string_view reason = curlMessage;
    // Strips curl's "curl: (N) " lead. For "curl: (6) Could not resolve host" the reason left is
    // "Could not resolve host". Without a ") " the message stays whole.
    if (reason.substr(0, 7) == "curl: (") {
        const std::size_t close = reason.find(") ");
        if (close != std::string_view::npos)
            reason.remove_prefix(close + 2);
    }
    if (reason.empty())
        reason = "curl gave no answer";
    return std::string(kSource) + "no answer: " + Printable(reason, 120);
}

std::string SignInRefusedAnswer()
{
    return std::string(kSource) + "sign-in refused: invalid client";
}

std::string SignInFailedAnswer(const std::string& reason)
{
    return std::string(kSource) + "sign-in failed: " + reason;
}

std::string SignInRefusedText()
{
    return SignInRefusedAnswer() + "; polling anonymously";
}

std::string SignInFailedText(const std::string& reason)
{
    return SignInFailedAnswer(reason) + "; polling anonymously";
}

std::string Printable(std::string_view text, std::size_t limit)
{
    std::string shown;
    for (const char c : text.substr(0, limit))
        shown += (c >= 0x20 && c < 0x7F) ? c : '?';
    if (text.size() > limit)
        shown += "...";
    return shown;
}

std::string DayBudgetText(std::int64_t creditsADay, int creditsPerQuery, int querySeconds)
{
    constexpr std::int64_t kDay = 24 * 3600;
    // Integer arithmetic, and a zero or negative price or interval counts as 1 so the division
    // never fails. The text still shows the values as given. For example, 4000 / 2 * 30 = 60000 s,
    // which is 1000 min, shown as "16 h 40 min".
    const std::int64_t lasts = creditsADay / std::max(1, creditsPerQuery) * std::max(1, querySeconds);
    const std::int64_t minutes = lasts / 60;
    const std::string span = lasts >= kDay      ? "all day"
                             : minutes < 60     ? std::to_string(minutes) + " min"
                             : minutes % 60 == 0 ? std::to_string(minutes / 60) + " h"
                                                 : std::to_string(minutes / 60) + " h " + std::to_string(minutes % 60) +
                                                       " min";
    return "A day's " + GroupedNumber(creditsADay) + " credits last " + span + ": " +
           std::to_string(creditsPerQuery) + (creditsPerQuery == 1 ? " credit" : " credits") + " a query every " +
           std::to_string(querySeconds) + " s";
}
