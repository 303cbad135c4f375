// The answer source of the Linux program: the state-vector service through
// the service session (sign-in, credits, back-off), or a receiver's
// aircraft.json, by the stored address.

#include "answer_source.h"

#include "curl_address.h"
#include "curl_fetch.h"
#include "feed_poll.h"
#include "quota.h"
#include "source_choice.h"

namespace {

bool FromService(const StationState& state)
{
    return SourceOfAddress(state.QueryBase) == FeedSource::OpenSky;
}

// The state-vector service: signed in or not, within its waits and credits.
// What came back is read like any other answer.
RunResult FetchFromService(Station& station, PumpEvents events)
{
    StationState& st = station.state;
    // No shell: the address is one argument after --url (FetchArguments).
    ServiceFetch fetch = station.service.Query(
        st.QueryUrl, st.TokenUrl, CreditsPerQuery(BoxArea(st.ScatterRadius)), st.PollSeconds, station.clock(),
        [&station, events](const std::vector<std::string>& arguments, const std::string& input) {
            return RunCurl(arguments, input, station.fetchTimeoutMs, &station.closing, events);
        });
    RunResult answer;
    answer.outcome = RunOutcome::Exited;
    answer.output = std::move(fetch.output);
    return answer;
}

// A receiver: fetched as it stands, with an output cap, so that an address
// such as file:///dev/zero cannot fill memory. A user name and password in
// the address go to curl on its standard input, never on its command line.
RunResult FetchFromReceiver(Station& station, PumpEvents events)
{
    const StationState& st = station.state;
    RunRequest request;
    request.program = "curl";
    SetFetchAddress(request, st.QueryUrl);
    request.timeoutMs = station.fetchTimeoutMs;
    request.outputLimit = FeedOutputLimit(st, request.outputLimit);
    request.events = events;
    return RunCaptured(request, &station.closing);
}

} // namespace

bool SourceMayQuery(Station& station)
{
    return !FromService(station.state) || station.service.MayQuery(station.clock());
}

std::string SourceAddress(const StationState& state) { return FeedAddress(state); }

// Shown without a password the address may carry.
std::string ShownSourceAddress(const std::string& address) { return MaskedAddress(address); }

RunResult FetchAnswer(Station& station, PumpEvents events)
{
    return FromService(station.state) ? FetchFromService(station, events) : FetchFromReceiver(station, events);
}

void ShowSourceStatus(Station& station)
{
    if (FromService(station.state))
        station.window.SetServiceStatus(station.service.StatusText(station.clock()));
}

void ReadFetchedAnswer(Station& station, const RunResult& fetch, double clockSeconds)
{
    ReadFeedAnswer(station, fetch, clockSeconds);
}
