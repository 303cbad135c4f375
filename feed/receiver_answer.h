#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "aircraft_record.h"
#include "look_angles.h"
#include "receiver_clock.h"

// The station and the box that aircraft must lie in: the box the service is
// asked for, scatter point plus and minus the radius in both directions.
struct ReceiverView {
    double observerLat = 0; // degrees
    double observerLon = 0;
    double observerHeight = 0; // metres
    double scatterLat = 0;     // degrees
    double scatterLon = 0;     // any turn of the circle: compared wrapped
    double radius = 0;         // degrees
};

// An answer or a position older than this is not listed: an antenna must not
// follow what a receiver that has stopped saw last.
inline constexpr double kReceiverMaxAgeSeconds = 60;
// More than this in the box is no longer a list anyone reads; the rest are
// counted, not listed.
inline constexpr std::size_t kReceiverMaxListed = 10000;

// One aircraft to list.
struct ReceiverAircraft {
    std::string raw;     // its JSON object as received, line ends made blanks
    AircraftRecord record; // number left 0 for the caller
    std::string latitudeText;  // the numbers as received
    std::string longitudeText;
    std::string altitudeText;  // whole metres, "~" in front when not geometric
    LookAnglesText lookAngles;
};

enum class ReceiverOutcome {
    Read,            // listed what was there, possibly nothing
    NotJson,         // not JSON, or broken somewhere inside
    NoAircraftArray, // JSON, but no "aircraft" array at the top
    NoTime,          // no usable "now": the answer's age cannot be told
    Stale,           // "now" more than kReceiverMaxAgeSeconds behind the clock
    ClockAhead,      // "now" more than kReceiverMaxAgeSeconds ahead of the clock
};

struct ReceiverReading {
    ReceiverOutcome outcome = ReceiverOutcome::NotJson;
    std::string detail;         // the parser's words, for NotJson
    std::size_t total = 0;      // entries of the aircraft array
    std::size_t unreadable = 0; // entries left out for a wrong type or an impossible value
    std::size_t inBox = 0;      // fresh positions inside the box, listed or not
    double answerAge = 0;       // seconds: the clock minus "now"
    std::optional<double> newestAge; // answer age plus the smallest "seen"
    std::vector<ReceiverAircraft> listed; // the receiver's order; empty unless Read
};

// Reads a readsb / dump1090 aircraft.json answer. `clockSeconds` is the time
// it arrived, in seconds since 1970. A position's time is reckoned in that
// clock, never in the receiver's: the arrival, less the answer's age as
// `receiverClock` tells it for `address` (without one, the answer is taken
// as just written), less "seen_pos". Aircraft are listed under their call sign
// ("flight" without trailing blanks) or else their "hex"; only those with a
// position at most kReceiverMaxAgeSeconds old (answer age plus "seen_pos"),
// inside the box, and with an altitude: "alt_geom" (feet above the
// ellipsoid), else "alt_baro" marked "~", "ground" being ~0 m.
ReceiverReading ReadReceiverAnswer(const std::string& answer, const ReceiverView& view, double clockSeconds,
                                   ReceiverClock* receiverClock = nullptr, const std::string& address = {});
