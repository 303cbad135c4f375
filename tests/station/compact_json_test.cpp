#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "compact_json.h"
#include "indented_json.h"
#include "state_vectors.h"

namespace {

struct CompactCase {
    const char* name;
    std::string text;
    std::optional<std::string> compact; // none: read as it stands
};

void PrintTo(const CompactCase& c, std::ostream* os) { *os << c.name; }

class CompactedJsonTable : public ::testing::TestWithParam<CompactCase> {};

TEST_P(CompactedJsonTable, RemovesBlanksOutsideStringsOnly)
{
    const CompactCase& c = GetParam();
    const std::optional<std::string> compact = CompactedJson(c.text);
    EXPECT_EQ(compact, c.compact);
    // What comes out is compact: a second pass finds nothing to remove.
    if (compact) {
        EXPECT_EQ(CompactedJson(*compact), std::nullopt) << *compact;
    }
    // In the text's own buffer, the same; a text read as it stands is left
    // as it was.
    std::string inPlace = c.text;
    EXPECT_EQ(CompactJsonInPlace(inPlace), c.compact.has_value());
    EXPECT_EQ(inPlace, c.compact.value_or(c.text));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CompactedJsonTable,
    ::testing::Values(
        // Nothing to remove: the caller keeps its text, byte for byte.
        CompactCase{"CompactObject", R"({"time":1,"states":[["a b  ",null,1.5]]})", std::nullopt},
        CompactCase{"CompactArray", "[[],{},\"\"]", std::nullopt},
        CompactCase{"IndentedObject", "{\n    \"time\": 1,\n    \"states\": [\n        [\n            \"4b1815\",\n"
                                      "            \"SWR123  \"\n        ]\n    ]\n}",
                    R"({"time":1,"states":[["4b1815","SWR123  "]]})"},
        CompactCase{"BlanksAfterSeparators", R"({"a": [1, 2], "b": "c, d"})", R"({"a":[1,2],"b":"c, d"})"},
        CompactCase{"TabsAndLineEnds", "[1,\t2,\r\n3\n]", "[1,2,3]"},
        CompactCase{"BlanksAroundTheValue", " \r\n [1] \n", "[1]"},
        CompactCase{"EscapedQuoteStaysInside", R"([ "a\" , b" , 1 ])", R"(["a\" , b",1])"},
        CompactCase{"EscapedBackslashEndsString", R"([ "a\\" , "b c" ])", R"(["a\\","b c"])"},
        CompactCase{"BracketsInsideStrings", R"([ "]" , "{[" ])", R"(["]","{["])"},
        // Not JSON, or not all of it: read as it stands.
        CompactCase{"Empty", "", std::nullopt},
        CompactCase{"OnlyBlanks", " \n\t", std::nullopt},
        CompactCase{"PlainText", "Too many requests", std::nullopt},
        CompactCase{"Markup", "<p>Retry after [10 s]</p>", std::nullopt},
        CompactCase{"BareNull", "null", std::nullopt},
        CompactCase{"QuotedText", "\"a b\"", std::nullopt},
        CompactCase{"TextAfterTheValue", "[Retry later] in 10 s", std::nullopt},
        CompactCase{"SecondValue", "[1] [2]", std::nullopt},
        CompactCase{"ClosedTwice", "[1, 2]]", std::nullopt},
        CompactCase{"CutBeforeTheClose", "{\"states\": [[1, 2]", std::nullopt},
        CompactCase{"CutInsideAString", "[\"abc, def", std::nullopt},
        CompactCase{"LineEndInsideAString", "[\"ab\ncd\", 1]", std::nullopt},
        CompactCase{"ControlCharacterInsideAString", "[\"a\tb\", 1]", std::nullopt},
        CompactCase{"LineEndAfterAnEscape", "[\"ab\\\n\", 1]", std::nullopt},
        CompactCase{"BackslashAtTheEnd", "[\"ab\\", std::nullopt}),
    [](const auto& param) { return std::string(param.param.name); });

// A service answer, indented as a tool saves it, compacts back to the answer
// as sent, call signs with their padding blanks included.
TEST(CompactedJson, IndentedAnswerGivesTheAnswerAsSent)
{
    StateVector blank;
    blank.callSign = "        ";
    StateVector spaced;
    spaced.icao24 = "4b1816";
    spaced.callSign = "A B  ";
    spaced.country = "Korea, Republic of";
    const std::string answer = AnswerJson({StateVector{}, blank, spaced});
    for (const int width : {1, 2, 4}) {
        const std::string indented = IndentedJson(answer, width);
        ASSERT_NE(indented, answer);
        EXPECT_EQ(CompactedJson(indented), answer) << indented;
    }
    EXPECT_EQ(CompactedJson(answer), std::nullopt);
}

} // namespace
