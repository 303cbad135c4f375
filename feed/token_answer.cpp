#include "token_answer.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>
#include <cmath>
#include <string>

#include "service_text.h"

namespace {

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
    return std::all_of(token.begin(), token.end(), [](char c) { return c > 0x20 && c < 0x7F; });
}

std::chrono::seconds LifetimeOf(const QJsonValue& expiresIn)
{
    double seconds = 0;
    if (expiresIn.isDouble())
        seconds = expiresIn.toDouble();
    else if (expiresIn.isString())
        seconds = expiresIn.toString().toDouble(); // 0 when it is no number
    else
        return kLifetimeWhenUnsaid;
    if (!(seconds > 0))
        return std::chrono::seconds(0);
    if (seconds >= static_cast<double>(kLongestLifetime.count()))
        return kLongestLifetime;
    return std::chrono::seconds(static_cast<long long>(std::floor(seconds)));
}

} // namespace

TokenAnswer ReadTokenAnswer(const FetchReport& report, std::string_view body)
{
    if (!report.reported || (report.httpCode == 0 && report.exitCode != 0)) {
        const std::string message = report.messages.empty() ? std::string() : report.messages.back();
        const std::string text = NoAnswerText(message);
        return Failed(text.substr(text.find(": ") + 2));
    }
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray(body.data(), static_cast<qsizetype>(body.size())));
    const QJsonObject object = document.object();
    const QString error = object.value(QStringLiteral("error")).toString();
    if (report.httpCode == 401 || error == QStringLiteral("invalid_client") ||
        error == QStringLiteral("unauthorized_client")) {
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
        return Failed(text.substr(text.find(": ") + 2));
    }
    if (body.find_first_not_of(" \t\r\n") == std::string_view::npos)
        return Failed("empty answer");
    if (!document.isObject())
        return Failed("answer is not JSON");
    const QJsonValue token = object.value(QStringLiteral("access_token"));
    if (!token.isString())
        return Failed("answer without access_token");
    TokenAnswer answer;
    answer.token = token.toString().toStdString();
    if (!UsableToken(answer.token))
        return Failed("access_token unusable");
    answer.kind = TokenAnswer::Kind::Token;
    answer.lifetime = LifetimeOf(object.value(QStringLiteral("expires_in")));
    return answer;
}

SteadyTime RenewalTime(SteadyTime obtained, std::chrono::seconds lifetime)
{
    lifetime = std::clamp(lifetime, std::chrono::seconds(0), kLongestLifetime);
    const auto margin = std::min<std::chrono::seconds>(lifetime / 10, kLongestRenewalMargin);
    return obtained + lifetime - margin;
}
