#pragma once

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
    // its own).
    void SetCredentials(std::optional<Credentials> credentials);
    const std::optional<Credentials>& GetCredentials() const { return credentials_; }

    // Whether a query may go out now; during a rate-limit wait or a back-off
    // it may not.
    bool MayQuery(WallTime now) const { return gate_.MayRequest(now); }

    // Queries `address` (signing in first when credentials are set and the
    // token is missing or due for renewal; after a 401 one new token and one
    // more try), then records the outcome. `creditsPerQuery` and
    // `pollSeconds` give the credit arithmetic.
    ServiceFetch Query(const std::string& address, const std::string& tokenUrl, int creditsPerQuery,
                       int pollSeconds, WallTime now, const CurlRunner& run);

    // Only signs in (the dialog's test): true when a token came.
    bool SignIn(const std::string& tokenUrl, WallTime now, const CurlRunner& run);

    // What keeps this curl from serving the service fully (CurlTooOldText),
    // said in front of the panel's text from now on; empty for nothing.
    void SetCurlProblem(std::string text);

    // The service panel's text at `now`; waits count down.
    std::string StatusText(WallTime now) const;

    bool HasToken() const { return token_.has_value(); }
    bool SignInRefused() const { return signInRefused_; }
    const RequestGate& Gate() const { return gate_; }

private:
    bool TokenDue(WallTime now) const;
    void FetchToken(const std::string& tokenUrl, WallTime now, const CurlRunner& run);
    void Record(const ServiceFetch& fetch, int creditsPerQuery, int pollSeconds, WallTime now);
    std::string IdentityText() const;

    std::optional<Credentials> credentials_;
    std::optional<std::string> token_;
    WallTime renewAt_{};
    WallTime tokenNotBefore_{};
    bool signInRefused_ = false;
    std::string signInProblem_; // panel text while signing in does not work
    std::string curlProblem_;

    RequestGate gate_;
    std::string lastText_; // what the latest answer said
};
