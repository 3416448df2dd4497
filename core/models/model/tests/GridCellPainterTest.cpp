/*
 * Checks where a grid cell's check box goes and how a renderer passes drawing on to a painter. The
 * first tests call the free geometry functions with plain numbers; the later ones go through a
 * renderer, which takes its metrics from whichever BitmapCellPainter is installed at that moment.
 * Installation is shared state tied to the stub painter's lifetime, so the case without a painter
 * has to run before the stub is built.
 */
#include "core/models/model/GridCellPainter.h"

#include "core/foundation/base/Exception.h"
#include "core/models/model/GridCellRenderer.h"

#include <gtest/gtest.h>

using namespace korr;

TEST(GridCellCheckBox, MarginIsFivePixelsScaledByTheDpiPercentage)
{
    struct Case
    {
        int scale;
        int margin;
    };
    // The product is cut down, not rounded: 5 * 150 / 100 = 7.5 gives 7, and at 98 % 4.9 gives 4.
    for (const Case c : {Case{100, 5}, Case{125, 6}, Case{150, 7}, Case{200, 10}, Case{98, 4}}) {
        SCOPED_TRACE(c.scale);
        EXPECT_EQ(ui::checkBoxMargin(c.scale), c.margin);
    }
}

// A 13 × 13 box in a cell at (10, 20) of 100 × 21, margin 5: a centred column
// centres it in the whole cell, the others in the box-wide strip after the
// margin (the vertical placement is the same).
TEST(GridCellCheckBox, CentredColumnsCentreTheBoxInTheWholeCell)
{
    struct Case
    {
        int alignment;
        ui::Rect expected;
    };
    const ui::Rect cell{10, 20, 100, 21};
    const ui::Size box{13, 13};
    // Centred: x = 10 + (100 - 13) / 2 = 53 in integer division. Start and end both give x = 10 +
    // 5 = 15, so an end-aligned column does not push the box to the right. In all three y = 20 +
    // (21 - 13) / 2 = 24.
    for (const Case c : {Case{ui::kAlignStart, {15, 24, 13, 13}},
                         Case{ui::kAlignCentre, {53, 24, 13, 13}},
                         Case{ui::kAlignEnd, {15, 24, 13, 13}}}) {
        SCOPED_TRACE(c.alignment);
        EXPECT_EQ(ui::checkBoxRectIn(cell, c.alignment, box, 5), c.expected);
    }
}

namespace {

// A renderer that only answers widths: the interface's own operations.
class WidthRenderer : public AbstractBitmapGridCellRenderer
{
public:
    int bestWidth(ui::GridCellRenderInfo&) override { return 42; }
};

class Record : public ui::GridCellRenderInfo
{
};

struct MetricsPainter : ui::BitmapCellPainter
{
    const Model* gridModel(const ui::GridCellRenderInfo&) const override { return nullptr; }
    ModelIndex cellIndex(const ui::GridCellRenderInfo&) const override { return {}; }
    bool isSelected(const ui::GridCellRenderInfo&) const override { return false; }
    void drawBackground(ui::GridCellRenderInfo&) override {}
    void drawImage(ui::GridCellRenderInfo&, const Variant&) override {}
    void drawContent(ui::GridCellRenderInfo&) override { ++contentDrawn; }
    int contentWidth(ui::GridCellRenderInfo&) override { return 0; }
    int imageWidth(const Variant&) const override { return 0; }
    int margin() const override { return 2; }
    void shrink(ui::GridCellRenderInfo&) override { ++shrunk; }
    ui::Size checkBoxSize(wxWindow*) override { return {20, 20}; }
    // The check box margin follows from this scale and not from margin(), which returns 2.
    int dpiScale(wxWindow*) override { return 150; }

    int contentDrawn = 0;
    int shrunk = 0;
    // Installs this painter for as long as the object lives. Declared last, so the counters are
    // initialised before the painter can be reached, and the hook is the first member destroyed.
    ui::BitmapCellPainterHook::Scope installed{this};
};

} // namespace

TEST(GridCellRendererInterface, DrawDefaultThrowsUnlessOverridden)
{
    RCPtr<WidthRenderer> renderer(new WidthRenderer);
    Record record;
    try {
        static_cast<ui::IGridCellRenderer&>(*renderer).drawDefault(record);
        FAIL() << "drawDefault returned";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "IGridCellRenderer::drawDefault not overridden");
    }
    // The earlier name of bestWidth answers the same.
    EXPECT_EQ(renderer->preferredWidth(record), 42);
}

TEST(GridCellRendererInterface, CheckBoxRectUsesThePaintersMetrics)
{
    RCPtr<WidthRenderer> renderer(new WidthRenderer);
    const ui::Rect cell{0, 0, 100, 30};
    // Without a painter: nothing to place.
    EXPECT_TRUE(renderer->checkBoxRect(cell, ui::kAlignStart, nullptr).isEmpty());

    MetricsPainter painter;
    // m = 7 at 150 %.
    EXPECT_EQ(renderer->checkBoxRect(cell, ui::kAlignStart, nullptr), (ui::Rect{7, 5, 20, 20}));
    // x = (100 - 20) / 2 = 40; the margin plays no part in a centred column.
    EXPECT_EQ(renderer->checkBoxRect(cell, ui::kAlignCentre, nullptr), (ui::Rect{40, 5, 20, 20}));

    // Core renderers run the chosen parts through the painter.
    Record record;
    renderer->drawContent(record, ui::kCellPartShrink | ui::kCellPartText);
    EXPECT_EQ(painter.shrunk, 1);
    EXPECT_EQ(painter.contentDrawn, 1);
    // Neither the shrink nor the text bit is set, so both counters stay at 1.
    renderer->drawContent(record, ui::kCellPartBackground);
    EXPECT_EQ(painter.shrunk, 1);
    EXPECT_EQ(painter.contentDrawn, 1);
}
