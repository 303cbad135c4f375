// The Path window's texts, the same on both programs.
#include "path_text.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

// Each figure sits just off a rounding step: 123.44 shows as 123.4, 5.66 as 5.7, -1234.4 as -1234,
// -0.254 as -0.25, and 750.2 s as 12:30. The link's -12.04 shows as S/N -12.0 and its 8.96 as
// margin 9.0.
PathRow Row()
{
    PathRow row;
    row.aircraft.number = 3;
    row.aircraft.callSign = "DLH4AB";
    row.aircraft.azimuth = 123.44;
    row.aircraft.elevation = 5.66;
    row.figures.dx.elevation = 3.21;
    row.figures.seenFromBoth = true;
    row.figures.crossTrackKm = 12.34;
    row.figures.crossing = Crossing::Ahead;
    row.figures.crossingSeconds = 245.9;
    row.figures.commonViewSeconds = 750.2;
    row.figures.dopplerHz = -1234.4;
    row.figures.dopplerRateHzPerS = -0.254;
    row.figures.link = LinkFigures{-180.0, -12.04, 8.96, true};
    return row;
}

// Seconds are truncated, not rounded: 59.99 gives 0:59 and 245.9 gives 4:05. From 3600 s an hours
// field appears, so 3723 gives 1:02:03; negative times show as 0:00.
TEST(PathText, Durations)
{
    const struct {
        double seconds;
        const char* text;
    } cases[] = {{0, "0:00"}, {59.99, "0:59"}, {245.9, "4:05"}, {3599, "59:59"}, {3723, "1:02:03"}, {-5, "0:00"}};
    for (const auto& c : cases)
        EXPECT_EQ(PathDurationText(c.seconds), c.text) << c.seconds;
}

TEST(PathText, ARowsCellsAndItsSentence)
{
    // True asks for the Doppler, Doppler-rate and S/N cells; the cases below show them empty when
    // it is false.
    const PathRowText t = PathRowTextOf(Row(), true);
    EXPECT_EQ(t.callSign, "DLH4AB");
    EXPECT_EQ(t.azimuth, "123.4\xc2\xb0");
    EXPECT_EQ(t.elevation, "5.7\xc2\xb0");
    EXPECT_EQ(t.dxElevation, "3.2\xc2\xb0");
    EXPECT_EQ(t.crossTrack, "12.3 R");
    EXPECT_EQ(t.crossing, "in 4:05");
    EXPECT_EQ(t.commonView, "12:30");
    EXPECT_EQ(t.doppler, "-1234 Hz");
    EXPECT_EQ(t.dopplerRate, "-0.25 Hz/s");
    EXPECT_EQ(t.snr, "-12.0 dB");
    // The sentence writes units as words and gives the margin, which has no cell here. Its
    // negative numbers use an escaped sign where the cells use a plain hyphen.
    EXPECT_EQ(t.spoken, "DLH4AB: azimuth 123.4\xc2\xb0, elevation 5.7\xc2\xb0, DX elevation 3.2\xc2\xb0, 12.3 km right of "
                        "the path, crosses the path in 4 min 05 s, 12 min 30 s left in common view, Doppler "
                        "\xe2\x88\x92" "1234 Hz, Doppler rate \xe2\x88\x92" "0.25 Hz per second, S/N "
                        "\xe2\x88\x92" "12.0 dB, margin 9.0 dB");
}

// Each case changes one figure of the full row, then checks one cell, reached through a member
// pointer, and one piece of the sentence. Examples: -0.04 km still reads "L" at 0.0; 0.4 s to the
// crossing reads "now"; 87.5 Hz rounds to +88; -0.001 Hz/s and an S/N of -0.04 lose their minus
// sign at zero; the sentence gives 3723 s as "1 h 02 min".
TEST(PathText, TheCellsOfEveryCase)
{
    const struct {
        const char* what;
        void (*change)(PathRow&);
        bool withDoppler;
        std::string PathRowText::*cell;
        const char* text;
        const char* inSentence;
    } cases[] = {
        {"left of the path", [](PathRow& r) { r.figures.crossTrackKm = -0.04; }, true, &PathRowText::crossTrack,
         "0.0 L", "0.0 km left of the path"},
        {"on the path now", [](PathRow& r) { r.figures.crossingSeconds = 0.4; }, true, &PathRowText::crossing, "now",
         "crossing the path now"},
        {"moving away", [](PathRow& r) { r.figures.crossing = Crossing::MovingAway; }, true, &PathRowText::crossing,
         "moving away", "moving away from the path"},
        {"no motion",
         [](PathRow& r) {
             // A row without motion also has no time or Doppler, and the sentence then joins the
             // two unknowns in one phrase.
             r.figures.crossing = Crossing::NoMotion;
             r.figures.commonViewSeconds.reset();
             r.figures.dopplerHz.reset();
             r.figures.dopplerRateHzPerS.reset();
         },
         true, &PathRowText::crossing, "\xe2\x80\x93", "motion unknown, time in common view unknown"},
        {"no motion: no Doppler",
         [](PathRow& r) {
             r.figures.dopplerHz.reset();
             r.figures.dopplerRateHzPerS.reset();
         },
         true, &PathRowText::doppler, "\xe2\x80\x93", "left in common view"},
        {"beyond the horizon", [](PathRow& r) { r.figures.commonViewSeconds = kPathHorizonSeconds; }, true,
         &PathRowText::commonView, "over 2 h", "over 2 h left in common view"},
        {"an hour and more", [](PathRow& r) { r.figures.commonViewSeconds = 3723; }, true, &PathRowText::commonView,
         "1:02:03", "1 h 02 min left in common view"},
        {"approaching: a positive shift", [](PathRow& r) { r.figures.dopplerHz = 87.5; }, true,
         &PathRowText::doppler, "+88 Hz", "Doppler +88 Hz"},
        {"no frequency: no Doppler", [](PathRow&) {}, false, &PathRowText::doppler, "", "in common view"},
        {"no frequency: no Doppler rate", [](PathRow&) {}, false, &PathRowText::dopplerRate, "", "in common view"},
        {"no frequency: no S/N", [](PathRow&) {}, false, &PathRowText::snr, "", "in common view"},
        {"a rising Doppler", [](PathRow& r) { r.figures.dopplerRateHzPerS = 12.345; }, true,
         &PathRowText::dopplerRate, "+12.35 Hz/s", "Doppler rate +12.35 Hz per second"},
        {"a steady Doppler", [](PathRow& r) { r.figures.dopplerRateHzPerS = -0.001; }, true,
         &PathRowText::dopplerRate, "0.00 Hz/s", "Doppler rate 0.00 Hz per second"},
        {"no motion: no Doppler rate", [](PathRow& r) { r.figures.dopplerRateHzPerS.reset(); }, true,
         &PathRowText::dopplerRate, "\xe2\x80\x93", "S/N"},
        {"size unknown", [](PathRow& r) { r.figures.link = LinkFigures{-170, 3.25, -17.75, false}; }, true,
         &PathRowText::snr, "3.3 dB, size unknown", "S/N 3.3 dB, margin \xe2\x88\x92" "17.8 dB, size unknown"},
        {"S/N just below zero", [](PathRow& r) { r.figures.link = LinkFigures{-170, -0.04, 0.02, true}; }, true,
         &PathRowText::snr, "0.0 dB", "S/N 0.0 dB, margin 0.0 dB"},
        {"budget off", [](PathRow& r) { r.figures.link.reset(); }, true, &PathRowText::snr, "\xe2\x80\x93",
         "Doppler rate"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PathRow row = Row();
        c.change(row);
        const PathRowText t = PathRowTextOf(row, c.withDoppler);
        // Reads whichever cell the case's member pointer names.
        EXPECT_EQ(t.*c.cell, c.text);
        EXPECT_NE(t.spoken.find(c.inSentence), std::string::npos) << t.spoken;
        // Checked for every case: a part that is switched off, or whose figure is absent, must not
        // appear in the sentence at all.
        if (!c.withDoppler || !row.figures.dopplerHz) {
            EXPECT_EQ(t.spoken.find("Doppler "), std::string::npos) << t.spoken;
        }
        if (!c.withDoppler || !row.figures.link) {
            EXPECT_EQ(t.spoken.find("S/N"), std::string::npos) << t.spoken;
        }
        if (!c.withDoppler || !row.figures.dopplerRateHzPerS) {
            EXPECT_EQ(t.spoken.find("Doppler rate"), std::string::npos) << t.spoken;
        }
    }
}

// Every number's text is safe for any double: no overflow in the rounding
// (llround of 1e99 negated is undefined), and a figure that cannot be a real
// one is shown as none rather than as 15 digits.
TEST(PathText, AnyDoubleGivesABoundedText)
{
    constexpr double kInf = std::numeric_limits<double>::infinity();
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    const std::string dash = "\xe2\x80\x93";
    for (const double seconds : {kInf, -kInf, kNaN})
        EXPECT_EQ(PathDurationText(seconds), dash) << seconds;
    // 277777777:46:40 is exactly 1e12 seconds, so larger durations show as that bound.
    EXPECT_EQ(PathDurationText(1e300), "277777777:46:40");
    EXPECT_EQ(PathDurationText(-1e300), "0:00");

    const struct {
        double value;
        const char* doppler; // the cell
        const char* spoken;  // the sentence's end
    } shifts[] = {
        {1e99, "\xe2\x80\x93", ", Doppler unknown"},
        {-1e99, "\xe2\x80\x93", ", Doppler unknown"},
        {1e17, "\xe2\x80\x93", ", Doppler unknown"},
        {kInf, "\xe2\x80\x93", ", Doppler unknown"},
        {-kInf, "\xe2\x80\x93", ", Doppler unknown"},
        {kNaN, "\xe2\x80\x93", ", Doppler unknown"},
        {-9.9e8, "-990000000 Hz", ", Doppler \xe2\x88\x92" "990000000 Hz"},
        {-0.4, "0 Hz", ", Doppler 0 Hz"},
    };
    // Shifts of 1e17 Hz or more, and non-finite ones, read as unknown, while -9.9e8 Hz is still
    // printed in full; -0.4 Hz rounds to an unsigned 0.
    for (const auto& shift : shifts) {
        SCOPED_TRACE(shift.value);
        PathRow row = Row();
        row.figures.dopplerHz = shift.value;
        const PathRowText t = PathRowTextOf(row, true);
        EXPECT_EQ(t.doppler, shift.doppler);
        EXPECT_TRUE(t.spoken.ends_with(shift.spoken)) << t.spoken;
    }

    // Non-finite times with Doppler off give dashes, and the sentence reads the same as for a row
    // without motion.
    for (const double seconds : {kInf, -kInf, kNaN}) {
        SCOPED_TRACE(seconds);
        PathRow row = Row();
        row.figures.crossingSeconds = seconds;
        row.figures.commonViewSeconds = kNaN;
        const PathRowText t = PathRowTextOf(row, false);
        EXPECT_EQ(t.crossing, dash);
        EXPECT_EQ(t.commonView, dash);
        EXPECT_NE(t.spoken.find("motion unknown, time in common view unknown"), std::string::npos) << t.spoken;
    }
}

} // namespace
