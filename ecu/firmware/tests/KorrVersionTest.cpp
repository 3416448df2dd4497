/*
 * Pins down which texts count as a version, what a failed read leaves behind and how versions are
 * ordered. The first test runs one table through isWellFormed, tryParse and parse, which have to
 * agree on every row. The second shows that major decides before minor and that the separator
 * takes no part in comparisons.
 */
#include "ecu/firmware/KorrVersion.h"

#include <gtest/gtest.h>

#include <string>

namespace vellora {
namespace {

TEST(KorrVersionTest, WellFormedTexts)
{
    struct Case
    {
        std::string text;
        bool wellFormed;
    };
    // Two digits, one separator of any kind shown here, two digits. The \xFF literal is split in
    // two because the hex escape would otherwise take the zeros after it as further hex digits.
    const Case cases[] = {
        {"02X00", true},
        {"00x35", true},
        {"01-99", true},
        {"01 99", true},
        {"2X00", false},
        {"02X000", false},
        {"0AX00", false},
        {"02X0A", false},
        {"", false},
        {std::string("0\xB2X00"), false}, // a superscript two in Latin-1
        {std::string("02\xFF"
                     "00"),
         true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KorrVersion::isWellFormed(c.text), c.wellFormed) << c.text;
        // Values other than zero make "left alone" (7 and 9) distinguishable from "reset" (0 and
        // 0).
        KorrVersion v{7, 'q', 9};
        EXPECT_EQ(v.tryParse(c.text), c.wellFormed) << c.text;
        if (!c.wellFormed) {
            // A malformed text leaves the value alone; parse resets and throws.
            EXPECT_EQ(v.major, 7);
            EXPECT_EQ(v.minor, 9);
            EXPECT_THROW(v.parse(c.text), KorrVersionParseException);
            EXPECT_EQ(v.major, 0);
            EXPECT_EQ(v.minor, 0);
        }
    }
    try {
        KorrVersion().parse("bad");
        FAIL();
    } catch (const KorrVersionParseException& e) {
        EXPECT_STREQ(e.what(), "Invalid version string");
    }
}

TEST(KorrVersionTest, OrderByMajorThenMinor)
{
    KorrVersion v;
    v.parse("00x35");
    EXPECT_EQ(v.major, 0);
    EXPECT_EQ(v.separator, 'x');
    EXPECT_EQ(v.minor, 35);

    KorrVersion upper, lower;
    upper.parse("02X00");
    lower.parse("02x00");
    EXPECT_EQ(upper, lower);
    EXPECT_FALSE(isVersionLess("02X00", "02x00"));
    EXPECT_TRUE(isVersionLess("02X00", "02X01"));
    EXPECT_FALSE(isVersionLess("02X00", "01X99"));
    EXPECT_TRUE(isVersionLess("01X99", "02X00"));
    // The malformed text is the second argument, so both sides are checked and not just the first.
    EXPECT_THROW(isVersionLess("02X00", "2X00"), KorrVersionParseException);

    // A field kept at zero stays zero when the text is malformed.
    KorrVersion field;
    EXPECT_FALSE(field.tryParse("0AX00"));
    EXPECT_EQ(field, KorrVersion());
}

} // namespace
} // namespace vellora
