// The docked window without windows: tabs and their drops, closing (with
// the deferred release), sizes and resizing, identifiers and the layout
// form, over the windowless area with fake targets.
#include "app/docking/model/DockedWindow.h"

#include "app/docking/model/ComponentKindRegistry.h"
#include "app/docking/model/DockingKinds.h"
#include "app/docking/model/WindowlessDockArea.h"
#include "app/docking/model/testsupport/DockAreaTestSupport.h"
#include "app/docking/model/testsupport/DockTabsTestSupport.h"
#include "app/docking/model/testsupport/DockTestSupport.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/runtime/threads/MessageDelegate.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

using namespace txcore;
using namespace txcore::testing;
using korr::String;

namespace {

using WindowPtr = korr::RefCountedGuardedPtr<DockedWindow>;

// Tests share one pattern: window() builds a DockedWindow from titled fake tabs, the test drives
// it directly or as content of the area, and describe() turns the tab list into a short string to
// compare. The targets map gives a test access to the fakes behind the tabs, to set their size
// limits or read their events. It is keyed by title, so a second window that reuses a title
// replaces the earlier pointer.
class DockedWindowModel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // SetUp runs again before each test of the fixture, so both registrations are repeated
        // within one process and must tolerate that.
        registerTestKinds();
        registerFakeTarget();
    }

    // A window of fake tabs; the last one is active.
    WindowPtr window(std::initializer_list<const char*> titles,
                     DockedWindowAttributes attributes = 0)
    {
        // Stays null until the first title is handled: that tab goes to the constructor, later
        // ones are appended in order. An empty title list therefore returns a null pointer.
        WindowPtr w;
        for (const char* title : titles) {
            FakeTarget* target = nullptr;
            DockedWindowInfoPtr tab = fakeTab(title, &target);
            tab->attributes = attributes;
            targets[title] = target;
            if (!w)
                w = WindowPtr(new DockedWindow(tab.get()));
            else
                w->tabs().append(tab.get());
        }
        return w;
    }

    static std::string describe(DockedWindow& w)
    {
        // Tabs are listed in strip order, with "(h)" for a hidden one and "*" for the active one,
        // as in "A* B(h)".
        std::string text;
        for (const DockedWindowInfoPtr& tab : w.tabs().entries()) {
            text += (text.empty() ? "" : " ") + tab->title.toUtf8();
            if (tab->hidden)
                text += "(h)";
            // Tested apart from the hidden flag, so "A(h)" without a star also states that the
            // window has no active tab.
            if (tab.get() == w.tabs().activeTab())
                text += "*";
        }
        return text;
    }

    static void runDeferredCalls()
    {
        // The tests run no event loop, so calls queued for later happen only when this is called.
        korr::MessageDelegateServer::instance().ProcessPendingEvents();
    }

    // The size matters to expected values: the fraction check in the top-edge drag test divides by
    // the height of 600.
    korr::RefCountedGuardedPtr<WindowlessDockArea> area{new WindowlessDockArea(800, 600)};
    std::map<std::string, FakeTarget*> targets;
};

TEST_F(DockedWindowModel, TabsActivateByRecordOrViewOnlyWhenTheyBelongToTheWindow)
{
    WindowPtr w = window({"A", "B"});
    EXPECT_EQ(describe(*w), "A B*");
    // Borrowed from the window's tab list, so it is usable only while the window keeps that
    // record.
    DockedWindowInfo* a = w->tabs().entries()[0].get();
    EXPECT_TRUE(w->activateTab(a));
    EXPECT_EQ(describe(*w), "A* B");
    EXPECT_EQ(w->title(), String("A"));

    // This record is never added to the window, so activation must fail and leave the active tab
    // as it was.
    DockedWindowInfoPtr stranger = fakeTab("S");
    EXPECT_FALSE(w->activateTab(stranger.get()));
    EXPECT_EQ(w->findWindowByTab(stranger.get()), nullptr);
    EXPECT_EQ(w->findWindowByTab(a), w.get());
    EXPECT_EQ(describe(*w), "A* B");
}

TEST_F(DockedWindowModel, DroppingAWindowAsTabsAppendsItsTabsAndKeepsItsActiveOne)
{
    WindowPtr target = window({"A"});
    area->setContent(target.get());
    WindowPtr dragged = window({"B", "C"});

    OfferingSource source;
    source.offered.emplace_back(dragged.get());
    // Center joins the windows as tabs: B and C follow A in their own order, and C, active in the
    // dragged window, is active in the target.
    ASSERT_TRUE(target->drop(&source, int(DockPosition::Center)));

    EXPECT_EQ(describe(*target), "A B C*");
    // The records move rather than being copied, which leaves the dragged window without tabs.
    EXPECT_TRUE(dragged->tabs().entries().empty());
    for (const char* t : {"B", "C"})
        EXPECT_NE(std::find(targets[t]->events.begin(), targets[t]->events.end(), "notify"),
                  targets[t]->events.end())
            << t << " was told of its new host";
}

TEST_F(DockedWindowModel, ClosingTheOnlyTabRemovesTheWindowAtOnceAndReleasesItLater)
{
    // A guarded pointer does not keep the window alive and turns null when it is destroyed. The
    // inner block drops the local reference, so the later checks are not upset by the test holding
    // the window itself.
    korr::GuardedPtr<DockComponent> watch;
    {
        WindowPtr w = window({"A"});
        area->setContent(w.get());
        watch = w.get();
    }
    ASSERT_EQ(area->content(), watch.get());
    static_cast<DockedWindow*>(watch.get())->closeActiveTab();

    EXPECT_EQ(area->content(), nullptr);
    ASSERT_NE(watch.get(), nullptr) << "still alive inside the click that closed it";
    // Closing has already detached the window from the area; the last reference goes only when the
    // queued call runs.
    runDeferredCalls();
    EXPECT_EQ(watch.get(), nullptr);
}

TEST_F(DockedWindowModel, ANonDestructiveCloseHidesTheTabAndActivationBringsTheWindowBack)
{
    WindowPtr w = window({"A"}, DockedWindowNonDestructiveClose);
    area->setContent(w.get());
    // Taken before the close, because afterwards no tab is active and activeTab() could no longer
    // supply the record.
    DockedWindowInfo* a = w->tabs().activeTab();

    w->closeActiveTab();
    EXPECT_EQ(area->content(), w.get());
    EXPECT_EQ(describe(*w), "A(h)");
    EXPECT_EQ(w->state(), DockState::Hidden);
    EXPECT_FALSE(w->isVisible());

    ASSERT_TRUE(w->activateTab(a));
    EXPECT_EQ(describe(*w), "A*");
    EXPECT_EQ(w->state(), DockState::Docked);
    EXPECT_TRUE(w->isVisible());
}

TEST_F(DockedWindowModel, ClosingOneOfTwoTabsActivatesTheOtherAndAForbiddenCloseDoesNothing)
{
    WindowPtr w = window({"A", "B"});
    area->setContent(w.get());
    area->setAllowClose(false);
    // With closing forbidden by the area, the call must change neither the tab list nor the active
    // tab.
    w->closeActiveTab();
    EXPECT_EQ(describe(*w), "A B*");

    area->setAllowClose(true);
    w->closeActiveTab();
    EXPECT_EQ(describe(*w), "A*");
    EXPECT_EQ(w->state(), DockState::Docked);
    EXPECT_EQ(area->content(), w.get());
}

TEST_F(DockedWindowModel, TheTabStripIsWantedForMoreThanOneVisibleTabOutsideAutoHide)
{
    WindowPtr one = window({"A"});
    EXPECT_FALSE(one->tabStripWanted());
    WindowPtr three = window({"A", "B", "C"});
    EXPECT_TRUE(three->tabStripWanted());
    // All three tabs are still visible here; the change of state alone turns the answer to false.
    three->setState(DockState::AutoHide);
    EXPECT_FALSE(three->tabStripWanted());

    WindowPtr hidden = window({"A", "B"}, DockedWindowNonDestructiveClose);
    area->setContent(hidden.get());
    // B is hidden instead of removed, so two entries remain but only one counts as visible, which
    // is too few for a strip.
    hidden->closeActiveTab();
    EXPECT_EQ(describe(*hidden), "A* B(h)");
    EXPECT_FALSE(hidden->tabStripWanted());
}

TEST_F(DockedWindowModel, ConstraintsComeFromTheViewsPlusTheDecoration)
{
    constexpr int kBig = std::numeric_limits<int>::max();
    // Without a panel the decoration is the fallback inset of 2 pixels.
    struct Case
    {
        // A value of -1 means unset and gets no inset: a maximum of (300, -1) becomes (302, -1).
        // Minimums of -1 and 0 both end at 18, which is 16 plus 2.
        wxSize min, max;
        wxSize wantMin, wantMax;
        wxSize best{-1, -1}, wantBest{-1, -1};
    } cases[] = {
        {{-1, -1}, {-1, -1}, {18, 18}, {-1, -1}},
        {{0, 0}, {300, -1}, {18, 18}, {302, -1}, {100, 50}, {102, 52}},
        {{100, 40}, {300, 200}, {102, 42}, {302, 202}},
        // A "best_size" read from a layout file (and views) can be as large
        // as an int goes: the decoration never wraps it round.
        {{kBig, kBig - 1}, {kBig, kBig}, {kBig, kBig}, {kBig, kBig}, {kBig, kBig - 1},
         {kBig, kBig}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.min.x) + "," + std::to_string(c.max.x));
        WindowPtr w = window({"A"});
        // window() has just stored the fake of this round's new window under "A", so the limits
        // reach that one and not an earlier round's.
        targets["A"]->min = c.min;
        targets["A"]->max = c.max;
        w->tabs().activeTab()->bestSize = c.best;
        // Must follow the assignments above, since it is what carries the views' limits and the
        // tab's best size into the geometry.
        w->updateConstraints();
        const ComponentGeometry& g = w->geometry();
        EXPECT_EQ(wxSize(g.horz.min, g.vert.min), c.wantMin);
        EXPECT_EQ(wxSize(g.horz.max, g.vert.max), c.wantMax);
        EXPECT_EQ(wxSize(g.horz.best, g.vert.best), c.wantBest);
    }
}

TEST_F(DockedWindowModel, ATopEdgeDragStopsAtTheMinimumWithTheBottomFixed)
{
    auto sizer = make<TestSizer>();
    area->setContent(sizer.get());
    WindowPtr w = window({"A"});
    targets["A"]->min = wxSize(50, 98); // 100 x 100 with the decoration
    sizer->addChild(w.get());
    w->setRect(100, 100, 200, 200, DockLayoutMode::Layout);

    // The top edge dragged to 280: the minimum height keeps it at 200.
    w->resizeTo(kDockResizeTop, wxRect(100, 280, 200, 20));
    // The bottom edge is 100 + 200 = 300. The request leaves a height of 20, the minimum is 100,
    // so the top ends at 300 - 100 = 200.
    EXPECT_EQ(w->rect(), (DockRect{100, 200, 200, 100}));
    EXPECT_DOUBLE_EQ(w->geometry().vert.frac1, axisFraction(200, 600, 0));

    // A left-edge drag within the limits moves only the left edge.
    w->resizeTo(kDockResizeLeft | kDockResizeNoSnap, wxRect(150, 200, 150, 100));
    // The right edge stays at 300 while x goes from 100 to 150; the new width of 150 is above the
    // minimum of 52.
    EXPECT_EQ(w->rect(), (DockRect{150, 200, 150, 100}));
}

TEST_F(DockedWindowModel, FindTabByIdFoldsOnlyAsciiLetters)
{
    WindowPtr w = window({"A"});
    // The identifier holds an upper-case and a lower-case accented letter in UTF-8. Changing the
    // case of "Log" or of the plain "t" still matches, changing that of an accented letter does
    // not, and a mere prefix such as "log" finds nothing.
    w->setTabId(w->tabs().activeTab(), String("Log.\xc3\x89t\xc3\xa9"));
    struct Case
    {
        const char* id;
        bool found;
    } cases[] = {{"log.\xc3\x89t\xc3\xa9", true},
                 {"LOG.\xc3\x89T\xc3\xa9", true},
                 {"log.\xc3\xa9t\xc3\xa9", false},
                 {"log", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(w->findTabById(String::FromUTF8(c.id)) != nullptr, c.found);
    }
}

TEST_F(DockedWindowModel, WithoutAPanelEveryDropIsRefused)
{
    WindowPtr w = window({"A"});
    area->setContent(w.get());
    for (int position = 1; position <= 6; ++position)
        EXPECT_FALSE(w->queryDrop(position, nullptr, nullptr)) << position;
}

// ---- the layout form --------------------------------------------------------------

String writeWindow(DockedWindow& w)
{
    korr::ArchiveXml archive(korr::ArchiveWrite);
    {
        // The element closes when its block ends, which has to happen before the archive is
        // written out as a string.
        korr::ArchiveElement element(L"component", archive);
        w.serialize(archive);
    }
    String xml;
    archive.writeToString(xml, false);
    return xml;
}

WindowPtr readWindow(const String& xml)
{
    WindowPtr w(new DockedWindow());
    korr::ArchiveXml archive(korr::ArchiveRead);
    archive.readFromString(xml);
    // serialize() works in both directions, chosen by the archive's mode, and expects the
    // enclosing element to be open already, as in writeWindow().
    korr::ArchiveElement element(L"component", archive);
    w->serialize(archive);
    return w;
}

TEST_F(DockedWindowModel, TheInfoAndWindowsFormsReadBackToTheSameTabs)
{
    struct Case
    {
        std::initializer_list<const char*> titles;
        const char* form;
    } cases[] = {{{"A"}, "<info "}, {{"A", "B", "C"}, "<windows>"}};
    for (const Case& c : cases) {
        WindowPtr w = window(c.titles);
        // The middle tab is made active, giving "A B* C", so the active tab has to come from the
        // stored form and not from the last tab being active by default.
        if (w->tabs().entries().size() > 1)
            w->activateTab(w->tabs().entries()[1].get());
        w->setShowBorder(false);
        const String xml = writeWindow(*w);
        SCOPED_TRACE(xml.toUtf8());
        EXPECT_NE(xml.find(c.form), String::npos);
        EXPECT_EQ(xml.find("float_geometry"), String::npos);

        WindowPtr back = readWindow(xml);
        EXPECT_EQ(describe(*back), describe(*w));
        EXPECT_FALSE(back->showBorder());
        EXPECT_TRUE(back->showTitleBar());
    }
}

TEST_F(DockedWindowModel, AStoredWidthBelowTheMinimumIsWidenedInPlace)
{
    const String xml(
        "<component show_title_bar=\"1\" show_border=\"1\"><size><horz position=\"30\" "
        "size=\"10\"/><vert position=\"40\" size=\"500\"/></size><info title=\"A\">"
        "<target class=\"FakeTarget\" name=\"a\"/></info></component>");
    WindowPtr w = readWindow(xml);
    // The stored tab carries no active mark, yet the only tab becomes active on reading.
    ASSERT_EQ(describe(*w), "A*");
    // The fake target reports no minimum: 16 plus the inset.
    EXPECT_EQ(w->rect(), (DockRect{30, 40, 18, 500}));
}

} // namespace

namespace {

TEST_F(DockedWindowModel, LayoutsReadDockedWindowsByKindAndDropThoseWhoseViewsFindNoParent)
{
    const String xml(
        "<component class=\"TestSizer\"><components>"
        "<component class=\"DockedWindow\" state=\"Hidden\"><windows>"
        "<info title=\"A\" hidden=\"1\" attributes=\"DockedWindowNonDestructiveClose\">"
        "<target class=\"FakeTarget\" name=\"a\"/></info>"
        "<info title=\"B\" active=\"1\"><target class=\"FakeTarget\" name=\"b\"/></info>"
        "</windows></component>"
        "<component class=\"DockedWindow\"><info title=\"V\"><window class=\"TestView\"/></info>"
        "</component></components></component>");
    std::vector<String> reports;
    DockComponentPtr sizer = readLayoutXml(xml, &reports, area.get());
    ASSERT_TRUE(sizer);
    // The second window's only tab fails to create its view, so the whole window is left out and
    // just the first remains.
    ASSERT_EQ(sizer->childCount(), 1);
    auto* w = dynamic_cast<DockedWindow*>(sizer->childAt(0));
    ASSERT_NE(w, nullptr);
    // The stored Hidden state is kept although B is a visible, active tab.
    EXPECT_EQ(describe(*w), "A(h) B*");
    EXPECT_EQ(w->state(), DockState::Hidden);
    // Without a panel no window is the current parent of the view.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("serialize: invalid Window parent"), String::npos)
        << reports[0].toUtf8();
}

} // namespace

namespace {

TEST_F(DockedWindowModel, ACancelledDragGoesBackToTheStateBeforeIt)
{
    WindowPtr w = window({"A"});
    area->setContent(w.get());
    w->setState(DockState::Floating);
    // A null frame does not mean the drag failed to start: the state still changes to Dragging, so
    // endDrag() is needed to leave it.
    EXPECT_EQ(w->beginDrag(area.get()), nullptr) << "no drag frame without windows";
    EXPECT_EQ(w->state(), DockState::Dragging);
    // Passing true cancels, which restores Floating, the state held when the drag began, and not
    // Docked.
    w->endDrag(true);
    EXPECT_EQ(w->state(), DockState::Floating);
}

} // namespace
