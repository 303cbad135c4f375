#pragma once

#include <compare>
#include <cstdint>
#include <vector>

#include "aircraft_record.h"
#include "budget_options.h"
#include "path_figures.h"

// One listed aircraft with its figures against the path.
struct PathRow {
    AircraftRecord aircraft;
    PathFigures figures;
};

// The rule for the best aircraft of the path, written once. By time in
// common view (RankRule::View): seen from both ends first; then the longer
// time left in common view, in whole seconds (an unknown time counts as
// shorter than any known one); among equals the one nearer the path (smaller
// |cross-track|); then the lower track number. By margin (RankRule::Margin):
// seen from both ends first; then the higher link margin in whole dB (none
// counts as lower than any); then as by time in common view.
// The rule as a key: smaller is better.
struct PathRank {
    bool notSeenFromBoth;
    double lessMargin;   // minus the whole dB; none as infinity; 0 for every row by view
    double lessTimeLeft; // minus the whole seconds; an unknown time as 1
    double offPath;      // |cross-track|, km
    std::int32_t number;

    auto operator<=>(const PathRank&) const = default;
};
PathRank RankOf(const PathRow& row, RankRule rule = RankRule::View);
bool RanksBefore(const PathRow& a, const PathRow& b, RankRule rule = RankRule::View);

// The rows seen from both ends, best first.
std::vector<PathRow> RankedPath(const std::vector<PathRow>& rows, RankRule rule = RankRule::View);
