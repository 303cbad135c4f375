#include "service_session.h"

#include "curl_address.h"
#include "feed_log.h"
#include "fetch_options.h"
#include "quota.h"
#include "service_text.h"
#include "token_answer.h"

namespace {

constexpr std::string_view kSource = "OpenSky: ";

std::string JoinLines(const std::vector<std::string>& lines)
{
    std::string joined;
    for (const std::string& line : lines)
        joined += line + "\n";
    return joined;
}

// Two panel texts as one, the source named once.
std::string Joined(const std::string& first, const std::string& second)
{
    if (second.empty())
        return first;
    std::string_view rest = second;
    if (rest.substr(0, kSource.size()) == kSource)
        rest.remove_prefix(kSource.size());
    return first + "; " + std::string(rest);
}

// The last four characters: enough to tell two tokens apart in a log.
std::string TokenEnd(const std::string& token)
{
    return token.size() > 4 ? token.substr(token.size() - 4) : std::string();
}

// A user name and password in the address go on curl's standard input with
// the rest of its configuration, never on its command line.
ServiceFetch RunAt(const CurlRunner& run, const std::string& address, const std::string& config, bool token)
{
    const CurlAddress split = SplitCurlAddress(address);
    return run(token ? TokenFetchArguments(split.url) : FetchArguments(split.url), split.config + config);
}

bool Answered(const FetchReport& report)
{
    return report.reported && report.exitCode == 0;
}

} // namespace

void ServiceSession::SetCredentials(std::optional<Credentials> credentials)
{
    credentials_ = std::move(credentials);
    token_.reset();
    renewAt_ = {};
    tokenNotBefore_ = {};
    signInRefused_ = false;
    signInProblem_.clear();
    lastText_.clear();
    // Another caller has credits of its own: a rate-limit wait was not its.
    gate_ = RequestGate();
}

bool ServiceSession::TokenDue(WallTime now) const
{
    return credentials_ && !signInRefused_ && (!token_ || now >= renewAt_) && now >= tokenNotBefore_;
}

void ServiceSession::FetchToken(const std::string& tokenUrl, WallTime now, const CurlRunner& run)
{
    token_.reset();
    if (!credentials_)
        return;
    const ServiceFetch fetch =
        RunAt(run, tokenUrl, TokenRequestConfig(credentials_->clientId, credentials_->clientSecret), true);
    const TokenAnswer answer = ReadTokenAnswer(fetch.report, JoinLines(fetch.output));
    switch (answer.kind) {
    case TokenAnswer::Kind::Token:
        token_ = answer.token;
        renewAt_ = RenewalTime(now, answer.lifetime);
        signInProblem_.clear();
        qCInfo(lcFeed).nospace() << "token obtained: " << answer.token.size() << " characters, ending "
                                 << TokenEnd(answer.token).c_str() << ", lifetime " << answer.lifetime.count()
                                 << " s";
        break;
    case TokenAnswer::Kind::InvalidClient:
        signInRefused_ = true;
        signInProblem_ = SignInRefusedText();
        qCWarning(lcFeed) << "sign-in refused: invalid client; HTTP" << fetch.report.httpCode;
        break;
    case TokenAnswer::Kind::Failed:
        tokenNotBefore_ = now + kTokenRetryWait;
        signInProblem_ = SignInFailedText(answer.reason);
        qCWarning(lcFeed) << "sign-in failed:" << answer.reason.c_str();
        break;
    }
}

bool ServiceSession::SignIn(const std::string& tokenUrl, WallTime now, const CurlRunner& run)
{
    if (!credentials_)
        return false;
    signInRefused_ = false;
    tokenNotBefore_ = {};
    FetchToken(tokenUrl, now, run);
    return token_.has_value();
}

ServiceFetch ServiceSession::Query(const std::string& address, const std::string& tokenUrl, int creditsPerQuery,
                                   int pollSeconds, WallTime now, const CurlRunner& run)
{
    if (TokenDue(now))
        FetchToken(tokenUrl, now, run);
    ServiceFetch fetch = RunAt(run, address, token_ ? BearerConfig(*token_) : std::string(), false);
    if (token_ && fetch.report.httpCode == 401) {
        // Expired or withdrawn early: one new token, one more try.
        qCInfo(lcFeed) << "token refused by the service; signing in again";
        FetchToken(tokenUrl, now, run);
        if (token_)
            fetch = RunAt(run, address, BearerConfig(*token_), false);
    }
    Record(fetch, creditsPerQuery, pollSeconds, now);
    return fetch;
}

void ServiceSession::Record(const ServiceFetch& fetch, int creditsPerQuery, int pollSeconds, WallTime now)
{
    const FetchReport& report = fetch.report;
    qCDebug(lcFeed) << "answer: exit" << report.exitCode << "HTTP" << report.httpCode << "redirects"
                    << report.redirects << "lines" << fetch.output.size();
    if (report.httpCode == 429) {
        std::optional<std::chrono::seconds> retryAfter;
        if (report.retryAfter.valid())
            retryAfter = std::chrono::seconds(std::min<std::int64_t>(report.retryAfter.value, 1'000'000'000));
        gate_.RateLimited(now, retryAfter);
        lastText_ = HttpStatusText(429);
        qCInfo(lcFeed) << "rate limit reached; retry after"
                          << (retryAfter ? retryAfter->count() : -1) << "s";
        return;
    }
    if (!Answered(report) || report.httpCode >= 500) {
        gate_.Failed(now);
        if (report.httpCode >= 500)
            lastText_ = HttpStatusText(report.httpCode);
        else
            lastText_ = NoAnswerText(report.messages.empty() ? std::string() : report.messages.back());
        qCInfo(lcFeed) << lastText_.c_str() << "- failures in a row:" << gate_.FailuresInARow();
        return;
    }
    if (report.httpCode >= 300 && report.httpCode != 0) {
        // Refused (404, 401 without an account, ...): not the service's
        // trouble, so no back-off; said as it is.
        gate_.Answered();
        lastText_ = HttpStatusText(report.httpCode);
        return;
    }
    gate_.Answered();
    if (report.remaining.valid()) {
        lastText_ = CreditsText(report.remaining.value,
                                CreditsLastTo(report.remaining.value, creditsPerQuery, pollSeconds, now), now);
    } else if (report.remaining.state == HeaderNumber::State::Garbled) {
        lastText_ = Joined(IdentityText(), "credits left unreadable");
    } else {
        lastText_ = IdentityText();
    }
}

std::string ServiceSession::IdentityText() const
{
    if (credentials_ && token_)
        return SignedInText(credentials_->clientId);
    if (credentials_ && !signInRefused_ && signInProblem_.empty())
        return std::string(kSource) + "signing in as " + Printable(credentials_->clientId) + " at the next query";
    return AnonymousText();
}

void ServiceSession::SetCurlProblem(std::string text)
{
    curlProblem_ = std::move(text);
    if (!curlProblem_.empty())
        qCWarning(lcFeed) << curlProblem_.c_str();
}

std::string ServiceSession::StatusText(WallTime now) const
{
    std::string text;
    switch (gate_.Waiting(now)) {
    case RequestGate::Wait::RateLimit: text = RateLimitText(gate_.NotBefore(), now); break;
    case RequestGate::Wait::BackOff: text = BackOffText(lastText_, gate_.NotBefore(), now); break;
    case RequestGate::Wait::None: text = lastText_.empty() ? IdentityText() : lastText_; break;
    }
    if (!signInProblem_.empty())
        text = Joined(signInProblem_, text);
    if (!curlProblem_.empty())
        text = Joined(curlProblem_, text);
    return text;
}
