// A receiver's aircraft.json, whatever its bytes. Checks that nothing is
// listed unless the whole answer was read and is fresh, that every listed
// aircraft is one of the answer's objects, lies in the box, has a name the
// track list can carry, and shows the very numbers it is aimed by, and that
// blanks after the answer change nothing.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_check.h"
#include "receiver_answer.h"

namespace {

constexpr double kClock = 1765000000.5;

ReceiverView ViewFor(std::size_t size)
{
    ReceiverView view;
    view.observerLat = 46.0;
    view.observerLon = 11.0;
    view.observerHeight = 650;
    switch (size % 3) {
    case 0: // around JN56TR
        view.scatterLat = 46.7291666666667;
        view.scatterLon = 11.625;
        view.radius = 0.7;
        break;
    case 1: // across the 0/360 seam
        view.scatterLat = 50.0;
        view.scatterLon = 359.8;
        view.radius = 0.5;
        break;
    default: // the whole Earth
        view.radius = 180;
        break;
    }
    return view;
}

double Number(const std::string& text)
{
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    FUZZ_CHECK(end != text.c_str() && *end == '\0');
    return value;
}

void CheckListed(const ReceiverAircraft& a, const ReceiverView& view, const std::string& flatAnswer)
{
    FUZZ_CHECK(a.raw.size() >= 2 && a.raw.front() == '{' && a.raw.back() == '}');
    FUZZ_CHECK(a.raw.find_first_of("\r\n") == std::string::npos);
    FUZZ_CHECK(flatAnswer.find(a.raw) != std::string::npos);

    const AircraftRecord& r = a.record;
    FUZZ_CHECK(!r.callSign.empty() && r.callSign.back() != ' ');
    for (const char c : r.callSign)
        FUZZ_CHECK(c >= ' ' && c <= '~' && c != ':');

    FUZZ_CHECK(std::fabs(r.latitude) <= 90 && std::fabs(r.latitude - view.scatterLat) <= view.radius);
    FUZZ_CHECK(std::fabs(r.longitude) <= 180 &&
               std::fabs(std::remainder(r.longitude - view.scatterLon, 360.0)) <= view.radius);
    // The list shows the numbers the antenna is aimed by.
    FUZZ_CHECK(Number(a.latitudeText) == r.latitude);
    FUZZ_CHECK(Number(a.longitudeText) == r.longitude);

    FUZZ_CHECK(std::isfinite(r.altitude) && std::fabs(r.altitude) < 100000);
    const bool marked = !a.altitudeText.empty() && a.altitudeText.front() == '~';
    FUZZ_CHECK(marked == (r.altitudeSource != AltitudeSource::Geometric));
    FUZZ_CHECK(r.altitudeSource != AltitudeSource::Unknown);
    if (r.altitudeSource == AltitudeSource::Ground)
        FUZZ_CHECK(r.altitude == 0);
    FUZZ_CHECK(std::fabs(Number(a.altitudeText.substr(marked ? 1 : 0)) - r.altitude) <= 0.5);

    FUZZ_CHECK(r.azimuth >= 0 && r.azimuth <= 360);
    FUZZ_CHECK(r.elevation >= -90 && r.elevation <= 90);
    FUZZ_CHECK(r.distance >= 0 && std::isfinite(r.distance));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string answer(reinterpret_cast<const char*>(data), size);
    const ReceiverView view = ViewFor(size);
    const ReceiverReading reading = ReadReceiverAnswer(answer, view, kClock);

    if (reading.outcome != ReceiverOutcome::Read)
        FUZZ_CHECK(reading.listed.empty());
    else
        FUZZ_CHECK(reading.answerAge <= kReceiverMaxAgeSeconds && reading.answerAge >= -kReceiverMaxAgeSeconds);
    FUZZ_CHECK(reading.listed.size() <= reading.inBox && reading.listed.size() <= kReceiverMaxListed);
    FUZZ_CHECK(reading.inBox + reading.unreadable <= reading.total);

    std::string flat = answer;
    for (char& c : flat)
        if (c == '\r' || c == '\n')
            c = ' ';
    for (const ReceiverAircraft& a : reading.listed)
        CheckListed(a, view, flat);

    // Blanks after the answer are no part of it.
    const ReceiverReading padded = ReadReceiverAnswer(answer + " \n", view, kClock);
    FUZZ_CHECK(padded.outcome == reading.outcome);
    FUZZ_CHECK(padded.listed.size() == reading.listed.size());
    FUZZ_CHECK(padded.total == reading.total && padded.unreadable == reading.unreadable);
    return 0;
}
