// The status pane over the real ECU mediator's status messages: it follows
// the newest message only while the user looks at the end, and its context
// menu switches the automatic showing and copies the messages.
#include "app/workspace/panels/StatusPane.h"

#include "app/mediator/StatusMessageModel.h"
#include "app/workspace/panels/tests/PanelsFixture.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/Menu.h"

#include <gtest/gtest.h>
#include <wx/sizer.h>

namespace panelstest {

using korr::String;
using txcore::StatusPane;

class StatusPaneTest : public PanelsTest
{
protected:
    StatusPane* makePane()
    {
        auto* pane = dynamic_cast<StatusPane*>(
            korr::ViewRegistry::instance().makeView(String("StatusPane"), frame));
        EXPECT_NE(pane, nullptr);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(pane, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Layout();
        pane->setUserSettings(&settings);
        pane->setSession(session.get());
        return pane;
    }
    void addMessages(int count, int level = 0)
    {
        for (int i = 0; i < count; ++i)
            mediator->statusMessages().addMessage(String::Format("message %d", i), level);
    }
    // Runs the handler of the context menu's item with that label.
    static bool choose(korr::gui::wx::MenuPopup& menu, const char* label)
    {
        for (wxMenuItem* item : menu.GetMenuItems())
            if (auto* own = dynamic_cast<korr::gui::wx::MenuItem*>(item);
                own && item->GetItemLabelText() == label && own->handler) {
                own->handler();
                return true;
            }
        return false;
    }
};

TEST_F(StatusPaneTest, NewMessagesKeepTheViewOfAUserWhoScrolledUp)
{
    StatusPane* pane = makePane();
    korr::gui::wx::ModelGridAuto* grid = pane->grid();
    EXPECT_EQ(pane->messageModel(), &mediator->statusMessages());
    addMessages(200);
    EXPECT_TRUE(grid->isScrolledToBottom()) << "it follows the end from the start";

    grid->Scroll(0, 0);
    grid->scrolled.emit(0, 0);
    ASSERT_FALSE(pane->followEnd());
    addMessages(5);
    EXPECT_EQ(grid->GetViewStart().y, 0) << "the user's view stays";

    grid->scrollToBottom();
    grid->scrolled.emit(0, 0);
    ASSERT_TRUE(pane->followEnd());
    addMessages(5);
    EXPECT_TRUE(grid->isScrolledToBottom());
    EXPECT_EQ(grid->model()->rowCount(), 210);
}

TEST_F(StatusPaneTest, WithoutSessionItShowsNothing)
{
    StatusPane* pane = makePane();
    addMessages(3);
    pane->setSession(nullptr);
    EXPECT_EQ(pane->messageModel(), nullptr);
    EXPECT_EQ(pane->ecu(), nullptr);
    EXPECT_EQ(pane->grid()->model(), nullptr);
}

TEST_F(StatusPaneTest, TheMenuSwitchesAutoShowAndCopiesTheMessages)
{
    StatusPane* pane = makePane();
    settings.setSuppressStatusPopup(false);
    {
        korr::gui::wx::MenuPopup menu;
        pane->addContextMenuItems(menu, txcore::MenuStyle{}, nullptr);
        wxMenuItem* autoShow = menu.FindItem(menu.FindItem("Auto show when connecting"));
        ASSERT_NE(autoShow, nullptr);
        EXPECT_TRUE(autoShow->IsChecked());
        ASSERT_TRUE(choose(menu, "Auto show when connecting"));
    }
    EXPECT_TRUE(settings.suppressStatusPopup());
    korr::UserSettings reread{korr::testing::pathText(dir / "user_settings.xml")};
    EXPECT_TRUE(reread.suppressStatusPopup()) << "saved at once";

    struct Case
    {
        int messages;
        const char* text;
    };
    const Case cases[] = {{0, ""}, {2, "message 0\r\nmessage 1\r\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.messages);
        mediator->statusMessages().clear();
        addMessages(c.messages);
        dialogs.clipboardTexts.clear();
        korr::gui::wx::MenuPopup menu;
        pane->addContextMenuItems(menu, txcore::MenuStyle{}, nullptr);
        ASSERT_TRUE(choose(menu, "Copy to clipboard"));
        ASSERT_EQ(dialogs.clipboardTexts.size(), 1u);
        EXPECT_EQ(dialogs.clipboardTexts[0], String(c.text));
    }
}

TEST_F(StatusPaneTest, OnePaneMovesToTheParentThatAsks)
{
    korr::ViewRegistry& views = korr::ViewRegistry::instance();
    auto* other = new wxFrame(frame, wxID_ANY, "other");
    wxWindow* first = views.makeView(String("StatusPane"), frame);
    EXPECT_EQ(views.makeView(String("STATUSPANE"), frame), first);
    EXPECT_EQ(first->GetParent(), frame) << "the same parent: not moved";
    EXPECT_EQ(views.makeView(String("StatusPane"), other), first);
    EXPECT_EQ(first->GetParent(), other);
    EXPECT_EQ(views.makeView(String("NoSuchPanel"), frame), nullptr);
}

} // namespace panelstest
