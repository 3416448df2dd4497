// The discrete axis: the factor steps of its item count, labels that never
// overlap whatever the room, ticks below (above) the rectangle, and nothing
// for fewer than two items.
#include "gui/controls/DiscreteAxisRenderer.h"

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include <algorithm>
#include <string>

using namespace korr;
using namespace korr::gui::wx;

namespace {

struct Canvas
{
    Canvas() : bitmap(400, 200, 24)
    {
        dc.SelectObject(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetFont(*wxNORMAL_FONT);
    }
    // Takes the bitmap out of the context before converting it, as a bitmap should not be read
    // while a context holds it. Later drawing through dc no longer reaches the bitmap, so this
    // comes after the last draw.
    wxImage image()
    {
        dc.SelectObject(wxNullBitmap);
        return bitmap.ConvertToImage();
    }
    // Declared before dc so that the context is destroyed first and lets go of the bitmap while it
    // still exists.
    wxBitmap bitmap;
    wxMemoryDC dc;
};

String numberLabel(int index)
{
    // Widened before multiplying: the largest index used here, 2147483629, times 10 does not fit
    // an int.
    return String(std::to_string(static_cast<long long>(index) * 10));
}

bool isBlackPixel(const wxImage& image, int x, int y)
{
    return image.GetRed(x, y) == 0 && image.GetGreen(x, y) == 0 && image.GetBlue(x, y) == 0;
}

TEST(DiscreteAxisRenderer, FactorsOfTheIntervals)
{
    struct Case
    {
        int count;
        std::vector<int> factors;
        // The product of the factors without the last one: 13 items have 12 intervals, 2 x 2 x 3,
        // so the step is 4; 101 items give 2 x 2 x 5 = 20. A single factor is the step itself, as
        // 7 for 8 items, and one interval has no factors and step 1.
        int initialStep;
    } const cases[] = {
        {0, {}, 1},     {1, {}, 1},  {2, {}, 1},         {4, {3}, 3},
        {5, {2, 2}, 2}, {8, {7}, 7}, {13, {2, 2, 3}, 4}, {101, {2, 2, 5, 5}, 20},
        // A prime above 46340 squared: the trial divisor's square passes INT_MAX.
        {2147483630, {2147483629}, 2147483629},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        DiscreteAxisRenderer axis;
        axis.setCount(c.count);
        EXPECT_EQ(axis.factors(), c.factors);
        EXPECT_EQ(axis.initialStep(), c.initialStep);
    }
}

TEST(DiscreteAxisRenderer, LabelsNeverOverlap)
{
    for (int width : {20, 60, 150, 380}) {
        // The last: a count near INT_MAX whose steps would overflow an int index.
        for (int count : {2, 7, 11, 13, 50, 101, 2147483630}) {
            SCOPED_TRACE(::testing::Message() << width << " px, " << count << " items");
            Canvas canvas;
            DiscreteAxisRenderer axis;
            axis.setCount(count);
            axis.setLabelProvider(numberLabel);
            axis.draw(canvas.dc, wxRect(10, 20, width, 100));
            const std::vector<int>& labelled = axis.labelledIndices();
            ASSERT_FALSE(labelled.empty());
            EXPECT_EQ(labelled.front(), 0);
            const std::vector<wxRect>& boxes = axis.labelRects();
            // Compares each pair and not just neighbours, because the boxes need not come in order
            // along the axis. labelRects() and labelledIndices() run in parallel, so one index
            // serves both.
            for (std::size_t i = 0; i < boxes.size(); ++i)
                for (std::size_t j = i + 1; j < boxes.size(); ++j)
                    EXPECT_FALSE(boxes[i].Intersects(boxes[j]))
                        << labelled[i] << " " << labelled[j];
            // Sorting a copy brings equal indices together, so adjacent_find sees an item that was
            // labelled twice.
            std::vector<int> sorted = labelled;
            std::sort(sorted.begin(), sorted.end());
            EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
        }
    }
}

TEST(DiscreteAxisRenderer, RoomyAxisLabelsTheFirstStep)
{
    Canvas canvas;
    DiscreteAxisRenderer axis;
    axis.setCount(11); // 10 intervals: factors 2, 5
    axis.setLabelProvider(numberLabel);
    axis.draw(canvas.dc, wxRect(10, 20, 380, 100));
    std::vector<int> labelled = axis.labelledIndices();
    std::sort(labelled.begin(), labelled.end());
    // The ten intervals share 380 px, 38 each, so a step of 2 sets the labels 76 px apart. The odd
    // items stay without a label.
    EXPECT_EQ(labelled, (std::vector<int>{0, 2, 4, 6, 8, 10}));
}

TEST(DiscreteAxisRenderer, TicksPointAwayFromTheRectangle)
{
    for (bool opposite : {false, true}) {
        SCOPED_TRACE(opposite);
        Canvas canvas;
        DiscreteAxisRenderer axis;
        AxisStyle style;
        style.opposite = opposite;
        axis.setStyle(style);
        axis.setCount(11);
        axis.setLabelProvider(numberLabel);
        const wxRect rect(10, 40, 380, 100);
        axis.draw(canvas.dc, rect);
        const wxImage image = canvas.image();
        // The major tick of item 0 and the minor tick of item 1 (38 px on).
        const int inside = opposite ? rect.y - 2 : rect.y + rect.height + 1;
        // With y = 40 and height 100 the sampled rows are 141 and 38, and the opposite style swaps
        // them. Despite its name, "inside" is the row beyond the edge where the ticks are
        // expected; "across" lies beyond the other edge and has to stay clear.
        const int across = opposite ? rect.y + rect.height + 1 : rect.y - 2;
        EXPECT_TRUE(isBlackPixel(image, rect.x, inside));
        EXPECT_TRUE(isBlackPixel(image, rect.x + 38, inside));
        EXPECT_FALSE(isBlackPixel(image, rect.x, across));
    }
}

TEST(DiscreteAxisRenderer, FewerThanTwoItemsDrawNothing)
{
    for (int count : {0, 1}) {
        Canvas canvas;
        DiscreteAxisRenderer axis;
        axis.setCount(count);
        // The provider is set even here, so a label drawn by mistake would leave ink. One item
        // makes 0 intervals and none makes -1, neither of which can divide the width.
        axis.setLabelProvider(numberLabel);
        axis.draw(canvas.dc, wxRect(10, 20, 380, 100));
        EXPECT_TRUE(axis.labelledIndices().empty());
        const wxImage image = canvas.image();
        bool white = true;
        for (int y = 0; y < image.GetHeight() && white; ++y)
            for (int x = 0; x < image.GetWidth() && white; ++x)
                white = image.GetRed(x, y) == 255 && image.GetBlue(x, y) == 255;
        EXPECT_TRUE(white) << count;
    }
}

} // namespace
