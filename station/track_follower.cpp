#include "track_follower.h"

#include <string>
#include <string_view>
#include <vector>

#include "followed_line.h"
#include "text_position.h"

namespace {

constexpr std::string_view kDegree = "\xB0";

std::string_view WithoutLeadingBlanks(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    return text;
}

// Removes through the next "=" and gives the number before `end`, unpadded.
std::string_view NextNumber(std::string_view& rest, std::string_view end)
{
    RemoveThrough(rest, "=");
    return WithoutLeadingBlanks(TextBefore(rest, end));
}

// The line without its number prefix: through the first ":" and one more
// character (the blank after it).
std::string_view WithoutNumberPrefix(std::string_view line)
{
    RemovePart(line, 1, static_cast<long long>(FindPos(line, ":")) + 1);
    return line;
}

} // namespace

void FollowTrack(Station& station)
{
    StationState& st = station.state;
    if (st.TrackNr <= 0)
        return;

    // Two aircraft may share the call sign; devices stay on the chosen one.
    const std::vector<std::string> lines = station.window.TrackLines();
    const int followed = FollowedLine(station, lines);
    std::string followedValue;
    int position = 0;
    bool found = false;
    st.DdeValue = "";
    for (const std::string& fullLine : lines) {
        ++position;
        const BoundedText<100> line = fullLine;
        const std::string_view rest = WithoutNumberPrefix(line.str());
        const std::string_view call = TextBefore(rest, ":");
        if (!(st.TrackCall == call))
            continue;

        station.window.SetStatusText(0, std::string(rest));
        std::string_view numbers = rest;
        st.DdeValue = call;
        st.DdeValue += "/";
        st.DdeValue += NextNumber(numbers, kDegree);
        st.DdeValue += "/";
        st.DdeValue += NextNumber(numbers, kDegree);
        st.DdeValue += "/";
        st.DdeValue += NextNumber(numbers, "k");
        PublishValue(station);
        if (position == followed)
            followedValue = st.DdeValue.str();
        // Every matching line is published in turn; the last one stays.
        found = true;
    }

    if (!found) {
        st.DdeValue = kResetValue;
        station.window.SetStatusText(0, "");
        PublishValue(station);
    }
    // Once per poll, so that a rotator is never sent from one to the other.
    if (station.publicationListener) {
        if (found)
            station.publicationListener->Published(followedValue, true);
        else
            station.publicationListener->Published(kResetValue, false);
    }
}

void PublishValue(Station& station)
{
    const std::string& value = station.state.DdeValue.str();
    station.window.SetStatusText(1, "DDE= " + value);
    station.window.SetDdeItemText(value);
}

void ResetPublishedValue(Station& station)
{
    station.state.DdeValue = kResetValue;
    station.window.SetDdeItemText(station.state.DdeValue.str());
    if (station.publicationListener)
        station.publicationListener->Published(station.state.DdeValue.str(), false);
}
