// The lanes' drawing buffer: a scroll moves the picture and frees columns in
// the background colour, a clipped stroke touches only its columns, and a
// scroll followed by a draw of the freed columns gives the picture a full
// draw of the scrolled range gives.
#include "app/analysis_views/windows/LaneDrawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using lumo::LaneBuffer;
using lumo::PathVertex;
using lumo::Polyline;

constexpr int kWidth = 200;
constexpr int kHeight = 100;
const lumo::ColourWord kRed = korr::gui::wx::colourWord(255, 0, 0, 255);

struct Pixel
{
    std::uint8_t r, g, b;
    friend bool operator==(const Pixel&, const Pixel&) = default;
};

Pixel at(LaneBuffer& buffer, int x, int y)
{
    const std::uint8_t* p = buffer.data() + (std::size_t(y) * buffer.width() + x) * 3;
    return {p[0], p[1], p[2]};
}

bool columnIsWhite(LaneBuffer& buffer, int x)
{
    for (int y = 0; y < buffer.height(); ++y)
        if (!(at(buffer, x, y) == Pixel{255, 255, 255}))
            return false;
    return true;
}

// A trace with smooth parts and steep steps (the vertical spans of a dense
// trace) at column `t`, one vertex a column.
double traceRow(int t)
{
    return 50.0 + 30.0 * std::sin(t * 0.21) + (t % 9 == 0 ? 15.0 : 0.0) - (t % 13 == 0 ? 20.0 : 0.0);
}

// The columns [first, last] of the trace whose column 0 is sample `shift`.
Polyline trace(int shift, int first, int last)
{
    Polyline line;
    for (int c = first; c <= last; ++c)
        line.push_back({c + 0.5, std::floor(traceRow(c + shift)) + 0.5});
    return line;
}

std::vector<Pixel> picture(LaneBuffer& buffer)
{
    std::vector<Pixel> out;
    for (int y = 0; y < buffer.height(); ++y)
        for (int x = 0; x < buffer.width(); ++x)
            out.push_back(at(buffer, x, y));
    return out;
}

TEST(LaneBuffer, ScrollMovesThePictureAndFreesColumns)
{
    struct Case
    {
        int dx;
        int markAt;  // column of the mark after the scroll, -1 gone
        int freedFirst, freedLast;
    };
    const Case cases[] = {
        {-20, 30, kWidth - 20, kWidth - 1},
        {20, 70, 0, 19},
        {-kWidth, -1, 0, kWidth - 1},
        {kWidth + 5, -1, 0, kWidth - 1},
        {0, 50, 0, -1},
    };
    LaneBuffer& buffer = LaneBuffer::shared();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dx);
        buffer.reset(kWidth, kHeight, 0, 0, 0);
        buffer.blendColumns(50, 50, kRed, 255);
        buffer.scroll(c.dx, 255, 255, 255);
        for (int x = c.freedFirst; x <= c.freedLast; ++x)
            ASSERT_TRUE(columnIsWhite(buffer, x)) << x;
        for (int x = 0; x < kWidth; ++x) {
            if (x >= c.freedFirst && x <= c.freedLast)
                continue;
            const Pixel expected = x == c.markAt ? Pixel{255, 0, 0} : Pixel{0, 0, 0};
            ASSERT_EQ(at(buffer, x, 0), expected) << x;
            ASSERT_EQ(at(buffer, x, kHeight - 1), expected) << x;
        }
    }
}

TEST(LaneBuffer, ClippedStrokeTouchesOnlyItsColumns)
{
    LaneBuffer& buffer = LaneBuffer::shared();
    buffer.reset(kWidth, kHeight, 255, 255, 255);
    buffer.strokePolylines({trace(0, -2, kWidth + 1)}, kRed, 1.0, 120, 159);
    for (int x = 0; x < kWidth; ++x) {
        if (x >= 120 && x <= 159)
            EXPECT_FALSE(columnIsWhite(buffer, x)) << x;
        else
            ASSERT_TRUE(columnIsWhite(buffer, x)) << x;
    }
}

TEST(LaneBuffer, ASteepStepInOneColumnIsFilledSolid)
{
    LaneBuffer& buffer = LaneBuffer::shared();
    buffer.reset(kWidth, kHeight, 255, 255, 255);
    buffer.strokePolylines({{{30.5, 10.5}, {30.5, 60.5}, {31.5, 20.5}}}, kRed, 1.0);
    // The vertices' rows (a vertex sits in its pixel's middle), no further.
    for (int y = 0; y < kHeight; ++y) {
        const Pixel expected30 = y >= 10 && y <= 60 ? Pixel{255, 0, 0} : Pixel{255, 255, 255};
        const Pixel expected31 = y >= 20 && y <= 60 ? Pixel{255, 0, 0} : Pixel{255, 255, 255};
        ASSERT_EQ(at(buffer, 30, y), expected30) << y;
        ASSERT_EQ(at(buffer, 31, y), expected31) << y;
    }
    EXPECT_TRUE(columnIsWhite(buffer, 28));
    EXPECT_TRUE(columnIsWhite(buffer, 33));
}

// What a 20-column pan of the log view does: the old picture scrolled and
// the new columns drawn from the vertex before them on. Every pixel is the
// one a full draw of the panned range gives.
TEST(LaneBuffer, AScrollAndADrawOfTheNewColumnsEqualAFullDraw)
{
    for (const int shift : {1, 20, 57}) {
        SCOPED_TRACE(shift);
        LaneBuffer& buffer = LaneBuffer::shared();
        buffer.reset(kWidth, kHeight, 255, 255, 255);
        buffer.strokePolylines({trace(shift, -2, kWidth + 1)}, kRed, 1.0);
        const std::vector<Pixel> full = picture(buffer);

        buffer.reset(kWidth, kHeight, 255, 255, 255);
        buffer.strokePolylines({trace(0, -2, kWidth + 1)}, kRed, 1.0);
        buffer.scroll(-shift, 255, 255, 255);
        const int first = kWidth - shift;
        buffer.strokePolylines({trace(shift, first - 1, kWidth + 1)}, kRed, 1.0, first,
                               kWidth - 1);
        const std::vector<Pixel> scrolled = picture(buffer);

        int differing = 0;
        for (std::size_t i = 0; i < full.size(); ++i)
            if (!(full[i] == scrolled[i])) {
                if (differing++ < 5)
                    ADD_FAILURE() << "pixel " << i % kWidth << ", " << i / kWidth;
            }
        EXPECT_EQ(differing, 0);
    }
}

} // namespace

TEST(LaneBuffer, AGradientBandDarkensDownwardsOnlyInItsColumns)
{
    LaneBuffer& buffer = LaneBuffer::shared();
    buffer.reset(kWidth, kHeight, 255, 255, 255);
    buffer.blendColumnsGradient(10, 19, 170, 170, 170, 16, 48);
    EXPECT_TRUE(columnIsWhite(buffer, 9));
    EXPECT_TRUE(columnIsWhite(buffer, 20));
    // Grey 170 over white: 255 - (85 x alpha / 255), alpha 16 at the top and
    // close to 48 at the bottom.
    const Pixel top = at(buffer, 10, 0);
    const Pixel bottom = at(buffer, 19, kHeight - 1);
    EXPECT_NEAR(top.r, 255 - 85 * 16 / 255, 1);
    EXPECT_NEAR(bottom.r, 255 - 85 * 48 / 255, 2);
    EXPECT_LT(bottom.r, top.r);
    EXPECT_EQ(at(buffer, 15, 50), at(buffer, 10, 50));
    // Columns outside the buffer are cut off.
    buffer.blendColumnsGradient(kWidth - 3, kWidth + 10, 170, 170, 170, 16, 48);
    EXPECT_FALSE(columnIsWhite(buffer, kWidth - 1));
}
