/*
 * Blends small RGB and premultiplied four-byte sources onto a three-byte canvas at several
 * opacities and compares single bytes. Each case starts with a freshly filled canvas, so no result
 * depends on an earlier blend.
 */
#include "gui/graphics/OpacityBlend.h"

#include <gtest/gtest.h>
#include <vector>

using namespace korr::gui;

namespace {

// Two pixels of destination a row, two rows, with one spare byte a row so
// that the stride differs from the width.
struct Canvas
{
    std::vector<std::uint8_t> bytes;
    explicit Canvas(std::uint8_t fill) : bytes(2 * 7, fill) {}
    // The stride is 7 bytes for 2 pixels of 3 bytes. The area borrows the vector's storage, so the
    // canvas must outlive it.
    PixelArea area() { return {bytes.data(), 7, 2, 2}; }
};

ConstPixelArea sourceOf(const std::vector<std::uint8_t>& bytes, int pixelBytes, int width = 2,
                        int height = 2)
{
    // Source rows are packed: two RGB pixels give a stride of 6, two four-byte pixels a stride of
    // 8.
    return {bytes.data(), pixelBytes * width, width, height};
}

} // namespace

TEST(OpacityBlend, RgbSource)
{
    const std::vector<std::uint8_t> source(12, 200);
    struct Case
    {
        double opacity;
        // One half weighs the source with 127, not 128: (200 * 127 + 10 * 128) / 255 = 26680 /
        // 255, cut to 104. Opacities of 2.0 and -1.0 act like 1.0 and 0.0.
        std::uint8_t expected;
    } cases[] = {
        {1.0, 200}, {0.0, 10}, {0.5, (200 * 127 + 10 * 128) / 255}, {2.0, 200}, {-1.0, 10},
    };
    for (const auto& c : cases) {
        Canvas canvas(10);
        blendRgb(canvas.area(), sourceOf(source, 3), c.opacity);
        for (int row = 0; row < 2; ++row) {
            for (int i = 0; i < 6; ++i)
                EXPECT_EQ(canvas.bytes[row * 7 + i], c.expected) << c.opacity;
            EXPECT_EQ(canvas.bytes[row * 7 + 6], 10) << "the spare byte stays";
        }
    }
}

TEST(OpacityBlend, PremultipliedSource)
{
    // Opaque white over white at one half, opaque blue at full opacity,
    // anything at zero opacity.
    const std::vector<std::uint8_t> white(16, 255);
    const std::vector<std::uint8_t> blue = {255, 0, 0, 255, 255, 0, 0, 255,
                                            255, 0, 0, 255, 255, 0, 0, 255};
    struct Case
    {
        const std::vector<std::uint8_t>* source;
        std::uint8_t below;
        double opacity;
        std::uint8_t b, g, r;
    } cases[] = {
        {&white, 255, 0.5, 255, 255, 255},
        {&blue, 40, 1.0, 255, 0, 0},
        {&blue, 40, 0.0, 40, 40, 40},
    };
    for (const auto& c : cases) {
        Canvas canvas(c.below);
        // White over white must stay exactly 255, so the two weighted parts may not lose a level
        // to rounding.
        blendPremultiplied(canvas.area(), sourceOf(*c.source, 4), c.opacity);
        for (int row = 0; row < 2; ++row)
            for (int x = 0; x < 2; ++x) {
                const std::uint8_t* p = &canvas.bytes[row * 7 + x * 3];
                EXPECT_EQ(p[0], c.b);
                EXPECT_EQ(p[1], c.g);
                EXPECT_EQ(p[2], c.r);
            }
    }
}

TEST(OpacityBlend, DrawsOnlyWhereBothAreasReach)
{
    const std::vector<std::uint8_t> source(3, 200); // one pixel
    Canvas canvas(10);
    blendRgb(canvas.area(), sourceOf(source, 3, 1, 1), 1.0);
    // Byte 3 starts the second pixel of row 0 and byte 7 the first pixel of row 1; the one-pixel
    // source reaches neither.
    EXPECT_EQ(canvas.bytes[0], 200);
    EXPECT_EQ(canvas.bytes[3], 10);
    EXPECT_EQ(canvas.bytes[7], 10);
}
