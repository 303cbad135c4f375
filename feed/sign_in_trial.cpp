#include "sign_in_trial.h"

#include "fetch_options.h"
#include "service_text.h"
#include "token_answer.h"

std::string SignInTrial(const Credentials& credentials, const std::string& tokenUrl, const CurlRunner& run)
{
    const ServiceFetch fetch =
        run(FetchArguments(tokenUrl), TokenRequestConfig(credentials.clientId, credentials.clientSecret));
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
