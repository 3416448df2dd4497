// The auto-hide strips and the flyout as windows: groups, hover and click
// handling with the hover timer driven by hand, the flyout's slide steps
// (the animation timer driven by hand), content layout, sash moves, the
// slide-step setting, and a screenshot of strips on four sides with a
// flyout.
#include "app/docking/DockAutoHidePanel.h"
#include "app/docking/DockAutoHideStrip.h"
#include "app/docking/DockSash.h"
#include "app/docking/DockedWindowPanel.h"
#include "app/docking/IDockAutoHideHost.h"
#include "app/docking/model/DockArea.h"
#include "app/docking/model/DockedWindow.h"
#include "app/docking/model/DockedWindowChrome.h"
#include "core/foundation/values/Variant.h"
#include "core/runtime/settings/Settings.h"
#include "gui/graphics/IconSources.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/widgets/ScreenMetrics.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace txcore;
using korr::String;

namespace {

using WindowPtr = korr::RefCountedGuardedPtr<DockedWindow>;

// Settings kept in a map that the tests fill and read directly. A missing key gives the caller's
// default, which is how the "absent" case reaches the loading code.
class FramesSettings : public korr::ISettings
{
public:
    bool setValue(const String& key, const korr::Variant& value) override
    {
        values[key] = value;
        return true;
    }
    korr::Variant value(const String& key, const korr::Variant& defaultValue) const override
    {
        const auto it = values.find(key);
        return it == values.end() ? defaultValue : it->second;
    }
    void remove(const String& key) override { values.erase(key); }
    std::map<String, korr::Variant> values;
};

TEST(AutoHideFrames, ValuesAreLimitedTo64AndTheSettingIsReadAndWritten)
{
    // The cases below set the value; the guard puts the one before back.
    const DockAutoHidePanel::AutohideFramesScope scope(DockAutoHidePanel::autohideFrames());
    EXPECT_EQ(DockAutoHidePanel::autohideFramesKey(), String("autohide_frames"));
    struct SetCase
    {
        int value;
        int stored;
    };
    // Values from 0 to 64 are stored as they are. Anything outside becomes 64, negative numbers
    // included, so -1 ends at the upper limit and not at 0. The setter returns what it stored.
    for (const SetCase c : {SetCase{1, 1}, {0, 0}, {64, 64}, {65, 64}, {-1, 64}, {1 << 30, 64}}) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(DockAutoHidePanel::setAutohideFrames(c.value), c.stored);
        EXPECT_EQ(DockAutoHidePanel::autohideFrames(), c.stored);
    }

    struct ReadCase
    {
        const char* name;
        korr::Variant value;
        int expected;
    };
    // Each case starts from 7, a value that no stored number here produces, so 7 afterwards means
    // that the setting was not taken. The low 32 bits of 1LL << 40 are zero: cutting it to an int
    // before limiting would give 0, not 64.
    const ReadCase reads[] = {{"absent keeps the value", korr::Variant(), 7},
                              {"a number", korr::Variant(12), 12},
                              {"above 64", korr::Variant(100), 64},
                              {"negative", korr::Variant(-5), 64},
                              {"a large 64-bit number", korr::Variant(1LL << 40), 64},
                              {"a text keeps the value", korr::Variant(String("9")), 7}};
    for (const ReadCase& c : reads) {
        SCOPED_TRACE(c.name);
        DockAutoHidePanel::setAutohideFrames(7);
        FramesSettings settings;
        // A null variant stands for a key that is missing altogether, so nothing is put into the
        // map for it.
        if (!c.value.isNull())
            settings.values[DockAutoHidePanel::autohideFramesKey()] = c.value;
        DockAutoHidePanel::loadAutohideFrames(settings);
        EXPECT_EQ(DockAutoHidePanel::autohideFrames(), c.expected);
    }

    FramesSettings settings;
    DockAutoHidePanel::setAutohideFrames(5);
    DockAutoHidePanel::saveAutohideFrames(settings);
    EXPECT_EQ(settings.values[String("autohide_frames")].toInt(), 5);
}

// ---- the strip and the flyout as windows ------------------------------------------------

struct ShownFlyout
{
    // Kept for comparing identity in the checks; the record does not keep the component alive.
    DockComponent* component;
    int side;
    bool animate;
};

// Records what strips and flyouts ask of their host and opens nothing itself. Showing a flyout
// does not change flyoutSide, so a test sets that field by hand to act as if one were open.
class AutoHideFakeHost : public IDockAutoHideHost
{
public:
    bool hasFlyout() override { return flyoutSide != 0; }
    bool isFlyoutOnSide(int side) override { return flyoutSide == side; }
    void showFlyout(DockComponent* component, int side, bool animate) override
    {
        shown.push_back({component, side, animate});
    }
    void hideFlyout(bool animate) override
    {
        hides.push_back(animate);
        // A sliding hide is just recorded. A hide at once also runs the callback, in which the
        // flyout tests destroy the flyout window.
        if (!animate && onHideAtOnce)
            onHideAtOnce();
    }
    DockRect areaScreenRect() override { return content; }
    void updateVisibleRegion() override { ++regionUpdates; }

    // 0 means that no flyout is open; otherwise it is the side number that isFlyoutOnSide compares
    // with.
    int flyoutSide = 0;
    std::vector<ShownFlyout> shown;
    std::vector<bool> hides;
    std::function<void()> onHideAtOnce;
    DockRect content;
    int regionUpdates = 0;
};

// A docking area shown by a panel, in which the docked windows live.
class AutoHideArea : public DockArea
{
public:
    explicit AutoHideArea(wxWindow* parent) : DockArea(0), panel_(new wxPanel(parent))
    {
        // The fixed size of 600 by 400 is what the flyout tests compute their expected rectangles
        // from.
        panel_->SetSize(0, 0, 600, 400);
    }
    ~AutoHideArea() override
    {
        // The frame may already have deleted its child panel, in which case the weak reference is
        // null and there is nothing left to destroy.
        if (wxWindow* panel = panel_.get())
            panel->Destroy();
    }
    wxWindow* areaWindow() override { return panel_.get(); }
    // Docking and dragging are switched off with empty overrides, so mouse events in these tests
    // cannot change the tree.
    bool dockComponents(IDragDockSource*, DockComponent*, int) override { return false; }
    void onDragStart(const korr::gui::wx::DragInfo*) override {}
    void onDragMove(const korr::gui::wx::DragInfo*) override {}
    bool onDragEnd(bool, const korr::gui::wx::DragInfo*) override { return false; }
    void onDragFinished(bool, const korr::gui::wx::DragInfo*) override {}

private:
    wxWeakRef<wxWindow> panel_;
};

korr::gui::wx::Icon squareIcon(const wxColour& colour)
{
    return korr::gui::wx::Icon(std::make_shared<korr::testing::SolidIconSource>(colour));
}

class AutoHideWindows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "auto-hide", wxPoint(0, 0), wxSize(700, 500));
        frame->Show();
        area = korr::RefCountedGuardedPtr<AutoHideArea>(new AutoHideArea(frame));
    }
    void TearDown() override
    {
        // The docked windows are released first, as their views are children of the area's panel,
        // then the area with that panel, and the frame last.
        windows.clear();
        area = nullptr;
        frame->Destroy();
        korr::testing::runPendingCalls(1);
    }
    wxWindow* view()
    {
        auto* v = new wxPanel(area->areaWindow());
        v->SetMinSize(wxSize(40, 30));
        return v;
    }
    // The first title makes the window, and the others are appended as tabs without an icon. The
    // reference in `windows` keeps the result alive, so the returned plain pointer is good until a
    // test erases that entry.
    DockedWindow* window(std::initializer_list<const char*> titles, bool hideFirst = false)
    {
        auto it = titles.begin();
        WindowPtr w(new DockedWindow(view(), String(*it), squareIcon(*wxBLUE)));
        for (++it; it != titles.end(); ++it)
            w->tabs().append(new DockedWindowInfo(view(), String(*it), korr::gui::wx::Icon()));
        if (hideFirst)
            w->tabs().entries().front()->hidden = true;
        windows.push_back(w);
        return w.get();
    }
    // Sides 1 and 4 are the horizontal strips at the top and bottom, 2 and 3 the vertical ones at
    // the left and right. The strip is placed outside the 600 by 400 panel, and the test that
    // asked for it destroys it.
    DockAutoHideStrip* strip(int side)
    {
        auto* s = new DockAutoHideStrip(frame, &host, side);
        if (s->isHorizontal())
            s->SetSize(0, 420, 600, 24);
        else
            s->SetSize(620, 0, 24, 400);
        return s;
    }
    static void send(wxWindow* target, wxEventType type, wxPoint point)
    {
        wxMouseEvent event(type);
        event.SetPosition(point);
        event.SetEventObject(target);
        // Handled before the call returns and without moving the real pointer, so the checks can
        // follow directly.
        target->GetEventHandler()->ProcessEvent(event);
    }
    // The middle of a tab of a drawn strip.
    static wxPoint centre(DockAutoHideStrip* s, std::size_t group, std::size_t tab)
    {
        // The rectangles come from the strip's last drawing, so redraw() has to run before a test
        // asks for a point.
        const wxRect r = s->groups()[group].rects[tab];
        return {r.x + r.width / 2, r.y + r.height / 2};
    }

    wxFrame* frame = nullptr;
    korr::RefCountedGuardedPtr<AutoHideArea> area;
    std::vector<WindowPtr> windows;
    AutoHideFakeHost host;
};

TEST_F(AutoHideWindows, GroupsAreAddedOnceAndRemovalDropsDeadWindows)
{
    auto* s = strip(2);
    EXPECT_EQ(s->GetMinSize().x, korr::gui::wx::standardControlHeight(s));
    DockedWindow* one = window({"One", "Two"}, true);
    DockedWindow* two = window({"Three"});
    DockedWindow* three = window({"Four"});
    s->addWindow(one);
    s->addWindow(two);
    // Adding the same window a second time must not make a second group, so four calls leave three
    // groups.
    s->addWindow(one);
    s->addWindow(three);
    ASSERT_EQ(s->groups().size(), 3u);
    EXPECT_TRUE(s->hasWindow(two));
    // One of the two tabs of the first window is hidden, so the count is 1 + 1 + 1 = 3.
    EXPECT_EQ(s->tabCount(), 3) << "the hidden tab does not count";
    EXPECT_EQ(s->findByWindow(two->tabs().entries()[0]->view), two);
    EXPECT_EQ(s->findByWindow(frame), nullptr);

    // The second window dies; removing the first drops its group too.
    windows.erase(windows.begin() + 1);
    EXPECT_EQ(s->tabCount(), 2);
    s->removeWindow(one);
    ASSERT_EQ(s->groups().size(), 1u);
    EXPECT_EQ(s->groups()[0].window.get(), three);
    s->clear();
    EXPECT_TRUE(s->groups().empty());
    s->Destroy();
}

TEST_F(AutoHideWindows, HoveringWaits400MsAClickOpensAtOnceAndFocusesTheView)
{
    auto* s = strip(1);
    DockedWindow* one = window({"One", "Two"});
    DockedWindow* two = window({"Three"});
    s->addWindow(one);
    s->addWindow(two);
    s->redraw();
    ASSERT_EQ(s->groups()[0].rects.size(), 2u);

    // Pointing starts the one-shot delay and opens nothing yet.
    send(s, wxEVT_MOTION, centre(s, 0, 1));
    EXPECT_TRUE(s->hoverTimer().IsRunning());
    EXPECT_TRUE(s->hoverTimer().IsOneShot());
    EXPECT_EQ(s->hoverTimer().GetInterval(), DockAutoHideStrip::kHoverDelayMs);
    EXPECT_EQ(s->hoveredTab(), one->tabs().entries()[1].get());
    EXPECT_TRUE(host.shown.empty());

    // Leaving before it fires cancels it.
    send(s, wxEVT_LEAVE_WINDOW, {0, 0});
    EXPECT_FALSE(s->hoverTimer().IsRunning());
    EXPECT_EQ(s->hoveredTab(), nullptr);

    // The delay runs out: the pointed tab becomes active, the flyout slides in.
    send(s, wxEVT_MOTION, centre(s, 0, 1));
    // Calling Notify() by hand plays the timer's expiry without waiting. wxTimer does not stop
    // because of such a call, so the handler has to stop it, which the next check confirms.
    s->hoverTimer().Notify();
    EXPECT_FALSE(s->hoverTimer().IsRunning());
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(host.shown[0].component, one);
    EXPECT_EQ(host.shown[0].side, 1);
    EXPECT_TRUE(host.shown[0].animate);
    EXPECT_EQ(one->tabs().activeTab(), one->tabs().entries()[1].get());

    // With a flyout open on this side, another tab opens without sliding.
    host.flyoutSide = 1;
    send(s, wxEVT_MOTION, centre(s, 1, 0));
    EXPECT_TRUE(s->hoverTimer().IsRunning()) << "another tab restarts the delay";
    s->hoverTimer().Notify();
    ASSERT_EQ(host.shown.size(), 2u);
    EXPECT_EQ(host.shown[1].component, two);
    EXPECT_FALSE(host.shown[1].animate);

    // Moving over the same tab while a flyout is open starts nothing.
    send(s, wxEVT_MOTION, centre(s, 1, 0));
    // The pointed tab is still the one just opened, so restarting the delay would show the same
    // flyout again for each small movement.
    EXPECT_FALSE(s->hoverTimer().IsRunning());

    // A press opens at once and gives the view the focus.
    host.flyoutSide = 0;
    send(s, wxEVT_LEFT_DOWN, centre(s, 0, 0));
    ASSERT_EQ(host.shown.size(), 3u);
    EXPECT_EQ(host.shown[2].component, one);
    EXPECT_TRUE(host.shown[2].animate);
    wxWindow* focused = one->tabs().entries()[0]->view;
    // The focus change may arrive with a later turn of the event loop, so the test pumps events
    // until it does.
    EXPECT_TRUE(korr::testing::pumpUntil([&] { return wxWindow::FindFocus() == focused; }));

    // A press outside every tab does nothing.
    send(s, wxEVT_LEFT_DOWN, {590, 5});
    EXPECT_EQ(host.shown.size(), 3u);
    s->Destroy();
}

TEST_F(AutoHideWindows, ATabAddedSinceTheDrawingIsNotHitUntilTheNextOne)
{
    auto* s = strip(3);
    DockedWindow* one = window({"One"});
    s->addWindow(one);
    s->redraw();
    // Taken before the new tab is appended, and still the middle of a drawn rectangle. Without a
    // check, the strip would hit the old tab there although its rectangles no longer match the
    // window's tabs.
    const wxPoint inside = centre(s, 0, 0);
    one->tabs().append(new DockedWindowInfo(view(), String("New"), korr::gui::wx::Icon()));
    send(s, wxEVT_LEFT_DOWN, inside);
    EXPECT_TRUE(host.shown.empty());
    // windowAt takes a screen point, unlike the mouse events, so the same place is converted
    // first. It must refuse the outdated rectangles just as the press did.
    EXPECT_EQ(s->windowAt(s->ClientToScreen(inside)), nullptr);
    s->redraw();
    EXPECT_EQ(s->windowAt(s->ClientToScreen(inside)), one);
    s->Destroy();
}

TEST_F(AutoHideWindows, VerticalStripsTurnTheirIcons)
{
    // A red icon 16 wide and 8 high with a blue left column: turned
    // clockwise, the blue column becomes the top row.
    wxImage image(16, 8);
    image.SetRGB(wxRect(0, 0, 16, 8), 255, 0, 0);
    image.SetRGB(wxRect(0, 0, 1, 8), 0, 0, 255);
    const korr::gui::wx::Icon wide(
        std::make_shared<korr::gui::wx::IconSourceScaled>(wxBitmap(image)));
    struct Case
    {
        int side;
        wxSize expected;
    };
    // On the horizontal sides the icon keeps its 16 by 8 size; on the vertical sides a quarter
    // turn swaps the two numbers.
    for (const Case c : {Case{1, {16, 8}}, Case{2, {8, 16}}, Case{3, {8, 16}}, Case{4, {16, 8}}}) {
        SCOPED_TRACE(c.side);
        auto* s = strip(c.side);
        WindowPtr w(new DockedWindow(view(), String("Wide"), wide));
        windows.push_back(w);
        s->addWindow(w.get());
        s->redraw();
        const wxImage drawn = s->backBuffer().ConvertToImage();
        // Finds the smallest rectangle around all clearly red pixels, and below the same for blue.
        // The limits of 200 and 60 leave some room for slightly changed colours.
        wxRect red;
        for (int y = 0; y < drawn.GetHeight(); ++y)
            for (int x = 0; x < drawn.GetWidth(); ++x)
                if (drawn.GetRed(x, y) > 200 && drawn.GetGreen(x, y) < 60 &&
                    drawn.GetBlue(x, y) < 60)
                    red = red.IsEmpty() ? wxRect(x, y, 1, 1) : red.Union(wxRect(x, y, 1, 1));
        wxRect blue;
        for (int y = 0; y < drawn.GetHeight(); ++y)
            for (int x = 0; x < drawn.GetWidth(); ++x)
                if (drawn.GetBlue(x, y) > 200 && drawn.GetRed(x, y) < 60 &&
                    drawn.GetGreen(x, y) < 60)
                    blue = blue.IsEmpty() ? wxRect(x, y, 1, 1) : blue.Union(wxRect(x, y, 1, 1));
        const wxRect icon = red.Union(blue);
        EXPECT_EQ(icon.GetSize(), c.expected);
        if (s->isHorizontal())
            EXPECT_EQ(blue, wxRect(icon.x, icon.y, 1, 8));
        else
            EXPECT_EQ(blue, wxRect(icon.x, icon.y, 8, 1));
        // The icon starts a docked tab's padding into the tab along the
        // strip, 6 pixels at 100 %.
        const wxRect tab = s->groups()[0].rects[0];
        // Measured along the strip, so it is the x distance on a horizontal strip and the y
        // distance on a vertical one.
        EXPECT_EQ(s->isHorizontal() ? icon.x - tab.x : icon.y - tab.y, 6);
        s->Destroy();
    }
}

TEST_F(AutoHideWindows, VerticalStripTitlesReadFromTopToBottom)
{
    // Turned clockwise, the crossbars of "TTTT" face right: the most inked
    // column lies in the right half of the title, which runs along the
    // strip.
    for (int side : {2, 3}) {
        SCOPED_TRACE(side);
        auto* s = strip(side);
        // Wider than the usual 24 pixels, so that the turned title has room across the strip.
        s->SetSize(s->GetPosition().x, 0, 40, 400);
        WindowPtr w(new DockedWindow(view(), String("TTTTTTTT"), korr::gui::wx::Icon()));
        windows.push_back(w);
        s->addWindow(w.get());
        s->redraw();
        const wxImage drawn = s->backBuffer().ConvertToImage();
        const wxColour background = s->backgroundColour();
        wxRect tab = s->groups()[0].rects[0];
        // Keeps the outermost two pixels of the tab out of the count, so that a line drawn at its
        // edge is not taken for text.
        tab.Deflate(2);
        std::vector<int> ink(std::size_t(drawn.GetWidth()), 0);
        wxRect box;
        for (int y = tab.y; y <= tab.GetBottom(); ++y)
            for (int x = tab.x; x <= tab.GetRight(); ++x) {
                // The sum of the differences in red, green and blue, from 0 to 765. Above 200 a
                // pixel counts as ink, so faint edge smoothing of the letters is left out.
                const int d = std::abs(drawn.GetRed(x, y) - background.Red()) +
                              std::abs(drawn.GetGreen(x, y) - background.Green()) +
                              std::abs(drawn.GetBlue(x, y) - background.Blue());
                if (d > 200) {
                    ++ink[std::size_t(x)];
                    box = box.IsEmpty() ? wxRect(x, y, 1, 1) : box.Union(wxRect(x, y, 1, 1));
                }
            }
        ASSERT_FALSE(box.IsEmpty());
        // A title that runs along the strip is much taller than wide. This rules out unturned
        // text, which the column check below could not do alone.
        EXPECT_GT(box.height, 2 * box.width);
        // The search covers just the columns of the text's box. In a T turned clockwise the
        // crossbar is one tall line at the right end of the stem, so its column collects the most
        // ink; turned the other way, it would lie in the left half.
        const auto most = std::max_element(ink.begin() + box.x, ink.begin() + box.GetRight() + 1);
        EXPECT_GT(int(most - ink.begin()), box.x + box.width / 2);
        s->Destroy();
    }
}

TEST_F(AutoHideWindows, RemovingTheHoveredWindowForgetsTheHover)
{
    auto* s = strip(4);
    DockedWindow* one = window({"One"});
    s->addWindow(one);
    s->redraw();
    send(s, wxEVT_MOTION, centre(s, 0, 0));
    // The window goes while its tab is hovered and the delay runs. Both must be dropped, or the
    // expiry would open a flyout for a window that is no longer in the strip.
    s->removeWindow(one);
    EXPECT_EQ(s->hoveredTab(), nullptr);
    EXPECT_FALSE(s->hoverTimer().IsRunning());
    // Plays an expiry that comes after the removal: with no hovered tab it must ask the host for
    // nothing.
    s->showHovered();
    EXPECT_TRUE(host.shown.empty());
    s->Destroy();
}

class AutoHideFlyout : public AutoHideWindows
{
protected:
    void SetUp() override
    {
        AutoHideWindows::SetUp();
        DockHooks hooks;
        // Gives docked windows their panel and the parts around it. The flyout takes over that
        // panel as its content, so the hooks must be set before a test makes a window.
        installDockedWindowChrome(hooks);
        area->setDockHooks(hooks);
        const wxPoint origin = area->areaWindow()->GetScreenPosition();
        // The host's rectangle is in screen coordinates and covers the area's panel exactly, so a
        // flyout's position inside the panel can be compared with plain numbers from 0 to 600 and
        // 0 to 400.
        host.content = DockRect{origin.x, origin.y, 600, 400};
    }
    // An auto-hidden window of the area with the given stored width and
    // height.
    DockedWindow* tool(int width, int height)
    {
        DockedWindow* w = window({"Tool"});
        area->setContent(w);
        w->setState(DockState::AutoHide);
        w->geometry().horz.autohide = width;
        w->geometry().vert.autohide = height;
        return w;
    }
    void stripsPicture(const std::string& name);
    DockAutoHidePanel* flyout(int side, DockedWindow* w)
    {
        auto* f = new DockAutoHidePanel(area->areaWindow(), &host, side, w);
        // Plays the workspace's part when a flyout is hidden at once. After `destroyed` turns true
        // the flyout pointer must not be used again.
        host.onHideAtOnce = [this, f] {
            f->Destroy();
            destroyed = true;
        };
        return f;
    }
    static wxWindow* panelOf(DockedWindow* w) { return w->panel()->panelWindow(); }

    bool destroyed = false;
};

TEST_F(AutoHideFlyout, OneFrameOpensAtWidth0AndIsFullOnTheFirstTick)
{
    const DockAutoHidePanel::AutohideFramesScope frames(1);
    DockedWindow* w = tool(40, 0);
    DockAutoHidePanel* f = flyout(2, w);
    EXPECT_EQ(panelOf(w)->GetParent(), f->host());
    EXPECT_EQ(f->host()->GetName(), "panel");
    EXPECT_EQ(f->sash()->orientation(), wxVERTICAL);
    EXPECT_TRUE(w->isVisible());

    f->open();
    EXPECT_EQ(f->animation(), DockAutoHidePanel::Opening);
    EXPECT_TRUE(f->animationTimer().IsRunning());
    EXPECT_EQ(f->animationTimer().GetInterval(), DockAutoHidePanel::kStepMs);
    // The height is complete from the start; the slide changes just the width for a flyout at the
    // left.
    EXPECT_EQ(f->GetSize().x, 0);
    EXPECT_EQ(f->GetSize().y, 400);

    f->animationTimer().Notify();
    EXPECT_FALSE(f->animationTimer().IsRunning());
    EXPECT_EQ(f->animation(), DockAutoHidePanel::Still);
    EXPECT_EQ(f->GetSize().x, 100) << "40 stored, at least 100";
    // The host hears about the changed region once for the whole opening.
    EXPECT_EQ(host.regionUpdates, 1);
    // Still, the content layout raised the stored width to 100: with the
    // 4-pixel sash and the border line the next placement is 105 wide.
    EXPECT_EQ(w->geometry().horz.autohide, 100);
    f->place();
    EXPECT_EQ(f->GetSize().x, 105);
    EXPECT_EQ(f->GetPosition(), wxPoint(0, 0));
    f->Destroy();
}

TEST_F(AutoHideFlyout, NoFramesOpensAndClosesAtOnceWithoutATimer)
{
    const DockAutoHidePanel::AutohideFramesScope frames(0);
    DockedWindow* w = tool(150, 0);
    DockAutoHidePanel* f = flyout(3, w);
    f->open();
    EXPECT_EQ(f->animation(), DockAutoHidePanel::Still);
    EXPECT_FALSE(f->animationTimer().IsRunning());
    // The stored 150 plus 4 for the sash and 1 for the border line make 155. At the right side the
    // flyout must end at 600, so it starts at 445.
    EXPECT_EQ(f->GetRect(), wxRect(600 - 155, 0, 155, 400));
    // Still from the start: the window's panel fills the host.
    EXPECT_EQ(panelOf(w)->GetSize(), f->host()->GetSize());
    // Nothing was stored for the height; the layout of the still flyout filled in the 400 it was
    // given.
    EXPECT_EQ(w->geometry().vert.autohide, 400);

    f->close();
    EXPECT_TRUE(destroyed) << "the workspace hid the flyout at once";
    // A single hide without sliding. From here on the flyout is destroyed, so the checks below go
    // through the docked window alone.
    EXPECT_EQ(host.hides, std::vector<bool>{false});
    // The window's panel went back to its area, hidden.
    EXPECT_EQ(panelOf(w)->GetParent(), area->areaWindow());
    EXPECT_FALSE(w->isVisible());
}

TEST_F(AutoHideFlyout, ClosingStepsDownAndHidesTheFlyoutAtStep0)
{
    const DockAutoHidePanel::AutohideFramesScope frames(4);
    DockedWindow* w = tool(0, 195);
    DockAutoHidePanel* f = flyout(4, w);
    f->open();
    for (int i = 0; i < 4; ++i)
        f->animationTimer().Notify();
    ASSERT_EQ(f->animation(), DockAutoHidePanel::Still);
    // 195 stored plus 5 for sash and border line is 200, placed against the bottom edge at 400 -
    // 200.
    EXPECT_EQ(f->GetRect(), wxRect(0, 200, 600, 200));

    f->close();
    EXPECT_EQ(f->animation(), DockAutoHidePanel::Closing);
    std::vector<int> heights;
    // The flag is tested before each use of the flyout, because the last tick destroys it. The
    // limit of 10 ends the loop if the closing should not finish.
    while (!destroyed && heights.size() < 10) {
        heights.push_back(f->GetSize().y);
        f->animationTimer().Notify();
    }
    EXPECT_TRUE(destroyed);
    // Each height is read before its tick: four steps of 200 / 4 = 50 pixels, and the fourth tick
    // hides the flyout instead of showing it at height 0.
    EXPECT_EQ(heights, (std::vector<int>{200, 150, 100, 50}));
}

TEST_F(AutoHideFlyout, TheSashResizesTheStoredExtentExceptWhileSliding)
{
    const DockAutoHidePanel::AutohideFramesScope frames(1);
    DockedWindow* w = tool(0, 0);
    DockAutoHidePanel* f = flyout(3, w);
    f->open();
    f->animationTimer().Notify();
    const wxPoint origin(host.content.x, host.content.y);

    // Far from the edges the corner stays; near them it is held back.
    EXPECT_EQ(f->constrainSash(origin + wxPoint(300, 7)), origin + wxPoint(300, 7));
    // The sash's left edge is held between 106 and 493 of the 600 pixels. The y value 7 passes
    // through unchanged, as a vertical sash moves sideways.
    EXPECT_EQ(f->constrainSash(origin + wxPoint(10, 7)), origin + wxPoint(106, 7));
    EXPECT_EQ(f->constrainSash(origin + wxPoint(590, 7)), origin + wxPoint(600 - 107, 7));

    // Right side: the stored width is what lies right of the sash.
    f->sashMoved(origin + wxPoint(300, 7));
    // With the sash at 300, its 4 pixels and 2 more are taken off the remaining 300, which leaves
    // 294 to store. The flyout then measures 294 + 5 = 299.
    const int expected = 600 - 300 - 4 - 2;
    EXPECT_EQ(w->geometry().horz.autohide, expected);
    EXPECT_EQ(f->GetSize().x, expected + 5);

    // With one frame set, the closing has started but no tick has come, so the flyout still
    // exists. That is why the test can send it another sash move and has to destroy it itself.
    f->close();
    f->sashMoved(origin + wxPoint(200, 7));
    EXPECT_EQ(w->geometry().horz.autohide, expected) << "ignored while sliding";
    f->Destroy();
}

// The flyout's area made in the dark theme, applied as the program applies
// it.
class DarkAutoHideFlyout : public AutoHideFlyout
{
protected:
    void SetUp() override
    {
        // The theme must be in force before the base class makes the frame and the area, so that
        // they are created with its colours. TearDown undoes the two in reverse order.
        theme.emplace(1);
        AutoHideFlyout::SetUp();
    }
    void TearDown() override
    {
        AutoHideFlyout::TearDown();
        theme.reset();
    }
    // Optional, so that the theme starts in SetUp and ends in TearDown at chosen points and not
    // with the fixture's construction.
    std::optional<korr::testing::ThemeScope> theme;
};

// Strips on four sides and an open flyout, for a reviewer; every tab's
// title reads on the strip.
void AutoHideFlyout::stripsPicture(const std::string& name)
{
    // Without slide steps the flyout has its full size as soon as open() returns, so the picture
    // cannot catch it halfway.
    const DockAutoHidePanel::AutohideFramesScope frames(0);
    // wxWidgets needs a PNG handler to save the file. It is added just once, as this function runs
    // for both themes.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxWindow* root = area->areaWindow();
    root->SetBackgroundColour(*wxWHITE);
    auto* left = new DockAutoHideStrip(root, &host, 2);
    auto* top = new DockAutoHideStrip(root, &host, 1);
    auto* right = new DockAutoHideStrip(root, &host, 3);
    auto* bottom = new DockAutoHideStrip(root, &host, 4);
    const wxColour colours[] = {*wxRED, *wxGREEN, *wxBLUE, wxColour(200, 120, 0)};
    const char* titles[][2] = {
        {"Properties", "Outline"}, {"Log", "Watch"}, {"Explorer", "Search"}, {"Output", "Tasks"}};
    // Same order as the colours and titles above, because one index runs through all three arrays.
    // It is not the order of the side numbers.
    DockAutoHideStrip* strips[] = {left, top, right, bottom};
    // The windows in the strips are never shown: they need no tab strips.
    DockHooks hooks = area->dockHooks();
    hooks.chrome.tabStrip = nullptr;
    area->setDockHooks(hooks);
    // The views of windows in strips are not shown.
    const auto hiddenView = [this] {
        wxWindow* v = view();
        v->Hide();
        return v;
    };
    for (int i = 0; i < 4; ++i) {
        WindowPtr w(new DockedWindow(hiddenView(), String(titles[i][0]), squareIcon(colours[i])));
        w->tabs().append(
            new DockedWindowInfo(hiddenView(), String(titles[i][1]), squareIcon(colours[i])));
        // Collapsed windows show nothing but their strip tabs.
        w->setVisible(false);
        windows.push_back(w);
        strips[i]->addWindow(w.get());
    }
    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    auto* middle = new wxBoxSizer(wxVERTICAL);
    auto* content = new wxPanel(root);
    content->SetBackgroundColour(wxColour(230, 230, 240));
    // The left and right strips take the full height, and the top and bottom ones lie between them
    // around the content.
    columns->Add(left, 0, wxEXPAND);
    columns->Add(middle, 1, wxEXPAND);
    columns->Add(right, 0, wxEXPAND);
    middle->Add(top, 0, wxEXPAND);
    middle->Add(content, 1, wxEXPAND);
    middle->Add(bottom, 0, wxEXPAND);
    root->SetSizer(columns);
    root->Layout();
    // Read after Layout(), when the strips have taken their share. The flyout is placed within
    // this rectangle and so begins beside the left strip, not on top of it.
    const wxRect c = content->GetScreenRect();
    host.content = DockRect{c.x, c.y, c.width, c.height};

    DockedWindow* w = tool(160, 0);
    auto* f = flyout(2, w);
    f->open();
    // The flyout overlaps its sibling, the content panel, so it is brought to the front to be
    // visible in the picture.
    f->Raise();
    root->Refresh();
    wxImage shot;
    const wxPoint inLeftStrip(left->GetSize().x / 2, 20);
    // The flyout's caption paints a turn or two after the strips.
    int turns = 0;
    // Takes a new picture on each turn and keeps the last. It stops after more than 20 turns, once
    // the left and bottom strips have nothing left to draw.
    korr::testing::pumpUntil([&] {
        wxTheApp->Yield(true);
        shot = korr::gui::wx::captureScreen(root->GetScreenRect());
        return ++turns > 20 && !left->dirty() && !bottom->dirty();
    });
    // Saved before the checks, so that the picture can be looked at when one of them fails.
    shot.SaveFile(korr::testing::screenshotPath(name).string(), wxBITMAP_TYPE_PNG);
    // Each strip drew its two tabs; the flyout lies beside the left strip.
    for (DockAutoHideStrip* s : strips)
        EXPECT_EQ(s->groups()[0].rects.size(), 2u);
    EXPECT_EQ(f->GetRect().x, left->GetRect().GetRight() + 1);
    // The stored 160 plus 4 for the sash and 1 for the border line.
    EXPECT_EQ(f->GetSize().x, 165);
    // The root behind the strips is white, so a pixel near white here would mean that the left
    // strip had not been painted.
    EXPECT_FALSE(
        korr::testing::nearColour(korr::testing::pixelAt(shot, root, left, inLeftStrip), *wxWHITE));
    for (DockAutoHideStrip* s : strips) {
        // Tab rectangles are relative to their strip while the picture starts at the root's
        // corner, so the strip's offset within the root is added.
        const wxPoint origin = s->GetScreenPosition() - root->GetScreenPosition();
        for (const wxRect& tab : s->groups()[0].rects) {
            SCOPED_TRACE(tab.x);
            const wxRect inShot(tab.GetPosition() + origin, tab.GetSize());
            EXPECT_TRUE(korr::testing::readsOnItsGround(shot, inShot));
        }
    }
    f->Destroy();
}

TEST_F(AutoHideFlyout, ScreenshotOfStripsOnFourSidesAndAFlyout)
{
    stripsPicture("dock-auto-hide-strips.png");
}

TEST_F(DarkAutoHideFlyout, ScreenshotOfStripsOnFourSidesAndAFlyout)
{
    stripsPicture("dock-auto-hide-strips-dark.png");
}

} // namespace
