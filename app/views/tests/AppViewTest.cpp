/*
 * Checks the view base class through a test view that sits in a fake host, work page, docking area
 * and docked window. Titles and script IDs travel between the view and its tab, sessions arrive
 * through the host's signal, and commands reach the view by help ID. Setters are judged by their
 * side effects, such as the host's count of layout modifications, which must stay put when a value
 * is set again. Property re-definitions are queued, so tests look at the pending flag first, then
 * run the queue and look at the result.
 */
#include "app/views/AppView.h"

#include "app/docking/DockedWindowPanel.h"
#include "app/docking/model/DockEvents.h"
#include "app/docking/model/DockedWindow.h"
#include "app/docking/model/DockedWindowChrome.h"
#include "app/docking/model/DockedWindowInfo.h"
#include "app/views/AppViewCommandTable.h"
#include "app/views/testsupport/ViewTestSupport.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/models/properties/PropertyModel.h"
#include "core/runtime/threads/MainThreadQueue.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Parameter.h"
#include "gui/widgets/Action.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/tooltip.h>

#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace txcore;
using namespace txcore::testing;
using korr::String;

namespace {

using AreaPtr = korr::RefCountedGuardedPtr<TestArea>;
using WindowPtr = korr::RefCountedGuardedPtr<DockedWindow>;

// Gives each test its own host, frame and page. The area and docked window members hold one
// placement at a time, so a further call of placedView replaces the previous one.
class AppViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The frame carries the fake host's services, and views placed directly in the frame get
        // the host's session signal as well as those in the page.
        frame = new ServicesFrame(hostServices(host), "views", wxPoint(0, 0), wxSize(600, 400));
        page = new FakePage(frame);
        frame->Show();
    }
    void TearDown() override
    {
        // The docked window goes before its area, and both go before the windows they refer to.
        docked.reset();
        area.reset();
        frame->Destroy();
        // Destroying a top-level window only schedules its deletion. Running the pending events
        // here lets queued work finish while the host member is still alive.
        wxTheApp->ProcessPendingEvents();
    }

    // A view in a docked window (tab "title") in an area of the kind, whose
    // window is the work page.
    TestView* placedView(int kind, const char* tabTitle = "Boost")
    {
        // The view is a child of the page, not owned by the docked window, so it survives a reset
        // of the docked window and area. Several tests go on using it after that.
        auto* view = new TestView(page);
        area = AreaPtr(new TestArea(kind, page));
        docked = WindowPtr(new DockedWindow(view, String(tabTitle), korr::gui::wx::Icon()));
        area->setContent(docked.get());
        return view;
    }

    DockedWindowInfo* tabOf(TestView* view) { return docked->tabForView(view); }

    // Reads the property IDs of the first group under the root, in display order. A model without
    // a root or without groups gives an empty list.
    static std::vector<std::string> appearanceIds(korr::PropertyModel& model)
    {
        std::vector<std::string> ids;
        const korr::PropertyNode* root = model.root();
        if (!root || root->children.empty())
            return ids;
        for (const auto& child : root->children.front()->children)
            ids.push_back(child->property->id().toUtf8());
        return ids;
    }

    // Looks a property up by its visible label; the result is null when no node has that label,
    // which tests use to tell hidden properties from shown ones.
    static korr::Property* property(korr::PropertyModel& model, const char* label)
    {
        korr::PropertyNode* node = model.findNode(String(label));
        return node ? node->property.get() : nullptr;
    }

    // Declared first and so destroyed last: views report to the host while they are being
    // destroyed.
    FakeHost host;
    wxFrame* frame = nullptr;
    FakePage* page = nullptr;
    AreaPtr area;
    WindowPtr docked;
};

// A view without a window: its re-definitions go through the main thread's
// call queue.
class WindowlessView : public AppView
{
public:
    WindowlessView() : AppView(nullptr, nullptr) {}
    void serialize(korr::Archive& archive) override { AppView::serialize(archive); }
    void collectObjects(ViewObjectList&) override {}
    void setPageBackground(const wxColour&) override {}
    void defineProperties(korr::PropertyModel& model) override
    {
        ++defineCount;
        AppView::defineProperties(model);
    }
    // Counts the definitions that really ran; the first request for the model accounts for one.
    int defineCount = 0;
};

TEST_F(AppViewTest, AnEmptyExplicitTitleTakesTheTabsOnce)
{
    TestView* view = placedView(1);
    EXPECT_EQ(view->title(), String("Boost"));
    // Copied: a later change of the tab is not seen.
    tabOf(view)->title = String("Other");
    EXPECT_EQ(view->title(), String("Boost"));

    // Without a docked window there is no tab to take a title from, so the title reads empty.
    auto* loose = new TestView(frame);
    EXPECT_EQ(loose->title(), String());
}

TEST_F(AppViewTest, SetTitleTellsTheTabAndAnnouncesOnlyChanges)
{
    TestView* view = placedView(1);
    std::vector<std::string> announced;
    view->titleChanged().connect([&](const String& text) { announced.push_back(text.toUtf8()); });
    view->setTitle(String("Spark"));
    // The repeated title must neither be announced nor counted, which leaves one announcement and
    // one layout modification.
    view->setTitle(String("Spark"));
    EXPECT_EQ(tabOf(view)->title, String("Spark"));
    EXPECT_EQ(announced, (std::vector<std::string>{"Spark"}));
    EXPECT_EQ(host.layoutModifiedCount, 1);
}

TEST_F(AppViewTest, OneToolTipSetTwiceMarksTheLayoutModifiedOnce)
{
    TestView* view = placedView(1);
    int pageModified = 0;
    // The page has its own signal for modifications, raised alongside the host's count; both must
    // see one change.
    page->modifiedSignal.connect([&] { ++pageModified; });
    view->setToolTip(String("Fuel map"));
    view->setToolTip(String("Fuel map"));
    EXPECT_EQ(host.layoutModifiedCount, 1);
    EXPECT_EQ(pageModified, 1);
    ASSERT_NE(view->GetToolTip(), nullptr);
    EXPECT_EQ(view->GetToolTip()->GetTip(), "Fuel map");
}

TEST_F(AppViewTest, ScriptIdPushesIntoTheTabOnlyWhenItDiffers)
{
    TestView* view = placedView(1);
    view->setScriptId("boost_map");
    EXPECT_EQ(tabOf(view)->id, "boost_map");
    EXPECT_EQ(host.layoutModifiedCount, 1);
    // The tab already has this ID, so nothing is pushed and the count stays at 1.
    view->setScriptId("boost_map");
    EXPECT_EQ(host.layoutModifiedCount, 1);
    EXPECT_EQ(view->scriptId(), "boost_map");
}

TEST_F(AppViewTest, AWorkspaceViewShowsOnlyTheThreeTexts)
{
    struct Case
    {
        int kind;
        std::vector<std::string> ids;
    };
    // An area of kind 0 hides the four geometry properties; kind 1 shows them between the script
    // ID and the tool tip.
    const Case cases[] = {
        {0, {"title", "id", "tooltip"}},
        {1, {"title", "id", "width", "height", "x", "y", "tooltip"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        TestView* view = placedView(c.kind);
        auto model = view->propertyModel();
        EXPECT_EQ(appearanceIds(*model), c.ids);
        EXPECT_EQ(model->root()->children.front()->property->name(), String("Appearance"));
        // Labels and help texts, of those the case shows.
        const std::pair<const char*, const char*> texts[] = {
            {"Title", "The title of the window."},
            {"Script ID", "The scripting ID of the window.  Can be used as an alternative to "
                          "the title for searching for windows from scripts."},
            {"Width", "The width of the window."},
            {"Height", "The height of the window."},
            {"X", "The x position of the window."},
            {"Y", "The y position of the window."},
            {"Tool Tip", "Window tool tip."},
        };
        std::size_t found = 0;
        for (const auto& [label, hint] : texts)
            if (korr::Property* p = property(*model, label)) {
                EXPECT_EQ(p->hint(), String(hint)) << label;
                ++found;
            }
        // Ties the label table to the expected IDs: three of the seven labels are found for kind 0
        // and all seven for kind 1.
        EXPECT_EQ(found, c.ids.size());
        // The docked window's own layout properties follow on a placed area.
        EXPECT_EQ(model->root()->children.size(), c.kind == 1 ? 2u : 1u);
        // Released before the next round places a new view, the docked window ahead of its area as
        // in TearDown.
        docked.reset();
        area.reset();
    }
}

TEST_F(AppViewTest, GeometryWritesRaiseToTheMinimumAndSkipTheCurrentValue)
{
    TestView* view = placedView(1);
    view->SetMinSize(wxSize(120, 80));
    // The rectangle reads x, y, width, height, so this starts at position 10, 20 with size 300 by
    // 200.
    docked->setRect(10, 20, 300, 200, DockLayoutMode::Layout);
    auto model = view->propertyModel();
    struct Step
    {
        const char* label;
        const char* text;
        DockRect expected;
        int modified;
    };
    // The last number is the running count of layout modifications. Width 50 is raised to the
    // minimum of 120 and counts once; writing 120 again is the current value and does not count.
    // Height 250 makes it 2, X accepts the negative -5 and makes it 3, and Y 20 is unchanged, so
    // it stays 3.
    const Step steps[] = {
        {"Width", "50", {10, 20, 120, 200}, 1},   {"Width", "120", {10, 20, 120, 200}, 1},
        {"Height", "250", {10, 20, 120, 250}, 2}, {"X", "-5", {-5, 20, 120, 250}, 3},
        {"Y", "20", {-5, 20, 120, 250}, 3},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.label) + " " + s.text);
        korr::Property* p = property(*model, s.label);
        ASSERT_NE(p, nullptr);
        p->setValueText(String(s.text));
        EXPECT_EQ(docked->rect(), s.expected);
        EXPECT_EQ(host.layoutModifiedCount, s.modified);
    }
    // Reading back gives the raised value, not the 50 that was typed.
    EXPECT_EQ(property(*model, "Width")->valueText(), String("120"));

    // The docked window goes first: the size is the window's, the position
    // 0, and writes change nothing.
    docked.reset();
    area.reset();
    // Larger than the minimum of 120 by 80, so the size is taken as it is and the property can be
    // seen to read the window itself.
    view->SetSize(wxSize(140, 90));
    EXPECT_EQ(property(*model, "Width")->valueText(), String("140"));
    EXPECT_EQ(property(*model, "X")->valueText(), String("0"));
    property(*model, "Width")->setValueText(String("300"));
    property(*model, "X")->setValueText(String("7"));
    EXPECT_EQ(view->GetSize(), wxSize(140, 90));
    EXPECT_EQ(host.layoutModifiedCount, 3);
}

TEST_F(AppViewTest, TwoQuickRedefinitionsRebuildOnce)
{
    TestView* view = placedView(0);
    auto model = view->propertyModel();
    EXPECT_EQ(view->defineCount, 1);
    view->redefineProperties();
    // Joins the request already pending, so the queue rebuilds once and the definition count goes
    // from 1 to 2, not 3.
    view->redefineProperties();
    EXPECT_TRUE(view->redefinePending());
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(view->defineCount, 2);
    EXPECT_FALSE(view->redefinePending());
    // The model obtained before the rebuild is the one refilled, so holders of it see the new
    // definition without asking again.
    EXPECT_EQ(appearanceIds(*model), (std::vector<std::string>{"title", "id", "tooltip"}));

    // A view destroyed with a re-definition queued on its window.
    auto* gone = new TestView(frame);
    gone->propertyModel();
    gone->redefineProperties();
    gone->Destroy();
    // A child window is deleted at once by Destroy, so the queue now runs with the view already
    // gone and must not reach it.
    wxTheApp->ProcessPendingEvents();
}

// A view without a window queues its re-definition on the main thread's
// call queue; one destroyed before the queue runs is never touched (the
// queued call is guarded on the view itself, not on its docked window).
TEST_F(AppViewTest, AQueuedRedefinitionOfAWindowlessViewDiesWithTheView)
{
    // The queue is shared by the whole process and may already be open from another test, hence
    // the check before opening it.
    korr::MainThreadQueue& queue = korr::MainThreadQueue::instance();
    if (!queue.isOpen())
        queue.open();
    // Its docked window outlives it.
    placedView(1);
    auto* gone = new WindowlessView;
    gone->propertyModel();
    // Meeting a docked window queues a re-definition by itself; the docked window is still alive
    // when the view is deleted below.
    gone->setDockedWindow(docked.get(), nullptr);
    EXPECT_TRUE(gone->redefinePending());
    // No parent window owns this view, so the test deletes it, with its call still in the queue.
    delete gone;

    WindowlessView kept;
    kept.propertyModel();
    kept.redefineProperties();
    kept.redefineProperties();
    // Runs the call left by the deleted view together with that of the living one. The living view
    // ends at two definitions: the first model and one rebuild for two requests.
    queue.emitQueuedSignals();
    EXPECT_EQ(kept.defineCount, 2);
    EXPECT_FALSE(kept.redefinePending());
}

TEST_F(AppViewTest, PropertiesOfADestroyedViewReadEmptyAndWriteNothing)
{
    TestView* view = placedView(0);
    // A title of its own makes the empty text read later meaningful: it shows that the property no
    // longer reads the view.
    view->setTitle(String("Spark"));
    auto model = view->propertyModel();
    docked.reset();
    area.reset();
    view->Destroy();
    korr::Property* title = property(*model, "Title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->valueText(), String());
    // The model outlives the view and still lists the property; the write has nowhere to go and
    // must simply return.
    title->setValueText(String("after"));
}

TEST_F(AppViewTest, ARestoredViewTakesTheTabsTitleAndPushesItsScriptId)
{
    struct Case
    {
        const char* tabTitle;
        const char* tabId;
        const char* viewTitle;
        const char* viewId;
        const char* expectedTitle;
        const char* expectedTabId;
    };
    // First case: the view has no title and takes "Boost", while its ID replaces the tab's "old".
    // Second: the tab's title wins over "Mine", and the view's empty ID still overwrites "old".
    // Third: the tab has no title, so the view's "Mine" is pushed to it.
    const Case cases[] = {
        {"Boost", "old", "", "boost_map", "Boost", "boost_map"},
        {"Boost", "old", "Mine", "", "Boost", ""},
        {"", "x", "Mine", "mine", "Mine", "mine"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tabTitle + std::string("/") + c.viewTitle);
        TestView* view = placedView(1, c.tabTitle);
        DockedWindowInfo* tab = tabOf(view);
        tab->id = c.tabId;
        // Set while the view has no host yet.
        docked.reset();
        area.reset();
        view->setTitle(String(c.viewTitle));
        view->setScriptId(c.viewId);
        area = AreaPtr(new TestArea(1, page));
        docked = WindowPtr(new DockedWindow(view, String(c.tabTitle), korr::gui::wx::Icon()));
        area->setContent(docked.get());
        tab = tabOf(view);
        // Gives the new tab an ID that differs from the view's in each case, so the push made by
        // the notification can be seen.
        tab->id = c.tabId;
        view->notifyDockedWindow();
        EXPECT_EQ(view->title(), String(c.expectedTitle));
        EXPECT_EQ(tab->title, String(c.expectedTitle));
        EXPECT_EQ(tab->id, c.expectedTabId);
        // A new docked window queues a re-definition; the same one again
        // changes nothing more.
        EXPECT_TRUE(view->redefinePending());
        wxTheApp->ProcessPendingEvents();
        view->notifyDockedWindow();
        EXPECT_FALSE(view->redefinePending());
        docked.reset();
        area.reset();
    }
}

TEST_F(AppViewTest, TheSessionsCalibrationSignalsRefreshAndRetitleWhileConnected)
{
    TestView* view = placedView(1);
    FakeSession first;
    // A session without a calibration: the view must take it as its session and yet have no
    // calibration signals to follow.
    FakeSession none;
    none.withCalibration = false;
    // The view gets its session from the host's signal, without a direct call from the test.
    host.sessionSignal.emit(&first);
    EXPECT_EQ(view->session(), &first);
    first.emitChanged();
    EXPECT_EQ(view->refreshCount, 1);
    // Live blocks kept in the image change volatile memory only: views that
    // show them follow their own listeners.
    first.emitVolatileChanged();
    EXPECT_EQ(view->refreshCount, 1);
    // The default title is looked up when the calibration's details change, and a new default
    // replaces the current title.
    view->defaultTitleText = String("Tacho");
    first.emitDetailsChanged();
    EXPECT_EQ(view->title(), String("Tacho"));
    // The same default title again keeps a title the user set since.
    view->setTitle(String("Mine"));
    first.emitDetailsChanged();
    EXPECT_EQ(view->title(), String("Mine"));
    // Drops the user's "Mine" and goes back to the last default title.
    view->resetTitle();
    EXPECT_EQ(view->title(), String("Tacho"));

    host.sessionSignal.emit(&none);
    // The view has moved to the other session, so a change in the first one no longer refreshes it
    // and the count stays at 1.
    first.emitChanged();
    EXPECT_EQ(view->refreshCount, 1);
    EXPECT_EQ(view->session(), &none);

    // A session that dies first leaves nothing behind to disconnect.
    {
        FakeSession gone;
        host.sessionSignal.emit(&gone);
    }
    host.sessionSignal.emit(&first);
    EXPECT_EQ(view->session(), &first);

    // A copy of the calibration's signals shares their connections; the
    // view's end with the view all the same.
    const auto changedCopy = first.memory.changed;
    const auto detailsCopy = first.memory.detailsChanged;
    view->Destroy();
    // These emissions, from the signals and from their copies, run after the view is gone; the
    // test passes when none of them reaches it.
    first.emitChanged();
    first.emitDetailsChanged();
    changedCopy.emit({});
    detailsCopy.emit(&first.memory);
}

// A view that destroys another one and makes a new one while it takes the
// new session: the destroyed view is not reached, the new one follows the
// next change.
class SessionTakingView : public TestView
{
public:
    using TestView::TestView;
    void setSession(IViewSession* session) override
    {
        TestView::setSession(session);
        // Cleared after use, because the next session change comes through here again and the
        // pointer would then refer to a deleted view.
        if (victim) {
            victim->Destroy();
            victim = nullptr;
        }
        // Made on the first call only, in the middle of the host's emission, so a listener is
        // added while the signal is being delivered.
        if (!made)
            made = new TestView(GetParent());
    }
    TestView* victim = nullptr;
    TestView* made = nullptr;
};

TEST_F(AppViewTest, ViewsMadeOrDestroyedWhileTheSessionChanges)
{
    auto* taker = new SessionTakingView(frame);
    auto* victim = new TestView(frame);
    auto* later = new TestView(frame);
    taker->victim = victim;
    FakeSession first;
    FakeSession second;
    host.sessionSignal.emit(&first);
    EXPECT_EQ(taker->session(), &first);
    // Losing the victim during the emission must not keep the session from the view made after it.
    EXPECT_EQ(later->session(), &first);
    ASSERT_NE(taker->made, nullptr);
    host.sessionSignal.emit(&second);
    // The view made during the first change is checked from the second one on; what it had before
    // that is left open.
    EXPECT_EQ(taker->made->session(), &second);
    second.emitChanged();
    EXPECT_EQ(later->refreshCount, 1);
    // Each of the two views refreshes once: no connection was lost, and none was made twice.
    EXPECT_EQ(taker->made->refreshCount, 1);
}

TEST_F(AppViewTest, ReadingTakesTheArchivesSessionAndTheTabsTitle)
{
    TestView* view = placedView(0);
    // The angle brackets have to come back unharmed from the XML text.
    view->setToolTip(String("Idle <map>"));
    String xml;
    {
        korr::ArchiveXml archive(korr::ArchiveWrite);
        {
            // The inner block ends the element before the archive is written out as a string.
            korr::ArchiveElement element(L"view", archive);
            view->serialize(archive);
        }
        archive.writeToString(xml, false);
    }
    EXPECT_NE(xml.find(String("properties")), String::npos);

    auto* restored = new TestView(page);
    // A title that was set beforehand shows that reading clears it and does not merely leave an
    // empty one.
    restored->setTitle(String("stale"));
    FakeSession session;
    korr::ArchiveXml archive(korr::ArchiveRead);
    archive.readFromString(xml);
    // Ties the session to the archive for as long as the scope lives; the view picks it up from
    // there while it reads, not from the host's signal.
    ViewSessionArchiveScope scope(archive, &session);
    korr::ArchiveElement element(L"view", archive);
    restored->serialize(archive);
    EXPECT_EQ(restored->session(), &session);
    EXPECT_EQ(restored->toolTip(), String("Idle <map>"));
    // Cleared, so that the docked window's title applies.
    EXPECT_EQ(restored->title(), String());

    // No "properties" element: the defaults stay, the title still goes.
    auto* bare = new TestView(page);
    bare->setTitle(String("stale"));
    korr::ArchiveXml empty(korr::ArchiveRead);
    empty.readFromString(String("<view/>"));
    korr::ArchiveElement bareElement(L"view", empty);
    bare->serialize(empty);
    EXPECT_EQ(bare->toolTip(), String());
    EXPECT_EQ(bare->title(), String());
}

TEST_F(AppViewTest, BestSizeAndMinimumSizeOfTheWindow)
{
    auto* view = new TestView(frame);
    // The size a view reports when none has been set.
    EXPECT_EQ(view->GetBestSize(), wxSize(200, 200));
    view->setBestSize(wxSize(300, 150));
    EXPECT_EQ(view->GetBestSize(), wxSize(300, 150));
    // The best size is kept as text in the view's default style sheet, so a width of 300 is found
    // there as "300px".
    const korr::gui::wx::StyleValue* width =
        view->defaultStyleSheet().find(korr::gui::wx::findStyleKey("best_width"));
    ASSERT_NE(width, nullptr);
    EXPECT_EQ(width->text, "300px");
    // A width of -1 means unspecified: its style entry is gone or empty, and the best size is not
    // reported with a literal -1.
    view->setBestSize(wxSize(-1, 40));
    width = view->defaultStyleSheet().find(korr::gui::wx::findStyleKey("best_width"));
    EXPECT_TRUE(!width || width->text.empty());
    EXPECT_NE(view->GetBestSize(), wxSize(-1, 40));

    struct Case
    {
        wxSize requested;
        wxSize expected;
    };
    // Each dimension is raised to at least 20 on its own: 50 by 10 becomes 50 by 20, and 60 by 70
    // stays as requested.
    const Case cases[] = {
        {{5, 5}, {20, 20}},
        {{50, 10}, {50, 20}},
        {{60, 70}, {60, 70}},
    };
    for (const Case& c : cases) {
        view->SetSize(c.requested);
        EXPECT_EQ(view->GetSize(), c.expected);
    }
}

TEST_F(AppViewTest, DestructionAnnouncesTheViewAndLeavesTheProcessWideReferences)
{
    auto* view = new TestView(frame);
    EXPECT_EQ(AppView::lastCreated(), view);
    AppView* announced = nullptr;
    view->destroyed().connect([&](AppView* v) { announced = v; });
    auto* child = new wxPanel(view);
    // The search goes from the given window up through its parents. The panel lies inside the view
    // and finds it; the frame lies outside, so the answer is null.
    EXPECT_EQ(AppView::fromWindow(child), view);
    EXPECT_EQ(AppView::fromWindow(frame), nullptr);
    view->Destroy();
    EXPECT_EQ(announced, static_cast<AppView*>(view));
    // The process-wide reference to the newest view must not outlive that view.
    EXPECT_EQ(AppView::lastCreated(), nullptr);
    ASSERT_EQ(host.forgotten.size(), 1u);
    // Compared as the base class the host knows the view by, since the host drops its references
    // to a property provider and not to a view as such.
    EXPECT_EQ(host.forgotten.front(), static_cast<korr::IPropertyProvider*>(view));
}

TEST_F(AppViewTest, ShowingAndFocusReachTheView)
{
    auto* view = new TestView(frame);
    auto* child = new wxPanel(view);
    auto* outside = new wxPanel(frame);
    std::vector<bool> shown;
    view->shown().connect([&](bool on) { shown.push_back(on); });
    view->Show(false);
    view->Show(true);
    EXPECT_EQ(shown, (std::vector<bool>{false, true}));
    EXPECT_TRUE(view->AcceptsFocus());

    struct Case
    {
        wxWindow* gained;
        int focused;
    };
    // The counts run on from case to case: focus on the child gives 1 and on the view itself 2,
    // while a window outside the view, or no window at all, leaves it at 2.
    const Case cases[] = {{child, 1}, {view, 2}, {outside, 2}, {nullptr, 2}};
    for (const Case& c : cases) {
        static_cast<AppView*>(view)->onFocusChanged(nullptr, c.gained);
        EXPECT_EQ(view->focusedCount, c.focused);
    }
}

TEST_F(AppViewTest, LayoutLockIsThePagesOrTheDocumentPanels)
{
    TestView* view = placedView(1);
    EXPECT_EQ(view->workPage(), static_cast<IViewPage*>(page));
    EXPECT_FALSE(view->isLayoutLocked());
    page->locked = true;
    EXPECT_TRUE(view->isLayoutLocked());
    // Released again, so that the next check shows the document panel's lock working on its own.
    page->locked = false;
    host.documentLocked = true;
    EXPECT_TRUE(view->isLayoutLocked());

    // The document lock is still on here, but a view with no work page and no docked window is not
    // locked by it.
    auto* loose = new TestView(frame);
    EXPECT_EQ(loose->workPage(), nullptr);
    EXPECT_FALSE(loose->isLayoutLocked());
}

// ---- the handler-to-command table -------------------------------------------

TEST(ViewCommandTable, EveryHelpIdIsBoundOnceAndTheValuedOnesCarryTheirValue)
{
    std::set<std::string> ids;
    for (const ViewCommandEntry& entry : viewCommandTable()) {
        // Inserting into the set fails for an ID that is already there, so a second binding of one
        // help ID shows up here.
        EXPECT_TRUE(ids.insert(entry.helpId).second) << entry.helpId;
        // Searching backwards from position 0 can match only at the start, so a result of 0 means
        // that the ID begins with the prefix.
        EXPECT_EQ(std::string(entry.helpId).rfind("actions/context/", 0), 0u) << entry.helpId;
    }
    struct Case
    {
        const char* helpId;
        ViewCommandEntry::Kind kind;
        int value;
    };
    const Case cases[] = {
        {"actions/context/rename", ViewCommandEntry::Kind::Plain, 0},
        {"actions/context/setStateUnchanged", ViewCommandEntry::Kind::State, 0},
        {"actions/context/setStateOptimized", ViewCommandEntry::Kind::State, 5},
        {"actions/context/selectStatePasted", ViewCommandEntry::Kind::State, 4},
        {"actions/context/colourModeStateAndGradient", ViewCommandEntry::Kind::Colour, 5},
        {"actions/context/colourModeNone", ViewCommandEntry::Kind::Colour, 1},
    };
    for (const Case& c : cases) {
        const ViewCommandEntry* entry = findViewCommand(c.helpId);
        ASSERT_NE(entry, nullptr) << c.helpId;
        EXPECT_EQ(entry->kind, c.kind);
        EXPECT_EQ(entry->value, c.value);
    }
    EXPECT_EQ(findViewCommand("actions/context/rename")->handler, &AppView::onRename);
    // State commands keep their handler in a field of its own, because it takes the entry's value,
    // unlike the handler of a plain command.
    EXPECT_EQ(findViewCommand("actions/context/selectStatePasted")->stateHandler,
              &AppView::onSelectState);
    // An ID that is not bound gives null, so callers have to check before they use the entry.
    EXPECT_EQ(findViewCommand("actions/context/spare"), nullptr);
}

TEST_F(AppViewTest, ACommandRunsTheViewsHandlerAndTakesItsAnswer)
{
    auto* view = new TestView(frame);
    struct Case
    {
        const char* helpId;
        bool handled;
    };
    const Case cases[] = {
        {"actions/context/interpolate", true},    {"actions/context/sortNone", false},
        {"actions/context/setStatePasted", true}, {"actions/context/colourModeGradient", false},
        {"actions/context/zoomToAll", false},     {"actions/context/configure", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.helpId);
        korr::gui::wx::ActionEventArgs args;
        // The handler's answer overwrites what was there.
        args.handled = !c.handled;
        // The answer comes back twice, as the return value and in the event arguments, and the two
        // must agree.
        EXPECT_EQ(runViewCommand(*findViewCommand(c.helpId), *view, false, args), c.handled);
        EXPECT_EQ(args.handled, c.handled);
    }
    EXPECT_EQ(view->interpolateCount, 1);
    // Of the cases above only the pasted state reaches the state handler, and it arrives with the
    // value 4 held in its table entry.
    EXPECT_EQ(view->states, (std::vector<int>{4}));
}

} // namespace

namespace {

// The binary form keeps no names (and the property model keeps nothing
// there): a view reads exactly what it wrote, so what follows it in a binary
// layout stays in step.
TEST_F(AppViewTest, TheBinaryFormReadsBackWhatItWrote)
{
    auto* view = new TestView(page);
    view->setScriptId("idle");
    std::ostringstream out;
    {
        korr::Archive archive(out, korr::ArchiveWrite);
        view->serialize(archive);
        // Written right behind the view: if reading took one byte too many or too few, the marker
        // would come back wrong.
        std::int32_t marker = 0x5A5A;
        korr::transfer(archive, marker);
    }
    auto* restored = new TestView(page);
    std::istringstream in(out.str());
    korr::Archive archive(in, korr::ArchiveRead);
    restored->serialize(archive);
    std::int32_t marker = 0;
    korr::transfer(archive, marker);
    EXPECT_EQ(marker, 0x5A5A);
    // Nothing is left over after the marker, so the whole stream was accounted for.
    EXPECT_TRUE(in.peek() == std::char_traits<char>::eof());
}

} // namespace

namespace {

TEST_F(AppViewTest, EditAndNavigationCommandsReachTheCurrentView)
{
    auto* view = new TestView(frame);
    struct Case
    {
        const char* helpId;
        bool pageOpen;
        bool canChange;
        bool ran;
        bool handled;
        const char* operation;
    };
    // "ran" says whether the command was passed to the view, "handled" is the view's own answer.
    // Copy and delete run without an open page. Next and previous object need both an open page
    // and a view that can change its object; each condition is missing once in the list. Selecting
    // a row runs but records no operation.
    const Case cases[] = {
        {"actions/editCopy", false, true, true, false, "copy"},
        {"actions/editDelete", false, true, true, true, "delete"},
        {"actions/selectRow", true, true, true, false, nullptr},
        {"actions/nextObject", true, true, true, false, "next"},
        {"actions/prevObject", true, true, true, false, "prev"},
        {"actions/nextObject", false, true, false, false, nullptr},
        {"actions/prevObject", true, false, false, false, nullptr},
        {"actions/switchGraphGrid", true, true, false, false, nullptr},
        {"actions/unknown", true, true, false, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.helpId);
        // One view serves all cases, so the record is emptied before each of them.
        view->operations.clear();
        view->canChange = c.canChange;
        korr::gui::wx::ActionEventArgs args;
        EXPECT_EQ(runViewEditCommand(c.helpId, view, c.pageOpen, args), c.ran);
        EXPECT_EQ(args.handled, c.handled);
        if (c.operation)
            EXPECT_EQ(view->operations, (std::vector<std::string>{c.operation}));
        else
            EXPECT_TRUE(view->operations.empty());
    }
    korr::gui::wx::ActionEventArgs args;
    // Without a current view there is nothing to run the command on, even for a known command with
    // a page open.
    EXPECT_FALSE(runViewEditCommand("actions/editCopy", nullptr, true, args));
}

} // namespace

namespace {

// With the docked window's own windows, the docked window takes the view
// into its panel and tells it about its tab: the view meets the tab without
// further calls, and still finds its host and page through the panel.
TEST_F(AppViewTest, ARealDockedWindowTellsTheViewAboutItsTab)
{
    DockHooks hooks;
    // Done before the area is made, because the area receives the hooks in its constructor.
    installDockedWindowChrome(hooks);
    auto* view = new TestView(page);
    view->setScriptId("boost_map");
    area = AreaPtr(new TestArea(1, page, hooks));
    docked = WindowPtr(new DockedWindow(view, String("Boost"), korr::gui::wx::Icon()));
    area->setContent(docked.get());
    // The docked window has moved the view out of the page and into its own panel.
    EXPECT_NE(view->GetParent(), static_cast<wxWindow*>(page));
    DockedWindowInfo* tab = docked->tabForView(view);
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->id, "boost_map");
    EXPECT_EQ(view->title(), String("Boost"));
    EXPECT_TRUE(view->redefinePending());
    // The view finds its host by way of its new parent, and that host is the docked window itself.
    EXPECT_EQ(view->findHost(), static_cast<DockComponent*>(docked.get()));
    EXPECT_EQ(view->dockedWindow(), docked.get());
    EXPECT_EQ(view->workPage(), static_cast<IViewPage*>(page));
    wxTheApp->ProcessPendingEvents();
    EXPECT_FALSE(view->redefinePending());
    docked.reset();
    area.reset();
    // Runs what letting go of the docked window may have queued, before the frame is torn down.
    wxTheApp->ProcessPendingEvents();
}

} // namespace

namespace {

// The dock events the docked window sends to the view's window reach the
// view's operations.
TEST_F(AppViewTest, DockEventsSentToTheWindowReachTheView)
{
    TestView* view = placedView(1, "Boost");
    // Joining the area told it once already.
    EXPECT_EQ(view->flagsFrom, (std::vector<DockedWindow*>{docked.get()}));
    // Emptied so that the next entry can come only from the event sent below.
    view->flagsFrom.clear();
    DockedWindowFlagsEvent flags(docked.get());
    view->GetEventHandler()->ProcessEvent(flags);
    EXPECT_EQ(view->flagsFrom, (std::vector<DockedWindow*>{docked.get()}));

    view->setScriptId("spark");
    // Makes the tab's ID differ from the view's, so the notification has something to correct:
    // "other" becomes "spark" again.
    tabOf(view)->id = "other";
    NotifyDockedWindowEvent notify(docked.get(), tabOf(view));
    view->GetEventHandler()->ProcessEvent(notify);
    EXPECT_EQ(tabOf(view)->id, "spark");
    EXPECT_EQ(view->dockedWindow(), docked.get());
}

} // namespace

namespace {

// The parameters behind a map with two channel axes, the first channel
// modified by the map itself (so the walk comes back to where it began).
TEST(AppViewChannelsTest, TheParametersBehindAnObjectAreListedOnceEach)
{
    // Owns the parameters and the map made below; the test keeps plain pointers to them.
    vellora::Vdf vdf;
    vellora::Parameter* rpm = vdf.createParameter();
    rpm->setName(String("RPM"));
    vellora::Parameter* load = vdf.createParameter();
    load->setName(String("Load"));
    vellora::Map* map = vdf.createMap();
    map->axisObject(0).setChannelIndex(rpm->vdfIndex());
    map->axisObject(1).setChannelIndex(load->vdfIndex());
    // The modifier map is given as the map's index plus one, unlike the channel indexes above,
    // which are used as they are.
    rpm->setModifierMap(std::uint16_t(map->vdfIndex() + 1));
    // The cases rest on the axis finding its channel by index, so the test stops here if it does
    // not.
    ASSERT_EQ(map->axisObject(0).channel(), rpm);

    struct Case
    {
        const char* what;
        vellora::MetaObject* object;
        ViewObjectList before;
        ViewObjectList after;
    };
    // Starting from rpm, the list takes rpm, then follows its modifier map to the axes: rpm is
    // already listed and load is added, giving rpm, load. With load listed beforehand, the map
    // adds only rpm behind it. A null object leaves the list as it was.
    const std::vector<Case> cases = {
        {"a map: its axes' channels in axis order", map, {}, {rpm, load}},
        {"a channel: itself, then the channels behind its modifier map", rpm, {}, {rpm, load}},
        {"one already listed stays where it was", map, {load}, {load, rpm}},
        {"nothing", nullptr, {rpm}, {rpm}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ViewObjectList list = c.before;
        // Appends to the list it is given, so callers can gather the channels of several objects
        // in one list without duplicates.
        AppView::appendChannelsBehind(c.object, list);
        EXPECT_EQ(list, c.after);
    }
}

} // namespace
