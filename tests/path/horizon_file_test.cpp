// Horizon profiles: the reader with every format operators bring and every
// fault it names, the interpolation around the circle, the file watched for
// changes, and the path falling back to the lowest elevation alone when a
// file cannot be used. Builds for Windows too.
#include "horizon_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "horizon_text.h"
#include "observer_frame.h"
#include "path_watch.h"

namespace {

namespace fs = std::filesystem;

// One accepted format: the text to read and the points expected, sorted by azimuth, which is
// mapped into 0 to below 360.
struct FormatCase {
    const char* name;
    const char* text;
    std::vector<HorizonPoint> points; // by azimuth from north
};

TEST(HorizonFile, ReadsEveryUsualFormat)
{
    // Worked cases: -90 becomes 270, 360 becomes 0, "1.8e2 +2e-1" gives 180 and 0.2; a repeated
    // point counts once, and of two elevations at one azimuth the higher stays.
    const FormatCase cases[] = {
        {"blanks", "0 1.5\n90 2\n180 0.5\n", {{0, 1.5}, {90, 2}, {180, 0.5}}},
        {"tabs, CR LF", "0\t1.5\r\n90\t2\r\n", {{0, 1.5}, {90, 2}}},
        {"commas with a header", "azimuth,elevation\n0,1.5\n90,2\n", {{0, 1.5}, {90, 2}}},
        {"semicolons and blanks", "0 ; 1.5\n90;2;\n", {{0, 1.5}, {90, 2}}},
        {"comments and blank lines", "# from the roof\n\n0 1.5 # north\n  \n90 2\n#end", {{0, 1.5}, {90, 2}}},
        {"a third column ignored", "0 1.5 30\n90 2 40\n", {{0, 1.5}, {90, 2}}},
        {"any order", "270 3\n90 2\n0 1\n", {{0, 1}, {90, 2}, {270, 3}}},
        {"-180 to 180", "-90 3\n0 1\n90 2\n180 4\n", {{0, 1}, {90, 2}, {180, 4}, {270, 3}}},
        {"360 is north", "90 2\n360 1\n", {{0, 1}, {90, 2}}},
        {"the same point twice", "0 1\n90 2\n90 2\n", {{0, 1}, {90, 2}}},
        {"two elevations at one azimuth: the higher", "0 1\n90 2\n90 3.5\n", {{0, 1}, {90, 3.5}}},
        {"negative elevations, exponents", "0 -1.5\n1.8e2 +2e-1\n", {{0, -1.5}, {180, 0.2}}},
    };
    for (const FormatCase& c : cases) {
        // Names the failing case in any message.
        SCOPED_TRACE(c.name);
        const HorizonRead read = ParseHorizonText(c.text, "h.txt");
        // On failure the problem text is shown.
        ASSERT_TRUE(read.profile) << read.problem;
        EXPECT_EQ(read.problem, "");
        const auto& points = read.profile->Points();
        ASSERT_EQ(points.size(), c.points.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            EXPECT_DOUBLE_EQ(points[i].azimuth, c.points[i].azimuth) << i;
            EXPECT_DOUBLE_EQ(points[i].elevation, c.points[i].elevation) << i;
        }
    }
    // A second elevation at one azimuth is no fault: the profile is made, and a note names the
    // line and the azimuth with one decimal.
    EXPECT_EQ(ParseHorizonText("0 1\n90 2\n90 3.5\n", "h.txt").note,
              "Horizon file \"h.txt\", line 3: a second elevation at azimuth 90.0\xc2\xb0; the higher counts.");
}

// A text that must be refused, with the one problem text expected for it.
struct FaultCase {
    const char* text;
    const char* problem;
};

TEST(HorizonFile, NamesEachFaultWithItsLine)
{
    // Line numbers count every line, comment and blank ones too. A first line of words passes as a
    // header, a second does not ("more"). NaN, inf and 1e999, beyond double range, are refused;
    // the limits are inclusive, elevation -90 to 90 and azimuth -180 to 360. 0 and 360 are one
    // azimuth, so "0 1\n360 2" has only one.
    const FaultCase cases[] = {
        {"0 1\n10 2\n20 3\n30 4\n40 5\n50 6\n60 7\n70 8\n80 9\n90 1\n100 2\n110 abc\n",
         "Horizon file \"alps.hrz\", line 12: \"abc\" is not an elevation."},
        {"0 1\nabc 2\n", "Horizon file \"alps.hrz\", line 2: \"abc\" is not an azimuth."},
        {"head er\nmore words\n0 1\n", "Horizon file \"alps.hrz\", line 2: \"more\" is not an azimuth."},
        {"0 1\n90 NaN\n", "Horizon file \"alps.hrz\", line 2: \"NaN\" is not an elevation."},
        {"nan 1\n90 2\n", "Horizon file \"alps.hrz\", line 1: \"nan\" is not an azimuth."},
        {"0 1\n90 inf\n", "Horizon file \"alps.hrz\", line 2: \"inf\" is not an elevation."},
        {"0 1\n90 1e999\n", "Horizon file \"alps.hrz\", line 2: \"1e999\" is not an elevation."},
        {"0 1\n90 90.5\n", "Horizon file \"alps.hrz\", line 2: elevation \"90.5\" is outside -90 to 90."},
        {"0 -91\n90 1\n", "Horizon file \"alps.hrz\", line 1: elevation \"-91\" is outside -90 to 90."},
        {"0 1\n# x\n400 1\n", "Horizon file \"alps.hrz\", line 3: azimuth \"400\" is outside -180 to 360."},
        {"0 1\n-181 1\n", "Horizon file \"alps.hrz\", line 2: azimuth \"-181\" is outside -180 to 360."},
        {"0 1\n90\n", "Horizon file \"alps.hrz\", line 2: an azimuth without an elevation."},
        {"# only\n\n42 3\n", "Horizon file \"alps.hrz\", line 3: the only azimuth; a profile needs two at least."},
        {"0 1\n360 2\n", "Horizon file \"alps.hrz\", line 1: the only azimuth; a profile needs two at least."},
        {"# nothing\n", "Horizon file \"alps.hrz\" holds no points."},
        {"", "Horizon file \"alps.hrz\" holds no points."},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.text);
        const HorizonRead read = ParseHorizonText(c.text, "alps.hrz");
        // No case may yield even part of a profile.
        EXPECT_FALSE(read.profile);
        EXPECT_EQ(read.problem, c.problem);
    }

    // kMostHorizonPoints + 1 azimuths spread evenly below 360, each distinct at six decimals, one
    // per line; the expected text pins the limit at 100000.
    std::string many;
    for (std::size_t i = 0; i <= kMostHorizonPoints; ++i)
        many += std::to_string(static_cast<double>(i) * 360.0 / static_cast<double>(kMostHorizonPoints + 1)) + " 1\n";
    EXPECT_EQ(ParseHorizonText(many, "big").problem, "Horizon file \"big\", line 100001: more than 100000 points.");
    // Searching from size - 2 skips the final newline and finds the one before it, so the resize
    // drops exactly the last line.
    many.resize(many.rfind('\n', many.size() - 2) + 1); // exactly the most
    EXPECT_EQ(ParseHorizonText(many, "big").profile->Points().size(), kMostHorizonPoints);
}

TEST(HorizonProfile, InterpolatesAroundTheCircleAcrossNorth)
{
    // Points out of order across north; 350 to 10 is a 20-degree span.
    const HorizonProfile profile({{350, 4}, {10, 2}, {90, 6}, {180, 0}});
    // Worked values: 355 lies a quarter of the way from 350 (4) to 10 (2), giving 3.5, and 0 gives
    // 3; 360, -5 and 725 wrap to 0, 355 and 5; 265 lies half way over the 170 degrees from 180 (0)
    // to 350 (4), giving 2; the last two check the slopes beside 350 and 0.
    const struct {
        double azimuth, elevation;
    } cases[] = {
        {350, 4}, {355, 3.5}, {0, 3}, {360, 3}, {-5, 3.5}, {725, 2.5}, {10, 2}, {50, 4}, {90, 6},
        {135, 3}, {180, 0}, {265, 2}, {349.999, 4 - 0.001 * 4 / 170}, {0.001, 3 - 0.0001},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(profile.At(c.azimuth), c.elevation, 1e-9) << c.azimuth;
    // NaN in gives NaN out.
    EXPECT_TRUE(std::isnan(profile.At(std::nan(""))));

    // The highest over the short arc, the ends interpolated.
    EXPECT_NEAR(profile.HighestBetween(355, 5), 3.5, 1e-9);
    EXPECT_NEAR(profile.HighestBetween(5, 355), 3.5, 1e-9);
    // The arc 340 to 20 holds the point at 350.
    EXPECT_NEAR(profile.HighestBetween(340, 20), 4, 1e-9);
    EXPECT_NEAR(profile.HighestBetween(20, 100), 6, 1e-9);
    // Over 100 to 200 the end at 100, about 5.33, beats the point at 180 (0) and the end at 200
    // (about 0.47).
    EXPECT_NEAR(profile.HighestBetween(100, 200), profile.At(100), 1e-9);
    // An empty arc gives the value at that azimuth: 2 + 4 x 35/80 = 3.75.
    EXPECT_NEAR(profile.HighestBetween(45, 45), 3.75, 1e-9);
    // Highest names the point at 90 (6); Lowest gives 0, the elevation at 180.
    EXPECT_EQ(profile.Highest().azimuth, 90);
    EXPECT_EQ(profile.Lowest(), 0);

    // The outline: no gap over a degree, closed at 360.
    const std::vector<HorizonPoint> outline = profile.Outline(1.0);
    // The outline starts at 0 and ends at 360.
    EXPECT_EQ(outline.front().azimuth, 0);
    EXPECT_EQ(outline.back().azimuth, 360);
    for (std::size_t i = 1; i < outline.size(); ++i) {
        EXPECT_GT(outline[i].azimuth, outline[i - 1].azimuth);
        EXPECT_LE(outline[i].azimuth - outline[i - 1].azimuth, 1.0 + 1e-9);
        EXPECT_NEAR(outline[i].elevation, profile.At(outline[i].azimuth), 1e-9);
    }
}

// A folder of its own under the temporary one, removed at the end.
class HorizonFolder : public testing::Test {
protected:
    void SetUp() override
    {
        // The steady clock count keeps the folder name apart from other runs.
        folder_ = fs::temp_directory_path() /
                  ("avistrel-horizon-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        fs::create_directories(folder_);
    }
    void TearDown() override
    {
        // The error_code form keeps a failed removal from throwing in TearDown.
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    std::string Write(const std::string& name, const std::string& text)
    {
        // Binary mode keeps "\n" as written on Windows; the temporary stream is closed at the end
        // of this statement, before the path is returned.
        std::ofstream(folder_ / name, std::ios::binary) << text;
        return (folder_ / name).string();
    }
    fs::path folder_;
};

TEST_F(HorizonFolder, FilesThatCannotBeUsed)
{
    HorizonSource source;
    source.Set((folder_ / "missing.hrz").string());
    // A first look reports true even when the file is missing.
    EXPECT_TRUE(source.Refresh());
    EXPECT_EQ(source.Problem(), "Horizon file \"" + (folder_ / "missing.hrz").string() + "\" was not found.");
    EXPECT_FALSE(source.Profile());

    // The folder itself given as the file.
    source.Set(folder_.string());
    source.Refresh();
    EXPECT_EQ(source.Problem(), "Horizon file \"" + folder_.string() + "\" is a folder.");

    // 2 GB, sparse: refused by its size before a byte is read.
    const fs::path huge = folder_ / "huge.hrz";
    std::ofstream(huge).put('0');
    // 2 GiB by resize alone: on file systems with sparse files this takes almost no disk.
    fs::resize_file(huge, 2ull * 1024 * 1024 * 1024);
    source.Set(huge.string());
    source.Refresh();
    EXPECT_EQ(source.Problem(), "Horizon file \"" + huge.string() + "\" is larger than 16 MB.");
    EXPECT_FALSE(source.Profile());
    // Removed at once rather than left for TearDown.
    fs::remove(huge);
}

TEST_F(HorizonFolder, AChangedFileIsReadAgainAtTheNextLook)
{
    const std::string path = Write("roof.hrz", "0 1\n180 2\n");
    HorizonSource source;
    source.Set(path);
    ASSERT_TRUE(source.Refresh());
    ASSERT_TRUE(source.Profile());
    EXPECT_EQ(source.Profile()->Points().size(), 2u);
    // Nothing changed, so Refresh reports false.
    EXPECT_FALSE(source.Refresh()) << "read again though unchanged";

    // A new version, its time set apart from the old one's so that coarse
    // file times see the change.
    const auto before = fs::last_write_time(path);
    Write("roof.hrz", "0 1\n90 5\n180 2\n");
    // Two seconds ahead of the old time, and four below, so even coarse file times differ.
    fs::last_write_time(path, before + std::chrono::seconds(2));
    EXPECT_TRUE(source.Refresh());
    ASSERT_TRUE(source.Profile());
    EXPECT_EQ(source.Profile()->Points().size(), 3u);

    // Spoilt while running: no profile, the fault named, never half of one.
    Write("roof.hrz", "0 1\n90 x\n180 2\n");
    fs::last_write_time(path, before + std::chrono::seconds(4));
    // The spoilt file counts as a change: the three-point profile is dropped, not kept.
    EXPECT_TRUE(source.Refresh());
    EXPECT_FALSE(source.Profile());
    EXPECT_EQ(source.Problem(), "Horizon file \"" + path + "\", line 2: \"x\" is not an elevation.");
}

StationState Munich()
{
    // The own station, 48 N and 11 E at 500 m, also used by Aircraft.
    StationState st;
    st.QthLat = 48.0;
    st.QthLon = 11.0;
    st.QthAlt = 500;
    return st;
}

AircraftRecord Aircraft(double lat, double lon, double height)
{
    const StationState st = Munich();
    AircraftRecord a;
    a.number = 1;
    a.callSign = "AC1";
    a.latitude = lat;
    a.longitude = lon;
    a.altitude = height;
    // Look angles from the same station the path is given, so azimuth, elevation and distance
    // agree with it.
    const TLookAngles look = ObserverFrame(st.QthLat, st.QthLon, st.QthAlt).LookAt(lat, lon, height);
    a.azimuth = look.azimuth;
    a.elevation = look.elevation;
    a.distance = look.distance;
    return a;
}

// The path with a horizon in the keys: names it on the top line, hides what
// it stands before, and with a file that cannot be used falls back to the
// lowest elevation alone and says so.
TEST_F(HorizonFolder, ThePathUsesTheHorizonOrSaysWhyNot)
{
    // Half way to Berlin, 10 km up: about 1.3 degrees at azimuth 6 from
    // Munich. A ridge of 3 degrees to the north hides it.
    const std::vector<AircraftRecord> poll = {Aircraft(50.4, 11.8, 10000)};
    // Guards the premise: the aircraft stands above 0.5 degrees yet below the ridge's 3 degrees
    // between azimuth 0 and 30.
    ASSERT_GT(poll[0].elevation, 0.5);
    ASSERT_LT(poll[0].elevation, 2.5);
    // A header line "az el", then a ridge rising from 0 at 330 to 3 at 0, level to 30, and down to
    // 0 at 60.
    const std::string ridge = Write("ridge.hrz", "az el\n330 0\n0 3\n30 3\n60 0\n");
    const std::string broken = Write("broken.hrz", "0 1\n90 2\n180 abc\n");

    PathSettings settings{"JO62QM", "40", "0.0", "144.300", "0"};
    // Each case gives both horizon files and the refraction, whether the aircraft is listed, and
    // the text expected after the path's own part of the status; "4/3" shows as k = 1.333.
    const struct {
        const char* what;
        std::string horizon, dxHorizon, refraction;
        bool listed;
        std::string sight;
    } cases[] = {
        {"no horizon", "", "", "1", true, ""},
        {"the ridge", ridge, "", "1", false, "Horizon: " + ridge + ". DX horizon: none."},
        {"a broken file", broken, "", "1", true,
         "Horizon file \"" + broken + "\", line 3: \"abc\" is not an elevation. Your end counts the lowest "
         "elevation alone. DX horizon: none."},
        {"a missing DX file, refraction", "", broken + "x", "4/3", true,
         "Horizon: none. Horizon file \"" + broken + "x\" was not found. The DX end counts the lowest elevation "
         "alone. Refraction k = 1.333."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        settings.horizon = c.horizon;
        settings.dxHorizon = c.dxHorizon;
        settings.refraction = c.refraction;
        PathWatch watch;
        watch.Configure(settings);
        // One update from Munich with the single aircraft.
        watch.Update(Munich(), poll, 0);
        ASSERT_TRUE(watch.On()) << watch.StatusText();
        EXPECT_EQ(watch.Ranked().size(), c.listed ? 1u : 0u);
        // The path's own part is the status up to and including the first two-byte sign sequence;
        // with no sight text the whole status must be just that, otherwise ". " and the sight text
        // follow it.
        const std::string path = watch.StatusText().substr(0, watch.StatusText().find("\xc2\xb0") + 2);
        EXPECT_EQ(watch.StatusText(), c.sight.empty() ? path : path.substr(0, path.size() - 2) + "\xc2\xb0. " + c.sight);
    }

    // The dialog's summary of each.
    HorizonSource source;
    source.Set(ridge);
    source.Refresh();
    // Two points share the highest 3 degrees; the summary names the one at 0.
    EXPECT_EQ(HorizonSummary(source, "Horizon"), "Horizon: 4 points, highest 3.0\xc2\xb0 at 0\xc2\xb0");
    source.Set(broken);
    source.Refresh();
    // For a broken file the summary is the problem alone, without the label.
    EXPECT_EQ(HorizonSummary(source, "DX horizon"), "Horizon file \"" + broken + "\", line 3: \"abc\" is not an elevation.");
    source.Set("");
    source.Refresh();
    // No file name: no summary.
    EXPECT_EQ(HorizonSummary(source, "Horizon"), "");
}

// A relative name counts from the current folder, where the settings file is.
TEST_F(HorizonFolder, ARelativeNameIsFoundBesideTheSettings)
{
    Write("here.hrz", "0 1\n180 2\n");
    const fs::path before = fs::current_path();
    // The working folder moves to the temporary folder, so the relative name resolves there.
    fs::current_path(folder_);
    HorizonSource source;
    source.Set("here.hrz");
    source.Refresh();
    // Restored before any assertion, so a failing ASSERT cannot leave the process inside a folder
    // that TearDown then removes.
    fs::current_path(before);
    ASSERT_TRUE(source.Profile()) << source.Problem();
    EXPECT_EQ(source.Profile()->Points().size(), 2u);
}

} // namespace
