// The tool bar's Add tool and Lock Layout (All Tabs) beside it on a real main
// frame connected to the in-process simulator, clicked with real input: both
// are enabled exactly while views can be added (a calibration open and a
// work page current); the Add tool's arrow lists the add-view commands and
// the one chosen runs and becomes the tool's, which its button then runs
// again; a locked layout refuses them.
#include "app/frame/AppActions.h"
#include "app/frame/AppMainFrame.h"
#include "app/frame/MainDocumentPanel.h"
#include "app/frame/tests/walk/SimulatedFrameTest.h"
#include "app/graphs/CalibrationViews.h"
#include "app/grids/GridPanels.h"
#include "app/object_select/VdfObjectSelectDialog.h"
#include "app/workspace/Views.h"
#include "app/workspace/WorkPage.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/Menu.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <wx/app.h>
#include <wx/uiaction.h>

namespace mainframeaddtooltest {

using korr::String;
namespace gw = korr::gui::wx;

class MainFrameAddToolTest : public walkframe::SimulatedFrameTest
{
protected:
    void SetUp() override
    {
        korr::registerCalibrationViews();
        // The pop-up lists what it was given and, when the test says so,
        // the user picks that command in it.
        services.showPopUpMenu = [this](wxWindow&, wxMenu& menu, const wxPoint&) {
            listed.clear();
            for (wxMenuItem* item : menu.GetMenuItems())
                listed.push_back(item->GetId());
            if (pick) {
                wxCommandEvent click(wxEVT_MENU, pick->id());
                frame->ProcessWindowEvent(click);
            }
        };
        SimulatedFrameTest::SetUp();
    }
    gw::Action* command(const char* id) { return frame->actions()->find(id); }
    // The state the user sees: the tool's, and the menu item's when there
    // is one.
    bool shownEnabled(const char* id)
    {
        wxTheApp->ProcessIdle();
        gw::Action* action = command(id);
        wxAuiToolBar* bar = frame->toolBar();
        wxMenuItem* item = frame->GetMenuBar()->FindItem(action->id());
        if (!bar->FindTool(action->id()))
            return item && item->IsEnabled();
        const bool tool = bar->GetToolEnabled(action->id());
        EXPECT_TRUE(!item || item->IsEnabled() == tool) << id;
        return tool;
    }
    // A real click on the tool: its button part, or its drop-down arrow at
    // the right end.
    void clickTool(const char* id, bool arrow)
    {
        wxAuiToolBar* bar = frame->toolBar();
        const wxRect rect = bar->GetToolRect(command(id)->id());
        const wxPoint at(arrow ? rect.GetRight() - 3 : rect.x + rect.width / 3,
                         rect.y + rect.height / 2);
        frame->Raise();
        korr::testing::settle(2);
        wxUIActionSimulator simulator;
        simulator.MouseMove(bar->ClientToScreen(at));
        korr::testing::settle(1);
        simulator.MouseClick();
        korr::testing::settle(3, korr::testing::Round::YieldPendingIdle);
        const wxSize screen = wxGetDisplaySize();
        simulator.MouseMove(screen.x - 1, screen.y - 1);
        korr::testing::settle(1);
    }
    // The docked windows of the page.
    static int docked(txcore::WorkPage& page) { return int(page.windows().size()); }

    std::vector<int> listed;
    gw::Action* pick = nullptr;
};

TEST_F(MainFrameAddToolTest, EnabledWhileViewsCanBeAddedAndTheChosenCommandIsKept)
{
    frame->SetSize(wxRect(0, 0, 1200, 700));
    EXPECT_FALSE(shownEnabled("actions/lock"));
    EXPECT_FALSE(shownEnabled("actions/addDropdown"));
    ASSERT_TRUE(connectByToolBar());
    txcore::MainDocumentPanel* documents = frame->documentPanel();
    ASSERT_NE(documents->addWorkPage(String("Added")), nullptr);
    documents->selectPage(documents->findPage(korr::Variant(String("Added"))));
    korr::testing::pumpEvents();
    auto* page = dynamic_cast<txcore::WorkPage*>(documents->currentWorkPage());
    ASSERT_NE(page, nullptr);
    // The add commands, the Add tool and the lock beside it, all alike.
    EXPECT_TRUE(korr::testing::pumpUntil([&] { return shownEnabled("actions/addMapGrid"); }));
    EXPECT_TRUE(shownEnabled("actions/lock"));
    EXPECT_TRUE(shownEnabled("actions/addDropdown"));
    // A view kind this program does not hold: its command has no handler,
    // and its menu item stays disabled with the rest enabled.
    EXPECT_FALSE(shownEnabled("actions/addScope"));

    // The arrow: the add-view commands in the tool's order; the one picked
    // adds its view and becomes the tool's.
    pick = command("actions/addOptions");
    clickTool("actions/addDropdown", true);
    std::vector<int> expected;
    for (const char* id : {"addOptionsFull",
                           "addOptions",
                           "addChannelList",
                           "addBarGauge",
                           "addNumberGauge",
                           "addScope",
                           "addTacho",
                           "addImage",
                           "addNotes",
                           "addTableGraph",
                           "addTableGrid",
                           "addMapGraph",
                           "addMapGrid",
                           "addMapSlice",
                           "addMapSiteTarget",
                           "addLogMapController",
                           "addLogMapGraph",
                           "addLogMapGrid",
                           "addLogMapSlice",
                           "addLogMapSiteTarget",
                           "addLogMapTargetGraph",
                           "addLogMapTargetGrid",
                           "addLogMapTargetSlice"})
        expected.push_back(command((std::string("actions/") + id).c_str())->id());
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(docked(*page), 1);
    EXPECT_EQ(frame->actions()->addDropdownCommand(), pick);
    EXPECT_EQ(command("actions/addDropdown")->label(), pick->label());

    // The button part runs the kept command without the list.
    pick = nullptr;
    listed.clear();
    clickTool("actions/addDropdown", false);
    EXPECT_TRUE(listed.empty());
    EXPECT_EQ(docked(*page), 2);

    // Lock Layout (All Tabs): checked, and the layout takes no more views.
    clickTool("actions/lock", false);
    EXPECT_TRUE(command("actions/lock")->isChecked());
    EXPECT_TRUE(page->isLocked());
    clickTool("actions/addDropdown", false);
    EXPECT_EQ(docked(*page), 2);
    clickTool("actions/lock", false);
    EXPECT_FALSE(command("actions/lock")->isChecked());
    clickTool("actions/addDropdown", false);
    EXPECT_EQ(docked(*page), 3);
}

TEST_F(MainFrameAddToolTest, AFreshStartsButtonAddsAMapGraphOfThePickedMap)
{
    frame->SetSize(wxRect(0, 0, 1200, 700));
    ASSERT_TRUE(connectByToolBar());
    txcore::MainDocumentPanel* documents = frame->documentPanel();
    ASSERT_NE(documents->addWorkPage(String("Added")), nullptr);
    documents->selectPage(documents->findPage(korr::Variant(String("Added"))));
    korr::testing::pumpEvents();
    auto* page = dynamic_cast<txcore::WorkPage*>(documents->currentWorkPage());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(korr::testing::pumpUntil([&] { return shownEnabled("actions/addDropdown"); }));
    // The maps are asked for; the user picks the unit's one.
    vellora::MetaObject* fuel = frame->session()->vdf()->findItem(String("fuel"));
    ASSERT_NE(fuel, nullptr);
    std::vector<std::string> asked;
    runner.emplace([&](wxDialog& dialog) {
        asked.push_back(dialog.GetTitle().ToStdString());
        if (auto* select = dynamic_cast<korr::VdfObjectSelectDialog*>(&dialog))
            select->selectObject(fuel);
        return int(wxID_OK);
    });
    clickTool("actions/addDropdown", false);
    EXPECT_TRUE(listed.empty()) << "no list";
    EXPECT_EQ(asked, std::vector<std::string>{"Pick Map(s)"});
    EXPECT_EQ(docked(*page), 1);
    EXPECT_NE(txcore::Views::findView(txcore::Views::graphClass(fuel), fuel, page), nullptr)
        << "the picked map has no graph on the page";
    EXPECT_EQ(frame->actions()->addDropdownCommand(), command("actions/addMapGraph"));
}

} // namespace mainframeaddtooltest
