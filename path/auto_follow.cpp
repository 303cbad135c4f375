/*
 * Picks auto-follow's track number from the PathWatch ranking after a poll, and applies it the
 * same way a typed number is applied.
 */
#include "auto_follow.h"

#include "followed_line.h"
#include "polling_control.h"
#include "station.h"

std::optional<std::int32_t> AutoFollowChoice(const Station& station, const PathWatch& watch)
{
    if (!watch.On() || !watch.Options().autoFollow || !station.state.Running || watch.Ranked().empty())
        return std::nullopt;
    if (const AircraftRecord* followed = FollowedAircraft(station)) {
        const PathFigures* figures = watch.FiguresOf(followed->number);
        // A followed aircraft that is seen from both ends stays followed.
        if (figures && figures->seenFromBoth)
            return std::nullopt;
    }
    return watch.Ranked().front().aircraft.number;
}

std::optional<std::int32_t> AutoFollowAfterPoll(Station& station, PathWatch& watch, double now)
{
    watch.Update(station.state, station.aircraft, now);
    const std::optional<std::int32_t> choice = AutoFollowChoice(station, watch);
    if (!choice)
        return std::nullopt;
    // ChooseTrackNumber polls again, so the watch is updated a second time to match that poll.
    ChooseTrackNumber(station, *choice);
    watch.Update(station.state, station.aircraft, now);
    return choice;
}
