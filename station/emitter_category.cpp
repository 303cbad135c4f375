#include "emitter_category.h"

#include <array>
#include <cmath>

namespace {

using enum EmitterCategory;

// The codes of DO-260B's three sets, A0-A7, B0-B7 and C0-C7; code 0 of each
// set is "no information".
constexpr std::array<EmitterCategory, 8> kSetA = {Unknown, Light, Small, Large,
                                                  HighVortexLarge, Heavy, HighPerformance, Rotorcraft};
constexpr std::array<EmitterCategory, 8> kSetB = {Unknown, Glider, LighterThanAir, Parachutist,
                                                  Ultralight, Unknown, Uav, SpaceVehicle}; // B5 reserved
constexpr std::array<EmitterCategory, 8> kSetC = {Unknown, SurfaceVehicle, SurfaceVehicle, Obstacle,
                                                  Obstacle, Obstacle, Unknown, Unknown}; // C6, C7 reserved

// The service numbers its categories 0-20: 0 no information, 1 no ADS-B
// category, then A1-A7, B1-B7 (13 reserved) and C1-C5.
constexpr std::array<EmitterCategory, 21> kServiceNumbers = {
    Unknown, Unknown, Light, Small, Large, HighVortexLarge, Heavy, HighPerformance,
    Rotorcraft, Glider, LighterThanAir, Parachutist, Ultralight, Unknown, Uav, SpaceVehicle,
    SurfaceVehicle, SurfaceVehicle, Obstacle, Obstacle, Obstacle};

} // namespace

EmitterCategory CategoryOfReceiverCode(std::string_view code)
{
    if (code.size() != 2 || code[1] < '0' || code[1] > '7')
        return Unknown;
    const auto digit = static_cast<std::size_t>(code[1] - '0');
    switch (code[0]) {
    case 'A': return kSetA[digit];
    case 'B': return kSetB[digit];
    case 'C': return kSetC[digit];
    default: return Unknown;
    }
}

EmitterCategory CategoryOfServiceNumber(std::optional<double> number)
{
    if (!number || !(*number >= 0 && *number <= 20) || std::floor(*number) != *number)
        return Unknown;
    return kServiceNumbers[static_cast<std::size_t>(*number)];
}
