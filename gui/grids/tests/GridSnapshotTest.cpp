// Snapshots of a dialog that holds the platform's own controls beside a
// toolkit grid whose header grids are windows of their own (siblings of the
// cells' viewport): the snapshot shows what the screen shows, header grids
// included. The pictures go to the build tree's screenshots folder.
#include "gui/grids/GridAxisGridAdapter.h"
#include "gui/grids/GridViewport.h"
#include "gui/grids/ModelGrid.h"

#include "core/foundation/ui/SmartColour.h"
#include "core/models/model/Model.h"
#include "core/models/proxies/ModelProxyHeader.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/widgets/WindowSnapshot.h"
#include "testing/TestSupport.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

using namespace korr;
using namespace korr::gui::wx;

namespace {

class SpeedLoadTable : public Model
{
public:
    int rowCount(const ModelIndex& parent = ModelIndex::root()) const override
    {
        return parent.isRoot() ? 20 : 0;
    }
    int columnCount(const ModelIndex& = ModelIndex::root()) const override { return 6; }
    String text(const ModelIndex& index, int role) const override
    {
        if (role != DisplayRole)
            return String();
        return String(wxString::Format("%d", 500 * index.row() + 10 * index.column()));
    }
    String columnTitle(int column, const ModelIndex& = ModelIndex::root()) const override
    {
        return String(wxString::Format("rpm %d", column));
    }
    String rowTitle(int row, const ModelIndex& = ModelIndex::root()) const override
    {
        return String(wxString::Format("load %d", row));
    }
};

// The share of pixels whose every channel lies within `tolerance` of the
// other image's (0 when the sizes differ): anti-aliased text and a blinking
// caret are allowed for.
double shareMatching(const wxImage& a, const wxImage& b, int tolerance = 24)
{
    if (!a.IsOk() || !b.IsOk() || a.GetSize() != b.GetSize())
        return 0;
    const unsigned char* pa = a.GetData();
    const unsigned char* pb = b.GetData();
    const long pixels = long(a.GetWidth()) * a.GetHeight();
    long matching = 0;
    for (long i = 0; i < pixels; ++i, pa += 3, pb += 3)
        if (std::abs(pa[0] - pb[0]) <= tolerance && std::abs(pa[1] - pb[1]) <= tolerance &&
            std::abs(pa[2] - pb[2]) <= tolerance)
            ++matching;
    return pixels ? double(matching) / double(pixels) : 0;
}

wxImage gridDialogSnapshot(wxWindow* window)
{
    wxBitmap bitmap;
    renderWindowToBitmap(window, bitmap);
    return bitmap.ConvertToImage();
}

wxImage gridDialogScreen(wxWindow* window)
{
    return captureScreen(wxRect(window->ClientToScreen(wxPoint(0, 0)), window->GetClientSize()));
}

// `window`'s rectangle in a snapshot of `root`.
wxRect rectInSnapshot(wxWindow* root, wxWindow* window)
{
    return wxRect(window->GetScreenPosition() - root->ClientToScreen(wxPoint(0, 0)),
                  window->GetSize());
}

TEST(GridSnapshot, ADialogOfNativeControlsAndAGridWithHeaderGridsShowsWhatTheScreenShows)
{
    wxInitAllImageHandlers();
    auto* dialog = new wxDialog(nullptr, wxID_ANY, "map", wxPoint(40, 40), wxDefaultSize);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(dialog, wxID_ANY, "Ignition timing"), 0, wxALL, 8);
    sizer->Add(new wxTextCtrl(dialog, wxID_ANY, "12.5", wxDefaultPosition, wxSize(200, -1)), 0,
               wxLEFT | wxRIGHT, 8);

    RCPtr<SpeedLoadTable> table(new SpeedLoadTable);
    auto* main = new ModelGrid(dialog, 0);
    main->setDefaultColumnWidth(64);
    const SmartColour face(static_cast<int>(wxSYS_COLOUR_BTNFACE));
    RCPtr<ModelProxyHeader> columnsProxy(new ModelProxyHeader);
    auto* columns = new ModelGrid(dialog, 0);
    columns->setDefaultColumnWidth(64);
    columns->setBackgroundColour(face);
    columns->setModel(columnsProxy.get());
    auto* columnAdapter = new GridAxisGridAdapter(main, columns, wxHORIZONTAL);
    columnAdapter->setProxy(columnsProxy.get());
    main->setColumnHeader(columnAdapter);
    RCPtr<ModelProxyHeader> rowsProxy(new ModelProxyHeader);
    rowsProxy->setOrientation(ModelProxyHeader::kRowHeader);
    auto* rows = new ModelGrid(dialog, 0);
    rows->setDefaultColumnWidth(56);
    rows->setBackgroundColour(face);
    rows->setModel(rowsProxy.get());
    auto* rowAdapter = new GridAxisGridAdapter(main, rows, wxVERTICAL);
    rowAdapter->setProxy(rowsProxy.get());
    main->setRowHeader(rowAdapter);
    main->setModel(table.get());
    main->SetMinSize(wxSize(420, 200));
    sizer->Add(main, 1, wxEXPAND | wxALL, 8);
    dialog->SetSizerAndFit(sizer);
    dialog->Show();

    // The display shows a new window a little later.
    wxImage shot;
    korr::testing::pumpUntil([&] {
        wxTheApp->Yield(true);
        shot = gridDialogSnapshot(dialog);
        return !layoutPending(dialog) && shareMatching(shot, gridDialogScreen(dialog)) > 0.98;
    });
    shot.SaveFile(korr::testing::screenshotPath("grid-snapshot-dialog.png").string(),
                  wxBITMAP_TYPE_PNG);
    const wxImage screen = gridDialogScreen(dialog);
    ASSERT_EQ(shot.GetSize(), dialog->GetClientSize());
    EXPECT_GT(shareMatching(shot, screen), 0.98);

    // Each header grid, a window beside the cells' viewport, is in the
    // snapshot as on the screen, its titles readable on its face.
    for (wxWindow* header : {static_cast<wxWindow*>(columns), static_cast<wxWindow*>(rows)}) {
        SCOPED_TRACE(header == columns ? "column header" : "row header");
        const wxRect area = rectInSnapshot(dialog, header);
        ASSERT_TRUE(wxRect(shot.GetSize()).Contains(area));
        EXPECT_GT(shareMatching(shot.GetSubImage(area), screen.GetSubImage(area)), 0.98);
        const wxColour background = face.toWxColour();
        EXPECT_GT(korr::testing::contrastRatio(
                      korr::testing::strongestAgainst(shot, area, background), background),
                  3.0);
    }

    // The grid alone: its viewport and its header grids.
    const wxImage grid = gridDialogSnapshot(main);
    grid.SaveFile(korr::testing::screenshotPath("grid-snapshot-grid.png").string(),
                  wxBITMAP_TYPE_PNG);
    EXPECT_GT(shareMatching(grid, shot.GetSubImage(rectInSnapshot(dialog, main))), 0.98);
    dialog->Destroy();
    korr::testing::pumpEvents();
}

} // namespace
