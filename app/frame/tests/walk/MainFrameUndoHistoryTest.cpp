// The undo history panel on a real main frame connected to the in-process
// simulator: a value typed into the map grid panel of the unit's map reaches
// the unit; Edit > History docks the panel with the new step current, and
// selecting "Original State" in it puts the old value back into the frame's
// calibration and into the unit. Pictures of the panel in the light and dark
// themes at 100 and 150 %.
#include "app/calmodel/IMetaObjectModel.h"
#include "app/frame/AppActions.h"
#include "app/frame/AppMainFrame.h"
#include "app/frame/MainDocumentPanel.h"
#include "app/frame/MainMenus.h"
#include "app/frame/tests/walk/SimulatedFrameTest.h"
#include "app/graphs/CalibrationViews.h"
#include "app/grids/GridPanels.h"
#include "app/grids/MetaGrid2.h"
#include "app/object_views/SetValuePopupWindow.h"
#include "app/session/Session.h"
#include "app/views/IWorkPage.h"
#include "app/workspace/UndoHistoryPanel.h"
#include "app/workspace/Views.h"
#include "core/foundation/values/Variant.h"
#include "core/models/model/CommandHistory.h"
#include "ecu/definition/Vdf.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/grids/ModelGrid.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/Menu.h"
#include "gui/widgets/TextEdit.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/TestSupport.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <wx/app.h>

namespace mainframeundohistorytest {

using korr::String;
using simtest::Bytes;
namespace gw = korr::gui::wx;

using walkframe::kMap;

class MainFrameUndoHistoryTest : public walkframe::SimulatedFrameTest
{
protected:
    bool unitHolds(const Bytes& bytes)
    {
        return korr::testing::pumpUntil([&] { return unitBytes(kMap, 6) == bytes; },
                                        std::chrono::seconds(30));
    }
    // Edit > History.
    txcore::UndoHistoryPanel* openHistory()
    {
        gw::Action* action = frame->actions()->find("actions/undoHistory");
        if (!action)
            return nullptr;
        korr::testing::pumpUntil([&] {
            wxTheApp->ProcessIdle();
            return action->isEnabled();
        });
        if (!action->isEnabled())
            return nullptr;
        frame->menus().edit->SendEvent(action->id());
        korr::testing::pumpEvents();
        return dynamic_cast<txcore::UndoHistoryPanel*>(frame->toolPanel("actions/undoHistory"));
    }
    // The map grid panel of the unit's map on a page of its own, with a value
    // typed into the cell at row 1, column 2.
    korr::MapGridPanel* typeIntoMap(std::uint8_t value)
    {
        korr::registerCalibrationViews();
        txcore::Session* session = frame->session();
        vellora::MetaObject* map = session->vdf()->findItem(String("fuel"));
        txcore::MainDocumentPanel* documents = frame->documentPanel();
        txcore::IWorkPage* page = documents->addWorkPage(String("History"));
        documents->selectPage(documents->findPage(korr::Variant(String("History"))));
        auto* panel =
            dynamic_cast<korr::MapGridPanel*>(txcore::Views::openGridView(session, map, page));
        if (!panel)
            return nullptr;
        korr::testing::pumpEvents();
        korr::SiteSelection& selection = panel->siteSelection();
        selection.clear();
        selection.select(panel->displayModel()->mapFromSource(korr::ModelIndex(1, 2)));
        panel->propagateSelection();
        wxWindow* window = nullptr;
        if (!panel->grid()->startEdit("9", &window))
            return nullptr;
        auto* popup = dynamic_cast<korr::SetValuePopupWindow*>(window);
        if (!popup)
            return nullptr;
        popup->edit()->ChangeValue(std::to_string(value));
        popup->apply();
        return panel;
    }
};

TEST_F(MainFrameUndoHistoryTest, OriginalStateRestoresATypedValue)
{
    ASSERT_TRUE(connectByToolBar());
    const Bytes original{1, 2, 3, 4, 5, 6};
    ASSERT_TRUE(unitHolds(original));
    korr::MapGridPanel* grid = typeIntoMap(99);
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(unitHolds(Bytes{1, 2, 3, 4, 5, 99}));
    ASSERT_GE(history.position(), 1);

    txcore::UndoHistoryPanel* panel = openHistory();
    ASSERT_NE(panel, nullptr) << "Edit > History docked no undo history panel";
    EXPECT_TRUE(panel->IsShownOnScreen());
    EXPECT_EQ(&panel->history(), &history);
    EXPECT_EQ(panel->grid()->selection().first().row(), history.position());

    panel->grid()->setSelection(korr::ModelSelection(korr::ModelIndex(0, 0)));
    EXPECT_EQ(history.position(), 0);
    korr::IMetaObjectModel* model = grid->objectModel();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->getScaled(model->makeIndex(1, 2), nullptr).toDouble(), 6.0);
    EXPECT_TRUE(unitHolds(original)) << "the unit gets the original value back";

    // The main frame's Redo moves the panel's selection with it.
    frame->menus().edit->SendEvent(frame->actions()->find("actions/redo")->id());
    EXPECT_EQ(history.position(), 1);
    EXPECT_EQ(panel->grid()->selection().first().row(), 1);
    EXPECT_TRUE(unitHolds(Bytes{1, 2, 3, 4, 5, 99}));
}

// The panel after two typed values, for a reviewer; its text reads on its
// ground.
TEST_F(MainFrameUndoHistoryTest, Pictures)
{
    ASSERT_TRUE(connectByToolBar());
    ASSERT_NE(typeIntoMap(42), nullptr);
    ASSERT_TRUE(unitHolds(Bytes{1, 2, 3, 4, 5, 42}));
    txcore::UndoHistoryPanel* panel = openHistory();
    ASSERT_NE(panel, nullptr);
    for (const int mode : {0, 1})
        for (const int scale : {100, 150}) {
            const std::string look =
                std::string(mode ? "dark" : "light") + "-" + std::to_string(scale);
            SCOPED_TRACE(look);
            korr::testing::ThemeScope theme(mode);
            korr::testing::DisplayScale display(scale);
            auto* window = new wxFrame(frame, wxID_ANY, "Undo History", wxPoint(0, 0),
                                       wxSize(260 * scale / 100, 160 * scale / 100));
            auto* shown = new txcore::UndoHistoryPanel(window, history);
            window->Show();
            shown->SetSize(window->GetClientSize());
            korr::testing::settleUntil([&] { return !gw::layoutPending(window); });
            korr::testing::settle(5, korr::testing::Round::Yield);
            const wxImage shot = gw::captureScreen(shown->GetScreenRect());
            ASSERT_TRUE(shot.IsOk());
            shot.SaveFile(
                korr::testing::screenshotPath("undo-history-panel-" + look + ".png").string(),
                wxBITMAP_TYPE_PNG);
            korr::testing::expectLabelsRead(shot, shown);
            window->Destroy();
            korr::testing::pumpEvents();
        }
}

} // namespace mainframeundohistorytest
