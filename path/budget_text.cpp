/*
 * Builds the one-line summary shown under the Link budget dialog's fields. It reads the budget
 * settings and then the path settings, and if either gives a problem it returns that reason
 * followed by kBudgetOffText. Otherwise it builds a LinkBudget at the path frequency and reports
 * the noise, plus the S/N and margin of an example aircraft at kExampleMetres from both ends.
 */
#include "budget_text.h"

#include "format_fixed.h"
#include "link_budget.h"
#include "path_options.h"

namespace {

// The example aircraft's distance from each end, metres: a typical scatter
// path's middle.
constexpr double kExampleMetres = 250e3;

std::string Fixed(double value, int decimals) { return FormatFixed(value, 1, decimals); }

} // namespace

std::string BudgetSummaryText(const BudgetSettings& budget, const PathSettings& path)
{
    const BudgetOptions options = ReadBudgetOptions(budget);
    if (!options.problem.empty())
        return options.problem + kBudgetOffText;
    const PathOptions pathOptions = ReadPathOptions(path);
    // The negated test also turns away a NaN frequency, which would pass a plain "<= 0" check.
    if (!pathOptions.problem.empty() || !(pathOptions.frequencyMHz > 0))
        return std::string("The link budget needs a frequency: set one in the DX station dialog.") + kBudgetOffText;
    // LinkBudget takes hertz, so the MHz setting is scaled: 144.3 MHz gives 1.443e8 Hz.
    const LinkBudget link(options, pathOptions.frequencyMHz * 1e6);
    const std::optional<LinkFigures> example = link.Of(kExampleMetres, kExampleMetres, EmitterCategory::Unknown);
    return "At " + Fixed(pathOptions.frequencyMHz, 3) + " MHz: noise " + Fixed(link.NoiseDbw(), 1) +
           " dBW; an aircraft of " + Fixed(options.rcsDbsm, 1) + " dBsm 250 km from both ends gives S/N " +
           Fixed(example->snrDb, 1) + " dB, margin " + Fixed(example->marginDb, 1) + " dB.";
}
