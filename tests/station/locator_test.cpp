#include "locator.h"

#include <gtest/gtest.h>

#include <string>

#include "fake_window.h"
#include "number_fields.h"

namespace {

TEST(LocatorChar, CodesOfZeroToCapitalZOnly)
{
    const struct {
        std::string text;
        int code;
    } cases[] = {
        {"0", 48}, {"9", 57}, {":", 58}, {"@", 64}, {"A", 65}, {"Z", 90},
        {"/", 0},  {"[", 0},  {"a", 0},  {"z", 0},  {" ", 0},  {"", 0},
        {"\xB0", 0}, {"\xDC", 0}, // bytes above 127 must not pass as small codes
        {"J5", 74},               // only the first character counts
    };
    for (const auto& c : cases)
        EXPECT_EQ(LocatorChar(c.text), c.code) << "[" << c.text << "]";
}

class LocatorTest : public ::testing::Test {
protected:
    LocatorTest() { window.onFieldChanged = [this](Field f, const std::string& t) { FieldChanged(station, f, t); }; }

    void Type(const std::string& text) { window.SetFieldText(Field::Edit6, text); }

    FakeWindow window;
    Station station{window};
};

struct Conversion {
    std::string locator;
    double lat;
    double lon;
    std::string hint;
};

// Centres of the subsquares, worked out by hand; the hint cuts each number
// to 8 characters and the whole to 17.
const Conversion kConversions[] = {
    {"jn56tr", 46 + 35.0 / 48, 11.625, "46.7292/11.6250"},
    {"IO91WM", 51 + 25.0 / 48, 359.875, "51.5208/359.8750"},
    {"AA00AA", -90 + 1.0 / 48, 180 + 1.0 / 24, "-89.9792/180.0417"},
    {"RR99XX", 90 - 1.0 / 48, 180 - 1.0 / 24, "89.9792/179.9583"},
    {"JN56T ", 43.3125, 11.625, "43.3125/11.6250"},
    {"0000AA", -260 + 1.0 / 48, -160 + 1.0 / 24, "-259.979/-159.958"},
};

TEST_F(LocatorTest, ConvertsToTheCentreOfTheSubsquare)
{
    for (const Conversion& c : kConversions) {
        SCOPED_TRACE(c.locator);
        Type(c.locator);
        EXPECT_EQ(station.state.ScatterLocator, c.locator);
        EXPECT_NEAR(station.state.ScatterLat, c.lat, 1e-9);
        EXPECT_NEAR(station.state.ScatterLon, c.lon, 1e-9);
        EXPECT_EQ(station.state.ScatterHint, c.hint);
        EXPECT_EQ(window.hints[Field::Edit6], c.hint);
        EXPECT_EQ(window.status[0], "");
    }
}

TEST_F(LocatorTest, TypingConvertsOnlyAtSixCharacters)
{
    const std::string locator = "jn56tr";
    for (std::size_t n = 1; n < locator.size(); ++n) {
        Type(locator.substr(0, n));
        EXPECT_TRUE(station.state.ScatterLocator.empty());
        EXPECT_EQ(station.state.ScatterLat, 0);
        EXPECT_EQ(station.state.ScatterLon, 0);
        EXPECT_FALSE(window.hints.count(Field::Edit6));
    }
    Type(locator);
    EXPECT_EQ(station.state.ScatterLocator, "jn56tr");
    EXPECT_EQ(station.state.ScatterHint, "46.7292/11.6250");

    // A seventh character, and then deleting back to five, leave it in force.
    Type("jn56trx");
    EXPECT_EQ(station.state.ScatterLocator, "jn56tr");
    Type("jn56t");
    EXPECT_EQ(station.state.ScatterLocator, "jn56tr");
    EXPECT_EQ(station.state.ScatterHint, "46.7292/11.6250");
    EXPECT_EQ(window.status[0], "");
}

TEST_F(LocatorTest, LetterCaseGivesTheSamePointAndIsKept)
{
    Type("io91wm");
    const double lat = station.state.ScatterLat;
    const double lon = station.state.ScatterLon;
    Type("Io91Wm");
    EXPECT_EQ(station.state.ScatterLocator, "Io91Wm");
    EXPECT_EQ(station.state.ScatterLat, lat);
    EXPECT_EQ(station.state.ScatterLon, lon);
    EXPECT_EQ(station.state.ScatterHint, "51.5208/359.8750");
}

TEST_F(LocatorTest, WrongLengthKeepsThePreviousPoint)
{
    station.state.ScatterLocator = "JN5";
    QTHLocatorUmrechnen(station);
    EXPECT_EQ(window.status[0], kLocatorError);
    EXPECT_EQ(station.state.ScatterLat, 0);
    EXPECT_EQ(station.state.ScatterLon, 0);
    EXPECT_TRUE(station.state.ScatterHint.empty());
    EXPECT_FALSE(window.hints.count(Field::Edit6));

    Type("IO91WM");
    window.status[0].clear();
    station.state.ScatterLocator = "";
    QTHLocatorUmrechnen(station);
    EXPECT_EQ(window.status[0], kLocatorError);
    EXPECT_NEAR(station.state.ScatterLon, 359.875, 1e-9);
    EXPECT_EQ(station.state.ScatterHint, "51.5208/359.8750");
    EXPECT_EQ(window.hints[Field::Edit6], "51.5208/359.8750");
}

} // namespace
