// The hold mode on a real main frame connected to the in-process simulator:
// Tools > Hold Mode opens the "Hold Mode" quick keys; "Min / Low" starts
// holding afresh from the value read next and the channel list shows the
// held lowest value, "Reset Min/Max" starts it again, "Off / Normal" shows
// the value as read.
#include "app/calmodel/HoldMode.h"
#include "app/frame/AppActions.h"
#include "app/frame/AppMainFrame.h"
#include "app/frame/MainDocumentPanel.h"
#include "app/frame/MainMenus.h"
#include "app/frame/tests/walk/SimulatedFrameTest.h"
#include "app/graphs/CalibrationViews.h"
#include "app/item_lists/ParameterGridModel.h"
#include "app/item_lists/ParameterGridPanel.h"
#include "app/object_views/HoldModeDialog.h"
#include "app/session/Session.h"
#include "core/foundation/values/Variant.h"
#include "ecu/definition/Vdf.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/Menu.h"
#include "gui/windows/ModalLoop.h"
#include "testing/TestSupport.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <wx/menu.h>

namespace mainframeholdmodetest {

using korr::String;
namespace gw = korr::gui::wx;

using walkframe::findWindow;

class MainFrameHoldModeTest : public walkframe::SimulatedFrameTest
{
protected:
    void SetUp() override
    {
        korr::registerCalibrationViews();
        txcore::AppMainFrame::registerFrameDialogs();
        korr::HoldModeHandler::instance().setMode(korr::HoldMode::Off);
        SimulatedFrameTest::SetUp();
    }
    void TearDown() override
    {
        korr::HoldModeHandler::instance().setMode(korr::HoldMode::Off);
        SimulatedFrameTest::TearDown();
        txcore::AppMainFrame::registerDialog(txcore::cmd::holdMode, nullptr);
    }
    void setRpm(std::uint16_t value)
    {
        simtest::pokeMemory(*front->running.load(), walkframe::kRpm,
                            {std::uint8_t(value), std::uint8_t(value >> 8)});
    }
    bool shows(txcore::ParameterGridPanel& list, int column, const char* text)
    {
        return korr::testing::pumpUntil(
            [&] {
                list.refreshIfDirty();
                return list.model()->text(list.model()->index(0, column), korr::DisplayRole) ==
                       String(text);
            },
            std::chrono::seconds(30));
    }
    // Tools > Hold Mode, the row picked in the dialog as a click does; the
    // dialog's title.
    String pick(int row)
    {
        String title;
        int depth = 0;
        const gw::ModalRunnerHook::Scope runner([&](wxDialog& dialog) -> int {
            // The frame's modal call enters the dialog's own, which acts on
            // the picked row once it has closed.
            if (depth++ == 0) {
                const int answer = dialog.ShowModal();
                --depth;
                return answer;
            }
            title = dialog.GetTitle();
            if (auto* hold = dynamic_cast<korr::HoldModeDialog*>(&dialog))
                hold->choose(row);
            --depth;
            return dialog.GetReturnCode();
        });
        wxMenuBar* bar = frame->GetMenuBar();
        const int tools = bar ? bar->FindMenu("Tools") : wxNOT_FOUND;
        if (tools == wxNOT_FOUND) {
            ADD_FAILURE() << "no Tools menu";
            return title;
        }
        bar->GetMenu(size_t(tools))->SendEvent(frame->actions()->find("actions/holdMode")->id());
        korr::testing::pumpEvents();
        return title;
    }
};

TEST_F(MainFrameHoldModeTest, HoldsTheLowestValueFromThePickOnAndShowsTheValueAgainWhenOff)
{
    ASSERT_TRUE(connectByToolBar());
    vellora::MetaObject* rpm = frame->session()->vdf()->findItem(String("RPM"));
    ASSERT_NE(rpm, nullptr);
    txcore::MainDocumentPanel* documents = frame->documentPanel();
    ASSERT_TRUE(documents->addWorkPage(String("Hold walk")));
    documents->selectPage(documents->findPage(korr::Variant(String("Hold walk"))));
    frame->menus().channels->SendEvent(frame->actions()->find("actions/addChannelList")->id());
    korr::testing::pumpEvents();
    txcore::ParameterGridPanel* channels = findWindow<txcore::ParameterGridPanel>(frame);
    ASSERT_NE(channels, nullptr);
    channels->addObject(rpm);
    setRpm(1200);
    ASSERT_TRUE(shows(*channels, 1, "1200"));
    setRpm(3600);
    ASSERT_TRUE(shows(*channels, 1, "3600"));

    // Min / Low: the recorded extremes start again from the value read next.
    EXPECT_EQ(pick(1), String("Hold Mode"));
    EXPECT_EQ(korr::HoldModeHandler::instance().mode(), korr::HoldMode::Min);
    EXPECT_TRUE(shows(*channels, 3, "3600")) << "the minimum held from the pick on";
    setRpm(2000);
    EXPECT_TRUE(shows(*channels, 1, "2000"));
    setRpm(4000);
    EXPECT_TRUE(shows(*channels, 4, "4000")) << "the highest, read";
    EXPECT_TRUE(shows(*channels, 1, "2000")) << "the value column holds the lowest";

    // Reset Min/Max keeps the mode and holds from the value read next.
    EXPECT_EQ(pick(korr::HoldModeDialog::kResetRow), String("Hold Mode"));
    EXPECT_EQ(korr::HoldModeHandler::instance().mode(), korr::HoldMode::Min);
    EXPECT_TRUE(shows(*channels, 1, "4000"));
    EXPECT_TRUE(shows(*channels, 3, "4000"));
    EXPECT_TRUE(shows(*channels, 4, "4000"));

    // Off / Normal: the value as read.
    pick(0);
    EXPECT_EQ(korr::HoldModeHandler::instance().mode(), korr::HoldMode::Off);
    setRpm(3100);
    EXPECT_TRUE(shows(*channels, 1, "3100"));
}

} // namespace mainframeholdmodetest
