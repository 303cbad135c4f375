#include "feed_answer_source.h"

#include <chrono>
#include <future>

#include "curl_address.h"
#include "curl_fetch.h"
#include "parse_number.h"
#include "feed_poll.h"
#include "query_address.h"
#include "quota.h"
#include "service_text.h"
#include "source_choice.h"
#include "source_settings.h"

namespace {

bool FromService(const StationState& state)
{
    return SourceOfAddress(state.QueryBase) == FeedSource::OpenSky;
}

// The state-vector service: signed in or not, within its waits and credits.
// What came back is read like any other answer.
RunResult FetchFromService(Station& station, ServiceSession& service, int creditsPerQuery, int querySeconds,
                           PumpEvents events)
{
    StationState& st = station.state;
    const std::string tokenUrl = LoadServiceSettings(station.settings).tokenUrl;
    // No shell: the address is one argument after --url (FetchArguments).
    ServiceFetch fetch = service.Query(
        st.QueryUrl, tokenUrl, creditsPerQuery, querySeconds, station.clock(),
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
// A timer's poll that comes this much early still finds the service due.
constexpr std::chrono::seconds kCadenceSlack{1};
// The service's last answer is moved on at most this much beyond its cadence.
constexpr double kMoveBeyondCadenceSeconds = 60;
constexpr std::int32_t kLongestServiceSeconds = 86400;

double SecondsOf(WallTime time) { return std::chrono::duration<double>(time.time_since_epoch()).count(); }

} // namespace

int ServiceSecondsOf(Station& station)
{
    const ParseResult<std::int32_t> read = ParseInteger(LoadSourceSettings(station.settings).serviceSeconds);
    if (!read.ok() || read.value <= station.state.PollSeconds || read.value > kLongestServiceSeconds)
        return 0;
    return read.value;
}

namespace {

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
    cadence_ = ServiceSecondsOf(station);
    return !FromService(station.state) || !besideAddress_.empty() || service_.MayQuery(station.clock());
}

bool FeedAnswerSource::ServiceDue(ServiceTime now) const
{
    if (!service_.MayQuery(now))
        return false;
    return cadence_ == 0 || !lastQuery_ || now.steady - *lastQuery_ >= std::chrono::seconds(cadence_) - kCadenceSlack;
}

std::optional<BoxEdges> FeedAnswerSource::PathBox() const
{
    return serviceBox_ ? serviceBox_() : std::nullopt;
}

std::string FeedAnswerSource::Address(const StationState& state)
{
    const std::optional<BoxEdges> box = FromService(state) ? PathBox() : std::nullopt;
    creditsPerQuery_ = CreditsPerQuery(box ? box->Area() : BoxArea(state.ScatterRadius));
    return box ? BuildQueryUrl(state, *box) : FeedAddress(state);
}

std::string FeedAnswerSource::DayBudget(Station& station)
{
    const StationState& st = station.state;
    if (!FromService(st))
        return {};
    const std::optional<BoxEdges> box = PathBox();
    const int cadence = ServiceSecondsOf(station);
    return DayBudgetText(service_.GetCredentials() ? kAccountCreditsADay : kAnonymousCreditsADay,
                         CreditsPerQuery(box ? box->Area() : BoxArea(st.ScatterRadius)),
                         cadence > 0 ? cadence : st.PollSeconds);
}

// Shown without a password the address may carry.
std::string FeedAnswerSource::ShownAddress(const std::string& address) { return MaskedAddress(address); }

RunResult FeedAnswerSource::Fetch(Station& station, PumpEvents events)
{
    if (!FromService(station.state))
        return RunCaptured(ReceiverRequest(station, station.state.QueryUrl, events), &station.closing);
    const ServiceTime now = station.clock();
    serviceAsked_ = ServiceDue(now);
    if (serviceAsked_)
        lastQuery_ = now.steady;
    const int querySeconds = cadence_ > 0 ? cadence_ : station.state.PollSeconds;
    auto askService = [&] {
        return serviceAsked_ ? FetchFromService(station, service_, creditsPerQuery_, querySeconds, events)
                             : RunResult{};
    };
    if (besideAddress_.empty())
        return askService();

    // Both go out together: the receiver on a thread of its own (it touches
    // nothing but its own curl), the service here, where the session and the
    // window live. The poll lasts as long as the slower of the two.
    std::future<RunResult> beside =
        std::async(std::launch::async, [request = ReceiverRequest(station, besideAddress_, events), &station] {
            return RunCaptured(request, &station.closing);
        });
    RunResult service = askService();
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
    if (!FromService(station.state) || (besideAddress_.empty() && cadence_ == 0)) {
        lastAnswer_.reset();
        ReadFeedAnswer(station, fetch, clockSeconds, receiverClock_);
        return;
    }
    const ServiceTime now = station.clock();
    // A wait drops the last answer: only the polls between two queries
    // move it on.
    if (!service_.MayQuery(now))
        lastAnswer_.reset();
    PollSources sources;
    sources.service = serviceAsked_ ? &fetch : nullptr;
    sources.last = !serviceAsked_ && lastAnswer_ ? &*lastAnswer_ : nullptr;
    sources.serviceNote = service_.StatusText(now);
    sources.receiver = besideAddress_.empty() ? nullptr : &besideFetch_;
    sources.receiverAddress = besideAddress_;
    sources.now = SecondsOf(now.wall);
    sources.moveMaxSeconds = cadence_ + kMoveBeyondCadenceSeconds;
    std::optional<ServiceAnswer> fresh = ReadPollSources(station, sources, clockSeconds, receiverClock_);
    if (serviceAsked_)
        lastAnswer_ = fresh && !fresh->listed.empty() ? std::move(fresh) : std::nullopt;
    besideFetch_ = RunResult{};
}
