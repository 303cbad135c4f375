#include <gtest/gtest.h>

#include <string>

#include "dde_item.h"

namespace {

using namespace std::string_literals;

TEST(DdeItem, HoldsOneEmptyLineBeforeTheFirstPublication)
{
    EXPECT_EQ(DdeItem().Data(), "\r\n\0"s);
}

TEST(DdeItem, PublicationIsTheValueCrLfAndTheZeroByte)
{
    DdeItem item;
    item.SetText("ABC123/123.4/2.5/45.6");
    EXPECT_EQ(item.Data(), "ABC123/123.4/2.5/45.6\r\n\0"s);
    item.SetText("---/---/---/---");
    EXPECT_EQ(item.Data(), "---/---/---/---\r\n\0"s);
}

struct PokeCase {
    std::string poked;
    std::string data;
};

TEST(DdeItem, PokeIsSplitIntoLinesUpToTheFirstZeroByte)
{
    const PokeCase cases[] = {
        {"x", "x\r\n\0"s},
        {"x\ry\nz\r\n", "x\r\ny\r\nz\r\n\0"s},
        {"x\n\ny", "x\r\n\r\ny\r\n\0"s},
        {"x\0y"s, "x\r\n\0"s},
        {"\xB0\xFF\x01", "\xB0\xFF\x01\r\n\0"s}, // any byte but the line ends is kept
        {"", "\0"s},                             // no lines at all
        {"\0x"s, "\0"s},
    };
    for (const auto& c : cases) {
        DdeItem item;
        EXPECT_TRUE(item.Poke(c.poked));
        EXPECT_EQ(item.Data(), c.data);
    }
}

TEST(DdeItem, PokedTextBeyondTheLimitIsRefusedAndChangesNothing)
{
    const std::size_t limit = DdeItem::kMaxPokedText;
    DdeItem item;
    item.SetText("V");

    EXPECT_FALSE(item.Poke(std::string(limit + 1, 'x')));
    EXPECT_FALSE(item.Poke(std::string(10 * 1024 * 1024, '\r')));
    EXPECT_EQ(item.Data(), "V\r\n\0"s);

    // Only the text before the first zero byte counts.
    EXPECT_TRUE(item.Poke("ab\0"s + std::string(10 * 1024 * 1024, 'x')));
    EXPECT_EQ(item.Data(), "ab\r\n\0"s);
    EXPECT_TRUE(item.Poke(std::string(limit, '\n')));
    EXPECT_EQ(item.Data().size(), 2 * limit + 1);
}

TEST(DdeItem, NextPublicationReplacesAPokedText)
{
    DdeItem item;
    item.Poke("a\r\nb");
    item.SetText("V");
    EXPECT_EQ(item.Data(), "V\r\n\0"s);
}

} // namespace
