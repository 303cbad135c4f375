/*
 * Turns the budget's setting texts into numbers, checking each against a range meant to catch
 * typing slips. The keys are read in a fixed order. The first unusable key stops the reading, and
 * its reason goes into problem.
 */
#include "budget_options.h"

#include <optional>

#include "path_options.h"

namespace {

// Limits that catch a typing slip, not a station: the most power any amateur
// licence allows is far below the highest, and no antenna reaches 70 dBi.
struct Limit {
    const char* name;
    const char* unit;
    double low;
    double high;
    bool aboveLow; // the low limit itself means nothing (0 W, 0 Hz)
};
constexpr Limit kPower{"Transmitter power", "watts", 0, 100000, true};
constexpr Limit kGain{"Antenna gain", "dBi", -30, 70, false};
constexpr Limit kDxGain{"DX antenna gain", "dBi", -30, 70, false};
constexpr Limit kNoiseFigure{"Noise figure", "dB", 0, 30, false};
constexpr Limit kBandwidth{"Bandwidth", "Hz", 0, 1000000, true};
constexpr Limit kRequiredSnr{"Required S/N", "dB", -60, 60, false};
constexpr Limit kLoss{"Losses", "dB", 0, 100, false};
constexpr Limit kCrossSection{"Cross-section", "dBsm", -40, 60, false};

// Truncates to a whole number, which is enough because every limit above is a whole number.
std::string NumberText(double value) { return std::to_string(static_cast<long long>(value)); }

// The value, or empty with the reason in `problem`.
std::optional<double> Read(const std::string& text, const Limit& limit, std::string& problem)
{
    const std::optional<double> value = NumberIn(text, limit.low, limit.high);
    // An aboveLow limit refuses the low value itself: a power of 0 fails this test, while 0.5
    // passes it.
    if (value && !(limit.aboveLow && *value <= limit.low))
        return value;
    // For kPower the message reads: Transmitter power, the quoted text, then must be a number of
    // watts above 0 up to 100000.
    problem = std::string(limit.name) + " " + Quoted(text) + " must be a number of " + limit.unit +
              (limit.aboveLow ? " above " : " from ") + NumberText(limit.low) + (limit.aboveLow ? " up to " : " to ") +
              NumberText(limit.high) + ".";
    return std::nullopt;
}

} // namespace

BudgetOptions ReadBudgetOptions(const BudgetSettings& settings)
{
    BudgetOptions options;
    // Each entry binds a settings text, its limit and the option it fills; the order decides which
    // problem is reported.
    const struct {
        const std::string& text;
        const Limit& limit;
        double& value;
    } keys[] = {
        {settings.txPowerW, kPower, options.txPowerW},
        {settings.antGainDbi, kGain, options.antGainDbi},
        {settings.dxAntGainDbi, kDxGain, options.dxAntGainDbi},
        {settings.noiseFigureDb, kNoiseFigure, options.noiseFigureDb},
        {settings.bandwidthHz, kBandwidth, options.bandwidthHz},
        {settings.requiredSnrDb, kRequiredSnr, options.requiredSnrDb},
        {settings.linkLossDb, kLoss, options.linkLossDb},
        {settings.rcsDbsm, kCrossSection, options.rcsDbsm},
    };
    for (const auto& key : keys) {
        const std::optional<double> value = Read(key.text, key.limit, options.problem);
        // On failure, the options already read keep their values, the rest keep their defaults,
        // and the rank stays View.
        if (!value)
            return options;
        key.value = *value;
    }
    // Compared exactly: any text but margin or view sets a problem and leaves the rank at View.
    if (settings.pathRank == "margin")
        options.rank = RankRule::Margin;
    else if (settings.pathRank != "view")
        options.problem = "PathRank " + Quoted(settings.pathRank) + " must be view or margin.";
    return options;
}
