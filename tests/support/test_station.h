#pragma once

#include "station.h"

// The station the poll tests and benchmarks share: the observer of the
// look-angle reference table (46.0 N, 11.0 E, 650 m) and the box around
// JN56TR that the service is asked for (46.03..47.43 N, 10.93..12.33 E).
inline void SetUpTestStation(Station& station)
{
    StationState& st = station.state;
    st.QthLat = 46.0;
    st.QthLon = 11.0;
    st.QthAlt = 650;
    st.ScatterLat = 46.7291666666667; // JN56TR
    st.ScatterLon = 11.625;
    st.ScatterRadius = 0.7;
    // Long enough for a busy build machine.
    station.fetchTimeoutMs = 20000;
}
