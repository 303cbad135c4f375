#include "size_class.h"

// One cross-section per class, in dBsm. Sources:
// [S] Skolnik, Introduction to Radar Systems, 3rd ed. (2001), chapter 2, the
//     table of example cross-sections at microwave frequencies;
// [F] the monostatic figures at VHF-UHF operators work with: airliners from
//     about 10 to about 30 dBsm, light aircraft near 0 dBsm.
// Where neither gives a figure for the class, the value is our own estimate
// and says so. Forward scatter near the path's line is a separate model and
// not this one.
std::optional<double> CrossSectionDbsm(EmitterCategory category)
{
    switch (category) {
    case EmitterCategory::Light: return 0.0;            // [S] small single-engine aircraft, 1 m2; [F] near 0
    case EmitterCategory::Small: return 10.0;           // [F] the airliners' lower end (regional and business
                                                        // jets); [S] 4-passenger jet 2 m2, medium airliner 20 m2
    case EmitterCategory::Large: return 20.0;           // [F] the middle of the airliners' 10-30 dBsm
    case EmitterCategory::HighVortexLarge: return 20.0; // the B757, a Large by its weight: as Large
    case EmitterCategory::Heavy: return 30.0;           // [F] the airliners' upper end, the wide bodies;
                                                        // [S] jumbo jet 100 m2 (20 dBsm) at microwaves
    case EmitterCategory::HighPerformance: return 8.0;  // [S] large fighter, 6 m2
    case EmitterCategory::Rotorcraft: return 5.0;       // [S] helicopter, 3 m2
    case EmitterCategory::Glider: return -5.0;          // estimate: a light aircraft's 1 m2, glass fibre for metal
    case EmitterCategory::LighterThanAir: return -10.0; // estimate: a fabric envelope; the gondola or payload
    case EmitterCategory::Parachutist: return 0.0;      // [S] man, 1 m2
    case EmitterCategory::Ultralight: return 0.0;       // [S] small single-engine aircraft, 1 m2
    case EmitterCategory::Uav: return -10.0;            // [S] between a bird (0.01 m2) and a small unmanned
                                                        // winged missile (0.5 m2)
    case EmitterCategory::SurfaceVehicle: return 20.0;  // [S] automobile, 100 m2
    case EmitterCategory::SpaceVehicle:                 // no typical size
    case EmitterCategory::Obstacle:                     // towers to cranes: no typical size
    case EmitterCategory::Unknown: return std::nullopt;
    }
    return std::nullopt;
}
