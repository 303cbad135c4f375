#include "polling_control.h"

#include <exception>
#include <string>

#include "bounded_text.h"
#include "followed_line.h"
#include "parse_number.h"
#include "poll.h"
#include "text_position.h"
#include "track_follower.h"

namespace {

constexpr char kEnter = 13;

void SwitchOn(Station& station)
{
    StationState& st = station.state;
    WindowPort& window = station.window;
    st.Running = true;
    window.SetCaption(kCaptionOn);
    window.SetRawListHint(kHintStop);
    window.SetInputsEnabled(false);
    RunPoll(station);
    // A close handled inside the poll has switched off meanwhile; a timer
    // started now would poll while the window reads "off".
    if (st.Running)
        window.SetTimerEnabled(true);
}

// The steps that switching off and a rejected track number share.
void StopRequests(Station& station)
{
    WindowPort& window = station.window;
    station.state.Running = false;
    window.SetCaption(kCaptionOff);
    window.SetInputsEnabled(true);
    window.SetRawListHint(kHintStart);
}

void SwitchOff(Station& station)
{
    StopRequests(station);
    station.window.SetTimerEnabled(false);
    station.window.SetFieldText(Field::Edit7, "0");
}

void RejectTrackNumber(Station& station)
{
    StopRequests(station);
    station.state.TrackAddress.clear();
    ResetPublishedValue(station);
    station.window.SetFieldText(Field::Edit7, "0");
}

// The call sign of the n-th track-list line: the text between the number
// prefix and the next ":". Empty beyond the end of the list.
BoundedText<8> CallSignOfLine(const WindowPort& window, std::int32_t n)
{
    const auto lines = window.TrackLines();
    BoundedText<200> line;
    if (static_cast<std::size_t>(n) <= lines.size())
        line = lines[static_cast<std::size_t>(n) - 1];
    std::string rest = line.str();
    RemovePart(rest, 1, static_cast<long long>(FindPos(rest, ":")) + 1);
    return TextBefore(rest, ":");
}

void ChooseTrack(Station& station, std::int32_t n)
{
    StationState& st = station.state;
    WindowPort& window = station.window;
    st.TrackCall = CallSignOfLine(window, n);
    // The aircraft on the line the operator chose, as the list showed it.
    st.TrackAddress = AddressOfLine(station, n, st.TrackCall.str());
    window.SetStatusText(0, "");
    const BoundedText<20> announced = st.TrackCall.str() + "/---/---/---";
    window.SetStatusText(1, announced.str());
    ResetPublishedValue(station);
    window.SetTimerEnabled(true);
    RunPoll(station);
}

} // namespace

void Memo1Click(Station& station)
{
    if (station.state.Running)
        SwitchOff(station);
    else
        SwitchOn(station);
}

void Edit7KeyPress(Station& station, char key)
{
    if (key != kEnter)
        return;
    StationState& st = station.state;
    WindowPort& window = station.window;
    if (!st.Running) {
        window.SetCaption(kCaptionOff);
        return;
    }
    window.SetTimerEnabled(false);
    const ParseResult<std::int32_t> number = ParseInteger(window.FieldText(Field::Edit7));
    st.TrackNr = number.value;
    if (!number.ok() || number.value <= 0)
        RejectTrackNumber(station);
    else
        ChooseTrack(station, number.value);
}

void ChooseTrackNumber(Station& station, std::int32_t number)
{
    station.window.SetFieldText(Field::Edit7, std::to_string(number));
    Edit7KeyPress(station, kEnter);
}

void Memo2DblClick(Station& station, int linePosition)
{
    station.window.SetFieldText(Field::Edit7, std::to_string(linePosition));
    station.window.FocusField(Field::Edit7);
}

void RunPoll(Station& station)
{
    try {
        OpenSkyTimerTimer(station);
    } catch (const std::exception& failure) {
        station.window.SetStatusText(0, std::string(kPollError) + " " + failure.what());
    }
}
