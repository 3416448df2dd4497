/*
 * Draws pinout cells into bitmaps in memory and compares single pixels with colours worked out
 * from the wire's widths, its pattern and the resolution. The fixture tests go through the model:
 * a factory scope supplies the renderer, a grid supplies background and text colour, and the
 * renderer paints wire cells itself and leaves the others to the default drawing. The last test
 * calls the wire drawing directly, so it can choose the resolution without a grid. The expected
 * geometry is recomputed here, so a change to insets, periods or outline in the drawing has to be
 * matched in these tests.
 */
#include "app/value_editors/PinoutModelRenderer.h"

#include "ecu/pins/PinoutModel.h"
#include "ecu/pins/testsupport/PinTestFixture.h"
#include "gui/graphics/DcDpi.h"
#include "gui/grids/GridCellRenderInfo.h"
#include "gui/grids/ModelGrid.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>

using namespace vellora;

namespace {

// The pins become rows 0 to 2 in this order, and the tests address them by row: a wire with text
// but no colour, a two-colour wire with bands of 3 to 1, and a wire of one colour. The colour may
// be a list or a single string.
const char* const kRendererPins = R"({"connectors": {"id": "J1", "sections": {"id": "A", "pins": [
    {"id": "1", "wire": {"text": "plain"}},
    {"id": "2", "wire": {"colour": ["#FF0000", "#0000FF"], "widths": [3, 1],
                         "pattern": "transverse"}},
    {"id": "3", "wire": {"colour": "#FF0000"}}
]}}})";

class PinoutRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fixture.extend(kRendererPins);
        model = new PinoutModel;
        model->setCalibration(&fixture.cal);
        frame = new wxFrame(nullptr, wxID_ANY, "pinout");
        // The table's own grid, its cells black on (250, 250, 250).
        grid = new korr::gui::wx::ModelGrid(frame, 0);
        // An unusual near-white makes background pixels distinguishable from a renderer that
        // paints plain white.
        grid->setBackgroundColour(korr::gui::wx::SmartColour(wxColour(250, 250, 250)));
        grid->setTextColour(korr::gui::wx::SmartColour(*wxBLACK));
        grid->setModel(model.get());
    }
    void TearDown() override { frame->Destroy(); }

    // Draws cell (row, column) of the grid into a fresh bitmap of the cell's
    // size through the model's renderer.
    wxImage drawn(int row, int column, wxSize size = wxSize(120, 20))
    {
        // The renderer comes from the model, so a test must have its factory scope in force before
        // it calls this.
        korr::RCPtr<korr::ui::IGridCellRenderer> renderer = model->renderer();
        wxBitmap bitmap(size.x, size.y, 24);
        {
            // The inner block ends the DC before the conversion, since a bitmap should not be read
            // while it is selected into one. The bitmap is first cleared to black, so a pixel the
            // renderer leaves out differs from the grid's background.
            wxMemoryDC dc(bitmap);
            dc.SetFont(*wxNORMAL_FONT);
            dc.SetBackground(*wxBLACK_BRUSH);
            dc.Clear();
            korr::gui::wx::GridCellRenderInfo info(grid, &dc, wxRect(wxPoint(0, 0), size), row,
                                                   column, 0);
            renderer->draw(info);
        }
        return bitmap.ConvertToImage();
    }

    static std::string show(const wxColour& c)
    {
        return c.GetAsString(wxC2S_HTML_SYNTAX).ToStdString();
    }
    static wxColour at(const wxImage& image, int x, int y)
    {
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    }

    // Measured on a memory DC like the one used for drawing, so the expected inset and period
    // follow the same resolution; 100 stands for 96 DPI.
    static int dpiPercent()
    {
        wxBitmap bitmap(1, 1, 24);
        wxMemoryDC dc(bitmap);
        return korr::gui::wx::dcDpiPercent(dc).x;
    }

    vellora::testing::PinFixture fixture;
    korr::RCPtr<PinoutModel> model;
    wxFrame* frame = nullptr;
    korr::gui::wx::ModelGrid* grid = nullptr;
};

} // namespace

TEST_F(PinoutRendererTest, WireWithoutColourShowsOnlyTheBackground)
{
    // The scope installs the factory for this test alone and withdraws it at the end.
    const PinoutModel::RendererFactoryHook::Scope renderers(PinoutModelRenderer::factory());
    const wxImage image = drawn(0, 1);
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            ASSERT_EQ(at(image, x, y), wxColour(250, 250, 250)) << x << "," << y;
}

// Widths 3 and 1: in each period steps 0 to 192 show the first colour (red),
// steps 193 to 255 the second (blue).
TEST_F(PinoutRendererTest, TransverseWireRepeatsItsBandsAcrossTheCell)
{
    const PinoutModel::RendererFactoryHook::Scope renderers(PinoutModelRenderer::factory());
    const wxImage image = drawn(1, 1);
    const int d = dpiPercent();
    // At 100 percent the inset is 5 pixels and a period is 30.
    const int inset = d * 5 / 100;
    const int period = d * 30 / 100;
    const int y = image.GetHeight() / 2;
    // The cell's edges keep the background.
    EXPECT_EQ(at(image, 0, 1), wxColour(250, 250, 250));
    // Two pixels at each end are left out because the outline and its blending lie there. For a
    // cell 120 wide with an inset of 5, x runs from 2 to 107.
    for (int x = 2; x + 2 < image.GetWidth() - 2 * inset; ++x) {
        // The pixel's centre in step units.
        const int step = (2 * (x % period) + 1) * 256 / (2 * period);
        const wxColour expected = step <= 192 ? *wxRED : *wxBLUE;
        ASSERT_EQ(at(image, inset + x, y), expected)
            << "x " << x << " step " << step << " " << show(at(image, inset + x, y));
    }
}

TEST_F(PinoutRendererTest, OnlyWireCellsAreDrawnByTheModel)
{
    const PinoutModel::RendererFactoryHook::Scope renderers(PinoutModelRenderer::factory());
    auto* renderer = static_cast<PinoutModelRenderer*>(model->renderer().get());
    ASSERT_NE(renderer, nullptr);
    // The model keeps its renderer: a second request returns the same object, so settings made on
    // it persist.
    EXPECT_EQ(model->renderer().get(), renderer);
    EXPECT_EQ(renderer->model(), model.get());

    wxBitmap bitmap(60, 20, 24);
    wxMemoryDC dc(bitmap);
    korr::gui::wx::GridCellRenderInfo info(grid, &dc, wxRect(0, 0, 60, 20), 2, 0, 0);
    // False tells the caller to use the default drawing. Column 0 holds no wire, and row 7 lies
    // beyond the three pins, so both are declined.
    EXPECT_FALSE(renderer->drawCell(model->index(2, 0), info));
    EXPECT_TRUE(renderer->drawCell(model->index(2, 1), info));
    EXPECT_FALSE(renderer->drawCell(model->index(7, 1), info));

    // Best width: the default content's width plus the extra width.
    const int base = renderer->preferredWidth(info);
    renderer->setExtraWidth(12);
    EXPECT_EQ(renderer->preferredWidth(info), base + 12);

    // A non-wire cell gets the default drawing: its text shows.
    dc.SelectObject(wxNullBitmap);
    const wxImage text = drawn(2, 0);
    bool dark = false;
    // Black text on a background of 250 gives at least one pixel with red below 128; the search
    // stops at the first.
    for (int x = 0; x < text.GetWidth() && !dark; ++x)
        for (int y = 0; y < text.GetHeight() && !dark; ++y)
            dark = at(text, x, y).Red() < 128;
    EXPECT_TRUE(dark);
}

TEST_F(PinoutRendererTest, OneColourFillsTheBandAndTheOutlineFollowsTheBackground)
{
    const PinoutModel::RendererFactoryHook::Scope renderers(PinoutModelRenderer::factory());
    const wxImage image = drawn(2, 1);
    const int y = image.GetHeight() / 2;
    EXPECT_EQ(at(image, image.GetWidth() / 2, y), *wxRED)
        << show(at(image, image.GetWidth() / 2, y));
    // The outline's top edge on a light background is black or blended into it.
    int top = y;
    // Climbs from the middle of the band to the last row that is not background. Both the red band
    // and the background have a red part of 250 or more, so a value below 200 there can come only
    // from the outline.
    while (top > 0 && at(image, image.GetWidth() / 2, top - 1) != wxColour(250, 250, 250))
        --top;
    const wxColour edge = at(image, image.GetWidth() / 2, top);
    EXPECT_LT(edge.Red(), 200);
}

// Every pattern's period and start at the resolutions it scales with: the
// image of the wire, its left inset and the colour of each band pixel along
// the direction the steps advance (widths 3 and 1: steps up to 192 red).
TEST(PinoutWireDrawing, PatternsScaleWithTheResolution)
{
    struct Case
    {
        const char* name;
        EcuDefExtension::WirePattern pattern;
        int d;
    };
    const Case cases[] = {
        {"transverse at 96 DPI", EcuDefExtension::WirePattern::Transverse, 100},
        {"transverse at 192 DPI", EcuDefExtension::WirePattern::Transverse, 200},
        {"longitudinal", EcuDefExtension::WirePattern::Longitudinal, 100},
        {"line", EcuDefExtension::WirePattern::Line, 100},
        {"line at 192 DPI", EcuDefExtension::WirePattern::Line, 200},
    };
    const wxColour background(255, 255, 255);
    EcuDefExtension::Wire wire;
    // The lowest byte is the red part: the first value is opaque red, the second opaque blue.
    wire.colours = {0xFF0000FFu, 0xFFFF0000u};
    wire.widths = {3, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wire.pattern = c.pattern;
        const wxRect cell(0, 0, 150, 40);
        wxBitmap bitmap(cell.width, cell.height, 24);
        int charHeight = 0;
        {
            // The character height is taken from the DC that draws, because the wire's height
            // depends on its font.
            wxMemoryDC dc(bitmap);
            dc.SetFont(*wxNORMAL_FONT);
            charHeight = dc.GetCharHeight();
            drawWire(dc, cell, background, wire, c.d, 1.0);
        }
        const wxImage image = bitmap.ConvertToImage();
        const auto at = [&](int x, int y) {
            return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
        };
        const int inset = c.d * 5 / 100;
        // The band is two thirds of the character height, limited by the cell: a character height
        // of 18 gives 12.
        const int height = std::min(cell.height, charHeight * 2 / 3);
        const wxRect rect(inset, (cell.height - height) / 2, cell.width - 2 * inset, height);
        const int outline = c.d / 100;
        for (int x = 0; x < inset; ++x)
            ASSERT_EQ(at(x, cell.height / 2), background) << "inset x " << x;

        const bool across = c.pattern == EcuDefExtension::WirePattern::Transverse;
        // Bands across the wire have a fixed period, 30 pixels at 100 and 60 at 200. The patterns
        // along it fit two periods into the height, so a height of 12 gives a period of 6.
        const int period = across ? c.d * 30 / 100 : rect.height / 2;
        // Only the line pattern begins its first period inside the outline; the other two count
        // from the edge.
        const int start = c.pattern == EcuDefExtension::WirePattern::Line ? outline : 0;
        const int length = across ? rect.width : rect.height;
        // Steps of pixel centres in sixteenths, as the bands are painted.
        for (int i = outline + 1; i < length - outline - 1; ++i) {
            // A pixel centre in sixteenths is (i + 1/2) * 16, or (2i + 1) * 8. With period 6 and
            // start 0, i = 4 gives 72 of 96, step 192 and red; i = 5 gives 88, step 234 and blue.
            // The loop begins past the outline, so i - start is not negative and the remainder
            // stays in range.
            const int sixteenths = ((2 * (i - start) + 1) * 8) % (period * 16);
            const int step = sixteenths * 256 / (period * 16);
            const wxColour expected = step <= 192 ? *wxRED : *wxBLUE;
            const int x = across ? rect.x + i : rect.x + rect.width / 2;
            const int y = across ? rect.y + rect.height / 2 : rect.y + i;
            ASSERT_EQ(at(x, y), expected) << "i " << i << " step " << step;
        }
    }
}
