/*
 * Checks that a version text splits into major number, one separator character and minor number,
 * and that a refused text resets the fields.
 */
#include "core/foundation/values/FirmwareVersion.h"

#include <gtest/gtest.h>

TEST(FirmwareVersion, ReadsMajorSeparatorMinor)
{
    // Leading letters are skipped and leading zeros dropped; 2147483647 is the largest value a
    // 32-bit int holds.
    const struct
    {
        const char* text;
        int major;
        char separator;
        int minor;
    } cases[] = {
        {"02X00", 2, 'X', 0},
        {"04S01", 4, 'S', 1},
        {"v12.345", 12, '.', 345},
        {"FW 1 2", 1, ' ', 2},
        {"2147483647-0", 2147483647, '-', 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        korr::FirmwareVersion v;
        ASSERT_TRUE(v.parse(c.text));
        EXPECT_EQ(v.text, c.text);
        EXPECT_EQ(v.major, c.major);
        EXPECT_EQ(v.separator, c.separator);
        EXPECT_EQ(v.minor, c.minor);
    }
}

TEST(FirmwareVersion, InvalidTextsClearTheVersion)
{
    for (const char* text : {"v2", "1.2.3", "02X", "02XY00", "02X00a", "", "abc", "1.",
                             "2147483648X1", "1X99999999999"}) {
        SCOPED_TRACE(text);
        korr::FirmwareVersion v;
        // A valid version is read first, so the checks below see fields being cleared, not merely
        // left at their defaults.
        ASSERT_TRUE(v.parse("03A07"));
        EXPECT_FALSE(v.parse(text));
        EXPECT_EQ(v.text, "");
        EXPECT_EQ(v.major, -1);
        EXPECT_EQ(v.minor, -1);
        EXPECT_EQ(v.separator, 0);
    }
}
