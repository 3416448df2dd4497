// The document panel on its own in a plain frame with the real workspace
// dock area: docking as the workspace's document, tab numbering in the real
// tab bar, creating tabs only with a definition, the new-tab dialog and the
// name prompts answered through the modal runner (and once by real keys),
// the default group's warnings, deleting groups and closing tabs after their
// questions, the tab bar's context menu as its table, group navigation, the
// "Tab Selected" announcements, the lock, findPage, the loading overlay and
// the tab's icon and "Enable If".
#include "app/frame/tests/MainDocumentPanelFixture.h"

#include "app/docking/DockDocument.h"
#include "app/docking/NewTabDialog.h"
#include "app/docking/PlacedDockArea.h"
#include "app/docking/model/DockedWindowTarget.h"
#include "app/docking/model/WindowArchiveScope.h"
#include "app/frame/LoadingOverlay.h"
#include "app/mediator/StatusMessageModel.h"
#include "app/views/PlacedViewPage.h"
#include "app/views/TabsView.h"
#include "core/foundation/archivexml/ArchiveXmlDoc.h"
#include "core/foundation/base/Logger.h"
#include "core/foundation/values/Variant.h"
#include "ecu/formula/FormulaA2L.h"
#include "gui/graphics/SystemColours.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/Menu.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/windows/TabBar.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

#include <wx/settings.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/weakref.h>

using namespace docpaneltest;
using txcore::MainDocumentPanel;
using TabPage = gw::TabPage;

namespace {

// What the tab bar's context menu held, item by item.
struct MenuRow
{
    std::string label;
    bool enabled;
    std::string icon;
    bool operator==(const MenuRow&) const = default;
};

std::ostream& operator<<(std::ostream& out, const MenuRow& row)
{
    return out << row.label << (row.enabled ? " on" : " off") << " [" << row.icon << "]";
}

std::vector<MenuRow> rows(wxMenu& menu)
{
    std::vector<MenuRow> out;
    for (wxMenuItem* item : menu.GetMenuItems()) {
        if (item->IsSeparator()) {
            out.push_back({"-", true, ""});
            continue;
        }
        auto* own = dynamic_cast<gw::MenuItem*>(item);
        out.push_back({String(item->GetItemLabelText()).toUtf8(), item->IsEnabled(),
                       own ? own->icon().name().toUtf8() : std::string()});
    }
    return out;
}

wxMenuItem* findItem(wxMenu& menu, const std::string& label)
{
    for (wxMenuItem* item : menu.GetMenuItems()) {
        if (String(item->GetItemLabelText()).toUtf8() == label)
            return item;
        if (wxMenu* sub = item->GetSubMenu())
            if (wxMenuItem* inner = findItem(*sub, label))
                return inner;
    }
    return nullptr;
}

// Captures the trace log's lines.
class LinePolicy : public korr::logging::LoggerPolicy
{
public:
    explicit LinePolicy(std::vector<std::string>& lines) : lines_(lines) {}
    void write(const std::string& line) override { lines_.push_back(line); }
    void flush() override {}

private:
    std::vector<std::string>& lines_;
};

// An ECU a tab's condition is evaluated against: system constants by name,
// each lookup counted.
class ConstantsContext : public vellora::FormulaContext
{
public:
    vellora::Vdf* vdf() const override { return nullptr; }
    std::optional<String> systemConstant(const String& name) const override
    {
        ++constantLookups;
        const auto it = constants.find(name.toUtf8());
        if (it == constants.end())
            return std::nullopt;
        return String::fromUtf8(it->second);
    }

    std::map<std::string, std::string> constants;
    mutable int constantLookups = 0;
};

} // namespace

class DocumentPanelTest : public MainDocumentPanelTest
{
protected:
    // Sends the tab bar a context-menu event; the menu is read, and the
    // item labelled `choose` (when given) chosen while it shows.
    std::vector<MenuRow> tabBarMenu(const std::string& choose = {})
    {
        std::vector<MenuRow> shown;
        panel->setMenuShower([&](wxWindow& window, gw::MenuPopup& menu) {
            EXPECT_EQ(&window, tabs().tabBar());
            shown = rows(menu);
            if (!choose.empty()) {
                wxMenuItem* item = findItem(menu, choose);
                ASSERT_NE(item, nullptr) << choose;
                gw::runMenuItemHandler(menu, item->GetId());
            }
        });
        wxContextMenuEvent event(wxEVT_CONTEXT_MENU, tabs().tabBar()->GetId(), wxDefaultPosition);
        event.SetEventObject(tabs().tabBar());
        tabs().tabBar()->ProcessWindowEvent(event);
        panel->setMenuShower({});
        return shown;
    }
    int changes() { return changeCount; }
    void countChanges()
    {
        panel->changed.connect([this] { ++changeCount; });
    }
    int changeCount = 0;
};

TEST_F(DocumentPanelTest, StandsInTheWorkspaceAsItsOneDocument)
{
    EXPECT_EQ(MainDocumentPanel::instance(), panel);
    auto* document = dynamic_cast<txcore::DockDocument*>(area->centralComponent());
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->document(), panel);
    EXPECT_EQ(panel->GetParent(), area);
    panel->dockIntoWorkspace();
    EXPECT_EQ(area->centralComponent(), document) << "docked once";
    EXPECT_EQ(panel->GetMinSize(), wxSize(100, 100));
    gw::TabBar* bar = tabs().tabBar();
    EXPECT_TRUE(bar->isFramed());
    for (gw::TabBar::Button button : {gw::TabBar::GroupButton, gw::TabBar::CloseButton,
                                      gw::TabBar::WindowListButton, gw::TabBar::ScrollLeftButton})
        EXPECT_TRUE(bar->isButtonShown(button)) << button;

    // The registry answers the one panel, under the parent asked for, and
    // never inside the panel itself.
    auto readPanel = [](wxWindow* parent) {
        korr::ArchiveXml in(korr::ArchiveRead);
        in.readFromString(String("<window class=\"MainDocumentPanel\"/>"));
        korr::ArchiveElement element(L"window", in);
        wxWindow* made = nullptr;
        korr::ViewRegistry::instance().archiveWindow(in, made, parent);
        return made;
    };
    EXPECT_EQ(readPanel(tabs().contentPanel()), nullptr);
    EXPECT_EQ(panel->GetParent(), area);
    auto* elsewhere = new wxPanel(frame);
    EXPECT_EQ(readPanel(elsewhere), panel);
    EXPECT_EQ(panel->GetParent(), elsewhere);
    EXPECT_EQ(panel->session(), session.get()) << "the frame's session stays";
}

// A workspace written without the window archiver keeps the document with
// an empty "window" element; read back, that document takes the panel and
// any further empty ones go, so that starts and closes in turn leave the
// workspace with its one document filling the area (each start added one
// more document beside the empty ones, and the panel's room shrank).
TEST_F(DocumentPanelTest, AWorkspaceReadWithoutItsWindowKeepsOneDocument)
{
    const txcore::WindowArchiverHook::Scope noArchiver{txcore::WindowArchiver()};
    frame->SetSize(wxSize(900, 500));
    frame->Layout();
    // Two empty documents beside the panel's, as earlier starts left them.
    for (int i = 0; i < 2; ++i) {
        korr::RefCountedGuardedPtr<txcore::DockDocument> empty(new txcore::DockDocument());
        ASSERT_TRUE(area->add(empty.get(), static_cast<int>(txcore::DockPosition::Left)));
    }
    const auto documents = [&] {
        txcore::DockComponentRawList all;
        area->collectDescendants(all);
        std::vector<txcore::DockDocument*> out;
        for (txcore::DockComponent* component : all)
            if (auto* document = dynamic_cast<txcore::DockDocument*>(component))
                out.push_back(document);
        return out;
    };
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        std::string text;
        {
            korr::ArchiveXmlDoc out(korr::ArchiveWrite);
            const txcore::WindowArchiveScope parent(out, area);
            area->serialize(out);
            out.toText(text);
        }
        area->clear();
        {
            korr::ArchiveXmlDoc in(korr::ArchiveRead);
            in.loadString(String::fromUtf8(text));
            const txcore::WindowArchiveScope parent(in, area);
            area->serialize(in);
        }
        panel->dockIntoWorkspace();
        area->layout();
        const std::vector<txcore::DockDocument*> now = documents();
        ASSERT_EQ(now.size(), 1u) << text;
        EXPECT_EQ(now.front()->document(), panel);
        EXPECT_EQ(area->centralComponent(), now.front());
        EXPECT_EQ(panel->GetSize().x, area->GetClientSize().x);
    }
}

TEST_F(DocumentPanelTest, TheFirstTenTabsOfTheShownGroupAreNumbered)
{
    for (int i = 0; i < 11; ++i)
        addTab(("t" + std::to_string(i)).c_str());
    gw::TabBar* bar = tabs().tabBar();
    const auto& shown = bar->findGroup(bar->currentGroupKey())->tabs;
    ASSERT_EQ(shown.size(), 11u);
    const char* labels[] = {"1: t0", "2: t1", "3: t2", "4: t3", "5: t4", "6: t5",
                            "7: t6", "8: t7", "9: t8", "0: t9", "t10"};
    const char* tips[] = {"t0 (Ctrl-1)", "t1 (Ctrl-2)", "t2 (Ctrl-3)", "t3 (Ctrl-4)",
                          "t4 (Ctrl-5)", "t5 (Ctrl-6)", "t6 (Ctrl-7)", "t7 (Ctrl-8)",
                          "t8 (Ctrl-9)", "t9 (Ctrl-0)", "t10"};
    for (int i = 0; i < 11; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bar->displayCaption(*shown[static_cast<std::size_t>(i)]), String(labels[i]));
        EXPECT_EQ(bar->toolTipFor(shown[static_cast<std::size_t>(i)]), String(tips[i]));
    }
    // A tooltip of the tab's own comes first; the shortcut still follows.
    gw::ClientTabInfo info = tabs().pageInfo(panel->pageAt(0));
    info.toolTip = String("Boost pages");
    tabs().setPageInfo(info, panel->pageAt(0));
    EXPECT_EQ(bar->toolTipFor(shown[0]), String("Boost pages (Ctrl-1)"));

    // Another group numbers its own tabs.
    const korr::Uuid other = addGroup("Other");
    panel->moveTabToGroup(panel->pageAt(10), other);
    EXPECT_EQ(tabs().currentGroupKey(), other);
    const auto& moved = bar->findGroup(other)->tabs;
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(bar->displayCaption(*moved[0]), String("1: t10"));
}

TEST_F(DocumentPanelTest, WithoutADefinitionNoTabIsMade)
{
    mediator->ecu()->setDefinition(nullptr);
    EXPECT_FALSE(panel->canCreateTabs());
    Answers answers(Answers::press(wxID_OK));
    EXPECT_EQ(panel->createWorkPage(String("A"), gw::Icon(), true, false), nullptr);
    EXPECT_EQ(panel->addWorkPage(String("A")), nullptr);
    EXPECT_EQ(panel->newDefaultTab(), nullptr);
    EXPECT_EQ(panel->newTab(true), nullptr);
    EXPECT_EQ(panel->newTabsView(), nullptr);
    panel->ensureOneTab();
    EXPECT_EQ(panel->pageCount(), 0);
    EXPECT_TRUE(answers.dialogs.empty()) << "no dialog is offered";
    const std::vector<MenuRow> menu = tabBarMenu();
    ASSERT_GE(menu.size(), 6u);
    EXPECT_EQ(menu[0], (MenuRow{"New Tab", false, "plus.png"}));
    EXPECT_EQ(menu[1], (MenuRow{"New Tabs View", false, "plus.png"}));
    EXPECT_EQ(menu[5], (MenuRow{"New Tab Group", false, ""}));
}

TEST_F(DocumentPanelTest, TheTabBarsMenuFollowsItsTable)
{
    struct Case
    {
        const char* name;
        bool definition;
        bool userGroup;
        bool tab;
        std::vector<MenuRow> expected;
    };
    const std::vector<MenuRow> head = {};
    const Case cases[] = {
        {"a tab of the default group",
         true,
         false,
         true,
         {{"New Tab", true, "plus.png"},
          {"New Tabs View", true, "plus.png"},
          {"Rename Tab", true, "rename.png"},
          {"Select Tab Icon", true, "gauge-image.png"},
          {"Enable If...", true, "checkbox.png"},
          {"New Tab Group", true, ""},
          {"Rename Tab Group", false, ""},
          {"Move Tab to Group", true, ""},
          {"-", true, ""},
          {"Close Tab", true, "close.png"},
          {"Delete Tab Group", false, "delete.png"},
          {"-", true, ""},
          {"Current Tab", true, "tab.png"}}},
        {"a tab of a user group",
         true,
         true,
         true,
         {{"New Tab", true, "plus.png"},
          {"New Tabs View", true, "plus.png"},
          {"Rename Tab", true, "rename.png"},
          {"Select Tab Icon", true, "gauge-image.png"},
          {"Enable If...", true, "checkbox.png"},
          {"New Tab Group", true, ""},
          {"Rename Tab Group", true, ""},
          {"Move Tab to Group", true, ""},
          {"-", true, ""},
          {"Close Tab", true, "close.png"},
          {"Delete Tab Group", true, "delete.png"},
          {"-", true, ""},
          {"Current Tab", true, "tab.png"}}},
        {"an empty user group",
         true,
         true,
         false,
         {{"New Tab", true, "plus.png"},
          {"New Tabs View", true, "plus.png"},
          {"Rename Tab", false, "rename.png"},
          {"Select Tab Icon", false, "gauge-image.png"},
          {"Enable If...", false, "checkbox.png"},
          {"New Tab Group", true, ""},
          {"Rename Tab Group", true, ""},
          {"-", true, ""},
          {"Close Tab", false, "close.png"},
          {"Delete Tab Group", true, "delete.png"},
          {"-", true, ""}}},
        {"a user group without a definition",
         false,
         true,
         true,
         {{"New Tab", false, "plus.png"},
          {"New Tabs View", false, "plus.png"},
          {"Rename Tab", true, "rename.png"},
          {"Select Tab Icon", true, "gauge-image.png"},
          {"Enable If...", true, "checkbox.png"},
          {"New Tab Group", false, ""},
          {"Rename Tab Group", false, ""},
          {"Move Tab to Group", true, ""},
          {"-", true, ""},
          {"Close Tab", true, "close.png"},
          {"Delete Tab Group", false, "delete.png"},
          {"-", true, ""},
          {"Current Tab", true, "tab.png"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mediator->ecu()->setDefinition(&vdf);
        panel->clearPages();
        addTab("Main", true);
        if (c.userGroup) {
            const korr::Uuid group = addGroup("Boost");
            if (c.tab)
                panel->moveTabToGroup(panel->pageAt(0), group);
            else
                tabs().selectGroup(group);
        }
        if (!c.definition)
            mediator->ecu()->setDefinition(nullptr);
        EXPECT_EQ(tabBarMenu(), c.expected);
    }
}

TEST_F(DocumentPanelTest, MenuItemsActOnTheCurrentTab)
{
    const TabPage main = addTab("Main", true);
    addTab("Other");
    const korr::Uuid boost = addGroup("Boost");
    // "Move Tab to Group" lists the groups in order; choosing one moves the
    // tab there, shows the group and keeps the tab current.
    tabBarMenu("Boost");
    EXPECT_EQ(tabs().currentGroupKey(), boost);
    EXPECT_EQ(panel->currentPage(), main);
    EXPECT_EQ(shownTitles(), std::vector<std::string>{"Main"});

    // "New Tab" asks, makes the tab and selects it.
    {
        Answers answers(Answers::type("Knock"));
        tabBarMenu("New Tab");
        ASSERT_EQ(answers.dialogs.size(), 1u);
    }
    EXPECT_EQ(shownTitles(), (std::vector<std::string>{"Main", "Knock"}));
    EXPECT_EQ(panel->pageTitle(panel->currentPage()), String("Knock"));

    // "Current Tab" holds the current work page's own items.
    bool sawCurrentTab = false;
    panel->setMenuShower([&](wxWindow&, gw::MenuPopup& menu) {
        wxMenuItem* item = findItem(menu, "Current Tab");
        sawCurrentTab = item && item->GetSubMenu() && item->GetSubMenu()->GetMenuItemCount() > 0;
    });
    wxContextMenuEvent event(wxEVT_CONTEXT_MENU, tabs().tabBar()->GetId(), wxDefaultPosition);
    event.SetEventObject(tabs().tabBar());
    tabs().tabBar()->ProcessWindowEvent(event);
    panel->setMenuShower({});
    EXPECT_TRUE(sawCurrentTab);
}

TEST_F(DocumentPanelTest, TheNewTabDialogNamesPlacesAndSelects)
{
    struct Case
    {
        const char* typed;
        bool before;
        int answer;
        std::vector<std::string> expected;
        const char* current;
    };
    const Case cases[] = {
        {"  Boost  ", false, wxID_OK, {"A", "B", "Boost"}, "Boost"},
        {"   ", false, wxID_OK, {"A", "B", "Untitled"}, "Untitled"},
        {"Fuel", true, wxID_OK, {"Fuel", "A", "B"}, "Fuel"},
        {"Nope", false, wxID_CANCEL, {"A", "B"}, "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        panel->clearPages();
        addTab("A", true);
        addTab("B");
        int shown = 0;
        Answers answers([&](wxDialog& dialog, Shown&) {
            ++shown;
            auto* newTab = dynamic_cast<txcore::NewTabDialog*>(&dialog);
            if (!newTab)
                return int(wxID_CANCEL);
            EXPECT_EQ(String(dialog.GetTitle()), String("New Tab - Workbench"));
            newTab->nameEdit()->SetValue(String(c.typed));
            newTab->insertBeforeBox()->SetValue(c.before);
            return c.answer;
        });
        changeCount = 0;
        countChanges();
        txcore::IWorkPage* made = panel->newTab(true);
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(made != nullptr, c.answer == wxID_OK);
        EXPECT_EQ(titles(), c.expected);
        EXPECT_EQ(panel->pageTitle(panel->currentPage()), String(c.current));
        if (c.answer != wxID_OK)
            EXPECT_EQ(changes(), 0) << "Cancel emits nothing";
    }

    // A tabs view: a sizer page at the place asked for, selected.
    panel->clearPages();
    addTab("A", true);
    Answers answers([](wxDialog& dialog, Shown&) {
        auto& newTab = dynamic_cast<txcore::NewTabDialog&>(dialog);
        newTab.nameEdit()->SetValue(String("Nested"));
        newTab.insertBeforeBox()->SetValue(true);
        return int(wxID_OK);
    });
    txcore::TabsView* nested = panel->newTabsView();
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(panel->pageAt(0), TabPage::ofSizer(nested));
    EXPECT_EQ(panel->currentPage(), TabPage::ofSizer(nested));
    EXPECT_EQ(titles(), (std::vector<std::string>{"Nested", "A"}));
}

TEST_F(DocumentPanelTest, NamePromptsChangeOnlyOnOkWithAText)
{
    const TabPage main = addTab("Main", true);
    countChanges();
    // A new group: an empty name and Cancel add nothing.
    {
        Answers empty(Answers::type(""));
        panel->newTabGroup();
        ASSERT_EQ(empty.dialogs.size(), 1u);
        EXPECT_EQ(empty.dialogs[0].title, String("Add Tab Group - Workbench"));
        EXPECT_EQ(empty.dialogs[0].message, String("Enter an name for the new tab group:"));
        EXPECT_EQ(empty.dialogs[0].text, String());
    }
    {
        Answers cancelled(Answers::type("Spark", wxID_CANCEL));
        panel->newTabGroup();
    }
    EXPECT_EQ(tabs().groupCount(), 1);
    EXPECT_EQ(changes(), 0);
    {
        Answers ok(Answers::type("Spark"));
        panel->newTabGroup();
    }
    ASSERT_EQ(tabs().groupCount(), 2);
    EXPECT_EQ(tabs().groupAt(1)->name, String("Spark"));
    EXPECT_EQ(tabs().currentGroupKey(), tabs().groupAt(1)->key) << "the new group is shown";
    EXPECT_GE(changes(), 1);

    // Renaming a tab: the prompt starts with the title; the text is taken as
    // entered.
    changeCount = 0;
    {
        Answers empty(Answers::type(""));
        panel->renameTab(main);
        ASSERT_EQ(empty.dialogs.size(), 1u);
        EXPECT_EQ(empty.dialogs[0].title, String("Workbench"));
        EXPECT_EQ(empty.dialogs[0].message, String("Rename tab \"Main\" to:"));
        EXPECT_EQ(empty.dialogs[0].text, String("Main"));
    }
    {
        Answers cancelled(Answers::type("Boost", wxID_CANCEL));
        panel->renameTab(main);
    }
    EXPECT_EQ(panel->pageTitle(main), String("Main"));
    EXPECT_EQ(changes(), 0);
    {
        Answers ok(Answers::type(" Boost "));
        panel->renameTab(main);
    }
    EXPECT_EQ(panel->pageTitle(main), String(" Boost "));
    EXPECT_EQ(String(main.window()->GetLabel()), String(" Boost "));
    EXPECT_EQ(String(main.window()->GetToolTipText()), String(" Boost "));
    EXPECT_GT(changes(), 0);

    // Renaming a user group.
    const korr::Uuid spark = tabs().groupAt(1)->key;
    {
        Answers ok(Answers::type("Ignition"));
        panel->renameTabGroup(spark);
        ASSERT_EQ(ok.dialogs.size(), 1u);
        EXPECT_EQ(ok.dialogs[0].message, String("Rename tab group \"Spark\" to:"));
        EXPECT_EQ(ok.dialogs[0].text, String("Spark"));
    }
    EXPECT_EQ(tabs().groupName(spark), String("Ignition"));
}

TEST_F(DocumentPanelTest, RealKeysAnswerTheNamePrompt)
{
    addTab("Main", true);
    bool focused = true;
    // The prompt is shown as it would be; the keys go through the display.
    auto typeThenPress = [&](const char* text, int key) {
        return [&focused, text, key](wxDialog& dialog, Shown&) {
            dialog.Show();
            dialog.Raise();
            gw::TextEdit* edit = Answers::textEdit(dialog);
            edit->SetFocus();
            if (!korr::testing::settleUntil([edit] { return wxWindow::FindFocus() == edit; },
                                            korr::testing::kDisplayWait,
                                            korr::testing::Round::Yield)) {
                focused = false;
                return int(wxID_CANCEL);
            }
            wxUIActionSimulator keys;
            keys.Text(text);
            keys.Char(key);
            korr::testing::settleUntil([&dialog] { return !dialog.IsShown(); },
                                       korr::testing::kEventWait, korr::testing::Round::Yield);
            return dialog.IsShown() ? int(wxID_ABORT) : dialog.GetReturnCode();
        };
    };
    {
        Answers keys(typeThenPress("Knock", WXK_RETURN));
        panel->newTabGroup();
    }
    if (!focused)
        GTEST_SKIP() << "the display gives the prompt no focus";
    ASSERT_EQ(tabs().groupCount(), 2);
    EXPECT_EQ(tabs().groupAt(1)->name, String("Knock"));
    {
        Answers keys(typeThenPress("Lambda", WXK_ESCAPE));
        panel->newTabGroup();
    }
    EXPECT_EQ(tabs().groupCount(), 2) << "Escape cancels";
}

TEST_F(DocumentPanelTest, TheDefaultGroupIsNeverRenamedOrDeleted)
{
    addTab("Main", true);
    Answers answers(Answers::type("Renamed"));
    panel->renameTabGroup(gw::TabControl::ungroupedKey());
    panel->deleteCurrentTabGroup();
    panel->renameTabGroup(korr::Uuid(korr::Uuid::CreateNew));
    ASSERT_EQ(answers.dialogs.size(), 3u);
    EXPECT_EQ(answers.dialogs[0].message, String("Cannot rename group \"Ungrouped\""));
    EXPECT_EQ(answers.dialogs[1].message, String("Cannot delete group \"Ungrouped\""));
    EXPECT_EQ(answers.dialogs[2].message, String("Invalid Group ID"));
    for (const Shown& shown : answers.dialogs) {
        EXPECT_NE(shown.style & wxICON_WARNING, 0) << shown.message.toUtf8();
        EXPECT_EQ(shown.style & (wxYES_NO | wxCANCEL), 0);
    }
    EXPECT_EQ(tabs().groupCount(), 1);
    EXPECT_EQ(tabs().groupAt(0)->name, String("Ungrouped"));
    EXPECT_EQ(tabs().groupAt(0)->key.toStdString(), "00000000-0000-0000-0000-000000000001");
    EXPECT_EQ(titles(), std::vector<std::string>{"Main"});
}

TEST_F(DocumentPanelTest, DeletingAGroupAsksAndTakesItsTabs)
{
    addTab("Main");
    const korr::Uuid boost = addGroup("Boost");
    const TabPage b = addTab("B");
    const TabPage c = addTab("C");
    panel->moveTabToGroup(b, boost);
    panel->moveTabToGroup(c, boost);
    ASSERT_EQ(tabs().currentGroupKey(), boost);
    wxWeakRef<wxWindow> bWindow(b.window());
    {
        Answers no(Answers::press(wxID_NO));
        panel->deleteCurrentTabGroup();
        ASSERT_EQ(no.dialogs.size(), 1u);
        EXPECT_EQ(no.dialogs[0].message,
                  String("Are you sure that you want to delete the tab group \"Boost\"?\n\n"
                         "All tabs contained within it will be removed."));
        EXPECT_EQ(no.dialogs[0].style & (wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION),
                  wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION);
    }
    EXPECT_EQ(tabs().groupCount(), 2);
    {
        Answers yes(Answers::press(wxID_YES));
        panel->deleteCurrentTabGroup();
    }
    EXPECT_EQ(tabs().groupCount(), 1);
    EXPECT_EQ(titles(), std::vector<std::string>{"Main"});
    EXPECT_FALSE(bWindow) << "the group's pages go with it";

    // A group that holds every tab leaves the default tab behind.
    panel->clearPages();
    const korr::Uuid only = addGroup("Only");
    panel->moveTabToGroup(addTab("X"), only);
    {
        Answers yes(Answers::press(wxID_YES));
        panel->deleteCurrentTabGroup();
    }
    EXPECT_EQ(tabs().groupCount(), 1);
    EXPECT_EQ(titles(), std::vector<std::string>{"Untitled"});
}

TEST_F(DocumentPanelTest, ClosingATabAsksFirst)
{
    const TabPage a = addTab("A", true);
    const TabPage b = addTab("B");
    {
        Answers cancel(Answers::press(wxID_CANCEL));
        panel->confirmCloseCurrentTab();
        panel->confirmCloseTab(b);
        ASSERT_EQ(cancel.dialogs.size(), 2u);
        EXPECT_EQ(cancel.dialogs[0].message,
                  String("Are you sure you want to close the current tab?"));
        EXPECT_EQ(cancel.dialogs[1].message, String("Are you sure you want to close the tab?"));
        for (const Shown& shown : cancel.dialogs)
            EXPECT_EQ(shown.style & (wxOK | wxCANCEL | wxCANCEL_DEFAULT | wxICON_QUESTION),
                      wxOK | wxCANCEL | wxCANCEL_DEFAULT | wxICON_QUESTION);
    }
    EXPECT_EQ(titles(), (std::vector<std::string>{"A", "B"}));
    {
        // The tab bar's close button asks the same for the current tab.
        Answers ok(Answers::press(wxID_OK));
        tabs().tabBar()->requestClose();
        ASSERT_EQ(ok.dialogs.size(), 1u);
        EXPECT_EQ(ok.dialogs[0].message, String("Are you sure you want to close the current tab?"));
    }
    EXPECT_EQ(titles(), std::vector<std::string>{"B"});
    {
        Answers ok(Answers::press(wxID_OK));
        panel->confirmCloseTab(panel->currentPage());
    }
    EXPECT_EQ(titles(), std::vector<std::string>{"Untitled"}) << "one tab is always left";
    (void)a;
}

TEST_F(DocumentPanelTest, GroupNavigationWraps)
{
    addTab("Main");
    const korr::Uuid g1 = addGroup("One");
    const korr::Uuid g2 = addGroup("Two");
    const korr::Uuid g3 = addGroup("Three");
    const korr::Uuid ungrouped = gw::TabControl::ungroupedKey();
    panel->previousGroup();
    EXPECT_EQ(tabs().currentGroupKey(), g3) << "before the default group comes the last";
    panel->nextGroup();
    EXPECT_EQ(tabs().currentGroupKey(), ungrouped) << "after the last comes the default group";
    panel->nextGroup();
    EXPECT_EQ(tabs().currentGroupKey(), g1);
    panel->selectGroupAt(2);
    EXPECT_EQ(tabs().currentGroupKey(), g2);
    panel->selectGroupAt(4);
    panel->selectGroupAt(-1);
    EXPECT_EQ(tabs().currentGroupKey(), g2) << "positions outside the groups are ignored";
    panel->selectGroupAt(0);
    EXPECT_EQ(tabs().currentGroupKey(), ungrouped);
}

TEST_F(DocumentPanelTest, ASelectedTabIsAnnouncedInTheLogAndTheStatusMessages)
{
    std::vector<std::string> lines;
    std::optional<korr::logging::ScopedGlobalLogger> logger;
    logger.emplace(std::make_unique<korr::logging::Logger>(std::make_unique<LinePolicy>(lines)));
    addTab("Main", true);
    const TabPage boost = addTab("Boost");
    lines.clear();
    const std::size_t before = mediator->statusMessages().messages().size();
    panel->selectPage(boost);
    logger.reset();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("<Info> :Tab Selected: Boost"), std::string::npos) << lines[0];
    const auto& messages = mediator->statusMessages().messages();
    ASSERT_EQ(messages.size(), before + 1);
    EXPECT_EQ(messages.back().text, String("Tab Selected: Boost"));
    EXPECT_EQ(messages.back().level, vellora::CommsMsgDetail);
}

TEST_F(DocumentPanelTest, TheLockReachesEveryPage)
{
    const TabPage a = addTab("A", true);
    panel->setLocked(true);
    const TabPage b = addTab("B");
    for (const TabPage& page : {a, b}) {
        auto* placed = dynamic_cast<txcore::PlacedViewPage*>(page.window());
        ASSERT_NE(placed, nullptr);
        EXPECT_FALSE(placed->placedArea()->allowMove());
        EXPECT_FALSE(placed->placedArea()->allowClose());
    }
    panel->setLocked(false);
    for (const TabPage& page : {a, b})
        EXPECT_TRUE(
            dynamic_cast<txcore::PlacedViewPage*>(page.window())->placedArea()->allowMove());
}

TEST_F(DocumentPanelTest, FindPageByPositionScriptIdAndTitle)
{
    const TabPage a = addTab("A");
    const TabPage b = addTab("B", true);
    auto* note = new NoteView(tabs().contentPanel());
    note->setScriptId("B");
    const TabPage view = TabPage::ofWindow(note);
    panel->addPage(view, String("Notes"), gw::Icon(), false);
    EXPECT_EQ(panel->findPage(korr::Variant()), b);
    EXPECT_EQ(panel->findPage(korr::Variant(0)), a);
    EXPECT_EQ(panel->findPage(korr::Variant(2.0)), view);
    EXPECT_EQ(panel->findPage(korr::Variant(7)), TabPage());
    EXPECT_EQ(panel->findPage(korr::Variant(String("B"))), view) << "the script id comes first";
    EXPECT_EQ(panel->findPage(korr::Variant(String("A"))), a);
    EXPECT_EQ(panel->findPage(korr::Variant(String("a"))), TabPage()) << "case counts";
    // Adding a page the panel holds only selects it; a window moved out of
    // the content panel meanwhile (a single view obtained under the panel
    // itself) goes back there instead of covering the tab bar.
    note->Reparent(panel);
    panel->addPage(view, String("Again"), gw::Icon(), true);
    EXPECT_EQ(panel->pageCount(), 3);
    EXPECT_EQ(panel->currentPage(), view);
    EXPECT_EQ(note->GetParent(), tabs().contentPanel());
}

TEST_F(DocumentPanelTest, TheLoadingOverlayCoversThePanel)
{
    addTab("A", true);
    panel->showLoadingOverlay(true);
    txcore::LoadingOverlay* overlay = panel->loadingOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(panel->isLoadingOverlayShown());
    EXPECT_EQ(overlay->GetName(), "LoadingOverlay");
    EXPECT_EQ(overlay->label()->text(), String("Loading..."));
    EXPECT_EQ(overlay->label()->GetFont().GetPointSize(), txcore::LoadingOverlay::kPointSize);
    EXPECT_EQ(overlay->GetRect(), panel->GetClientRect());
    EXPECT_FALSE(tabs().IsShown());
    const korr::RgbaColour mixed = txcore::overlayTextColour(
        korr::RgbaColour::fromWxColour(overlay->GetBackgroundColour()),
        korr::RgbaColour::fromWxColour(gw::systemColour(wxSYS_COLOUR_BTNTEXT)));
    EXPECT_EQ(korr::RgbaColour::fromWxColour(overlay->label()->GetForegroundColour()), mixed);
    EXPECT_EQ(txcore::overlayTextColour({0, 0, 0, 255}, {200, 100, 51, 255}),
              (korr::RgbaColour{100, 50, 25, 255}));
    panel->showLoadingOverlay(true);
    EXPECT_EQ(panel->loadingOverlay(), overlay) << "one overlay";
    panel->showLoadingOverlay(false);
    EXPECT_EQ(panel->loadingOverlay(), nullptr);
    EXPECT_FALSE(panel->isLoadingOverlayShown());
    EXPECT_TRUE(tabs().IsShown());
    EXPECT_TRUE(panel->currentPage().window()->IsShown());
}

TEST_F(DocumentPanelTest, ATabsIconAndEnableIfComeThroughTheFramesChoosers)
{
    const TabPage main = addTab("Main", true);
    countChanges();
    panel->chooseTabIcon(main);
    EXPECT_EQ(panel->pageIcon(main).name(), String("windows.png")) << "cancelled";
    EXPECT_EQ(changes(), 0);
    tabHost.chosen = gw::loadIcon("plus.png");
    panel->chooseTabIcon(main);
    EXPECT_EQ(panel->pageIcon(main).name(), String("plus.png"));
    EXPECT_EQ(tabHost.iconTitles.back(), String("Select Tab Icon"));
    EXPECT_GT(changes(), 0);
    changeCount = 0;

    viewHost.applied = String("1 > 0");
    panel->selectTabEnableIf(main);
    ASSERT_EQ(viewHost.formulaTitles.size(), 1u);
    EXPECT_EQ(viewHost.formulaTitles[0], String("Enable If..."));
    EXPECT_EQ(viewHost.formulaTexts[0], String());
    EXPECT_EQ(panel->enableIfText(main), String("1 > 0"));
    EXPECT_GT(changes(), 0);
    panel->selectTabEnableIf(main);
    EXPECT_EQ(viewHost.formulaTexts[1], String("1 > 0")) << "the editor starts with the text";
}

// Each applied condition is bound to the ECU open now before its text is
// set, and the panel announces the change even when the text is the same:
// the same text again is not evaluated again, another ECU takes it over.
TEST_F(DocumentPanelTest, AnAppliedConditionFollowsTheOpenEcuAndAlwaysAnnouncesTheChange)
{
    const TabPage main = addTab("Main", true);
    addTab("Other", true);
    countChanges();
    ConstantsContext first;
    first.constants["ON"] = "0";
    ConstantsContext second;
    second.constants["ON"] = "1";

    viewHost.applied = String("sysc(ON)");
    panel->selectTabEnableIf(main);
    EXPECT_EQ(panel->enableIfText(main), String("sysc(ON)")) << "stored without an ECU";
    EXPECT_TRUE(tabs().tabBar()->isPageEnabled(main)) << "nothing to evaluate against";
    // The new tab information is a change of its own.
    EXPECT_GE(changes(), 1);
    int announced = changes();

    tabHost.context = &first;
    panel->selectTabEnableIf(main);
    EXPECT_FALSE(tabs().tabBar()->isPageEnabled(main));
    const int lookups = first.constantLookups;
    EXPECT_GT(lookups, 0);
    EXPECT_EQ(changes(), ++announced);

    panel->selectTabEnableIf(main);
    EXPECT_EQ(first.constantLookups, lookups) << "the same text is not evaluated again";
    EXPECT_EQ(changes(), ++announced);

    tabHost.context = &second;
    panel->selectTabEnableIf(main);
    EXPECT_GT(second.constantLookups, 0);
    EXPECT_EQ(first.constantLookups, lookups);
    EXPECT_TRUE(tabs().tabBar()->isPageEnabled(main)) << "evaluated against the new ECU";
    EXPECT_EQ(changes(), ++announced);
    tabHost.context = nullptr;
}

// For a reviewer: the panel with numbered tabs in two groups, and the panel
// while the loading overlay covers it.
TEST_F(DocumentPanelTest, Screenshots)
{
    for (const char* title : {"Fuel", "Ignition", "Boost", "Idle", "Lambda"})
        addTab(title);
    const korr::Uuid group = addGroup("Dyno");
    panel->moveTabToGroup(addTab("Dyno run"), group);
    tabs().selectGroup(gw::TabControl::ungroupedKey());
    panel->selectPage(panel->pageAt(1));
    frame->SetSize(wxSize(720, 360));
    frame->Layout();
    auto shoot = [this](const char* name) {
        frame->Refresh();
        wxImage shot;
        korr::testing::settle(10);
        shot = gw::captureScreen(panel->GetScreenRect());
        EXPECT_TRUE(shot.IsOk());
        shot.SaveFile(korr::testing::screenshotPath(name).string(), wxBITMAP_TYPE_PNG);
    };
    shoot("document-panel.png");
    panel->showLoadingOverlay(true);
    shoot("document-panel-loading.png");
    panel->showLoadingOverlay(false);
}
