// The channel list on a real main frame connected to the in-process
// simulator: opened from the View menu it follows the unit's channel with
// its lowest and highest value, its "Add to PC Logging" item fills the PC
// logging page's channel list (a channel listed there already once), and
// pictures of the list with bars, ticks and the minimum and maximum rows,
// light and dark, 100 % and 150 %.
#include "app/frame/AppActions.h"
#include "app/frame/AppMainFrame.h"
#include "app/frame/MainDocumentPanel.h"
#include "app/frame/MainMenus.h"
#include "app/frame/tests/walk/SimulatedFrameTest.h"
#include "app/graphs/CalibrationViews.h"
#include "app/item_lists/ParameterGridModel.h"
#include "app/item_lists/ParameterGridPanel.h"
#include "app/logging/windows/PCLoggingPanel.h"
#include "app/session/Session.h"
#include "core/foundation/values/Variant.h"
#include "ecu/definition/Vdf.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/Menu.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/TestSupport.h"

#include <chrono>
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/image.h>

namespace mainframechannellisttest {

using korr::String;
namespace gw = korr::gui::wx;

using walkframe::findWindow;

// Depth-first search: an item's own label is compared before its submenu is entered, so the first
// match in menu order wins. Null means that no level holds the label. GetItemLabelText drops
// mnemonics and accelerators, so pass the plain text.
wxMenuItem* findItem(wxMenu& menu, const std::string& label)
{
    for (wxMenuItem* item : menu.GetMenuItems()) {
        if (item->GetItemLabelText().ToStdString() == label)
            return item;
        if (wxMenu* sub = item->GetSubMenu())
            if (wxMenuItem* inner = findItem(*sub, label))
                return inner;
    }
    return nullptr;
}

class MainFrameChannelListTest : public walkframe::SimulatedFrameTest
{
protected:
    void SetUp() override
    {
        korr::registerCalibrationViews();
        SimulatedFrameTest::SetUp();
    }
    // Writes the word low byte first: 1200 is 0x04B0 and goes out as B0 04. The pointer in running
    // is dereferenced unchecked, so connect before calling this.
    void setRpm(std::uint16_t value)
    {
        simtest::pokeMemory(*front->running.load(), walkframe::kRpm,
                            {std::uint8_t(value), std::uint8_t(value >> 8)});
    }
    // Opens a channel list on a new page through View > Channels.
    txcore::ParameterGridPanel* openList()
    {
        txcore::MainDocumentPanel* documents = frame->documentPanel();
        // The page has to exist and be selected before the command is sent, so that the list opens
        // there. A page that cannot be added ends in null, which the caller's assertion catches.
        if (!documents->addWorkPage(String("Channels walk")))
            return nullptr;
        documents->selectPage(documents->findPage(korr::Variant(String("Channels walk"))));
        // Raises the menu's command event directly, with no menu open on the screen. The events
        // are pumped before the search so that the new panel can be found.
        frame->menus().channels->SendEvent(frame->actions()->find("actions/addChannelList")->id());
        korr::testing::pumpEvents();
        return findWindow<txcore::ParameterGridPanel>(frame);
    }
    // Polls the given column of row 0 for up to 30 seconds. Each try calls refreshIfDirty first,
    // so the comparison does not depend on the list having repainted by itself.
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
};

TEST_F(MainFrameChannelListTest, FollowsTheUnitAndHandsItsChannelsToPcLogging)
{
    ASSERT_TRUE(connectByToolBar());
    vellora::MetaObject* rpm = frame->session()->vdf()->findItem(String("RPM"));
    ASSERT_NE(rpm, nullptr);
    txcore::ParameterGridPanel* channels = openList();
    ASSERT_NE(channels, nullptr) << "the channel list opened no view";
    channels->addObject(rpm);
    txcore::ParameterGridModel* model = channels->parameterModel();
    // Written straight after the row is added, with no turn of the event loop between. A sample
    // below 1200 would stay as the lowest value and fail the check of column 3.
    setRpm(1200);
    EXPECT_TRUE(shows(*channels, 1, "1200"));
    setRpm(3600);
    EXPECT_TRUE(shows(*channels, 1, "3600"));
    // 2000 lies between the two values before it, so columns 3 and 4 pass only if they keep the
    // extremes 1200 and 3600 and not the current value. Each wait lets the list sample a value
    // before the next overwrites it.
    setRpm(2000);
    EXPECT_TRUE(shows(*channels, 1, "2000"));
    EXPECT_EQ(model->text(model->index(0, 3), korr::DisplayRole), String("1200"));
    EXPECT_EQ(model->text(model->index(0, 4), korr::DisplayRole), String("3600"));

    // Hidden, it polls nothing; shown again it follows the unit.
    channels->Show(false);
    // Checked with no events pumped since the hiding, so the requests have to be gone by the time
    // Show returns.
    EXPECT_EQ(model->requestCount(), 0);
    channels->Show(true);
    // A value not used before in this test, so a cell left from before the hiding cannot satisfy
    // the wait.
    setRpm(2400);
    EXPECT_TRUE(shows(*channels, 1, "2400"));

    // The list's menu item, through the frame's PC logging page.
    for (int round = 0; round < 2; ++round) {
        gw::MenuPopup menu;
        channels->addContextMenuItems(menu, txcore::MenuStyle::View, nullptr);
        // The cast gives null both for a missing item and for one of another type; the handler is
        // then called directly, without popping the menu up.
        auto* add = dynamic_cast<gw::MenuItem*>(findItem(menu, "Add to PC Logging"));
        ASSERT_NE(add, nullptr);
        add->handler();
        korr::testing::pumpEvents();
    }
    txcore::PCLoggingPanel* logging = frame->showPcLogging(false);
    ASSERT_NE(logging, nullptr);
    int listed = 0;
    // Counting tells the failures apart: 0 means the item added nothing, 2 that the second round
    // added a duplicate.
    for (int i = 0; i < logging->channelCount(); ++i)
        listed += logging->channelName(i) == String("RPM") ? 1 : 0;
    EXPECT_EQ(listed, 1) << "added once, the second time skipped";
}

TEST_F(MainFrameChannelListTest, Pictures)
{
    ASSERT_TRUE(connectByToolBar());
    vellora::MetaObject* rpm = frame->session()->vdf()->findItem(String("RPM"));
    ASSERT_NE(rpm, nullptr);
    for (const int mode : {0, 1})
        for (const int scale : {100, 150}) {
            const std::string look =
                std::string(mode ? "dark" : "light") + "-" + std::to_string(scale);
            SCOPED_TRACE(look);
            // Both scopes are set before the window is built, so it is created in this theme and
            // scale, and they end with the pass.
            korr::testing::ThemeScope theme(mode);
            korr::testing::DisplayScale display(scale);
            // Grows with the scale, from 520 x 170 to 780 x 255 at 150 %. The frame owns the
            // window and the window owns the list, so neither is deleted here.
            auto* window = new wxFrame(frame, wxID_ANY, "Channels", wxPoint(0, 0),
                                       wxSize(520 * scale / 100, 170 * scale / 100));
            auto* list = new txcore::ParameterGridPanel(window);
            list->setSession(frame->session());
            list->addObject(rpm);
            // The same channel again gives a second row, which can then have a view range of its
            // own.
            list->addObject(rpm);
            list->parameterModel()->setExpandable(true);
            window->Show();
            list->SetSize(window->GetClientSize());
            setRpm(1000);
            ASSERT_TRUE(shows(*list, 1, "1000"));
            setRpm(6000);
            ASSERT_TRUE(shows(*list, 1, "6000"));
            // Ends between the extremes, so value, minimum and maximum (3000, 1000, 6000) differ
            // in the picture.
            setRpm(3000);
            ASSERT_TRUE(shows(*list, 1, "3000"));
            // The second row between 0 and 8000 rpm, the first over the
            // channel's own range.
            korr::LimitRange range;
            // Both ends are switched on along with their values; 3000 then lies 37.5 % of the way
            // from 0 to 8000.
            range.lowerEnabled = range.upperEnabled = true;
            range.lower = vellora::Var::ofDouble(0);
            range.upper = vellora::Var::ofDouble(8000);
            list->parameterModel()->setViewRange(1, range);
            list->selectNone();
            list->expandAll(true);
            list->Layout();
            // The picture is taken after the pending layout is done; earlier it could catch rows
            // not yet at their final places.
            korr::testing::settleUntil([&] { return !gw::layoutPending(window); });
            korr::testing::settle();
            wxBitmap bitmap;
            gw::renderWindowToBitmap(list, bitmap, 24);
            ASSERT_TRUE(bitmap.IsOk());
            const wxImage shot = bitmap.ConvertToImage();
            shot.SaveFile(korr::testing::screenshotPath("channel-list-" + look + ".png").string(),
                          wxBITMAP_TYPE_PNG);
            window->Destroy();
            korr::testing::pumpEvents();
        }
}

} // namespace mainframechannellisttest
