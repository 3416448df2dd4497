// The page description: its defaults, member-wise copies, and the tab
// control keeping a description handed in as a PageInfo whole.
#include "gui/windows/PageInfo.h"

#include "gui/windows/ClientTabInfo.h"
#include "gui/windows/TabControl.h"
#include "gui/windows/tests/WindowTestSupport.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>

using namespace korr;
using namespace korr::gui::wx;

namespace {

TEST(PageInfoTest, ACaptionAloneGivesTheFixedDefaults)
{
    // Everything but the caption keeps its initial value, so a changed default shows up here.
    const PageInfo info("Maps");
    EXPECT_EQ(info.caption, "Maps");
    EXPECT_EQ(info.icon, Icon());
    EXPECT_FALSE(info.activated);
    EXPECT_EQ(info.appObject, nullptr);
    // The two flags that start set.
    EXPECT_TRUE(info.enabled);
    EXPECT_TRUE(info.visible);
    EXPECT_FALSE(info.closable);
    EXPECT_FALSE(info.warning);
    EXPECT_FALSE(info.pinned);
    EXPECT_EQ(info.badge, 0);
    EXPECT_EQ(info.helpContext, 0);
    for (const String* text : {&info.iconText, &info.toolTipTitle, &info.toolTip, &info.helpText})
        EXPECT_TRUE(text->empty());
}

// Gives the fields values that differ from their defaults, with enabled and visible turned off, so
// that one lost in copying is noticed. The counter is captured by reference and has to outlive
// every copy of the result.
PageInfo filledInfo(int& calls)
{
    PageInfo info("Page");
    info.iconText = "Map";
    info.closable = true;
    info.toolTipTitle = "Title";
    info.toolTip = "Tip";
    info.warning = true;
    info.badge = 3;
    info.enabled = false;
    info.activated = [&calls] { ++calls; };
    info.pinned = true;
    info.visible = false;
    info.helpContext = 42;
    info.helpText = "Help";
    info.appObject = std::make_shared<ClientTabInfo>("app");
    return info;
}

// Leaves out the callback and the application's object: the callers compare the object by identity
// and call the callback themselves.
void expectFilled(const PageInfo& info)
{
    EXPECT_EQ(info.caption, "Page");
    EXPECT_EQ(info.iconText, "Map");
    EXPECT_TRUE(info.closable);
    EXPECT_EQ(info.toolTipTitle, "Title");
    EXPECT_EQ(info.toolTip, "Tip");
    EXPECT_TRUE(info.warning);
    EXPECT_EQ(info.badge, 3);
    EXPECT_FALSE(info.enabled);
    EXPECT_TRUE(info.pinned);
    EXPECT_FALSE(info.visible);
    EXPECT_EQ(info.helpContext, 42);
    EXPECT_EQ(info.helpText, "Help");
}

TEST(PageInfoTest, CopiesAreMemberWiseAndShareTheApplicationsObject)
{
    int calls = 0;
    const PageInfo original = filledInfo(calls);
    const PageInfo copy = original;
    expectFilled(copy);
    // The pointer is copied and not the object, so both descriptions refer to the same one.
    EXPECT_EQ(copy.appObject, original.appObject);
    ASSERT_TRUE(copy.activated);
    copy.activated();
    // The copied callback still counts in the same variable, so this call gives 1 and the one
    // through the kept description below gives 2.
    EXPECT_EQ(calls, 1);

    // What the tab components keep is the whole description.
    const ClientTabInfo kept = original;
    expectFilled(kept);
    EXPECT_EQ(kept.appObject, original.appObject);
    ASSERT_TRUE(kept.activated);
    kept.activated();
    EXPECT_EQ(calls, 2);
}

TEST(PageInfoTest, TheTabControlKeepsADescriptionHandedInWhole)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "tabs", wxPoint(20, 20), wxSize(400, 300));
    frame->Show();
    auto* control = new TabControl(frame);
    auto* page = new wxPanel(frame);
    int calls = 0;
    const PageInfo info = filledInfo(calls);
    control->addPage(page, info);
    // A reference to what the control stores, so it must not be used once the frame, the control's
    // parent, is destroyed.
    const ClientTabInfo& kept = control->pageInfo(TabPage::ofWindow(page));
    expectFilled(kept);
    EXPECT_EQ(kept.appObject, info.appObject);
    frame->Destroy();
    // Destroy only schedules the frame; running the pending calls deletes it together with the
    // control and the page.
    korr::testing::runPendingCalls(1);
}

} // namespace
