// What the path's five keys mean, and the reason given for each text that
// cannot be used.
#include "path_options.h"

#include <gtest/gtest.h>

#include <string>

#include "fake_window.h"
#include "locator.h"
#include "station.h"

namespace {

// The DX locator's centre is the same point the scatter point's conversion
// gives for the locator (the scatter point adds 360 to a western longitude).
TEST(DxLocatorPosition, ValidLocatorsGiveTheirSubsquaresCentre)
{
    // The locators run in upper, lower and mixed case and include the grid's first and last
    // corners, AA00AA and RR99XX; each must be accepted.
    for (const char* locator : {"JO62QM", "jo62qm", "JN56tr", "AA00AA", "RR99XX", "FN20XR", "QF56OD", "IO91WM"}) {
        SCOPED_TRACE(locator);
        // Starting with a non-empty problem shows that DxLocatorPosition clears it on success
        // rather than leaving it as it found it.
        std::string problem = "stale";
        const auto dx = DxLocatorPosition(locator, problem);
        ASSERT_TRUE(dx.has_value());
        EXPECT_TRUE(problem.empty());

        // A second conversion of the same locator goes through the station: QTHLocatorUmrechnen
        // reads ScatterLocator and fills ScatterLat and ScatterLon, and the two results must agree
        // to 1e-9 degrees.
        FakeWindow window;
        Station station(window);
        station.state.ScatterLocator = locator;
        QTHLocatorUmrechnen(station);
        // The scatter longitude runs above 180 for western places, so 360 is taken off to compare
        // in -180 to 180: a scatter longitude of 285 becomes -75.
        const double scatterLon = station.state.ScatterLon > 180 ? station.state.ScatterLon - 360 : station.state.ScatterLon;
        EXPECT_NEAR(dx->lat, station.state.ScatterLat, 1e-9);
        EXPECT_NEAR(dx->lon, scatterLon, 1e-9);
        // A locator carries no height, so the position comes back at height 0.
        EXPECT_EQ(dx->height, 0);
    }
}

// Length is checked before any character, so "JO62QMA" reports its length and not a character;
// after that, the first bad position is named, from 1 to 6.
TEST(DxLocatorPosition, WrongLocatorsSayWhatIsWrong)
{
    // The last case ends in a byte outside ASCII; the text is six bytes long, so it passes the
    // length check and fails as character 6.
    const struct {
        const char* locator;
        const char* problem;
    } cases[] = {
        {"", "DX locator \"\" must have six characters, such as JO62QM."},
        {"JO62", "DX locator \"JO62\" must have six characters, such as JO62QM."},
        {"JO62QMA", "DX locator \"JO62QMA\" must have six characters, such as JO62QM."},
        {"SO62QM", "DX locator \"SO62QM\": character 1 must be a letter A to R."},
        {"JZ62QM", "DX locator \"JZ62QM\": character 2 must be a letter A to R."},
        {"JOX2QM", "DX locator \"JOX2QM\": character 3 must be a digit."},
        {"JO6 QM", "DX locator \"JO6 QM\": character 4 must be a digit."},
        {"JO62YM", "DX locator \"JO62YM\": character 5 must be a letter A to X."},
        {"JO62Q9", "DX locator \"JO62Q9\": character 6 must be a letter A to X."},
        {"JO62Q\xc3", "DX locator \"JO62Q\xc3\": character 6 must be a letter A to X."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locator);
        // The problem starts empty here, so it must be set to exactly the expected message.
        std::string problem;
        EXPECT_FALSE(DxLocatorPosition(c.locator, problem).has_value());
        EXPECT_EQ(problem, c.problem);
    }
}

TEST(ReadPathOptions, UsableTextsAreRead)
{
    // Default settings leave the path off, with no dx, no problem, zero elevation and frequency,
    // and no auto-follow.
    const PathOptions off = ReadPathOptions(PathSettings{});
    EXPECT_FALSE(off.dx.has_value());
    EXPECT_TRUE(off.problem.empty());
    EXPECT_EQ(off.minElevation, 0);
    EXPECT_EQ(off.frequencyMHz, 0);
    EXPECT_FALSE(off.autoFollow);

    // The fields are in the order dxLocator, dxAltitude, minElevation, frequencyMHz, autoFollow. A
    // leading space in the height is accepted, and the locator is kept upper-cased.
    const PathOptions on = ReadPathOptions({"jo62qm", " 35.5", "-1.5", "144.360", "1"});
    ASSERT_TRUE(on.dx.has_value());
    EXPECT_TRUE(on.problem.empty());
    EXPECT_EQ(on.dxLocator, "JO62QM");
    EXPECT_DOUBLE_EQ(on.dx->height, 35.5);
    EXPECT_DOUBLE_EQ(on.minElevation, -1.5);
    EXPECT_DOUBLE_EQ(on.frequencyMHz, 144.36);
    EXPECT_TRUE(on.autoFollow);
}

// Any unusable text turns the path and auto-follow off with its reason; the
// settings around it are good, so it alone is the cause.
TEST(ReadPathOptions, AnUnusableTextTurnsThePathOffWithItsReason)
{
    const PathSettings good{"JO62QM", "35", "1.5", "144.360", "1"};
    const struct {
        // The member pointer picks the one field each case replaces in the good settings.
        std::string PathSettings::*key;
        const char* text;
        const char* problem;
    } cases[] = {
        {&PathSettings::dxLocator, "JO62", "DX locator \"JO62\" must have six characters, such as JO62QM."},
        {&PathSettings::dxAltitude, "", "DX height \"\" must be a number of metres from -500 to 9000."},
        {&PathSettings::dxAltitude, "35 m", "DX height \"35 m\" must be a number of metres from -500 to 9000."},
        {&PathSettings::dxAltitude, "9000.5", "DX height \"9000.5\" must be a number of metres from -500 to 9000."},
        {&PathSettings::minElevation, "nan",
         "Lowest elevation \"nan\" must be a number of degrees from -90 to 90."},
        {&PathSettings::minElevation, "90.1",
         "Lowest elevation \"90.1\" must be a number of degrees from -90 to 90."},
        {&PathSettings::frequencyMHz, "-144",
         "Frequency \"-144\" must be a number of MHz up to 300000, or 0 for no Doppler shift."},
        {&PathSettings::frequencyMHz, "1e400",
         "Frequency \"1e400\" must be a number of MHz up to 300000, or 0 for no Doppler shift."},
        {&PathSettings::frequencyMHz, "144,3",
         "Frequency \"144,3\" must be a number of MHz up to 300000, or 0 for no Doppler shift."},
        {&PathSettings::autoFollow, "yes", "AutoFollow \"yes\" must be 0 or 1."},
        {&PathSettings::autoFollow, "", "AutoFollow \"\" must be 0 or 1."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        PathSettings settings = good;
        settings.*c.key = c.text;
        const PathOptions options = ReadPathOptions(settings);
        EXPECT_EQ(options.problem, c.problem);
        EXPECT_FALSE(options.dx.has_value());
        // Auto-follow is off even though the good settings ask for it, because a problem turns it
        // off.
        EXPECT_FALSE(options.autoFollow);
    }
    // The limits themselves are usable.
    for (const PathSettings& edge : {PathSettings{"JO62QM", "-500", "-90", "0", "0"},
                                     PathSettings{"JO62QM", "9000", "90", "300000", "1"}}) {
        // The limits are inclusive: -500 and 9000 metres, -90 and 90 degrees, and 0 and 300000 MHz
        // are all read without a problem.
        const PathOptions options = ReadPathOptions(edge);
        EXPECT_TRUE(options.problem.empty()) << options.problem;
        EXPECT_TRUE(options.dx.has_value());
    }
}

} // namespace
