#include "poll.h"

#include <QDateTime>
#include <QEventLoop>
#include <QString>
#include <QStringList>

#include "command_runner.h"
#include "curl_address.h"
#include "feed_poll.h"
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

} // namespace

void OpenSkyTimerTimer(Station& station)
{
    if (station.pollInProgress)
        return;
    const PollGuard guard(station.pollInProgress);

    StationState& st = station.state;
    st.QueryUrl = FeedAddress(st);
    // Shown without a password the address may carry.
    station.window.SetRawText(MaskedAddress(st.QueryUrl));
    station.window.ClearTrackList();

    // Events meanwhile: all of them when the window holds back its own input
    // during a poll, so that a close request from the desktop gets through.
    const auto events = station.windowHoldsInput ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents;
    RunRequest request;
    request.program = QStringLiteral("curl");
    SetFetchAddress(request, st.QueryUrl);
    request.timeoutMs = station.fetchTimeoutMs;
    request.outputLimit = FeedOutputLimit(st, request.outputLimit);
    request.events = events;
    const RunResult fetched = RunCaptured(request, &station.closing);
    // A close has written the settings: nothing more is shown or published.
    if (station.closing)
        return;
    WaitPumping(kWaitAfterFetchMs, events);
    if (station.closing)
        return;

    ReadFeedAnswer(station, fetched, static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0);
    FollowTrack(station);
}
