#pragma once

#include <optional>

#include "budget_options.h"
#include "emitter_category.h"

// Boltzmann's constant, J/K, and the reference temperature of the noise
// figure, K.
inline constexpr double kBoltzmann = 1.380649e-23;
inline constexpr double kReferenceKelvin = 290.0;

// One aircraft's link: the bistatic radar equation from one end to the other.
struct LinkFigures {
    double receivedDbw = 0; // Pr, less the losses
    double snrDb = 0;       // Pr / N in the mode's bandwidth
    double marginDb = 0;    // S/N less the S/N the mode needs
    bool sizeKnown = false; // false: RcsDbsm stood in for the size class's cross-section
};

// Pr = Pt Gt Gr lambda^2 sigma / ((4 pi)^3 r1^2 r2^2), less the losses, and
// N = k T0 F B: every term but the cross-section and the two distances is
// worked out once, in dB.
class LinkBudget {
public:
    LinkBudget(const BudgetOptions& options, double frequencyHz);

    // `r1Metres`, `r2Metres`: straight-line distances from the two ends.
    // Empty when either is not a finite number; a distance under a metre
    // counts as one.
    std::optional<LinkFigures> Of(double r1Metres, double r2Metres, EmitterCategory category) const;

    double NoiseDbw() const { return noiseDbw_; }

private:
    double fixedDb_;  // Pt Gt Gr lambda^2 / (4 pi)^3, less the losses, dBW per m^2 and m^-4
    double noiseDbw_;
    double requiredSnrDb_;
    double unknownDbsm_;
};
