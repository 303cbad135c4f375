/*
 * Checks ReadReceiverAnswer, which turns the JSON text of a receiver answer into a
 * ReceiverReading. A reading holds an outcome, the listed aircraft with their raw object, texts
 * and values, and counts of all, unreadable and in-box aircraft. Answers are built by ReadsbAnswer
 * from a "now" time and aircraft objects that the tests change with Set and Drop.
 * ReceiverPanelText and ReceiverNotes turn a reading into the panel line and the note lines. Times
 * are given against kClock, the local clock. An optional ReceiverClock, kept across calls, learns
 * each address's clock offset.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "readsb_answers.h"
#include "receiver_answer.h"
#include "receiver_texts.h"
#include "test_receiver_view.h"
#include "test_station.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

constexpr double kNow = 1765000000.0;
constexpr double kClock = kNow + 0.5; // the answer is half a second old

// The observer of the look-angle reference table, and the box around
// JN56TR that the service would be asked for.
ReceiverView Station()
{
    return TestReceiverView();
}

// 46.5 N 11.5 E at 10000 m above the ellipsoid: "34.6; 7.6; 68.3;" in the
// reference table.
const std::string kTenKilometresInFeet = "32808.3989501312";
// Call signs come padded to eight characters, and the reading drops the trailing blanks.
ReadsbAircraft Swiss()
{
    return Airliner("4b1815", "SWR123  ", "46.500000", "11.500000", kTenKilometresInFeet);
}
// 36000 ft is 10972.8 m, listed as "10973".
ReadsbAircraft German()
{
    return Airliner("3c6444", "DLH4AB  ", "46.912345", "12.012345", "36000");
}
// 35000 ft is exactly 10668 m.
ReadsbAircraft Austrian()
{
    return Airliner("440170", "AUA67C  ", "46.212345", "11.112345", "35000");
}

// The answer is written at kNow and read at kClock, so every answer read here is 0.5 s old.
ReceiverReading Read(const std::vector<ReadsbAircraft>& aircraft, const ReceiverView& view = Station())
{
    return ReadReceiverAnswer(ReadsbAnswer(kNow, aircraft), view, kClock);
}

// An aircraft without a call sign has its hex address in callSign, which is what ReceiverListTable
// expects.
std::vector<std::string> Names(const ReceiverReading& reading)
{
    std::vector<std::string> names;
    for (const ReceiverAircraft& a : reading.listed)
        names.push_back(a.record.callSign);
    return names;
}

// Altitude texts are in metres, with ~ before one taken from the barometric altitude.
std::vector<std::string> Altitudes(const ReceiverReading& reading)
{
    std::vector<std::string> altitudes;
    for (const ReceiverAircraft& a : reading.listed)
        altitudes.push_back(a.altitudeText);
    return altitudes;
}

TEST(ReceiverAnswer, ListsAnAircraftWithItsTextsAndValues)
{
    const ReadsbAircraft swiss = Swiss();
    const ReceiverReading reading = Read({swiss});

    ASSERT_EQ(reading.outcome, ReceiverOutcome::Read);
    ASSERT_EQ(reading.listed.size(), 1u);
    const ReceiverAircraft& a = reading.listed[0];
    EXPECT_EQ(a.raw, swiss.Json()); // the object exactly as it stands in the answer
    // The three look angles are each rounded to one decimal from the values checked below: 34.555,
    // 7.559 and 68.341 give 34.6, 7.6 and 68.3.
    EXPECT_EQ(a.lookAngles, "34.6; 7.6; 68.3;");
    EXPECT_EQ(a.latitudeText, "46.500000");
    EXPECT_EQ(a.longitudeText, "11.500000");
    EXPECT_EQ(a.altitudeText, "10000");

    const AircraftRecord& r = a.record;
    EXPECT_EQ(r.address, "4b1815");
    EXPECT_EQ(r.callSign, "SWR123");
    EXPECT_DOUBLE_EQ(r.latitude, 46.5);
    EXPECT_DOUBLE_EQ(r.longitude, 11.5);
    EXPECT_NEAR(r.altitude, 10000.0, 1e-6);
    // alt_geom was sent, so the altitude counts as geometric and its text carries no ~.
    EXPECT_EQ(r.altitudeSource, AltitudeSource::Geometric);
    EXPECT_NEAR(r.azimuth, 34.555, 1e-3);
    EXPECT_NEAR(r.elevation, 7.559, 1e-3);
    EXPECT_NEAR(r.distance, 68.341, 1e-3);
    // Speeds and rates are in metres per second: 451.2 kt times 0.514444 is 232.12 m/s, and -128
    // ft/min times 0.3048 over 60 is -0.6502 m/s.
    ASSERT_TRUE(r.groundSpeed && r.track && r.verticalRate);
    EXPECT_NEAR(*r.groundSpeed, 232.12, 0.01); // 451.2 kt
    EXPECT_DOUBLE_EQ(*r.track, 87.34);
    EXPECT_NEAR(*r.verticalRate, -0.6502, 1e-4); // geom_rate -128 ft/min before baro_rate
    ASSERT_TRUE(r.positionTime);
    // seen_pos 0.4 s before the answer, which is taken as just written: its
    // half second may as well be the receiver's clock running behind.
    EXPECT_DOUBLE_EQ(*r.positionTime, kClock - 0.4);

    EXPECT_EQ(ReceiverPanelText(reading), "Receiver: 1 aircraft, 1 in the box, newest 0.6 s old");
    EXPECT_THAT(ReceiverNotes(reading), IsEmpty());
}

// Motion the receiver does not send stays unknown, each value on its own;
// baro_rate stands in for a missing geom_rate.
TEST(ReceiverAnswer, ReadsEachMotionValueOnlyWhenSent)
{
    const struct {
        const char* dropped;
        bool time, speed, track, rate;
        double verticalRate;
    } cases[] = {
        {"seen_pos", false, true, true, true, -0.6502},
        {"gs", true, false, true, true, -0.6502},
        {"track", true, true, false, true, -0.6502},
        {"geom_rate", true, true, true, true, -0.3251},
    };
    // Each row drops one key from the plain aircraft, and only the value it fed goes missing.
    // Without geom_rate the rate comes from baro_rate, -0.3251 m/s, which is -64 ft/min.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dropped);
        ReadsbAircraft swiss = Swiss();
        swiss.Drop(c.dropped);
        const ReceiverReading reading = Read({swiss});
        ASSERT_EQ(reading.listed.size(), 1u);
        const AircraftRecord& r = reading.listed[0].record;
        EXPECT_EQ(r.positionTime.has_value(), c.time);
        EXPECT_EQ(r.groundSpeed.has_value(), c.speed);
        EXPECT_EQ(r.track.has_value(), c.track);
        ASSERT_EQ(r.verticalRate.has_value(), c.rate);
        EXPECT_NEAR(*r.verticalRate, c.verticalRate, 1e-4);
    }
    // With both rates gone the vertical rate is unknown, and the aircraft is still listed.
    ReadsbAircraft noRate = Swiss();
    noRate.Drop("geom_rate").Drop("baro_rate");
    const ReceiverReading reading = Read({noRate});
    ASSERT_EQ(reading.listed.size(), 1u);
    EXPECT_FALSE(reading.listed[0].record.verticalRate);
}

// Motion past any aircraft's (a ground speed of 1e99 kt) is a receiver's
// fault: all of it is unknown, the aircraft stays listed.
TEST(ReceiverAnswer, ImplausibleMotionIsUnknown)
{
    const struct {
        const char* key;
        const char* json;
    } cases[] = {{"gs", "1e99"}, {"gs", "-3900"}, {"track", "1e300"}, {"geom_rate", "-1e99"}, {"geom_rate", "99000"}};
    // A single implausible value takes away all three motion values while the position time stays.
    // The cases include a negative ground speed, a track of 1e300 and a rate of 99000 ft/min.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.json);
        ReadsbAircraft swiss = Swiss();
        swiss.Set(c.key, c.json);
        const ReceiverReading reading = Read({swiss});
        ASSERT_EQ(reading.listed.size(), 1u);
        const AircraftRecord& r = reading.listed[0].record;
        EXPECT_TRUE(r.positionTime);
        EXPECT_FALSE(r.groundSpeed || r.track || r.verticalRate);
    }
}

// The size class from `category`: a code of A, B or C; anything else, of
// another type, or none is unknown, and the aircraft is listed as before.
TEST(ReceiverAnswer, ReadsTheSizeClassFromCategory)
{
    const struct {
        const char* json; // nullptr: no category
        EmitterCategory category;
    } cases[] = {
        {"\"A3\"", EmitterCategory::Large},   {"\"A5\"", EmitterCategory::Heavy},
        {"\"A1\"", EmitterCategory::Light},   {"\"B1\"", EmitterCategory::Glider},
        {"\"C1\"", EmitterCategory::SurfaceVehicle}, {"\"A0\"", EmitterCategory::Unknown},
        {"\"A9\"", EmitterCategory::Unknown}, {"\"Heavy\"", EmitterCategory::Unknown},
        {"5", EmitterCategory::Unknown},      {"null", EmitterCategory::Unknown},
        {"[\"A5\"]", EmitterCategory::Unknown}, {"{\"a\":\"A5\"}", EmitterCategory::Unknown},
        {nullptr, EmitterCategory::Unknown},
    };
    // Codes such as A3, B1 and C1 give a class, but A0 and A9 do not. A number, null, array,
    // object or absent key all give Unknown. The last check shows the category changes nothing
    // else, by comparing the call sign with that of a plain read.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json ? c.json : "none");
        ReadsbAircraft swiss = Swiss();
        if (c.json)
            swiss.Set("category", c.json);
        else
            swiss.Drop("category");
        const ReceiverReading reading = Read({swiss});
        ASSERT_EQ(reading.listed.size(), 1u);
        EXPECT_EQ(reading.listed[0].record.category, c.category);
        EXPECT_EQ(reading.listed[0].record.callSign, Read({Swiss()}).listed[0].record.callSign);
    }
}

// One answer's aircraft and what should come out: the listed call signs in order, their altitude
// texts, and how many aircraft were counted unreadable.
struct ListCase {
    const char* name;
    std::vector<ReadsbAircraft> aircraft;
    std::vector<std::string> names;     // listed, in this order
    std::vector<std::string> altitudes; // their altitude texts
    std::size_t unreadable;
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class ReceiverListTable : public ::testing::TestWithParam<ListCase> {};

// In every row, only aircraft inside the box are listed, so inBox must equal the number listed and
// total the number sent.
TEST_P(ReceiverListTable, ListsWhatMayBeAimedAt)
{
    const ListCase& c = GetParam();
    const ReceiverReading reading = Read(c.aircraft);
    ASSERT_EQ(reading.outcome, ReceiverOutcome::Read) << reading.detail;
    EXPECT_THAT(Names(reading), ElementsAreArray(c.names));
    EXPECT_THAT(Altitudes(reading), ElementsAreArray(c.altitudes));
    EXPECT_EQ(reading.unreadable, c.unreadable);
    EXPECT_EQ(reading.total, c.aircraft.size());
    EXPECT_EQ(reading.inBox, c.names.size());
}

// A missing, blank, null or colon-holding flight lists the aircraft under its hex, an address
// starting with ~ included. A missing, null, implausible or text alt_geom falls back to alt_baro,
// marked with ~, and alt_baro "ground" gives ~0. Of the two aircraft without a usable altitude,
// one counts as unreadable. seen_pos 59.6 plus the answer's 0.5 s is 60.1 s and is left out, while
// 59.4 gives 59.9 and is kept. A field of the wrong type or out of range drops the aircraft and
// counts it. Latitude 47.43 lies just past the north edge, 47.4292.
INSTANTIATE_TEST_SUITE_P(
    Aircraft, ReceiverListTable,
    ::testing::Values(
        ListCase{"ReceiversOrderKept", {German(), Swiss(), Austrian()},
                 {"DLH4AB", "SWR123", "AUA67C"}, {"10973", "10000", "10668"}, 0},
        ListCase{"NoCallSignListedUnderHex",
                 {Swiss().Drop("flight"), German().Set("flight", JsonText("        ")),
                  Austrian().Set("flight", JsonText("AB:1    ")), Swiss().Set("flight", "null")},
                 {"4b1815", "3c6444", "440170", "4b1815"}, {"10000", "10973", "10668", "10000"}, 0},
        ListCase{"NonIcaoAddressKept", {Swiss().Drop("flight").Set("hex", JsonText("~2c0f1e"))},
                 {"~2c0f1e"}, {"10000"}, 0},
        // alt_baro 33975 ft is 10355.58 m.
        ListCase{"AltBaroOnlyMarked",
                 {Swiss().Drop("alt_geom"), German().Set("alt_geom", "null"),
                  Austrian().Set("alt_geom", "1e308"), Swiss().Set("alt_geom", JsonText("35000")),
                  German().Drop("alt_geom").Set("alt_baro", JsonText("ground"))},
                 {"SWR123", "DLH4AB", "AUA67C", "SWR123", "DLH4AB"},
                 {"~10356", "~10356", "~10356", "~10356", "~0"}, 0},
        ListCase{"NoAltitudeNotListed",
                 {Swiss().Drop("alt_geom").Drop("alt_baro"),
                  German().Set("alt_geom", "1e308").Set("alt_baro", JsonText("high")), Austrian()},
                 {"AUA67C"}, {"10668"}, 1},
        // The answer is 0.5 s old, so a position seen 59.6 s before it is too old.
        ListCase{"StalePositionsLeftOut",
                 {Swiss().Set("seen_pos", "59.6"), German().Set("seen_pos", "59.4"),
                  Austrian().Set("seen_pos", "3600"), Swiss().Drop("lat").Drop("lon").Drop("seen_pos")},
                 {"DLH4AB"}, {"10973"}, 0},
        ListCase{"WrongTypesLeftOutAndCounted",
                 {Swiss().Set("lat", JsonText("46.5")), German().Set("lon", "null"),
                  Austrian().Set("lat", "91.0"), Swiss().Set("seen_pos", JsonText("0.4")),
                  German().Set("hex", "4").Drop("flight"), Austrian().Set("lat", "[46.2]"), German()},
                 {"DLH4AB"}, {"10973"}, 6},
        // Edges 46.0292..47.4292 N, 10.925..12.325 E.
        ListCase{"OnlyInsideTheBox",
                 {Swiss().Set("lat", "47.43"), Swiss().Set("lat", "46.02"), Swiss().Set("lon", "12.33"),
                  Swiss().Set("lon", "10.92"), Swiss().Set("lon", "-168.5"), German().Set("lat", "47.42")},
                 {"DLH4AB"}, {"10973"}, 0}),
    [](const auto& param) { return std::string(param.param.name); });

// The scatter point's longitude as a locator gives it, the aircraft's longitude as a receiver
// sends it, and whether the aircraft must be listed.
struct WrapCase {
    double scatterLon;
    double lon;
    bool inside;
};

void PrintTo(const WrapCase& c, std::ostream* os) { *os << c.scatterLon << " " << c.lon; }

class ReceiverBoxWrap : public ::testing::TestWithParam<WrapCase> {};

// Locators give the scatter point 0..360; receivers send -180..180.
TEST_P(ReceiverBoxWrap, ComparesLongitudesWrapped)
{
    const WrapCase& c = GetParam();
    // The box spans radius either side of the scatter point. With scatterLon 359.8, which is -0.2,
    // longitudes from -0.7 to 0.3 pass, so 0.29 is in and 0.31 is out. With 180 the span runs from
    // 179.5 round to -179.5.
    ReceiverView view = Station();
    view.observerLat = 50.5;
    view.observerLon = 0.5;
    view.scatterLat = 50.0;
    view.scatterLon = c.scatterLon;
    view.radius = 0.5;
    char lon[32];
    // The longitude is written with six decimals, and the listed text must be exactly that text.
    std::snprintf(lon, sizeof lon, "%.6f", c.lon);
    const ReceiverReading reading = Read({Swiss().Set("lat", "50.1").Set("lon", lon)}, view);
    ASSERT_EQ(reading.outcome, ReceiverOutcome::Read);
    EXPECT_EQ(reading.listed.size(), c.inside ? 1u : 0u);
    if (c.inside) {
        EXPECT_EQ(reading.listed[0].longitudeText, lon);
    }
}

INSTANTIATE_TEST_SUITE_P(AcrossZero, ReceiverBoxWrap,
                         ::testing::Values(WrapCase{359.8, -0.1, true}, WrapCase{359.8, 0.29, true},
                                           WrapCase{359.8, 0.31, false}, WrapCase{359.8, -0.69, true},
                                           WrapCase{359.8, -0.71, false}, WrapCase{0.2, -0.29, true},
                                           WrapCase{0.2, -0.31, false}, WrapCase{0.2, 0.69, true},
                                           WrapCase{180.0, -179.6, true}, WrapCase{180.0, 179.6, true},
                                           WrapCase{180.0, 0.0, false}));

struct AnswerCase {
    const char* name;
    std::string answer;
    ReceiverOutcome outcome;
    std::string panel;
    std::vector<std::string> notes;
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class ReceiverAnswerTable : public ::testing::TestWithParam<AnswerCase> {};

// Every row lists nothing, and the panel line and notes must say why, word for word.
TEST_P(ReceiverAnswerTable, ListsNothingAndSaysWhy)
{
    const AnswerCase& c = GetParam();
    const ReceiverReading reading = ReadReceiverAnswer(c.answer, Station(), kClock);
    EXPECT_EQ(reading.outcome, c.outcome);
    EXPECT_THAT(reading.listed, IsEmpty());
    EXPECT_EQ(ReceiverPanelText(reading), c.panel);
    EXPECT_THAT(ReceiverNotes(reading), ElementsAreArray(c.notes));
}

// Two aircraft at kNow: the answer that the cut and appended cases start from.
const std::string kGoodAnswer = ReadsbAnswer(kNow, {Swiss(), German()});
// Cut inside the second aircraft's address, as a file read while written.
const std::string kBrokenTail = kGoodAnswer.substr(0, kGoodAnswer.find("3c6444") + 2);
const char* const kBrokenStructure = " -- Receiver answer is not JSON: The JSON document has an improper structure: "
                                     "missing or superfluous commas, braces, missing keys, etc. --";

// An answer 75 s old is stale, and one 120 s ahead is refused. A "now" given as text counts as no
// time. An "aircraft" that is an object, or a top-level array, counts as no aircraft array. A zero
// byte, or a second object after the answer, counts as text after the end. One broken number
// anywhere, or 5000 nested arrays, makes the whole answer not JSON.
INSTANTIATE_TEST_SUITE_P(
    Answers, ReceiverAnswerTable,
    ::testing::Values(
        AnswerCase{"StaleFile", ReadsbAnswer(kClock - 75, {Swiss()}), ReceiverOutcome::Stale,
                   "Receiver: stale, answer 75.0 s old, no aircraft listed",
                   {" -- Receiver answer is 75.0 s old: receiver stopped? No aircraft listed --"}},
        AnswerCase{"ClockFarAhead", ReadsbAnswer(kClock + 120, {Swiss()}), ReceiverOutcome::ClockAhead,
                   "Receiver: clock 120.0 s ahead, no aircraft listed",
                   {" -- Receiver time is 120.0 s ahead of this computer's clock: no aircraft listed --"}},
        AnswerCase{"NoTime", "{\"messages\":5,\"aircraft\":[" + Swiss().Json() + "]}", ReceiverOutcome::NoTime,
                   "Receiver: answer without time, no aircraft listed",
                   {" -- Receiver answer has no \"now\" time, its age is unknown: no aircraft listed --"}},
        AnswerCase{"TimeAsText", "{\"now\":\"1765000000\",\"aircraft\":[" + Swiss().Json() + "]}",
                   ReceiverOutcome::NoTime, "Receiver: answer without time, no aircraft listed",
                   {" -- Receiver answer has no \"now\" time, its age is unknown: no aircraft listed --"}},
        AnswerCase{"AircraftNotAnArray", "{\"now\":1765000000.0,\"aircraft\":{\"hex\":\"4b1815\"}}",
                   ReceiverOutcome::NoAircraftArray, "Receiver: answer without aircraft list",
                   {" -- Receiver answer has no \"aircraft\" array --"}},
        AnswerCase{"TopLevelArray", "[" + Swiss().Json() + "]", ReceiverOutcome::NoAircraftArray,
                   "Receiver: answer without aircraft list", {" -- Receiver answer has no \"aircraft\" array --"}},
        AnswerCase{"HtmlPage", "<html><body>502 Bad Gateway</body></html>\n", ReceiverOutcome::NotJson,
                   "Receiver: answer is not JSON", {kBrokenStructure}},
        AnswerCase{"Empty", "", ReceiverOutcome::NotJson, "Receiver: answer is not JSON",
                   {" -- Receiver answer is not JSON: Empty: no JSON found --"}},
        // The first aircraft was whole, but a half-written file lists nothing.
        AnswerCase{"CutOffMidway", kBrokenTail, ReceiverOutcome::NotJson, "Receiver: answer is not JSON",
                   {" -- Receiver answer is not JSON: A string is opened, but never closed. --"}},
        AnswerCase{"TextAfterTheObject", kGoodAnswer + "{\"now\":1}", ReceiverOutcome::NotJson,
                   "Receiver: answer is not JSON",
                   {" -- Receiver answer is not JSON: text after the end of the answer --"}},
        // A zero byte is no end of the text.
        AnswerCase{"ZeroByteThenText", kGoodAnswer + std::string(1, '\0') + "{}", ReceiverOutcome::NotJson,
                   "Receiver: answer is not JSON",
                   {" -- Receiver answer is not JSON: text after the end of the answer --"}},
        AnswerCase{"NotUtf8", ReadsbAnswer(kNow, {Swiss().Set("flight", "\"SWR\xE9\"")}), ReceiverOutcome::NotJson,
                   "Receiver: answer is not JSON", {" -- Receiver answer is not JSON: The input is not valid UTF-8 --"}},
        // Broken inside one aircraft is broken: the rest is not trusted either.
        AnswerCase{"BrokenNumber", ReadsbAnswer(kNow, {German(), Swiss().Set("lat", "46.5.3")}),
                   ReceiverOutcome::NotJson, "Receiver: answer is not JSON", {kBrokenStructure}},
        // Nesting is bounded, whatever a field holds.
        AnswerCase{"NestedTooDeep",
                   ReadsbAnswer(kNow, {Swiss().Set("mlat", std::string(5000, '[') + std::string(5000, ']'))}),
                   ReceiverOutcome::NotJson, "Receiver: answer is not JSON",
                   {" -- Receiver answer is not JSON: The JSON document was too deep (too many nested objects and "
                    "arrays) --"}}),
    [](const auto& param) { return std::string(param.param.name); });

// A parser read this one as 1.6e-101 once (found by fuzzing); the list shows
// the text, so the antenna must be aimed by the same number.
TEST(ReceiverAnswer, LongNumbersAreTakenAsWritten)
{
    // The listed text must keep every digit as written, and the double must be the nearest one to
    // it.
    const std::string longitude = "0.292222222222222222222222222222222222222222222222222222222222222222222222222222222222222222222222222222222222222222222222";
    ReceiverView view = Station();
    view.scatterLat = 50.0;
    view.scatterLon = 0.2;
    view.radius = 0.5;
    const ReceiverReading reading = Read({Swiss().Set("lat", "50.1").Set("lon", longitude)}, view);
    ASSERT_EQ(reading.listed.size(), 1u);
    EXPECT_EQ(reading.listed[0].longitudeText, longitude);
    EXPECT_DOUBLE_EQ(reading.listed[0].record.longitude, 0.2922222222222222);
}

// Zero written with many digits or an exponent is zero, as written.
TEST(ReceiverAnswer, ZerosInAnyFormAreZero)
{
    // The box lies around 50.0 N, 0.2 E with radius 0.5, so longitude 0 at latitude 50.1 lies
    // inside it.
    ReceiverView view = Station();
    view.scatterLat = 50.0;
    view.scatterLon = 0.2;
    view.radius = 0.5;
    // The zeros are written with an exponent, with a sign and an exponent, with sixty zeros, and
    // with six decimals. Each text is kept as written, while its value compares equal to 0.0.
    const std::vector<std::string> zeros = {"0e40", "-0.0e-7", "0." + std::string(60, '0'), "0.000000"};
    for (const std::string& longitude : zeros) {
        const ReceiverReading reading = Read({Swiss().Set("lat", "50.1").Set("lon", longitude)}, view);
        ASSERT_EQ(reading.listed.size(), 1u) << longitude;
        EXPECT_EQ(reading.listed[0].longitudeText, longitude);
        EXPECT_EQ(reading.listed[0].record.longitude, 0.0) << longitude;
    }
}

// Readsb writes "now" first; an answer that does not is read all the same,
// and a stale one still lists nothing.
TEST(ReceiverAnswer, AircraftBeforeTheTimeAreReadTheSame)
{
    // A bare 7 sits between the two aircraft, so total is 3 and unreadable is 1 whichever key
    // comes first.
    const std::string aircraft = "\"aircraft\":[" + Swiss().Json() + ",7," + German().Json() + "]";
    auto answer = [&](double now, bool timeFirst) {
        // std::to_string writes six decimals, so "now" is still a plain JSON number.
        const std::string time = "\"now\":" + std::to_string(now);
        return "{" + (timeFirst ? time + "," + aircraft : aircraft + "," + time) + "}";
    };
    const ReceiverReading first = ReadReceiverAnswer(answer(kNow, true), Station(), kClock);
    // The order of the keys must change nothing: names, raw objects, look angles, position times
    // and the newest age are all compared.
    const ReceiverReading last = ReadReceiverAnswer(answer(kNow, false), Station(), kClock);
    ASSERT_EQ(last.outcome, ReceiverOutcome::Read);
    EXPECT_THAT(Names(last), ElementsAre("SWR123", "DLH4AB"));
    EXPECT_THAT(Names(last), ElementsAreArray(Names(first)));
    ASSERT_EQ(last.listed.size(), first.listed.size());
    for (std::size_t i = 0; i < last.listed.size(); ++i) {
        EXPECT_EQ(last.listed[i].raw, first.listed[i].raw);
        EXPECT_EQ(last.listed[i].lookAngles, first.listed[i].lookAngles);
        EXPECT_EQ(last.listed[i].record.positionTime, first.listed[i].record.positionTime);
    }
    EXPECT_EQ(last.listed[0].raw, Swiss().Json());
    EXPECT_EQ(last.total, 3u);
    EXPECT_EQ(last.unreadable, 1u);
    EXPECT_EQ(last.newestAge, first.newestAge);

    // kClock - 75 makes the answer 75 s old even with "now" last, and a stale answer lists no
    // aircraft.
    const ReceiverReading stale = ReadReceiverAnswer(answer(kClock - 75, false), Station(), kClock);
    EXPECT_EQ(stale.outcome, ReceiverOutcome::Stale);
    EXPECT_THAT(stale.listed, IsEmpty());
}

TEST(ReceiverAnswer, EntriesThatAreNoObjectsAreCountedAndSkipped)
{
    // Four entries that are not objects, a number, a string, null and an empty array, each count
    // as unreadable and still count in the total.
    const std::string answer =
        "{\"now\":1765000000.0,\"aircraft\":[5,\"4b1815\",null,[]," + Swiss().Json() + "]}";
    const ReceiverReading reading = ReadReceiverAnswer(answer, Station(), kClock);
    ASSERT_EQ(reading.outcome, ReceiverOutcome::Read);
    EXPECT_THAT(Names(reading), ElementsAre("SWR123"));
    EXPECT_EQ(reading.total, 5u);
    EXPECT_EQ(reading.unreadable, 4u);
    EXPECT_THAT(ReceiverNotes(reading), ElementsAre(" -- 4 aircraft with unreadable fields left out --"));
    EXPECT_EQ(ReceiverPanelText(reading), "Receiver: 5 aircraft, 1 in the box, newest 0.6 s old");
}

TEST(ReceiverAnswer, ObjectsSpreadOverLinesBecomeOneRawLine)
{
    // CR and LF inside an aircraft object each become one space. After "4b1815", the CR LF gives
    // two spaces, and after 46.5 the LF gives one. Line breaks outside the object do not appear in
    // raw.
    const std::string answer = "{\"now\":1765000000.0,\r\n\"aircraft\":[{\"hex\":\"4b1815\",\r\n\"lat\":46.5,"
                               "\n\"lon\":11.5,\"alt_geom\":" + kTenKilometresInFeet + "}\n]}";
    const ReceiverReading reading = ReadReceiverAnswer(answer, Station(), kClock);
    ASSERT_EQ(reading.listed.size(), 1u);
    EXPECT_EQ(reading.listed[0].raw,
              "{\"hex\":\"4b1815\",  \"lat\":46.5, \"lon\":11.5,\"alt_geom\":" + kTenKilometresInFeet + "}");
    EXPECT_EQ(reading.listed[0].record.callSign, "4b1815");
}

TEST(ReceiverAnswer, AHundredThousandAircraftAreCountedAndTheListIsCapped)
{
    // ManyReadsbAircraft gives 100000 aircraft, all in the box. Every one is counted, but only the
    // first kReceiverMaxListed, 10000, are listed, and a note names the other 90000.
    const ReceiverReading reading = Read(ManyReadsbAircraft(100000));
    ASSERT_EQ(reading.outcome, ReceiverOutcome::Read);
    EXPECT_EQ(reading.total, 100000u);
    EXPECT_EQ(reading.inBox, 100000u);
    ASSERT_EQ(reading.listed.size(), kReceiverMaxListed);
    EXPECT_EQ(reading.listed.back().record.address, "30270f"); // the 10,000th, in order
    EXPECT_THAT(ReceiverNotes(reading), ElementsAre(" -- 90000 more aircraft in the box not listed --"));
    EXPECT_EQ(ReceiverPanelText(reading), "Receiver: 100000 aircraft, 100000 in the box, newest 0.6 s old");
}

// The receiver's clock off ours: a position's time is reckoned in our clock
// all the same. "now" at the receiver's clock, the answer just written.
class ReceiverClockOffset : public ::testing::TestWithParam<double> {};

TEST_P(ReceiverClockOffset, PositionTimeIsInTheLocalClock)
{
    // Without a ReceiverClock the answer is taken as just written. Whatever the offset, the
    // position time is therefore kClock less seen_pos's 0.4 s.
    const double offset = GetParam();
    const ReceiverReading reading = ReadReceiverAnswer(ReadsbAnswer(kClock + offset, {Swiss()}), Station(), kClock);
    ASSERT_EQ(reading.outcome, ReceiverOutcome::Read);
    ASSERT_EQ(reading.listed.size(), 1u);
    ASSERT_TRUE(reading.listed[0].record.positionTime);
    EXPECT_NEAR(*reading.listed[0].record.positionTime, kClock - 0.4, 1e-6);
}

// And over a run of polls with one receiver clock: a receiver that goes on
// writing gives positions of each poll's time; one that stopped writing
// gives positions that stay where they were, so that they age.
TEST_P(ReceiverClockOffset, AnswersAgeOnlyWhenTheReceiverStops)
{
    const double offset = GetParam();
    // One clock is kept across all polls and the stopped answers, so the offset learnt from the
    // freshest answer carries on.
    ReceiverClock clock;
    const std::string address = "http://pi/data/aircraft.json";
    for (int poll = 0; poll < 4; ++poll) {
        SCOPED_TRACE(poll);
        const double arrived = kClock + 10 * poll;
        // Each answer 0.1 to 0.9 s old in truth.
        const double written = arrived - 0.1 - 0.2 * (poll % 5);
        const ReceiverReading reading =
            ReadReceiverAnswer(ReadsbAnswer(written + offset, {Swiss()}), Station(), arrived, &clock, address);
        ASSERT_EQ(reading.listed.size(), 1u);
        // Off by no more than the freshest answer's true age.
        EXPECT_NEAR(*reading.listed[0].record.positionTime, written - 0.4, 0.1 + 1e-6);
    }
    // Stopped: the same answer, ten and twenty seconds on.
    const double written = kClock + 30 - 0.7;
    for (const double later : {0.0, 10.0, 20.0}) {
        SCOPED_TRACE(later);
        const ReceiverReading reading = ReadReceiverAnswer(ReadsbAnswer(written + offset, {Swiss()}), Station(),
                                                           kClock + 30 + later, &clock, address);
        ASSERT_EQ(reading.listed.size(), 1u);
        EXPECT_NEAR(*reading.listed[0].record.positionTime, written - 0.4, 0.1 + 1e-6);
    }
}

INSTANTIATE_TEST_SUITE_P(Seconds, ReceiverClockOffset, ::testing::Values(-20.0, 0.0, 20.0),
                         [](const auto& param) {
                             // Names the cases Behind20, Agreeing and Ahead20.
                             return param.param < 0 ? std::string("Behind") + std::to_string(int(-param.param))
                                    : param.param > 0 ? std::string("Ahead") + std::to_string(int(param.param))
                                                      : std::string("Agreeing");
                         });

// AnswerAge keeps, per address, the smallest value passed and returns the value less that
// smallest. For a, -20.5 gives 0, then -19.5 gives 1, and -21 becomes the new smallest, giving 0.
TEST(ReceiverClock, TheOffsetIsTheSmallestOfTheLatestAnswersPerAddress)
{
    ReceiverClock clock;
    EXPECT_DOUBLE_EQ(clock.AnswerAge("a", -20.5), 0);
    EXPECT_DOUBLE_EQ(clock.AnswerAge("a", -19.5), 1);
    EXPECT_DOUBLE_EQ(clock.AnswerAge("a", -21), 0);
    // Another receiver: its own offset.
    EXPECT_DOUBLE_EQ(clock.AnswerAge("b", 5), 0);
    EXPECT_DOUBLE_EQ(clock.AnswerAge("b", 7), 2);
    // A smallest difference is forgotten after kAnswersKept answers, so a
    // receiver's clock set anew is learnt again.
    ReceiverClock reset;
    reset.AnswerAge("a", -30);
    // The -30 is the first of kAnswersKept kept answers, so the next kAnswersKept - 1 answers
    // still age by 30. One more pushes it out, and the smallest becomes 0.
    for (std::size_t i = 1; i < ReceiverClock::kAnswersKept; ++i)
        EXPECT_DOUBLE_EQ(reset.AnswerAge("a", 0), 30);
    EXPECT_DOUBLE_EQ(reset.AnswerAge("a", 0), 0);
}

} // namespace
