// Screenshots of grids for a reviewer, at 100 % and 150 % in the light and
// the dark theme: spans with grid lines, a focused and an unfocused
// selection, alternate row shading with a hover row, native check boxes
// (unchecked, checked, undetermined, grayed, grayed and checked, current;
// left and centred) and ellipsised texts, written as PNG files into the build
// tree (screenshots/grids-<scale>.png, grids-dark-<scale>.png). The shots'
// pixels are checked: the selection colours, readable texts, grid lines that
// show, check boxes at the DPI's size with no text drawn into them, and
// texts that stay out of the cells' margins.
#include "core/foundation/ui/ColourContrast.h"
#include "core/foundation/ui/ColourText.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/SystemColours.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/grids/GridCheckBox.h"
#include "gui/grids/tests/TestGrid.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>

using namespace korr;
using namespace korr::gui::wx;
using korr::testing::TestGrid;

namespace {

const char* const kWords[] = {"Ignition", "Fuel", "Boost", "Lambda", "Idle", "Knock"};

String cellWord(int row, int column)
{
    return String(kWords[(row + column) % 6]) + String(" ") + String(std::to_string(row));
}

TestGrid* addGrid(wxWindow* parent, wxSizer* sizer, const wxFont& font, int columns)
{
    auto* grid = new TestGrid(parent);
    grid->SetFont(font);
    grid->enableAutoRowHeight();
    grid->text = cellWord;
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

// A rectangle of a grid's viewport in the shot's coordinates.
wxRect inShot(wxWindow* root, TestGrid* grid, const wxRect& rect)
{
    const wxPoint offset = grid->viewport()->GetScreenPosition() - root->GetScreenPosition();
    wxRect moved = rect;
    moved.Offset(offset);
    return moved;
}

// The columns and rows of `area` in which some pixel differs from `ground`.
wxRect inkExtent(const wxImage& image, const wxRect& area, const wxColour& ground)
{
    int left = area.GetRight() + 1;
    int right = area.x - 1;
    int top = area.GetBottom() + 1;
    int bottom = area.y - 1;
    for (int y = std::max(area.y, 0); y <= std::min(area.GetBottom(), image.GetHeight() - 1); ++y)
        for (int x = std::max(area.x, 0); x <= std::min(area.GetRight(), image.GetWidth() - 1); ++x)
            if (!korr::testing::nearColour(
                    wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)), ground,
                    8)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return right < left ? wxRect() : wxRect(left, top, right - left + 1, bottom - top + 1);
}

wxImage shoot(wxWindow* panel)
{
    for (int i = 0; i < 5; ++i)
        wxTheApp->Yield(true);
    wxBitmap shot;
    renderWindowToBitmap(panel, shot, 24);
    return shot.ConvertToImage();
}

} // namespace

TEST(GridScreenshots, SpansSelectionShadingCheckBoxesAndEllipsesAtTwoScalesInBothThemes)
{
    wxInitAllImageHandlers();
    ProgramGraphicsScope graphics;
    for (const bool darkTheme : {false, true})
        for (int scale : {100, 150}) {
            SCOPED_TRACE(::testing::Message() << (darkTheme ? "dark " : "light ") << scale);
            std::optional<korr::testing::ThemeScope> dark;
            if (darkTheme)
                dark.emplace(1);
            korr::testing::FixedDpi dpi(96 * scale / 100);
            const DpiSourceHook::Scope fixedDpi(&dpi);

            auto* frame = new wxFrame(nullptr, wxID_ANY, "grids");
            auto* panel = new wxPanel(frame);
            panel->SetBackgroundColour(systemColour(wxSYS_COLOUR_BTNFACE));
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
            // A centred column: the box in the middle of the cell, its text
            // beside it.
            for (int row = 0; row < 3; ++row)
                checks->states[{row, 1}] = boxes[row];
            checks->setColumnAlignment(1, 1);

            TestGrid* ellipsis = addGrid(panel, sizer, font, 3);
            for (int column = 0; column < 3; ++column)
                ellipsis->setColWidth(column, float((25 + 15 * column) * scale / 100));
            ellipsis->setColumnAlignment(2, 2);

            panel->SetSizer(sizer);
            sizer->SetSizeHints(frame);
            frame->Move(20, 20);
            frame->Show();

            const wxImage image = shoot(panel);
            ASSERT_TRUE(image.IsOk());
            image.SaveFile(korr::testing::screenshotPath(std::string("grids-") +
                                                         (darkTheme ? "dark-" : "") +
                                                         std::to_string(scale) + ".png")
                               .string(),
                           wxBITMAP_TYPE_PNG);

            const RgbaColour window = focused->colour(AbstractGrid::kBackground).colour();
            const RgbaColour highlight =
                focused->colour(AbstractGrid::kSelectionBackground).colour();
            // The focused selection's fill moves until its text reads.
            const RgbaColour selectionText = focused->colour(AbstractGrid::kSelectionText).colour();
            const RgbaColour focusedFill = ui::groundUnderText(highlight, selectionText, 4.5);
            EXPECT_GE(ui::contrastRatio(selectionText, focusedFill), 4.5);
            EXPECT_TRUE(
                korr::testing::nearColour(at(image, panel, focused, 1, 1), wx(focusedFill)));
            EXPECT_TRUE(korr::testing::nearColour(at(image, panel, unfocused, 1, 1),
                                                  wx(RgbaColour::mix(window, highlight, 0.5))));
            EXPECT_TRUE(korr::testing::nearColour(at(image, panel, focused, 3, 1), wx(window)));
            const RgbaColour alternate =
                shading->colour(AbstractGrid::kAlternateBackground).colour();
            EXPECT_TRUE(korr::testing::nearColour(at(image, panel, shading, 1, 1), wx(alternate)));
            if (darkTheme) {
                EXPECT_LT(window.red + window.green + window.blue, 3 * 128);
            }

            // The texts read against their cells. (The selection's pair is
            // the desktop theme's highlight, not the grid's.)
            for (const auto& [row, column] : {std::pair{0, 0}, std::pair{3, 1}}) {
                SCOPED_TRACE(::testing::Message() << "text of " << row << ", " << column);
                const wxRect cell =
                    inShot(panel, focused, focused->cellRectInViewport(row, column));
                const wxColour ground = at(image, panel, focused, row, column);
                EXPECT_GE(korr::testing::contrastRatio(
                              korr::testing::strongestAgainst(image, cell, ground), ground),
                          4.5);
            }

            // The grid lines show against the cells, in both themes.
            {
                const wxRect cell = focused->cellRectInViewport(3, 0);
                const wxColour line = korr::testing::pixelAt(
                    image, panel, focused->viewport(), wxPoint(cell.GetRight() + 1, cell.y + 2));
                EXPECT_TRUE(korr::testing::nearColour(
                    line, wx(focused->colour(AbstractGrid::kGridLines).colour())));
                EXPECT_GE(korr::testing::contrastRatio(line, wx(window)), 1.5);
            }

            // Texts too wide for their cells stop inside the cells' margins:
            // the 2 pixels left of each line in the span grid and the last
            // pixel before the right-aligned column's right edge show the
            // background.
            for (int row = 0; row < 6; ++row) {
                SCOPED_TRACE(::testing::Message() << "margins of row " << row);
                for (const auto& [grid, column] :
                     {std::pair{spans, 0}, std::pair{spans, 1}, std::pair{ellipsis, 0},
                      std::pair{ellipsis, 1}, std::pair{ellipsis, 2}}) {
                    if (grid->columnSpan(row, column) != 1 || grid->rowSpan(row, column) != 1)
                        continue;
                    const wxRect cell = grid->cellRectInViewport(row, column);
                    const wxRect margin =
                        inShot(panel, grid, wxRect(cell.GetRight() - 1, cell.y, 2, cell.height));
                    const wxColour ground = at(image, panel, grid, row, column);
                    EXPECT_TRUE(inkExtent(image, margin, ground).IsEmpty()) << "column " << column;
                }
            }

            // The check boxes have the DPI's size, and no text reaches into
            // them: their pixels are the same with and without the cells'
            // texts.
            const wxSize box = gridCheckBoxSize(checks);
            EXPECT_EQ(box, scaledCheckBoxSize(wxSize(16, 16), scale));
            checks->text = [](int, int) { return String(); };
            checks->invalidateLayout();
            const wxImage withoutTexts = shoot(panel);
            for (int row = 0; row < 6; ++row)
                for (int column = 0; column < 2; ++column) {
                    if (!checks->states.count({row, column}))
                        continue;
                    SCOPED_TRACE(::testing::Message() << "box of " << row << ", " << column);
                    const wxRect cell = checks->cellRectInViewport(row, column);
                    const wxRect rect =
                        inShot(panel, checks,
                               gridCheckBoxRect(cell, checks->alignmentForColumn(column), checks));
                    const wxColour ground = at(image, panel, checks, row, column);
                    const wxRect ink = inkExtent(image, wxRect(rect).Inflate(1), ground);
                    EXPECT_NEAR(ink.width, box.x, 1);
                    for (int y = rect.y; y <= rect.GetBottom(); ++y)
                        for (int x = rect.x; x <= rect.GetRight(); ++x)
                            ASSERT_TRUE(korr::testing::nearColour(
                                wxColour(image.GetRed(x, y), image.GetGreen(x, y),
                                         image.GetBlue(x, y)),
                                wxColour(withoutTexts.GetRed(x, y), withoutTexts.GetGreen(x, y),
                                         withoutTexts.GetBlue(x, y)),
                                0))
                                << x << ", " << y;
                }

            frame->Destroy();
            wxTheApp->Yield(true);
        }
}
