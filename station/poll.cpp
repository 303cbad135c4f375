#include "poll.h"

#include <QEventLoop>
#include <QString>
#include <QStringList>

#include "command_runner.h"
#include "curl_fetch.h"
#include "fetch_report.h"
#include "poll_answer.h"
#include "quota.h"
#include "query_address.h"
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

    ServiceSession& service = station.service;
    if (!service.MayQuery(station.clock())) {
        // A rate-limit wait or a back-off: no request. The lists, and the
        // reset value the failed query published, stay as they are.
        station.window.SetServiceStatus(service.StatusText(station.clock()));
        return;
    }

    StationState& st = station.state;
    st.QueryUrl = BuildQueryUrl(st);
    station.window.SetRawText(st.QueryUrl);
    station.window.ClearTrackList();

    // No shell: the address is one argument after --url (FetchArguments).
    const ServiceFetch fetch = service.Query(
        st.QueryUrl, st.TokenUrl, CreditsPerQuery(BoxArea(st.ScatterRadius)), st.PollSeconds, station.clock(),
        [&station](const std::vector<std::string>& arguments, const std::string& input) {
            return RunCurl(arguments, input, station.fetchTimeoutMs);
        });
    station.window.SetServiceStatus(service.StatusText(station.clock()));
    WaitPumping(kWaitAfterFetchMs, QEventLoop::ExcludeUserInputEvents);

    ReadAnswer(station, fetch.output);
    FollowTrack(station);
}
