// The rule for the best aircraft of the path.
#include "path_ranking.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Builds a row holding only what the ranking reads: the number, a call sign made from it, whether
// both ends see the aircraft, the time left in common view and the signed cross-track distance.
PathRow Row(std::int32_t number, bool both, std::optional<double> seconds, double crossTrackKm)
{
    PathRow row;
    row.aircraft.number = number;
    row.aircraft.callSign = "AC" + std::to_string(number);
    row.figures.seenFromBoth = both;
    row.figures.commonViewSeconds = seconds;
    row.figures.crossTrackKm = crossTrackKm;
    return row;
}

// Reduces a ranked list to its aircraft numbers, so that a whole order can be compared as one
// vector.
std::vector<std::int32_t> NumbersOf(const std::vector<PathRow>& rows)
{
    std::vector<std::int32_t> numbers;
    for (const PathRow& row : rows)
        numbers.push_back(row.aircraft.number);
    return numbers;
}

// Times are compared in whole seconds, so 600.9, 600.1 and 600.5 all count as 600, and distances
// |-3| < 7 < 12 give 2, 3, 1. 601.0 and 600.9 are 601 and 600, so 1 wins despite lying 50 km off.
// A known 0 still comes before an unknown time. In the full tie, 4 is listed before 2 but 2 comes
// out first.
TEST(PathRanking, BestFirstByTimeLeftThenNearnessToThePath)
{
    const struct {
        const char* what;
        std::vector<PathRow> rows;
        std::vector<std::int32_t> order;
    } cases[] = {
        {"longer time left wins, however far from the path",
         {Row(1, true, 300, 0.5), Row(2, true, 900, 80), Row(3, true, 600, -2)},
         {2, 3, 1}},
        {"equal whole seconds: the nearer one, on either side",
         {Row(1, true, 600.9, 12), Row(2, true, 600.1, -3), Row(3, true, 600.5, 7)},
         {2, 3, 1}},
        {"a second apart is not equal",
         {Row(1, true, 601.0, 50), Row(2, true, 600.9, 0)},
         {1, 2}},
        {"unknown time after every known one, then by nearness",
         {Row(1, true, std::nullopt, 0.1), Row(2, true, 0, 40), Row(3, true, std::nullopt, -0.05)},
         {2, 3, 1}},
        {"the horizon's time for several: nearness decides",
         {Row(1, true, kPathHorizonSeconds, 30), Row(2, true, kPathHorizonSeconds, 10)},
         {2, 1}},
        {"only those seen from both ends",
         {Row(1, false, 5000, 0), Row(2, true, 10, 100), Row(3, false, std::nullopt, 0)},
         {2}},
        {"full ties keep the track-list order", {Row(4, true, 60, 5), Row(2, true, 60, -5)}, {2, 4}},
        {"nothing seen from both ends", {Row(1, false, std::nullopt, 0)}, {}},
    };
    // Names the failing case in gtest's output.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(NumbersOf(RankedPath(c.rows)), c.order);
    }
}

// Takes the row by value and returns the changed copy. An empty margin leaves the link unset, so
// "no margin" here means no link figures at all.
PathRow WithMargin(PathRow row, std::optional<double> marginDb)
{
    if (marginDb) {
        row.figures.link = LinkFigures{};
        row.figures.link->marginDb = *marginDb;
    }
    return row;
}

// Margins are floored to whole dB before comparing. -0.2 and -0.9 both become -1 while 0.1 becomes
// 0, so 2 leads, and 950 s beats 900 s between 3 and 1. In the tie case, 2.5, 2.0 and 2.9 all
// floor to 2 and the times all count as 600. Then 4 km ties 3 with 4, and the lower number puts 3
// first.
TEST(PathRanking, ByMarginThenTimeLeftThenNearness)
{
    const struct {
        const char* what;
        std::vector<PathRow> rows;
        std::vector<std::int32_t> byMargin;
        std::vector<std::int32_t> byView;
    } cases[] = {
        {"the higher margin wins over a longer time and a nearer path",
         {WithMargin(Row(1, true, 1200, 0.5), 3.2), WithMargin(Row(2, true, 30, 60), 9.8),
          WithMargin(Row(3, true, 600, 2), -4)},
         {2, 1, 3},
         {1, 3, 2}},
        {"the same whole dB: the longer time left",
         {WithMargin(Row(1, true, 300, 0), 6.9), WithMargin(Row(2, true, 900, 50), 6.1)},
         {2, 1},
         {2, 1}},
        {"whole dB round down, below zero too",
         {WithMargin(Row(1, true, 900, 0), -0.2), WithMargin(Row(2, true, 100, 0), 0.1),
          WithMargin(Row(3, true, 950, 0), -0.9)},
         {2, 3, 1},
         {3, 1, 2}},
        {"same margin and time: nearer the path, then the lower number",
         {WithMargin(Row(5, true, 600.7, -8), 2.5), WithMargin(Row(3, true, 600.2, 4), 2.0),
          WithMargin(Row(4, true, 600.9, 4), 2.9)},
         {3, 4, 5},
         {3, 4, 5}},
        {"no margin after every margin, however low",
         {WithMargin(Row(1, true, 5000, 0), std::nullopt), WithMargin(Row(2, true, 10, 90), -40)},
         {2, 1},
         {1, 2}},
        {"seen from both ends first, whatever the margin",
         {WithMargin(Row(1, false, 900, 0), 30), WithMargin(Row(2, true, 60, 5), -10)},
         {2},
         {2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The same rows go through both rules; under View the margins play no part.
        EXPECT_EQ(NumbersOf(RankedPath(c.rows, RankRule::Margin)), c.byMargin);
        EXPECT_EQ(NumbersOf(RankedPath(c.rows, RankRule::View)), c.byView);
    }
}

// A sort needs a strict weak order: never both a < b and b < a, never a < a.
TEST(PathRanking, TheRuleIsAStrictOrder)
{
    // Rows 1, 2 and 5 all count as 600 s at 3 km, so only the number separates them; 3 is not seen
    // from both ends and 4 has no time. Margins 3.5 and 3.1 floor to the same 3.
    const std::vector<PathRow> rows = {Row(1, true, 600.2, 3), Row(2, true, 600.8, -3), Row(3, false, 900, 0),
                                       Row(4, true, std::nullopt, 1), Row(5, true, 600.5, 3)};
    std::vector<PathRow> withMargins = rows;
    withMargins[0] = WithMargin(withMargins[0], 3.5);
    withMargins[1] = WithMargin(withMargins[1], 3.1);
    withMargins[4] = WithMargin(withMargins[4], -2);
    for (const RankRule rule : {RankRule::View, RankRule::Margin}) {
        for (const PathRow& a : withMargins) {
            EXPECT_FALSE(RanksBefore(a, a, rule));
            for (const PathRow& b : withMargins)
                EXPECT_FALSE(RanksBefore(a, b, rule) && RanksBefore(b, a, rule))
                    << a.aircraft.number << " " << b.aircraft.number;
        }
    }
}

} // namespace
