/*
 * Checks ToWindowText and FromWindowText against tables of bytes and window texts. Bytes that are
 * all valid UTF-8 are read as UTF-8; otherwise each byte is read through a code page, where 0x80
 * becomes the euro sign and a byte without a letter becomes the character of the same number. Text
 * goes out in that code page when every character has a code there, else entirely as UTF-8. A last
 * loop checks that every single high byte comes back unchanged.
 */
#include "window_text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct ShownCase {
    const char* name;
    std::string bytes;
    QString shown;
};

// Lets a failing row print as its name instead of its raw bytes.
void PrintTo(const ShownCase& c, std::ostream* os) { *os << c.name; }

class ShownText : public ::testing::TestWithParam<ShownCase> {};

TEST_P(ShownText, BytesAreShownAs)
{
    EXPECT_EQ(ToWindowText(GetParam().bytes), GetParam().shown);
}

// In CutUtf8FallsBack, 0xE2 opens a three-byte sequence that stops after two bytes, so both bytes
// go through the code page: 0xE2 gives U+00E2 and 0x82 gives U+201A.
INSTANTIATE_TEST_SUITE_P(
    Table, ShownText,
    ::testing::Values(
        ShownCase{"Empty", "", QString()},
        ShownCase{"Ascii", "46.0", QStringLiteral("46.0")},
        ShownCase{"DegreeSign", "Az=123.4\xB0   El= 2.5\xB0", QStringLiteral("Az=123.4\u00B0   El= 2.5\u00B0")},
        ShownCase{"ValidUtf8", "caf\xC3\xA9 \xE4\xB8\xAD", QStringLiteral("caf\u00E9 \u4E2D")},
        // One byte that is not UTF-8 makes the whole text a code-page text.
        ShownCase{"MixedFallsBack", "\xC3\xA9\xB0", QStringLiteral("\u00C3\u00A9\u00B0")},
        ShownCase{"CutUtf8FallsBack", "\xE2\x82", QStringLiteral("\u00E2\u201A")},
        ShownCase{"Euro", "\x80", QStringLiteral("\u20AC")},
        ShownCase{"UnassignedByteKept", "\x81", QString(QChar(0x81))},
        ShownCase{"ZeroByteKept", std::string("a\0b", 3), QString(QStringLiteral("a")) + QChar(0) + QStringLiteral("b")}),
    [](const auto& row) { return std::string(row.param.name); });

struct TypedCase {
    const char* name;
    QString typed;
    std::string bytes;
};

void PrintTo(const TypedCase& c, std::ostream* os) { *os << c.name; }

class TypedText : public ::testing::TestWithParam<TypedCase> {};

TEST_P(TypedText, FieldTextBecomes)
{
    EXPECT_EQ(FromWindowText(GetParam().typed), GetParam().bytes);
}

// In C1WithoutCodeUsesUtf8, U+0080 has no code-page byte because 0x80 stands for the euro, so it
// goes out as the UTF-8 pair C2 80.
INSTANTIATE_TEST_SUITE_P(
    Table, TypedText,
    ::testing::Values(
        TypedCase{"Empty", QString(), ""},
        TypedCase{"Ascii", QStringLiteral("jn56tr"), "jn56tr"},
        TypedCase{"DegreeSign", QStringLiteral("\u00B0"), "\xB0"},
        TypedCase{"CodePageLetters", QStringLiteral("\u20AC\u00F6\u0160"), "\x80\xF6\x8A"},
        TypedCase{"NoCodeUsesUtf8", QStringLiteral("\u4E2D"), "\xE4\xB8\xAD"},
        // One character without a code sends the whole text as UTF-8.
        TypedCase{"MixedUsesUtf8", QStringLiteral("\u00E9\u4E2D"), "\xC3\xA9\xE4\xB8\xAD"},
        TypedCase{"C1WithoutCodeUsesUtf8", QString(QChar(0x80)), "\xC2\x80"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(WindowText, EveryHighByteComesBackAsItself)
{
    // A lone byte from 0x80 to 0xFF is never valid UTF-8, so each one takes the code-page path,
    // including bytes like 0x81 that carry no letter.
    for (int code = 0x80; code <= 0xFF; ++code) {
        const std::string byte(1, static_cast<char>(code));
        const QString shown = ToWindowText(byte);
        // ASSERT stops this byte before the reverse check, which would be meaningless for a text
        // longer than one character.
        ASSERT_EQ(shown.size(), 1) << "byte " << code;
        EXPECT_EQ(FromWindowText(shown), byte) << "byte " << code;
    }
}

} // namespace
