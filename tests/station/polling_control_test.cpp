/*
 * Tests the switch, Enter and double-click handlers of the polling control against a local
 * HttpFixture serving four aircraft. RecordingWindow logs poll starts (read from SetRawText),
 * timer switches, status panel texts and DDE item texts in call order, so tests can check the
 * order of steps as well as their results. Memo1Click switches polling on or off. Edit7KeyPress
 * acts only on Enter, to choose a track or stop, and Memo2DblClick copies a line number into the
 * field. The fixture places the observer and scatter box and starts the field at '0'.
 */
#include "polling_control.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "fake_window.h"
#include "http_fixture.h"
#include "state_vectors.h"
#include "track_follower.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

namespace {

constexpr const char* kPath = "/api/states/all";

// Notes the calls whose order matters: when a poll starts, when the timer is
// switched, what the panels and the DDE item are given.
class RecordingWindow : public FakeWindow {
public:
    std::vector<std::string> events;
    bool failAppends = false;

    // Every poll sets the raw text, so 'poll' in events marks the moment a poll began.
    void SetRawText(const std::string& text) override
    {
        FakeWindow::SetRawText(text);
        events.push_back("poll");
    }
    void AppendTrackLine(const std::string& line) override
    {
        // With failAppends set, the first track line throws; the failure tests use this to make a
        // poll fail part way.
        if (failAppends)
            throw std::runtime_error("no room");
        FakeWindow::AppendTrackLine(line);
    }
    void SetTimerEnabled(bool enabled) override
    {
        FakeWindow::SetTimerEnabled(enabled);
        events.push_back(enabled ? "timer on" : "timer off");
    }
    void SetStatusText(int panel, const std::string& text) override
    {
        FakeWindow::SetStatusText(panel, text);
        events.push_back("panel" + std::to_string(panel) + " " + text);
    }
    void SetDdeItemText(const std::string& text) override
    {
        FakeWindow::SetDdeItemText(text);
        events.push_back("dde " + text);
    }
};

std::vector<StateVector> FourAircraft()
{
    std::vector<StateVector> vectors(4);
    const char* calls[] = {"AAA111  ", "BBB222  ", "CCC333  ", "LONGCALL99"};
    for (std::size_t i = 0; i < vectors.size(); ++i) {
        vectors[i].icao24 = "4b18" + std::to_string(10 + i);
        vectors[i].callSign = std::string(calls[i]);
    }
    return vectors;
}

class PollingControl : public ::testing::Test {
protected:
    PollingControl()
    {
        // The answer is served for the whole test; a test may replace it by serving kPath again.
        server.Serve(kPath, {AnswerJson(FourAircraft())});
        StationState& st = station.state;
        st.QueryBase = server.BaseUrl() + kPath + "?";
        st.QthLat = 46;
        st.QthLon = 11;
        st.QthAlt = 650;
        st.ScatterLat = 46.729167;
        st.ScatterLon = 11.625;
        st.ScatterRadius = 0.7;
        // A 10 s fetch bound, far above what an answer from the local fixture needs.
        station.fetchTimeoutMs = 10000;
        // The field starts at '0', the same text switching off writes back.
        window.fields[Field::Edit7] = "0";
    }

    // Switches on and forgets what that did, for tests that start "on".
    void SwitchedOn()
    {
        // The first click switches polling on and polls at once, giving the four track lines.
        Memo1Click(station);
        ASSERT_TRUE(station.state.Running);
        ASSERT_EQ(window.tracks.size(), 4u);
        // After clearing, events holds only what the test's own steps record.
        window.events.clear();
    }

    void PressEnterWith(const std::string& text)
    {
        window.fields[Field::Edit7] = text;
        // 13 is the carriage-return key code; OtherKeysDoNothing shows that line feed and other
        // keys are ignored.
        Edit7KeyPress(station, 13);
    }

    HttpFixture server;
    RecordingWindow window;
    // Declared after window and built on it, so the window exists first.
    Station station{window};
};

TEST_F(PollingControl, SwitchOnPollsOnceThenStartsTheTimer)
{
    Memo1Click(station);

    EXPECT_TRUE(station.state.Running);
    EXPECT_EQ(window.caption, kCaptionOn);
    EXPECT_EQ(window.rawListHint, kHintStop);
    EXPECT_FALSE(window.inputsEnabled);
    // The query line, four vectors and the empty line after the last.
    EXPECT_EQ(window.raw.size(), 6u);
    EXPECT_EQ(window.tracks.size(), 4u);
    // The poll runs before the timer is switched on.
    EXPECT_THAT(window.events, ElementsAre("poll", "timer on"));
    EXPECT_EQ(server.Targets().size(), 1u);
}

TEST_F(PollingControl, SwitchOffStopsWithoutTouchingThePublishedValue)
{
    // A track is chosen before switching on, so switch-off can be checked against a value already
    // published.
    station.state.TrackNr = 3;
    station.state.TrackCall = "CCC333";
    Memo1Click(station);
    const std::vector<std::string> published = window.ddeItemTexts;
    const std::string panel0 = window.status[0];
    const std::string panel1 = window.status[1];
    // Text typed without Enter is discarded: switching off writes '0' back.
    window.fields[Field::Edit7] = "3";

    Memo1Click(station);

    EXPECT_FALSE(station.state.Running);
    EXPECT_EQ(window.caption, kCaptionOff);
    EXPECT_TRUE(window.inputsEnabled);
    EXPECT_EQ(window.rawListHint, kHintStart);
    EXPECT_FALSE(window.timerEnabled);
    EXPECT_EQ(window.fields[Field::Edit7], "0");
    // Switching off publishes nothing new and leaves both panels as the poll left them.
    EXPECT_EQ(window.ddeItemTexts, published);
    EXPECT_EQ(window.status[0], panel0);
    EXPECT_EQ(window.status[1], panel1);
    EXPECT_EQ(station.state.TrackNr, 3);
    EXPECT_EQ(station.state.TrackCall, "CCC333");
    // Still one target: switching off does not poll.
    EXPECT_EQ(server.Targets().size(), 1u);
}

TEST_F(PollingControl, ChoosingRestartsTheTimerBeforeItsPoll)
{
    SwitchedOn();

    PressEnterWith("3");

    // Nine events in order: stop the timer, clear panel 0, show the call sign with dashes in panel
    // 1, publish the reset value, restart the timer and poll. The follower's three writes come
    // last.
    ASSERT_EQ(window.events.size(), 9u);
    EXPECT_THAT(std::vector<std::string>(window.events.begin(), window.events.begin() + 6),
                ElementsAre("timer off", "panel0 ", "panel1 CCC333/---/---/---", "dde ---/---/---/---",
                            "timer on", "poll"));
    EXPECT_THAT(window.events[6], StartsWith("panel0 CCC333:   Az="));
    EXPECT_THAT(window.events[7], StartsWith("panel1 DDE= CCC333/"));
    EXPECT_THAT(window.events[8], StartsWith("dde CCC333/"));
    EXPECT_EQ(window.status[0], window.tracks[2].substr(3));
    EXPECT_TRUE(station.state.Running);
    EXPECT_TRUE(window.timerEnabled);
}

// accepted tells whether polling stays on, and trackNr is what TrackNr must hold afterwards, even
// for rejected text.
struct EnterCase {
    const char* name;
    const char* text;
    bool accepted;
    std::int32_t trackNr;
    const char* trackCall; // after the Enter; "OLD" is the earlier choice
    const char* published; // the item's text at the end; "" for a found track
    const char* trackAddress; // taken from the chosen line's record; "" for none
};

void PrintTo(const EnterCase& c, std::ostream* os) { *os << c.name; }

class EnterWhileOn : public PollingControl, public ::testing::WithParamInterface<EnterCase> {};

TEST_P(EnterWhileOn, ChoosesOrStops)
{
    const EnterCase& c = GetParam();
    // An earlier choice, so rejected rows can show it kept and accepted rows show it replaced.
    station.state.TrackCall = "OLD";
    station.state.TrackAddress = "0ld0ld";
    SwitchedOn();
    window.status[0] = "before0";
    window.status[1] = "before1";

    PressEnterWith(c.text);

    StationState& st = station.state;
    EXPECT_EQ(st.TrackNr, c.trackNr);
    EXPECT_EQ(st.TrackCall, c.trackCall);
    EXPECT_EQ(st.TrackAddress, c.trackAddress);
    // An empty published string means the follower found the track; its text depends on the
    // geometry, so only the call-sign prefix is checked.
    if (c.published[0] != '\0')
        EXPECT_EQ(window.ddeItemTexts.back(), c.published);
    else
        EXPECT_THAT(window.ddeItemTexts.back(), StartsWith(std::string(c.trackCall) + "/"));
    // DdeValue always matches the last text given to the DDE item.
    EXPECT_EQ(st.DdeValue, window.ddeItemTexts.back());
    if (c.accepted) {
        EXPECT_TRUE(st.Running);
        EXPECT_EQ(window.caption, kCaptionOn);
        EXPECT_TRUE(window.timerEnabled);
        EXPECT_EQ(window.fields[Field::Edit7], c.text);
        // Two targets: the switch-on poll and the one the Enter starts.
        EXPECT_EQ(server.Targets().size(), 2u);
        // The dashed placeholder for the new call sign is shown exactly once, before the poll.
        EXPECT_EQ(std::count(window.events.begin(), window.events.end(),
                             "panel1 " + std::string(c.trackCall) + "/---/---/---"), 1);
        EXPECT_EQ(window.status[1], "DDE= " + st.DdeValue.str());
    } else {
        EXPECT_FALSE(st.Running);
        EXPECT_EQ(window.caption, kCaptionOff);
        EXPECT_TRUE(window.inputsEnabled);
        EXPECT_EQ(window.rawListHint, kHintStart);
        EXPECT_FALSE(window.timerEnabled);
        EXPECT_EQ(window.fields[Field::Edit7], "0");
        EXPECT_EQ(window.status[0], "before0");
        EXPECT_EQ(window.status[1], "before1");
        // A rejected entry switches off with only the timer stop and the reset publication; the
        // panels keep their earlier text.
        EXPECT_THAT(window.events, ElementsAre("timer off", "dde ---/---/---/---"));
        EXPECT_EQ(server.Targets().size(), 1u);
    }
}

// Accepted rows take a leading blank, a plus sign and a '$' hexadecimal prefix. Numbers beyond the
// list, or whose call sign cannot match again, stay on but publish kResetValue. Rejected rows are
// zero, negatives, non-numbers and digits followed by letters. TrackNr then holds 12 for '12x' and
// 999999999 for the overlong number.
INSTANTIATE_TEST_SUITE_P(
    Table, EnterWhileOn,
    ::testing::Values(
        EnterCase{"Three", "3", true, 3, "CCC333", "", "4b1812"},
        EnterCase{"LeadingBlank", " 2", true, 2, "BBB222", "", "4b1811"},
        EnterCase{"PlusSign", "+2", true, 2, "BBB222", "", "4b1811"},
        EnterCase{"Hexadecimal", "$3", true, 3, "CCC333", "", "4b1812"},
        // Nine characters of call sign, eight kept: it never matches again.
        EnterCase{"LongCallSign", "4", true, 4, "LONGCALL", kResetValue, ""},
        EnterCase{"BeyondTheList", "9", true, 9, "", kResetValue, ""},
        EnterCase{"Zero", "0", false, 0, "OLD", kResetValue, ""},
        EnterCase{"Negative", "-1", false, -1, "OLD", kResetValue, ""},
        EnterCase{"Letters", "abc", false, 0, "OLD", kResetValue, ""},
        EnterCase{"Empty", "", false, 0, "OLD", kResetValue, ""},
        EnterCase{"DigitsThenLetter", "12x", false, 12, "OLD", kResetValue, ""},
        EnterCase{"LoneLetter", "q", false, 0, "OLD", kResetValue, ""},
        EnterCase{"TooLarge", "99999999999", false, 999999999, "OLD", kResetValue, ""}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(PollingControl, EnterWhileOffOnlySetsTheCaption)
{
    // With polling off, Enter only replaces the caption with kCaptionOff; TrackNr, the field and
    // the server are untouched.
    window.caption = "Avistrel   [tarvok]";
    PressEnterWith("3");

    EXPECT_EQ(window.caption, kCaptionOff);
    EXPECT_EQ(station.state.TrackNr, 0);
    EXPECT_THAT(window.events, IsEmpty());
    EXPECT_EQ(window.fields[Field::Edit7], "3");
    EXPECT_THAT(server.Targets(), IsEmpty());
}

TEST_F(PollingControl, OtherKeysDoNothing)
{
    SwitchedOn();
    window.caption = "unchanged";
    window.fields[Field::Edit7] = "3";

    // Only key code 13 acts; a digit, a letter, line feed, escape and a zero byte change nothing.
    for (const char key : {'3', 'a', '\n', '\x1b', '\0'})
        Edit7KeyPress(station, key);

    EXPECT_EQ(window.caption, "unchanged");
    EXPECT_EQ(station.state.TrackNr, 0);
    EXPECT_THAT(window.events, IsEmpty());
}

TEST_F(PollingControl, TheChoiceOutlivesSwitchingOffAndOn)
{
    SwitchedOn();
    PressEnterWith("3");
    Memo1Click(station);
    ASSERT_EQ(window.fields[Field::Edit7], "0");
    server.Serve(kPath, {AnswerJson({FourAircraft()[2]})}); // now the only one
    window.ddeItemTexts.clear();

    Memo1Click(station);

    ASSERT_EQ(window.tracks.size(), 1u);
    // CCC333 is still published although its number no longer matches, so the follower found it by
    // its call sign.
    EXPECT_THAT(window.ddeItemTexts, ElementsAre(StartsWith("CCC333/")));
    EXPECT_EQ(window.status[0], window.tracks[0].substr(3));
}

TEST_F(PollingControl, DoubleClickPutsTheLineNumberIntoTheField)
{
    // Both running states are tried: the double-click never starts, stops or chooses.
    for (const bool on : {false, true}) {
        station.state.Running = on;
        window.focused = Field::Edit1;
        Memo2DblClick(station, 3);
        EXPECT_EQ(window.fields[Field::Edit7], "3");
        EXPECT_EQ(window.focused, Field::Edit7);
        EXPECT_EQ(station.state.Running, on);
        EXPECT_EQ(station.state.TrackNr, 0);
    }
}

TEST_F(PollingControl, AFailedPollIsShownAndPollingGoesOn)
{
    window.failAppends = true;

    Memo1Click(station);

    EXPECT_TRUE(station.state.Running);
    // The status panel shows kPollError followed by the exception's message.
    EXPECT_EQ(window.status[0], std::string(kPollError) + " no room");
    // The timer stays on after a failed first poll.
    EXPECT_TRUE(window.timerEnabled);
    EXPECT_FALSE(station.pollInProgress);

    // The next tick polls again; once the cause is gone it succeeds.
    window.failAppends = false;
    window.status[0].clear();
    // RunPoll is called as the next timer tick would call it.
    RunPoll(station);
    EXPECT_EQ(window.tracks.size(), 4u);
    // With no track chosen, a successful poll leaves panel 0 empty.
    EXPECT_EQ(window.status[0], "");
    EXPECT_EQ(server.Targets().size(), 2u);
}

TEST_F(PollingControl, AFailedPollOfATrackChoiceKeepsTheTimer)
{
    SwitchedOn();
    window.failAppends = true;

    // The choice's poll fails at its first track line, yet polling and the timer must stay on.
    PressEnterWith("2");

    EXPECT_TRUE(station.state.Running);
    EXPECT_TRUE(window.timerEnabled);
    EXPECT_EQ(window.status[0], std::string(kPollError) + " no room");
}

} // namespace
