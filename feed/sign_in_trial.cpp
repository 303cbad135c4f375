/*
 * Makes one sign-in request outside any session and turns the token endpoint's answer into the
 * dialog's text. The address is split the same way as for the poll. The secret goes to curl
 * through its input, and ReadTokenAnswer classifies the result.
 */
#include "sign_in_trial.h"

#include "curl_address.h"
#include "fetch_options.h"
#include "service_text.h"
#include "token_answer.h"

std::string SignInTrial(const Credentials& credentials, const std::string& tokenUrl, const CurlRunner& run)
{
    // The same request as the poll's sign-in: no redirect, no password on the
    // command line.
    const CurlAddress split = SplitCurlAddress(tokenUrl);
    // An unusable address ends the trial without running curl.
    if (!split.problem.empty())
        return SignInFailedAnswer(split.problem);
    const ServiceFetch fetch = run(TokenFetchArguments(split.url),
                                   split.config + TokenRequestConfig(credentials.clientId, credentials.clientSecret));
    // The runner returns lines, so they are joined again to give the reader the whole body.
    std::string body;
    for (const std::string& line : fetch.output)
        body += line + "\n";
    const TokenAnswer answer = ReadTokenAnswer(fetch.report, body);
    switch (answer.kind) {
    case TokenAnswer::Kind::Token: return kSignInWorks;
    case TokenAnswer::Kind::InvalidClient: return SignInRefusedAnswer();
    case TokenAnswer::Kind::Failed: break;
    }
    return SignInFailedAnswer(answer.reason);
}
