/*
 * Reads a token endpoint's curl result into a token with a lifetime, a refused client, or a
 * failure with a reason. Transport failures are checked first, then a refusal, redirects, other
 * HTTP statuses and finally the JSON body. RenewalTime then turns the lifetime into when to sign
 * in again.
 */
#include "token_answer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "json_document.h"
#include "service_text.h"

namespace {

// A missing expires_in is taken as 300 s, a lifetime above a day is capped, and the renewal margin
// never exceeds a minute.
constexpr std::chrono::seconds kLifetimeWhenUnsaid{300};
constexpr std::chrono::seconds kLongestLifetime{24 * 3600};
constexpr std::chrono::seconds kLongestRenewalMargin{60};
constexpr std::size_t kLongestToken = 16 * 1024;

TokenAnswer Failed(std::string reason)
{
    TokenAnswer answer;
    answer.reason = std::move(reason);
    return answer;
}

bool UsableToken(const std::string& token)
{
    if (token.empty() || token.size() > kLongestToken)
        return false;
    // Spaces, control characters and bytes outside printable ASCII are rejected, since the token
    // is sent on in a header.
    return std::all_of(token.begin(), token.end(), [](char c) { return c > 0x20 && c < 0x7F; });
}

// A number written as text ("300"): blanks around it and a "+" in front
// allowed; 0 when it is no number, infinite when too large for one.
double NumberInText(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\n\v\f\r");
    if (first == std::string_view::npos)
        return 0;
    text = text.substr(first, text.find_last_not_of(" \t\n\v\f\r") + 1 - first);
    bool negative = false;
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Rejects a second sign, such as in "+-5", which from_chars would otherwise accept.
    if (text.empty() || text.front() == '+' || text.front() == '-')
        return 0;
    double number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // Trailing text such as "300s" makes the whole value no number.
    if (end != text.data() + text.size())
        return 0;
    if (error == std::errc::result_out_of_range) {
        // Too small is 0, too large infinite: which one the exponent tells.
        const auto exponent = text.find_first_of("eE");
        const bool tiny = exponent != std::string_view::npos && text.substr(exponent + 1, 1) == "-";
        number = tiny ? 0 : std::numeric_limits<double>::infinity();
    } else if (error != std::errc()) {
        return 0;
    }
    return negative ? -number : number;
}

std::chrono::seconds LifetimeOf(const rapidjson::Value* expiresIn)
{
    double seconds = 0;
    if (expiresIn != nullptr && expiresIn->IsNumber())
        seconds = expiresIn->GetDouble();
    else if (expiresIn != nullptr && expiresIn->IsString())
        seconds = NumberInText(JsonText(expiresIn)); // 0 when it is no number
    else
        return kLifetimeWhenUnsaid;
    // Zero, negative and NaN lifetimes all become 0, which gives renewal at once.
    if (!(seconds > 0))
        return std::chrono::seconds(0);
    if (seconds >= static_cast<double>(kLongestLifetime.count()))
        return kLongestLifetime;
    // Fractions are dropped, so 299.9 gives 299 s.
    return std::chrono::seconds(static_cast<long long>(std::floor(seconds)));
}

} // namespace

TokenAnswer ReadTokenAnswer(const FetchReport& report, std::string_view body)
{
    // Either there was no report, or curl failed without any HTTP status. Curl's last message then
    // gives the reason.
    if (!report.reported || (report.httpCode == 0 && report.exitCode != 0)) {
        const std::string message = report.messages.empty() ? std::string() : report.messages.back();
        const std::string text = NoAnswerText(message);
        // Drops the source's name in front, keeping "no answer: ...".
        return Failed(text.substr(text.find(": ") + 2));
    }
    rapidjson::Document document;
    const bool isObject = ParseJsonDocument(body, document) && document.IsObject();
    auto member = [&](std::string_view name) -> const rapidjson::Value* {
        return isObject ? JsonMember(document, name) : nullptr;
    };
    const std::string_view error = JsonText(member("error"));
    // A 401 or either OAuth client error means a refusal, whatever else the body holds.
    if (report.httpCode == 401 || error == "invalid_client" || error == "unauthorized_client") {
        TokenAnswer refused;
        refused.kind = TokenAnswer::Kind::InvalidClient;
        return refused;
    }
    if (report.httpCode >= 300 && report.httpCode < 400) {
        // Followed, it would post the client secret to wherever it points.
        return Failed("the token address redirects (HTTP " + std::to_string(report.httpCode) +
                      "); sign-in follows no redirect");
    }
    if (report.httpCode != 200) {
        const std::string text = HttpStatusText(report.httpCode);
        // Drops the source's name in front, keeping for example "HTTP 503: service unavailable".
        return Failed(text.substr(text.find(": ") + 2));
    }
    if (body.find_first_not_of(" \t\r\n") == std::string_view::npos)
        return Failed("empty answer");
    if (!isObject)
        return Failed("answer is not JSON");
    const rapidjson::Value* const token = member("access_token");
    if (token == nullptr || !token->IsString())
        return Failed("answer without access_token");
    TokenAnswer answer;
    answer.token = JsonText(token);
    if (!UsableToken(answer.token))
        return Failed("access_token unusable");
    answer.kind = TokenAnswer::Kind::Token;
    answer.lifetime = LifetimeOf(member("expires_in"));
    return answer;
}

SteadyTime RenewalTime(SteadyTime obtained, std::chrono::seconds lifetime)
{
    // The margin is a tenth of the lifetime, at most 60 s. So 300 s renews at 270 s, 3600 s renews
    // at 3540 s, and 0 renews at once.
    lifetime = std::clamp(lifetime, std::chrono::seconds(0), kLongestLifetime);
    const auto margin = std::min<std::chrono::seconds>(lifetime / 10, kLongestRenewalMargin);
    return obtained + lifetime - margin;
}
