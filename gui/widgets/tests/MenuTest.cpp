/*
 * Checks the helpers that read menu labels and choose menu bar colours, then the menus themselves
 * inside a real frame. Commands are sent with SendEvent() instead of by clicking. A command goes
 * to its item's handler first, and one without a handler travels on to the frame, where the
 * fixture records its id. The remaining tests cover titles, the icon for each item state, submenus
 * and the tool bar.
 */
#include "gui/widgets/Menu.h"
#include "gui/widgets/MenuText.h"
#include "gui/widgets/tests/TestIcons.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <memory>
#include <vector>

using namespace korr::gui::wx;
using korr::String;
using korr::gui::wx::test::squareIcon;

namespace {

TEST(MenuTextTest, MnemonicPositionCountsADoubledAmpersandAsOne)
{
    // The position is an index into the plain text, after the marks are taken out; -1 means that
    // there is no mnemonic.
    struct Case
    {
        const wchar_t* label;
        int position;
        const wchar_t* plain;
    };
    // In "A&&B &Cut" the doubled ampersand becomes one character, so the plain text is "A&B Cut"
    // and the C stands at index 4. With two marks the first one counts, though both are removed; a
    // mark at the very end has no letter and is just dropped.
    const Case cases[] = {
        {L"&File", 0, L"File"},
        {L"E&xit", 1, L"Exit"},
        {L"A&&B &Cut", 4, L"A&B Cut"},
        {L"&&Both", -1, L"&Both"},
        {L"No mark", -1, L"No mark"},
        {L"Last&", -1, L"Last"},
        {L"", -1, L""},
        {L"&One &Two", 0, L"One Two"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mnemonicPosition(c.label), c.position) << String(c.label);
        EXPECT_EQ(withoutMnemonics(c.label), String(c.plain)) << String(c.label);
    }
    // The label is cut at the tab, which drops the shortcut, and the rest loses its mnemonic
    // marks.
    EXPECT_EQ(plainMenuLabel(L"&Open...\tCtrl+O"), String(L"Open..."));
    EXPECT_EQ(plainMenuLabel(L"Save && Close\tCtrl+&S"), String(L"Save & Close"));
}

// The flags are ranked by position: the first true one decides and those after it are ignored. The
// last line is the case where none is set.
TEST(MenuTextTest, MenuBarItemColoursFollowTheFirstStateThatApplies)
{
    EXPECT_EQ(menuBarItemColours(true, true, true), (MenuColourEntries{15, 17}));
    EXPECT_EQ(menuBarItemColours(false, true, true), (MenuColourEntries{16, 18}));
    EXPECT_EQ(menuBarItemColours(false, false, true), (MenuColourEntries{13, 14}));
    EXPECT_EQ(menuBarItemColours(false, false, false), (MenuColourEntries{15, 18}));
}

// The frame takes over the menu bar and the bar its menus, so destroying the frame frees them all;
// the pointers here are just for access.
class MenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "menus");
        bar = new MenuBar;
        popup = new MenuPopup;
        bar->Append(popup, "&File");
        frame->SetMenuBar(bar);
        // Records the commands that no item handler has taken. An empty list therefore shows that
        // a command was stopped on its way.
        frame->Bind(wxEVT_MENU, [this](wxCommandEvent& e) { frameSaw.push_back(e.GetId()); });
    }
    void TearDown() override { frame->Destroy(); }

    wxFrame* frame = nullptr;
    MenuBar* bar = nullptr;
    MenuPopup* popup = nullptr;
    std::vector<int> frameSaw;
};

TEST_F(MenuTest, AnItemWithAHandlerRunsItAndOneWithoutLetsTheCommandThrough)
{
    int ran = 0;
    MenuItem* with = popup->appendItem("&Run", [&] { ++ran; });
    MenuItem* without = popup->appendActionItem(7001, "&Pass", "help", {});
    EXPECT_EQ(without->GetId(), 7001);
    EXPECT_EQ(without->GetHelp(), "help");
    // No id was given for this item, so it must have received a real one; the events below are
    // sent by that id.
    EXPECT_NE(with->GetId(), wxID_ANY);

    popup->SendEvent(with->GetId());
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(frameSaw.empty());
    EXPECT_EQ(popup->lastSelectedId, with->GetId());

    popup->SendEvent(7001);
    EXPECT_EQ(frameSaw, std::vector<int>{7001});
    // The selected id is noted whether or not the item has a handler.
    EXPECT_EQ(popup->lastSelectedId, 7001);
}

// A plain wxMenu knows nothing of MenuItem handlers, so the bar has to find the item and run its
// handler when the command passes through.
TEST_F(MenuTest, TheBarRunsHandlersOfItemsInPlainMenus)
{
    auto* plain = new wxMenu;
    bar->Append(plain, "&Edit");
    int ran = 0;
    auto* item = new MenuItem(plain, wxID_ANY, "&Cut", {});
    item->handler = [&] { ++ran; };
    plain->Append(item);
    plain->Append(7002, "&Other");

    plain->SendEvent(item->GetId());
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(frameSaw.empty());
    plain->SendEvent(7002);
    EXPECT_EQ(frameSaw, std::vector<int>{7002});
}

TEST_F(MenuTest, TitleComesAndGoesWithItsSeparator)
{
    popup->appendItem("one", {});
    popup->appendItem("two", {});
    ASSERT_EQ(popup->GetMenuItemCount(), 2u);

    popup->setTitle("Title");
    // Two items plus the title and its separator make four. Renaming keeps that count, and an
    // empty title takes both extras away again.
    ASSERT_EQ(popup->GetMenuItemCount(), 4u);
    EXPECT_EQ(popup->FindItemByPosition(0), popup->titleItem());
    EXPECT_EQ(popup->FindItemByPosition(0)->GetItemLabelText(), "Title");
    EXPECT_TRUE(popup->FindItemByPosition(1)->IsSeparator());

    popup->setTitle("Renamed");
    EXPECT_EQ(popup->GetMenuItemCount(), 4u);
    EXPECT_EQ(popup->titleItem()->GetItemLabelText(), "Renamed");

    popup->setTitle("");
    EXPECT_EQ(popup->titleItem(), nullptr);
    ASSERT_EQ(popup->GetMenuItemCount(), 2u);
    EXPECT_EQ(popup->FindItemByPosition(0)->GetItemLabelText(), "one");

    // An empty menu: the separator is appended, the title goes above it.
    MenuPopup empty;
    // Clearing a title that was not set must add nothing, not even a separator.
    empty.setTitle("");
    EXPECT_EQ(empty.GetMenuItemCount(), 0u);
    empty.setTitle("T");
    ASSERT_EQ(empty.GetMenuItemCount(), 2u);
    EXPECT_EQ(empty.FindItemByPosition(0), empty.titleItem());
    EXPECT_TRUE(empty.FindItemByPosition(1)->IsSeparator());
}

TEST_F(MenuTest, ItemsShowTheIconOfTheirState)
{
    const Icon normal = squareIcon(200);
    const Icon checked = squareIcon(50);
    MenuItem* plain = popup->appendItemWithIcon("&Icon", normal, {});
    EXPECT_TRUE(plain->GetBitmap().IsOk());
    EXPECT_TRUE(plain->shownIcon() == normal);
    // The disabled icon was not set; it is derived from the normal one.
    EXPECT_TRUE(plain->disabledIcon() == normal.disabled());
    plain->Enable(false);
    EXPECT_TRUE(plain->shownIcon() == plain->disabledIcon());

    auto* check = new MenuItem(popup, wxID_ANY, "&Check", {});
    // Check() works only on a checkable item, so this has to come before it.
    check->SetCheckable(true);
    check->setIcon(normal);
    check->setCheckedIcon(checked);
    popup->Append(check);
    EXPECT_TRUE(check->shownIcon() == normal);
    check->Check(true);
    EXPECT_TRUE(check->checkedState());
    EXPECT_TRUE(check->shownIcon() == checked);
    check->Enable(false);
    // Checked and disabled together use a fourth icon, made from the checked one. It differs from
    // the plain disabled icon because the two come from different squares, 50 and 200.
    EXPECT_TRUE(check->shownIcon() == check->checkedDisabledIcon());
    EXPECT_TRUE(check->checkedDisabledIcon() == checked.disabled());
    EXPECT_FALSE(check->checkedDisabledIcon() == check->disabledIcon());

    // No icon: nothing to show in any state.
    MenuItem* bare = popup->appendItem("&Bare", {});
    bare->Enable(false);
    EXPECT_TRUE(bare->shownIcon().isEmpty());
}

TEST_F(MenuTest, SubMenusAndSeparators)
{
    MenuItem* holder = nullptr;
    // The call returns the new submenu and hands back, through the last argument, the item in the
    // parent menu that opens it.
    MenuPopup* sub = popup->appendSubMenu("&More", squareIcon(9), &holder);
    ASSERT_NE(sub, nullptr);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->GetSubMenu(), sub);
    EXPECT_FALSE(holder->icon().isEmpty());
    EXPECT_EQ(popup->appendSeparator()->GetId(), wxID_SEPARATOR);

    int ran = 0;
    MenuItem* deep = sub->appendItemWithHelp("&Deep", "deep help", {}, [&] { ++ran; });
    EXPECT_EQ(deep->GetHelp(), "deep help");
    // Sent on the submenu itself, so the id is noted there and the handler still runs one level
    // down.
    sub->SendEvent(deep->GetId());
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(sub->lastSelectedId, deep->GetId());
    EXPECT_TRUE(frameSaw.empty());
}

TEST_F(MenuTest, AuiToolBarIsMadeInTwoSteps)
{
    auto* toolBar = new AuiToolBar(frame);
    EXPECT_EQ(toolBar->GetParent(), frame);
    EXPECT_TRUE(toolBar->HasFlag(wxAUI_TB_HORZ_LAYOUT) ==
                bool(wxAUI_TB_DEFAULT_STYLE & wxAUI_TB_HORZ_LAYOUT));
    toolBar->AddTool(7003, "tool", toBitmapBundle(squareIcon(1)));
    // Realize() lays the bar out and has to follow AddTool() for the new tool to get its place.
    toolBar->Realize();
    EXPECT_NE(toolBar->FindTool(7003), nullptr);
}

} // namespace
