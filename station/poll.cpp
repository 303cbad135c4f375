#include "poll.h"

#include <QEventLoop>
#include <QString>
#include <QStringList>

#include "argument_text.h"
#include "command_runner.h"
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

// Why a curl run gave no answer, for the service panel.
std::string NoAnswerReason(RunOutcome outcome, int timeoutMs)
{
    switch (outcome) {
    case RunOutcome::NotStarted: return "curl could not be started";
    case RunOutcome::Exited: return "";
    case RunOutcome::Crashed: return "curl crashed";
    case RunOutcome::TimedOut: return "no answer within " + std::to_string(timeoutMs / 1000) + " s";
    case RunOutcome::TooLarge: return "the answer was too large";
    case RunOutcome::Cancelled: return "cancelled";
    }
    return "";
}

// One curl run, as the service session asks for it. A secret or a token
// goes in on standard input only, never as an argument.
ServiceFetch RunCurl(const Station& station, const std::vector<std::string>& arguments, const std::string& input)
{
    RunRequest request;
    request.program = QStringLiteral("curl");
    // The address's bytes reach curl as stored; only those that are not
    // UTF-8 go as %XX.
    for (const std::string& argument : arguments) {
        const std::string bytes = ArgumentText(argument);
        request.arguments << QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }
    request.input = QByteArray(input.data(), static_cast<qsizetype>(input.size()));
    request.timeoutMs = station.fetchTimeoutMs;
    RunResult result = RunCaptured(request);
    ServiceFetch fetch;
    fetch.output = std::move(result.output);
    fetch.report = ReadFetchReport(result.errors);
    if (result.outcome != RunOutcome::Exited) {
        // Stopped or never started: whatever curl printed is no answer.
        fetch.report.reported = false;
        fetch.report.messages.push_back(NoAnswerReason(result.outcome, station.fetchTimeoutMs));
    }
    return fetch;
}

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
            return RunCurl(station, arguments, input);
        });
    station.window.SetServiceStatus(service.StatusText(station.clock()));
    WaitPumping(kWaitAfterFetchMs, QEventLoop::ExcludeUserInputEvents);

    ReadAnswer(station, fetch.output);
    FollowTrack(station);
}
