// The page operations of a tab container reference, over a tab control and
// over a tab sidebar alike, and with neither set.
#include "app/docking/TabContainerRef.h"

#include "gui/graphics/AppGraphics.h"
#include "gui/windows/TabBar.h"
#include "gui/windows/TabControl.h"
#include "gui/windows/TabSidebarItemModel.h"
#include "gui/windows/TabSidebarWidget.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <memory>
#include <string>
#include <vector>

using namespace txcore;
using korr::String;
namespace gw = korr::gui::wx;

namespace {

// Fills the image in memory, so the label test has an icon to set and compare without loading an
// image.
gw::Icon squareIcon()
{
    wxImage image(16, 16);
    image.SetRGB(wxRect(0, 0, 16, 16), 200, 10, 10);
    return gw::Icon::fromBitmap(wxBitmap(image));
}

// Chooses which container SetUp makes. The parameterised tests run once per value, so both
// containers must give the same answers.
enum class Kind
{
    Control,
    Sidebar
};

// One of control and sidebar is set per run and the other stays null; current() and the dead
// container test choose by checking control. The raw pointers own nothing: the frame destroys its
// child windows and its sizer.
class TabContainerRefTest : public ::testing::TestWithParam<Kind>
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "container", wxPoint(30, 30), wxSize(500, 400));
        if (GetParam() == Kind::Control) {
            control = new gw::TabControl(frame);
            ref = TabContainerRef(control);
            for (const char* name : {"A", "B", "C"}) {
                // The page must be a child of the control's content panel, whereas the sidebar's
                // pages below are children of the frame.
                auto* page = new wxPanel(control->contentPanel());
                control->addPage(page, gw::ClientTabInfo(String(name)));
                pages.push_back(page);
            }
        } else {
            sidebar = new gw::TabSidebarWidget(frame);
            // The sidebar is a sizer, so the frame owns it from here on and deletes it when
            // another sizer, or null, is set.
            frame->SetSizer(sidebar);
            ref = TabContainerRef(sidebar);
            for (const char* name : {"A", "B", "C"}) {
                auto* page = new wxPanel(frame);
                sidebar->addPage(gw::ClientTabInfo(String(name)), gw::TabPage::ofWindow(page));
                pages.push_back(page);
            }
        }
        // A real window that is never added to the container, for asking about a page it does not
        // hold.
        stranger = new wxPanel(frame);
        frame->Show();
    }
    void TearDown() override
    {
        // Destroying a top-level window only queues it; the idle pass deletes it, so no frame is
        // left over for the next test.
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }

    gw::TabPage page(int i) const { return gw::TabPage::ofWindow(pages[std::size_t(i)]); }
    gw::TabPage current() const
    {
        return control ? control->currentPage() : sidebar->currentPage();
    }
    // The first letters of the captions of the pages held, by index.
    std::string order() const
    {
        // A place that no page claims keeps its dash. With C moved to the front the result is
        // "CAB"; with B removed from "ABC" it is "AC-", as A answers 0, C answers 1 and B answers
        // -1.
        std::string byIndex(pages.size(), '-');
        for (wxWindow* window : pages) {
            const gw::TabPage p = gw::TabPage::ofWindow(window);
            const int index = ref.indexOf(p);
            if (index >= 0 && std::size_t(index) < byIndex.size())
                byIndex[std::size_t(index)] = ref.item(p).info.caption.toStdString()[0];
        }
        return byIndex;
    }

    // A member, so it is set up before SetUp makes the first window and outlives TearDown.
    gw::ProgramGraphicsScope graphics;
    wxFrame* frame = nullptr;
    gw::TabControl* control = nullptr;
    gw::TabSidebarWidget* sidebar = nullptr;
    TabContainerRef ref;
    std::vector<wxWindow*> pages;
    wxPanel* stranger = nullptr;
};

TEST_P(TabContainerRefTest, ItemsIndicesAndLabels)
{
    EXPECT_EQ(order(), "ABC");
    const gw::TabSidebarItem b = ref.item(page(1));
    EXPECT_EQ(b.page, page(1));
    EXPECT_EQ(b.info.caption, String("B"));
    EXPECT_TRUE(ref.contains(page(1)));

    const gw::Icon icon = squareIcon();
    ref.setLabel(page(1), icon, String("Boost"));
    EXPECT_EQ(ref.item(page(1)).info.caption, String("Boost"));
    // Caption and icon are both read back through the reference, which shows that setLabel changed
    // the tab itself.
    EXPECT_TRUE(ref.item(page(1)).info.icon == icon);

    // A page it does not hold: -1, false, an empty item, and no label made.
    const gw::TabPage foreign = gw::TabPage::ofWindow(stranger);
    EXPECT_EQ(ref.indexOf(foreign), -1);
    EXPECT_FALSE(ref.contains(foreign));
    EXPECT_TRUE(ref.item(foreign).page.isNull());
    EXPECT_TRUE(ref.item(foreign).info.caption.empty());
    ref.setLabel(foreign, icon, String("New"));
    EXPECT_FALSE(ref.contains(foreign));
    EXPECT_EQ(order(), "ABC");
}

TEST_P(TabContainerRefTest, SelectMoveRemoveAndClose)
{
    ref.select(page(2));
    EXPECT_EQ(current(), page(2));
    ref.select(gw::TabPage::ofWindow(stranger));
    EXPECT_EQ(current(), page(2)) << "a foreign page selects nothing";

    // C is moved onto A and takes its place: "ABC" becomes "CAB", so A goes from 0 to 1.
    ref.movePage(page(2), page(0));
    EXPECT_EQ(ref.indexOf(page(2)), 0);
    EXPECT_EQ(ref.indexOf(page(0)), 1);

    // Removing hands the page back alive; closing destroys it.
    wxWeakRef<wxWindow> removed(pages[1]);
    ref.remove(page(1));
    EXPECT_FALSE(ref.contains(page(1)));
    ASSERT_TRUE(removed.get());
    EXPECT_FALSE(removed->IsShown());

    wxWeakRef<wxWindow> closed(pages[0]);
    // B is already out, leaving C and A. The weak reference turns null once the window is
    // destroyed, which may wait for the idle pass, so it is checked after that. C then stands
    // alone at index 0.
    ref.close(page(0));
    EXPECT_FALSE(ref.contains(page(0)));
    wxTheApp->ProcessIdle();
    EXPECT_FALSE(closed.get());
    EXPECT_EQ(ref.indexOf(page(2)), 0);
}

TEST_P(TabContainerRefTest, RemovingTheCurrentPageShowsANeighbour)
{
    // C at index 2 goes and nothing follows it, so B at 1 comes up. Then A at 0 goes, B slides
    // down to 0 and is shown.
    ref.select(page(2));
    ref.remove(page(2));
    EXPECT_EQ(current(), page(1)) << "the last one removed: the one before it";
    ref.select(page(0));
    ref.remove(page(0));
    EXPECT_EQ(current(), page(1)) << "the one now at its place";
}

TEST_P(TabContainerRefTest, ADeadContainerIsNone)
{
    // Either way the container dies while ref still refers to it. The control is destroyed as a
    // window, the sidebar by taking the sizer from the frame.
    if (control)
        control->Destroy();
    else
        frame->SetSizer(nullptr);
    // The control's pages die with it, so their pointers must not be used after this.
    pages.clear();
    wxTheApp->ProcessIdle();
    EXPECT_EQ(ref.tabControl(), nullptr);
    EXPECT_EQ(ref.tabSidebar(), nullptr);
    const gw::TabPage foreign = gw::TabPage::ofWindow(stranger);
    EXPECT_EQ(ref.indexOf(foreign), -1);
    // With the container gone these calls must do nothing; the page they are given is neither
    // hidden nor destroyed.
    ref.select(foreign);
    ref.remove(foreign);
    ref.close(foreign);
    EXPECT_TRUE(stranger->IsShown());
}

// The last argument names the runs, which then end in "/TabControl" or "/TabSidebar" in place of a
// number.
INSTANTIATE_TEST_SUITE_P(Containers, TabContainerRefTest,
                         ::testing::Values(Kind::Control, Kind::Sidebar),
                         [](const auto& info) {
                             return info.param == Kind::Control ? "TabControl" : "TabSidebar";
                         });

// Uses the control directly, because the groups are made and asked for through its own calls. A
// and B stay in the group they were added to, C goes to "Other".
TEST(TabContainerRefGroups, SelectAndMoveFollowTheTabGroups)
{
    gw::ProgramGraphicsScope graphics;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "groups", wxPoint(30, 30), wxSize(500, 400));
    auto* control = new gw::TabControl(frame);
    TabContainerRef ref(control);
    std::vector<gw::TabPage> pages;
    for (const char* name : {"A", "B", "C"}) {
        auto* window = new wxPanel(control->contentPanel());
        control->addPage(window, gw::ClientTabInfo(String(name)));
        pages.push_back(gw::TabPage::ofWindow(window));
    }
    const korr::Uuid other = control->addGroup(String("Other"));
    control->tabBar()->moveTabs({pages[2]}, other, 0);
    // Shows the group of A and B, so that selecting C afterwards has to change the group as well.
    control->selectGroup(control->groupKeyOfPage(pages[0]).value());
    frame->Show();

    // The page is not in the group shown: its own group comes up.
    ref.select(pages[2]);
    EXPECT_EQ(control->currentPage(), pages[2]);
    EXPECT_EQ(control->currentGroupKey(), other);

    // Moving onto a page of another group moves into that group, at its place.
    ref.movePage(pages[0], pages[2]);
    EXPECT_EQ(control->groupKeyOfPage(pages[0]), std::optional<korr::Uuid>(other));
    // B stays behind: the move takes the named page and not its whole group.
    EXPECT_NE(control->groupKeyOfPage(pages[1]), std::optional<korr::Uuid>(other));
    frame->Destroy();
    wxTheApp->ProcessIdle();
}

TEST(TabContainerRefNone, AnEmptyReferenceAnswersNeutrally)
{
    TabContainerRef ref;
    // The page is not null, yet no window stands behind it. With no container set, the calls have
    // to answer without using the page.
    const gw::TabPage page = gw::TabPage::ofWindow(reinterpret_cast<wxWindow*>(&ref));
    EXPECT_EQ(ref.indexOf(page), -1);
    EXPECT_FALSE(ref.contains(page));
    EXPECT_TRUE(ref.item(page).page.isNull());
    ref.select(page);
    ref.close(page);
    ref.remove(page);
    ref.movePage(page, page);
    ref.setLabel(page, gw::Icon(), String("x"));
}

} // namespace
