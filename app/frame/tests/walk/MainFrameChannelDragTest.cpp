// The channel list on a real main frame connected to the in-process
// simulator: the frame's limits command (Alt-L) opens the limits dialog for
// the selected channel and sets its alarm range, and the selected channel
// dragged onto the PC logging page joins the page's channel list once.
#include "app/docking/PlacedDockArea.h"
#include "app/docking/model/DockedWindow.h"
#include "app/frame/AppActions.h"
#include "app/frame/AppMainFrame.h"
#include "app/frame/MainDocumentPanel.h"
#include "app/frame/MainMenus.h"
#include "app/frame/tests/walk/SimulatedFrameTest.h"
#include "app/graphs/CalibrationViews.h"
#include "app/item_lists/LimitsDialog.h"
#include "app/item_lists/ParameterGridModel.h"
#include "app/item_lists/ParameterGridPanel.h"
#include "app/logging/windows/PCLoggingPanel.h"
#include "app/session/Session.h"
#include "app/views/AppView.h"
#include "app/views/IWorkPage.h"
#include "core/foundation/values/Variant.h"
#include "core/models/model/ModelSelection.h"
#include "ecu/definition/Vdf.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/DragEventHandler.h"
#include "gui/widgets/Menu.h"
#include "gui/windows/ModalLoop.h"
#include "platform/clock/Clock.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <optional>
#include <vector>
#include <wx/app.h>

namespace mainframechanneldragtest {

using korr::String;
namespace gw = korr::gui::wx;

using walkframe::findWindow;

// Searches depth first and returns the first match, or null when neither the menu nor a submenu
// below it has the label. GetItemLabel gives the whole text, with mnemonic ampersands and the tab
// and shortcut, so the label passed in must be spelled out the same way: "Name\tAlt+L" matches,
// "Name" alone does not.
wxMenuItem* findItem(wxMenu& menu, const std::string& label)
{
    for (wxMenuItem* item : menu.GetMenuItems()) {
        if (item->GetItemLabel().ToStdString() == label)
            return item;
        if (wxMenu* sub = item->GetSubMenu())
            if (wxMenuItem* inner = findItem(*sub, label))
                return inner;
    }
    return nullptr;
}

class MainFrameChannelDragTest : public walkframe::SimulatedFrameTest
{
protected:
    void SetUp() override
    {
        // Registered ahead of the base set-up, so the views are already known when that runs.
        korr::registerCalibrationViews();
        SimulatedFrameTest::SetUp();
    }
    // Adds a work page, brings it to the front and sends the channels menu the same event a click
    // on its item would send. Returns the first channel list found under the frame, or null when
    // the page is refused or no list appears, so callers must check the result before using it.
    txcore::ParameterGridPanel* openList()
    {
        txcore::MainDocumentPanel* documents = frame->documentPanel();
        if (!documents->addWorkPage(String("Channel drag walk")))
            return nullptr;
        documents->selectPage(documents->findPage(korr::Variant(String("Channel drag walk"))));
        frame->menus().channels->SendEvent(frame->actions()->find("actions/addChannelList")->id());
        korr::testing::pumpEvents();
        return findWindow<txcore::ParameterGridPanel>(frame);
    }
};

TEST_F(MainFrameChannelDragTest, AltLSetsTheLimitsAndADragFillsPcLogging)
{
    ASSERT_TRUE(connectByToolBar());
    vellora::MetaObject* rpm = frame->session()->vdf()->findItem(String("RPM"));
    ASSERT_NE(rpm, nullptr);
    txcore::ParameterGridPanel* channels = openList();
    ASSERT_NE(channels, nullptr);
    channels->addObject(rpm);
    korr::ModelSelection row;
    // A range whose two corners are the same index selects one cell, in row 0, where the channel
    // just added stands.
    row.selectRange(korr::ModelIndex(0, 0), korr::ModelIndex(0, 0));
    channels->grid()->setSelection(row);
    channels->grid()->SetFocus();
    // The wait's own result is dropped: if the list never becomes the active view, the assertion
    // after it stops the test before the command is sent.
    korr::testing::pumpUntil([&] { return txcore::AppView::activeView() == channels; });
    ASSERT_EQ(txcore::AppView::activeView(), channels);

    // The list's limits item is the frame's command with its key.
    gw::Action* limits = frame->actions()->find("actions/context/setLimits");
    ASSERT_NE(limits, nullptr);
    EXPECT_EQ(limits->shortcutText(), String("Alt+L"));
    gw::MenuPopup menu;
    channels->addContextMenuItems(menu, txcore::MenuStyle::View, nullptr);
    EXPECT_NE(
        findItem(menu,
                 (limits->plainLabel() + String("\t") + limits->shortcutText()).toStdString()),
        nullptr);

    // Counts the dialogs, since a command that opened none would otherwise show only as a missing
    // range. The inner block ends the runner's scope, so it answers no dialog raised later in the
    // test. A dialog of another type makes the reference cast throw instead of being accepted.
    int shown = 0;
    {
        const gw::ModalRunnerHook::Scope runner([&](wxDialog& dialog) {
            ++shown;
            korr::LimitRange range;
            range.lowerEnabled = range.upperEnabled = true;
            range.lower = vellora::Var::ofDouble(500);
            range.upper = vellora::Var::ofDouble(6500);
            dynamic_cast<korr::LimitsDialog&>(dialog).setAlarmRange(range);
            return int(korr::LimitsDialog::kOkId);
        });
        // Sent to the frame as a menu event carrying the action's id; no key press is simulated,
        // so the shortcut itself is checked only as text above.
        wxCommandEvent command(wxEVT_MENU, limits->id());
        command.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(command);
        korr::testing::pumpEvents();
    }
    EXPECT_EQ(shown, 1);
    const korr::ParamEntry* entry = channels->entryAtRow(0);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->alarmRange.lowerEnabled && entry->alarmRange.upperEnabled);
    EXPECT_DOUBLE_EQ(entry->alarmRange.upper.toDouble(), 6500);

    // Dragged onto the PC logging page, twice: listed once.
    txcore::PCLoggingPanel* logging = frame->showPcLogging(false);
    ASSERT_NE(logging, nullptr);
    korr::platform::PinnedTick tick;
    tick.set(1000);
    wxWindow* top = wxTheApp->GetTopWindow();
    ASSERT_NE(top, nullptr);
    // Whatever the pointer position, the window found is the logging page, so the drop does not
    // depend on where the page lies on screen or what covers it.
    const gw::DragEventHandler::WindowFinderHook::Scope finder(
        [logging](const wxPoint&) -> wxWindow* { return logging; });
    for (int round = 0; round < 2; ++round) {
        // The pinned clock fixes the time between the start of a drag and its moves: round 0
        // starts at 1000 and moves at 1400, round 1 at 2000 and 2400.
        tick.set(1000 + 1000 * round);
        ASSERT_TRUE(channels->beginRowDrag(1, top->ClientToScreen(wxPoint(10, 10))));
        tick.set(1400 + 1000 * round);
        // The drag began at (10, 10) in the top window's client area and these events all lie at
        // (60, 60), 50 pixels away on both axes.
        for (const wxEventType type : {wxEVT_MOTION, wxEVT_MOTION, wxEVT_LEFT_UP}) {
            wxMouseEvent event(type);
            event.SetPosition(wxPoint(60, 60));
            event.SetEventObject(top);
            top->GetEventHandler()->ProcessEvent(event);
        }
        // The release has to end the drag, or round 1 would begin with round 0's handler still
        // installed.
        EXPECT_EQ(gw::DragEventHandler::instance().handler(), nullptr);
    }
    tick.release();
    // Counted by name, as the page may hold other channels: 2 would mean the second drop added a
    // duplicate, 0 that neither drop arrived.
    int listed = 0;
    for (int i = 0; i < logging->channelCount(); ++i)
        listed += logging->channelName(i) == String("RPM") ? 1 : 0;
    EXPECT_EQ(listed, 1);
}

// Dropped on free space of its page, the selection opens a new list there
// under the pointer; on a locked page nothing opens.
TEST_F(MainFrameChannelDragTest, ChannelsDroppedOnFreeSpaceOpenANewList)
{
    ASSERT_TRUE(connectByToolBar());
    vellora::MetaObject* rpm = frame->session()->vdf()->findItem(String("RPM"));
    ASSERT_NE(rpm, nullptr);
    txcore::ParameterGridPanel* channels = openList();
    ASSERT_NE(channels, nullptr);
    // Titled so that the new list's title can be compared with its source's further down.
    channels->setTitle(String("Engine"));
    channels->addObject(rpm);
    korr::ModelSelection row;
    row.selectRange(korr::ModelIndex(0, 0), korr::ModelIndex(0, 0));
    channels->grid()->setSelection(row);
    txcore::IWorkPage* page = nullptr;
    // Climbs from the list through its parents and stops at the first window that belongs to a
    // work page.
    for (wxWindow* w = channels; w && !page; w = w->GetParent())
        page = txcore::IWorkPage::fromWindow(w);
    ASSERT_NE(page, nullptr);
    auto* placed = dynamic_cast<txcore::PlacedDockArea*>(page->pageArea());
    ASSERT_NE(placed, nullptr);
    wxWindow* free = placed->hostWindow();
    // Gathers the page's lists afresh on each call, because a drop may change them.
    const auto lists = [&] {
        std::vector<txcore::ParameterGridPanel*> found;
        page->forEachView([&](wxWindow* view) {
            if (auto* list = dynamic_cast<txcore::ParameterGridPanel*>(view))
                found.push_back(list);
        });
        return found;
    };
    ASSERT_EQ(lists().size(), 1u);

    korr::platform::PinnedTick tick;
    const gw::DragEventHandler::WindowFinderHook::Scope finder(
        [free](const wxPoint&) -> wxWindow* { return free; });
    wxWindow* top = wxTheApp->GetTopWindow();
    // False means the list would not start a drag. Events are pumped before returning, so a list
    // created by the drop is there to be counted.
    const auto drag = [&](int round) {
        tick.set(1000 + 1000 * round);
        if (!channels->beginRowDrag(1, free->ClientToScreen(wxPoint(5, 5))))
            return false;
        tick.set(1400 + 1000 * round);
        for (const wxEventType type : {wxEVT_MOTION, wxEVT_MOTION, wxEVT_LEFT_UP}) {
            wxMouseEvent event(type);
            // The target is (30, 40) inside the free area, but the event goes to the top window,
            // so the point is converted through screen coordinates into that window's own.
            event.SetPosition(top->ScreenToClient(free->ClientToScreen(wxPoint(30, 40))));
            event.SetEventObject(top);
            top->GetEventHandler()->ProcessEvent(event);
        }
        korr::testing::pumpEvents();
        return true;
    };
    ASSERT_TRUE(drag(0));
    std::vector<txcore::ParameterGridPanel*> after = lists();
    ASSERT_EQ(after.size(), 2u) << "a new list on the page";
    // No order is assumed between the two lists: the one that is not the source is the new one.
    txcore::ParameterGridPanel* made = after[0] == channels ? after[1] : after[0];
    EXPECT_EQ(made->title(), String("Engine"));
    ASSERT_EQ(made->entryCount(), 1);
    EXPECT_EQ(made->channelObjectAt(0), rpm);
    ASSERT_NE(made->dockedWindow(), nullptr);
    // The new list's corner is the drop point itself, (30, 40), not shifted by the (5, 5) at which
    // the drag began.
    EXPECT_EQ(made->dockedWindow()->rect().x, 30);
    EXPECT_EQ(made->dockedWindow()->rect().y, 40);

    page->setLayoutLocked(true);
    page->applyLock();
    // The result is ignored on purpose: whether the drag fails to start or the drop is refused,
    // the count must stay at 2.
    drag(1);
    EXPECT_EQ(lists().size(), 2u) << "a locked page takes no new list";
    tick.release();
}

} // namespace mainframechanneldragtest
