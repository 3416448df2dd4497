// The sparse fill and smoothing windows on a real main frame connected to
// the in-process simulator: on the map grid panel of the unit's map, each is
// opened from the grid's context menu, previews in the grid, writes the
// unit's memory as one undo step, and Edit > Undo puts the unit's values
// back.
#include "app/calmodel/IMetaObjectModel.h"
#include "app/frame/AppActions.h"
#include "app/frame/AppMainFrame.h"
#include "app/frame/MainDocumentPanel.h"
#include "app/frame/MainMenus.h"
#include "app/frame/tests/walk/SimulatedFrameTest.h"
#include "app/graphs/CalibrationViews.h"
#include "app/grids/GridPanels.h"
#include "app/grids/MetaGrid2.h"
#include "app/session/Session.h"
#include "app/tools/EditingTools.h"
#include "app/tools/FillFrame.h"
#include "app/tools/FilterFrame.h"
#include "app/views/IWorkPage.h"
#include "app/workspace/Views.h"
#include "core/foundation/values/Variant.h"
#include "core/models/model/CommandHistory.h"
#include "ecu/definition/Vdf.h"
#include "gui/controls/ComboBox.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/Menu.h"
#include "testing/TestSupport.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <wx/app.h>

namespace mainframetoolstest {

using korr::String;
using simtest::Bytes;
namespace gw = korr::gui::wx;

using walkframe::itemLabelled;
using walkframe::kMap;

// Drives two editing tools the way a user would, through menu items and button events, and checks
// each result in the model, the command history and the unit's memory. The helpers send the
// commands and wait, and the one test calls them in a fixed order: select, open, preview, apply,
// undo, close. Each tool has to leave the map at its starting bytes, because the smoothing half
// compares against the same original values as the fill half.
class MainFrameToolsTest : public walkframe::SimulatedFrameTest
{
protected:
    // Runs the grid's context-menu command of the action.
    void runMenuCommand(korr::MapGridPanel& panel, const char* action)
    {
        gw::MenuPopup menu;
        panel.addContextMenuItems(menu, txcore::MenuStyle::View, nullptr);
        // The item is looked up by the action's plain label, so the menu entry and the action must
        // carry the same text. A failed assertion here only leaves this helper; the caller notices
        // by finding no window.
        const std::string label = frame->actions()->find(action)->plainLabel().utf8_string();
        wxMenuItem* item = itemLabelled(menu, label);
        ASSERT_NE(item, nullptr) << label;
        ASSERT_TRUE(item->IsEnabled()) << label;
        // The event goes to the menu that owns the item, which may be a submenu of the popup.
        item->GetMenu()->SendEvent(item->GetId());
        korr::testing::pumpEvents();
    }
    void click(gw::Button* button)
    {
        // ProcessEvent runs the handler before it returns, so the caller can read the history
        // position straight after a click.
        wxCommandEvent event(wxEVT_BUTTON, button->GetId());
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
    }
    void undo()
    {
        // Each round also runs idle processing before the enabled state is read again. The wait's
        // result is not used, since the assertion below repeats the check.
        korr::testing::pumpUntil([&] {
            wxTheApp->ProcessIdle();
            return frame->actions()->find("actions/undo")->isEnabled();
        });
        gw::Action* action = frame->actions()->find("actions/undo");
        ASSERT_TRUE(action->isEnabled());
        frame->menus().edit->SendEvent(action->id());
    }
    bool unitHolds(const Bytes& bytes)
    {
        // All six bytes are compared at once, so a partly written map keeps the wait going. It
        // ends at the first match or gives up after 30 seconds.
        return korr::testing::pumpUntil([&] { return unitBytes(kMap, 6) == bytes; },
                                        std::chrono::seconds(30));
    }
};

TEST_F(MainFrameToolsTest, FillAndSmoothingPreviewWriteTheUnitAndAreUndone)
{
    korr::registerCalibrationViews();
    // As start-up: the editing tools installed as the views' openers.
    const korr::EditorToolOpenersHook::Scope tools(
        korr::withEditingTools(korr::EditorToolOpenersHook::get()));
    // The remembered settings outlive a window, so both are reset to keep earlier choices from
    // deciding how the tools start.
    korr::FillFrame::remembered() = {};
    korr::FilterFrame::remembered() = {};
    ASSERT_TRUE(connectByToolBar());
    ASSERT_NE(front->running.load(), nullptr);
    txcore::Session* session = frame->session();
    vellora::MetaObject* map = session->vdf()->findItem(String("fuel"));
    ASSERT_NE(map, nullptr);
    txcore::MainDocumentPanel* documents = frame->documentPanel();
    txcore::IWorkPage* page = documents->addWorkPage(String("Tools"));
    ASSERT_NE(page, nullptr);
    documents->selectPage(documents->findPage(korr::Variant(String("Tools"))));
    auto* panel =
        dynamic_cast<korr::MapGridPanel*>(txcore::Views::openGridView(session, map, page));
    ASSERT_NE(panel, nullptr);
    korr::testing::pumpEvents();
    korr::IMetaObjectModel* model = panel->objectModel();
    ASSERT_NE(model, nullptr);
    // Column by column for two rows and three columns: column 0 holds 1 and 2, column 1 holds 3
    // and 4, column 2 holds 5 and 6.
    const Bytes original{1, 2, 3, 4, 5, 6};
    ASSERT_TRUE(unitHolds(original));
    const auto select = [&](std::initializer_list<std::pair<int, int>> sites) {
        korr::SiteSelection& selection = panel->siteSelection();
        selection.clear();
        bool first = true;
        for (const auto& [row, column] : sites) {
            // Sites are given in the map's own rows and columns, while the selection works on
            // displayed positions.
            const korr::ModelIndex shown =
                panel->displayModel()->mapFromSource(korr::ModelIndex(row, column));
            first ? selection.select(shown) : selection.add(shown);
            first = false;
        }
        panel->propagateSelection();
    };

    // Sparse fill from the sites 1 (row 0, column 0) and 6 (row 1,
    // column 2) by the nearest site.
    select({{0, 0}, {1, 2}});
    runMenuCommand(*panel, "actions/context/fill");
    korr::FillFrame* fill = korr::FillFrame::windowOf(panel);
    ASSERT_NE(fill, nullptr) << "Sparse Fill opened no window";
    EXPECT_TRUE(fill->IsShown());
    fill->algorithmCombo()->setSelection(0);
    EXPECT_TRUE(model->isPreviewActive());
    // Cell (1, 1) held 4. It lies one step from the 6 at (1, 2) and farther from the 1 at (0, 0),
    // so it takes 6.
    EXPECT_EQ(model->getPreviewValue(model->makeIndex(1, 1)).toDouble(), 6.0);
    const korr::ModelIndex shown = panel->displayModel()->mapFromSource(model->makeIndex(1, 1));
    EXPECT_EQ(
        panel->grid()->cellText(korr::MetaGrid2::Values, shown.row(), shown.column(), nullptr),
        String("6"))
        << "the grid shows the preview";
    EXPECT_TRUE(unitHolds(original)) << "a preview writes nothing";
    const int beforeFill = history.position();
    click(fill->applyButton());
    // Four cells change, yet the history grows by a single step.
    EXPECT_EQ(history.position(), beforeFill + 1);
    // The unit keeps the map column by column.
    EXPECT_TRUE(unitHolds(Bytes{1, 1, 1, 6, 6, 6}));
    undo();
    EXPECT_TRUE(unitHolds(original));
    // The fill had put 6 here; reading 5 shows that the model went back too, not only the unit.
    EXPECT_EQ(model->getScaled(model->makeIndex(0, 2), nullptr).toDouble(), 5.0);
    click(fill->closeButton());
    // The window goes away in deferred calls, which must run before windowOf can return null.
    korr::testing::runPendingCalls(2);
    EXPECT_EQ(korr::FillFrame::windowOf(panel), nullptr);
    EXPECT_FALSE(model->isPreviewActive());

    // Smoothing over the whole map, corners not held.
    panel->grid()->selectAll();
    runMenuCommand(*panel, "actions/context/smooth");
    korr::FilterFrame* smooth = korr::FilterFrame::windowOf(panel);
    ASSERT_NE(smooth, nullptr) << "Smooth opened no window";
    // The corners must be free to move, because the check below reads the corner (0, 0).
    smooth->fixCornersCheck()->SetValue(false);
    EXPECT_TRUE(model->isPreviewActive());
    const double proposed = model->getPreviewValue(model->makeIndex(0, 0)).toDouble();
    // The corner holds 1, the map's lowest value, and its neighbours hold 2 and 3, so smoothing
    // can only raise it.
    EXPECT_GT(proposed, 1.0) << "the corner moves toward its neighbours";
    const int beforeSmooth = history.position();
    click(smooth->applyButton());
    EXPECT_EQ(history.position(), beforeSmooth + 1);
    EXPECT_TRUE(korr::testing::pumpUntil(
        [&] {
            const Bytes now = unitBytes(kMap, 6);
            // Both conditions are needed: if the smoothed corner were 1.4, the cast would cut it
            // to 1 and match the unwritten first byte.
            return now != original &&
                   now[0] ==
                       std::uint8_t(model->getScaled(model->makeIndex(0, 0), nullptr).toDouble());
        },
        std::chrono::seconds(30)));
    undo();
    EXPECT_TRUE(unitHolds(original));
    click(smooth->closeButton());
    korr::testing::runPendingCalls(2);
    EXPECT_EQ(korr::FilterFrame::windowOf(panel), nullptr);
}

} // namespace mainframetoolstest
