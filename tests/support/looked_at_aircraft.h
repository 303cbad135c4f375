#pragma once

#include <cstdint>
#include <string>

#include "aircraft_record.h"
#include "observer_frame.h"
#include "station_state.h"

// An aircraft with its own look angles from the station worked out, as the
// poll leaves it; no motion.
inline AircraftRecord LookedAtAircraft(std::int32_t number, double lat, double lon, double height,
                                       const StationState& st)
{
    AircraftRecord a;
    a.number = number;
    a.callSign = "AC" + std::to_string(number);
    a.latitude = lat;
    a.longitude = lon;
    a.altitude = height;
    const TLookAngles look = ObserverFrame(st.QthLat, st.QthLon, st.QthAlt).LookAt(lat, lon, height);
    a.azimuth = look.azimuth;
    a.elevation = look.elevation;
    a.distance = look.distance;
    return a;
}
