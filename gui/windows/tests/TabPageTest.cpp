/*
 * Checks how a TabPage, wrapping a window, a sizer or nothing, answers questions of containment,
 * visibility and tooltips. A fixture builds one small tree of real windows and sizers on a shown
 * frame, and the tests wrap parts of it with ofWindow() and ofSizer() and compare the answers. The
 * frame owns the whole tree, so destroying it is the one cleanup the tests need.
 */
#include "gui/windows/TabPage.h"
#include "gui/windows/tests/WindowTestSupport.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/tooltip.h>

using namespace korr::gui::wx;

namespace {

// frame: sizer `outer` holds the panel `page` and the nested sizer `nested`
// (window `other`, and the empty sizer `deep`); `page` has its own sizer
// `own` holding `child`.
class TabPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "pages", wxPoint(20, 20), wxSize(300, 200));
        page = new wxPanel(frame);
        child = new wxPanel(page);
        own = new wxBoxSizer(wxVERTICAL);
        own->Add(child);
        page->SetSizer(own);
        other = new wxPanel(frame);
        outer = new wxBoxSizer(wxVERTICAL);
        nested = new wxBoxSizer(wxHORIZONTAL);
        deep = new wxBoxSizer(wxHORIZONTAL);
        nested->Add(other);
        nested->Add(deep);
        outer->Add(page);
        outer->Add(nested);
        frame->SetSizer(outer);
        frame->Show();
    }
    void TearDown() override
    {
        // A top-level window is deleted later, not inside Destroy(), so pending work runs here
        // before the next test builds its frame.
        frame->Destroy();
        korr::testing::runPendingCalls(1);
    }

    wxFrame* frame = nullptr;
    wxPanel* page = nullptr;
    wxPanel* child = nullptr;
    wxPanel* other = nullptr;
    wxSizer* own = nullptr;
    wxSizer* outer = nullptr;
    wxSizer* nested = nullptr;
    wxSizer* deep = nullptr;
};

TEST_F(TabPageTest, ContainsFollowsSizerItemsAndWindowNesting)
{
    const TabPage w = TabPage::ofWindow(page);
    const TabPage s = TabPage::ofSizer(outer);
    struct Case
    {
        const char* name;
        TabPage page;
        TabPage other;
        bool contains;
    };
    // A sizer is searched through its items and the sizers among them, not through child windows:
    // outer reaches deep by way of nested, but not child, which is known only to page and to
    // page's own sizer. A window also counts both its own sizer and the sizer it lies in as
    // contained.
    const Case cases[] = {
        {"sizer itself", s, s, true},
        {"sizer: window item", s, w, true},
        {"sizer: nested sizer", s, TabPage::ofSizer(nested), true},
        {"sizer: window of a nested sizer", s, TabPage::ofWindow(other), true},
        {"sizer: sizer two levels down", s, TabPage::ofSizer(deep), true},
        {"sizer: window inside an item window", s, TabPage::ofWindow(child), false},
        {"nested sizer: outer item", TabPage::ofSizer(nested), w, false},
        {"window itself", w, w, true},
        {"window: child window", w, TabPage::ofWindow(child), true},
        {"window: sibling window", w, TabPage::ofWindow(other), false},
        {"window: its own sizer", w, TabPage::ofSizer(own), true},
        {"window: its containing sizer", w, s, true},
        {"window: a sizer of its parent", w, TabPage::ofSizer(nested), false},
        {"child: its parent", TabPage::ofWindow(child), w, false},
        {"null holds nothing", TabPage(), w, false},
        {"null lies in nothing", w, TabPage(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.page.contains(c.other), c.contains);
    }
}

TEST_F(TabPageTest, ShowReachesTheWindowOrEverySizerItemAndOnlyWindowsHaveTips)
{
    // nested holds other but not page, so hiding it must leave page visible.
    TabPage::ofSizer(nested).show(false);
    EXPECT_FALSE(other->IsShown());
    EXPECT_TRUE(page->IsShown());
    TabPage::ofSizer(nested).show(true);
    EXPECT_TRUE(other->IsShown());
    TabPage::ofWindow(page).show(false);
    EXPECT_FALSE(page->IsShown());
    // A null page has nothing to show; the call only has to return.
    TabPage().show(true);

    EXPECT_EQ(TabPage::ofWindow(page).toolTip(), nullptr);
    page->SetToolTip("tip");
    // Fatal on failure, because the next check dereferences the tip.
    ASSERT_NE(TabPage::ofWindow(page).toolTip(), nullptr);
    EXPECT_EQ(TabPage::ofWindow(page).toolTip()->GetTip(), "tip");
    // outer holds page, which has a tip by now, yet a sizer does not pass on the tips of its
    // items.
    EXPECT_EQ(TabPage::ofSizer(outer).toolTip(), nullptr);
    EXPECT_EQ(TabPage().toolTip(), nullptr);
}

} // namespace
