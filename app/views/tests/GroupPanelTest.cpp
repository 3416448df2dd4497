// The group panel over real placed pages: ungrouping puts the windows back
// at their on-screen places, the archive form of the inner page, the menu
// and the layout change the outer page hears.
#include "app/views/GroupPanel.h"

#include "app/docking/model/ComponentKindRegistry.h"
#include "app/docking/model/DockedWindow.h"
#include "app/docking/model/DockedWindowTarget.h"
#include "app/docking/model/DockingKinds.h"
#include "app/views/DockingViewClasses.h"
#include "app/views/PlacedViewPage.h"
#include "app/views/ViewRegistry.h"
#include "app/views/testsupport/ViewTestSupport.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/Icon.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/Menu.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/frame.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

using namespace txcore;
using korr::String;
namespace gw = korr::gui::wx;

namespace {

using WindowPtr = korr::RefCountedGuardedPtr<DockedWindow>;

// Puts group panels into docked windows of a real outer page and checks what the group does to
// that page, its archive and its menu. SetUp makes the frame and the outer page; placeGroup and
// addView then build the nesting from the outside in, and write and read pass a group through XML
// text under a root element of their own. The window helpers hand back raw pointers, which stay
// good while a page holds the window. Events are pumped by hand, because no main loop runs during
// a test.
class GroupPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The kinds and view classes are registered before any page is made or read. TestView gets
        // its archive name here, so a group read from text can make its views again.
        registerDockingKinds();
        registerDockingViewClasses();
        korr::ViewRegistry::instance().registerView<txcore::testing::TestView>(String("TestView"));
        archiver.emplace(korr::archiveViewWindow);
        frame = new wxFrame(nullptr, wxID_ANY, "group", wxPoint(10, 10), wxSize(800, 600));
        outer = new PlacedViewPage(frame, txcore::testing::hostServices(host));
        frame->Show();
        outer->SetSize(frame->GetClientSize());
    }
    void TearDown() override
    {
        // Destroy only queues a top-level window for deletion; ProcessIdle deletes it. The
        // archiver hook is dropped after that, so it is still installed while the pages go.
        frame->Destroy();
        wxTheApp->ProcessIdle();
        archiver.reset();
    }

    // A group panel in a docked window of the outer page at (x, y).
    GroupPanel* placeGroup(int x, int y)
    {
        auto* group = new GroupPanel(outer);
        // The group is wrapped in a docked window, inserted and then placed. The rectangle is that
        // of the docked window with its decoration, so the group's own content starts further in
        // than (x, y). The local reference ends on return, which leaves the window to the page.
        WindowPtr docked(new DockedWindow(group, String("Group"), gw::Icon()));
        outer->placedArea()->insertChild(docked.get(), -1);
        docked->setRect(x, y, 300, 200, DockLayoutMode::Layout);
        return group;
    }
    // A test view in a docked window of the group at (x, y) of its content.
    DockedWindow* addView(GroupPanel& group, int x, int y)
    {
        auto* view = new txcore::testing::TestView(group.innerPage()->pageWindow());
        WindowPtr docked(new DockedWindow(view, String("Boost"), gw::Icon()));
        // EXPECT rather than ASSERT, since a fatal assertion needs a function that returns void.
        EXPECT_TRUE(group.addWindow(docked.get(), x, y, 80, 60));
        return docked.get();
    }
    static String write(GroupPanel& group)
    {
        korr::ArchiveXml out(korr::ArchiveWrite);
        {
            // The inner block ends the root element before the text is taken from the archive.
            korr::ArchiveElement root(L"view", out);
            group.serialize(out);
        }
        String text;
        out.writeToString(text, false);
        return text;
    }
    static void read(GroupPanel& group, const String& text)
    {
        korr::ArchiveXml in(korr::ArchiveRead);
        in.readFromString(text);
        korr::ArchiveElement root(L"view", in);
        group.serialize(in);
    }
    std::vector<DockComponent*> outerWindows()
    {
        std::vector<DockComponent*> out;
        for (const DockComponentPtr& c : outer->placedArea()->currentPageRef().components)
            out.push_back(c.get());
        return out;
    }

    // Members go in reverse order, so the graphics scope outlives the host and whatever TearDown
    // left.
    gw::ProgramGraphicsScope graphics;
    txcore::testing::FakeHost host;
    std::optional<txcore::WindowArchiverHook::Scope> archiver;
    wxFrame* frame = nullptr;
    PlacedViewPage* outer = nullptr;
};

TEST_F(GroupPanelTest, UngroupingKeepsTheOnScreenPlacesAndClosesTheGroup)
{
    GroupPanel* group = placeGroup(100, 50);
    DockedWindow* first = addView(*group, 10, 20);
    DockedWindow* second = addView(*group, 120, 5);
    EXPECT_EQ(group->windowCount(), 2);
    DockedWindow* groupWindow = group->dockedWindow();
    ASSERT_NE(groupWindow, nullptr);
    const DockRect decoration = groupWindow->decorationSize();
    // The expected origin of the group's content on the outer page: half the decoration's width is
    // one side border, and the height less the width is what the top has beyond the borders. With
    // a decoration of 8 by 28, x0 is 4 + 100 + 1 = 105 and y0 is 4 + 50 + 28 - 8 + 1 = 75, so the
    // first window, at (10, 20) in the group, is expected at (115, 95).
    const int x0 = decoration.width / 2 + 100 + 1;
    const int y0 = decoration.width / 2 + 50 + decoration.height - decoration.width + 1;
    // A guarded pointer, because the group's window is expected to go. The reference to the first
    // window keeps that one alive while it changes parents.
    const korr::GuardedPtr<DockComponent> groupRef(groupWindow);
    const WindowPtr keepFirst(first);
    // A window of the outer page selected before: only the moved ones are after.
    WindowPtr other(new DockedWindow(new txcore::testing::TestView(outer), String("Other"),
                                     gw::Icon()));
    outer->placedArea()->insertChild(other.get(), -1);
    other->setRect(500, 400, 80, 60, DockLayoutMode::Layout);
    outer->placedArea()->selectComponents({other.get()});

    group->ungroup();
    // Work that ungrouping posts as events is done before the checks.
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(first->parent(), outer->placedArea());
    EXPECT_EQ(second->parent(), outer->placedArea());
    EXPECT_EQ(first->rect(), (DockRect{x0 + 10, y0 + 20, 80, 60}));
    EXPECT_EQ(second->rect(), (DockRect{x0 + 120, y0 + 5, 80, 60}));
    const std::vector<DockComponent*> windows = outerWindows();
    EXPECT_EQ(std::count(windows.begin(), windows.end(), groupRef.get()), 0)
        << "the group's window is closed";
    EXPECT_EQ(std::count(windows.begin(), windows.end(), first), 1);
    std::vector<DockComponent*> selected;
    for (const korr::GuardedPtr<DockComponent>& c : outer->placedArea()->selection())
        selected.push_back(c.get());
    // Both lists are sorted by address, so the order of the selection does not matter.
    std::sort(selected.begin(), selected.end());
    std::vector<DockComponent*> moved{first, second};
    std::sort(moved.begin(), moved.end());
    EXPECT_EQ(selected, moved);
    EXPECT_FALSE(other->isSelected());
}

// The inner page fills the group; its windows keep their sizes when the
// group's window grows (the page does not stretch them).
TEST_F(GroupPanelTest, TheInnerPageFillsTheGroupAndKeepsItsWindowsSizes)
{
    GroupPanel* group = placeGroup(10, 10);
    const auto resize = [group](int width, int height) {
        group->SetSize(width, height);
        group->Layout();
        wxYield();
    };
    // The first size is set before the window is added, so the second one is a real growth, from
    // 300 by 200 to 600 by 450, with the window already inside.
    resize(300, 200);
    DockedWindow* inside = addView(*group, 10, 20);
    wxWindow* page = group->innerPage()->pageWindow();
    EXPECT_EQ(page->GetParent(), group);
    EXPECT_EQ(page->GetName(), "GroupPanel");
    resize(600, 450);
    EXPECT_EQ(page->GetSize(), group->GetClientSize());
    EXPECT_EQ(inside->rect(), (DockRect{10, 20, 80, 60}));
}

TEST_F(GroupPanelTest, UngroupingAnEmptyGroupClosesItAndAddsNothing)
{
    GroupPanel* group = placeGroup(10, 10);
    // Guarded, so that it may turn null when the window closes; the loop below passes in that case
    // too, and also when no window is left.
    const korr::GuardedPtr<DockComponent> groupRef(group->dockedWindow());
    ASSERT_EQ(outerWindows().size(), 1u);
    group->ungroup();
    wxTheApp->ProcessPendingEvents();
    for (DockComponent* c : outerWindows())
        EXPECT_NE(c, groupRef.get());
}

TEST_F(GroupPanelTest, TheInnerPageTravelsInsidePanel)
{
    GroupPanel* group = placeGroup(10, 10);
    addView(*group, 10, 20);
    const String text = write(*group);
    EXPECT_NE(text.toUtf8().find("<panel"), std::string::npos);

    auto* copy = new GroupPanel(outer);
    read(*copy, text);
    EXPECT_EQ(copy->windowCount(), 1);
    int views = 0;
    copy->innerPage()->forEachView([&views](wxWindow* window) {
        views += dynamic_cast<txcore::testing::TestView*>(window) != nullptr;
    });
    EXPECT_EQ(views, 1);

    // A root without a panel element is no error: the group stays empty.
    auto* empty = new GroupPanel(outer);
    read(*empty, String("<view/>"));
    EXPECT_EQ(empty->windowCount(), 0);
}

// Each group in a group is a level of the layout's nesting: a chain deeper
// than the limit reads cut off and reported, never past the limit.
TEST_F(GroupPanelTest, GroupsInGroupsCountTowardsTheNestingLimit)
{
    auto innerGroup = [](GroupPanel& group) {
        GroupPanel* found = nullptr;
        group.innerPage()->forEachView([&found](wxWindow* window) {
            if (auto* inner = dynamic_cast<GroupPanel*>(window))
                found = inner;
        });
        return found;
    };
    // Three groups fit and 40 must not: the long chain tests the cut only while half of
    // kMaxComponentNesting is below 40. If the limit is raised to 80 or more, the chain has to
    // grow with it.
    for (const int groups : {3, 40}) {
        SCOPED_TRACE(groups);
        GroupPanel* top = placeGroup(10, 10);
        GroupPanel* at = top;
        // Starts at 1 because placeGroup has made the first group; for 3 groups the loop adds two,
        // each inside the one before.
        for (int i = 1; i < groups; ++i) {
            auto* inner = new GroupPanel(at->innerPage()->pageWindow());
            WindowPtr docked(new DockedWindow(inner, String("Group"), gw::Icon()));
            ASSERT_TRUE(at->addWindow(docked.get(), 5, 5, 200, 100));
            at = inner;
        }
        const String text = write(*top);

        auto* copy = new GroupPanel(outer);
        std::vector<String> reports;
        {
            korr::ArchiveXml in(korr::ArchiveRead);
            in.readFromString(text);
            // Connected before the group is read, so that reports made during the reading are
            // caught.
            in.reportSignal().connect([&reports](const String& r) { reports.push_back(r); });
            korr::ArchiveElement root(L"view", in);
            copy->serialize(in);
        }
        // Counts the copy itself, then walks inwards until a page holds no further group.
        int depth = 1;
        for (GroupPanel* g = innerGroup(*copy); g; g = innerGroup(*g))
            ++depth;
        if (groups == 3) {
            EXPECT_EQ(depth, 3);
            EXPECT_TRUE(reports.empty());
        } else {
            // A group in a docked window is two levels: the window and the group.
            EXPECT_EQ(depth, kMaxComponentNesting / 2);
            ASSERT_FALSE(reports.empty());
            EXPECT_NE(reports.front().toUtf8().find("Layout nested too deeply"), std::string::npos)
                << reports.front().toUtf8();
        }
    }
}

TEST_F(GroupPanelTest, ChangesInsideTheGroupAreLayoutChangesOfTheOuterPage)
{
    GroupPanel* group = placeGroup(10, 10);
    int changes = 0;
    // Connected after the group is placed, so its own insertion is not counted. One added window
    // may signal more than once, hence at least one.
    outer->placedArea()->layoutChanged().connect([&changes] { ++changes; });
    addView(*group, 10, 20);
    EXPECT_GE(changes, 1);
}

TEST_F(GroupPanelTest, TheMenuHoldsUngroupBetweenTwoBlocksOfThePagesItems)
{
    GroupPanel* group = placeGroup(10, 10);
    gw::MenuPopup menu;
    group->addContextMenuItems(menu, MenuStyle(), nullptr);
    std::vector<std::string> labels;
    for (wxMenuItem* item : menu.GetMenuItems())
        labels.push_back(item->IsSeparator() ? "-" : item->GetItemLabel().ToStdString());
    const auto ungroup = std::find(labels.begin(), labels.end(), "Ungroup");
    ASSERT_NE(ungroup, labels.end());
    ASSERT_TRUE(ungroup != labels.begin() && ungroup + 1 != labels.end());
    EXPECT_EQ(*(ungroup - 1), "-");
    EXPECT_EQ(*(ungroup + 1), "-");
    // The separators next to Ungroup belong to neither block. For A, B, -, Ungroup, -, A, B the
    // item is at index 3, so the first block is 0 to 1 and the second 5 to 6. Two empty blocks
    // would compare equal too, which is why the first must not be empty.
    const std::vector<std::string> before(labels.begin(), ungroup - 1);
    const std::vector<std::string> after(ungroup + 2, labels.end());
    EXPECT_EQ(before, after);
    EXPECT_FALSE(before.empty());
    EXPECT_TRUE(group->icon() == gw::loadIcon("group.png"));
}

} // namespace
