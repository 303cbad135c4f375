#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "aim_rules.h"
#include "predict_options.h"
#include "rotator_address.h"
#include "rotator_options.h"
#include "rotctld_protocol.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// --- host:port --------------------------------------------------------------

struct AddressCase {
    const char* name;
    std::string text;
    std::string host;  // empty: refused
    int port;
    std::string error; // a part of the reason
};
void PrintTo(const AddressCase& c, std::ostream* os) { *os << c.name; }

class AddressTable : public ::testing::TestWithParam<AddressCase> {};

TEST_P(AddressTable, Parses)
{
    const AddressCase& c = GetParam();
    const RotatorAddress address = ParseRotatorAddress(c.text);
    if (c.host.empty()) {
        EXPECT_FALSE(address.ok());
        EXPECT_NE(address.error.find(c.error), std::string::npos) << address.error;
        return;
    }
    ASSERT_TRUE(address.ok()) << address.error;
    EXPECT_EQ(address.host, c.host);
    EXPECT_EQ(address.port, c.port);
    EXPECT_EQ(address.Shown(), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, AddressTable,
    ::testing::Values(AddressCase{"Localhost", "localhost:4533", "localhost", 4533, ""},
                      AddressCase{"IPv4", "192.168.1.20:1", "192.168.1.20", 1, ""},
                      AddressCase{"IPv6InBrackets", "[::1]:4533", "::1", 4533, ""},
                      AddressCase{"HighestPort", "rotor.local:65535", "rotor.local", 65535, ""},
                      AddressCase{"NoPort", "localhost", "", 0, "has no port"},
                      AddressCase{"EmptyPort", "localhost:", "", 0, "has no port"},
                      AddressCase{"IPv6NoPort", "[::1]", "", 0, "has no port"},
                      AddressCase{"IPv6Unclosed", "[::1:4533", "", 0, "lacks the \"]\""},
                      AddressCase{"IPv6WithoutBrackets", "::1:4533", "", 0, "goes in brackets"},
                      AddressCase{"NoHost", ":4533", "", 0, "has no host"},
                      AddressCase{"PortZero", "localhost:0", "", 0, "port 0 is outside 1..65535"},
                      AddressCase{"Port70000", "localhost:70000", "", 0, "port 70000 is outside 1..65535"},
                      AddressCase{"PortBeyondAnyInteger", "localhost:99999999999999999999", "", 0,
                                  "is outside 1..65535"},
                      AddressCase{"PortWithSign", "localhost:+4533", "", 0, "is not a number"},
                      AddressCase{"PortWithLetters", "localhost:45x3", "", 0, "is not a number"},
                      AddressCase{"BlankInHost", "my host:4533", "", 0, "characters no host name has"},
                      AddressCase{"BracketInsideBrackets", "[[::1]:4533", "", 0, "characters no host name has"},
                      AddressCase{"IPv6WithZone", "[fe80::1%eth0]:4533", "fe80::1%eth0", 4533, ""},
                      AddressCase{"IPv6WithIPv4Tail", "[::ffff:192.0.2.1]:4533", "::ffff:192.0.2.1", 4533, ""},
                      AddressCase{"NameEndingInADot", "rotor.example.:4533", "rotor.example.", 4533, ""},
                      // What the dialog once stored for an empty host field.
                      AddressCase{"NotIPv6", "[:14533]:4533", "", 0, "\":14533\" is not an IPv6 address"},
                      AddressCase{"EmptyPartInName", "rotor..local:4533", "", 0, "empty part between dots"},
                      AddressCase{"PunctuationInName", "rot#or:4533", "", 0, "characters no host name has"}),
    [](const auto& p) { return p.param.name; });

// The reasons the rotator dialog shows under its host field.
TEST(HostProblem, NamesWhatIsWrong)
{
    const struct {
        std::string host;
        std::string problem; // empty: usable
    } rows[] = {
        {"localhost", ""},
        {"192.168.1.20", ""},
        {"rotor-1.example.org", ""},
        {"::1", ""},
        {"::", ""},
        {"2001:db8:0:0:0:0:0:1", ""},
        {"2001:db8::192.0.2.1", ""},
        {"", "no host"},
        {"my host", "\"my host\" has characters no host name has"},
        {"rotor/1", "\"rotor/1\" has characters no host name has"},
        {"rot*r", "\"rot*r\" has characters no host name has"},
        {":14533", "\":14533\" is not an IPv6 address"},
        {"1:2:3:4:5:6:7", "\"1:2:3:4:5:6:7\" is not an IPv6 address"},
        {"1:2:3:4:5:6:7:8:9", "\"1:2:3:4:5:6:7:8:9\" is not an IPv6 address"},
        {"1::2::3", "\"1::2::3\" is not an IPv6 address"},
        {"12345::1", "\"12345::1\" is not an IPv6 address"},
        {"::g", "\"::g\" is not an IPv6 address"},
        {"::1.2.3.256", "\"::1.2.3.256\" is not an IPv6 address"},
        {".rotor", "\".rotor\" has an empty part between dots"},
        {"rotor..local", "\"rotor..local\" has an empty part between dots"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(HostProblem(row.host), row.problem) << row.host;
}

// --- limits -----------------------------------------------------------------

struct LimitCase {
    const char* name;
    double azimuth, elevation, minElevation;
    std::optional<Aim> expected;
};
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class LimitTable : public ::testing::TestWithParam<LimitCase> {};

TEST_P(LimitTable, Limits)
{
    const LimitCase& c = GetParam();
    const std::optional<Aim> aim = LimitAim(c.azimuth, c.elevation, AimLimits{c.minElevation, 1.0});
    ASSERT_EQ(aim.has_value(), c.expected.has_value());
    if (!aim)
        return;
    EXPECT_NEAR(aim->azimuth, c.expected->azimuth, 1e-9);
    EXPECT_NEAR(aim->elevation, c.expected->elevation, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LimitTable,
    ::testing::Values(LimitCase{"Unchanged", 123.4, 5.2, 0, Aim{123.4, 5.2}},
                      LimitCase{"BelowHorizonRaisedToZero", 80, -3.5, 0, Aim{80, 0}},
                      LimitCase{"RaisedToMinimum", 80, 2.5, 5, Aim{80, 5}},
                      LimitCase{"AboveMinimumKept", 80, 12.5, 5, Aim{80, 12.5}},
                      LimitCase{"MinimumAboveZenithStopsAtZenith", 80, 2, 120, Aim{80, 90}},
                      LimitCase{"PastZenith", 80, 95, 0, Aim{80, 90}},
                      LimitCase{"NegativeAzimuth", -10, 1, 0, Aim{350, 1}},
                      LimitCase{"TwoTurns", 725, 1, 0, Aim{5, 1}},
                      LimitCase{"RoundsUpToFullTurn", 359.999, 1, 0, Aim{0, 1}},
                      LimitCase{"RoundedToHundredths", 10.126, 1.004, 0, Aim{10.13, 1.0}},
                      LimitCase{"NaNAzimuth", kNaN, 1, 0, std::nullopt},
                      LimitCase{"InfiniteElevation", 10, std::numeric_limits<double>::infinity(), 0,
                                std::nullopt}),
    [](const auto& p) { return p.param.name; });

// --- step -------------------------------------------------------------------

struct StepCase {
    const char* name;
    std::optional<Aim> last;
    Aim next;
    double step;
    bool send;
};
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class StepTable : public ::testing::TestWithParam<StepCase> {};

TEST_P(StepTable, Decides)
{
    const StepCase& c = GetParam();
    EXPECT_EQ(WorthSending(c.last, c.next, c.step), c.send);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, StepTable,
    ::testing::Values(StepCase{"NothingSentYet", std::nullopt, Aim{1, 1}, 1.0, true},
                      StepCase{"AzimuthMovedAStep", Aim{10, 5}, Aim{11, 5}, 1.0, true},
                      StepCase{"AzimuthMovedLess", Aim{10, 5}, Aim{10.99, 5}, 1.0, false},
                      StepCase{"ElevationMovedAStep", Aim{10, 5}, Aim{10, 6}, 1.0, true},
                      StepCase{"ElevationMovedLess", Aim{10, 5}, Aim{10.5, 5.5}, 1.0, false},
                      StepCase{"AcrossNorthExactlyAStep", Aim{359.8, 5}, Aim{0.3, 5}, 0.5, true},
                      StepCase{"AcrossNorthLessThanAStep", Aim{359.8, 5}, Aim{0.3, 5}, 0.6, false},
                      StepCase{"AcrossNorthBackwards", Aim{0.3, 5}, Aim{359.8, 5}, 0.5, true},
                      StepCase{"OppositeSides", Aim{0, 5}, Aim{180, 5}, 10, true},
                      StepCase{"StepZeroSendsTheSameAgain", Aim{10, 5}, Aim{10, 5}, 0, true}),
    [](const auto& p) { return p.param.name; });

// --- Predict and PredictMaxSeconds -----------------------------------------

TEST(PredictOptions, ReadsTheKeysAndFallsBackToTheDefaults)
{
    const struct {
        const char* enabled;
        const char* maxSeconds;
        bool wantEnabled;
        double wantMax;
    } rows[] = {
        {"1", "30", true, 30},
        {"0", "30", false, 30},
        {" 0", "12.5", false, 12.5},
        {"2", "0", true, 0},
        {"", "", true, 30},         // written empty by hand
        {"off", "soon", true, 30},  // not numbers: the defaults
        {"1", "-5", true, 0},       // no extrapolation backwards
        {"1", "3600", true, kLongestPrediction},
        {"1", "1e400", true, 30},   // out of range for a double
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.enabled) + " / " + row.maxSeconds);
        const PredictOptions options = ReadPredictOptions(PredictSettings{row.enabled, row.maxSeconds});
        EXPECT_EQ(options.enabled, row.wantEnabled);
        EXPECT_DOUBLE_EQ(options.maxSeconds, row.wantMax);
    }
}

TEST(WrappedDifference, IsTheSmallerAngle)
{
    EXPECT_NEAR(WrappedDifference(359.8, 0.3), 0.5, 1e-9);
    EXPECT_NEAR(WrappedDifference(0.3, 359.8), 0.5, 1e-9);
    EXPECT_NEAR(WrappedDifference(10, 200), 170, 1e-9);
    EXPECT_NEAR(WrappedDifference(-90, 270), 0, 1e-9);
}

// --- the published value ----------------------------------------------------

struct ValueCase {
    const char* name;
    std::string value;
    std::optional<Aim> expected;
};
void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }

class ValueTable : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ValueTable, Reads)
{
    const ValueCase& c = GetParam();
    const std::optional<Aim> aim = AnglesOfPublishedValue(c.value);
    ASSERT_EQ(aim.has_value(), c.expected.has_value());
    if (aim) {
        EXPECT_EQ(aim->azimuth, c.expected->azimuth);
        EXPECT_EQ(aim->elevation, c.expected->elevation);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ValueTable,
    ::testing::Values(ValueCase{"Found", "ABC123/123.4/2.5/45.6", Aim{123.4, 2.5}},
                      ValueCase{"NegativeElevation", "FAR/286.6/-82.4/12636.", Aim{286.6, -82.4}},
                      ValueCase{"SlashInCallSign", "A/B/10.0/-2.0/6.0", Aim{10.0, -2.0}},
                      ValueCase{"ResetValue", "---/---/---/---", std::nullopt},
                      ValueCase{"MissingMarkers", "ODD///", std::nullopt},
                      ValueCase{"TooFewFields", "ABC/1.0/2.0", std::nullopt},
                      ValueCase{"BlankBeforeNumber", "X/ 1.0/2.0/3.0", std::nullopt},
                      ValueCase{"Overflow", "X/1e999/2.0/3.0", std::nullopt}),
    [](const auto& p) { return p.param.name; });

// --- settings ---------------------------------------------------------------

struct OptionsCase {
    const char* name;
    RotatorSettings settings;
    bool enabled;
    std::string error; // a part of it; empty: usable
};
void PrintTo(const OptionsCase& c, std::ostream* os) { *os << c.name; }

class OptionsTable : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(OptionsTable, Reads)
{
    const OptionsCase& c = GetParam();
    const RotatorOptions options = ReadRotatorOptions(c.settings);
    EXPECT_EQ(options.enabled, c.enabled);
    if (c.error.empty())
        EXPECT_TRUE(options.ok()) << options.error;
    else
        EXPECT_NE(options.error.find(c.error), std::string::npos) << options.error;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, OptionsTable,
    ::testing::Values(OptionsCase{"DefaultsAreOff", RotatorSettings{}, false, ""},
                      OptionsCase{"On", {"localhost:4533", "5", "0.5", ""}, true, ""},
                      // An address kept while switched off does not switch on.
                      OptionsCase{"KeptIsOff", {"", "0", "1.0", "localhost:4533"}, false, ""},
                      OptionsCase{"BadAddress", {"localhost", "0", "1.0", ""}, true, "has no port"},
                      OptionsCase{"MinElevationText", {"localhost:4533", "five", "1.0", ""}, true,
                                  "RotMinEl \"five\" is not a number"},
                      OptionsCase{"MinElevationAboveZenith", {"localhost:4533", "91", "1.0", ""}, true,
                                  "RotMinEl 91 is outside 0..90"},
                      OptionsCase{"NegativeStep", {"localhost:4533", "0", "-1", ""}, true,
                                  "RotStep -1 is outside 0..180"},
                      OptionsCase{"EmptyStep", {"localhost:4533", "0", "", ""}, true,
                                  "RotStep \"\" is not a number"}),
    [](const auto& p) { return p.param.name; });

TEST(SettingNumberText, ReadsBackTheSame)
{
    for (const double value : {0.0, 1.0, 0.25, 12.5, 0.1})
        EXPECT_EQ(ReadRotatorOptions({"", "0", SettingNumberText(value), ""}).limits.step, value);
    EXPECT_EQ(SettingNumberText(0.25), "0.25");
}

// --- the protocol -------------------------------------------------------------

TEST(SetPositionCommand, TwoDecimalsWithAPoint)
{
    // A published -0.0 must not go out as "-0.00".
    const std::optional<Aim> zero = LimitAim(-0.0, -0.0, AimLimits{});
    ASSERT_TRUE(zero);
    EXPECT_EQ(SetPositionCommand(zero->azimuth, zero->elevation), "P 0.00 0.00\n");
    EXPECT_EQ(SetPositionCommand(123.4, 5.2), "P 123.40 5.20\n");
    EXPECT_EQ(SetPositionCommand(0, 90), "P 0.00 90.00\n");
    EXPECT_EQ(SetPositionCommand(359.996, 0.004), "P 360.00 0.00\n");
}

TEST(HamlibErrorText, FollowsHamlibsTable)
{
    EXPECT_EQ(HamlibErrorText(-1), "invalid parameter");
    EXPECT_EQ(HamlibErrorText(-5), "communication timed out");
    EXPECT_EQ(HamlibErrorText(-8), "protocol error");
    EXPECT_EQ(HamlibErrorText(-9), "command rejected by the rig");
    EXPECT_EQ(HamlibErrorText(-11), "feature not available");
    EXPECT_EQ(HamlibErrorText(-17), "argument out of domain");
    EXPECT_EQ(HamlibErrorText(-99), "unknown error");
    EXPECT_EQ(HamlibErrorText(4), "unknown error");
}

TEST(LineReader, CutsLinesAcrossPieces)
{
    LineReader reader;
    EXPECT_TRUE(reader.Add("12.5"));
    EXPECT_FALSE(reader.NextLine());
    EXPECT_TRUE(reader.Add("0\r\n-3."));
    EXPECT_TRUE(reader.Add("25\nRPRT -1\n"));
    EXPECT_EQ(reader.NextLine(), "12.50");
    EXPECT_EQ(reader.NextLine(), "-3.25");
    EXPECT_EQ(reader.NextLine(), "RPRT -1");
    EXPECT_FALSE(reader.NextLine());
    EXPECT_FALSE(reader.HasPartialLine());
}

TEST(LineReader, RefusesALineLongerThanTheCap)
{
    LineReader atCap;
    EXPECT_TRUE(atCap.Add(std::string(LineReader::kMaxLineBytes, '7') + "\n"));
    EXPECT_EQ(atCap.NextLine()->size(), LineReader::kMaxLineBytes);

    // Ten megabytes without a newline, as a daemon gone wrong might send.
    LineReader flooded;
    const std::string piece(4096, 'x');
    bool accepted = true;
    std::size_t pieces = 0;
    for (; pieces < 10 * 256 && accepted; ++pieces)
        accepted = flooded.Add(piece);
    EXPECT_FALSE(accepted);
    EXPECT_EQ(pieces, 1u) << "refused at the first piece past the cap";
    EXPECT_TRUE(flooded.Failed());
    EXPECT_FALSE(flooded.HasPartialLine());
    EXPECT_FALSE(flooded.Add("1\n")) << "stays failed until cleared";
}

struct ReplyCase {
    const char* name;
    ReplyCollector::Expect expect;
    std::vector<std::string> lines;
    ReplyCollector::Status status; // after the last line
    int code;
    double azimuth, elevation;
};
void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }

class ReplyTable : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(ReplyTable, Collects)
{
    const ReplyCase& c = GetParam();
    ReplyCollector reply(c.expect);
    ReplyCollector::Status status = ReplyCollector::Status::NeedMore;
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
        status = reply.Add(c.lines[i]);
        if (i + 1 < c.lines.size()) {
            ASSERT_EQ(status, ReplyCollector::Status::NeedMore) << "line " << i;
        }
    }
    EXPECT_EQ(status, c.status);
    // Whatever comes after the end belongs to no answer.
    if (status != ReplyCollector::Status::NeedMore) {
        const double azimuth = reply.Azimuth();
        EXPECT_EQ(reply.Add("1.0"), ReplyCollector::Status::Bad);
        EXPECT_EQ(reply.Add("2.0"), ReplyCollector::Status::Bad);
        EXPECT_EQ(reply.Azimuth(), azimuth);
    }
    if (status != ReplyCollector::Status::Done)
        return;
    EXPECT_EQ(reply.Code(), c.code);
    EXPECT_EQ(reply.Azimuth(), c.azimuth);
    EXPECT_EQ(reply.Elevation(), c.elevation);
}

using E = ReplyCollector::Expect;
using S = ReplyCollector::Status;
INSTANTIATE_TEST_SUITE_P(
    Rows, ReplyTable,
    ::testing::Values(ReplyCase{"Done", E::Report, {"RPRT 0"}, S::Done, 0, 0, 0},
                      ReplyCase{"Refused", E::Report, {"RPRT -9"}, S::Done, -9, 0, 0},
                      ReplyCase{"Position", E::Position, {"123.400000", "-1.80"}, S::Done, 0, 123.4, -1.8},
                      ReplyCase{"PositionRefused", E::Position, {"RPRT -5"}, S::Done, -5, 0, 0},
                      ReplyCase{"PositionHalfWay", E::Position, {"12.0"}, S::NeedMore, 0, 0, 0},
                      ReplyCase{"SuccessInsteadOfPosition", E::Position, {"RPRT 0"}, S::Bad, 0, 0, 0},
                      ReplyCase{"NumberInsteadOfReport", E::Report, {"12.0"}, S::Bad, 0, 0, 0},
                      ReplyCase{"Garbage", E::Report, {"hello there"}, S::Bad, 0, 0, 0},
                      ReplyCase{"ReportWithoutCode", E::Report, {"RPRT x"}, S::Bad, 0, 0, 0},
                      ReplyCase{"ReportInsidePosition", E::Position, {"12.0", "RPRT 0"}, S::Bad, 0, 0, 0},
                      ReplyCase{"NotANumber", E::Position, {"nan"}, S::Bad, 0, 0, 0}),
    [](const auto& p) { return p.param.name; });

} // namespace
