#include "number_fields.h"

#include <gtest/gtest.h>

#include <string>

#include "fake_window.h"

namespace {

struct FieldCase {
    Field field;
    std::string text;
    double StationState::*member;
    double expected;
};

// Each number field stores its parsed text, a failed parse included, and
// touches nothing else.
TEST(NumberFields, StoreTheValueWhateverTheParse)
{
    const FieldCase cases[] = {
        {Field::Edit1, "46.5", &StationState::QthLat, 46.5},
        {Field::Edit1, "46,5", &StationState::QthLat, 46},
        {Field::Edit2, "  -11.25", &StationState::QthLon, -11.25},
        {Field::Edit2, "", &StationState::QthLon, 0},
        {Field::Edit3, "0.7", &StationState::ScatterRadius, 0.7},
        {Field::Edit3, "1.5e1", &StationState::ScatterRadius, 15},
        {Field::Edit4, "-", &StationState::QthAlt, 0},
        {Field::Edit4, "123456.500", &StationState::QthAlt, 123456.5},
        {Field::Edit4, "12345678901234", &StationState::QthAlt, 12345678901234.0}, // no bound on length
    };
    double StationState::*const all[] = {&StationState::QthLat, &StationState::QthLon,
                                         &StationState::QthAlt, &StationState::ScatterRadius};
    for (const FieldCase& c : cases) {
        SCOPED_TRACE("[" + c.text + "]");
        FakeWindow window;
        Station station(window);
        for (auto member : all)
            station.state.*member = -999;
        FieldChanged(station, c.field, c.text);
        for (auto member : all)
            EXPECT_EQ(station.state.*member, member == c.member ? c.expected : -999);
        EXPECT_EQ(window.status[0], "");
    }
}

TEST(NumberFields, LocatorFieldConvertsAndTrackFieldHasNoHandler)
{
    FakeWindow window;
    Station station(window);
    FieldChanged(station, Field::Edit7, "12");
    FieldChanged(station, Field::Edit7, "jn56tr");
    EXPECT_EQ(station.state.TrackNr, 0);
    EXPECT_TRUE(station.state.ScatterLocator.empty());
    EXPECT_EQ(station.state.QthLat, 0);

    FieldChanged(station, Field::Edit6, "jn56tr");
    EXPECT_EQ(station.state.ScatterLocator, "jn56tr");
    EXPECT_EQ(station.state.ScatterHint, "46.7292/11.6250");
}

} // namespace
