#include "plain_source.h"

#include "argument_text.h"
#include "curl_address.h"
#include "poll_answer.h"
#include "query_address.h"

bool PlainSource::MayQuery(Station&) { return true; }

std::string PlainSource::Address(const StationState& state) { return BuildQueryUrl(state); }

// A password in the address is not for the screen.
std::string PlainSource::ShownAddress(const std::string& address) { return MaskedAddress(address); }

RunResult PlainSource::Fetch(Station& station, PumpEvents events)
{
    const CurlAddress split = SplitCurlAddress(station.state.QueryUrl);
    RunRequest request;
    request.program = "curl";
    // No shell: the address is one argument, and --url keeps one that begins
    // with "-" from being read as an option. Plain ASCII, every other byte as
    // %XX: on Windows a best-fit conversion of the command line could turn a
    // fullwidth quotation mark into one that ends the argument.
    request.arguments = {"--url", AsciiArgumentText(split.url)};
    // A user name and password in the address go on curl's standard input,
    // never on its command line, where every process listing shows them.
    if (!split.config.empty()) {
        request.arguments.insert(request.arguments.begin(), {"--config", "-"});
        request.input = split.config;
    }
    request.timeoutMs = station.fetchTimeoutMs;
    request.events = events;
    return RunCaptured(request, &station.closing);
}

void PlainSource::ShowStatus(Station&) {}

void PlainSource::ReadAnswer(Station& station, const RunResult& fetch, double)
{
    ::ReadAnswer(station, fetch.output);
    station.window.SetAircraft(station.aircraft);
}

AnswerSource& SourceOf(Station& station)
{
    static PlainSource plain; // holds no state
    return station.source != nullptr ? *station.source : plain;
}
