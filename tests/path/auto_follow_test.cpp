// Auto-follow through the whole poll: a receiver's aircraft.json read by real
// curl from a file, the choice made as typing its number and Enter would.
#include "auto_follow.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_window.h"
#include "feed_answer_source.h"
#include "poll.h"
#include "polling_control.h"
#include "readsb_answers.h"
#include "station.h"
#include "track_follower.h"

namespace {

const std::string kCruise = "36089"; // feet: 11000 m
const std::string kLow = "3000";

// Own station near Munich, the DX in Berlin (JO62QM), about 530 km north.
// BAW2 crosses the middle of the path and stays seen from both ends for
// long; AFL1 flies back towards the own station and soon drops below the
// DX's horizon; CSA3 is low near the own station, seen from there only.
ReadsbAircraft Crossing() { return Airliner("400001", "BAW2    ", "50.1", "12.0", kCruise).Set("track", "105"); }
ReadsbAircraft Leaving() { return Airliner("400002", "AFL1    ", "50.3", "12.2", kCruise).Set("track", "200"); }
ReadsbAircraft OwnEndOnly() { return Airliner("400003", "CSA3    ", "48.2", "11.1", kLow).Set("track", "270"); }
// Better than BAW2: it comes from 100 km west of the path and crosses it.
ReadsbAircraft Better() { return Airliner("400004", "KLM4    ", "50.2", "10.6", kCruise).Set("track", "100"); }

double Now() { return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }

class AutoFollow : public ::testing::Test {
protected:
    AutoFollow() : station(window)
    {
        station.source = &source;
        StationState& st = station.state;
        st.QthLat = 48.0;
        st.QthLon = 11.0;
        st.QthAlt = 500;
        st.ScatterLat = 50.0;
        st.ScatterLon = 12.0;
        st.ScatterRadius = 3;
        st.QueryBase = "file://" + dir.filePath("aircraft.json").toStdString();
        station.fetchTimeoutMs = 20000;
        watch.Configure({"JO62QM", "40", "0.0", "0", "1"});
    }

    void Answer(const std::vector<ReadsbAircraft>& aircraft)
    {
        const std::string json = ReadsbAnswer(Now(), aircraft);
        QFile file(dir.filePath("aircraft.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(json.data(), static_cast<qint64>(json.size())), static_cast<qint64>(json.size()));
    }

    // The timer's poll, then auto-follow, as the windows run them.
    std::optional<std::int32_t> TimerPoll()
    {
        RunPoll(station);
        return AutoFollowAfterPoll(station, watch, Now());
    }

    std::string Published() const { return station.state.DdeValue.str(); }
    std::string Followed() const { return station.state.TrackCall.str(); }

    QTemporaryDir dir;
    FakeWindow window;
    FeedAnswerSource source;
    Station station;
    PathWatch watch;
};

TEST_F(AutoFollow, ChoosesTheBestWhenNothingIsFollowedThenKeepsIt)
{
    Answer({Leaving(), OwnEndOnly(), Crossing()});
    Memo1Click(station); // switch on: one poll
    ASSERT_TRUE(station.state.Running);
    EXPECT_EQ(station.state.TrackNr, 0);
    const auto chosen = AutoFollowAfterPoll(station, watch, Now());
    ASSERT_TRUE(chosen.has_value());
    // BAW2 is the third line; the choice went through the track-number field.
    EXPECT_EQ(*chosen, 3);
    EXPECT_EQ(window.FieldText(Field::Edit7), "3");
    EXPECT_EQ(Followed(), "BAW2");
    EXPECT_EQ(Published().rfind("BAW2/", 0), 0u) << Published();
    // The watch holds the figures of the poll the choice made.
    ASSERT_FALSE(watch.Ranked().empty());
    EXPECT_EQ(watch.Ranked().front().aircraft.callSign, "BAW2");

    // Still seen from both ends: nothing changes, even when a better one comes.
    Answer({Leaving(), OwnEndOnly(), Crossing(), Better()});
    EXPECT_FALSE(TimerPoll().has_value());
    ASSERT_EQ(watch.Ranked().front().aircraft.callSign, "KLM4");
    EXPECT_EQ(Followed(), "BAW2");
    EXPECT_EQ(Published().rfind("BAW2/", 0), 0u) << Published();
}

TEST_F(AutoFollow, TheFollowedLeavingCommonViewOrTheListGivesTheNextBest)
{
    Answer({Leaving(), Crossing()});
    Memo1Click(station);
    ASSERT_EQ(AutoFollowAfterPoll(station, watch, Now()), 2);
    ASSERT_EQ(Followed(), "BAW2");

    // BAW2 descends near the own station: seen from there only.
    Answer({Leaving(), Airliner("400001", "BAW2    ", "48.3", "11.2", kLow)});
    EXPECT_EQ(TimerPoll(), 1);
    EXPECT_EQ(Followed(), "AFL1");
    EXPECT_EQ(Published().rfind("AFL1/", 0), 0u) << Published();

    // AFL1 is no longer listed: BAW2's return makes it the best again.
    Answer({OwnEndOnly(), Crossing()});
    EXPECT_EQ(TimerPoll(), 2);
    EXPECT_EQ(Followed(), "BAW2");
}

TEST_F(AutoFollow, NothingSeenFromBothEndsKeepsTodaysBehaviour)
{
    Answer({Crossing()});
    Memo1Click(station);
    ASSERT_EQ(AutoFollowAfterPoll(station, watch, Now()), 1);

    // BAW2 gone, only an aircraft near the own station: no choice, and the
    // follower publishes the reset value as it always has.
    Answer({OwnEndOnly()});
    EXPECT_FALSE(TimerPoll().has_value());
    EXPECT_TRUE(watch.Ranked().empty());
    EXPECT_EQ(Followed(), "BAW2");
    EXPECT_EQ(Published(), kResetValue);
}

// With PathRank=margin auto-follow takes the ranking's first by margin: a
// heavy that leaves soon before a light that stays long. The same answer by
// time in common view gives BAW2 (ChoosesTheBestWhenNothingIsFollowed...).
TEST_F(AutoFollow, ChoosesByMarginWhenTheOrderSaysSo)
{
    Answer({Leaving().Set("category", "\"A5\""), OwnEndOnly(), Crossing().Set("category", "\"A1\"")});
    BudgetSettings budget;
    budget.pathRank = "margin";
    watch.Configure({"JO62QM", "40", "0.0", "144.3", "1"});
    watch.ConfigureBudget(budget);
    Memo1Click(station);
    ASSERT_EQ(AutoFollowAfterPoll(station, watch, Now()), 1);
    EXPECT_EQ(Followed(), "AFL1");
    ASSERT_EQ(watch.Ranked().size(), 2u);
    EXPECT_GT(watch.Ranked()[0].figures.link->marginDb, watch.Ranked()[1].figures.link->marginDb + 10);
    EXPECT_GT(*watch.Ranked()[1].figures.commonViewSeconds, *watch.Ranked()[0].figures.commonViewSeconds);
}

TEST_F(AutoFollow, ActsOnlyWhenOnAndPolling)
{
    Answer({Leaving(), Crossing()});
    watch.Configure({"JO62QM", "40", "0.0", "0", "0"});
    Memo1Click(station);
    EXPECT_FALSE(AutoFollowAfterPoll(station, watch, Now()).has_value());
    EXPECT_EQ(station.state.TrackNr, 0);
    ASSERT_EQ(watch.Ranked().size(), 2u); // the path itself is on

    // On, but data requests are off: no poll to choose through.
    watch.Configure({"JO62QM", "40", "0.0", "0", "1"});
    Memo1Click(station);
    ASSERT_FALSE(station.state.Running);
    EXPECT_FALSE(AutoFollowAfterPoll(station, watch, Now()).has_value());
    EXPECT_EQ(station.state.TrackNr, 0);

    // An unusable key turns auto-follow off with the path.
    watch.Configure({"JO62QM", "40", "0.0", "x", "1"});
    Memo1Click(station);
    EXPECT_FALSE(AutoFollowAfterPoll(station, watch, Now()).has_value());
    EXPECT_FALSE(watch.On());
}

} // namespace
