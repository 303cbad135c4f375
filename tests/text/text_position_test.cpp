/*
 * Tests the 1-based text helpers, BoundedText and the line list. FindPos gives the 1-based place
 * of a marker's first match, or 0 when it is missing. TakePart and RemovePart take a start and a
 * count but treat out-of-range input differently. SplitLines and ListText must round-trip a list
 * of lines through CR LF text.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "bounded_text.h"
#include "text_list.h"
#include "text_position.h"

namespace {

TEST(TextPosition, FindCountsFromOneAndZeroIsMissing)
{
    EXPECT_EQ(FindPos("abc,def", ","), 4u);
    EXPECT_EQ(FindPos("abc", ","), 0u);
    EXPECT_EQ(FindPos("", ","), 0u);
    // Only the first match counts: the first ']' is at position 2.
    EXPECT_EQ(FindPos("a]]", "]"), 2u);
}

// A start below 1 moves to 1 without shortening the count, so {0,2} still gives "ab". A start past
// the end or a count of zero or less gives an empty text, and a count beyond the end stops at the
// end.
TEST(TextPosition, TakePartFollowsTheBoundaryRules)
{
    struct Case {
        long long start, count;
        const char* expected;
    } cases[] = {{1, 3, "abc"}, {0, 2, "ab"}, {-5, 1, "a"}, {4, 5, "def"}, {6, 1, "f"},
                 {7, 1, ""}, {2, 0, ""}, {2, -1, ""}, {3, 1000, "cdef"}};
    for (const auto& c : cases)
        EXPECT_EQ(TakePart("abcdef", c.start, c.count), c.expected) << c.start << "," << c.count;
}

// Unlike TakePart, a start of 0 here removes nothing. A start past the end or a count of zero or
// less leaves the text whole, and a count beyond the end removes through the end.
TEST(TextPosition, RemovePartFollowsTheBoundaryRules)
{
    struct Case {
        long long start, count;
        const char* expected;
    } cases[] = {{1, 2, "cdef"}, {0, 2, "abcdef"}, {7, 1, "abcdef"}, {3, 0, "abcdef"},
                 {3, -2, "abcdef"}, {5, 99, "abcd"}, {3, 2, "abef"}};
    for (const auto& c : cases) {
        std::string s = "abcdef";
        RemovePart(s, c.start, c.count);
        EXPECT_EQ(s, c.expected) << c.start << "," << c.count;
    }
}

// A view can only shrink from either end. On "cdef", start 3 with count 10 cuts from "e" to the
// end. A cut from the middle of "abcdef" cannot be shown by a view, so it throws.
TEST(TextPosition, ViewsLoseTheirFrontOrBackOnly)
{
    std::string_view v = "abcdef";
    RemovePart(v, 1, 2);
    EXPECT_EQ(v, "cdef");
    RemovePart(v, 3, 10);
    EXPECT_EQ(v, "cd");
    RemovePart(v, 0, 1);
    EXPECT_EQ(v, "cd");
    std::string_view w = "abcdef";
    EXPECT_THROW(RemovePart(w, 2, 1), std::invalid_argument);
}

// RemoveThrough drops everything up to and including the marker. TextBefore gives an empty text
// both when the marker is missing and when it comes first.
TEST(TextPosition, CuttingAtMarkers)
{
    // No comma: nothing is removed, and the text before it is empty.
    std::string s = "abc";
    RemoveThrough(s, ",");
    EXPECT_EQ(s, "abc");
    EXPECT_EQ(TextBefore(s, ","), "");

    std::string_view v = "12: ABC:   Az=";
    EXPECT_EQ(TextBefore(v, ":"), "12");
    RemoveThrough(v, ": ");
    EXPECT_EQ(v, "ABC:   Az=");
    EXPECT_EQ(TextBefore(v, ":"), "ABC");
    EXPECT_EQ(TextBefore(":x", ":"), "");
}

// Construction and += both keep only the first N characters. Equality is exact, so case, length
// and a trailing blank all count, and N = 0 holds nothing.
TEST(BoundedText, KeepsTheFirstCharactersAndComparesExactly)
{
    BoundedText<6> loc = "jn56tra";
    EXPECT_EQ(loc.str(), "jn56tr");
    BoundedText<8> call = "ABC";
    EXPECT_TRUE(call == "ABC");
    EXPECT_FALSE(call == "abc");
    EXPECT_FALSE(call == "ABC1");
    EXPECT_FALSE(call == BoundedText<8>("ABC "));
    BoundedText<5> grow = "abc";
    grow += "defg";
    EXPECT_EQ(grow.str(), "abcde");
    BoundedText<0> none = "x";
    EXPECT_TRUE(none.empty());
}

// CR LF, a lone CR and a lone LF each end one line, so "\n\r" is two ends with an empty line
// between them. A final line end adds no empty line. A zero byte ends the text, and anything after
// it is ignored.
TEST(TextList, SplitsAtEveryLineEndForm)
{
    struct Case {
        std::string text;
        TextList lines;
    } cases[] = {
        {"", {}},
        {"a\r\nb", {"a", "b"}},
        {"a\r\n", {"a"}},
        {"a\rb\nc", {"a", "b", "c"}},
        {"a\n\rb", {"a", "", "b"}},
        {"\r\n", {""}},
        {"\n\n", {"", ""}},
        {"a\r\n\r\n", {"a", ""}},
        {std::string("a\nb\0c\nd", 7), {"a", "b"}},
        {std::string("\0abc", 4), {}},
        {"no end", {"no end"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitLines(c.text), c.lines) << '"' << c.text << '"';
}

// Every line gets CR LF, the last one included, so splitting the joined text gives back the same
// list with its empty lines.
TEST(TextList, WholeTextEndsEveryLineWithCrLf)
{
    EXPECT_EQ(ListText({}), "");
    EXPECT_EQ(ListText({""}), "\r\n");
    EXPECT_EQ(ListText({"a", "b"}), "a\r\nb\r\n");
    EXPECT_EQ(SplitLines(ListText({"x", "", "y"})), (TextList{"x", "", "y"}));
}

} // namespace
