#include "path_ranking.h"

#include <algorithm>
#include <cmath>
#include <utility>

PathRank RankOf(const PathRow& row)
{
    const PathFigures& f = row.figures;
    return PathRank{!f.seenFromBoth, f.commonViewSeconds ? -std::floor(*f.commonViewSeconds) : 1.0,
                    std::fabs(f.crossTrackKm), row.aircraft.number};
}

bool RanksBefore(const PathRow& a, const PathRow& b) { return RankOf(a) < RankOf(b); }

std::vector<PathRow> RankedPath(const std::vector<PathRow>& rows)
{
    // Each row's key is worked out once, and the keys sorted, not the rows: a
    // row is a whole aircraft record.
    std::vector<std::pair<PathRank, std::size_t>> keys;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].figures.seenFromBoth)
            keys.emplace_back(RankOf(rows[i]), i);
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<PathRow> ranked;
    ranked.reserve(keys.size());
    for (const auto& key : keys)
        ranked.push_back(rows[key.second]);
    return ranked;
}
