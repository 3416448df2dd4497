/*
 * Drives AppView's context menu and the commands behind it on live wx windows, with fakes for the
 * host, the pages and the session. The usual path is to place a view through placedView, let
 * addContextMenuItems fill a MenuPopup, read it with labels, trigger items with choose and look at
 * the docked window or the host for the effect. Dialogs and the pop-up itself are caught by hook
 * scopes, which must be alive when the view's call runs. TearDown drops the docking objects before
 * it destroys the frame that owns the windows.
 */
#include "app/docking/DockedWindowPanel.h"
#include "app/docking/model/DockedWindow.h"
#include "app/docking/model/DockedWindowChrome.h"
#include "app/docking/model/DockedWindowInfo.h"
#include "app/views/AppView.h"
#include "app/views/ViewContextMenu.h"
#include "app/views/testsupport/ViewTestSupport.h"
#include "core/foundation/ui/SmartColour.h"
#include "gui/graphics/testsupport/TestImages.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/Menu.h"
#include "gui/widgets/MessageControl.h"
#include "gui/widgets/TextEdit.h"
#include "gui/windows/CustomDialog.h"
#include "gui/windows/ModalLoop.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/weakref.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace txcore;
using namespace txcore::testing;
using korr::String;
using korr::gui::wx::MenuPopup;

namespace {

using AreaPtr = korr::RefCountedGuardedPtr<TestArea>;
using WindowPtr = korr::RefCountedGuardedPtr<DockedWindow>;

// The main frame's commands, each labelled with the last part of its help
// id; records what the properties command asked for.
class MenuHost : public FakeHost
{
public:
    // Makes a command on its first request and hands out the same one afterwards, so a menu item's
    // id can be compared with the stored command's. The map owns the commands, so the returned
    // pointers last as long as the host.
    korr::gui::wx::Action* commandByHelpId(std::string_view helpId) override
    {
        std::unique_ptr<korr::gui::wx::Action>& command = commands[std::string(helpId)];
        if (!command) {
            command = std::make_unique<korr::gui::wx::Action>();
            const std::string id(helpId);
            // "actions/context/rename" becomes "rename"; without a slash rfind gives npos, npos +
            // 1 is 0 and the whole id stays.
            command->setLabel(String::fromUtf8(id.substr(id.rfind('/') + 1)));
        }
        return command.get();
    }
    void showProperties(korr::IPropertyProvider* provider, bool focus) override
    {
        shownProperties = provider;
        focusedPanel = focus;
    }

    std::map<std::string, std::unique_ptr<korr::gui::wx::Action>> commands;
    korr::IPropertyProvider* shownProperties = nullptr;
    bool focusedPanel = false;
};

class EditView : public TestView
{
public:
    using TestView::TestView;
    void copy() override { ++copies; }
    void selectNone() override { ++selectNones; }
    int copies = 0;
    int selectNones = 0;
};

// The labels of a menu's items (submenus as "label>", their items indented
// by "  "), without the title and separators.
void collectLabels(wxMenu& menu, const std::string& indent, std::vector<std::string>& out)
{
    for (wxMenuItem* item : menu.GetMenuItems()) {
        // The cast requires every menu walked here, submenus included, to be a MenuPopup.
        if (item->IsSeparator() || item == static_cast<MenuPopup&>(menu).titleItem())
            continue;
        std::string label = indent + item->GetItemLabelText().ToStdString();
        if (wxMenu* sub = item->GetSubMenu()) {
            out.push_back(label + ">");
            collectLabels(*sub, indent + "  ", out);
        } else {
            out.push_back(label);
        }
    }
}

std::vector<std::string> labels(MenuPopup& menu)
{
    std::vector<std::string> out;
    collectLabels(menu, "", out);
    return out;
}

// Searches depth first and returns the first match, so a label found in two places gives the
// earlier one; null when there is none. Unlike collectLabels it does not pass over the title item,
// so the view's title would match too.
wxMenuItem* findItem(wxMenu& menu, const std::string& label)
{
    for (wxMenuItem* item : menu.GetMenuItems()) {
        if (item->GetItemLabelText().ToStdString() == label)
            return item;
        if (wxMenu* sub = item->GetSubMenu())
            if (wxMenuItem* found = findItem(*sub, label))
                return found;
    }
    return nullptr;
}

// Chooses the item as the menu's own command handling does.
void choose(MenuPopup& menu, const std::string& label)
{
    wxMenuItem* item = findItem(menu, label);
    // A fatal failure ends this helper only, and the calling test runs on.
    ASSERT_NE(item, nullptr) << label;
    EXPECT_TRUE(korr::gui::wx::runMenuItemHandler(menu, item->GetId())) << label;
}

// Gives each test a shown frame with two work pages: page receives the placed views, and otherPage
// serves where a test needs a page that is not the view's own.
class ViewContextMenu : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* name : {"info.png", "windows.png", "close.png", "tab.png", "camera.png"})
            images.add(name, 100, *wxBLUE);
        frame = new ServicesFrame(hostServices(host), "views", wxPoint(0, 0), wxSize(600, 400));
        page = new FakePage(frame);
        otherPage = new FakePage(frame);
        frame->Show();
    }
    void TearDown() override
    {
        // The area and the docked window were made on the page and its view, so they go first.
        // Destroy on a frame only queues it, and ProcessPendingEvents carries out the deletion
        // before the next test.
        docked.reset();
        area.reset();
        frame->Destroy();
        wxTheApp->ProcessPendingEvents();
    }

    // A view in a docked window (tab "Boost") of a placed area whose window
    // is the work page.
    template <class View = TestView>
    View* placedView()
    {
        auto* view = new View(page);
        area = AreaPtr(new TestArea(1, page, hooks));
        docked = WindowPtr(new DockedWindow(view, String("Boost"), korr::gui::wx::Icon()));
        area->setContent(docked.get());
        return view;
    }

    korr::testing::TestImages images;
    MenuHost host;
    // The hooks of the placed views' area.
    DockHooks hooks;
    wxFrame* frame = nullptr;
    FakePage* page = nullptr;
    FakePage* otherPage = nullptr;
    AreaPtr area;
    // A counted reference, so the docked window can still be read after a close has taken it out
    // of the area.
    WindowPtr docked;
};

TEST_F(ViewContextMenu, TheBaseItemsFollowThePageAndTheStyle)
{
    TestView* view = placedView();
    // A current page other than the view's window turns currentTabItems on. FakePage counts the
    // call but adds no items, which is why nothing is indented under Current Tab in the list.
    host.currentPage = otherPage;
    const std::vector<std::string> full = {
        "Window>",      "  Close",        "  Show Title Bar", "  Show Border", "  Select Window",
        "Current Tab>", "viewProperties", "rename",           "floatWindow",   "screenshot"};
    {
        MenuPopup menu;
        view->addContextMenuItems(menu, MenuStyle::View, nullptr);
        EXPECT_EQ(labels(menu), full);
        EXPECT_EQ(menu.titleItem()->GetItemLabelText(), "Boost");
        const std::pair<const char*, const char*> icons[] = {{"Window", "windows.png"},
                                                             {"Close", "close.png"},
                                                             {"Current Tab", "tab.png"},
                                                             {"screenshot", "camera.png"}};
        for (const auto& [label, icon] : icons) {
            auto* item = dynamic_cast<korr::gui::wx::MenuItem*>(findItem(menu, label));
            ASSERT_NE(item, nullptr) << label;
            EXPECT_EQ(item->icon().name(), String(icon)) << label;
        }
        // The current page, another one, adds its items into Current Tab.
        EXPECT_EQ(otherPage->contextItemCalls, 1);
    }
    {
        MenuPopup menu;
        view->addContextMenuItems(menu, MenuStyle::Full, nullptr);
        std::vector<std::string> expected = full;
        // Index 5 is the Current Tab entry, the one difference between the Full and the View
        // style.
        expected.erase(expected.begin() + 5);
        EXPECT_EQ(labels(menu), expected);
        // Still 1 from the first menu: without the submenu the current page is not asked.
        EXPECT_EQ(otherPage->contextItemCalls, 1);
    }
    {
        MenuPopup menu;
        view->addContextMenuItems(menu, MenuStyle::Reduced, nullptr);
        EXPECT_EQ(labels(menu), (std::vector<std::string>{"viewProperties", "floatWindow"}));
    }
    // No current page: an empty Current Tab submenu.
    host.currentPage = nullptr;
    MenuPopup menu;
    view->addContextMenuItems(menu, MenuStyle::View, nullptr);
    EXPECT_EQ(labels(menu), full);
    EXPECT_EQ(findItem(menu, "Current Tab")->GetSubMenu()->GetMenuItemCount(), 0u);
}

// A view that is itself a work page (a group panel holding views).
class PageView : public TestView, public IViewPage
{
public:
    using TestView::TestView;
    wxWindow* pageWindow() override { return this; }
    bool isLayoutLocked() override { return false; }
    korr::Signal<>& modified() override { return modifiedSignal; }
    // Counts without adding, so a call would show in itemCalls even with the submenu empty.
    void addContextItems(MenuPopup&, MenuStyle, wxContextMenuEvent*) override { ++itemCalls; }

    korr::Signal<> modifiedSignal;
    int itemCalls = 0;
};

TEST_F(ViewContextMenu, TheCurrentPageBeingTheViewLeavesCurrentTabEmpty)
{
    // The view sits on the fixture's page, so the Window submenu and Current Tab are there;
    // pageWindow answering the view itself then turns off the items alone.
    auto* view = placedView<PageView>();
    host.currentPage = view;
    MenuPopup menu;
    view->addContextMenuItems(menu, MenuStyle::View, nullptr);
    ASSERT_NE(findItem(menu, "Current Tab"), nullptr);
    EXPECT_EQ(findItem(menu, "Current Tab")->GetSubMenu()->GetMenuItemCount(), 0u);
    EXPECT_EQ(view->itemCalls, 0);
}

TEST_F(ViewContextMenu, AViewOffAnyPageHasNoWindowSubmenuAndNoRename)
{
    // A direct child of the frame has no work page among its ancestors, so onWorkPage and
    // insideWorkPage are both false and the Window submenu and rename drop out, even in the View
    // style.
    auto* loose = new TestView(frame);
    MenuPopup menu;
    loose->addContextMenuItems(menu, MenuStyle::View, nullptr);
    EXPECT_EQ(labels(menu),
              (std::vector<std::string>{"viewProperties", "floatWindow", "screenshot"}));
}

TEST_F(ViewContextMenu, TheWindowItemsActOnTheHost)
{
    TestView* view = placedView();
    // Read beforehand, so the checks below hold whatever a docked window starts with.
    const bool titleBar = docked->showTitleBar();
    const bool border = docked->showBorder();
    {
        MenuPopup menu;
        view->addContextMenuItems(menu, MenuStyle::View, nullptr);
        EXPECT_EQ(findItem(menu, "Show Title Bar")->IsChecked(), titleBar);
        EXPECT_EQ(findItem(menu, "Show Border")->IsChecked(), border);
        choose(menu, "Show Title Bar");
        choose(menu, "Show Border");
        choose(menu, "Select Window");
    }
    EXPECT_EQ(docked->showTitleBar(), !titleBar);
    EXPECT_EQ(docked->showBorder(), !border);
    EXPECT_TRUE(docked->isSelected());
    EXPECT_EQ(view->showsTitleBar(), !titleBar);

    // The properties command focuses the view and shows its properties.
    MenuPopup menu;
    view->addContextMenuItems(menu, MenuStyle::View, nullptr);
    choose(menu, "viewProperties");
    EXPECT_EQ(host.shownProperties, static_cast<korr::IPropertyProvider*>(view));
    EXPECT_TRUE(host.focusedPanel);

    // Without a host nothing happens and nothing is shown.
    auto* loose = new TestView(frame);
    EXPECT_FALSE(loose->showsTitleBar());
    EXPECT_FALSE(loose->showsBorder());
    loose->setShowTitleBar(true);
    loose->toggleFloating();
    loose->closeWindow();
    loose->selectWindow();
    EXPECT_FALSE(loose->showsTitleBar());
}

TEST_F(ViewContextMenu, AnItemChosenAfterTheViewWentDoesNothing)
{
    auto* view = new EditView(frame);
    auto menu = std::make_unique<MenuPopup>();
    view->addCopyMenu(*menu);
    view->addSelectNoneMenu(*menu);
    EXPECT_EQ(labels(*menu), (std::vector<std::string>{"editCopy", "selectNone"}));
    EXPECT_EQ(findItem(*menu, "editCopy")->GetId(), host.commands["actions/editCopy"]->id());
    choose(*menu, "editCopy");
    choose(*menu, "selectNone");
    EXPECT_EQ(view->copies, 1);
    EXPECT_EQ(view->selectNones, 1);
    // Built while the view still exists; both menus then outlive it.
    MenuPopup later;
    view->addContextMenuItems(later, MenuStyle::View, nullptr);
    view->Destroy();
    wxTheApp->ProcessPendingEvents();
    // choose still expects a handler to be found and run; what the handler must not do is reach
    // the deleted view. The counters went with the view, so the test passes by getting through.
    choose(*menu, "editCopy");
    choose(later, "floatWindow");
}

// One run of the rename dialog: the text put into it, the id it answers and the title the view has
// afterwards.
struct RenameCase
{
    const char* typed;
    int answer;
    const char* expected;
};

TEST_F(ViewContextMenu, RenameTrimsTheTextAndCancelKeepsTheTitle)
{
    TestView* view = placedView();
    // The order matters: the first case sets the title that the two others must leave in place.
    const RenameCase cases[] = {
        {"  Spark Advance \t", wxID_OK, "Spark Advance"},
        {"Ignored", wxID_CANCEL, "Spark Advance"},
        {"Ignored", wxID_CLOSE, "Spark Advance"},
    };
    for (const RenameCase& c : cases) {
        SCOPED_TRACE(c.typed);
        String prompt;
        String caption;
        String shownText;
        std::vector<std::string> buttons;
        // Takes the place of the modal loop while it is in scope, so the dialog ends at once with
        // the id given here. It writes to locals declared before it, which therefore outlive it.
        const korr::gui::wx::ModalRunnerHook::Scope runner([&](wxDialog& dialog) {
            caption = String(dialog.GetTitle());
            auto& custom = static_cast<korr::gui::wx::CustomDialog&>(dialog);
            if (auto* body = dynamic_cast<korr::gui::wx::Label*>(custom.bodyLabel))
                prompt = body->text();
            for (wxWindow* child : custom.GetChildren())
                if (auto* edit = dynamic_cast<korr::gui::wx::TextEdit*>(child)) {
                    shownText = String(edit->GetValue());
                    // Typed whatever the answer is, so the cancel cases prove that entered text is
                    // discarded.
                    edit->SetValue(c.typed);
                }
            for (int id : {wxID_OK, wxID_CANCEL})
                if (wxWindow* button = custom.FindWindow(id))
                    buttons.push_back(button->GetLabel().ToStdString());
            return c.answer;
        });
        view->editTitle();
        EXPECT_EQ(caption, String("TXv4"));
        EXPECT_EQ(buttons, (std::vector<std::string>{"&OK", "&Cancel"}));
        EXPECT_EQ(view->title(), String(c.expected));
        EXPECT_EQ(docked->tabForView(view)->title, String(c.expected));
        EXPECT_EQ(prompt, String("Enter a new title for the window:"));
        // True for the first case, run while the title is still the Boost given by placedView.
        if (c.answer == wxID_OK) {
            EXPECT_EQ(shownText, String("Boost"));
        }
    }
}

// The rename dialog runs an event loop; a view destroyed in it is not
// renamed afterwards.
TEST_F(ViewContextMenu, AViewDestroyedWhileTheRenameDialogIsOpenIsLeftAlone)
{
    auto* view = new TestView(frame);
    const korr::gui::wx::ModalRunnerHook::Scope runner([&](wxDialog&) {
        // A plain delete ends the view before the runner returns. Answering wxID_OK then takes
        // editTitle past its cancel path, to where a title would be set.
        delete view;
        return int(wxID_OK);
    });
    view->editTitle();
}

TEST_F(ViewContextMenu, CloseTakesTheViewsTabOutOfItsDockedWindow)
{
    TestView* view = placedView();
    EXPECT_TRUE(view->isInsideDockAreaWindow());
    auto* loose = new TestView(frame);
    EXPECT_FALSE(loose->isInsideDockAreaWindow());

    MenuPopup menu;
    view->addContextMenuItems(menu, MenuStyle::View, nullptr);
    choose(menu, "Close");
    // This was the window's one tab, so closing it also takes the window out of its area; with a
    // second tab left the window stays, as the next test shows.
    EXPECT_TRUE(docked->tabs().entries().empty());
    EXPECT_EQ(docked->parent(), nullptr);
}

// Two views as two tabs of one docked window: each activates and closes its
// own tab only.
TEST_F(ViewContextMenu, ActivateAndCloseActOnTheViewsOwnTab)
{
    TestView* first = placedView();
    auto* second = new TestView(page);
    const DockedWindowInfoPtr secondTab(
        new DockedWindowInfo(second, String("Spark"), korr::gui::wx::Icon()));
    docked->tabs().append(secondTab.get());
    // Makes the first tab active, so that activating the second has a change to make whatever
    // append did.
    docked->tabs().setActive(docked->tabForView(first));

    second->activate();
    EXPECT_EQ(docked->tabs().activeTab(), secondTab.get());
    first->activate();
    EXPECT_EQ(docked->tabs().activeTab(), docked->tabForView(first));

    second->closeWindow();
    ASSERT_EQ(docked->tabs().entries().size(), 1u);
    EXPECT_NE(docked->tabForView(first), nullptr);
    EXPECT_NE(docked->parent(), nullptr);
}

TEST_F(ViewContextMenu, TheFloatToggleSwitchesBetweenFloatingAndDocked)
{
    TestView* view = placedView();
    ASSERT_EQ(docked->state(), DockState::Docked);
    view->toggleFloating();
    EXPECT_EQ(docked->state(), DockState::Floating);
    view->toggleFloating();
    EXPECT_EQ(docked->state(), DockState::Docked);
}

TEST_F(ViewContextMenu, FromComponentAndRefreshBestSizeUseTheViewsTab)
{
    TestView* view = placedView();
    EXPECT_EQ(AppView::fromComponent(docked.get()), view);
    EXPECT_EQ(AppView::fromComponent(area.get()), nullptr);
    EXPECT_EQ(AppView::fromComponent(nullptr), nullptr);
    view->setBestSize(wxSize(321, 123));
    AppView::refreshBestSize(*docked, view);
    EXPECT_EQ(docked->tabForView(view)->bestSize, wxSize(321, 123));
    // A window without a tab there changes nothing.
    AppView::refreshBestSize(*docked, otherPage);
    EXPECT_EQ(docked->tabForView(view)->bestSize, wxSize(321, 123));
}

TEST_F(ViewContextMenu, TheUnavailableNoticeNamesTheDefinitionOrUnknown)
{
    struct Case
    {
        // False passes a null session, whose result has to match that of a session with an empty
        // name.
        bool withSession;
        const char* definition;
        const char* expected;
    };
    const Case cases[] = {
        {true, "Engine 42", "Fuel Map is not available for Engine 42"},
        {true, "", "Fuel Map is not available for Unknown"},
        {false, "", "Fuel Map is not available for Unknown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        FakeSession session;
        session.name = String(c.definition);
        wxWindow* notice =
            AppView::showUnavailableNotice(frame, "Fuel Map", c.withSession ? &session : nullptr);
        auto* control = dynamic_cast<korr::gui::wx::MessageControl*>(notice);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->GetParent(), frame);
        EXPECT_EQ(control->text(), String(c.expected));
        EXPECT_EQ(control->backgroundSmartColour(), korr::gui::wx::SmartColour(12));
        EXPECT_EQ(control->icon().name(), String("info.png"));
        control->Destroy();
    }
}

TEST_F(ViewContextMenu, TheContextMenuIsShownOnTheViewsWindow)
{
    TestView* view = placedView();
    wxWindow* shownOn = nullptr;
    std::vector<std::string> shown;
    // Reads the labels during the call, the one time the menu is handed over.
    const ViewMenuShowerHook::Scope shower([&](wxWindow& window, MenuPopup& menu) {
        shownOn = &window;
        shown = labels(menu);
    });
    wxContextMenuEvent event(wxEVT_CONTEXT_MENU, view->GetId());
    event.SetEventObject(view);
    view->GetEventHandler()->ProcessEvent(event);
    EXPECT_EQ(shownOn, view);
    // Window and its 4 items, Current Tab, and the 4 plain items: 5 + 1 + 4.
    EXPECT_EQ(shown.size(), 10u);
}

TEST_F(ViewContextMenu, WithoutAPanelTheScreenshotIsTheViewsImage)
{
    TestView* view = placedView();
    frame->Layout();
    wxTheApp->ProcessPendingEvents();
    view->copyWindowImage();
    ASSERT_TRUE(wxTheClipboard->Open());
    wxBitmapDataObject data;
    const bool got = wxTheClipboard->IsSupported(wxDF_BITMAP) && wxTheClipboard->GetData(data);
    // Closed before the assertion, so that a failure does not leave the clipboard open.
    wxTheClipboard->Close();
    ASSERT_TRUE(got);
    // The hooks were left empty, so the docked window has no window of its own and the view is
    // what gets copied.
    ASSERT_EQ(docked->window(), nullptr);
    EXPECT_EQ(data.GetBitmap().GetSize(), view->GetSize());
}

// With the docked window's own windows the image is the panel's: caption and
// border included.
TEST_F(ViewContextMenu, TheScreenshotTakesTheDockedWindowsPanel)
{
    // Has to come before placedView, which makes the area with these hooks; without it window() is
    // null, as in the test above.
    installDockedWindowChrome(hooks);
    TestView* view = placedView();
    wxWindow* panel = docked->window();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel, static_cast<wxWindow*>(view));
    // Panel and view get different sizes, so an image of 300 by 200 can be told from the view's
    // 290 by 170.
    panel->SetSize(0, 0, 300, 200);
    view->SetSize(5, 25, 290, 170);
    view->copyWindowImage();
    wxBitmapDataObject data;
    ASSERT_TRUE(wxTheClipboard->Open());
    const bool got = wxTheClipboard->GetData(data);
    wxTheClipboard->Close();
    ASSERT_TRUE(got);
    EXPECT_EQ(data.GetBitmap().GetSize(), wxSize(300, 200));
}

TEST(PlaceNearWindow, MovesThePopupBelowItsAnchorOnTheDisplay)
{
    korr::testing::TestImages images;
    auto* popup = new wxFrame(nullptr, wxID_ANY, "popup", wxPoint(0, 0), wxSize(200, 100));
    const wxRect area = wxDisplay(0u).GetClientArea();
    const wxRect anchor(area.x + 100, area.y + 100, 50, 20);
    AppView::placeNear(popup, anchor);
    // Below wins where the display leaves more popup heights than popup widths. The anchor is 50
    // wide and the popup 200, so it is centred: with area.x at 0, (50 + 200 - 1) / 2 = 124, less
    // 100 gives 24. The top is 100 + 20 - 1 = 119.
    EXPECT_EQ(popup->GetPosition(), wxPoint(area.x + 24, area.y + 119));
    EXPECT_EQ(popup->GetSize(), wxSize(200, 100));
    popup->Destroy();
}

} // namespace
