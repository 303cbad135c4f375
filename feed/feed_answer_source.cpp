#include "feed_answer_source.h"

#include <chrono>
#include <future>

#include "curl_address.h"
#include "curl_fetch.h"
#include "feed_poll.h"
#include "query_address.h"
#include "quota.h"
#include "source_choice.h"
#include "source_settings.h"

namespace {

bool FromService(const StationState& state)
{
    return SourceOfAddress(state.QueryBase) == FeedSource::OpenSky;
}

// The state-vector service: signed in or not, within its waits and credits.
// What came back is read like any other answer.
RunResult FetchFromService(Station& station, ServiceSession& service, int creditsPerQuery, PumpEvents events)
{
    StationState& st = station.state;
    const std::string tokenUrl = LoadServiceSettings(station.settings).tokenUrl;
    // No shell: the address is one argument after --url (FetchArguments).
    ServiceFetch fetch = service.Query(
        st.QueryUrl, tokenUrl, creditsPerQuery, st.PollSeconds, station.clock(),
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
RunRequest ReceiverRequest(const Station& station, const std::string& address, PumpEvents events)
{
    RunRequest request;
    request.program = "curl";
    SetFetchAddress(request, address);
    request.timeoutMs = station.fetchTimeoutMs;
    request.outputLimit = kReceiverMaxAnswerBytes;
    request.events = events;
    return request;
}

// How often the window's events are looked at while the poll waits for the
// second fetch.
constexpr int kBesidePumpMs = 10;

} // namespace

std::string FeedAnswerSource::ReceiverBeside(Station& station) const
{
    if (!FromService(station.state))
        return {};
    return LoadSourceSettings(station.settings).receiver;
}

bool FeedAnswerSource::MayQuery(Station& station)
{
    besideAddress_ = ReceiverBeside(station);
    return !FromService(station.state) || !besideAddress_.empty() || service_.MayQuery(station.clock());
}

std::string FeedAnswerSource::Address(const StationState& state)
{
    creditsPerQuery_ = CreditsPerQuery(BoxArea(state.ScatterRadius));
    if (!FromService(state) || !serviceBox_)
        return FeedAddress(state);
    const std::optional<BoxEdges> box = serviceBox_();
    if (!box)
        return FeedAddress(state);
    creditsPerQuery_ = CreditsPerQuery(box->Area());
    return BuildQueryUrl(state, *box);
}

// Shown without a password the address may carry.
std::string FeedAnswerSource::ShownAddress(const std::string& address) { return MaskedAddress(address); }

RunResult FeedAnswerSource::Fetch(Station& station, PumpEvents events)
{
    if (!FromService(station.state))
        return RunCaptured(ReceiverRequest(station, station.state.QueryUrl, events), &station.closing);
    if (besideAddress_.empty())
        return FetchFromService(station, service_, creditsPerQuery_, events);

    // Both go out together: the receiver on a thread of its own (it touches
    // nothing but its own curl), the service here, where the session and the
    // window live. The poll lasts as long as the slower of the two.
    std::future<RunResult> beside =
        std::async(std::launch::async, [request = ReceiverRequest(station, besideAddress_, events), &station] {
            return RunCaptured(request, &station.closing);
        });
    serviceAsked_ = service_.MayQuery(station.clock());
    RunResult service = serviceAsked_ ? FetchFromService(station, service_, creditsPerQuery_, events) : RunResult{};
    while (beside.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        WaitPumping(kBesidePumpMs, events);
    besideFetch_ = beside.get();
    return service;
}

void FeedAnswerSource::ShowStatus(Station& station)
{
    if (FromService(station.state))
        station.window.SetServiceStatus(service_.StatusText(station.clock()));
}

void FeedAnswerSource::ReadAnswer(Station& station, const RunResult& fetch, double clockSeconds)
{
    if (besideAddress_.empty()) {
        ReadFeedAnswer(station, fetch, clockSeconds, receiverClock_);
        return;
    }
    const BothFetches both{serviceAsked_ ? &fetch : nullptr, service_.StatusText(station.clock()), besideFetch_,
                           besideAddress_};
    ReadBothAnswers(station, both, clockSeconds, receiverClock_);
    besideFetch_ = RunResult{};
}
