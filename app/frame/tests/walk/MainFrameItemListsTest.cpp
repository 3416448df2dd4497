// The option and parameter lists on a real main frame connected to the
// in-process simulator: opened from the View menu, the list of all options
// and the user's list show the unit's option value, the channel list follows
// the unit's channel with its lowest and highest value as rows under it, and
// all three come back, live again, after their tab was written and read.
// Option names dropped on the list of all options open a new, docked
// selection list of them, and the state items of the list's menu show the
// keys of the frame's set-state commands. A selection list dragged onto its
// page docks a copy of itself there.
#include "app/docking/model/DockedWindow.h"
#include "app/docking/model/DockedWindowTarget.h"
#include "app/frame/AppActions.h"
#include "app/frame/AppMainFrame.h"
#include "app/frame/MainDocumentPanel.h"
#include "app/frame/MainMenus.h"
#include "app/frame/tests/walk/SimulatedFrameTest.h"
#include "app/graphs/CalibrationViews.h"
#include "app/item_lists/OptionFullGridModel.h"
#include "app/item_lists/OptionGridModel.h"
#include "app/item_lists/OptionGridPanels.h"
#include "app/item_lists/ParameterGridModel.h"
#include "app/item_lists/ParameterGridPanel.h"
#include "app/session/Session.h"
#include "app/views/IWorkPage.h"
#include "app/views/ViewRegistry.h"
#include "core/foundation/values/Variant.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Option.h"
#include "ecu/transactions/Ecu.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/DragEventHandler.h"
#include "gui/widgets/Menu.h"
#include "platform/clock/Clock.h"
#include "testing/TestSupport.h"

#include <chrono>
#include <gtest/gtest.h>
#include <wx/app.h>

namespace mainframeitemliststest {

using korr::String;

constexpr std::uint32_t kIdleAddress = simtest::kCalStart + 0xC0;

using walkframe::findWindow;

class MainFrameItemListsTest : public walkframe::SimulatedFrameTest
{
protected:
    // As start-up: the views are registered before the frame binds its add
    // commands.
    void SetUp() override
    {
        korr::registerCalibrationViews();
        SimulatedFrameTest::SetUp();
    }
    void addObjects(vellora::Parameter&, vellora::Parameter&) override
    {
        vellora::Option* idle = unit->createOption();
        idle->setName(String("IdleMode"));
        idle->setAddress(kIdleAddress, 1);
        pokes.emplace_back(kIdleAddress, simtest::Bytes{2});
    }
    void setRpm(std::uint16_t value)
    {
        simtest::pokeMemory(*front->running.load(), walkframe::kRpm,
                            {std::uint8_t(value), std::uint8_t(value >> 8)});
    }
    void run(korr::gui::wx::MenuPopup* menu, const char* action)
    {
        menu->SendEvent(frame->actions()->find(action)->id());
        korr::testing::pumpEvents();
    }
    template <class T>
    T* panel()
    {
        return findWindow<T>(frame);
    }
    template <class T>
    std::vector<T*> panels(wxWindow* under)
    {
        std::vector<T*> found;
        for (wxWindow* child : under->GetChildren()) {
            if (auto* list = dynamic_cast<T*>(child))
                found.push_back(list);
            for (T* inner : panels<T>(child))
                found.push_back(inner);
        }
        return found;
    }
    bool shows(txcore::VdfItemGridPanel& list, int row, int column, const char* text)
    {
        return korr::testing::pumpUntil(
            [&] {
                list.refreshIfDirty();
                return list.model()->text(list.model()->index(row, column), korr::DisplayRole) ==
                       String(text);
            },
            std::chrono::seconds(30));
    }
};

TEST_F(MainFrameItemListsTest, ListsShowLiveValuesAndSurviveTheirTab)
{
    // As start-up: the docked windows write their views through the registry.
    const txcore::WindowArchiverHook::Scope archiver(korr::archiveViewWindow);
    ASSERT_TRUE(connectByToolBar());
    txcore::Session* session = frame->session();
    vellora::MetaObject* rpm = session->vdf()->findItem(String("RPM"));
    vellora::MetaObject* idle = session->vdf()->findItem(String("IdleMode"));
    ASSERT_NE(rpm, nullptr);
    ASSERT_NE(idle, nullptr);
    txcore::MainDocumentPanel* documents = frame->documentPanel();
    ASSERT_NE(documents->addWorkPage(String("Lists")), nullptr);
    documents->selectPage(documents->findPage(korr::Variant(String("Lists"))));

    // View > Options > Add Option Full List.
    run(frame->menus().options, "actions/addOptionsFull");
    auto* all = panel<txcore::OptionsFullGridPanel>();
    ASSERT_NE(all, nullptr) << "the full list opened no view";
    ASSERT_EQ(all->optionModel()->itemCount(), 1);
    EXPECT_EQ(all->optionModel()->itemAt(0), idle);
    EXPECT_EQ(all->optionModel()->liveCount(), 1) << "on line: the option is watched";
    EXPECT_TRUE(shows(*all, 0, 1, "2"));

    run(frame->menus().options, "actions/addOptions");
    auto* own = panel<txcore::OptionSelectGridPanel>();
    ASSERT_NE(own, nullptr) << "the selection list opened no view";
    own->addOption(idle);
    EXPECT_EQ(own->optionModel()->liveCount(), 1);
    EXPECT_TRUE(shows(*own, 0, 1, "2"));

    // View > Channels > Add Channel List, with the minimum and maximum rows.
    run(frame->menus().channels, "actions/addChannelList");
    auto* channels = panel<txcore::ParameterGridPanel>();
    ASSERT_NE(channels, nullptr) << "the channel list opened no view";
    txcore::ParameterGridModel* model = channels->parameterModel();
    model->setItemAt(0, rpm);
    model->setExpandable(true);
    channels->grid()->expandAll(true);
    setRpm(1500);
    EXPECT_TRUE(shows(*channels, 0, 1, "1500"));
    setRpm(4000);
    EXPECT_TRUE(shows(*channels, 0, 1, "4000"));
    setRpm(2500);
    EXPECT_TRUE(shows(*channels, 0, 1, "2500"));
    EXPECT_EQ(model->text(model->index(0, 3), korr::DisplayRole), String("1500"));
    EXPECT_EQ(model->text(model->index(0, 4), korr::DisplayRole), String("4000"));
    const korr::ModelIndex row = model->index(0, 0);
    EXPECT_EQ(model->text(model->index(0, 0, row), korr::DisplayRole), String("minimum"));
    EXPECT_EQ(model->text(model->index(1, 1, row), korr::DisplayRole), String("4000"));
    // The row, its minimum and maximum rows, and the empty row to add items
    // of an unlocked list.
    ASSERT_TRUE(model->addRowShown());
    ASSERT_EQ(channels->grid()->model()->rowCount(), 4) << "minimum and maximum rows shown";

    // The tab written, closed and read back: the lists return, live again.
    const String tab = frame->currentTabLayoutText();
    ASSERT_FALSE(tab.empty());
    EXPECT_NE(tab.find(String("OptionsGridPanel")), String::npos);
    documents->closePage(documents->findPage(korr::Variant(String("Lists"))));
    korr::testing::pumpUntil([&] {
        wxTheApp->ProcessIdle();
        return panel<txcore::ParameterGridPanel>() == nullptr;
    });
    ASSERT_EQ(panel<txcore::ParameterGridPanel>(), nullptr);
    ASSERT_TRUE(frame->addLayoutText(tab));
    documents->selectPage(documents->findPage(korr::Variant(String("Lists"))));
    korr::testing::pumpUntil([&] {
        wxTheApp->ProcessIdle();
        return panel<txcore::ParameterGridPanel>() != nullptr;
    });
    all = panel<txcore::OptionsFullGridPanel>();
    own = panel<txcore::OptionSelectGridPanel>();
    channels = panel<txcore::ParameterGridPanel>();
    ASSERT_NE(all, nullptr);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(channels, nullptr);
    EXPECT_TRUE(shows(*all, 0, 1, "2"));
    ASSERT_EQ(own->optionModel()->itemCount(), 1);
    EXPECT_EQ(own->optionModel()->itemAt(0), idle);
    EXPECT_TRUE(shows(*own, 0, 1, "2"));
    model = channels->parameterModel();
    ASSERT_EQ(model->itemCount(), 1);
    EXPECT_EQ(model->itemAt(0), rpm);
    EXPECT_TRUE(model->expandable());
    setRpm(3300);
    EXPECT_TRUE(shows(*channels, 0, 1, "3300"));
    setRpm(900);
    EXPECT_TRUE(shows(*channels, 0, 1, "900"));
    EXPECT_EQ(model->text(model->index(0, 3), korr::DisplayRole), String("900"));
}

// A list open while the unit is connected again: on line, while the image
// does not yet hold what the unit holds, its Value cells stay empty; the
// connect's synchronise is followed by a change the list is told of, so the
// grid lays itself out again once the cells have the unit's value to show.
TEST_F(MainFrameItemListsTest, ValuesHiddenUntilTheSynchroniseFillInAfterIt)
{
    ASSERT_TRUE(connectByToolBar());
    txcore::MainDocumentPanel* documents = frame->documentPanel();
    ASSERT_NE(documents->addWorkPage(String("Again")), nullptr);
    documents->selectPage(documents->findPage(korr::Variant(String("Again"))));
    run(frame->menus().options, "actions/addOptionsFull");
    auto* all = panel<txcore::OptionsFullGridPanel>();
    ASSERT_NE(all, nullptr);
    EXPECT_TRUE(shows(*all, 0, 1, "2"));
    {
        korr::gui::wx::Action* action = frame->actions()->find("actions/disconnect");
        ASSERT_NE(action, nullptr);
        wxCommandEvent click(wxEVT_TOOL, action->id());
        click.SetEventObject(frame->toolBar());
        frame->toolBar()->ProcessWindowEvent(click);
    }
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return !frame->session()->isConnected(); },
                                         std::chrono::seconds(30)));
    vellora::Ecu* ecu = frame->ecu();
    ASSERT_NE(ecu, nullptr);
    // The connection state each time the ECU tells its lists to lay out.
    std::vector<int> told;
    const auto note = [&] { told.push_back(ecu->connectionState()); };
    struct Connections
    {
        std::vector<korr::SignalConnectionTemporary> held;
        ~Connections()
        {
            for (korr::SignalConnectionTemporary& c : held)
                c.disconnect();
        }
    } connections;
    connections.held.push_back(ecu->ecuChanged.connect(note));
    connections.held.push_back(ecu->calibrationReset.connect(note));
    ASSERT_TRUE(connectByToolBar());
    ASSERT_EQ(ecu->connectionState(), 2);
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back(), 2) << "the last layout the lists are told of follows the synchronise";
    ASSERT_EQ(all->optionModel()->itemCount(), 1);
    EXPECT_TRUE(shows(*all, 0, 1, "2"));
    // On line but not synchronised (a connect's first state) the value
    // waits: the cell is empty.
    ecu->setSynchronised(false);
    EXPECT_EQ(all->model()->text(all->model()->index(0, 1), korr::DisplayRole), String());
    ecu->setSynchronised(true);
}

} // namespace mainframeitemliststest

namespace mainframeitemliststest {

// The labels (with their keys) of the submenu of that label.
std::vector<std::string> subMenuLabels(wxMenu& menu, const char* label)
{
    std::vector<std::string> labels;
    for (wxMenuItem* item : menu.GetMenuItems())
        if (wxMenu* sub = item->GetSubMenu(); sub && item->GetItemLabel() == label)
            for (wxMenuItem* inner : sub->GetMenuItems())
                labels.push_back(inner->GetItemLabel().ToStdString());
    return labels;
}

TEST_F(MainFrameItemListsTest, DropOnTheFullListOpensASelectionList)
{
    ASSERT_TRUE(connectByToolBar());
    txcore::Session* session = frame->session();
    vellora::MetaObject* idle = session->vdf()->findItem(String("IdleMode"));
    ASSERT_NE(idle, nullptr);
    txcore::MainDocumentPanel* documents = frame->documentPanel();
    ASSERT_NE(documents->addWorkPage(String("Drops")), nullptr);
    documents->selectPage(documents->findPage(korr::Variant(String("Drops"))));
    run(frame->menus().options, "actions/addOptionsFull");
    auto* all = panel<txcore::OptionsFullGridPanel>();
    ASSERT_NE(all, nullptr);
    ASSERT_EQ(panel<txcore::OptionSelectGridPanel>(), nullptr);

    // The list's own rows are not taken back; other lists' names are.
    const wxDataFormat format(wxString::FromUTF8(txcore::kOptionListDragFormat));
    EXPECT_EQ(all->dragOverResult(wxDataFormat(wxDF_TEXT)), wxDragNone);
    EXPECT_EQ(all->dragOverResult(format), wxDragCopy);
    // Names that are no option make nothing.
    EXPECT_EQ(all->openSelectionList({String("RPM"), String("NoSuchOption")}), nullptr);
    EXPECT_EQ(panel<txcore::OptionSelectGridPanel>(), nullptr);

    txcore::OptionSelectGridPanel* opened =
        all->openSelectionList({String("RPM"), String("IdleMode")});
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(panel<txcore::OptionSelectGridPanel>(), opened);
    ASSERT_EQ(opened->optionModel()->itemCount(), 1) << "the channel is no option";
    EXPECT_EQ(opened->optionModel()->itemAt(0), idle);
    txcore::DockedWindow* docked = opened->dockedWindow();
    ASSERT_NE(docked, nullptr) << "the new list is docked on the page";
    EXPECT_EQ(docked->title(), String("Option Selection List"));
    EXPECT_EQ(opened->optionModel()->liveCount(), 1) << "on line: the option is watched";
    EXPECT_TRUE(shows(*opened, 0, 1, "2"));

    // The state items show the keys the user gave the frame's commands.
    korr::gui::wx::Action* calculated =
        frame->actions()->find("actions/context/setStateCalculated");
    ASSERT_NE(calculated, nullptr);
    calculated->setShortcut(wxACCEL_CTRL | wxACCEL_SHIFT, 'K');
    const String key = calculated->shortcutText();
    ASSERT_FALSE(key.empty());
    for (txcore::VdfItemGridPanel* list : {static_cast<txcore::VdfItemGridPanel*>(all),
                                           static_cast<txcore::VdfItemGridPanel*>(opened)}) {
        korr::gui::wx::MenuPopup menu;
        list->addContextMenuItems(menu, txcore::MenuStyle::View, nullptr);
        const std::vector<std::string> states = subMenuLabels(menu, "Se&t State");
        ASSERT_EQ(states.size(), 6u);
        EXPECT_EQ(states[3], "Ca&lculated\t" + key.toStdString());
        EXPECT_EQ(states[0], "&Unchanged") << "a command without a key: the label alone";
    }
}

TEST_F(MainFrameItemListsTest, DraggedSelectionListDocksACopyOnItsPage)
{
    ASSERT_TRUE(connectByToolBar());
    txcore::Session* session = frame->session();
    vellora::MetaObject* idle = session->vdf()->findItem(String("IdleMode"));
    ASSERT_NE(idle, nullptr);
    txcore::MainDocumentPanel* documents = frame->documentPanel();
    txcore::IWorkPage* page = documents->addWorkPage(String("Copies"));
    ASSERT_NE(page, nullptr);
    documents->selectPage(documents->findPage(korr::Variant(String("Copies"))));
    run(frame->menus().options, "actions/addOptionsFull");
    auto* all = panel<txcore::OptionsFullGridPanel>();
    ASSERT_NE(all, nullptr);
    txcore::OptionSelectGridPanel* original = all->openSelectionList({String("IdleMode")});
    ASSERT_NE(original, nullptr);
    original->setTitle(String("Idle Options"));
    original->addOption(idle);
    ASSERT_EQ(original->optionModel()->itemCount(), 2);
    korr::testing::pumpEvents();
    ASSERT_EQ(panels<txcore::OptionSelectGridPanel>(page->pageWindow()).size(), 1u);

    // The drag tracking follows synthetic mouse events on the frame, which
    // holds the tracker; the clock stands past the drag's start delay.
    wxWindow* host = page->pageWindow();
    const wxSize client = host->GetClientSize();
    auto send = [&](wxEventType type, const wxPoint& onPage) {
        wxMouseEvent event(type);
        event.SetPosition(frame->ScreenToClient(host->ClientToScreen(onPage)));
        event.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(event);
    };
    auto drag = [&](bool cancelled) {
        auto& driver = korr::gui::wx::DragEventHandler::instance();
        korr::platform::PinnedTick tick;
        wxTheApp->SetTopWindow(frame);
        tick.set(1000);
        EXPECT_TRUE(original->beginCopyDrag(1, host->ClientToScreen(wxPoint(10, 10))));
        tick.set(1300);
        const wxPoint drop(client.x * 3 / 4, client.y * 3 / 4);
        send(wxEVT_MOTION, wxPoint(40, 40));
        send(wxEVT_MOTION, drop);
        if (cancelled)
            driver.end(true);
        else
            send(wxEVT_LEFT_UP, drop);
        korr::testing::runPendingCalls();
        korr::testing::pumpEvents();
        return driver.handler() == nullptr;
    };

    ASSERT_TRUE(drag(true));
    // A cancelled drag docks nothing.
    ASSERT_EQ(panels<txcore::OptionSelectGridPanel>(page->pageWindow()).size(), 1u);

    // The drag carries the selected row only.
    korr::ModelSelection second;
    second.selectRange(korr::ModelIndex(1, 0), korr::ModelIndex(1, 0));
    original->grid()->setRootSelection(second);
    ASSERT_TRUE(drag(false));
    const auto lists = panels<txcore::OptionSelectGridPanel>(page->pageWindow());
    ASSERT_EQ(lists.size(), 2u);
    txcore::OptionSelectGridPanel* copy = lists[0] == original ? lists[1] : lists[0];
    EXPECT_EQ(copy->title(), String("Idle Options"));
    ASSERT_EQ(copy->optionModel()->itemCount(), 1);
    EXPECT_EQ(copy->optionModel()->itemAt(0), idle);
    txcore::DockedWindow* docked = copy->dockedWindow();
    ASSERT_NE(docked, nullptr) << "the copy is docked on the page";
    EXPECT_NE(docked, original->dockedWindow());
    EXPECT_EQ(copy->optionModel()->liveCount(), 1) << "on line: the copy watches its option";
    EXPECT_TRUE(shows(*copy, 0, 1, "2"));
    EXPECT_EQ(original->optionModel()->itemCount(), 2) << "the dragged list keeps its rows";

    // One drop asks once: a second request during the same drag makes none.
    txcore::DockComponentList again;
    original->appendDraggedComponents(page->pageArea(), false, again);
    EXPECT_TRUE(again.empty());
    EXPECT_EQ(korr::gui::wx::DragEventHandler::instance().handler(), nullptr);
}

} // namespace mainframeitemliststest
