// The axis painter on a bitmap: grid lines inside the rectangle, ticks that
// point away from it on either side, nothing for an empty range, the label
// box reserved by extent; and the turned text extent.
#include "gui/controls/AxisRenderer.h"
#include "gui/controls/GetRotatedTextExtent.h"

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

using namespace korr;
using namespace korr::gui::wx;

namespace {

// A white bitmap to draw on, read back as an image. Whatever is not white afterwards was drawn by
// the code under test.
class AxisCanvas
{
public:
    AxisCanvas() : bitmap(320, 240, 24)
    {
        dc.SelectObject(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetFont(*wxNORMAL_FONT);
        dc.SetTextForeground(*wxBLACK);
    }
    wxImage image()
    {
        // A bitmap must not be selected into a memory DC while it is used elsewhere, so it is
        // released first. Drawing has to be finished by then, as the DC no longer has the bitmap.
        dc.SelectObject(wxNullBitmap);
        return bitmap.ConvertToImage();
    }
    // Declared before the DC so that it is destroyed after it; the DC may still have it selected.
    wxBitmap bitmap;
    wxMemoryDC dc;
};

bool isColour(const wxImage& image, int x, int y, unsigned char r, unsigned char g, unsigned char b)
{
    return image.GetRed(x, y) == r && image.GetGreen(x, y) == g && image.GetBlue(x, y) == b;
}

bool isBlack(const wxImage& image, int x, int y)
{
    return isColour(image, x, y, 0, 0, 0);
}

bool allWhite(const wxImage& image)
{
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (!isColour(image, x, y, 255, 255, 255))
                return false;
    return true;
}

// The last column inside is 260 and the last row 160, so outside begins at 261 and 161.
const wxRect kPlot(60, 40, 201, 121); // 200 and 120 pixels long axes

TEST(AxisRenderer, TicksPointAwayFromTheRectangle)
{
    // The probes lie two pixels beyond the rectangle's first or last pixel: y 38 and 162 around
    // rows 40 to 160, x 58 and 262 around columns 60 to 260. The minimum is at the left on a
    // horizontal axis and at the bottom, y 160, on a vertical one.
    struct Case
    {
        const char* name;
        bool horizontal;
        bool opposite;
        // A pixel of the first major tick (at the minimum) and one it must
        // not reach: the same distance on the rectangle's other side.
        wxPoint tick;
        wxPoint notTick;
    } const cases[] = {
        {"bottom", true, false, {60, 162}, {60, 38}},
        {"top", true, true, {60, 38}, {60, 162}},
        {"left", false, false, {58, 160}, {262, 160}},
        {"right", false, true, {262, 160}, {58, 160}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AxisCanvas canvas;
        AxisRenderer axis;
        axis.setRange(AxisRange{0, 100});
        axis.style.horizontal = c.horizontal;
        axis.style.opposite = c.opposite;
        // Label text is black too and could cover a probed pixel.
        axis.style.showLabels = false;
        axis.draw(canvas.dc, kPlot);
        const wxImage image = canvas.image();
        EXPECT_TRUE(isBlack(image, c.tick.x, c.tick.y));
        EXPECT_FALSE(isBlack(image, c.notTick.x, c.notTick.y));
    }
}

TEST(AxisRenderer, GridLinesCrossTheRectangleInTheirColours)
{
    AxisCanvas canvas;
    AxisRenderer axis;
    axis.setRange(AxisRange{0, 100});
    axis.style.showLabels = false;
    axis.draw(canvas.dc, kPlot);
    // Read after draw, so the positions are those of the ticks just painted.
    const AxisTickGen& ticks = axis.ticks;
    ASSERT_GT(ticks.tickCount, 2);
    unsigned major = ticks.firstMajorIndex;
    unsigned minor = major + 1;
    // The colour check below needs a minor tick directly after the first major one, so this is
    // made sure of first.
    ASSERT_TRUE(ticks.isMinor(minor));
    const wxImage image = canvas.image();
    const int yMid = kPlot.y + kPlot.height / 2;
    // positionAt counts from the rectangle's left edge. Halfway down, at y 100, the pixel belongs
    // to the grid line alone, away from the ticks: 224 grey for major and 240 for minor lines.
    EXPECT_TRUE(isColour(image, kPlot.x + ticks.positionAt(major), yMid, 224, 224, 224));
    EXPECT_TRUE(isColour(image, kPlot.x + ticks.positionAt(minor), yMid, 240, 240, 240));
    // The ticks stay outside: the row just inside the bottom edge is grid.
    EXPECT_FALSE(isBlack(image, kPlot.x, kPlot.y + kPlot.height - 1));
}

TEST(AxisRenderer, DrawsNothingWithoutRangeOrLength)
{
    struct Case
    {
        const char* name;
        AxisRange range;
        wxRect rect;
    } const cases[] = {
        {"empty range", {5, 5}, kPlot},
        {"reversed range", {10, 0}, kPlot},
        {"no width", {0, 10}, wxRect(60, 40, 0, 100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AxisCanvas canvas;
        AxisRenderer axis;
        axis.setRange(c.range);
        axis.draw(canvas.dc, c.rect);
        // The whole bitmap is checked, so a stray axis line, tick or label anywhere would fail.
        EXPECT_TRUE(allWhite(canvas.image()));
    }
    // The second range is drawn when chosen, even when the first is empty.
    AxisCanvas canvas;
    AxisRenderer axis;
    axis.setRange(AxisRange{5, 5});
    axis.useSecondRange = true;
    axis.secondRange = AxisRange{0, 10};
    axis.draw(canvas.dc, kPlot);
    EXPECT_FALSE(allWhite(canvas.image()));
}

TEST(AxisRenderer, ExtentHoldsTheLabelsAndReachesTheAxis)
{
    AxisCanvas canvas;
    // The distance from the axis to the labels, taken from the default style that the renderers
    // here also use.
    const int gap = AxisStyle{}.majorTickLength + AxisStyle{}.labelGap;
    const int textHeight = canvas.dc.GetTextExtent("0").GetHeight();
    struct Case
    {
        bool horizontal;
        bool opposite;
    } const cases[] = {{true, false}, {true, true}, {false, false}, {false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.horizontal << c.opposite);
        AxisRenderer axis;
        axis.setRange(AxisRange{0, 100});
        axis.style.horizontal = c.horizontal;
        axis.style.opposite = c.opposite;
        const wxRect box = axis.extent(canvas.dc, kPlot);
        // The box ends where the ticks start.
        if (c.horizontal) {
            // The first pixel outside the rectangle: row 39 at the top and row 161 at the bottom.
            // The box touches it with its near edge, so ticks and labels both fit into the
            // reserved space.
            const int tickStart = c.opposite ? kPlot.y - 1 : kPlot.y + kPlot.height;
            EXPECT_EQ(box.height, textHeight + gap);
            EXPECT_EQ(c.opposite ? box.y + box.height : box.y, tickStart);
            EXPECT_LE(box.x, kPlot.x); // the label of 0 is centred on the edge
        } else {
            const int tickStart = c.opposite ? kPlot.x + kPlot.width : kPlot.x - 1;
            EXPECT_EQ(c.opposite ? box.x : box.x + box.width, tickStart);
            // The width depends on the label texts, so the test asks just for more than the bare
            // gap.
            EXPECT_GT(box.width, gap);
        }
    }
    AxisRenderer axis;
    axis.setRange(AxisRange{3, 3});
    // An empty range has no labels and reserves no width.
    EXPECT_EQ(axis.extent(canvas.dc, kPlot).width, 0);
}

TEST(AxisRenderer, LabelsAreDrawnInsideTheirExtent)
{
    AxisCanvas canvas;
    AxisRenderer axis;
    axis.setRange(AxisRange{0, 100});
    // Grid lines are not white and would be counted as stray pixels.
    axis.style.showGrid = false;
    const wxRect box = axis.extent(canvas.dc, kPlot);
    axis.draw(canvas.dc, kPlot);
    const wxImage image = canvas.image();
    int inside = 0;
    int outside = 0;
    // Label text starts below the ticks and the gap. The scan begins one row above that, which
    // leaves out the ticks but catches text set too high.
    const int labelTop = box.y + AxisStyle{}.majorTickLength + AxisStyle{}.labelGap;
    // From the row between the ticks' ends and the labels' tops down.
    for (int y = labelTop - 1; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (!isColour(image, x, y, 255, 255, 255))
                ++(box.Contains(x, y) && y >= labelTop ? inside : outside);
    EXPECT_GT(inside, 0);
    EXPECT_EQ(outside, 0);
}

TEST(GetRotatedTextExtent, TurnedBoxesCountInclusively)
{
    struct Case
    {
        int w, h;
        double angle;
        int width, height;
    } const cases[] = {
        {10, 4, 0, 11, 5},   {10, 4, 90, 5, 11}, {10, 4, 180, 11, 5},
        {10, 4, 270, 5, 11}, {10, 0, 45, 8, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        // Starting at -1 makes an output that was never written fail the comparison.
        int width = -1;
        int height = -1;
        rotatedBoxExtent(c.w, c.h, c.angle, width, height);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }

    AxisCanvas canvas;
    const wxSize plain = canvas.dc.GetTextExtent("12.5");
    int width = 0;
    int height = 0;
    // Without an angle the plain text extent comes back unchanged; the extra pixel appears in the
    // turned case below, where width and height are also swapped.
    GetRotatedTextExtent(canvas.dc, "12.5", width, height);
    EXPECT_EQ(wxSize(width, height), plain);
    GetRotatedTextExtent(canvas.dc, "12.5", width, height, 90);
    EXPECT_EQ(wxSize(width, height), wxSize(plain.GetHeight() + 1, plain.GetWidth() + 1));
}

} // namespace
