#include "feed_poll.h"

#include <chrono>

#include "answer_text.h"
#include "argument_text.h"
#include "curl_address.h"
#include "log_sink.h"
#include "format_fixed.h"
#include "motion_prediction.h"
#include "observer_frame.h"
#include "poll_answer.h"
#include "query_address.h"
#include "receiver_answer.h"
#include "receiver_texts.h"
#include "source_choice.h"
#include "source_merge.h"
#include "track_line.h"

namespace {

// Lists a receiver's answer: its notes and raw lines to the window, its
// aircraft to `listed`. Gives the panel's text.
std::string ReadReceiverAnswerInto(Station& station, const std::string& answer, const std::string& address,
                                   double clockSeconds, ReceiverClock& ages, const ListedSink& listed)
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
    ReceiverReading reading = ReadReceiverAnswer(answer, view, clockSeconds, &ages, address);
    std::string panel = ReceiverPanelText(reading);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    Log(LogChannel::Feed, LogLevel::Info, "receiver answer of", answer.size(), "bytes read in", took.count(), "ms:",
        panel);

    for (const std::string& note : ReceiverNotes(reading))
        window.AppendRawLine(note);
    std::int32_t number = 0;
    for (ReceiverAircraft& aircraft : reading.listed) {
        window.AppendRawLine(aircraft.raw);
        ListedAircraft entry;
        entry.entry.number = ++number;
        entry.entry.callSign = aircraft.record.callSign;
        entry.entry.angles = SplitLookAngles(aircraft.lookAngles);
        entry.entry.latitude = aircraft.latitudeText;
        entry.entry.longitude = aircraft.longitudeText;
        entry.entry.altitude = aircraft.altitudeText;
        entry.namedByAddress = aircraft.record.callSign == aircraft.record.address;
        aircraft.record.number = number;
        entry.record = std::move(aircraft.record);
        listed(std::move(entry));
    }
    return panel;
}

// Puts listed aircraft into the track list and the station's records.
ListedSink IntoTheLists(Station& station)
{
    return [&station](ListedAircraft&& listed) {
        station.window.AppendTrackLine(TrackLine(listed.entry));
        station.aircraft.push_back(std::move(listed.record));
    };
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

std::string FeedAddress(const StationState& state)
{
    return SourceOfAddress(state.QueryBase) == FeedSource::Receiver ? state.QueryBase : BuildQueryUrl(state);
}

namespace {

// A receiver's fetch: its answer, or what went wrong, into the raw-data list,
// its aircraft to `listed`. Gives the panel's text.
std::string ReadReceiverFetch(Station& station, const RunResult& fetch, const std::string& address,
                              double clockSeconds, ReceiverClock& ages, const ListedSink& listed)
{
    const FetchProblem problem = ProblemOf(fetch, station.fetchTimeoutMs);
    if (fetch.output.empty())
        station.window.AppendRawLine(kConnectionError);
    if (fetch.output.empty() || !problem.line.empty()) {
        Log(LogChannel::Feed, LogLevel::Info, "no answer from", MaskedAddress(address), problem.line);
        if (!problem.line.empty())
            station.window.AppendRawLine(problem.line);
        return problem.panel.empty() ? kReceiverNoAnswer : problem.panel;
    }
    return ReadReceiverAnswerInto(station, JoinAnswerLines(fetch.output), address, clockSeconds, ages, listed);
}

} // namespace

void ReadFeedAnswer(Station& station, const RunResult& fetch, double clockSeconds, ReceiverClock& ages)
{
    station.aircraft.clear();
    const StationState& st = station.state;
    Log(LogChannel::Feed, LogLevel::Debug, "fetched", MaskedAddress(st.QueryUrl), "outcome",
        static_cast<int>(fetch.outcome), "exit", fetch.exitCode, "bytes", fetch.outputBytes);
    // The answer decides how it is read; a receiver's failed fetch is the
    // receiver reader's to name. The joined answer is read once, and freed
    // before the service's walk, which makes its own.
    const FeedSource byAddress = SourceOfAddress(st.QueryBase);
    const bool failed = fetch.output.empty() || (byAddress == FeedSource::Receiver &&
                                                 !ProblemOf(fetch, station.fetchTimeoutMs).line.empty());
    if (failed) {
        if (byAddress == FeedSource::Receiver)
            station.window.SetServiceStatus(
                ReadReceiverFetch(station, fetch, st.QueryBase, clockSeconds, ages, IntoTheLists(station)));
        else
            ReadAnswer(station, fetch.output); // the connection error line, as ever
    } else {
        std::string answer = JoinAnswerLines(fetch.output);
        if (SourceOfAnswer(answer, byAddress) == FeedSource::Receiver) {
            station.window.SetServiceStatus(ReadReceiverAnswerInto(station, std::move(answer), st.QueryBase,
                                                                   clockSeconds, ages, IntoTheLists(station)));
        } else {
            std::string().swap(answer);
            ReadAnswer(station, fetch.output);
        }
    }
    station.window.SetAircraft(station.aircraft);
}

namespace {

// An aircraft of the service's last answer where it is at `now`, if it keeps
// its course; its line and record say so, and count from `now`.
void MoveOn(ListedAircraft& listed, double now, double maxSeconds, const ObserverFrame& observer)
{
    AircraftRecord& r = listed.record;
    std::optional<TMotion> motion;
    if (r.positionTime && r.groundSpeed && r.track && r.verticalRate)
        motion = TMotion{*r.positionTime, *r.groundSpeed, *r.track, *r.verticalRate};
    const TPrediction moved = PredictPosition({r.latitude, r.longitude, r.altitude}, motion, now, maxSeconds);
    if (moved.kind != PredictionKind::Extrapolated)
        return;
    r.latitude = moved.position.lat;
    r.longitude = moved.position.lon;
    r.positionTime = now;
    if (r.altitudeSource == AltitudeSource::Geometric) {
        r.altitude = moved.position.height;
        listed.entry.altitude = AltitudeForDisplay(FormatFixed(r.altitude, 0, 1));
    }
    const TLookAngles angles = observer.LookAt(r.latitude, r.longitude, r.altitude);
    r.azimuth = angles.azimuth;
    r.elevation = angles.elevation;
    r.distance = angles.distance;
    listed.entry.angles = SplitLookAngles(LookAnglesTextOf(angles));
    listed.entry.latitude = FormatFixed(r.latitude, 0, 4);
    listed.entry.longitude = FormatFixed(r.longitude, 0, 4);
}

} // namespace

std::string MovedOnMark(double seconds)
{
    return "   (moved on " + FormatFixed(seconds, 0, 0) + " s)";
}

std::optional<ServiceAnswer> ReadPollSources(Station& station, const PollSources& sources, double clockSeconds,
                                             ReceiverClock& ages)
{
    station.aircraft.clear();
    WindowPort& window = station.window;
    std::vector<ListedAircraft> service;
    std::vector<ListedAircraft> receiver;
    const auto into = [](std::vector<ListedAircraft>& list) {
        return [&list](ListedAircraft&& listed) { list.push_back(std::move(listed)); };
    };

    // Each answer under its own address, the service's first.
    window.SetRawText(MaskedAddress(station.state.QueryUrl));
    std::optional<ServiceAnswer> fresh;
    if (sources.service != nullptr) {
        const std::size_t first = window.RawLines().size();
        ReadAnswer(station, sources.service->output, into(service));
        fresh.emplace();
        fresh->listed = service;
        std::vector<std::string> raw = window.RawLines();
        fresh->raw.assign(raw.begin() + static_cast<std::ptrdiff_t>(first), raw.end());
        fresh->arrived = sources.now;
    } else if (sources.last != nullptr) {
        const std::string mark = MovedOnMark(sources.now - sources.last->arrived);
        for (const std::string& line : sources.last->raw)
            window.AppendRawLine(line + mark);
        service = sources.last->listed;
        for (ListedAircraft& listed : service)
            listed.movedOn = true;
    } else {
        window.AppendRawLine(" -- " + sources.serviceNote + " --");
    }
    std::string panel;
    if (sources.receiver != nullptr) {
        window.AppendRawLine(MaskedAddress(sources.receiverAddress));
        panel = ReadReceiverFetch(station, *sources.receiver, sources.receiverAddress, clockSeconds, ages,
                                  into(receiver));
    }

    // The merge weighs the reports' own times; only then is the service's
    // last answer moved on.
    const ObserverFrame observer(station.state.QthLat, station.state.QthLon, station.state.QthAlt);
    const ListedSink lists = IntoTheLists(station);
    for (ListedAircraft& listed : MergeSources(std::move(service), std::move(receiver))) {
        if (listed.movedOn)
            MoveOn(listed, sources.now, sources.moveMaxSeconds, observer);
        lists(std::move(listed));
    }
    if (sources.receiver != nullptr)
        window.SetReceiverStatus(panel);
    window.SetAircraft(station.aircraft);
    return fresh;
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
