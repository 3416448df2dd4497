// The table editor dialog: its title, its size, position and split kept
// between openings, one dialog per table, and the definition going away
// while it is open.
#include "app/graphs/TableEditorDialog.h"

#include "app/calmodel/IMetaObjectModel.h"
#include "app/calmodel/testsupport/MapFixture.h"
#include "app/graphs/TableGraphPanel.h"
#include "app/grids/GridPanels.h"
#include "core/runtime/settings/Settings.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/widgets/SplitterLayout.h"
#include "gui/widgets/WindowSnapshot.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <optional>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>

using namespace korr;

namespace table_editor_dialog_test {

namespace gw = korr::gui::wx;

struct EditorFixture : ::testing::Test
{
    gw::ProgramGraphicsScope graphics;
    editors_test::MapFixture f;
    // The user's settings in a file of the test's own (a store without a
    // file saves into the program's data folder).
    korr::testing::TempDir dir;
    korr::Settings settings{korr::testing::pathText(dir / "settings.xml")};
    std::optional<UserSettingsAccessorHook::Scope> accessor;
    wxFrame* frame = nullptr;

    void SetUp() override
    {
        accessor.emplace([this] { return &settings; });
        f.table->setName("Coolant");
        frame = new wxFrame(nullptr, wxID_ANY, "main");
        frame->Show();
    }
    void TearDown() override
    {
        delete frame;
        korr::testing::pumpEvents();
        accessor.reset();
    }
};

TEST_F(EditorFixture, TitleGeometryAndSplitAreKept)
{
    TableEditorDialog* dialog = openTableEditor(frame, f.table, nullptr);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetTitle(), "Coolant Table");
    EXPECT_EQ(openTableEditor(frame, f.table, nullptr), dialog);
    dialog->SetSize(wxRect(30, 40, 700, 500));
    dialog->splitter()->setPaneSizes(150, 300);
    dialog->Layout();
    korr::testing::pumpEvents();
    const String split = dialog->splitter()->stateText();
    dialog->Close(true);
    EXPECT_TRUE(korr::testing::pumpUntil([&] {
        wxTheApp->ProcessIdle();
        return TableEditorDialog::find(f.table) == nullptr;
    }));

    TableEditorDialog* again = openTableEditor(frame, f.table, nullptr);
    ASSERT_NE(again, nullptr);
    korr::testing::pumpEvents();
    EXPECT_EQ(again->GetSize(), wxSize(700, 500));
    EXPECT_EQ(again->splitter()->stateText(), split);
    again->Close(true);
    korr::testing::pumpEvents();
}

TEST_F(EditorFixture, AnUnloadedDefinitionEmptiesBothPanels)
{
    auto* dialog = new TableEditorDialog(frame, f.table, nullptr);
    dialog->graphPanel()->graph->setModel(f.tableModel.get());
    dialog->gridPanel()->setModel(f.tableModel.get());
    dialog->Show();
    korr::testing::pumpEvents();
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    for (int i = 0; i < 4; ++i)
        f.tableModel->setScaled(vellora::Var::ofDouble(20 + i * i * 10),
                                f.tableModel->makeIndex(0, i), 2);
    // The grid gets room for its axis row and its values.
    dialog->SetSize(wxSize(800, 600));
    dialog->splitter()->setPaneSizes(380, 200);
    dialog->Layout();
    dialog->Refresh();
    korr::testing::pumpEvents();
    wxBitmap bitmap;
    gw::renderWindowToBitmap(dialog, bitmap, 24);
    EXPECT_TRUE(bitmap.ConvertToImage().SaveFile(
        korr::testing::screenshotPath("table-editor-dialog.png").string(), wxBITMAP_TYPE_PNG));
    dialog->detach();
    EXPECT_FALSE(dialog->attached());
    EXPECT_EQ(dialog->graphPanel()->graph->model(), nullptr);
    EXPECT_EQ(dialog->gridPanel()->objectModel(), nullptr);
    dialog->Close(true);
    EXPECT_TRUE(korr::testing::pumpUntil([&] {
        wxTheApp->ProcessIdle();
        return TableEditorDialog::find(f.table) == nullptr;
    }));
}

} // namespace table_editor_dialog_test
