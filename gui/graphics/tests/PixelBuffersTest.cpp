// The rectangle fill of 32-bit pixel rows and the clearing of 24-bit rows,
// over buffers whose rows carry padding that must stay untouched.
#include "gui/graphics/PixelBuffers.h"

#include <gtest/gtest.h>
#include <vector>

using korr::RgbaColour;
using namespace korr::gui::wx;

namespace {

// Differs from the colour bytes the tests write, so a byte that still holds it was not written.
constexpr std::uint8_t kUntouchedByte = 0xEE;

// PaddedRows of `width` pixels of `bytesPerPixel` with `padding` spare bytes each.
struct PaddedRows
{
    // For 12 by 7 pixels of 4 bytes with 5 spare, the stride is 48 + 5 = 53 and the buffer has 371
    // bytes.
    PaddedRows(int width, int height, int bytesPerPixel, int padding)
        : bytes(std::size_t((width * bytesPerPixel + padding) * height), kUntouchedByte),
          view{bytes.data(), width, height, width * bytesPerPixel + padding}
    {}
    const std::uint8_t* pixel(int x, int y, int bytesPerPixel) const
    {
        // Goes by the view's stride, so the padding is skipped: pixel (2, 1) of 4 bytes with a
        // stride of 53 is at 53 + 8 = 61.
        return bytes.data() + view.stride * y + x * bytesPerPixel;
    }
    std::vector<std::uint8_t> bytes;
    // Must stay declared after bytes: members are initialised in declaration order, and view takes
    // bytes.data().
    PixelRows view;
};

} // namespace

TEST(PixelBuffers, FillCoversColumnsAndRowsUpToTheExclusiveCorner)
{
    const struct
    {
        int x1, y1, x2, y2;
        // Four zeros mean that nothing is filled, since no x is both at least 0 and below 0.
        int left, top, right, bottom; // expected, exclusive right and bottom
    } cases[] = {
        {10, 5, 2, 1, 2, 1, 10, 5},                                // corners in either order
        {2, 1, 10, 5, 2, 1, 10, 5},    {-3, -2, 4, 3, 0, 0, 4, 3}, // clipped at the origin
        {5, 4, 40, 90, 5, 4, 12, 7},                               // and at the far edges
        {-9, -9, 99, 99, 0, 0, 12, 7}, {3, 1, 3, 6, 0, 0, 0, 0},   // no columns
        {3, 2, 8, 2, 0, 0, 0, 0},                                  // no rows
        {20, 1, 30, 6, 0, 0, 0, 0},                                // wholly outside
        {-5, 8, -1, 20, 0, 0, 0, 0},
    };
    const RgbaColour colour{0x11, 0x22, 0x33, 0x44};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2);
        // A new buffer for each case, so that pixels filled by an earlier case can't pass for this
        // one's.
        PaddedRows rows(12, 7, 4, 5);
        PixelBuffer32(rows.view).fillRect(c.x1, c.y1, c.x2, c.y2, colour);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 12; ++x) {
                const std::uint8_t* p = rows.pixel(x, y, 4);
                const bool inside = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
                // The colour's red 0x11, green 0x22, blue 0x33 and alpha 0x44 lie in memory as
                // blue, green, red, alpha.
                const std::vector<std::uint8_t> got(p, p + 4);
                const std::vector<std::uint8_t> want =
                    inside ? std::vector<std::uint8_t>{0x33, 0x22, 0x11, 0x44}
                           : std::vector<std::uint8_t>(4, kUntouchedByte);
                ASSERT_EQ(got, want) << "at " << x << "," << y;
            }
        // The pixels of a row end at byte 12 * 4 = 48, so bytes 48 to 52 are the padding.
        for (int y = 0; y < 7; ++y)
            for (int k = 48; k < 53; ++k)
                ASSERT_EQ(rows.bytes[std::size_t(y * 53 + k)], kUntouchedByte);
    }
}

TEST(PixelBuffers, FillWritesTheNativeWordOfTheColour)
{
    std::uint32_t pixel = 0;
    PixelBuffer32(PixelRows{reinterpret_cast<std::uint8_t*>(&pixel), 1, 1, 4})
        .fillRect(0, 0, 1, 1, RgbaColour{0x12, 0x34, 0x56, 0x78});
    // Read as one 32-bit word, alpha is the highest byte, followed by red, green and blue.
    EXPECT_EQ(pixel, 0x78123456u);
}

TEST(PixelBuffers, ClearWritesBlueGreenRedIntoEveryPixelOfEveryRow)
{
    PaddedRows rows(5, 3, 3, 2);
    Rgb24Canvas(rows.view).clear(RgbaColour{0xA1, 0xB2, 0xC3, 0x00});
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            const std::uint8_t* p = rows.pixel(x, y, 3);
            EXPECT_EQ(std::vector<std::uint8_t>(p, p + 3),
                      (std::vector<std::uint8_t>{0xC3, 0xB2, 0xA1}));
        }
        // Five pixels of 3 bytes take bytes 0 to 14 of the 17-byte stride; 15 and 16 are padding.
        EXPECT_EQ(rows.bytes[std::size_t(y * 17 + 15)], kUntouchedByte);
        EXPECT_EQ(rows.bytes[std::size_t(y * 17 + 16)], kUntouchedByte);
    }
}

TEST(PixelBuffers, RowsStoredBottomFirstAreReachedThroughANegativeStride)
{
    PaddedRows rows(2, 3, 3, 0);
    // The view starts at the last row in memory, byte 12, and steps back 6 bytes a row, so its row
    // 2 is at byte 0.
    PixelRows bottomUp{rows.bytes.data() + 2 * 6, 2, 3, -6};
    Rgb24Canvas(bottomUp).clear(RgbaColour{1, 2, 3, 255});
    // These rows have no padding, so every byte must have changed.
    for (std::uint8_t b : rows.bytes)
        EXPECT_NE(b, kUntouchedByte);
    PaddedRows fill(2, 3, 4, 0);
    PixelBuffer32(PixelRows{fill.bytes.data() + 2 * 8, 2, 3, -8})
        .fillRect(0, 0, 2, 1, RgbaColour{1, 2, 3, 4});
    // Row 0 of the view is the last row in memory.
    EXPECT_EQ(fill.bytes[16], 3);
    // Only row 0 of the view was filled, so the first row in memory keeps its bytes.
    EXPECT_EQ(fill.bytes[0], kUntouchedByte);
}

TEST(PixelBuffers, AnEmptyBufferIsLeftAlone)
{
    // Without columns each row is just its 4 spare bytes, and all 8 bytes must survive a clear and
    // a fill that asks for 5 by 5.
    PaddedRows rows(0, 2, 3, 4);
    Rgb24Canvas(rows.view).clear(RgbaColour{1, 2, 3, 255});
    PixelBuffer32(rows.view).fillRect(0, 0, 5, 5, RgbaColour{1, 2, 3, 255});
    for (std::uint8_t b : rows.bytes)
        EXPECT_EQ(b, kUntouchedByte);
    // No rows at all: nothing to touch, not even the pointer.
    Rgb24Canvas(PixelRows{nullptr, 4, 0, 12}).clear(RgbaColour{});
    PixelBuffer32(PixelRows{nullptr, 4, 0, 16}).fillRect(0, 0, 4, 4, RgbaColour{});
}
