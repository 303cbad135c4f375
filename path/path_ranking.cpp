/*
 * Ranks the path's rows by the rule written in path_ranking.h. RankOf packs each row's figures
 * into a PathRank, and the member-by-member ordering of PathRank is that rule. RankedPath keeps
 * only the rows seen from both ends, sorts their keys and then copies the rows in that order.
 */
#include "path_ranking.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

PathRank RankOf(const PathRow& row, RankRule rule)
{
    const PathFigures& f = row.figures;
    double lessMargin = 0;
    if (rule == RankRule::Margin)
        lessMargin = f.link ? -std::floor(f.link->marginDb) : std::numeric_limits<double>::infinity();
    return PathRank{!f.seenFromBoth, lessMargin,
                    f.commonViewSeconds ? -std::floor(*f.commonViewSeconds) : 1.0, std::fabs(f.crossTrackKm),
                    row.aircraft.number};
}

bool RanksBefore(const PathRow& a, const PathRow& b, RankRule rule) { return RankOf(a, rule) < RankOf(b, rule); }

std::vector<PathRow> RankedPath(const std::vector<PathRow>& rows, RankRule rule)
{
    // Each row's key is worked out once, and the keys sorted, not the rows: a
    // row is a whole aircraft record.
    std::vector<std::pair<PathRank, std::size_t>> keys;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].figures.seenFromBoth)
            keys.emplace_back(RankOf(rows[i], rule), i);
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<PathRow> ranked;
    ranked.reserve(keys.size());
    for (const auto& key : keys)
        ranked.push_back(rows[key.second]);
    return ranked;
}
