/*
 * Checks how a poll answer of aircraft state vectors becomes raw lines, numbered track lines and
 * aircraft records, and checks the helpers that do it: joining output lines, hiding string
 * contents, cutting a vector, splitting look-angle text, formatting altitudes and track lines, and
 * building the query address. Each ReadAnswer test builds a FakeWindow and a Station over it,
 * places the observer, passes a list of output lines, then compares window.raw, window.tracks,
 * station.state or station.aircraft. The aircraft sit at positions whose look angles from the
 * observer are known, so expected track lines can be written out as literal text. Each table
 * prints only its case name, so a failure names its case.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "fake_window.h"
#include "indented_json.h"
#include "poll_answer.h"
#include "query_address.h"
#include "state_vectors.h"
#include "track_line.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The observer of the look-angle reference table: 46.0 N, 11.0 E, 650 m.
void PlaceObserver(StationState& st)
{
    // The expected Az, El and Dis texts in this file hold only for this observer, so every test
    // must place it before calling ReadAnswer.
    st.QthLat = 46.0;
    st.QthLon = 11.0;
    st.QthAlt = 650;
}

// Builds an expected track line from finished texts, in the layout MatchesTheExampleLine checks.
// Nothing is padded here, so the caller passes " 7.6" rather than "7.6". For example, Track(2,
// "DLH4AB", "317.0", ...) starts "2: DLH4AB:   Az=317.0".
std::string Track(int nr, const std::string& call, const std::string& az, const std::string& el,
                  const std::string& dis, const std::string& lat, const std::string& lon,
                  const std::string& alt)
{
    // The separators are fixed: three blanks before Az and El, and five blanks between "km" and
    // the opening parenthesis.
    return std::to_string(nr) + ": " + call + ":   Az=" + az + "\xB0   El=" + el + "\xB0   Dis=" +
           dis + "km     (" + lat + "\xB0 / " + lon + "\xB0 / " + alt + "m)";
}

// Longitude comes before latitude, in the order of StateVector's fields. A std::nullopt call sign
// stands for a JSON null, as distinct from an empty or blank text.
StateVector Aircraft(std::string icao, std::optional<std::string> call, std::string country,
                     std::string lon, std::string lat, std::string alt)
{
    return {std::move(icao), std::move(call), std::move(country), std::move(lon), std::move(lat),
            std::move(alt)};
}

// Positions from the look-angle reference table, so their angles are known.
const StateVector kSwiss = Aircraft("4b1815", "SWR123  ", "Switzerland", "11.5", "46.5", "10000.0");
// Call signs are padded with blanks to eight characters, but the track lines show them trimmed,
// e.g. "DLH4AB".
const StateVector kGerman = Aircraft("3c6444", "DLH4AB  ", "Germany", "9.2", "47.3", "11000");
const StateVector kTurkish = Aircraft("4ba9c6", "THY7LK  ", "T\xC3\xBCrkiye", "12.9", "45.2", "9000.0");
const StateVector kFar = Aircraft("896180", "UAE5    ", "United Arab Emirates", "30.0", "30.0", "10000");
// Made of blanks only. It shares kGerman's position, so the working values it leaves behind equal
// kGerman's.
const StateVector kBlankCall = Aircraft("4ca7b4", "        ", "Ireland", "9.2", "47.3", "11000");
// Empty call sign at kGerman's position. DroppedVectorIsStillRead checks those angles.
const StateVector kEmptyCall = Aircraft("4ca7b5", "", "Ireland", "9.2", "47.3", "11000");
// JSON null call sign at kSwiss's position. It is never listed, unlike kNullText, whose call sign
// is the text null.
const StateVector kNullCall = Aircraft("44cdc2", std::nullopt, "Belgium", "11.5", "46.5", "10000");
// The word null sent as a text is a call sign like any other.
const StateVector kNullText = Aircraft("44cdc3", "null    ", "Belgium", "11.5", "46.5", "10000");
// Commas and brackets inside strings belong to their values.
const StateVector kCommaCountry = Aircraft("730001", "IRA712  ", "Iran, Islamic Republic of", "9.2", "47.3", "11000");
// Brackets inside the call sign must not end the vector. The expected line shows the call sign as
// "SW]R[1".
const StateVector kBracketCall = Aircraft("4b1819", "SW]R[1  ", "Switzerland", "11.5", "46.5", "10000.0");
// The country text holds a backslash, a quotation mark, a comma and a closing bracket, so the
// reader must honour the escape. The position is kTurkish's, so its expected angles are
// kTurkish's.
const StateVector kEscapedQuote = Aircraft("4b181a", "SWR2    ", "Sw\\\"it,]zerland", "12.9", "45.2", "9000.0");
// The latitude text is 15 characters long. The TextOverTenCharactersCut case expects it listed as
// "46.5000000", its first ten characters.
const StateVector kLongLatitude =
    Aircraft("4b1816", "SWR9K   ", "Switzerland", "11.5", "46.500000001234", "10000.0");

// The angles for kSwiss's position are Az 34.6, El 7.6 and Dis 68.3. Every vector at that position
// reuses this line, changing only the number, call sign or latitude text.
std::string SwissLine(int nr, const std::string& call = "SWR123", const std::string& lat = "46.5")
{
    return Track(nr, call, "34.6", " 7.6", " 68.3", lat, "11.5", "10000");
}
// Also fits kCommaCountry and kBlankCall, which share kGerman's position, once the number and call
// sign are changed.
const std::string kGermanLine2 = Track(2, "DLH4AB", "317.0", " 2.1", "200.1", "47.3", "9.2", "11000");
// kTurkish's line numbered 3; KeepsARecordPerListedLine builds the same line numbered 4.
const std::string kTurkishLine3 = Track(3, "THY7LK", "120.3", " 2.0", "173.2", "45.2", "12.9", "9000");

// Keeps the first keep bytes, to simulate an answer cut off part way through.
std::string Truncated(const std::string& answer, std::size_t keep)
{
    return answer.substr(0, keep);
}

// One ReadAnswer case, printed by its name.
struct WalkCase {
    const char* name;
    // The lines handed to ReadAnswer, as they would come from the fetch.
    TextList output;
    // Expected window.raw: one entry per vector read, then an empty entry when the closing bracket
    // was reached.
    std::vector<std::string> raw;
    // Expected window.tracks: only vectors with a usable call sign, numbered from 1 without gaps.
    std::vector<std::string> tracks;
};

// Lets gtest print the case name instead of dumping the struct's bytes.
void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

class ReadAnswerTable : public ::testing::TestWithParam<WalkCase> {};

TEST_P(ReadAnswerTable, GivesTheLinesOfTheWalk)
{
    const WalkCase& c = GetParam();
    FakeWindow window;
    Station station(window);
    PlaceObserver(station.state);

    // ReadAnswer takes the whole list of lines at once and writes into both the window and
    // station.state.
    ReadAnswer(station, c.output);

    EXPECT_EQ(window.raw, c.raw);
    EXPECT_EQ(window.tracks, c.tracks);
}

const std::string kTwoVectors = AnswerJson({kSwiss, kGerman});
// Cutting 40 bytes from the end lands inside the second vector. Only the first vector is then
// listed, and raw still ends with an empty entry.
const std::string kCutInSecond = Truncated(kTwoVectors, kTwoVectors.size() - 40);
// A zero byte right after the first vector's comma ends the text there.
const std::string kWithZeroByte =
    std::string("{\"time\":1700000005,\"states\":[") + VectorJson(kSwiss) + "," + '\0' +
    VectorJson(kGerman) + "]}";

// Raw entries follow what the reader finds between brackets: "states":null gives one empty entry,
// "states":[] gives "]", and "[Retry later] in 10 s" gives "Retry later]". A piece without a comma
// after its call sign shows up with its quotation marks doubled and ends the walk. A zero byte
// ends the text without the final empty entry. No output at all gives kConnectionError. Blanks are
// dropped only when the joined text is JSON, so indented answers list the same lines as compact
// ones.
INSTANTIATE_TEST_SUITE_P(
    Answers, ReadAnswerTable,
    ::testing::Values(
        WalkCase{"ThreeVectors",
                 {AnswerJson({kSwiss, kGerman, kTurkish})},
                 {RawLineOf(kSwiss), RawLineOf(kGerman), RawLineOf(kTurkish), ""},
                 {SwissLine(1), kGermanLine2, kTurkishLine3}},
        WalkCase{"StatesNull", {"{\"time\":1700000005,\"states\":null}"}, {""}, {}},
        WalkCase{"StatesEmpty", {"{\"time\":1700000005,\"states\":[]}"}, {"]"}, {}},
        // A vector without a call sign is shown, not listed; the lines after
        // it are numbered on without a gap.
        WalkCase{"EmptyCallSignFirst",
                 {AnswerJson({kEmptyCall, kSwiss, kGerman})},
                 {RawLineOf(kEmptyCall), RawLineOf(kSwiss), RawLineOf(kGerman), ""},
                 {SwissLine(1), kGermanLine2}},
        WalkCase{"EmptyCallSignInTheMiddle",
                 {AnswerJson({kSwiss, kEmptyCall, kGerman, kTurkish})},
                 {RawLineOf(kSwiss), RawLineOf(kEmptyCall), RawLineOf(kGerman), RawLineOf(kTurkish), ""},
                 {SwissLine(1), kGermanLine2, kTurkishLine3}},
        WalkCase{"EmptyCallSignLast",
                 {AnswerJson({kSwiss, kGerman, kEmptyCall})},
                 {RawLineOf(kSwiss), RawLineOf(kGerman), RawLineOf(kEmptyCall), ""},
                 {SwissLine(1), kGermanLine2}},
        WalkCase{"TwoWithoutCallSignInARow",
                 {AnswerJson({kSwiss, kEmptyCall, kBlankCall, kGerman, kTurkish})},
                 {RawLineOf(kSwiss), RawLineOf(kEmptyCall), RawLineOf(kBlankCall), RawLineOf(kGerman),
                  RawLineOf(kTurkish), ""},
                 {SwissLine(1), kGermanLine2, kTurkishLine3}},
        WalkCase{"BlankCallSignSkipped",
                 {AnswerJson({kSwiss, kBlankCall, kGerman})},
                 {RawLineOf(kSwiss), RawLineOf(kBlankCall), RawLineOf(kGerman), ""},
                 {SwissLine(1), kGermanLine2}},
        WalkCase{"NullCallSignSkipped",
                 {AnswerJson({kNullCall, kSwiss})},
                 {RawLineOf(kNullCall), RawLineOf(kSwiss), ""},
                 {SwissLine(1)}},
        WalkCase{"NoneWithACallSign",
                 {AnswerJson({kEmptyCall, kBlankCall, kNullCall})},
                 {RawLineOf(kEmptyCall), RawLineOf(kBlankCall), RawLineOf(kNullCall), ""},
                 {}},
        WalkCase{"NullAsTextListed",
                 {AnswerJson({kNullText, kEmptyCall, kSwiss})},
                 {RawLineOf(kNullText), RawLineOf(kEmptyCall), RawLineOf(kSwiss), ""},
                 {SwissLine(1, "null"), SwissLine(2)}},
        // A piece without a comma after its call sign is no state vector: the
        // walk ends there, as it does at a piece too short to hold an address.
        WalkCase{"PieceWithoutFieldsEndsWalk",
                 {"{\"states\":[[\"4b1815\"]," + VectorJson(kSwiss) + "]}"},
                 {"[\"\"4b1815\"\"]"},
                 {}},
        // An answer passed on indented, or with blanks after its separators,
        // is read as the compact answer the service sends.
        WalkCase{"IndentedAnswer",
                 SplitLines(IndentedJson(AnswerJson({kSwiss, kEmptyCall, kCommaCountry, kGerman}))),
                 {RawLineOf(kSwiss), RawLineOf(kEmptyCall), RawLineOf(kCommaCountry), RawLineOf(kGerman), ""},
                 {SwissLine(1), Track(2, "IRA712", "317.0", " 2.1", "200.1", "47.3", "9.2", "11000"),
                  Track(3, "DLH4AB", "317.0", " 2.1", "200.1", "47.3", "9.2", "11000")}},
        WalkCase{"IndentedWithTabsAndCrLf",
                 SplitLines("{\r\n\t\"states\" :\t[\r\n\t\t" + VectorJson(kSwiss) + " ,\r\n\t\t" +
                            VectorJson(kGerman) + "\r\n\t]\r\n}\r\n"),
                 {RawLineOf(kSwiss), RawLineOf(kGerman), ""},
                 {SwissLine(1), kGermanLine2}},
        WalkCase{"BlanksAfterSeparators",
                 {"{\"time\": 1700000005, \"states\": [" + VectorJson(kSwiss) + ", " + VectorJson(kGerman) + "]}"},
                 {RawLineOf(kSwiss), RawLineOf(kGerman), ""},
                 {SwissLine(1), kGermanLine2}},
        // Text that is not JSON as a whole is read as it stands: here the
        // blank stays in the raw line.
        WalkCase{"TextAfterBracketsNotCompacted", {"[Retry later] in 10 s"}, {"Retry later]"}, {}},
        WalkCase{"DistanceWithoutItsSemicolon",
                 {AnswerJson({kFar})},
                 {RawLineOf(kFar), ""},
                 {Track(1, "UAE5", "130.5", "-10.7", "2411.8", "30.0", "30.0", "10000")}},
        WalkCase{"TextOverTenCharactersCut",
                 {AnswerJson({kLongLatitude})},
                 {RawLineOf(kLongLatitude), ""},
                 {SwissLine(1, "SWR9K", "46.5000000")}},
        WalkCase{"TruncatedInSecondVector",
                 {kCutInSecond},
                 {RawLineOf(kSwiss), ""},
                 {SwissLine(1)}},
        WalkCase{"ZeroByteAfterFirstVector",
                 SplitLines(kWithZeroByte),
                 {RawLineOf(kSwiss)},
                 {SwissLine(1)}},
        WalkCase{"CommaInsideCountry",
                 {AnswerJson({kCommaCountry, kSwiss})},
                 {RawLineOf(kCommaCountry), RawLineOf(kSwiss), ""},
                 {Track(1, "IRA712", "317.0", " 2.1", "200.1", "47.3", "9.2", "11000"), SwissLine(2)}},
        WalkCase{"BracketsInsideCallSign",
                 {AnswerJson({kBracketCall, kGerman})},
                 {RawLineOf(kBracketCall), RawLineOf(kGerman), ""},
                 {SwissLine(1, "SW]R[1"), kGermanLine2}},
        WalkCase{"EscapedQuoteInsideCountry",
                 {AnswerJson({kEscapedQuote, kSwiss})},
                 {RawLineOf(kEscapedQuote), RawLineOf(kSwiss), ""},
                 {Track(1, "SWR2", "120.3", " 2.0", "173.2", "45.2", "12.9", "9000"), SwissLine(2)}},
        WalkCase{"TooManyRequests", {"Too many requests"}, {""}, {}},
        WalkCase{"HtmlErrorPage",
                 {"<html>", "<head><title>502 Bad Gateway</title></head>", "<body>",
                  "<center><h1>502 Bad Gateway</h1></center>", "<hr><center>nginx</center>",
                  "</body>", "</html>"},
                 {""},
                 {}},
        WalkCase{"HtmlPageWithBrackets",
                 {"<html>", "<body>", "<p>Retry after [10] s, or see the FAQ.</p>", "</body>",
                  "</html>"},
                 {"10]"},
                 {}},
        WalkCase{"OneEmptyLine", {""}, {""}, {}},
        WalkCase{"NoOutput", {}, {kConnectionError}, {}}),
    [](const auto& param) { return std::string(param.param.name); });

// A vector whose position is JSON null is listed with its null texts but is placed at 0, 0 and 0
// m.
TEST(ReadAnswer, NullPositionIsListedAsReceivedAndTakenAsZero)
{
    FakeWindow window;
    Station station(window);
    PlaceObserver(station.state);
    const StateVector nulls = Aircraft("4b1817", "SWR1    ", "Switzerland", "null", "null", "null");
    const StateVector zeros = Aircraft("4b1818", "SWR2    ", "Switzerland", "0", "0", "0");

    ReadAnswer(station, {AnswerJson({nulls, zeros})});

    ASSERT_EQ(window.tracks.size(), 2u);
    const std::string& nullLine = window.tracks[0];
    const std::string& zeroLine = window.tracks[1];
    // AltitudeForDisplay turns "null" into "--- ", which yields "--- m" in the line.
    EXPECT_THAT(nullLine, ::testing::EndsWith("(null\xB0 / null\xB0 / --- m)"));
    // Same look angles as the aircraft at 0, 0, 0 m.
    const auto angles = [](const std::string& line) {
        // Takes the text from ":   Az=" up to "km", so the comparison covers the Az, El and Dis
        // texts but not the call sign or position.
        return line.substr(line.find(":   Az="), line.find("km") - line.find(":   Az="));
    };
    EXPECT_EQ(angles(nullLine), angles(zeroLine));
}

TEST(ReadAnswer, DroppedVectorIsStillRead)
{
    // A vector without a call sign sets the working values, though it is not
    // listed. The answer ends right after it, so that no later step sets them.
    FakeWindow window;
    Station station(window);
    PlaceObserver(station.state);
    const std::string answer = AnswerJson({kEmptyCall});
    // Dropping the last two bytes removes the closing bracket and brace. The walk therefore stops
    // right after this vector, and its values are the last ones written.
    ReadAnswer(station, {Truncated(answer, answer.size() - 2)});
    // No empty entry follows, because the closing bracket was never reached.
    EXPECT_THAT(window.raw, ElementsAre(RawLineOf(kEmptyCall)));
    EXPECT_EQ(station.state.AcLat, 47.3);
    EXPECT_EQ(station.state.AcLon, 9.2);
    EXPECT_EQ(station.state.AcAlt, 11000.0);
    // AzElDis keeps the semicolon-separated form that SplitLookAngles reads; these are kGerman's
    // angles because kEmptyCall shares its position.
    EXPECT_EQ(station.state.AzElDis, "317.0; 2.1;200.1;");
    EXPECT_THAT(window.tracks, IsEmpty());
}

// One record per track-list line, with the values behind the line's texts;
// the reference table gives the angles.
TEST(ReadAnswer, KeepsARecordPerListedLine)
{
    FakeWindow window;
    Station station(window);
    PlaceObserver(station.state);
    StateVector noAltitude = kTurkish;
    noAltitude.geoAltitude = "null";
    // Seven stale records from an earlier poll. The size check below shows that ReadAnswer leaves
    // exactly one record per listed line, not these plus new ones.
    station.aircraft.resize(7); // a former poll's

    // Five vectors but four listed lines: the blank call sign gets neither a line nor a record.
    ReadAnswer(station, {AnswerJson({kSwiss, kGerman, noAltitude, kBlankCall, kTurkish})});

    ASSERT_EQ(window.tracks.size(), 4u);
    ASSERT_EQ(station.aircraft.size(), 4u); // none for the blank call sign
    struct Expected {
        const char* address;
        const char* call;
        double lat, lon, alt, az, el, dis;
        AltitudeSource source;
    };
    // The first two rows and the last hold reference-table values. The third is worked out for an
    // altitude of 0 m, because a null geoAltitude is read as 0 with source Unknown.
    const Expected expected[] = {
        {"4b1815", "SWR123", 46.5, 11.5, 10000, 34.555, 7.559, 68.341, AltitudeSource::Geometric},
        {"3c6444", "DLH4AB", 47.3, 9.2, 11000, 317.021, 2.068, 200.108, AltitudeSource::Geometric},
        // At 0 m instead of 9000 m: about 0.2 deg below the observer's 650 m
        // and 0.78 deg of the Earth's curve over 173 km below the horizon.
        {"4ba9c6", "THY7LK", 45.2, 12.9, 0, 120.27, -0.99, 172.86, AltitudeSource::Unknown},
        // Past the blank call sign, numbered on.
        {"4ba9c6", "THY7LK", 45.2, 12.9, 9000, 120.3, 2.0, 173.2, AltitudeSource::Geometric},
    };
    // Reference values are given to three decimals, hence 1e-3. The third row's hand-worked values
    // allow 1e-2. The last row uses the one-decimal texts of its line, so it allows half a step,
    // 0.05; e.g. 120.27 against 120.3.
    const double tolerance[] = {1e-3, 1e-3, 1e-2, 0.05};
    for (std::size_t i = 0; i < 4; ++i) {
        const AircraftRecord& r = station.aircraft[i];
        const Expected& e = expected[i];
        SCOPED_TRACE(e.call);
        EXPECT_EQ(r.number, static_cast<int>(i + 1));
        EXPECT_EQ(r.address, e.address);
        EXPECT_EQ(r.callSign, e.call);
        EXPECT_DOUBLE_EQ(r.latitude, e.lat);
        EXPECT_DOUBLE_EQ(r.longitude, e.lon);
        EXPECT_DOUBLE_EQ(r.altitude, e.alt);
        EXPECT_EQ(r.altitudeSource, e.source);
        EXPECT_NEAR(r.azimuth, e.az, tolerance[i]);
        EXPECT_NEAR(r.elevation, e.el, tolerance[i]);
        EXPECT_NEAR(r.distance, e.dis, tolerance[i]);
        // Velocity, track and vertical rate as the state vectors send them.
        ASSERT_TRUE(r.groundSpeed && r.track && r.verticalRate);
        EXPECT_DOUBLE_EQ(*r.groundSpeed, 230.1);
        EXPECT_DOUBLE_EQ(*r.track, 45.2);
        EXPECT_DOUBLE_EQ(*r.verticalRate, 0);
        ASSERT_TRUE(r.positionTime);
        EXPECT_DOUBLE_EQ(*r.positionTime, 1700000000);
    }
    // The swapped altitude of the third vector leaves the first line untouched.
    EXPECT_EQ(window.tracks[0], SwissLine(1)); // the text did not change for it
    // The fifth vector is listed as number 4, because the blank call sign before it takes no
    // number.
    EXPECT_EQ(window.tracks[3], Track(4, "THY7LK", "120.3", " 2.0", "173.2", "45.2", "12.9", "9000"));
}

// A null motion value leaves just that value unknown, and the lines as they
// were. Motion past any aircraft's (1e99 m/s) is an answer's fault: all of it
// is unknown, and the aircraft and its line stay.
TEST(ReadAnswer, KeepsNullAndImplausibleMotionUnknown)
{
    // Each case swaps one text in the answer and states which motion values must still be known.
    // The first text found is replaced, so only the first vector's values change.
    const struct {
        const char* from;
        const char* to;
        bool time, speed, track, rate;
    } cases[] = {
        {",1700000000,1700000004,", ",null,1700000004,", false, true, true, true},
        {",230.1,45.2,0,", ",null,45.2,0,", true, false, true, true},
        {",230.1,45.2,0,", ",230.1,null,0,", true, true, false, true},
        {",230.1,45.2,0,", ",230.1,45.2,null,", true, true, true, false},
        {",230.1,45.2,0,", ",1e99,45.2,0,", true, false, false, false},
        {",230.1,45.2,0,", ",-2000.5,45.2,0,", true, false, false, false},
        {",230.1,45.2,0,", ",230.1,1e99,0,", true, false, false, false},
        {",230.1,45.2,0,", ",230.1,45.2,-1e99,", true, false, false, false},
        {",230.1,45.2,0,", ",230.1,45.2,500.5,", true, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        std::string answer = AnswerJson({kSwiss});
        const std::size_t at = answer.find(c.from);
        ASSERT_NE(at, std::string::npos);
        // With a single vector, replacing the first match edits just that vector.
        answer.replace(at, std::string(c.from).size(), c.to);
        FakeWindow window;
        Station station(window);
        PlaceObserver(station.state);
        ReadAnswer(station, {answer});
        ASSERT_EQ(station.aircraft.size(), 1u);
        const AircraftRecord& r = station.aircraft[0];
        // Implausible speed, track or rate clears all three motion values but keeps the position
        // time, the latitude and the line.
        EXPECT_EQ(r.positionTime.has_value(), c.time);
        EXPECT_EQ(r.groundSpeed.has_value(), c.speed);
        EXPECT_EQ(r.track.has_value(), c.track);
        EXPECT_EQ(r.verticalRate.has_value(), c.rate);
        EXPECT_DOUBLE_EQ(r.latitude, 46.5);
        ASSERT_EQ(window.tracks.size(), 1u);
        EXPECT_EQ(window.tracks[0], SwissLine(1));
    }
}

// The service's 18th value is the size class, sent with extended=1. Only a
// vector of exactly 18 values has one; the lines stay as they were.
TEST(ReadAnswer, ReadsTheSizeClassFromThe18thValue)
{
    // tail is inserted after the 17th value. An empty tail leaves 17 values, and any extra comma
    // outside a string gives 19.
    const struct {
        const char* tail; // after position_source
        EmitterCategory category;
    } cases[] = {
        {"", EmitterCategory::Unknown}, // 17 values
        {",4", EmitterCategory::Large},
        {",6", EmitterCategory::Heavy},
        {",2", EmitterCategory::Light},
        {",8", EmitterCategory::Rotorcraft},
        {",16", EmitterCategory::SurfaceVehicle},
        {",0", EmitterCategory::Unknown},
        {",1", EmitterCategory::Unknown},
        {",21", EmitterCategory::Unknown},
        {",-3", EmitterCategory::Unknown},
        {",4.5", EmitterCategory::Unknown},
        {",null", EmitterCategory::Unknown},
        {",\"6\"", EmitterCategory::Unknown},
        {",\"6,4\"", EmitterCategory::Unknown}, // a comma inside a string is no value's end
        {",6,4", EmitterCategory::Unknown},      // 19 values: not the service's layout
        {",1e400", EmitterCategory::Unknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tail);
        std::string answer = AnswerJson({kSwiss, kGerman});
        // The first vector ends in ",false,0]".
        const std::size_t end = answer.find(",false,0]");
        ASSERT_NE(end, std::string::npos);
        // ",false,0" is 8 bytes, so end + 8 is the position just before "]", where the extra value
        // goes.
        answer.insert(end + 8, c.tail);
        FakeWindow window;
        Station station(window);
        PlaceObserver(station.state);
        ReadAnswer(station, {answer});
        ASSERT_EQ(station.aircraft.size(), 2u);
        EXPECT_EQ(station.aircraft[0].category, c.category);
        // The second vector keeps 17 values, so each case shows that a size class applies only to
        // its own vector.
        EXPECT_EQ(station.aircraft[1].category, EmitterCategory::Unknown);
        ASSERT_EQ(window.tracks.size(), 2u);
        EXPECT_EQ(window.tracks[0], SwissLine(1));
        // The unchanged altitude shows that the added value does not shift the earlier fields.
        EXPECT_DOUBLE_EQ(station.aircraft[0].altitude, 10000);
    }
}

// The input uses the joined form, where quotation marks come doubled. Within a string, commas and
// brackets become underscores and nothing else changes, so positions in the result map back to the
// input.
TEST(HideStringContents, HidesMarkersInsideStringsOnly)
{
    struct Case {
        std::string joined;
        std::string hidden;
    } cases[] = {
        {R"("[[""a,b]"",1,[2]]")", R"("[[""a_b_"",1,[2]]")"},
        {R"("{""x"":""[,]""}")", R"("{""x"":""___""}")"},
        // An escaped quotation mark does not end the string.
        {R"("[""a\"",]"",3]")", R"("[""a\""__"",3]")"},
        {R"("[""a\\"",1]")", R"("[""a\\"",1]")"},
        // Empty strings, and the joining's own single quotation marks.
        {R"("["""",""""],[1,2]")", R"("["""",""""],[1,2]")"},
        // Text that never opens a string is left alone.
        {"<p>[10], [20]</p>", "<p>[10], [20]</p>"},
        // A string left open hides up to the end.
        {R"(""a,b]c)", R"(""a_b_c)"},
    };
    for (const auto& c : cases) {
        const std::string hidden = HideStringContents(c.joined);
        EXPECT_EQ(hidden, c.hidden) << c.joined;
        // Equal length keeps every offset found in the hidden text valid for the joined text.
        EXPECT_EQ(hidden.size(), c.joined.size());
    }
}

// Checks the call sign CutVector takes from a joined vector, and whether a comma follows it.
TEST(CutVector, TakesBareNullOnlyOutsideStrings)
{
    struct Case {
        std::string vector;
        std::string callSign;
        bool ended; // a comma follows the call sign
    } cases[] = {
        // A bare null is no call sign.
        {R"([""4b1805"",null,""Switzerland"",1,2,8.5,46.5,1,false,0,0,0,null,11000,null,false,0])", "", true},
        {R"([""4b1805"",""SWR9K   "",""Switzerland"",1,2,8.5,46.5,1,false,0,0,0,null,11000,null,false,0])", "SWR9K", true},
        {R"([""4b1805"",""        "",""Switzerland"",1,2])", "", true},
        // The first comma seen is an escaped one inside the address; the
        // "null," after it lies inside that string, so the call sign is cut
        // past one more character as usual.
        {R"([""ab\,null,x"",""SWR9K"",1,2])", "ull,x", true},
        {R"([""4b1805"",""SWR9K""])", "", false},
        {R"([""4b1805""])", "", false},
    };
    for (const auto& c : cases) {
        const VectorFields fields = CutVector(c.vector);
        // A bare null and a blank-only call sign both give an empty call sign.
        EXPECT_EQ(std::string(fields.callSign.str()), c.callSign) << c.vector;
        // Without a comma after the call sign, callSignEnded is false; ReadAnswer then ends its
        // walk, as the PieceWithoutFieldsEndsWalk case shows.
        EXPECT_EQ(fields.callSignEnded, c.ended) << c.vector;
    }
}

struct JoinCase {
    const char* name;
    TextList lines;
    std::string joined;
};

void PrintTo(const JoinCase& c, std::ostream* os) { *os << c.name; }

class JoinTable : public ::testing::TestWithParam<JoinCase> {};

TEST_P(JoinTable, Joins)
{
    // JoinOutputLines gives the single text that HideStringContents and CutVector later work on.
    EXPECT_EQ(JoinOutputLines(GetParam().lines), GetParam().joined);
}

// Lines are joined with commas. A line is quoted when it holds a blank, a control character, a
// comma or a quotation mark, and its own quotation marks are doubled. A lone empty line becomes
// two quotation marks, while an empty line among others stays empty. Bytes above 0x7F do not cause
// quoting.
INSTANTIATE_TEST_SUITE_P(
    Lines, JoinTable,
    ::testing::Values(JoinCase{"NoLines", {}, ""},
                      JoinCase{"OneEmptyLine", {""}, "\"\""},
                      JoinCase{"EmptyLinesAmongOthers", {"a", "", "b"}, "a,,b"},
                      JoinCase{"PlainLinesAsTheyAre", {"abc", "[1]"}, "abc,[1]"},
                      JoinCase{"BlankQuotes", {"a b"}, "\"a b\""},
                      JoinCase{"ControlCharacterQuotes", {"a\tb", "\x01"}, "\"a\tb\",\"\x01\""},
                      JoinCase{"CommaQuotes", {"a,b"}, "\"a,b\""},
                      JoinCase{"QuotationMarksDoubled", {"{\"a\":1}"}, "\"{\"\"a\"\":1}\""},
                      JoinCase{"HighBytesDoNotQuote", {"\xB0\xFC"}, "\xB0\xFC"}),
    [](const auto& param) { return std::string(param.param.name); });

struct SplitCase {
    const char* text;
    const char* azimuth;
    const char* elevation;
    const char* distance;
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class SplitTable : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitTable, SplitsAtSemicolons)
{
    // Each field keeps its leading blanks; TrackLine relies on this padding for alignment.
    const LookAngleFields f = SplitLookAngles(GetParam().text);
    EXPECT_EQ(f.azimuth, GetParam().azimuth);
    EXPECT_EQ(f.elevation, GetParam().elevation);
    EXPECT_EQ(f.distance, GetParam().distance);
}

// A missing final semicolon still yields the last field whole, e.g. "2411.8" from
// "130.5;-10.7;2411.8".
INSTANTIATE_TEST_SUITE_P(LookAngleTexts, SplitTable,
                         ::testing::Values(SplitCase{"34.6; 7.6; 68.3;", "34.6", " 7.6", " 68.3"},
                                           SplitCase{" 0.0; 0.0;  0.0;", " 0.0", " 0.0", "  0.0"},
                                           SplitCase{"130.5;-10.7;2411.8", "130.5", "-10.7", "2411.8"},
                                           SplitCase{"286.6;-82.4;12636.", "286.6", "-82.4", "12636."}));

TEST(TrackLine, MatchesTheExampleLine)
{
    TrackEntry entry;
    entry.number = 3;
    entry.callSign = "ABC123";
    // The blanks before 2.5 and 45.6 pass through SplitLookAngles into the line unchanged.
    entry.angles = SplitLookAngles("123.4; 2.5; 45.6;");
    entry.latitude = "47.4512";
    entry.longitude = "8.5426";
    // "10363.2" becomes "10363", which appears before the "m".
    entry.altitude = AltitudeForDisplay("10363.2");
    EXPECT_EQ(TrackLine(entry),
              "3: ABC123:   Az=123.4\xB0   El= 2.5\xB0   Dis= 45.6km     (47.4512\xB0 / 8.5426\xB0 / 10363m)");
}

struct AltitudeCase {
    const char* received;
    const char* listed;
};

void PrintTo(const AltitudeCase& c, std::ostream* os) { *os << '"' << c.received << '"'; }

class AltitudeTable : public ::testing::TestWithParam<AltitudeCase> {};

TEST_P(AltitudeTable, IsListedCutBeforeThePoint)
{
    EXPECT_EQ(AltitudeForDisplay(GetParam().received), GetParam().listed);
}

// Everything from the point on is dropped: "-30.5" gives "-30" and ".5" gives an empty text. Only
// the exact text "null" becomes "--- " with a trailing blank; "Null" is kept as it stands.
INSTANTIATE_TEST_SUITE_P(Forms, AltitudeTable,
                         ::testing::Values(AltitudeCase{"10363.2", "10363"}, AltitudeCase{"-30.5", "-30"},
                                           AltitudeCase{"11000", "11000"}, AltitudeCase{"null", "--- "},
                                           AltitudeCase{"Null", "Null"}, AltitudeCase{".5", ""},
                                           AltitudeCase{"", ""}));

struct AddressCase {
    const char* name;
    double lat;
    double lon;
    double radius;
    const char* query;
};

void PrintTo(const AddressCase& c, std::ostream* os) { *os << c.name; }

class QueryAddressTable : public ::testing::TestWithParam<AddressCase> {};

TEST_P(QueryAddressTable, FollowsTheBase)
{
    // BuildQueryUrl reads only QueryBase and the scatter centre and radius from StationState.
    StationState st;
    st.QueryBase = "https://example.net/api/states/all?";
    st.ScatterLat = GetParam().lat;
    st.ScatterLon = GetParam().lon;
    st.ScatterRadius = GetParam().radius;
    // The parameters are added straight after QueryBase, so the base must already end in its own
    // separator.
    EXPECT_EQ(BuildQueryUrl(st), st.QueryBase + GetParam().query);
}

// Each bound is the centre plus or minus the radius, written to four decimals: 46.7291666666667 -
// 0.7 = 46.0291666... gives "46.0292". Longitude is not wrapped, so 359.875 + 0.7 is sent as
// 360.5750. A result just below zero keeps its sign, as in "-0.0000". A value cut to ten
// characters keeps fewer decimals, as in "12345677.0".
INSTANTIATE_TEST_SUITE_P(
    Boxes, QueryAddressTable,
    ::testing::Values(
        AddressCase{"Jn56tr", 46.7291666666667, 11.625, 0.7,
                    "lamin=46.0292&lomin=10.9250&lamax=47.4292&lomax=12.3250"},
        AddressCase{"Io91wmWestOfGreenwich", 51.5208333333333, 359.875, 0.7,
                    "lamin=50.8208&lomin=359.1750&lamax=52.2208&lomax=360.5750"},
        AddressCase{"EdgeJustBelowZero", 0.69999, 11.625, 0.7,
                    "lamin=-0.0000&lomin=10.9250&lamax=1.4000&lomax=12.3250"},
        AddressCase{"EdgeCutToTenCharacters", 12345678.0, 0.0, 1.0,
                    "lamin=12345677.0&lomin=-1.0000&lamax=12345679.0&lomax=1.0000"}),
    [](const auto& param) { return std::string(param.param.name); });

// The test leaves the scatter centre unset and expects bounds of -1 and 1, so the default centre
// is 0. An empty base yields the bare parameters.
TEST(QueryAddress, BaseIsTakenAsStored)
{
    StationState st;
    st.QueryBase = "";
    st.ScatterRadius = 1;
    EXPECT_EQ(BuildQueryUrl(st), "lamin=-1.0000&lomin=-1.0000&lamax=1.0000&lomax=1.0000");
}

} // namespace
