#include "poll.h"

#include <QDateTime>
#include <QEventLoop>
#include <QString>
#include <QStringList>

#include "argument_text.h"
#include "command_runner.h"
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
    station.window.SetRawText(st.QueryUrl);
    station.window.ClearTrackList();

    // No shell: the address is one argument, and --url keeps one that
    // begins with "-" from being read as an option. Its bytes reach curl as
    // stored; only those that are not UTF-8 go as %XX.
    const std::string bytes = ArgumentText(st.QueryUrl);
    RunRequest request;
    request.program = QStringLiteral("curl");
    request.arguments = {QStringLiteral("--url"), QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()))};
    request.timeoutMs = station.fetchTimeoutMs;
    request.outputLimit = FeedOutputLimit(st, request.outputLimit);
    const RunResult fetch = RunCaptured(request);
    WaitPumping(kWaitAfterFetchMs, QEventLoop::ExcludeUserInputEvents);

    ReadFeedAnswer(station, fetch, static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0);
    FollowTrack(station);
}
