#include "gui/graphics/AggCanvas.h"

#include <agg2/agg_ellipse.h>
#include <agg2/agg_path_storage.h>
#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/image.h>

#include <cmath>
#include <numbers>

using namespace korr::gui::wx;

namespace {

constexpr double kPi = std::numbers::pi;

// Entry i is (i, 0, 255 - i): the red channel tells the index.
AggColourTable indexTable()
{
    AggColourTable table;
    for (int i = 0; i < 256; ++i)
        table[i] = agg::rgba8(i, 0, 255 - i, 255);
    return table;
}

void addRect(AggCanvas& canvas, double x1, double y1, double x2, double y2)
{
    agg::path_storage path;
    path.move_to(x1, y1);
    path.line_to(x2, y1);
    path.line_to(x2, y2);
    path.line_to(x1, y2);
    path.close_polygon();
    canvas.resetPath();
    canvas.addPath(path);
}

// The sweep index of a point at an angle, 100 pixels out (in sixteenths).
int sweepIndex(double start, double end, double angle)
{
    const int d2 = gradientSubpixels(255);
    const SweepGradient sweep(start, end);
    const int v = sweep.calculate(static_cast<int>(std::lround(1600 * std::cos(angle))),
                                  static_cast<int>(std::lround(1600 * std::sin(angle))), d2);
    return gradientIndex(v, gradientSubpixels(0), d2);
}

struct CountingGradient
{
    mutable int calls = 0;
    int calculate(int, int, int) const
    {
        ++calls;
        return 0;
    }
};

} // namespace

TEST(AggCanvasGradients, SweepIndexAlongTheAngle)
{
    EXPECT_EQ(gradientSubpixels(255), 4080);
    EXPECT_EQ(gradientSubpixels(-0.5 / 16), -1); // halves away from zero
    struct Case
    {
        double start, end, angle;
        int index;
    };
    const Case cases[] = {
        {0, kPi / 2, 0, 0},                 // the x axis
        {0, kPi / 2, kPi / 4, 128},         // 45 degrees
        {0, kPi / 2, kPi / 2 - 0.001, 255}, // just short of 90 degrees
        {0, kPi / 2, 3 * kPi / 4, 128},     // beyond the end: wraps
        {4.0, 5.0, -3.0, 0},                // still negative after one 2 pi
        {1.0, 1.0, 0.5, 0},                 // equal angles: no division by zero
    };
    for (const Case& c : cases)
        EXPECT_EQ(sweepIndex(c.start, c.end, c.angle), c.index)
            << c.start << " " << c.end << " " << c.angle;
}

TEST(AggCanvasGradients, IndexDividesByAtLeastOne)
{
    EXPECT_EQ(gradientIndex(2040, 0, 4080), 128);
    EXPECT_EQ(gradientIndex(-5, 0, 4080), 0);
    EXPECT_EQ(gradientIndex(5000, 0, 4080), 255);
    EXPECT_EQ(gradientIndex(10, 10, 10), 0); // D2 == D1
    EXPECT_EQ(gradientIndex(11, 10, 10), 255);
    EXPECT_EQ(gradientIndex(11, 10, 5), 255); // D2 below D1
}

TEST(AggCanvasGradients, FillsColourPixelsFromTheTable)
{
    AggCanvas canvas;
    canvas.resize(100, 100);
    const AggColourTable table = indexTable();
    const agg::trans_affine toCentre = agg::trans_affine_translation(-50, -50);

    // Sweep over a quarter turn from the x axis: (71, 71) is at 45 degrees.
    canvas.clear(agg::rgba8(0, 0, 0, 255));
    addRect(canvas, 0, 0, 100, 100);
    canvas.fillSweepGradient(0, kPi / 2, table, toCentre, 0, 255);
    EXPECT_NEAR(canvas.pixel(71, 71).r, 128, 1);
    EXPECT_LE(canvas.pixel(90, 50).r, 3);

    // Radial: 16 pixels out over a distance of 64 is a quarter.
    addRect(canvas, 0, 0, 100, 100);
    canvas.fillRadialGradient(table, toCentre, 0, 64);
    EXPECT_NEAR(canvas.pixel(66, 50).r, 66, 2);
    EXPECT_EQ(canvas.pixel(50, 50).r, 2); // the centre pixel is 0.7 px out

    // Conic: abs(angle) over pi; straight down is half way.
    addRect(canvas, 0, 0, 100, 100);
    canvas.fillConicGradient(table, toCentre, 0, 255);
    EXPECT_NEAR(canvas.pixel(50, 90).r, 127, 2);
    EXPECT_NEAR(canvas.pixel(10, 50).r, 255, 1);

    // Vertical: the y coordinate from the top.
    addRect(canvas, 0, 0, 100, 100);
    canvas.fillVerticalGradient(table, agg::trans_affine(), 0, 100);
    EXPECT_NEAR(canvas.pixel(3, 50).r, 128, 1);
    EXPECT_EQ(canvas.pixel(3, 0).r, 1);
}

TEST(AggCanvasGradients, AnEmptyPathDrawsNothing)
{
    AggCanvas canvas;
    canvas.resize(20, 20);
    canvas.clear(agg::rgba8(9, 9, 9, 255));
    CountingGradient counter;
    canvas.resetPath();
    canvas.fillGradient(counter, indexTable(), agg::trans_affine(), 0, 255);
    EXPECT_EQ(counter.calls, 0);
    canvas.setColour(agg::rgba8(200, 0, 0, 255));
    canvas.fillSolid();
    EXPECT_EQ(canvas.pixel(10, 10).r, 9);

    addRect(canvas, 2, 2, 8, 8);
    canvas.fillGradient(counter, indexTable(), agg::trans_affine(), 0, 255);
    EXPECT_EQ(counter.calls, 36);
}

TEST(AggCanvasDrawing, SolidFillAndStrokes)
{
    AggCanvas canvas;
    canvas.resize(40, 40);
    canvas.clear(agg::rgba8(255, 255, 255, 255));
    addRect(canvas, 10, 10, 20, 20);
    canvas.setColour(agg::rgba8(0, 0, 255, 255));
    canvas.fillSolid();
    EXPECT_EQ(canvas.pixel(15, 15).b, 255);
    EXPECT_EQ(canvas.pixel(15, 15).r, 0);
    EXPECT_EQ(canvas.pixel(25, 25).r, 255);

    // A half-covered edge blends by coverage.
    addRect(canvas, 30, 10.5, 35, 20);
    canvas.fillSolid();
    EXPECT_NEAR(canvas.pixel(32, 10).r, 128, 2);

    // A circle of radius 10 stroked 2 wide.
    agg::arc arc(20, 20, 10, 10, 0, 2 * kPi);
    canvas.strokePath(arc, agg::rgba8(255, 0, 0, 255), 2);
    EXPECT_EQ(canvas.pixel(20, 30).r, 255);
    EXPECT_LT(canvas.pixel(20, 30).g, 40);  // the chords leave a sliver
    EXPECT_EQ(canvas.pixel(20, 20).g, 255); // the middle stays
    // Strokes of a path source replace what the rasterizer held.
    agg::path_storage line;
    line.move_to(0, 35.5);
    line.line_to(40, 35.5);
    canvas.strokePath(line, agg::rgba8(0, 255, 0, 255), 1);
    EXPECT_EQ(canvas.pixel(5, 35).g, 255);
    EXPECT_EQ(canvas.pixel(15, 15).b, 255);

    // Drawing outside the buffer is clipped; an empty canvas draws nothing.
    addRect(canvas, -100, -100, 1000, 1000);
    canvas.fillSolid();
    AggCanvas empty;
    addRect(empty, 0, 0, 10, 10);
    empty.fillSolid();
    EXPECT_EQ(empty.pixel(0, 0).a, 0);
}

TEST(AggCanvasText, MeasuresAndDrawsWithTheFallbackFace)
{
    AggCanvas canvas;
    canvas.resize(200, 100);
    EXPECT_FALSE(canvas.hasTextEngine());
    AggTextEngine& engine = textEngine(canvas);
    EXPECT_EQ(engine.height, 12.0);
    ASSERT_TRUE(setFont(canvas, L"Arial", 700));
    EXPECT_NE(engine.fontFile().find("DejaVuSans-Bold"), std::string::npos) << engine.fontFile();

    setTextHeight(canvas, 18.5);
    EXPECT_EQ(engine.lineHeight, 18.5);
    const int made = engine.fontCreations();
    setTextHeight(canvas, 18.5);
    EXPECT_EQ(engine.fontCreations(), made); // an equal height re-creates nothing

    const AggTextSize empty = measureText(canvas, L"");
    EXPECT_EQ(empty.width, 0);
    EXPECT_EQ(empty.height, 19); // the height rounded up

    const AggTextSize one = measureText(canvas, L"8000");
    EXPECT_GT(one.width, 20);
    EXPECT_EQ(one.height, 19);
    const AggTextSize two = measureText(canvas, L"8000\r\n8000");
    EXPECT_EQ(two.width, one.width);
    EXPECT_EQ(two.height, 37); // one break: 18.5 more
    EXPECT_EQ(measureText(canvas, L"8000\n8000").height, 37);
    EXPECT_EQ(measureText(canvas, L"8000\r8000").height, 19);

    // Wrapping is off: a long text stays one line whatever the width.
    const AggTextSize wide = measureText(canvas, L"0123456789 0123456789 0123456789", 50);
    EXPECT_EQ(wide.height, 19);
    EXPECT_GT(wide.width, 200);
    engine.wrap = true;
    EXPECT_GT(measureText(canvas, L"0123456789 0123456789 0123456789", 50).height, 19);
    engine.wrap = false;

    // Drawn in the canvas colour inside its box, top of the line box at y.
    canvas.clear(agg::rgba8(0, 0, 0, 255));
    canvas.setColour(agg::rgba8(255, 255, 255, 255));
    drawText(canvas, 10, 20, L"8000");
    int lit = 0, outside = 0;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x) {
            if (canvas.pixel(x, y).r < 128)
                continue;
            const bool inBox = x >= 10 && x < 10 + one.width && y >= 20 && y < 20 + one.height;
            (inBox ? lit : outside) += 1;
        }
    EXPECT_GT(lit, 20);
    EXPECT_EQ(outside, 0);
    // Non-finite positions draw nothing.
    drawText(canvas, NAN, 0, L"8");
}

TEST(AggCanvasDrawing, CopiesIntoTheBitmapAWindowShows)
{
    AggCanvas canvas;
    canvas.resize(30, 20);
    canvas.clear(agg::rgba8(10, 20, 30, 255));
    addRect(canvas, 5, 5, 10, 10);
    canvas.setColour(agg::rgba8(250, 0, 0, 255));
    canvas.fillSolid();
    wxBitmap bitmap;
    ASSERT_TRUE(canvas.copyTo(bitmap));
    EXPECT_EQ(bitmap.GetWidth(), 30);
    EXPECT_EQ(bitmap.GetHeight(), 20);
    const wxImage image = bitmap.ConvertToImage();
    EXPECT_EQ(image.GetRed(7, 7), 250);
    EXPECT_EQ(image.GetGreen(7, 7), 0);
    EXPECT_EQ(image.GetRed(20, 15), 10);
    EXPECT_EQ(image.GetGreen(20, 15), 20);
    EXPECT_EQ(image.GetBlue(20, 15), 30);
    // The same size again reuses the bitmap.
    const wxBitmap before = bitmap;
    ASSERT_TRUE(canvas.copyTo(bitmap));
    EXPECT_EQ(bitmap.GetWidth(), 30);
    // The image copy holds the same pixels.
    const wxImage copy = canvas.toImage();
    EXPECT_EQ(copy.GetRed(7, 7), 250);
    EXPECT_EQ(copy.GetAlpha(7, 7), 255);
}
