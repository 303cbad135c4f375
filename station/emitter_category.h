#pragma once

#include <optional>
#include <string_view>

// An aircraft's size class as its transponder reports it (the ADS-B emitter
// category), the same for both sources: a receiver's "A3" and the service's
// 4 are both Large. Unknown covers "no information", the reserved codes and
// anything that is not a category at all.
enum class EmitterCategory : unsigned char {
    Unknown,
    Light,           // under 15,500 lb
    Small,           // to 75,000 lb
    Large,           // to 300,000 lb
    HighVortexLarge, // the B757
    Heavy,           // over 300,000 lb
    HighPerformance,
    Rotorcraft,
    Glider,
    LighterThanAir,
    Parachutist,
    Ultralight,
    Uav,
    SpaceVehicle,
    SurfaceVehicle, // emergency and service vehicles on the ground
    Obstacle,       // point, cluster and line obstacles
};

// A receiver's `category` text: A0-A7, B0-B7, C0-C7.
EmitterCategory CategoryOfReceiverCode(std::string_view code);

// The service's category number, 0-20; none, a fraction or a number outside
// that range is Unknown.
EmitterCategory CategoryOfServiceNumber(std::optional<double> number);
