#include "poll.h"

#include <chrono>

#include "answer_source.h"
#include "command_runner.h"
#include "curl_address.h"
#include "message_pump.h"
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

double SecondsSince1970()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(now).count();
}

} // namespace

void OpenSkyTimerTimer(Station& station)
{
    if (station.pollInProgress)
        return;
    const PollGuard guard(station.pollInProgress);

    AnswerSource& source = SourceOf(station);
    if (!source.MayQuery(station)) {
        // A rate-limit wait or a back-off: no request. The lists, and the
        // reset value the failed query published, stay as they are.
        source.ShowStatus(station);
        return;
    }

    StationState& st = station.state;
    st.QueryUrl = source.Address(st);
    station.window.SetRawText(source.ShownAddress(st.QueryUrl));
    station.window.ClearTrackList();

    // An address whose password's end would be a guess is not fetched.
    if (const std::string problem = SplitCurlAddress(st.QueryUrl).problem; !problem.empty()) {
        station.window.AppendRawLine(" -- " + problem + " --");
        station.window.SetServiceStatus("Address refused");
        station.aircraft.clear();
        station.window.SetAircraft(station.aircraft);
        FollowTrack(station);
        return;
    }

    // Events meanwhile: all of them when the window holds back its own input
    // during a poll, so that a close request from the desktop gets through.
    const PumpEvents events = station.windowHoldsInput ? PumpEvents::All : PumpEvents::ExceptUserInput;
    const RunResult fetched = source.Fetch(station, events);
    // An answer's times are reckoned from when it came, not from when it is
    // read.
    const double arrived = SecondsSince1970();
    // A close has written the settings: nothing more is shown or published.
    if (station.closing)
        return;
    source.ShowStatus(station);
    WaitPumping(kWaitAfterFetchMs, events);
    if (station.closing)
        return;

    source.ReadAnswer(station, fetched, arrived);
    FollowTrack(station);
}
