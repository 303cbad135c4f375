#include "feed_poll.h"

#include <QElapsedTimer>

#include "answer_text.h"
#include "feed_log.h"
#include "poll_answer.h"
#include "query_address.h"
#include "receiver_answer.h"
#include "receiver_texts.h"
#include "source_choice.h"
#include "track_line.h"

namespace {

void ListReceiverAnswer(Station& station, const std::string& answer, double clockSeconds)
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

    QElapsedTimer timer;
    timer.start();
    ReceiverReading reading = ReadReceiverAnswer(answer, view, clockSeconds);
    const std::string panel = ReceiverPanelText(reading);
    qCInfo(lcFeed) << "receiver answer of" << answer.size() << "bytes read in" << timer.elapsed() << "ms:"
                   << panel.c_str();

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

} // namespace

std::string FeedAddress(const StationState& state)
{
    return SourceOfAddress(state.QueryBase) == FeedSource::Receiver ? state.QueryBase : BuildQueryUrl(state);
}

void ReadFeedAnswer(Station& station, const TextList& output, double clockSeconds)
{
    station.aircraft.clear();
    const FeedSource byAddress = SourceOfAddress(station.state.QueryBase);
    if (output.empty()) {
        qCInfo(lcFeed) << "no answer from" << station.state.QueryUrl.c_str();
        if (byAddress == FeedSource::Receiver)
            station.window.SetServiceStatus(kReceiverNoAnswer);
        ReadAnswer(station, output); // the connection error line, as ever
    } else {
        const std::string answer = JoinAnswerLines(output);
        if (SourceOfAnswer(answer, byAddress) == FeedSource::Receiver)
            ListReceiverAnswer(station, answer, clockSeconds);
        else
            ReadAnswer(station, output);
    }
    station.window.SetAircraft(station.aircraft);
}
