// The colour and gradient swatch renderers: swatch widths by DPI, the
// fallbacks without a provider, and the picker providers over model grids.
#include "gui/controls/ColourGridCellRenderers.h"

#include "gui/controls/ColourModels.h"
#include "gui/controls/GradientModels.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/grids/ModelGrid.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>

#include <optional>
#include <typeinfo>

namespace korr::gui::wx {
namespace {

// Limits drawContent to the background part, so no text is painted over the pixels that are
// sampled afterwards.
constexpr int kBackground = ui::kCellPartBackground;

// Draws the background step of `renderer` into a fresh bitmap; answers the
// content rect left for the text and the pixel in the swatch's middle.
struct Drawn
{
    // Its x shows how far the swatch pushed the text to the right: 0 when no swatch was drawn.
    wxRect content;
    // Stays white when no swatch was drawn, because the bitmap is cleared to white first.
    wxColour middle;
};

// Works with either renderer type. The grid may be null for renderers that have no provider or
// whose provider does not look at it; the row is what providers use to choose an entry.
template <class Renderer>
Drawn drawBackground(Renderer& renderer, AbstractGrid* grid = nullptr, int row = 0)
{
    wxBitmap bitmap(120, 24);
    // The inner scope ends the memory DC before the bitmap is converted, since a bitmap should not
    // be read while it is still selected into a DC.
    Drawn drawn;
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        GridCellRenderInfo info(grid, &dc, wxRect(0, 0, 120, 24), row, 0, 0);
        info.background = *wxWHITE;
        renderer.drawContent(info, kBackground);
        drawn.content = info.contentRect;
    }
    const wxImage image = bitmap.ConvertToImage();
    // Column 8 lies inside even the narrowest swatch, 20 pixels at 96 DPI, and row 12 is the
    // middle of the 24 pixel cell.
    drawn.middle = wxColour(image.GetRed(8, 12), image.GetGreen(8, 12), image.GetBlue(8, 12));
    return drawn;
}

// Pins the DPI for each test, so the expected pixel widths do not depend on the screen of the
// machine running them.
class SwatchRendererTest : public ::testing::Test
{
protected:
    void SetUp() override { fixedDpi_.emplace(&dpi_); }
    void TearDown() override { fixedDpi_.reset(); }

    // Declared before the scope that points to it, so it outlives the hook. Tests may change its
    // value while the hook is installed.
    korr::testing::FixedDpi dpi_{96};
    std::optional<DpiSourceHook::Scope> fixedDpi_;
};

// The expected shift is the swatch width plus a margin of 2. The colour swatch is 20 pixels at 96
// DPI, so 144 DPI gives 20 * 144 / 96 + 2 = 32, while the gradient swatch keeps 20 + 2 at every
// DPI in the table.
TEST_F(SwatchRendererTest, ColourSwatchScalesWithDpiAndGradientSwatchDoesNot)
{
    struct Case
    {
        int dpi;
        int colourShift;
    };
    for (const Case c : {Case{96, 22}, Case{144, 32}, Case{192, 42}}) {
        SCOPED_TRACE(c.dpi);
        dpi_.dpi = c.dpi;
        ColourGridCellRenderer colour;
        EXPECT_EQ(drawBackground(colour).content.x, c.colourShift);
        // The provider only switches drawing on and leaves the gradient untouched, as just the
        // width is checked here.
        GradientGridCellRenderer gradient(
            [](GridCellRenderInfo&, Gradient&, bool* draw) { *draw = true; });
        EXPECT_EQ(drawBackground(gradient).content.x, 22);
    }
}

// The context decides: a bitmap or a printer may have another resolution
// than the window the grid is in.
TEST_F(SwatchRendererTest, ColourSwatchFollowsTheContextsResolution)
{
    // Reports window and context resolution separately, so a width shows which of the two was
    // asked.
    struct Split : DpiSource
    {
        int window = 96;
        int context = 96;
        int screenDpi() override { return window; }
        int windowDpi(const wxWindow&) override { return window; }
        wxSize dcDpi(const wxDC&) override { return wxSize(context, context); }
    } split;
    // Nested inside the fixture's scope and replaces its source until the test ends. Being
    // declared after split, it is removed before split is destroyed.
    const DpiSourceHook::Scope splitDpi(&split);
    struct Case
    {
        int window, context, swatch;
    };
    // The last two cases tell the sources apart: a 144 DPI context gives 30 pixels on a 96 DPI
    // window, and a 144 DPI window leaves the swatch at 20.
    for (const Case c : {Case{96, 96, 20}, Case{96, 144, 30}, Case{144, 96, 20}}) {
        SCOPED_TRACE(::testing::Message() << c.window << " " << c.context);
        split.window = c.window;
        split.context = c.context;
        ColourGridCellRenderer renderer;
        renderer.setColour(ColourRgba{255, 0, 0, 255});
        wxBitmap bitmap(120, 24);
        wxRect content;
        {
            wxMemoryDC dc(bitmap);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            GridCellRenderInfo info(nullptr, &dc, wxRect(0, 0, 120, 24), 0, 0, 0);
            info.background = *wxWHITE;
            renderer.drawContent(info, kBackground);
            content = info.contentRect;
            info.text = String("abc");
            // Measuring the same text with the basic policy gives the width without a swatch, so
            // the checks need no font metrics.
            const wxSize plain = BasicGridCellRenderPolicy(2, 2).measure(info);
            EXPECT_EQ(renderer.measure(info).width, plain.x + 2 + c.swatch);
            // Only x moves, by the given margin plus the swatch: 5 + 3 + 30 = 38 for the 144 DPI
            // context.
            EXPECT_EQ(swatchShift(info, wxPoint(5, 7), 3), wxPoint(5 + 3 + c.swatch, 7));
        }
        // What the swatch takes on the left is lost from the width, so the right edge stays at
        // 120: x 32 and width 88 for a 30 pixel swatch.
        EXPECT_EQ(content, wxRect(2 + c.swatch, 0, 120 - 2 - c.swatch, 24));
        const wxImage image = bitmap.ConvertToImage();
        const auto at = [&](int x) {
            return wxColour(image.GetRed(x, 12), image.GetGreen(x, 12), image.GetBlue(x, 12));
        };
        // Outlined in black, filled, and nothing beyond its width.
        EXPECT_EQ(at(0), *wxBLACK);
        EXPECT_EQ(at(c.swatch / 2), wxColour(255, 0, 0));
        EXPECT_EQ(at(c.swatch - 1), *wxBLACK);
        EXPECT_EQ(at(c.swatch), *wxWHITE);
    }
}

TEST_F(SwatchRendererTest, WithoutProviderColourDrawsItsFixedColourAndGradientNothing)
{
    ColourGridCellRenderer colour;
    const Drawn black = drawBackground(colour);
    EXPECT_EQ(black.middle, *wxBLACK);
    EXPECT_EQ(black.content.width, 120 - 22);
    colour.setColour(ColourRgba{255, 0, 0, 255});
    EXPECT_EQ(drawBackground(colour).middle, wxColour(255, 0, 0));

    GradientGridCellRenderer gradient;
    const Drawn none = drawBackground(gradient);
    // The whole cell is left to the text, without even the swatch margin.
    EXPECT_EQ(none.content, wxRect(0, 0, 120, 24));
    EXPECT_EQ(none.middle, *wxWHITE);

    // measure counts the colour swatch and not the missing gradient one.
    wxBitmap bitmap(10, 10);
    // Serves for text measurement only, so the bitmap may be smaller than the cell rect.
    wxMemoryDC dc(bitmap);
    GridCellRenderInfo info(nullptr, &dc, wxRect(0, 0, 120, 24), 0, 0, 0);
    info.text = String("abc");
    const wxSize plain = BasicGridCellRenderPolicy(2, 2).measure(info);
    EXPECT_EQ(gradient.measure(info).width, plain.x);
    EXPECT_EQ(colour.measure(info).width, plain.x + 22);
}

// Row 1 also gets a blue colour from the provider, but with draw false the cell stays white and
// the text is not shifted.
TEST_F(SwatchRendererTest, AProviderDecidesTheColourAndWhetherToDraw)
{
    ColourGridCellRenderer renderer([](GridCellRenderInfo& info, ColourRgba& colour, bool& draw) {
        colour = ColourRgba{0, 0, 255, 255};
        draw = info.row == 0;
    });
    const Drawn first = drawBackground(renderer, nullptr, 0);
    EXPECT_EQ(first.middle, wxColour(0, 0, 255));
    EXPECT_EQ(first.content.x, 22);
    const Drawn second = drawBackground(renderer, nullptr, 1);
    EXPECT_EQ(second.content.x, 0);
    EXPECT_EQ(second.middle, *wxWHITE);
}

// Adds a real grid and exactly one recent colour, so row 0 has an entry and row 1 is the first row
// past the end.
class PickerProviderTest : public SwatchRendererTest
{
protected:
    void SetUp() override
    {
        // The base fixes the DPI before any window is created. TearDown runs in the reverse order.
        SwatchRendererTest::SetUp();
        RecentColours::list().clear();
        RecentColours::add(SmartColour(ColourRgba{0, 200, 0, 255}));
        frame = new wxFrame(nullptr, wxID_ANY, "swatches");
        grid = new ModelGrid(frame, 0);
    }
    void TearDown() override
    {
        // Top-level windows are closed with Destroy, not delete. The grid is a child of the frame
        // and goes with it.
        frame->Destroy();
        RecentColours::list().clear();
        SwatchRendererTest::TearDown();
    }

    wxFrame* frame = nullptr;
    ModelGrid* grid = nullptr;
};

TEST_F(PickerProviderTest, GroupTabDrawsSetColoursAndNoSwatchForUnsetOnes)
{
    RCPtr<ColourModelGroupModel> model(new ColourModelGroupModel(new ColourModelGroupRecent));
    grid->setModel(model.get());
    ColourGridCellRenderer renderer(colourGroupCellInfo);
    const Drawn set = drawBackground(renderer, grid, 0);
    EXPECT_EQ(set.middle, wxColour(0, 200, 0));
    EXPECT_EQ(set.content.x, 22);
    // Past the entries: the unset colour, no swatch, the text at the margin.
    EXPECT_EQ(drawBackground(renderer, grid, 1).content.x, 0);

    // The completion provider over another model type refuses it.
    ColourGridCellRenderer completion(colourCompletionCellInfo);
    // Each provider expects its own model type in the grid. The exception passes out through
    // drawContent, so a renderer must be paired with a matching model.
    EXPECT_THROW(drawBackground(completion, grid, 0), std::bad_cast);
    // Detaches the model while the local pointer still holds it; the frame is only destroyed
    // later, in TearDown.
    grid->setModel(nullptr);
}

TEST_F(PickerProviderTest, CompletionAndGradientProvidersReadTheirModels)
{
    RCPtr<ColourModelAutoComplete> completion(new ColourModelAutoComplete);
    grid->setModel(completion.get());
    ColourGridCellRenderer colour(colourCompletionCellInfo);
    // Recent colours come first in the completion model, so row 0 is the green one added in SetUp.
    EXPECT_EQ(drawBackground(colour, grid, 0).middle, wxColour(0, 200, 0));
    grid->setModel(nullptr);
    // No model: no swatch.
    EXPECT_EQ(drawBackground(colour, grid, 0).content.x, 0);

    // The gradient list is separate from the colour list and not covered by the fixture, so this
    // test clears it before and after use.
    RecentGradients::list().clear();
    // Both ends have the same blue, so the sampled pixel does not depend on how the gradient is
    // interpolated.
    RecentGradients::add(SmartGradient(Gradient(GradientNode(SmartColour(ColourRgba{0, 0, 250, 255})),
                                                GradientNode(SmartColour(ColourRgba{0, 0, 250, 255})))));
    RCPtr<GradientModelGroupModel> tab(new GradientModelGroupModel(new GradientModelGroupRecent));
    grid->setModel(tab.get());
    GradientGridCellRenderer gradient(gradientGroupCellInfo);
    const Drawn drawn = drawBackground(gradient, grid, 0);
    EXPECT_EQ(drawn.content.x, 22);
    EXPECT_EQ(drawn.middle, wxColour(0, 0, 250));
    EXPECT_EQ(drawBackground(gradient, grid, 1).content.x, 0);
    grid->setModel(nullptr);
    RecentGradients::list().clear();
}

} // namespace
} // namespace korr::gui::wx
