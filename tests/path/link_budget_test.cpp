// The link budget against values worked by hand, the size classes of both
// sources, and the budget's keys.
#include "link_budget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "budget_options.h"
#include "budget_text.h"
#include "margin_shade.h"
#include "size_class.h"

namespace {

// Worked by hand in dB, with the keys' defaults (100 W = 20 dBW, 15 + 15 dBi,
// 3 dB of losses, NF 2 dB, 2500 Hz) and RequiredSnrDb -21:
//   (4 pi)^3 = 32.976 dB; r1^2 r2^2 at 250 km each = 40 log 250000 = 215.918 dB;
//   lambda^2 = 20 log(c/f): 6.369 dB at 144 MHz, -3.173 at 432, -30.777 at 10368;
//   Pr = 20 + 30 + lambda^2 + sigma - 32.976 - 215.918 - 3;
//   N = 10 log(1.380649e-23 * 290) + 10 log 2500 + 2 = -203.975 + 33.979 + 2 = -167.996 dBW.
TEST(LinkBudget, HandWorkedAt250KmFromEachEnd)
{
    // Each row is one hand-worked case. Cross-section adds straight into the received power, so
    // every 10 dBsm moves the received power, S/N and margin by 10 dB. Frequency enters only
    // through lambda^2, so 432 MHz sits 6.369 + 3.173 = 9.54 dB below 144 MHz.
    const struct {
        double mhz, sigma, receivedDbw, snrDb, marginDb;
    } rows[] = {
        {144, 10, -185.5, -17.5, 3.5},    {144, 20, -175.5, -7.5, 13.5},    {144, 30, -165.5, 2.5, 23.5},
        {432, 10, -195.1, -27.1, -6.1},   {432, 20, -185.1, -17.1, 3.9},    {432, 30, -175.1, -7.1, 13.9},
        {10368, 10, -222.7, -54.7, -33.7}, {10368, 20, -212.7, -44.7, -23.7}, {10368, 30, -202.7, -34.7, -13.7},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.mhz) + " MHz, " + std::to_string(row.sigma) + " dBsm");
        BudgetOptions options;
        // With -21 dB required, the margin is the S/N plus 21: at 144 MHz and 10 dBsm, -17.5 + 21
        // = 3.5 dB.
        options.requiredSnrDb = -21;
        options.rcsDbsm = row.sigma;
        const LinkBudget budget(options, row.mhz * 1e6);
        // The noise depends on neither the frequency nor the cross-section: the hand-worked
        // -167.996 dBW lies within 0.05 of -168.
        EXPECT_NEAR(budget.NoiseDbw(), -168.0, 0.05);
        // An Unknown class takes its cross-section from rcsDbsm, which is why these rows vary it
        // through the options.
        const std::optional<LinkFigures> link = budget.Of(250e3, 250e3, EmitterCategory::Unknown);
        ASSERT_TRUE(link);
        EXPECT_NEAR(link->receivedDbw, row.receivedDbw, 0.05);
        EXPECT_NEAR(link->snrDb, row.snrDb, 0.05);
        EXPECT_NEAR(link->marginDb, row.marginDb, 0.05);
        // Unknown has no cross-section of its own, so the figures carry no known size.
        EXPECT_FALSE(link->sizeKnown);
    }
}

TEST(LinkBudget, EachKeyMovesTheFiguresByItsOwnDecibels)
{
    const BudgetOptions base;
    const LinkFigures reference = *LinkBudget(base, 144e6).Of(250e3, 250e3, EmitterCategory::Large);
    const struct {
        const char* what;
        void (*change)(BudgetOptions&);
        // These are the expected shifts in dB. The margin is the S/N less the required S/N, so
        // every key except requiredSnrDb moves both by the same amount.
        double snrChange, marginChange;
    } cases[] = {
        {"ten times the power", [](BudgetOptions& o) { o.txPowerW = 1000; }, 10, 10},
        {"3 dB more own gain", [](BudgetOptions& o) { o.antGainDbi = 18; }, 3, 3},
        {"3 dB less DX gain", [](BudgetOptions& o) { o.dxAntGainDbi = 12; }, -3, -3},
        {"a noise figure 4 dB worse", [](BudgetOptions& o) { o.noiseFigureDb = 6; }, -4, -4},
        {"a tenth of the bandwidth", [](BudgetOptions& o) { o.bandwidthHz = 250; }, 10, 10},
        {"a mode needing 6 dB more", [](BudgetOptions& o) { o.requiredSnrDb = 6; }, 0, -6},
        {"5 dB more losses", [](BudgetOptions& o) { o.linkLossDb = 8; }, -5, -5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BudgetOptions options = base;
        // Each case changes one key on a copy of the defaults. For example, bandwidth 2500 to 250
        // Hz lowers the noise by 10 log 10 = 10 dB, and a noise figure of 2 to 6 dB costs 4.
        c.change(options);
        const LinkFigures link = *LinkBudget(options, 144e6).Of(250e3, 250e3, EmitterCategory::Large);
        // The tolerance of 1e-9 holds because each key enters as a plain decibel term, with no
        // rounding between.
        EXPECT_NEAR(link.snrDb - reference.snrDb, c.snrChange, 1e-9);
        EXPECT_NEAR(link.marginDb - reference.marginDb, c.marginChange, 1e-9);
    }
    // Twice either distance costs 6 dB, and the distances count together.
    const LinkBudget budget(base, 144e6);
    // r1^2 is in the denominator: doubling r1 from 250 to 500 km costs 20 log 2 = 6.02 dB.
    EXPECT_NEAR(budget.Of(500e3, 250e3, EmitterCategory::Large)->snrDb - reference.snrDb, -6.02, 0.01);
    // Only the product counts: 125e3 * 500e3 = 250e3 * 250e3 = 6.25e10, so the S/N matches the
    // reference exactly.
    EXPECT_NEAR(budget.Of(125e3, 500e3, EmitterCategory::Large)->snrDb, reference.snrDb, 1e-9);
    // A known class uses its own cross-section, not RcsDbsm.
    BudgetOptions other = base;
    other.rcsDbsm = -40;
    // The check is exact equality: a -40 dBsm rcsDbsm has no effect once the class is known.
    EXPECT_EQ(LinkBudget(other, 144e6).Of(250e3, 250e3, EmitterCategory::Large)->snrDb, reference.snrDb);
    EXPECT_TRUE(reference.sizeKnown);
}

TEST(LinkBudget, NoDistanceGivesNoNumberThatIsNotOne)
{
    const LinkBudget budget(BudgetOptions{}, 144e6);
    // A NaN or infinite distance gives no figures at all rather than a non-finite number.
    EXPECT_FALSE(budget.Of(NAN, 250e3, EmitterCategory::Large));
    EXPECT_FALSE(budget.Of(250e3, INFINITY, EmitterCategory::Large));
    // An aircraft at a station's antenna: a large figure, but a number.
    const std::optional<LinkFigures> close = budget.Of(0, 250e3, EmitterCategory::Large);
    ASSERT_TRUE(close);
    EXPECT_TRUE(std::isfinite(close->snrDb));
}

// Both sources' codes, through the class, to the cross-section.
TEST(SizeClass, BothSourcesMapToTheSameCrossSections)
{
    using enum EmitterCategory;
    // Each row has a receiver code, the service's number for the same class, the shared category,
    // and its cross-section in dBsm. The cross-section is nullopt where the class gives no size to
    // use.
    const struct {
        const char* receiver;
        double service;
        EmitterCategory category;
        std::optional<double> dbsm;
    } rows[] = {
        {"A0", 0, Unknown, std::nullopt},
        {"A1", 2, Light, 0},
        {"A2", 3, Small, 10},
        {"A3", 4, Large, 20},
        {"A4", 5, HighVortexLarge, 20},
        {"A5", 6, Heavy, 30},
        {"A6", 7, HighPerformance, 8},
        {"A7", 8, Rotorcraft, 5},
        {"B1", 9, Glider, -5},
        {"B2", 10, LighterThanAir, -10},
        {"B3", 11, Parachutist, 0},
        {"B4", 12, Ultralight, 0},
        {"B5", 13, Unknown, std::nullopt}, // reserved
        {"B6", 14, Uav, -10},
        {"B7", 15, SpaceVehicle, std::nullopt},
        {"C1", 16, SurfaceVehicle, 20},
        {"C2", 17, SurfaceVehicle, 20},
        {"C3", 18, Obstacle, std::nullopt},
        {"C4", 19, Obstacle, std::nullopt},
        {"C5", 20, Obstacle, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.receiver);
        // A code and a number from the same row must land on one category, so either source gives
        // the same cross-section.
        EXPECT_EQ(CategoryOfReceiverCode(row.receiver), row.category);
        EXPECT_EQ(CategoryOfServiceNumber(row.service), row.category);
        EXPECT_EQ(CrossSectionDbsm(row.category), row.dbsm);
    }
    // Codes that only the receiver has: C0 (no information), C6 and C7
    // (reserved); the service's 1 ("no ADS-B category").
    for (const char* code : {"B0", "C0", "C6", "C7"})
        EXPECT_EQ(CategoryOfReceiverCode(code), Unknown) << code;
    // A service number of 1 has no receiver counterpart in the table, and it maps to Unknown.
    EXPECT_EQ(CategoryOfServiceNumber(1), Unknown);
}

TEST(SizeClass, AnythingElseIsUnknown)
{
    // Only an exact two-character code maps. Empty, truncated, out-of-range, lowercase, padded,
    // three-character and bare-digit codes all fall to Unknown.
    for (const char* code : {"", "A", "A8", "A9", "a3", "D1", "A33", " A3", "A3 ", "3"})
        EXPECT_EQ(CategoryOfReceiverCode(code), EmitterCategory::Unknown) << '"' << code << '"';
    // Absent, out-of-range, fractional, NaN, infinite and huge numbers all fall to Unknown.
    // value_or(-999) only labels the absent case in the failure message.
    for (const std::optional<double> number :
         {std::optional<double>{}, std::optional<double>{-1}, std::optional<double>{21},
          std::optional<double>{4.5}, std::optional<double>{NAN}, std::optional<double>{INFINITY},
          std::optional<double>{1e300}})
        EXPECT_EQ(CategoryOfServiceNumber(number), EmitterCategory::Unknown) << number.value_or(-999);
}

TEST(BudgetOptions, DefaultsAndTheOrder)
{
    // Settings left at their defaults give the documented defaults: 100 W, 2500 Hz, 20 dBsm,
    // ranking by view.
    const BudgetOptions defaults = ReadBudgetOptions(BudgetSettings{});
    EXPECT_EQ(defaults.problem, "");
    EXPECT_EQ(defaults.txPowerW, 100);
    EXPECT_EQ(defaults.bandwidthHz, 2500);
    EXPECT_EQ(defaults.rcsDbsm, 20);
    EXPECT_EQ(defaults.rank, RankRule::View);
    BudgetSettings settings;
    settings.pathRank = "margin";
    settings.requiredSnrDb = "-21.5";
    settings.antGainDbi = "-3";
    const BudgetOptions read = ReadBudgetOptions(settings);
    EXPECT_EQ(read.problem, "");
    EXPECT_EQ(read.rank, RankRule::Margin);
    EXPECT_EQ(read.requiredSnrDb, -21.5);
    EXPECT_EQ(read.antGainDbi, -3);
}

TEST(BudgetOptions, UnusableValuesSayWhy)
{
    // A pointer to a BudgetSettings member lets one table drive every setting through the same
    // ReadBudgetOptions call.
    const struct {
        std::string BudgetSettings::*key;
        const char* text;
        const char* problem;
    } cases[] = {
        {&BudgetSettings::txPowerW, "x", "Transmitter power \"x\" must be a number of watts above 0 up to 100000."},
        {&BudgetSettings::txPowerW, "0", "Transmitter power \"0\" must be a number of watts above 0 up to 100000."},
        {&BudgetSettings::txPowerW, "-5",
         "Transmitter power \"-5\" must be a number of watts above 0 up to 100000."},
        {&BudgetSettings::txPowerW, "1e12",
         "Transmitter power \"1e12\" must be a number of watts above 0 up to 100000."},
        {&BudgetSettings::antGainDbi, "nan", "Antenna gain \"nan\" must be a number of dBi from -30 to 70."},
        {&BudgetSettings::dxAntGainDbi, "", "DX antenna gain \"\" must be a number of dBi from -30 to 70."},
        {&BudgetSettings::noiseFigureDb, "-1", "Noise figure \"-1\" must be a number of dB from 0 to 30."},
        {&BudgetSettings::bandwidthHz, "0", "Bandwidth \"0\" must be a number of Hz above 0 up to 1000000."},
        {&BudgetSettings::bandwidthHz, "inf", "Bandwidth \"inf\" must be a number of Hz above 0 up to 1000000."},
        {&BudgetSettings::requiredSnrDb, "12 dB", "Required S/N \"12 dB\" must be a number of dB from -60 to 60."},
        {&BudgetSettings::linkLossDb, "-3", "Losses \"-3\" must be a number of dB from 0 to 100."},
        {&BudgetSettings::rcsDbsm, "1e400", "Cross-section \"1e400\" must be a number of dBsm from -40 to 60."},
        {&BudgetSettings::pathRank, "best", "PathRank \"best\" must be view or margin."},
        {&BudgetSettings::pathRank, "Margin", "PathRank \"Margin\" must be view or margin."},
    };
    for (const auto& c : cases) {
        BudgetSettings settings;
        // Only the chosen member gets the bad text; every other key keeps its default, so the
        // problem names that key alone.
        settings.*c.key = c.text;
        const BudgetOptions options = ReadBudgetOptions(settings);
        // Each message names the key, quotes the text as given, and states the accepted range. The
        // lower bound of 0 W and 0 Hz is itself refused ("above 0"), unlike the inclusive gain and
        // loss ranges.
        EXPECT_EQ(options.problem, c.problem);
        // A refused setting leaves the rank at View, including when pathRank itself is the key
        // refused.
        EXPECT_EQ(options.rank, RankRule::View);
    }
}

} // namespace

namespace {

TEST(BudgetText, TheDialogsLineSaysWhatTheTextsGiveOrWhyNot)
{
    // The frequency here is 432 MHz, which picks the 432 MHz, 20 dBsm row of the hand-worked
    // table; the default cross-section is 20 dBsm.
    PathSettings path{"JO62QM", "40", "0.0", "432", "0"};
    BudgetSettings budget;
    budget.requiredSnrDb = "-21";
    // 432 MHz, 20 dBsm: S/N -17.1 dB, margin 3.9 dB (the hand-worked table).
    EXPECT_EQ(BudgetSummaryText(budget, path), "At 432.000 MHz: noise -168.0 dBW; an aircraft of 20.0 dBsm 250 km "
                                               "from both ends gives S/N -17.1 dB, margin 3.9 dB.");
    // With a frequency of 0 there is no budget. The text says where to set the frequency and that
    // the path still works.
    path.frequencyMHz = "0";
    EXPECT_EQ(BudgetSummaryText(budget, path), "The link budget needs a frequency: set one in the DX station dialog. "
                                               "The link budget is off; the path itself still works.");
    path.frequencyMHz = "432";
    // A bad key's own problem sentence replaces the figures, followed by the same sentence that
    // the budget is off.
    budget.noiseFigureDb = "two";
    EXPECT_EQ(BudgetSummaryText(budget, path), "Noise figure \"two\" must be a number of dB from 0 to 30. The link "
                                               "budget is off; the path itself still works.");
}

} // namespace

namespace {

TEST(MarginShade, ThreeShadesByMarginNoneWithoutALink)
{
    // The thresholds are a margin of 6 dB or more for Strong, 0 up to 6 dB for Marginal, and below
    // 0 for Short. The cases at 6, 5.99, 0 and -0.01 pin both edges.
    const struct {
        double margin;
        MarginShade shade;
    } cases[] = {{25, MarginShade::Strong}, {6, MarginShade::Strong},   {5.99, MarginShade::Marginal},
                 {0, MarginShade::Marginal}, {-0.01, MarginShade::Short}, {-40, MarginShade::Short}};
    for (const auto& c : cases) {
        PathFigures figures;
        // A default LinkFigures with only marginDb set shows that the shade depends on the margin
        // alone.
        figures.link = LinkFigures{};
        figures.link->marginDb = c.margin;
        EXPECT_EQ(ShadeOf(figures), c.shade) << c.margin;
        // Each shade's style carries that same shade back.
        EXPECT_EQ(StyleOf(c.shade).shade, c.shade);
    }
    // Figures without a link get no shade at all.
    EXPECT_FALSE(ShadeOf(PathFigures{}));
    // The legend starts with a space, so it can follow other text directly.
    EXPECT_EQ(MarginLegendSentence(), " Rings shaded by margin: green 6 dB or more, gold 0 to 6 dB, grey below 0 dB.");
}

} // namespace
