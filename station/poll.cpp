#include "poll.h"

#include <QDateTime>
#include <QEventLoop>
#include <QString>
#include <QStringList>

#include "command_runner.h"
#include "curl_address.h"
#include "curl_fetch.h"
#include "feed_poll.h"
#include "quota.h"
#include "source_choice.h"
#include "text_list.h"
#include "track_follower.h"

namespace {

constexpr int kWaitAfterFetchMs = 100;

// Holds pollInProgress for the poll's lifetime, however it ends.
class PollGuard {
public:
    explicit PollGuard(bool& flag) : flag_(flag) { flag_ = true; }
    PollGuard(const PollGuard&) = delete;
    PollGuard& operator=(const PollGuard&) = delete;
    ~PollGuard() { flag_ = false; }

private:
    bool& flag_;
};

// The state-vector service: signed in or not, within its waits and credits.
// What came back is read like any other answer.
RunResult FetchFromService(Station& station, QEventLoop::ProcessEventsFlags events)
{
    StationState& st = station.state;
    ServiceSession& service = station.service;
    // No shell: the address is one argument after --url (FetchArguments).
    ServiceFetch fetch = service.Query(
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
RunResult FetchFromReceiver(Station& station, QEventLoop::ProcessEventsFlags events)
{
    const StationState& st = station.state;
    RunRequest request;
    request.program = QStringLiteral("curl");
    SetFetchAddress(request, st.QueryUrl);
    request.timeoutMs = station.fetchTimeoutMs;
    request.outputLimit = FeedOutputLimit(st, request.outputLimit);
    request.events = events;
    return RunCaptured(request, &station.closing);
}

} // namespace

void OpenSkyTimerTimer(Station& station)
{
    if (station.pollInProgress)
        return;
    const PollGuard guard(station.pollInProgress);

    StationState& st = station.state;
    const bool fromService = SourceOfAddress(st.QueryBase) == FeedSource::OpenSky;
    ServiceSession& service = station.service;
    if (fromService && !service.MayQuery(station.clock())) {
        // A rate-limit wait or a back-off: no request. The lists, and the
        // reset value the failed query published, stay as they are.
        station.window.SetServiceStatus(service.StatusText(station.clock()));
        return;
    }

    st.QueryUrl = FeedAddress(st);
    // Shown without a password the address may carry.
    station.window.SetRawText(MaskedAddress(st.QueryUrl));
    station.window.ClearTrackList();

    // Events meanwhile: all of them when the window holds back its own input
    // during a poll, so that a close request from the desktop gets through.
    const auto events = station.windowHoldsInput ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents;
    const RunResult fetched = fromService ? FetchFromService(station, events) : FetchFromReceiver(station, events);
    // A close has written the settings: nothing more is shown or published.
    if (station.closing)
        return;
    if (fromService)
        station.window.SetServiceStatus(service.StatusText(station.clock()));
    WaitPumping(kWaitAfterFetchMs, events);
    if (station.closing)
        return;

    ReadFeedAnswer(station, fetched, static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0);
    FollowTrack(station);
}
