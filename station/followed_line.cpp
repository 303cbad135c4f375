/*
 * Finds the followed aircraft by its call sign, preferring the one whose address is the chosen
 * address. FollowedLine gives it as a 1-based track-list line number and FollowedAircraft as a
 * record. Both take the first address match, or else the last call-sign match. AddressOfLine maps
 * a line back to its record's address.
 */
#include "followed_line.h"

#include <string_view>

#include "bounded_text.h"
#include "text_position.h"

namespace {

// Records are matched by number, which is the same 1-based position that FollowedLine counts over
// the shown lines.
const AircraftRecord* RecordOfLine(const Station& station, int line)
{
    for (const AircraftRecord& record : station.aircraft)
        if (record.number == line)
            return &record;
    return nullptr;
}

// An empty chosen address matches nothing, so a record whose address is empty never wins on
// address.
bool IsChosenAddress(const StationState& st, const std::string& address)
{
    return !st.TrackAddress.empty() && address == st.TrackAddress;
}

} // namespace

int FollowedLine(const Station& station) { return FollowedLine(station, station.window.TrackLines()); }

int FollowedLine(const Station& station, const std::vector<std::string>& trackLines)
{
    const StationState& st = station.state;
    // Nothing is followed, so the result is 0, the same as when no line matches.
    if (st.TrackNr <= 0)
        return 0;
    int last = 0;
    int byAddress = 0;
    int position = 0;
    // Cut as the follower cuts, so that both agree on odd lines too.
    for (const std::string& fullLine : trackLines) {
        ++position;
        const BoundedText<100> line = fullLine;
        std::string_view rest = line.str();
        RemovePart(rest, 1, static_cast<long long>(FindPos(rest, ":")) + 1);
        if (!(st.TrackCall == TextBefore(rest, ":")))
            continue;
        last = position;
        const AircraftRecord* record = RecordOfLine(station, position);
        if (byAddress == 0 && record && IsChosenAddress(st, record->address))
            byAddress = position;
    }
    return byAddress != 0 ? byAddress : last;
}

const AircraftRecord* FollowedAircraft(const Station& station)
{
    const StationState& st = station.state;
    if (st.TrackNr <= 0)
        return nullptr;
    const AircraftRecord* last = nullptr;
    for (const AircraftRecord& record : station.aircraft) {
        if (!(st.TrackCall == std::string_view(record.callSign)))
            continue;
        // The first address match returns at once; otherwise the last call-sign match is kept.
        if (IsChosenAddress(st, record.address))
            return &record;
        last = &record;
    }
    return last;
}

std::string AddressOfLine(const Station& station, int line, std::string_view callSign)
{
    const AircraftRecord* record = RecordOfLine(station, line);
    // Records of another list than the one shown (a choice during a fetch)
    // name another aircraft: better no address than a wrong one.
    if (!record || record->callSign != callSign)
        return {};
    return record->address;
}
