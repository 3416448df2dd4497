// The function tool on a real main frame connected to the in-process
// simulator: on the map grid panel of the unit's map, the grid's context
// menu opens the function dialog; "v * 2" over two selected sites doubles
// them in the unit's memory as one undo step, and Edit > Undo puts the
// unit's values back. Pictures of the dialog on the frame in both themes at
// 100 and 150 %.
#include "app/calmodel/IMetaObjectModel.h"
#include "app/frame/AppActions.h"
#include "app/frame/AppMainFrame.h"
#include "app/frame/MainDocumentPanel.h"
#include "app/frame/MainMenus.h"
#include "app/frame/tests/walk/SimulatedFrameTest.h"
#include "app/graphs/CalibrationViews.h"
#include "app/grids/GridPanels.h"
#include "app/scripting/JSPlatform.h"
#include "app/session/Session.h"
#include "app/tools/EditingTools.h"
#include "app/tools/FunctionDialog.h"
#include "app/views/IWorkPage.h"
#include "app/workspace/Views.h"
#include "core/foundation/values/Variant.h"
#include "core/models/model/CommandHistory.h"
#include "ecu/definition/Vdf.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/Menu.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>

#include <chrono>
#include <string>

namespace mainframefunctiontest {

using korr::String;
using simtest::Bytes;
namespace gw = korr::gui::wx;

using walkframe::itemLabelled;
using walkframe::kMap;

// The engine for the whole program, as start-up starts it once.
class ScriptEngineEnvironment : public ::testing::Environment
{
public:
    // Google Test calls this once before the first test runs, so the engine is ready before any
    // frame is made.
    void SetUp() override { initJavaScriptPlatform(); }
    // Runs once after the last test, when the fixtures that use the engine have been torn down.
    void TearDown() override { shutdownJavaScriptPlatform(); }
};
// Initialising this variable registers the environment before the tests start. Google Test owns
// and deletes the object, and the pointer itself is not read.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new ScriptEngineEnvironment);

// Holds the steps both tests share, used in order: openMap() makes the panel, select() marks sites
// on it, and openFunction() brings up the dialog from its context menu. undo() and unitHolds()
// then check the effect on the unit.
class MainFrameFunctionTest : public walkframe::SimulatedFrameTest
{
protected:
    // The dialog remembers settings beyond its own lifetime. They are cleared once the base
    // fixture is up, so a test starts from the defaults, such as the script "v".
    void SetUp() override
    {
        walkframe::SimulatedFrameTest::SetUp();
        korr::FunctionDialog::resetRemembered();
    }
    // Clears the remembered settings again so that they do not leak into later tests, then lets
    // the base fixture take the frame down.
    void TearDown() override
    {
        korr::FunctionDialog::resetRemembered();
        walkframe::SimulatedFrameTest::TearDown();
    }
    // The unit's map on a grid panel of a page of its own.
    korr::MapGridPanel* openMap()
    {
        txcore::Session* session = frame->session();
        vellora::MetaObject* map = session->vdf()->findItem(String("fuel"));
        // Returns null rather than asserting, because ASSERT needs a void function; the callers
        // assert on the result.
        if (!map)
            return nullptr;
        txcore::MainDocumentPanel* documents = frame->documentPanel();
        txcore::IWorkPage* page = documents->addWorkPage(String("Function"));
        if (!page)
            return nullptr;
        documents->selectPage(documents->findPage(korr::Variant(String("Function"))));
        auto* panel =
            dynamic_cast<korr::MapGridPanel*>(txcore::Views::openGridView(session, map, page));
        korr::testing::pumpEvents();
        return panel;
    }
    // The grid's context-menu command "Function" and the dialog it opened.
    korr::FunctionDialog* openFunction(korr::MapGridPanel& panel)
    {
        gw::MenuPopup menu;
        panel.addContextMenuItems(menu, txcore::MenuStyle::View, nullptr);
        // The label is taken from the action itself, so the search follows the action's wording.
        const std::string label =
            frame->actions()->find("actions/context/function")->plainLabel().utf8_string();
        wxMenuItem* item = itemLabelled(menu, label);
        EXPECT_NE(item, nullptr) << label;
        if (!item)
            return nullptr;
        EXPECT_TRUE(item->IsEnabled()) << label;
        item->GetMenu()->SendEvent(item->GetId());
        korr::testing::pumpEvents();
        // The dialog does not block, so it is found afterwards among the panel's children. Hidden
        // ones are passed over, as a closed dialog may still be a child.
        for (wxWindow* child : panel.GetChildren())
            if (auto* dialog = dynamic_cast<korr::FunctionDialog*>(child);
                dialog && dialog->IsShown())
                return dialog;
        return nullptr;
    }
    // Takes sites as row and column of the object and maps each to its displayed cell, since the
    // display can order them differently. The first site replaces the selection and the rest add
    // to it.
    void select(korr::MapGridPanel& panel, std::initializer_list<std::pair<int, int>> sites)
    {
        korr::SiteSelection& selection = panel.siteSelection();
        selection.clear();
        bool first = true;
        for (const auto& [row, column] : sites) {
            const korr::ModelIndex shown =
                panel.displayModel()->mapFromSource(korr::ModelIndex(row, column));
            first ? selection.select(shown) : selection.add(shown);
            first = false;
        }
        // Passed on once, after all sites are in, so the panel does not act on a half-built
        // selection.
        panel.propagateSelection();
    }
    // Waits with idle processing until Undo is enabled, then sends the command through the Edit
    // menu. A wait that times out shows up in the ASSERT.
    void undo()
    {
        korr::testing::pumpUntil([&] {
            wxTheApp->ProcessIdle();
            return frame->actions()->find("actions/undo")->isEnabled();
        });
        gw::Action* action = frame->actions()->find("actions/undo");
        ASSERT_TRUE(action->isEnabled());
        frame->menus().edit->SendEvent(action->id());
    }
    // Compares all six bytes of the map, so a write to an unselected site is caught too. It polls
    // because the write arrives later, and gives up after 30 seconds.
    bool unitHolds(const Bytes& bytes)
    {
        return korr::testing::pumpUntil([&] { return unitBytes(kMap, 6) == bytes; },
                                        std::chrono::seconds(30));
    }
};

TEST_F(MainFrameFunctionTest, DoublingTheSelectedSitesWritesTheUnitAndIsUndone)
{
    korr::registerCalibrationViews();
    // As start-up: the editing tools installed as the views' openers.
    const korr::EditorToolOpenersHook::Scope tools(
        korr::withEditingTools(korr::EditorToolOpenersHook::get()));
    ASSERT_TRUE(connectByToolBar());
    korr::MapGridPanel* panel = openMap();
    ASSERT_NE(panel, nullptr);
    const Bytes original{1, 2, 3, 4, 5, 6};
    ASSERT_TRUE(unitHolds(original));

    // The sites 1 (row 0, column 0) and 6 (row 1, column 2); the unit keeps
    // the map column by column.
    select(*panel, {{0, 0}, {1, 2}});
    korr::FunctionDialog* dialog = openFunction(*panel);
    ASSERT_NE(dialog, nullptr) << "Function opened no dialog";
    EXPECT_EQ(dialog->GetTitle(), wxString(panel->composeTitle()) + ": Apply Function");
    EXPECT_EQ(dialog->script(), "v");
    // With this checked, the script is applied to the two selected sites alone; the other four
    // bytes must stay as they are.
    EXPECT_TRUE(dialog->applySelectionCheck()->GetValue());
    dialog->setScript(String("v * 2"));
    const int before = history.position();
    // A button event built by hand and processed at once, so the history can be checked right
    // after it without pumping events.
    wxCommandEvent apply(wxEVT_BUTTON, dialog->applyButton()->GetId());
    apply.SetEventObject(dialog->applyButton());
    dialog->applyButton()->GetEventHandler()->ProcessEvent(apply);
    EXPECT_EQ(history.position(), before + 1) << "one undo step";
    // With two rows stored column by column, a site's byte is column x 2 + row: (0, 0) is byte 0
    // and (1, 2) is byte 5. So 1 becomes 2 and 6 becomes 12.
    EXPECT_TRUE(unitHolds(Bytes{2, 2, 3, 4, 5, 12}));
    korr::IMetaObjectModel* model = panel->objectModel();
    // The mask leaves only the state code, so other flags in the value do not disturb the
    // comparison.
    EXPECT_EQ(model->getValueState(model->makeIndex(1, 2)) & korr::ValueState::CodeMask,
              korr::ValueState::Calculated);
    // Undone while the dialog is still open, which leaves it ready to apply the same script again.
    undo();
    EXPECT_TRUE(unitHolds(original));

    // OK applies once more and closes; the view keeps the script.
    dialog->accept();
    // Lets calls queued by the closing dialog run before the results are checked.
    korr::testing::runPendingCalls(2);
    // The doubling starts from the restored bytes, so the result is again 2 and 12, not 4 and 24.
    EXPECT_TRUE(unitHolds(Bytes{2, 2, 3, 4, 5, 12}));
    // The dialog has closed by now, so the script is read from the panel.
    EXPECT_EQ(panel->lastFunctionScript(), "v * 2");
    undo();
    EXPECT_TRUE(unitHolds(original));
}

TEST_F(MainFrameFunctionTest, Pictures)
{
    korr::registerCalibrationViews();
    const korr::EditorToolOpenersHook::Scope tools(
        korr::withEditingTools(korr::EditorToolOpenersHook::get()));
    ASSERT_TRUE(connectByToolBar());
    korr::MapGridPanel* panel = openMap();
    ASSERT_NE(panel, nullptr);
    // One selection serves all eight pictures, since no pass applies its script or changes the
    // map.
    select(*panel, {{0, 0}, {1, 2}});
    for (const bool advanced : {false, true})
        for (const int mode : {0, 1})
            for (const int scale : {100, 150}) {
                // Two forms, two themes and two scales each get their own file, for example
                // "advanced-dark-150".
                const std::string look = std::string(advanced ? "advanced-" : "simple-") +
                                         (mode ? "dark" : "light") + "-" + std::to_string(scale);
                SCOPED_TRACE(look);
                // Theme and scale are set before the dialog is opened, so it is built with them.
                korr::testing::ThemeScope theme(mode);
                korr::testing::DisplayScale display(scale);
                korr::FunctionDialog* dialog = openFunction(*panel);
                ASSERT_NE(dialog, nullptr);
                dialog->setScript(String("result = v * 1.05"));
                dialog->setAdvanced(advanced);
                // Moved to the screen's corner, because the picture is cut from the screen at the
                // dialog's position.
                dialog->Move(0, 0);
                korr::testing::settleUntil([&] { return !gw::layoutPending(dialog); });
                // GTK animates a check box's change for a moment.
                const auto shown =
                    std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
                // The condition looks only at the clock, so events keep being handled for half a
                // second and the animation can finish; a plain sleep would hold it up.
                korr::testing::settleUntil(
                    [&] { return std::chrono::steady_clock::now() >= shown; });
                korr::testing::settle(5, korr::testing::Round::Yield);
                const wxImage shot = gw::captureScreen(dialog->GetScreenRect());
                ASSERT_TRUE(shot.IsOk());
                shot.SaveFile(
                    korr::testing::screenshotPath("walk-function-dialog-" + look + ".png").string(),
                    wxBITMAP_TYPE_PNG);
                // Checks the labels in the same picture that was saved, against the dialog while
                // it is still open.
                korr::testing::expectLabelsRead(shot, dialog);
                // Closes without applying. The queued calls then run, so the next pass does not
                // pick up this dialog in its search.
                dialog->reject();
                korr::testing::runPendingCalls(2);
                // Forgets the script and the simple or advanced choice, so each pass begins from
                // the defaults.
                korr::FunctionDialog::resetRemembered();
            }
}

} // namespace mainframefunctiontest
