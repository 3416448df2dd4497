// Screenshots of grids for a reviewer, at 100 % and 150 %: spans with grid
// lines, a focused and an unfocused selection, alternate row shading with a
// hover row, native check boxes (unchecked, checked, undetermined, grayed,
// grayed and checked, current; left and centred)
// and ellipsised texts, written as PNG files into the build tree
// (screenshots/grids-<scale>.png). The selection colours are checked in the
// shot's pixels.
#include "core/foundation/ui/ColourText.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/grids/tests/TestGrid.h"
#include "gui/widgets/WindowSnapshot.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/sizer.h>

using namespace korr;
using namespace korr::gui::wx;
using korr::testing::TestGrid;

namespace {

const char* const kWords[] = {"Ignition", "Fuel", "Boost", "Lambda", "Idle", "Knock"};

TestGrid* addGrid(wxWindow* parent, wxSizer* sizer, const wxFont& font, int columns)
{
    auto* grid = new TestGrid(parent);
    grid->SetFont(font);
    grid->enableAutoRowHeight();
    grid->text = [](int row, int column) {
        return String(kWords[(row + column) % 6]) + String(" ") + String(std::to_string(row));
    };
    grid->setColumnCount(columns);
    grid->setRowCount(6);
    grid->SetMinSize(wxSize(220, 140) * font.GetPointSize() / 9);
    sizer->Add(grid, 0, wxALL, 4);
    return grid;
}

wxColour at(const wxImage& image, wxWindow* root, TestGrid* grid, int row, int column)
{
    const wxRect cell = grid->cellRectInViewport(row, column);
    const wxPoint inside(cell.GetRight() - 2, cell.y + cell.height / 2);
    return korr::testing::pixelAt(image, root, grid->viewport(), inside);
}

wxColour wx(const RgbaColour& c)
{
    return wxColour(c.red, c.green, c.blue);
}

} // namespace

TEST(GridScreenshots, SpansSelectionShadingCheckBoxesAndEllipsesAtTwoScales)
{
    wxInitAllImageHandlers();
    for (int scale : {100, 150}) {
        SCOPED_TRACE(scale);
        korr::testing::FixedDpi dpi(96 * scale / 100);
        DpiSource* previousDpi = setDpiSource(&dpi);

        auto* frame = new wxFrame(nullptr, wxID_ANY, "grids");
        auto* panel = new wxPanel(frame);
        const wxFont font = panel->GetFont().Scaled(scale / 100.0f);
        auto* sizer = new wxGridSizer(3);

        TestGrid* spans = addGrid(panel, sizer, font, 4);
        for (int column = 0; column < 4; ++column)
            spans->setColWidth(column, 52.0f * scale / 100);
        spans->setCellSpacing(1);
        spans->columnSpans[{1, 0}] = 3;
        spans->columnSpans[{1, 1}] = 0;
        spans->columnSpans[{1, 2}] = 0;
        spans->rowSpans[{2, 3}] = 3;
        spans->rowSpans[{3, 3}] = 0;
        spans->rowSpans[{4, 3}] = 0;

        TestGrid* focused = addGrid(panel, sizer, font, 2);
        TestGrid* unfocused = addGrid(panel, sizer, font, 2);
        for (TestGrid* g : {focused, unfocused}) {
            g->selected = {{1, 0}, {1, 1}, {2, 0}, {2, 1}};
            g->setCellSpacing(1);
        }
        focused->setFocusWithin(true);
        unfocused->setFocusWithin(false);

        TestGrid* shading = addGrid(panel, sizer, font, 2);
        shading->enableAlternateRowShading();
        shading->setHoverHighlighting(true);
        shading->setSelectionUnit(1);
        shading->setHover(3, 0);

        TestGrid* checks = addGrid(panel, sizer, font, 2);
        const int boxes[] = {0x04,        0x04 | 0x08,        0x04 | 0x10,
                             0x04 | 0x20, 0x04 | 0x08 | 0x20, 0x04 | 0x02};
        for (int row = 0; row < 6; ++row)
            checks->states[{row, 0}] = boxes[row];
        // A centred column: the box in the middle of the cell.
        for (int row = 0; row < 3; ++row)
            checks->states[{row, 1}] = boxes[row];
        checks->setColumnAlignment(1, 1);

        TestGrid* ellipsis = addGrid(panel, sizer, font, 3);
        ellipsis->setEllipsize(true);
        for (int column = 0; column < 3; ++column)
            ellipsis->setColWidth(column, float((25 + 15 * column) * scale / 100));
        ellipsis->setColumnAlignment(2, 2);

        panel->SetSizer(sizer);
        sizer->SetSizeHints(frame);
        frame->Move(20, 20);
        frame->Show();
        for (int i = 0; i < 5; ++i)
            wxTheApp->Yield(true);

        wxBitmap shot;
        renderWindowToBitmap(panel, shot, 24);
        const wxImage image = shot.ConvertToImage();
        ASSERT_TRUE(image.IsOk());
        image.SaveFile(
            korr::testing::screenshotPath("grids-" + std::to_string(scale) + ".png").string(),
            wxBITMAP_TYPE_PNG);

        const RgbaColour window = focused->colour(AbstractGrid::kBackground).colour();
        const RgbaColour highlight = focused->colour(AbstractGrid::kSelectionBackground).colour();
        EXPECT_TRUE(korr::testing::nearColour(at(image, panel, focused, 1, 1), wx(highlight)));
        EXPECT_TRUE(korr::testing::nearColour(at(image, panel, unfocused, 1, 1),
                                              wx(RgbaColour::mix(window, highlight, 0.5))));
        EXPECT_TRUE(korr::testing::nearColour(at(image, panel, focused, 3, 1), wx(window)));
        const RgbaColour alternate = shading->colour(AbstractGrid::kAlternateBackground).colour();
        EXPECT_TRUE(korr::testing::nearColour(at(image, panel, shading, 1, 1), wx(alternate)));

        frame->Destroy();
        wxTheApp->Yield(true);
        setDpiSource(previousDpi);
    }
}
