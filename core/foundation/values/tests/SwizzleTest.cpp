// Swizzles: their stored and spaced texts, parsing the stored text back, and
// the swizzle that spreads packed bytes over a byte mask.
#include "core/foundation/values/Swizzle.h"

#include "core/foundation/base/Exception.h"

#include <gtest/gtest.h>

namespace swizzletest {

using korr::Swizzle;

constexpr std::uint8_t X = 0xFF; // an entry that takes no byte

TEST(Swizzle, TextForms)
{
    const struct
    {
        Swizzle swizzle;
        const char* text;
        const char* spaced;
    } cases[] = {
        {korr::kUnsetSwizzle, "", ""},
        {{0, 1, 2, 3, X, X, X, X}, "3210", "3 2 1 0"},
        {korr::kIdentitySwizzle, "76543210", "7 6 5 4 3 2 1 0"},
        {{1, 0, X, X, X, X, X, X}, "01", "0 1"},
        {{1, X, 0, X, X, X, X, X}, "0#1", "0 # 1"}, // a hole below the top entry
        {{X, X, X, X, X, X, X, 5}, "5#######", "5 # # # # # # #"},
        {{3, X, X, X, X, X, X, X}, "3", "3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(korr::swizzleToText(c.swizzle).toStdString(), c.text);
        EXPECT_EQ(korr::swizzleToSpacedText(c.swizzle).toStdString(), c.spaced);
        EXPECT_EQ(korr::swizzleFromText(korr::String(c.text)), c.swizzle);
    }
    // Entries that are neither a byte nor 0xFF: the top bit says "no byte",
    // the low three bits name the byte.
    EXPECT_EQ(korr::swizzleToText({0x80, 0x0A, X, X, X, X, X, X}).toStdString(), "2#");
}

TEST(Swizzle, ParsingShortTexts)
{
    const struct
    {
        const char* text;
        Swizzle swizzle;
    } cases[] = {
        {"########", korr::kUnsetSwizzle},
        {"#", korr::kUnsetSwizzle},
        {"#3", {3, X, X, X, X, X, X, X}},
        {"#6543210", {0, 1, 2, 3, 4, 5, 6, X}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(korr::swizzleFromText(korr::String(c.text)), c.swizzle) << c.text;
}

TEST(Swizzle, TextsThatAreNoSwizzle)
{
    // Over eight characters too: the leading ones would otherwise be dropped
    // without a word.
    for (const char* text : {"3 2", "8", "3210 ", "-1", "a", "0x10", "\xC2\xB3", "##76543210",
                             "0123456701", "#########"}) {
        try {
            korr::swizzleFromText(korr::String::fromUtf8(text));
            ADD_FAILURE() << text << " parsed";
        } catch (const korr::Exception& e) {
            EXPECT_STREQ(e.what(), "Invalid swizzle string") << text;
        }
    }
}

TEST(Swizzle, FromByteMask)
{
    const struct
    {
        std::uint8_t mask;
        Swizzle swizzle;
    } cases[] = {
        {0x00, korr::kUnsetSwizzle},      {0x05, {0, X, 1, X, X, X, X, X}},
        {0x0F, {0, 1, 2, 3, X, X, X, X}}, {0xFF, korr::kIdentitySwizzle},
        {0x80, {X, X, X, X, X, X, X, 0}}, {0xA2, {X, 0, X, X, X, 1, X, 2}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(korr::swizzleFromByteMask(c.mask), c.swizzle) << int(c.mask);
}

} // namespace swizzletest
