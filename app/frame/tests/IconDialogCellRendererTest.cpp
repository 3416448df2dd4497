// The picker's cells: where the icon and label go and how large a cell is
// (pure maths, a table of cases), and the real renderer in the picker's grid
// under the display: the row height follows the cell height and the grid's
// spacing, an entry's icon is drawn above its label and centred, a cell after
// the last entry and a grid without a model draw no icon.
#include "app/frame/IconDialogCellRenderer.h"
#include "app/frame/IconDialog.h"
#include "app/settings/UserSettings.h"
#include "core/models/proxies/ModelProxyReflow.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/grids/GridCellRenderInfo.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/grids/axes/GridAxis.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>

namespace {

namespace fs = std::filesystem;
namespace gw = korr::gui::wx;
using korr::String;
using txcore::IconDialog;
using txcore::IconDialogItem;

TEST(IconCellMaths, PlacementAndSize)
{
    struct Case
    {
        const char* what;
        wxRect cell;
        wxSize icon, label;
        int dpi;
        wxRect iconAt, labelAt;
        wxRect bounds;
    };
    const Case cases[] = {
        // A 32 px icon and a 60 x 13 label in a cell 100 wide at 100 %.
        {"32 px icon at 100 %",
         {0, 0, 100, 60},
         {32, 32},
         {60, 13},
         100,
         {34, 5, 32, 32},
         {20, 41, 60, 13},
         {15, 0, 70, 59}},
        // g = 5: the icon 5 below the top, the label 4 below the icon.
        {"16 px icon at 100 %",
         {0, 0, 100, 60},
         {16, 16},
         {40, 13},
         100,
         {42, 5, 16, 16},
         {30, 25, 40, 13}},
        // g = 7, the empty square 24.
        {"no bitmap at 150 %",
         {10, 20, 100, 80},
         {},
         {30, 18},
         150,
         {48, 27, 24, 24},
         {45, 57, 30, 18}},
        // A label wider than the cell starts left of it, centred all the same.
        {"label wider than the cell",
         {0, 0, 20, 40},
         {16, 16},
         {40, 13},
         100,
         {2, 5, 16, 16},
         {-10, 25, 40, 13}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const txcore::IconCellPlacement at = txcore::placeIconCell(c.cell, c.icon, c.label, c.dpi);
        EXPECT_EQ(at.icon, c.iconAt);
        EXPECT_EQ(at.label, c.labelAt);
        if (!c.bounds.IsEmpty()) {
            EXPECT_EQ(at.bounds, c.bounds);
        }
    }

    struct SizeCase
    {
        const char* what;
        wxSize icon, label, longest;
        int dpi;
        wxSize cell;
    };
    const SizeCase sizes[] = {
        // Box: max(16, 10) + 10 = 26 wide, 16 + 4 + 13 + 10 = 43 high.
        {"the box is higher than the long text", {16, 16}, {10, 13}, {110, 13}, 100, {110, 43}},
        {"a wide first label", {16, 16}, {200, 13}, {110, 13}, 100, {210, 43}},
        // 24 + 6 + 20 + 14 = 64 high at 150 %.
        {"no bitmap at 150 %", {}, {0, 20}, {160, 20}, 150, {160, 64}},
        {"nothing measured", {}, {0, 0}, {0, 0}, 0, {48, 56}},
    };
    for (const SizeCase& c : sizes) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(txcore::measureIconCell(c.icon, c.label, c.longest, c.dpi), c.cell);
    }
    EXPECT_EQ(txcore::iconCellRowHeight(43, 0), 43);
    EXPECT_EQ(txcore::iconCellRowHeight(43, 2), 45);
}

class IconDialogCellRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        fs::remove_all(customFolder());
        // One custom icon of plain red, so that its pixels can be found.
        wxImage image(16, 16);
        image.SetRGB(wxRect(0, 0, 16, 16), 255, 0, 0);
        image.InitAlpha();
        source = dir / "red.png";
        ASSERT_TRUE(image.SaveFile(korr::testing::pathText(source), wxBITMAP_TYPE_PNG));
        String installed;
        ASSERT_TRUE(txcore::installCustomIconFile(korr::testing::pathText(source), installed,
                                                  IconDialog::Small, false));
    }
    void TearDown() override { fs::remove_all(customFolder()); }

    static fs::path customFolder()
    {
        return fs::path(txcore::customIconFolder(IconDialog::Small).toUtf8());
    }

    // The number of clearly red pixels in `rect` of the image.
    static int redPixels(const wxImage& image, const wxRect& rect)
    {
        int n = 0;
        for (int y = std::max(0, rect.y); y < std::min(image.GetHeight(), rect.GetBottom() + 1);
             ++y)
            for (int x = std::max(0, rect.x); x < std::min(image.GetWidth(), rect.GetRight() + 1);
                 ++x)
                if (image.GetRed(x, y) > 200 && image.GetGreen(x, y) < 60 &&
                    image.GetBlue(x, y) < 60)
                    ++n;
        return n;
    }

    gw::ProgramGraphicsScope graphics;
    korr::testing::TempDir dir;
    korr::UserSettings user{korr::testing::pathText(dir / "user_settings.xml")};
    fs::path source;
};

TEST_F(IconDialogCellRendererTest, TheRowHeightIsTheCellHeightAndTheSpacing)
{
    IconDialog picker(nullptr, String("Icons"), IconDialog::Small);
    picker.Show();
    korr::testing::settle();
    gw::ModelGridAuto& grid = *picker.grid();
    ASSERT_EQ(&grid.cellRenderer(), picker.cellRenderer());
    const int cell = picker.cellSize().GetHeight();
    EXPECT_EQ(picker.cellRenderer()->cellHeight(), cell);
    EXPECT_EQ(int(grid.rowAxis().cellSize(0)), cell);
    grid.setCellSpacing(3);
    grid.updateRowHeightFromRenderer();
    EXPECT_EQ(picker.cellRenderer()->bestHeight(&grid), cell + 3);
    EXPECT_EQ(int(grid.rowAxis().defaultSize()), cell + 3);
}

TEST_F(IconDialogCellRendererTest, AnEntryIsDrawnIconAboveLabelAndOtherCellsWithoutIt)
{
    IconDialog picker(nullptr, String("Icons"), IconDialog::Small);
    picker.Show();
    korr::testing::settle();
    // The red entry is the last one: find its cell in the reflowed grid.
    int last = -1;
    for (int i = 0; i < int(picker.entries().count()); ++i)
        if (picker.entries().at(i).kind() == IconDialogItem::Custom)
            last = i;
    ASSERT_GE(last, 0);
    const int columns = picker.columns();
    ASSERT_GE(columns, 1);
    const int row = last / columns;
    const int column = last % columns;

    gw::ModelGridAuto& grid = *picker.grid();
    const wxSize size = picker.cellSize();
    const wxRect cell(0, 0, size.GetWidth(), size.GetHeight());
    const auto drawCell = [&](gw::ModelGridAuto& on, int r, int c, bool* drew) {
        wxBitmap bitmap(cell.width, cell.height);
        wxMemoryDC dc(bitmap);
        dc.SetFont(on.GetFont());
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        gw::GridCellRenderInfo info(&on, &dc, cell, r, c, 0);
        if (drew)
            *drew = picker.cellRenderer()->drawEntry(info);
        else
            picker.cellRenderer()->draw(info);
        dc.SelectObject(wxNullBitmap);
        return bitmap.ConvertToImage();
    };

    bool drew = false;
    const wxImage entry = drawCell(grid, row, column, &drew);
    EXPECT_TRUE(drew);
    const int dpi = gw::dpiPercent(&grid);
    wxClientDC measure(&grid);
    measure.SetFont(grid.GetFont());
    const txcore::IconCellPlacement at = txcore::placeIconCell(
        cell, wxSize(16, 16) * dpi / 100, measure.GetTextExtent(String("red")), dpi);
    EXPECT_GT(redPixels(entry, at.icon), at.icon.width * at.icon.height / 2);
    // Nothing red beside the icon nor in the label's band.
    EXPECT_EQ(redPixels(entry, wxRect(0, 0, at.icon.x, cell.height)), 0);
    EXPECT_EQ(redPixels(entry, wxRect(0, at.label.y, cell.width, at.label.height)), 0);

    // The cell just after the last entry is no entry: declined, drawn plain.
    const int after = last + 1;
    if (after < (row + 1) * columns) {
        drawCell(grid, after / columns, after % columns, &drew);
        EXPECT_FALSE(drew);
        EXPECT_EQ(redPixels(drawCell(grid, after / columns, after % columns, nullptr), cell), 0);
    }

    // Without a model a cell is its background alone.
    auto* bare = new gw::ModelGridAuto(&picker, 0);
    EXPECT_EQ(redPixels(drawCell(*bare, row, column, nullptr), cell), 0);
}

} // namespace
