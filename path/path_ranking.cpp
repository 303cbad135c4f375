#include "path_ranking.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace {

// Whole seconds, an unknown time below every known one.
double SecondsKey(const PathFigures& f) { return f.commonViewSeconds ? std::floor(*f.commonViewSeconds) : -1.0; }

} // namespace

bool RanksBefore(const PathRow& a, const PathRow& b)
{
    const PathFigures& fa = a.figures;
    const PathFigures& fb = b.figures;
    // Larger is better for the first two keys, smaller for the last two.
    return std::make_tuple(!fa.seenFromBoth, -SecondsKey(fa), std::fabs(fa.crossTrackKm), a.aircraft.number) <
           std::make_tuple(!fb.seenFromBoth, -SecondsKey(fb), std::fabs(fb.crossTrackKm), b.aircraft.number);
}

std::vector<PathRow> RankedPath(const std::vector<PathRow>& rows)
{
    std::vector<PathRow> ranked;
    for (const PathRow& row : rows)
        if (row.figures.seenFromBoth)
            ranked.push_back(row);
    std::stable_sort(ranked.begin(), ranked.end(), RanksBefore);
    return ranked;
}
