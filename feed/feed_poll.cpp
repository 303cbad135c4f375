#include "feed_poll.h"

#include <chrono>

#include "answer_text.h"
#include "argument_text.h"
#include "curl_address.h"
#include "log_sink.h"
#include "format_fixed.h"
#include "poll_answer.h"
#include "query_address.h"
#include "receiver_answer.h"
#include "receiver_texts.h"
#include "source_choice.h"
#include "track_line.h"

namespace {

void ListReceiverAnswer(Station& station, const std::string& answer, double clockSeconds, ReceiverClock& ages)
{
    const StationState& st = station.state;
    WindowPort& window = station.window;
    ReceiverView view;
    view.observerLat = st.QthLat;
    view.observerLon = st.QthLon;
    view.observerHeight = st.QthAlt;
    view.scatterLat = st.ScatterLat;
    view.scatterLon = st.ScatterLon;
    view.radius = st.ScatterRadius;

    const auto started = std::chrono::steady_clock::now();
    ReceiverReading reading = ReadReceiverAnswer(answer, view, clockSeconds, &ages, st.QueryBase);
    const std::string panel = ReceiverPanelText(reading);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    Log(LogChannel::Feed, LogLevel::Info, "receiver answer of", answer.size(), "bytes read in", took.count(), "ms:",
        panel);

    for (const std::string& note : ReceiverNotes(reading))
        window.AppendRawLine(note);
    std::int32_t number = 0;
    for (ReceiverAircraft& aircraft : reading.listed) {
        window.AppendRawLine(aircraft.raw);
        TrackEntry entry;
        entry.number = ++number;
        entry.callSign = aircraft.record.callSign;
        entry.angles = SplitLookAngles(aircraft.lookAngles);
        entry.latitude = aircraft.latitudeText;
        entry.longitude = aircraft.longitudeText;
        entry.altitude = aircraft.altitudeText;
        window.AppendTrackLine(TrackLine(entry));
        aircraft.record.number = number;
        station.aircraft.push_back(std::move(aircraft.record));
    }
    window.SetServiceStatus(panel);
}

std::string Seconds(int ms)
{
    return FormatFixed(ms / 1000.0, 0, ms % 1000 == 0 ? 0 : 1) + " s";
}

// curl's own words for a failure: its last "curl: (N) ..." line.
std::string CurlComplaint(const TextList& errors)
{
    // The progress meter, redrawn with carriage returns, may stand before it.
    for (auto line = errors.rbegin(); line != errors.rend(); ++line)
        if (const auto at = line->find("curl: ("); at != std::string::npos)
            return line->substr(at);
    return {};
}

// Why a receiver's fetch brought no answer, for the raw-data list and the
// service panel; empty texts when it did bring one.
struct FetchProblem {
    std::string line;
    std::string panel;
};

FetchProblem ProblemOf(const RunResult& fetch, int timeoutMs)
{
    switch (fetch.outcome) {
    case RunOutcome::NotStarted:
        return {" -- curl could not be started --", "Receiver: curl could not be started"};
    case RunOutcome::TimedOut:
        return {" -- No answer within " + Seconds(timeoutMs) + " --",
                "Receiver: no answer within " + Seconds(timeoutMs)};
    case RunOutcome::TooLarge:
        return {" -- Answer larger than " + std::to_string(kReceiverMaxAnswerBytes / (1024 * 1024)) +
                    " MiB, not read --",
                "Receiver: answer too large"};
    case RunOutcome::Cancelled:
        return {" -- Fetch cancelled --", "Receiver: fetch cancelled"};
    case RunOutcome::Crashed:
        return {" -- curl ended by signal " + std::to_string(fetch.exitCode) + " --", kReceiverNoAnswer};
    case RunOutcome::Exited:
        break;
    }
    if (fetch.exitCode != 0) {
        const std::string complaint = CurlComplaint(fetch.errors);
        return {" -- " + (complaint.empty() ? "curl exit status " + std::to_string(fetch.exitCode) : complaint) +
                    " --",
                kReceiverNoAnswer};
    }
    if (fetch.output.empty())
        return {" -- Empty answer --", kReceiverNoAnswer};
    return {};
}

} // namespace

std::int64_t FeedOutputLimit(const StationState& state, std::int64_t otherwise)
{
    return SourceOfAddress(state.QueryBase) == FeedSource::Receiver ? kReceiverMaxAnswerBytes : otherwise;
}

std::string FeedAddress(const StationState& state)
{
    return SourceOfAddress(state.QueryBase) == FeedSource::Receiver ? state.QueryBase : BuildQueryUrl(state);
}

void ReadFeedAnswer(Station& station, const RunResult& fetch, double clockSeconds, ReceiverClock& ages)
{
    station.aircraft.clear();
    const FeedSource byAddress = SourceOfAddress(station.state.QueryBase);
    const TextList& output = fetch.output;
    Log(LogChannel::Feed, LogLevel::Debug, "fetched", MaskedAddress(station.state.QueryUrl), "outcome",
        static_cast<int>(fetch.outcome), "exit", fetch.exitCode, "bytes", fetch.outputBytes);
    const FetchProblem problem = byAddress == FeedSource::Receiver ? ProblemOf(fetch, station.fetchTimeoutMs)
                                                                   : FetchProblem{};
    if (output.empty() || !problem.line.empty()) {
        Log(LogChannel::Feed, LogLevel::Info, "no answer from", MaskedAddress(station.state.QueryUrl), problem.line);
        if (output.empty())
            ReadAnswer(station, output); // the connection error line, as ever
        if (!problem.line.empty()) {
            station.window.AppendRawLine(problem.line);
            station.window.SetServiceStatus(problem.panel);
        }
    } else {
        std::string answer = JoinAnswerLines(output);
        if (SourceOfAnswer(answer, byAddress) == FeedSource::Receiver) {
            ListReceiverAnswer(station, answer, clockSeconds, ages);
        } else {
            std::string().swap(answer); // freed: the walk makes its own
            ReadAnswer(station, output);
        }
    }
    station.window.SetAircraft(station.aircraft);
}

void SetFetchAddress(RunRequest& request, const std::string& address)
{
    const CurlAddress split = SplitCurlAddress(address);
    // No shell: the address is one argument, and --url keeps one that begins
    // with "-" from being read as an option. Its bytes reach curl as stored;
    // only those that are not UTF-8 go as %XX.
    request.arguments = {"--url", ArgumentText(split.url)};
    request.input.clear();
    if (!split.config.empty()) {
        Log(LogChannel::Feed, LogLevel::Debug, "user name and password for", MaskedAddress(address),
            "go on curl's standard input");
        request.arguments.insert(request.arguments.begin(), {"--config", "-"});
        request.input = split.config;
    }
}
