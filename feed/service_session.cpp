/*
 * Keeps one session with the service: the credentials, the bearer token and when to renew it, a
 * RequestGate for waits, and the status text. Query signs in when a token is due and runs the
 * fetch through the given CurlRunner. If the service refuses the token with 401, it signs in once
 * more, then hands the outcome to Record, which moves the gate and sets the last text. generation_
 * rises with each SetCredentials, so an outcome is dropped when the credentials changed while run
 * was running. StatusText builds the panel line from the gate's wait, the last text and any
 * sign-in or curl problem.
 */
#include "service_session.h"

#include "curl_address.h"
#include "fetch_options.h"
#include "log_sink.h"
#include "quota.h"
#include "service_text.h"
#include "token_answer.h"

namespace {

constexpr std::string_view kSource = "OpenSky: ";

std::string JoinLines(const std::vector<std::string>& lines)
{
    std::string joined;
    // Every line ends in a newline, the last one too.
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
    // The prefix is stripped from second only; first keeps it, so the joined text names the source
    // once, at the start.
    if (rest.substr(0, kSource.size()) == kSource)
        rest.remove_prefix(kSource.size());
    return first + "; " + std::string(rest);
}

// The last four characters: enough to tell two tokens apart in a log.
std::string TokenEnd(const std::string& token)
{
    // A token of four characters or fewer logs nothing, so a short token is never logged whole.
    return token.size() > 4 ? token.substr(token.size() - 4) : std::string();
}

// A user name and password in the address go on curl's standard input with
// the rest of its configuration, never on its command line.
ServiceFetch RunAt(const CurlRunner& run, const std::string& address, const std::string& config, bool token)
{
    const CurlAddress split = SplitCurlAddress(address);
    // An address curl could not take is not fetched: the result carries only the problem as its
    // message.
    if (!split.problem.empty()) {
        ServiceFetch refused;
        refused.report.messages = {split.problem};
        return refused;
    }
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
    // Bumping the generation makes FetchToken and Query drop the outcome of a run begun under the
    // old credentials.
    ++generation_;
    token_.reset();
    renewAt_ = {};
    tokenNotBefore_ = {};
    signInRefused_ = false;
    signInProblem_.clear();
    lastText_.clear();
    // Another caller has credits of its own: a rate-limit wait was not its.
    gate_ = RequestGate();
}

bool ServiceSession::TokenDue(SteadyTime now) const
{
    return credentials_ && !signInRefused_ && (!token_ || now >= renewAt_) && now >= tokenNotBefore_;
}

bool ServiceSession::FetchToken(const std::string& tokenUrl, SteadyTime now, const CurlRunner& run)
{
    // Reset first, so a failed or dropped sign-in leaves no old token behind to send.
    token_.reset();
    if (!credentials_)
        return false;
    const std::uint64_t generation = generation_;
    const ServiceFetch fetch =
        RunAt(run, tokenUrl, TokenRequestConfig(credentials_->clientId, credentials_->clientSecret), true);
    if (generation != generation_) {
        // Signed out or another account meanwhile: neither the token nor a
        // refusal is theirs.
        Log(LogChannel::Feed, LogLevel::Info, "sign-in answer dropped: the credentials changed meanwhile");
        return false;
    }
    const TokenAnswer answer = ReadTokenAnswer(fetch.report, JoinLines(fetch.output));
    switch (answer.kind) {
    case TokenAnswer::Kind::Token:
        token_ = answer.token;
        renewAt_ = RenewalTime(now, answer.lifetime);
        signInProblem_.clear();
        Log(LogChannel::Feed, LogLevel::Info, "token obtained:", answer.token.size(), "characters, ending",
            TokenEnd(answer.token) + ",", "lifetime", answer.lifetime.count(), "s");
        return true;
    case TokenAnswer::Kind::InvalidClient:
        // The refusal stays until SignIn or SetCredentials clears it; meanwhile TokenDue is false,
        // so queries go out without a token.
        signInRefused_ = true;
        signInProblem_ = SignInRefusedText();
        Log(LogChannel::Feed, LogLevel::Warning, "sign-in refused: invalid client; HTTP", fetch.report.httpCode);
        break;
    case TokenAnswer::Kind::Failed:
        // tokenNotBefore_ keeps TokenDue false until the wait ends, so the next polls do not sign
        // in again at once.
        tokenNotBefore_ = now + kTokenRetryWait;
        signInProblem_ = SignInFailedText(answer.reason);
        Log(LogChannel::Feed, LogLevel::Warning, "sign-in failed:", answer.reason);
        break;
    }
    return false;
}

bool ServiceSession::SignIn(const std::string& tokenUrl, ServiceTime now, const CurlRunner& run)
{
    if (!credentials_)
        return false;
    // An explicit sign-in clears a refusal and any retry wait that would otherwise keep TokenDue
    // false.
    signInRefused_ = false;
    tokenNotBefore_ = {};
    return FetchToken(tokenUrl, now.steady, run);
}

ServiceFetch ServiceSession::Query(const std::string& address, const std::string& tokenUrl, int creditsPerQuery,
                                   int pollSeconds, ServiceTime now, const CurlRunner& run)
{
    // Credentials that changed during the sign-in get one of their own.
    bool freshToken = false;
    // A second try happens only when the first returned false without setting a refusal or a retry
    // wait, which here means the generation changed.
    for (int tries = 0; tries < 2 && !freshToken && TokenDue(now.steady); ++tries)
        freshToken = FetchToken(tokenUrl, now.steady, run);
    const std::uint64_t generation = generation_;
    const auto overtaken = [&] {
        if (generation == generation_)
            return false;
        Log(LogChannel::Feed, LogLevel::Info, "query outcome not recorded: the credentials changed meanwhile");
        return true;
    };
    // Without a token, the query goes out with no bearer configuration.
    ServiceFetch fetch = RunAt(run, address, token_ ? BearerConfig(*token_) : std::string(), false);
    if (overtaken())
        return fetch;
    // Only a token that was not just fetched is renewed here; a fresh token that is refused is
    // dealt with below.
    if (token_ && fetch.report.httpCode == 401 && !freshToken) {
        // Expired or withdrawn early: one new token, one more try.
        Log(LogChannel::Feed, LogLevel::Info, "token refused by the service; signing in again");
        freshToken = FetchToken(tokenUrl, now.steady, run);
        if (overtaken())
            return fetch;
        if (token_) {
            fetch = RunAt(run, address, BearerConfig(*token_), false);
            if (overtaken())
                return fetch;
        }
    }
    // This is recorded as a failure, so repeated refusals enter the gate's back-off.
    const bool refusedFreshToken = freshToken && token_ && fetch.report.httpCode == 401;
    if (refusedFreshToken) {
        // Signing in again at once would only be refused again: the next
        // poll signs in afresh, after the back-off.
        Log(LogChannel::Feed, LogLevel::Warning, "a token just obtained was refused by the service");
        token_.reset();
    }
    Record(fetch, refusedFreshToken, creditsPerQuery, pollSeconds, now);
    return fetch;
}

void ServiceSession::Record(const ServiceFetch& fetch, bool refusedFreshToken, int creditsPerQuery, int pollSeconds,
                            ServiceTime now)
{
    const FetchReport& report = fetch.report;
    Log(LogChannel::Feed, LogLevel::Debug, "answer: exit", report.exitCode, "HTTP", report.httpCode, "redirects",
        report.redirects, "lines", fetch.output.size());
    if (report.httpCode == 429) {
        std::optional<std::chrono::seconds> retryAfter;
        // Capped at one billion seconds before conversion; the gate then clamps it to at most 24
        // h.
        if (report.retryAfter.valid())
            retryAfter = std::chrono::seconds(std::min<std::int64_t>(report.retryAfter.value, 1'000'000'000));
        gate_.RateLimited(now.steady, retryAfter);
        lastText_ = HttpStatusText(429);
        Log(LogChannel::Feed, LogLevel::Info, "rate limit reached; retry after",
            retryAfter ? retryAfter->count() : -1, "s");
        return;
    }
    if (!Answered(report) || report.httpCode >= 500 || refusedFreshToken) {
        gate_.Failed(now.steady);
        // A 5xx or a refused fresh token shows its HTTP status; no answer shows the last curl
        // message, or none.
        if (report.httpCode >= 500 || refusedFreshToken)
            lastText_ = HttpStatusText(report.httpCode);
        else
            lastText_ = NoAnswerText(report.messages.empty() ? std::string() : report.messages.back());
        Log(LogChannel::Feed, LogLevel::Info, lastText_, "- failures in a row:", gate_.FailuresInARow());
        return;
    }
    // A code of 0 with curl exit 0 falls through to the answered path.
    if (report.httpCode >= 300 && report.httpCode != 0) {
        // Refused (404, 401 without an account, ...): not the service's
        // trouble, so no back-off; said as it is.
        gate_.Answered();
        lastText_ = HttpStatusText(report.httpCode);
        return;
    }
    gate_.Answered();
    // Shows credits text when the remaining-credits header held a number and says so when the
    // header is garbled; with no header, the identity text stands alone.
    if (report.remaining.valid()) {
        lastText_ = CreditsText(report.remaining.value,
                                CreditsLastTo(report.remaining.value, creditsPerQuery, pollSeconds, now.wall),
                                now.wall);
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
    // Credentials without a token, a refusal or a sign-in problem mean the next query will sign
    // in. A refusal or problem falls back to the anonymous text, and StatusText adds the problem
    // itself.
    if (credentials_ && !signInRefused_ && signInProblem_.empty())
        return std::string(kSource) + "signing in as " + Printable(credentials_->clientId) + " at the next query";
    return AnonymousText();
}

void ServiceSession::SetCurlProblem(std::string text)
{
    curlProblem_ = std::move(text);
    // An empty text clears the problem without logging anything.
    if (!curlProblem_.empty())
        Log(LogChannel::Feed, LogLevel::Warning, curlProblem_);
}

std::string ServiceSession::StatusText(ServiceTime now) const
{
    std::string text;
    switch (gate_.Waiting(now.steady)) {
    case RequestGate::Wait::RateLimit: text = RateLimitText(now.WallOf(gate_.NotBefore()), now.wall); break;
    case RequestGate::Wait::BackOff:
        text = BackOffText(lastText_, now.WallOf(gate_.NotBefore()), now.wall);
        break;
    case RequestGate::Wait::None: text = lastText_.empty() ? IdentityText() : lastText_; break;
    }
    // The sign-in problem and then the curl problem are put in front, giving: curl problem;
    // sign-in problem; base text.
    if (!signInProblem_.empty())
        text = Joined(signInProblem_, text);
    if (!curlProblem_.empty())
        text = Joined(curlProblem_, text);
    return text;
}
