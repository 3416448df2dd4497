// The raw value layout: its construction from a raw data type and its
// swizzle texts.
#include "core/foundation/values/RawValueLayout.h"

#include "core/foundation/base/Exception.h"

#include <gtest/gtest.h>

namespace {

using korr::RawValueDescription;
using korr::RawValueLayout;

// As a mask this passes all 64 bits; as a swizzle it is eight entries of 0xFF, the value for a
// position that takes no byte.
constexpr std::uint64_t kOnes = ~std::uint64_t(0);

TEST(RawValueLayout, DefaultIsTheIdentityOverEveryBit)
{
    // The lowest byte of the swizzle word is entry 0, so 0x07...0100 maps each position to itself.
    // The text runs the other way, from the highest entry down, which is why it starts with 7.
    const RawValueLayout layout;
    EXPECT_EQ(layout.swizzle, 0x0706050403020100ull);
    EXPECT_EQ(layout.workingSwizzle, layout.swizzle);
    EXPECT_EQ(layout.mask, kOnes);
    EXPECT_EQ(layout.signBit, 0u);
    EXPECT_EQ(layout.rightShift, 0);
    EXPECT_EQ(layout.leftShift, 0);
    EXPECT_EQ(layout.swizzleText(false), "76543210");
    EXPECT_EQ(layout.swizzleText(true), "7 6 5 4 3 2 1 0");
}

TEST(RawValueLayout, FromDescription)
{
    const struct
    {
        const char* what;
        RawValueDescription description;
        // Bytes to reverse over when the buffer is larger than the value: 2 bytes in an 8-byte
        // buffer swap across all eight entries, yet the mask stays 0xFFFF. Zero leaves byteCount
        // in charge.
        unsigned sizeOverride;
        // Byte order 2 reverses the entries, so two bytes turn from 01 00 into 00 01 and the
        // entries above become 0xFF. A given swizzle is reversed over its used entries only: 05 04
        // 03 becomes 03 04 05 despite a size of 4.
        std::uint64_t swizzle;
        // Bit count and given mask are intersected: 12 bits are 0xFFF, and with 0x0FF0 that leaves
        // 0x0FF0. Four bits against 0xF0 share nothing, so the result falls back to the full byte,
        // 0xFF, and not to an empty mask. With neither given, the byte count sets the width.
        std::uint64_t mask;
        // For kind 2 this is the highest bit of the final mask, so 0xFFF gives 0x800 and 0xF000
        // gives 0x8000. The rows without that kind expect zero.
        std::uint64_t signBit;
        // A positive shift goes here and is capped at 255, as the row with 300 shows.
        int rightShift;
        // A negative shift is stored here as its magnitude, -3 as 3, while the right shift stays
        // zero.
        int leftShift;
    } cases[] = {
        {"2 bytes swapped",
         {.byteCount = 2, .byteOrder = 2},
         0,
         0xFFFFFFFFFFFF0001ull,
         0xFFFF,
         0,
         0,
         0},
        {"2 bytes as stored",
         {.byteCount = 2},
         0,
         RawValueLayout::kIdentitySwizzle,
         0xFFFF,
         0,
         0,
         0},
        {"signed 12 bits",
         {.byteCount = 2, .bitCount = 12, .kind = 2},
         0,
         RawValueLayout::kIdentitySwizzle,
         0xFFF,
         0x800,
         0,
         0},
        {"8 bytes swapped",
         {.byteCount = 8, .byteOrder = 2},
         0,
         0x0001020304050607ull,
         kOnes,
         0,
         0,
         0},
        {"swapped in an 8-byte buffer",
         {.byteCount = 2, .byteOrder = 2},
         8,
         0x0001020304050607ull,
         0xFFFF,
         0,
         0,
         0},
        {"3 bytes of a given swizzle swapped",
         {.byteCount = 3, .swizzle = 0xFFFFFFFFFF050403ull, .byteOrder = 2},
         4,
         0xFFFFFFFFFF030405ull,
         0xFFFFFF,
         0,
         0,
         0},
        {"bits limited by the mask",
         {.byteCount = 2, .mask = 0x0FF0, .shift = 4, .bitCount = 12},
         0,
         RawValueLayout::kIdentitySwizzle,
         0x0FF0,
         0,
         4,
         0},
        {"mask without bit count, shifted left",
         {.byteCount = 4, .mask = 0xF000, .shift = -3, .kind = 2},
         0,
         RawValueLayout::kIdentitySwizzle,
         0xF000,
         0x8000,
         0,
         3},
        {"bits outside the mask",
         {.byteCount = 1, .mask = 0xF0, .bitCount = 4},
         0,
         RawValueLayout::kIdentitySwizzle,
         0xFF,
         0,
         0,
         0},
        {"no bytes", {}, 0, RawValueLayout::kIdentitySwizzle, kOnes, 0, 0, 0},
        {"signed 64 bits",
         {.byteCount = 8, .kind = 2},
         0,
         RawValueLayout::kIdentitySwizzle,
         kOnes,
         0x8000000000000000ull,
         0,
         0},
        {"a shift beyond every bit",
         {.byteCount = 1, .shift = 300},
         0,
         RawValueLayout::kIdentitySwizzle,
         0xFF,
         0,
         255,
         0},
    };
    for (const auto& c : cases) {
        // The rows share the same checks below, so the trace is what tells which row failed.
        SCOPED_TRACE(c.what);
        const RawValueLayout layout =
            RawValueLayout::fromDescription(c.description, c.sizeOverride);
        EXPECT_EQ(layout.swizzle, c.swizzle);
        EXPECT_EQ(layout.workingSwizzle, c.swizzle);
        EXPECT_EQ(layout.mask, c.mask);
        EXPECT_EQ(layout.signBit, c.signBit);
        EXPECT_EQ(layout.rightShift, c.rightShift);
        EXPECT_EQ(layout.leftShift, c.leftShift);
    }
}

// Set bits number the packed bytes from the lowest up. For 0x81, bit 0 takes byte 0 and bit 7
// takes byte 1, giving 00 in the lowest entry, 01 in the highest and FF between them.
TEST(RawValueLayout, SwizzleFromMask)
{
    EXPECT_EQ(RawValueLayout::swizzleFromMask(0x0F), 0xFFFFFFFF03020100ull);
    EXPECT_EQ(RawValueLayout::swizzleFromMask(0x00), kOnes);
    EXPECT_EQ(RawValueLayout::swizzleFromMask(0xFF), RawValueLayout::kIdentitySwizzle);
    EXPECT_EQ(RawValueLayout::swizzleFromMask(0x81), 0x01FFFFFFFFFFFF00ull);
}

TEST(RawValueLayout, SwizzleTextsRoundTrip)
{
    const struct
    {
        // The last character is entry 0. In "01#3" the 3 fills the lowest byte, # leaves 0xFF
        // above it, and then 1 and 0 follow, which gives 0001FF03 below four unused entries.
        const char* text;
        std::uint64_t swizzle;
        // Output form only: the parser refuses blanks, so this text is never read back.
        const char* withBlanks;
    } cases[] = {
        {"01#3", 0xFFFFFFFF0001FF03ull, "0 1 # 3"},
        {"", kOnes, ""},
        {"76543210", RawValueLayout::kIdentitySwizzle, "7 6 5 4 3 2 1 0"},
        {"5#######", 0x05FFFFFFFFFFFFFFull, "5 # # # # # # #"},
        {"0", 0xFFFFFFFFFFFFFF00ull, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(RawValueLayout::parseSwizzle(c.text), c.swizzle);
        EXPECT_EQ(RawValueLayout::swizzleText(c.swizzle, false), c.text);
        EXPECT_EQ(RawValueLayout::swizzleText(c.swizzle, true), c.withBlanks);
    }
    // Leading empty positions are not written, so they do not come back.
    EXPECT_EQ(RawValueLayout::parseSwizzle("##3"), 0xFFFFFFFFFFFFFF03ull);
}

TEST(RawValueLayout, TextsThatAreNoSwizzle)
{
    // Nine characters are refused even when each one is valid, as in "012345670", because there
    // are only eight entries. "8" fails since the byte numbers end at 7.
    for (const char* text : {"8", "3 2", "0x", "012345670", "#########", "-"}) {
        try {
            RawValueLayout::parseSwizzle(text);
            // Without this line a text that parses would pass unnoticed, as the check on the
            // message runs only in the handler.
            ADD_FAILURE() << text << " parsed";
        } catch (const korr::Exception& e) {
            EXPECT_STREQ(e.what(), "Invalid swizzle string") << text;
        }
    }
}

} // namespace
