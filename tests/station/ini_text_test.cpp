#include "ini_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>

namespace {

struct ReadCase {
    const char* name;
    std::string text;
    std::optional<std::string> expected; // value of "Qth_Lat" in "Avistrel"
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class IniReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(IniReadTest, FindsTheValue)
{
    EXPECT_EQ(IniValue(GetParam().text, "Avistrel", "Qth_Lat"), GetParam().expected);
}

const ReadCase kReadCases[] = {
    {"Plain", "[Avistrel]\nQth_Lat=46.0\n", "46.0"},
    {"CrLf", "[Avistrel]\r\nQth_Lat=46.0\r\nQth_Lon=11.0\r\n", "46.0"},
    {"NoFinalLineEnd", "[Avistrel]\nQth_Lat=46.0", "46.0"},
    {"BlanksAroundNamesAndValue", "  [ Avistrel ]  \n \t Qth_Lat \t=  46.0 \t\n", "46.0"},
    {"NamesIgnoreLetterCase", "[AVISTREL]\nqth_lat=46.0\n", "46.0"},
    {"EmptyValueIsPresent", "[Avistrel]\nQth_Lat=\n", ""},
    {"BlanksOnlyValueIsEmpty", "[Avistrel]\nQth_Lat=   \n", ""},
    {"OnlyFirstEqualsSplits", "[Avistrel]\nQth_Lat=a=b\n", "a=b"},
    {"CommentsAreNotKeys", "[Avistrel]\n;Qth_Lat=1\n# Qth_Lat=2\n", std::nullopt},
    {"CommentBeforeKey", "[Avistrel]\n; observer\nQth_Lat=46.0\n", "46.0"},
    {"KeyInOtherSection", "[Other]\nQth_Lat=1\n[Avistrel]\nQth_Lon=2\n", std::nullopt},
    {"KeyBeforeAnySection", "Qth_Lat=1\n[Avistrel]\n", std::nullopt},
    {"OtherSectionsAround", "[A]\nQth_Lat=1\n[Avistrel]\nQth_Lat=46.0\n[B]\nQth_Lat=3\n", "46.0"},
    {"FirstOfTwoKeys", "[Avistrel]\nQth_Lat=1\nQth_Lat=2\n", "1"},
    {"FirstOfTwoSections", "[Avistrel]\nX=1\n[Avistrel]\nQth_Lat=2\n", std::nullopt},
    {"LineWithoutEquals", "[Avistrel]\nQth_Lat\nQth_Lat=5\n", "5"},
    {"PrefixOfKeyIsNotKey", "[Avistrel]\nQth_La=1\nQth_Lat2=2\n", std::nullopt},
    {"DoubleQuotesStripped", "[Avistrel]\nQth_Lat=\" 46.0 \"\n", " 46.0 "},
    {"SingleQuotesStripped", "[Avistrel]\nQth_Lat='46.0'\n", "46.0"},
    {"OnlyOnePairStripped", "[Avistrel]\nQth_Lat=\"\"x\"\"\n", "\"x\""},
    {"UnmatchedQuotesKept", "[Avistrel]\nQth_Lat=\"46.0'\n", "\"46.0'"},
    {"LoneQuoteKept", "[Avistrel]\nQth_Lat=\"\n", "\""},
    {"Cp1252BytesKept", "[Avistrel]\nQth_Lat=M\xFC" "ller \xB0\n", "M\xFC" "ller \xB0"},
    {"MissingSection", "[Other]\nQth_Lat=1\n", std::nullopt},
    {"EmptyText", "", std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Layouts, IniReadTest, ::testing::ValuesIn(kReadCases),
                         [](const auto& param) { return std::string(param.param.name); });

struct WriteCase {
    const char* name;
    std::string before;
    std::string after; // with Qth_Lat set to 47.5
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class IniWriteTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(IniWriteTest, KeepsEveryOtherLine)
{
    EXPECT_EQ(IniWithValue(GetParam().before, "Avistrel", "Qth_Lat", "47.5"), GetParam().after);
}

const WriteCase kWriteCases[] = {
    {"CreatesTheFile", "", "[Avistrel]\nQth_Lat=47.5\n"},
    {"ReplacesInPlace", "[Avistrel]\nAdd=x\n qth_lat = 46.0 \nRadius=0.7\n",
     "[Avistrel]\nAdd=x\nQth_Lat=47.5\nRadius=0.7\n"},
    {"ReplacesOnlyTheFirst", "[Avistrel]\nQth_Lat=1\nQth_Lat=2\n", "[Avistrel]\nQth_Lat=47.5\nQth_Lat=2\n"},
    {"KeepsCrLf", "; top\r\n[Other]\r\nQth_Lat=1\r\n\r\n[Avistrel]\r\nQth_Lat=46.0\r\n",
     "; top\r\n[Other]\r\nQth_Lat=1\r\n\r\n[Avistrel]\r\nQth_Lat=47.5\r\n"},
    {"AddsAtEndOfItsSection", "[Avistrel]\nAdd=x\n\n[Other]\nY=1\n",
     "[Avistrel]\nAdd=x\nQth_Lat=47.5\n\n[Other]\nY=1\n"},
    {"AddsAfterCommentAtEndOfSection", "[Avistrel]\nAdd=x\n; last\n[Other]\n",
     "[Avistrel]\nAdd=x\n; last\nQth_Lat=47.5\n[Other]\n"},
    {"AddsToEmptySection", "[Avistrel]\r\n[Other]\r\n", "[Avistrel]\r\nQth_Lat=47.5\r\n[Other]\r\n"},
    {"AddsAfterLastLineWithoutLineEnd", "[Avistrel]\r\nAdd=x", "[Avistrel]\r\nAdd=x\r\nQth_Lat=47.5"},
    {"AppendsMissingSection", "[Other]\r\nY=1\r\n", "[Other]\r\nY=1\r\n\r\n[Avistrel]\r\nQth_Lat=47.5\r\n"},
    {"AppendsAfterLastLineWithoutLineEnd", "[Other]\nY=1", "[Other]\nY=1\n\n[Avistrel]\nQth_Lat=47.5\n"},
    {"AppendsAfterBlankLine", "[Other]\nY=1\n\n", "[Other]\nY=1\n\n[Avistrel]\nQth_Lat=47.5\n"},
    {"SectionNameIgnoresCase", "[avistrel]\nX=1\n", "[avistrel]\nX=1\nQth_Lat=47.5\n"},
    // Found by fuzzing: the CR of a cut-short CR LF at the end of the file
    // belonged to the last value until a write completed the line end.
    {"CompletesCutShortCrLfInSection", "[Avistrel]\r\nAdd=x\r", "[Avistrel]\r\nAdd=x\r\nQth_Lat=47.5"},
    {"CompletesCutShortCrLfBeforeNewSection", "[Other]\r\nY=1\r",
     "[Other]\r\nY=1\r\n\r\n[Avistrel]\r\nQth_Lat=47.5\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Layouts, IniWriteTest, ::testing::ValuesIn(kWriteCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(IniRead, CutShortCrLfAtEndIsNoPartOfTheValue)
{
    EXPECT_EQ(IniValue("[Avistrel]\nAdd=x\r", "Avistrel", "Add"), "x");
    EXPECT_EQ(IniValue(IniWithValue("[Avistrel]\nAdd=x\r", "Other", "Y", "1"), "Avistrel", "Add"), "x");
}

// Whatever the program writes must read back as written, next to a key that
// must stay as it was.
TEST(IniRoundTrip, ValuesReadBackUnchanged)
{
    const std::string values[] = {
        "", " lead", "trail ", "\tboth\t", "\"quoted\"", "'quoted'", "\"", "\"half", "a=b", "x;y",
        "#z", "[x]", "M\xFC" "ller \xB0", "cr\r", "\rcr", "in\rside",
        "https://opensky-network.org/api/states/all?",
    };
    const std::string crlfFile = "[Avistrel]\r\nAdd=base\r\n";
    for (const std::string& value : values) {
        for (const std::string& before : {std::string(), crlfFile}) {
            const std::string once = IniWithValue(before, "Avistrel", "ScP", value);
            EXPECT_EQ(IniValue(once, "Avistrel", "ScP"), value) << "value [" << value << "]";
            const std::string twice = IniWithValue(once, "Avistrel", "ScP", value);
            EXPECT_EQ(twice, once) << "a second write of [" << value << "] changed the file";
            if (!before.empty()) {
                EXPECT_EQ(IniValue(once, "Avistrel", "Add"), "base");
            }
        }
    }
}

TEST(IniWrite, RefusesWhatCannotReadBack)
{
    EXPECT_THROW(IniWithValue("", "Avistrel", "Add", "two\nlines"), std::invalid_argument);
    EXPECT_THROW(IniWithValue("", "Avistrel", "a=b", "x"), std::invalid_argument);
    EXPECT_THROW(IniWithValue("", "Avistrel", ";key", "x"), std::invalid_argument);
    EXPECT_THROW(IniWithValue("", "Avistrel", " key", "x"), std::invalid_argument);
    EXPECT_THROW(IniWithValue("", "Avi]strel", "key", "x"), std::invalid_argument);
    EXPECT_THROW(IniWithValue("", "", "key", "x"), std::invalid_argument);
}

} // namespace
