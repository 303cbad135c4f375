/*
 * Works the bistatic radar equation in dB. The constructor folds power, both antenna gains,
 * wavelength and losses into one fixed term, and the noise floor into another. Of then only adds
 * the size class's cross-section and takes off both distances for each aircraft.
 */
#include "link_budget.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "path_figures.h"
#include "size_class.h"

namespace {

double Db(double ratio) { return 10 * std::log10(ratio); }

} // namespace

LinkBudget::LinkBudget(const BudgetOptions& options, double frequencyHz)
    : requiredSnrDb_(options.requiredSnrDb), unknownDbsm_(options.rcsDbsm)
{
    const double wavelength = kSpeedOfLight / frequencyHz;
    // lambda squared enters as 2 Db(lambda), and (4 pi)^3 as 3 Db(4 pi).
    fixedDb_ = Db(options.txPowerW) + options.antGainDbi + options.dxAntGainDbi + 2 * Db(wavelength) -
               3 * Db(4 * std::numbers::pi) - options.linkLossDb;
    noiseDbw_ = Db(kBoltzmann * kReferenceKelvin * options.bandwidthHz) + options.noiseFigureDb;
}

std::optional<LinkFigures> LinkBudget::Of(double r1Metres, double r2Metres, EmitterCategory category) const
{
    if (!std::isfinite(r1Metres) || !std::isfinite(r2Metres))
        return std::nullopt;
    // Distances under a metre count as one, so the logarithm never sees zero. 2 Db(r1 r2) then
    // equals Db(r1^2 r2^2).
    const double product = std::max(1.0, std::fabs(r1Metres)) * std::max(1.0, std::fabs(r2Metres));
    const std::optional<double> known = CrossSectionDbsm(category);
    LinkFigures figures;
    figures.sizeKnown = known.has_value();
    // Without a known cross-section for the category, the configured unknownDbsm_ stands in.
    figures.receivedDbw = fixedDb_ + known.value_or(unknownDbsm_) - 2 * Db(product);
    figures.snrDb = figures.receivedDbw - noiseDbw_;
    figures.marginDb = figures.snrDb - requiredSnrDb_;
    return figures;
}
