// The docked window with its windows: the panel and its chrome (with a
// recording caption and tab strip), the floating frame, the drops of placed
// areas and the deferred deletion after the last tab closed.
#include "app/docking/DockedWindowPanel.h"
#include "app/docking/model/DockArea.h"
#include "app/docking/model/DockedWindow.h"
#include "app/docking/model/DockedWindowChrome.h"
#include "app/docking/tests/PanelDockArea.h"
#include "core/runtime/threads/MessageDelegate.h"
#include "gui/graphics/DcDpi.h"
#include "gui/widgets/DragEventHandler.h"
#include "gui/widgets/DragInfo.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace txcore;
using korr::String;

namespace {

using WindowPtr = korr::RefCountedGuardedPtr<DockedWindow>;

// A dock area shown by a panel; kind 0 docks, kind 1 places.
class PanelArea : public txcore::testing::QuietPanelDockArea
{
public:
    // The hooks arrive by value, so a test has to put its factories into the fixture's hooks
    // before it builds the area.
    PanelArea(wxWindow* parent, int kind, DockHooks hooks)
        : QuietPanelDockArea(parent, kind, std::move(hooks))
    {
        panel->SetSize(600, 400);
    }
    // The content fills the panel.
    void layout() override
    {
        // The base layout runs first; the content then gets the whole client rectangle and lays
        // out its own inside, and only after that is the dirty flag cleared.
        DockArea::layout();
        if (DockComponentPtr c = DockComponentPtr(content())) {
            const DockRect client = areaClientRect();
            c->setRect(0, 0, client.width, client.height, DockLayoutMode::Layout);
            c->layout();
        }
        setLayoutDirty(false);
    }
    void onWindowNotify(wxEvent& event, DockComponent* window) override
    {
        // Keeps the bare window pointer for comparison only; the record does not keep the window
        // alive.
        notified.emplace_back(event.GetEventType(), window);
    }
    void raiseOverlays() override { ++overlayRaises; }

    std::vector<std::pair<wxEventType, DockComponent*>> notified;
    int overlayRaises = 0;
};

// Stores the spec it was made from and the last values set, so a test can read the state or call
// the spec's callback as a click would.
struct FakeButton : IDockCaptionButton
{
    explicit FakeButton(DockCaptionButtonSpec s) : spec(std::move(s)) {}
    void setVisible(bool on) override { visible = on; }
    void setToggled(bool on) override { toggled = on; }
    bool isToggled() override { return toggled; }
    void announceChange() override {}
    DockCaptionButtonSpec spec;
    bool visible = true;
    bool toggled = false;
};

// The caption is its own wx window, a child of the panel it is made for, so wx deletes it together
// with that panel.
class FakeCaption : public wxWindow, public IDockCaption
{
public:
    FakeCaption(wxWindow* parent, const String& t) : wxWindow(parent, wxID_ANY), title(t)
    {
        // The same 20 as minHeight() below; the size test counts on it as the caption's share of
        // the height.
        SetMinSize(wxSize(-1, 20));
    }
    wxWindow* captionWindow() override { return this; }
    IDockCaptionButton* addButton(const DockCaptionButtonSpec& spec) override
    {
        // Each button is held through its own pointer, so the address returned for the first one
        // stays valid when the vector grows for the second.
        buttons.push_back(std::make_unique<FakeButton>(spec));
        return buttons.back().get();
    }
    void setTitle(const String& t) override { title = t; }
    void setExtraButtons(const std::vector<korr::RCPtr<korr::RCObject>>&) override {}
    void updateButtons() override {}
    void refreshActive() override {}
    int minHeight() override { return 20; }

    String title;
    std::vector<std::unique_ptr<FakeButton>> buttons;
};

class FakeStrip : public wxWindow, public IDockTabStrip
{
public:
    explicit FakeStrip(wxWindow* parent) : wxWindow(parent, wxID_ANY) {}
    wxWindow* stripWindow() override { return this; }
    void forgetTabDrag() override {}
    // Only counts. The title test compares the count before and after a change to see whether the
    // strip was asked to redraw.
    void repaintNow() override { ++repaints; }
    int repaints = 0;
};

// A drag source that answers acceptsTabDrop as told.
struct TabSource : IDragDockSource
{
    // Adds no components: this source is used for drop queries, where only its acceptsTabDrop
    // answer matters.
    void appendDraggedComponents(DockComponent*, bool, DockComponentList&) override {}
    wxWindow* beginDrag(DockComponent*) override { return nullptr; }
    void dragGeometry(ComponentGeometry&) override {}
    bool acceptsTabDrop(const korr::gui::wx::DragInfo&) override { return accepts; }
    bool accepts = true;
};

// Every test starts with a shown frame and hooks that make fake captions and strips, but without
// an area. A test calls makeArea first, since view() and dockedWindow() create their panels under
// the area's window.
class DockedWindowWindows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The real chrome goes in first and the two fakes then replace its caption and tab strip
        // factories. The other way round the fakes would be overwritten, which is how some tests
        // below get the real ones back.
        installDockedWindowChrome(hooks);
        DockedWindowChromeFactories& chrome = hooks.chrome;
        chrome.caption = [this](wxWindow* panel, const String& title, DockedWindow*) {
            // Points to the caption made last, so a test that needs one window's caption has to
            // take the pointer before another panel is made.
            lastCaption = new FakeCaption(panel, title);
            return static_cast<IDockCaption*>(lastCaption);
        };
        chrome.tabStrip = [this](wxWindow* panel, DockedWindowTabList&, DockedWindow*) {
            lastStrip = new FakeStrip(panel);
            return static_cast<IDockTabStrip*>(lastStrip);
        };
        frame = new wxFrame(nullptr, wxID_ANY, "docked windows", wxPoint(0, 0), wxSize(700, 500));
        frame->Show();
    }
    void TearDown() override
    {
        // The area goes before the frame that is the parent of its panel. The pending calls then
        // run here, so deletions put off by this test do not reach into the next one.
        area = nullptr;
        frame->Destroy();
        korr::testing::runPendingCalls(1);
    }
    void makeArea(int kind)
    {
        // A second call replaces the area of the first; the table test below relies on this to
        // switch kinds.
        area = korr::RefCountedGuardedPtr<PanelArea>(new PanelArea(frame, kind, hooks));
    }
    // A view under the area's window.
    wxWindow* view()
    {
        auto* v = new wxPanel(area->areaWindow());
        // The size test adds the border and the caption to this minimum of 40 x 30.
        v->SetMinSize(wxSize(40, 30));
        return v;
    }
    WindowPtr dockedWindow(const char* title, DockedWindowAttributes attributes = 0)
    {
        // The window belongs to no area yet. It joins one through setContent or setDockArea, and
        // gets its panel there.
        WindowPtr w(new DockedWindow(view(), String(title), korr::gui::wx::Icon(), attributes));
        return w;
    }

    // The areas' hooks: the real panel with a fake caption and tab strip
    // unless a test puts the real ones in.
    DockHooks hooks;
    wxFrame* frame = nullptr;
    korr::RefCountedGuardedPtr<PanelArea> area;
    // Not owned, like the strip below: wx deletes both with their panel, so neither may be read
    // once that panel is gone.
    FakeCaption* lastCaption = nullptr;
    FakeStrip* lastStrip = nullptr;
};

TEST_F(DockedWindowWindows, TheChromeHoldsTheViewACaptionWithCloseThenPinAndATabStrip)
{
    makeArea(0);
    wxWindow* v = view();
    WindowPtr w(new DockedWindow(v, String("A"), korr::gui::wx::Icon()));
    // Joining the area makes the panel with its caption and strip and moves the view from the
    // area's window into the panel, which the checks below confirm.
    area->setContent(w.get());

    auto* panel = dynamic_cast<DockedWindowPanel*>(w->panel());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(v->GetParent(), panel);
    EXPECT_EQ(panel->GetParent(), area->areaWindow());
    EXPECT_EQ(v->GetLabel(), "A");
    EXPECT_EQ(panel->colourKeys().size(), 5u);
    EXPECT_EQ(panel->colourKeys()[1], String("Preferences/FrameBorder"));

    ASSERT_NE(lastCaption, nullptr);
    EXPECT_EQ(lastCaption->title, String("A"));
    // The order matters beyond this test: others reach the close button as index 0 and the pin as
    // index 1.
    ASSERT_EQ(lastCaption->buttons.size(), 2u);
    const DockCaptionButtonSpec& close = lastCaption->buttons[0]->spec;
    const DockCaptionButtonSpec& pin = lastCaption->buttons[1]->spec;
    EXPECT_EQ(close.icon, String("dock_close.png"));
    EXPECT_EQ(close.tooltip, String("Close"));
    EXPECT_FALSE(close.toggle);
    EXPECT_EQ(pin.icon, String("dock_pinned.png"));
    EXPECT_EQ(pin.toggledIcon, String("dock_autohide.png"));
    EXPECT_EQ(pin.tooltip, String("Pin / Auto Hide"));
    EXPECT_TRUE(pin.toggle);

    // The strip shows only with more than one visible tab, never auto-hidden.
    ASSERT_NE(lastStrip, nullptr);
    EXPECT_FALSE(lastStrip->IsShown());
    wxWindow* second = view();
    DockedWindowTabList more;
    more.append(new DockedWindowInfo(second, String("B"), korr::gui::wx::Icon()));
    // Adding a tab takes three steps. The views are moved into the panel while the list still
    // holds their records, then the records move to the window, and then the strip decides anew
    // whether it shows.
    w->adoptTabViews(more);
    more.moveAllTo(w->tabs());
    w->updateTabStrip();
    EXPECT_EQ(second->GetParent(), panel);
    EXPECT_TRUE(lastStrip->IsShown());
    w->setState(DockState::AutoHide);
    EXPECT_FALSE(lastStrip->IsShown());
    EXPECT_TRUE(lastCaption->buttons[1]->toggled) << "the pin is on in AutoHide";
}

TEST_F(DockedWindowWindows, FloatingMakesOneFrameAndASecondFloatAFreshScaledCentredFrame)
{
    makeArea(0);
    WindowPtr w = dockedWindow("A");
    area->setContent(w.get());
    wxWindow* panel = w->window();
    // Worked out for the area's window instead of written as 400 x 400, so the check also holds on
    // a scaled display.
    const wxSize expected = korr::gui::wx::scaleByDpi(area->areaWindow(), 400, 400);

    w->setState(DockState::Floating);
    // The weak reference turns null when wx deletes the frame, so the test can look for the
    // deletion without touching a dead pointer.
    wxWeakRef<wxTopLevelWindow> first(w->floatFrame());
    ASSERT_TRUE(first.get());
    EXPECT_EQ(panel->GetParent(), first.get());
    EXPECT_EQ(first->GetSize(), expected);
    EXPECT_FALSE(lastCaption->IsShown()) << "the frame has its own title bar";
    w->layout();
    // Setting the state the window already has must not make a second frame, nor must the layout
    // before it.
    w->setState(DockState::Floating);
    EXPECT_EQ(w->floatFrame(), first.get()) << "one frame per float";

    w->setState(DockState::Docked);
    // The window lets go of its frame at once, and the panel is back under the area. The frame
    // itself is checked only after the pending calls have run.
    EXPECT_EQ(w->floatFrame(), nullptr);
    EXPECT_EQ(panel->GetParent(), area->areaWindow());
    korr::testing::runPendingCalls(1);
    EXPECT_FALSE(first.get());

    w->setState(DockState::Floating);
    wxTopLevelWindow* again = w->floatFrame();
    ASSERT_NE(again, nullptr);
    // The second float starts again from the default size and centre, with a new frame in place of
    // the deleted one.
    EXPECT_EQ(again->GetSize(), expected);
    const wxRect parentRect = area->areaWindow()->GetScreenRect();
    const wxRect frameRect = again->GetScreenRect();
    // The distance between the centre of the frame and the centre of the area's window. Halving
    // drops the odd pixel, 401 / 2 giving 200, so the checks below allow 2 pixels each way.
    const wxPoint d = frameRect.GetPosition() + frameRect.GetSize() / 2 -
                      (parentRect.GetPosition() + parentRect.GetSize() / 2);
    EXPECT_LE(std::abs(d.x), 2);
    EXPECT_LE(std::abs(d.y), 2);
    EXPECT_EQ(again->GetTitle(), "A");
}

TEST_F(DockedWindowWindows, PlacedAreasAcceptOnlyCenterAndIntoWhenTheSourceOrTheViewAgrees)
{
    // In a placing area (kind 1) Center follows the source alone and Into follows the view alone,
    // while a side is refused even if both agree. A docking area (kind 0) takes Left and Center
    // though both say no, and refuses Into though both say yes.
    struct Case
    {
        int kind;
        int position;
        bool sourceAccepts;
        bool viewAccepts;
        bool expected;
    } cases[] = {
        {1, int(DockPosition::Center), true, false, true},
        {1, int(DockPosition::Center), false, true, false},
        {1, int(DockPosition::Into), false, true, true},
        {1, int(DockPosition::Into), true, false, false},
        {1, int(DockPosition::Left), true, true, false},
        {0, int(DockPosition::Left), false, false, true},
        {0, int(DockPosition::Center), false, false, true},
        {0, int(DockPosition::Into), true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.position));
        makeArea(c.kind);
        wxWindow* v = view();
        WindowPtr w(new DockedWindow(v, String("A"), korr::gui::wx::Icon()));
        area->setContent(w.get());
        // Captures the case by reference, which holds because the window and area are let go and
        // the pending calls run before the loop moves on.
        v->Bind(dockQueryEventType(), [&c](DockQueryEvent& e) {
            e.accepted = c.viewAccepts;
            e.hintRect = DockRect{1, 2, 3, 4};
        });
        TabSource source;
        source.accepts = c.sourceAccepts;
        korr::gui::wx::DragInfo drag;
        drag.source = &source;
        DockRect hint;
        EXPECT_EQ(w->queryDrop(c.position, &drag, &hint), c.expected);
        if (c.position == int(DockPosition::Into) && c.expected) {
            EXPECT_EQ(hint.width, 3);
            // The view answers in its own coordinates and the window shifts the rectangle by the
            // view's position in the panel: with the view at x 25, x 1 would become 26. The width
            // stays 3.
            EXPECT_EQ(hint.x, 1 + v->GetPosition().x);
        }
        // The window goes before its area, and the pending calls finish what both put off, so each
        // row starts without leftovers.
        w = nullptr;
        area = nullptr;
        korr::testing::runPendingCalls(1);
    }
}

// The view goes with its closed tab after the event too (also where it lies
// beside the panel, as on a work page); a non-destructive close only hides
// it.
TEST_F(DockedWindowWindows, ClosingTheLastTabDeletesTheWindowItsPanelAndItsViewAfterTheEvent)
{
    makeArea(0);
    // Watches without owning, like the two weak references below; a counted pointer here would
    // itself keep the window alive and spoil the check.
    korr::GuardedPtr<DockComponent> watch;
    wxWeakRef<wxWindow> panel;
    wxWeakRef<wxWindow> shown;
    {
        // The local pointer ends with this block, so from then on the area's hold on its content
        // is what keeps the window alive.
        WindowPtr w = dockedWindow("A");
        area->setContent(w.get());
        watch = w.get();
        panel = w->window();
        shown = w->tabs().activeTab()->window();
    }
    ASSERT_TRUE(panel.get());
    ASSERT_TRUE(shown.get());
    // The click on the close button.
    lastCaption->buttons[0]->spec.callback(false);
    // The window leaves the layout inside the click, but it, its panel and its view must outlive
    // the callback, because the clicked button belongs to that panel. Only the pending calls
    // delete them.
    EXPECT_EQ(area->content(), nullptr);
    EXPECT_NE(watch.get(), nullptr);
    EXPECT_TRUE(panel.get());
    EXPECT_TRUE(shown.get()) << "alive inside the click";
    korr::testing::runPendingCalls(2);
    EXPECT_EQ(watch.get(), nullptr);
    EXPECT_FALSE(panel.get());
    EXPECT_FALSE(shown.get());

    WindowPtr kept = dockedWindow("B", DockedWindowNonDestructiveClose);
    area->setContent(kept.get());
    // Taken before the close, since afterwards the tab may no longer be there to ask for its view.
    wxWeakRef<wxWindow> hidden = kept->tabs().activeTab()->window();
    kept->closeActiveTab();
    korr::testing::runPendingCalls(2);
    EXPECT_TRUE(hidden.get()) << "a non-destructive close keeps the view";
}

TEST_F(DockedWindowWindows, ThePanelOfAPlacedAreaAddsItsBorderToTheSizes)
{
    makeArea(1);
    WindowPtr w = dockedWindow("A");
    area->setContent(w.get());
    // Asserted, not just expected, because the two sums below are built on this inset.
    ASSERT_EQ(w->panel()->borderInset(), 10);
    w->updateConstraints();
    // The view's minimum 40 x 30, the inset 10, the caption 20 high.
    EXPECT_EQ(w->geometry().horz.min, 50);
    // Height is 30 + 10 + 20 = 60, while the width has no caption share: 40 + 10 = 50. The inset
    // counts once on each axis.
    EXPECT_EQ(w->geometry().vert.min, 60);
    w->setShowBorder(false);
    // The inset follows the border setting straight away, without another updateConstraints.
    EXPECT_EQ(w->panel()->borderInset(), 0);
}

} // namespace

namespace {

TEST_F(DockedWindowWindows, FocusInsideThePanelMakesTheWindowActiveAndItsTabTheMostRecent)
{
    makeArea(0);
    WindowPtr first = dockedWindow("A");
    WindowPtr second = dockedWindow("B");
    area->setContent(first.get());
    // The second window, outside the tree, makes its windows in the area too.
    second->setDockArea(area.get());
    wxWindow* viewA = first->tabs().activeTab()->window();
    wxWindow* viewB = second->tabs().activeTab()->window();

    EXPECT_EQ(first->activationStamp(), 0u) << "never activated";
    // Both windows hear of the same focus change, and each decides by itself whether the focused
    // window lies inside its panel.
    first->onFocusChanged(viewA);
    second->onFocusChanged(viewA);
    EXPECT_TRUE(first->isActive());
    EXPECT_FALSE(second->isActive());
    EXPECT_EQ(first->tabs().activeTab()->mruIndex(), 0);
    EXPECT_EQ(DockComponent::selectedComponent(), first.get());
    EXPECT_EQ(second->activationStamp(), 0u);

    first->onFocusChanged(viewB);
    second->onFocusChanged(viewB);
    EXPECT_FALSE(first->isActive());
    EXPECT_TRUE(second->isActive());
    EXPECT_EQ(second->tabs().activeTab()->mruIndex(), 0);
    // The most-recent order runs across windows: B's tab takes index 0 and pushes A's tab, in the
    // other window, to 1.
    EXPECT_EQ(first->tabs().activeTab()->mruIndex(), 1);
    // The activation stamps order the windows by their last activation;
    // focus moving within the active window is no new activation.
    EXPECT_GT(second->activationStamp(), first->activationStamp());
    // Stamps only need to grow. The value is kept to show that repeated focus leaves it alone and
    // that the next activation, of the first window, goes above it.
    const std::uint64_t stamp = second->activationStamp();
    second->onFocusChanged(viewB);
    EXPECT_EQ(second->activationStamp(), stamp);
    first->onFocusChanged(viewA);
    EXPECT_GT(first->activationStamp(), stamp);

    // A dialog of the view is a window of its own: focus in it leaves the
    // docked window inactive and unraised.
    auto* dialog = new wxDialog(viewB, wxID_ANY, "limits");
    // The field's parents lead through the dialog to viewB, so simply walking up the parents would
    // count it as inside the docked window. The search has to stop at the dialog.
    auto* field = new wxTextCtrl(dialog, wxID_ANY);
    const int raises = area->overlayRaises;
    second->onFocusChanged(field);
    EXPECT_FALSE(second->isActive());
    EXPECT_EQ(area->overlayRaises, raises);
    dialog->Destroy();
}

} // namespace

#include "app/docking/model/DockArchive.h"
#include "app/docking/model/DockedWindowTarget.h"
#include "core/foundation/archivexml/ArchiveXml.h"

namespace {

TEST_F(DockedWindowWindows, ClosingTheFloatingFrameTakesTheWindowOutOfTheLayout)
{
    makeArea(0);
    WindowPtr w = dockedWindow("A");
    area->setContent(w.get());
    w->setState(DockState::Floating);
    // This local name hides the fixture's frame for the rest of the test: the Close below goes to
    // the floating frame, not to the main one.
    wxWeakRef<wxTopLevelWindow> frame(w->floatFrame());
    ASSERT_TRUE(frame.get());

    frame->Close();
    // As with the close button, the window is out of the layout at once, while its frame is
    // deleted only by the pending calls.
    EXPECT_EQ(area->content(), nullptr);
    korr::testing::runPendingCalls(1);
    EXPECT_FALSE(frame.get());
}

TEST_F(DockedWindowWindows, AFloatingWindowIsReadBackWithItsFrameWhereItWas)
{
    // Views are written as their label and made anew under the parent.
    std::optional<WindowArchiverHook::Scope> archiver;
    // One function serves both directions. Writing stores the view's label; reading starts with an
    // empty label, fills it from the archive and hands a new panel back through the window
    // reference.
    archiver.emplace([](korr::Archive& archive, wxWindow*& window, wxWindow* parent) {
        String label = archive.loading() ? String() : String(window->GetLabel());
        transferDockAttribute(archive, L"label", label);
        if (archive.loading()) {
            window = new wxPanel(parent);
            window->SetLabel(label);
        }
    });
    makeArea(0);
    WindowPtr w = dockedWindow("A");
    area->setContent(w.get());
    w->setState(DockState::Floating);
    // A size other than the default float size, so a frame that was merely made anew would not
    // pass the comparison below.
    w->floatFrame()->SetSize(wxRect(30, 40, 420, 380));
    // Read back from the frame instead of repeating the numbers, as the window system may adjust
    // what was asked for.
    const wxRect where = w->floatFrame()->GetRect();

    korr::ArchiveXml out(korr::ArchiveWrite);
    {
        // The block closes the element before the text is taken from the archive. Reading opens an
        // element of the same name in the same way.
        korr::ArchiveElement element(L"component", out);
        w->serialize(out);
    }
    String xml;
    out.writeToString(xml, false);
    SCOPED_TRACE(xml.ToStdString());
    EXPECT_NE(xml.find("float_geometry"), String::npos);
    w->setState(DockState::Docked);

    WindowPtr back(new DockedWindow());
    // The window joins the area before it reads, so there is a place for the panel, the view and
    // the floating frame to be made.
    back->setDockArea(area.get());
    korr::ArchiveXml in(korr::ArchiveRead);
    in.readFromString(xml);
    {
        korr::ArchiveElement element(L"component", in);
        back->serialize(in);
    }
    // Ends the hook as soon as reading is done; the optional is there so that this can happen
    // before the end of the test.
    archiver.reset();
    ASSERT_EQ(back->tabs().entries().size(), 1u);
    wxWindow* view = back->tabs().activeTab()->window();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetLabel(), "A");
    EXPECT_EQ(view->GetParent(), back->window());
    ASSERT_NE(back->floatFrame(), nullptr);
    EXPECT_EQ(back->floatFrame()->GetSize(), where.GetSize());
    EXPECT_EQ(back->window()->GetParent(), back->floatFrame());
    // This window was never the area's content, so it leaves the area by hand before the fixture
    // lets the area go.
    back->setDockArea(nullptr);
}

} // namespace

namespace {

// Tabs dropped onto a window move their views into its panel.
struct WindowSource : IDragDockSource
{
    void appendDraggedComponents(DockComponent*, bool, DockComponentList& list) override
    {
        // Hands over the whole dragged window as one component; the drop then takes the tabs out
        // of it. The test must set dragged before the drop.
        list.emplace_back(dragged);
    }
    wxWindow* beginDrag(DockComponent*) override { return nullptr; }
    void dragGeometry(ComponentGeometry&) override {}
    DockComponent* dragged = nullptr;
};

TEST_F(DockedWindowWindows, AViewDestroyedElsewhereTakesItsTabOut)
{
    makeArea(0);
    WindowPtr target = dockedWindow("A");
    area->setContent(target.get());
    WindowPtr dragged = dockedWindow("B");
    wxWindow* viewA = target->tabs().activeTab()->window();
    wxWindow* viewB = dragged->tabs().activeTab()->window();
    WindowSource source;
    source.dragged = dragged.get();
    // After this drop the target holds both tabs with B active, so destroying viewB below removes
    // the active one.
    ASSERT_TRUE(target->drop(&source, int(DockPosition::Center)));
    dragged->dispose();
    dragged = nullptr;

    // The active view goes: the other tab takes its place.
    viewB->Destroy();
    // The tab disappears during Destroy itself; no pending calls are run before this check.
    ASSERT_EQ(target->tabs().entries().size(), 1u);
    EXPECT_EQ(target->tabs().activeTab()->window(), viewA);
    EXPECT_TRUE(viewA->IsShown());
    EXPECT_EQ(target->tabForView(viewB), nullptr);

    // The last view goes: the window leaves the layout as after closing.
    viewA->Destroy();
    EXPECT_TRUE(target->tabs().entries().empty());
    // Losing the last view has the same effect as closing the last tab: the window takes itself
    // out of the area at once.
    EXPECT_EQ(area->content(), nullptr);
    target = nullptr;
    korr::testing::runPendingCalls(1);

    // The area's window destroyed with its panels and views: the records
    // go quietly and the window lays nothing out (ASan).
    WindowPtr w = dockedWindow("C");
    area->setContent(w.get());
    area->areaWindow()->Destroy();
    EXPECT_TRUE(w->tabs().entries().empty());
    // The test still holds the docked window after its wx windows have died, so its panel pointer
    // must be cleared and not left dangling.
    EXPECT_EQ(w->window(), nullptr);
}

TEST_F(DockedWindowWindows, DroppedTabsBringTheirViewsIntoThePanelAndOnlyTheActiveIsShown)
{
    makeArea(0);
    WindowPtr target = dockedWindow("A");
    area->setContent(target.get());
    // Taken while the target's chrome is the latest made, so the checks below are sure to look at
    // the target and not at a panel made afterwards.
    FakeCaption* caption = lastCaption;
    FakeStrip* strip = lastStrip;
    WindowPtr dragged = dockedWindow("B");
    wxWindow* viewA = target->tabs().activeTab()->window();
    wxWindow* viewB = dragged->tabs().activeTab()->window();

    WindowSource source;
    source.dragged = dragged.get();
    ASSERT_TRUE(target->drop(&source, int(DockPosition::Center)));
    // The drop moves the view itself, not just its record: viewB changes parent, becomes the
    // active tab and gives the caption its title, while viewA is hidden.
    EXPECT_EQ(viewB->GetParent(), target->window());
    EXPECT_EQ(target->tabs().activeTab()->window(), viewB);
    EXPECT_TRUE(viewB->IsShown());
    EXPECT_FALSE(viewA->IsShown());
    EXPECT_EQ(caption->title, String("B"));
    EXPECT_TRUE(strip->IsShown());

    // The window that gave its tabs keeps none and goes with the tree's clean-up.
    EXPECT_TRUE(dragged->tabs().entries().empty());
    // The emptied window is still held by the test, so it is disposed of by hand; afterwards it
    // has no panel left.
    dragged->dispose();
    EXPECT_EQ(dragged->window(), nullptr);
}

} // namespace

#include "app/docking/DockButton.h"
#include "app/docking/DockCaption.h"

namespace {

TEST_F(DockedWindowWindows, TheInstalledCaptionIsTheDockCaptionWithCloseThenPin)
{
    // A second install puts the real caption and strip factories back over the fakes from SetUp.
    // It has to come before makeArea, which passes the hooks to the area.
    installDockedWindowChrome(hooks);
    makeArea(0);
    WindowPtr w = dockedWindow("A");
    area->setContent(w.get());
    ASSERT_NE(w->caption(), nullptr);
    auto* caption = dynamic_cast<DockCaption*>(w->caption()->captionWindow());
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->title(), String("A"));
    ASSERT_EQ(caption->buttons().size(), 2u);
    EXPECT_EQ(caption->buttons()[0]->tooltip(), String("Close"));
    EXPECT_EQ(caption->buttons()[1]->tooltip(), String("Pin / Auto Hide"));
    EXPECT_FALSE(caption->buttons()[1]->isToggled());
    w->setState(DockState::AutoHide);
    EXPECT_TRUE(caption->buttons()[1]->isToggled());
    // The permission belongs to the area, yet the existing caption follows it at once: the close
    // button is hidden without the chrome being made again.
    area->setAllowClose(false);
    EXPECT_FALSE(caption->buttons()[0]->isVisible());
}

} // namespace

#include "app/docking/DockTabStrip.h"
#include "app/docking/IDockTabStripOwner.h"

namespace {

TEST_F(DockedWindowWindows, ATabDraggedOutOfTheStripMovesItsViewOnlyWhenTheNewWindowIsDocked)
{
    installDockedWindowChrome(hooks);
    makeArea(0);
    WindowPtr w = dockedWindow("A");
    area->setContent(w.get());
    // The same three steps as in the chrome test: adopt the views, move the records, update the
    // strip. With two tabs the strip then shows.
    DockedWindowTabList more;
    wxWindow* viewB = view();
    more.append(new DockedWindowInfo(viewB, String("B"), korr::gui::wx::Icon()));
    w->adoptTabViews(more);
    more.moveAllTo(w->tabs());
    w->updateTabStrip();
    ASSERT_NE(w->tabStrip(), nullptr);
    auto* strip = dynamic_cast<DockTabStrip*>(w->tabStrip()->stripWindow());
    ASSERT_NE(strip, nullptr);
    EXPECT_TRUE(strip->IsShown());
    auto* owner = dynamic_cast<IDockTabStripOwner*>(strip);
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(owner->tabStripArea(), area.get());

    // Holds a reference of its own, so the tab stays valid while it passes from one window to the
    // other.
    DockedWindowInfoPtr tabB(w->tabs().entries()[1].get());
    w->activateTab(w->tabs().entries()[0].get());
    // The new window gets the tab but no area and so no panel. That is why a drag that is refused
    // has nothing to undo: viewB still sits in the old panel.
    DockComponentPtr made = owner->makeWindowForTab(tabB.get());
    ASSERT_TRUE(made);
    EXPECT_EQ(made->window(), nullptr);
    EXPECT_EQ(viewB->GetParent(), w->window()) << "a refused drag leaves the view where it was";

    made->setDockArea(area.get());
    ASSERT_NE(made->window(), nullptr);
    // Only joining the area makes the new window's panel, and that is the moment when the view
    // moves over.
    EXPECT_EQ(viewB->GetParent(), made->window());
    // The old window gives up the tab in this separate step, after the new one has been docked.
    // With one tab left its strip hides.
    owner->removeDraggedTab(tabB.get());
    ASSERT_EQ(w->tabs().entries().size(), 1u);
    EXPECT_FALSE(strip->IsShown());
    // Never the area's content, so it has to leave the area by hand before the test ends.
    made->setDockArea(nullptr);
}

} // namespace

#include "app/docking/DragFrame.h"
#include "testing/TestSupport.h"

namespace {

TEST_F(DockedWindowWindows, ADragHidesThePanelAndAnswersADragFrameWithTheTitle)
{
    installDockedWindowChrome(hooks);
    makeArea(0);
    WindowPtr w = dockedWindow("Alpha");
    area->setContent(w.get());
    // The drag frame belongs to the caller, who destroys it below. The name hides the fixture's
    // main frame in this test.
    wxWindow* frame = w->beginDrag(area.get());
    ASSERT_NE(dynamic_cast<DragFrame*>(frame), nullptr);
    EXPECT_EQ(w->state(), DockState::Dragging);
    EXPECT_FALSE(w->window()->IsShown());
    frame->Destroy();

    w->endDrag(true);
    EXPECT_EQ(w->state(), DockState::Docked);
    w->endDrag(false);
    // The second call finds the window already Docked, and the panel must be showing after it.
    EXPECT_TRUE(w->window()->IsShown());
}

TEST_F(DockedWindowWindows, TheDriversEndOfTheDragReachesTheWindowAndAWindowThatGoesEndsItsDrag)
{
    makeArea(0);
    // One driver serves all tests, so a drag left running here would show up in the next one.
    auto& driver = korr::gui::wx::DragEventHandler::instance();
    WindowPtr w = dockedWindow("Alpha");
    area->setContent(w.get());
    auto* source = static_cast<IDragDockSource*>(w.get());

    // A drag that nothing took gives the window its state and panel back.
    driver.beginDrag(area.get(), 1, wxPoint(10, 10), source);
    // No real drag follows the frame here, so it is destroyed at once; what matters is that
    // beginDrag puts the window into the Dragging state.
    if (wxWindow* dragFrame = w->beginDrag(area.get()))
        dragFrame->Destroy();
    ASSERT_EQ(w->state(), DockState::Dragging);
    // The test calls nothing on the window here: the driver passes the end on to the drag's
    // source, which restores the state and shows the panel.
    driver.end(true);
    EXPECT_EQ(w->state(), DockState::Docked);
    EXPECT_TRUE(w->window()->IsShown());

    // A window that goes during its own drag ends that drag: the driver
    // keeps no pointer to it and a later end reaches nothing (ASan).
    driver.beginDrag(area.get(), 1, wxPoint(10, 10), source);
    w->detach();
    // Detaching has already made the area let go, so this drops the last reference. From here on
    // source dangles and is not used again.
    w = nullptr;
    EXPECT_EQ(driver.handler(), nullptr);
    EXPECT_EQ(driver.info().source, nullptr);
    // With no drag running, a further end must simply do nothing.
    driver.end(true);
}

} // namespace

namespace {

class DockedWindowOperations : public DockedWindowWindows
{
protected:
    // A window of the area with the tabs "A" and "B" ("B" active).
    WindowPtr twoTabs()
    {
        makeArea(0);
        WindowPtr w = dockedWindow("A");
        area->setContent(w.get());
        // Read while A is the only tab; once B has joined and been activated, the active tab would
        // give the wrong view.
        viewA = w->tabs().activeTab()->window();
        viewB = view();
        DockedWindowTabList more;
        more.append(new DockedWindowInfo(viewB, String("B"), korr::gui::wx::Icon()));
        w->adoptTabViews(more);
        more.moveAllTo(w->tabs());
        // B is made active by name, so the tests need not depend on what moving records into the
        // list does to the active tab. The strip is updated last, when both tabs are in.
        w->activateView(viewB);
        w->updateTabStrip();
        return w;
    }
    wxWindow* viewA = nullptr;
    wxWindow* viewB = nullptr;
};

TEST_F(DockedWindowOperations, ATabsNewTitleReachesTheCaptionOnlyForTheActiveTab)
{
    WindowPtr w = twoTabs();
    ASSERT_NE(lastCaption, nullptr);
    ASSERT_NE(lastStrip, nullptr);
    ASSERT_EQ(w->tabs().activeTab()->window(), viewB);
    DockedWindowInfo* tabA = w->tabForView(viewA);
    DockedWindowInfo* tabB = w->tabForView(viewB);
    // Sets the fake to a known title, so each change in the table can only come from the calls
    // under test.
    lastCaption->title = String("B");
    int layoutChanges = 0;
    auto connection = area->layoutChanged().connect([&] { ++layoutChanges; });

    // The rows run in order on the same window. The third expects no repaint and no layout change
    // only because the second has already named tab A "Alpha"; the caption stays "Bravo" from the
    // first row.
    struct Case
    {
        const char* name;
        DockedWindowInfo* tab;
        const char* text;
        const char* caption; // the caption's and the panel's title after it
        int repaints;
        int layoutChanges;
    } cases[] = {
        {"the active tab", tabB, "Bravo", "Bravo", 1, 1},
        {"another tab", tabA, "Alpha", "Bravo", 1, 1},
        {"the same text again", tabA, "Alpha", "Bravo", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counters keep running from row to row, so each row compares the difference from its
        // own start.
        const int repaintsBefore = lastStrip->repaints;
        const int changesBefore = layoutChanges;
        w->setTabTitle(c.tab, String(c.text));
        EXPECT_EQ(c.tab->title, String(c.text));
        EXPECT_EQ(lastCaption->title, String(c.caption));
        EXPECT_EQ(w->window()->GetLabel(), c.caption);
        EXPECT_EQ(lastStrip->repaints - repaintsBefore, c.repaints);
        EXPECT_EQ(layoutChanges - changesBefore, c.layoutChanges);
    }
    EXPECT_TRUE(w->setTitle(String("Beta")));
    // Setting the window's title renames its active tab, here B, and reaches the caption the same
    // way.
    EXPECT_EQ(tabB->title, String("Beta"));
    EXPECT_EQ(lastCaption->title, String("Beta"));
}

TEST_F(DockedWindowOperations, CloseTabOfViewClosesTheTabOfTheViewOrOfAWindowInsideIt)
{
    WindowPtr w = twoTabs();
    auto* inside = new wxPanel(viewA);
    EXPECT_FALSE(w->closeTabOfView(nullptr));
    // The search goes upwards from the given window. The frame contains the views but lies inside
    // none of them, so no tab is closed.
    EXPECT_FALSE(w->closeTabOfView(frame)) << "a window outside every view";
    EXPECT_EQ(w->tabs().entries().size(), 2u);

    // The child panel leads up to viewA, so tab A closes. B stays active and, as a tab is left,
    // the window stays in the area.
    EXPECT_TRUE(w->closeTabOfView(inside));
    ASSERT_EQ(w->tabs().entries().size(), 1u);
    EXPECT_EQ(w->tabs().activeTab()->window(), viewB);
    EXPECT_EQ(area->content(), w.get());

    EXPECT_TRUE(w->closeTabOfView(viewB));
    EXPECT_EQ(area->content(), nullptr) << "the last tab took the window out";
    // No tab is left to match, so closing the same view again answers false.
    EXPECT_FALSE(w->closeTabOfView(viewB));
}

TEST_F(DockedWindowOperations, RaiseAndNotifyAreaReachTheAreaOnlyWhenThereIsOne)
{
    WindowPtr w = twoTabs();
    w->raise();
    // Exactly 1 also shows that building the window and activating its tabs raised no overlays
    // before this call.
    EXPECT_EQ(area->overlayRaises, 1) << "the area's overlays go back above the panel";

    wxCommandEvent event(wxEVT_BUTTON);
    w->notifyArea(event);
    ASSERT_EQ(area->notified.size(), 1u);
    EXPECT_EQ(area->notified[0].first, wxEVT_BUTTON);
    EXPECT_EQ(area->notified[0].second, w.get());

    // A window that never joined the area tells it nothing.
    WindowPtr lone = dockedWindow("C");
    // The lone window's view sits under the area's window, but that alone does not join it to the
    // area; only setContent or setDockArea would.
    ASSERT_EQ(lone->dockArea(), nullptr);
    lone->raise();
    lone->notifyArea(event);
    EXPECT_EQ(area->overlayRaises, 1);
    EXPECT_EQ(area->notified.size(), 1u);
}

TEST_F(DockedWindowOperations, StartDragBeginsADockingDragOnlyWhereTheAreaLetsTheWindowMove)
{
    auto& driver = korr::gui::wx::DragEventHandler::instance();
    WindowPtr w = twoTabs();
    // The driver keeps the source as an IDragSource pointer. With several bases that address can
    // differ from the window's own, so the expected value is converted to the same base.
    const auto* source =
        static_cast<korr::gui::wx::IDragSource*>(static_cast<IDragDockSource*>(w.get()));

    // Both permissions are set on the area, and a missing one is enough to stop the drag from
    // starting.
    struct Case
    {
        const char* name;
        bool allowMove;
        bool allowResize; // canMove needs it
        bool starts;
    } cases[] = {
        {"moves forbidden", false, true, false},
        {"the window cannot move", true, false, false},
        {"allowed", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        area->setAllowMove(c.allowMove);
        area->setAllowResize(c.allowResize);
        w->startDrag(wxMOUSE_BTN_LEFT, wxPoint(30, 30));
        EXPECT_EQ(driver.handler() != nullptr, c.starts);
        if (c.starts) {
            // The area handles the running drag, while the window is only its source.
            EXPECT_EQ(driver.handler(), static_cast<korr::gui::wx::IDragHandler*>(area.get()));
            EXPECT_EQ(driver.info().source, source);
        }
        // Ends the drag in every round, since the shared driver would otherwise still have a
        // handler when the next case looks.
        driver.end(true);
    }
    // Without an area: no drag.
    WindowPtr lone = dockedWindow("C");
    lone->startDrag(wxMOUSE_BTN_LEFT, wxPoint(30, 30));
    EXPECT_EQ(driver.handler(), nullptr);
}

} // namespace
