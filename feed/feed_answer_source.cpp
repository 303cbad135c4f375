#include "feed_answer_source.h"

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
RunResult FetchFromService(Station& station, ServiceSession& service, PumpEvents events)
{
    StationState& st = station.state;
    const std::string tokenUrl = LoadServiceSettings(station.settings).tokenUrl;
    // No shell: the address is one argument after --url (FetchArguments).
    ServiceFetch fetch = service.Query(
        st.QueryUrl, tokenUrl, CreditsPerQuery(BoxArea(st.ScatterRadius)), st.PollSeconds, station.clock(),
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

bool FeedAnswerSource::MayQuery(Station& station)
{
    return !FromService(station.state) || service_.MayQuery(station.clock());
}

std::string FeedAnswerSource::Address(const StationState& state) { return FeedAddress(state); }

// Shown without a password the address may carry.
std::string FeedAnswerSource::ShownAddress(const std::string& address) { return MaskedAddress(address); }

RunResult FeedAnswerSource::Fetch(Station& station, PumpEvents events)
{
    return FromService(station.state) ? FetchFromService(station, service_, events)
                                      : FetchFromReceiver(station, events);
}

void FeedAnswerSource::ShowStatus(Station& station)
{
    if (FromService(station.state))
        station.window.SetServiceStatus(service_.StatusText(station.clock()));
}

void FeedAnswerSource::ReadAnswer(Station& station, const RunResult& fetch, double clockSeconds)
{
    ReadFeedAnswer(station, fetch, clockSeconds, receiverClock_);
}
