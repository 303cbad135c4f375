#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "credentials.h"
#include "fetch_report.h"
#include "request_gate.h"

// One curl run as the session sees it: the standard output lines and what
// curl reported on its error stream.
struct ServiceFetch {
    std::vector<std::string> output;
    FetchReport report;
};

// Runs curl with these arguments, writing `input` to its standard input
// (then closing it); input is how secrets reach curl.
using CurlRunner = std::function<ServiceFetch(const std::vector<std::string>& arguments, const std::string& input)>;

// The state-vector service over a whole operating session: the account's
// token, the back-off and rate-limit waits, the credits left, and the text
// of the service panel.
class ServiceSession {
public:
    // A token endpoint that failed is asked again after this long.
    static constexpr std::chrono::seconds kTokenRetryWait{60};

    // Credentials for this run; nothing means anonymous. A change drops the
    // token, any sign-in refusal and any wait (the new caller has credits of
    // its own). It may come while a fetch runs (the runner processes events):
    // whatever that fetch brings is then the older credentials' and dropped.
    void SetCredentials(std::optional<Credentials> credentials);
    const std::optional<Credentials>& GetCredentials() const { return credentials_; }

    // Whether a query may go out now; during a rate-limit wait or a back-off
    // it may not.
    bool MayQuery(ServiceTime now) const { return gate_.MayRequest(now.steady); }

    // Queries `address` (signing in first when credentials are set and the
    // token is missing or due for renewal; after a 401 to an older token one
    // new token and one more try), then records the outcome. A 401 to a
    // token just obtained counts as a failure, so it backs off like one.
    // `creditsPerQuery` and `pollSeconds` give the credit arithmetic.
    ServiceFetch Query(const std::string& address, const std::string& tokenUrl, int creditsPerQuery,
                       int pollSeconds, ServiceTime now, const CurlRunner& run);

    // Only signs in (the dialog's test): true when a token came.
    bool SignIn(const std::string& tokenUrl, ServiceTime now, const CurlRunner& run);

    // What keeps this curl from serving the service fully (CurlTooOldText),
    // said in front of the panel's text from now on; empty for nothing.
    void SetCurlProblem(std::string text);

    // The service panel's text at `now`; waits count down.
    std::string StatusText(ServiceTime now) const;

    bool HasToken() const { return token_.has_value(); }
    bool SignInRefused() const { return signInRefused_; }
    const RequestGate& Gate() const { return gate_; }

private:
    bool TokenDue(SteadyTime now) const;
    // True when a token came for the credentials of now.
    bool FetchToken(const std::string& tokenUrl, SteadyTime now, const CurlRunner& run);
    void Record(const ServiceFetch& fetch, bool refusedFreshToken, int creditsPerQuery, int pollSeconds,
                ServiceTime now);
    std::string IdentityText() const;

    std::optional<Credentials> credentials_;
    // Counts changes of credentials, so that a fetch can tell whether the
    // ones it started with are still the current ones when it ends.
    std::uint64_t generation_ = 0;
    std::optional<std::string> token_; // always the current credentials'
    SteadyTime renewAt_{};
    SteadyTime tokenNotBefore_{};
    bool signInRefused_ = false;
    std::string signInProblem_; // panel text while signing in does not work
    std::string curlProblem_;

    RequestGate gate_;
    std::string lastText_; // what the latest answer said
};
