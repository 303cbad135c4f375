// What the service and curl hand back: curl's error stream with our report
// line, a token endpoint's answer and a credentials file. Properties: the
// report line never stays among the messages; header numbers are never
// negative and a repeated header's smallest is never above its largest; a
// token is printable and fits a header line, its lifetime within a day;
// credentials read are printable, not empty, and survive the secret store's
// text form.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "credentials.h"
#include "fetch_options.h"
#include "fetch_report.h"
#include "fuzz_check.h"
#include "text_list.h"
#include "token_answer.h"

namespace {

bool PrintableText(const std::string& text)
{
    for (const char c : text) {
        if (c < 0x20 || c > 0x7E)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // The error stream, then a zero byte, then the body.
    const std::size_t split = input.find('\0');
    const std::string_view errorText = input.substr(0, split);
    const std::string_view body = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);

    const TextList errorLines = SplitLines(errorText);
    const FetchReport report = ReadFetchReport(errorLines);
    // Only the last report line is read; earlier ones stay messages.
    FUZZ_CHECK(report.messages.size() + (report.reported ? 1 : 0) <= errorLines.size());
    for (const HeaderNumber* number : {&report.remaining, &report.retryAfter})
        FUZZ_CHECK(!number->valid() || number->value >= 0);

    const HeaderNumber smallest = ReadHeaderNumber(errorText, Repeated::TakeSmallest);
    const HeaderNumber largest = ReadHeaderNumber(errorText, Repeated::TakeLargest);
    FUZZ_CHECK(smallest.state == largest.state);
    FUZZ_CHECK(!smallest.valid() || (smallest.value >= 0 && smallest.value <= largest.value));

    FetchReport answeredReport;
    answeredReport.reported = true;
    answeredReport.exitCode = 0;
    answeredReport.httpCode = 200;
    const FetchReport& answered = answeredReport;
    for (const FetchReport* as : {&report, &answered}) {
        const TokenAnswer token = ReadTokenAnswer(*as, body);
        if (token.kind == TokenAnswer::Kind::Token) {
            FUZZ_CHECK(!token.token.empty() && PrintableText(token.token));
            FUZZ_CHECK(token.token.find(' ') == std::string::npos);
            FUZZ_CHECK(token.lifetime.count() >= 0 && token.lifetime.count() <= 24 * 3600);
            const std::string config = BearerConfig(token.token);
            FUZZ_CHECK(config.find('\n') == config.size() - 1);
        } else {
            FUZZ_CHECK(token.token.empty());
        }
    }

    const CredentialsRead read = ReadCredentialsJson(body);
    FUZZ_CHECK(read.credentials.has_value() == read.problem.empty());
    if (read.credentials) {
        const Credentials& pair = *read.credentials;
        FUZZ_CHECK(!pair.clientId.empty() && !pair.clientSecret.empty());
        FUZZ_CHECK(PrintableText(pair.clientId) && PrintableText(pair.clientSecret));
        const auto back = CredentialsFromStoreText(CredentialsStoreText(pair));
        FUZZ_CHECK(back && back->clientId == pair.clientId && back->clientSecret == pair.clientSecret);
        // Two config lines whatever the texts hold: nothing ends a value early.
        const std::string config = TokenRequestConfig(pair.clientId, pair.clientSecret);
        FUZZ_CHECK(std::count(config.begin(), config.end(), '\n') == 2);
        FUZZ_CHECK(config.find("client_secret=") != std::string::npos);
    }
    return 0;
}
