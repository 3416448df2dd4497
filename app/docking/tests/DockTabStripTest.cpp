// The tab strip of a docked window under a display: its colour sets, the
// rectangles and pixels of a paint, presses, and dragging a tab out through
// a dock area's drag handling, with a fake owner.
#include "app/docking/DockTabStrip.h"

#include "app/docking/DockSashHandle.h"
#include "app/docking/DragFrame.h"
#include "app/docking/model/DockArea.h"
#include "app/docking/model/DockSplitter.h"
#include "app/docking/model/DockTabLayout.h"
#include "app/docking/model/testsupport/DockAreaTestSupport.h"
#include "core/foundation/ui/ColourGroups.h"
#include "core/foundation/ui/ColourScheme.h"
#include "gui/graphics/SystemColours.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/widgets/DragEventHandler.h"
#include "gui/widgets/Panel.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "platform/clock/Clock.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include <memory>
#include <optional>
#include <string>

using namespace txcore;
using korr::String;
using korr::gui::wx::SmartColour;
using korr::testing::nearColour;
using txcore::testing::DockableLeaf;
using txcore::testing::make;

// Named: the test sources of a program are compiled together.
namespace dock_tab_strip_test {

// The values differ from one another, so a sampled pixel shows which system colour painted it. The
// two text colours are almost pure blue and pure red, which lets the paint test count title pixels
// by tint alone.
const wxColour kFace(250, 250, 250);
const wxColour kShadow(90, 90, 90);
const wxColour kWindow(255, 255, 255);
const wxColour kHighlight(0, 170, 0);
const wxColour kButtonText(0, 0, 230);
const wxColour kGreyText(230, 0, 0);

// Builds a stand-alone lookup from a wxSYS_COLOUR index to the constants above. It captures
// nothing, so it can be installed again after a test has swapped in another source.
korr::ui::SystemColourSource testColours()
{
    return [](int entry) {
        auto rgba = [](const wxColour& c) {
            return korr::RgbaColour{c.Red(), c.Green(), c.Blue(), 255};
        };
        switch (entry) {
        case wxSYS_COLOUR_BTNFACE:
            return rgba(kFace);
        case wxSYS_COLOUR_BTNSHADOW:
            return rgba(kShadow);
        case wxSYS_COLOUR_WINDOW:
            return rgba(kWindow);
        case wxSYS_COLOUR_HIGHLIGHT:
            return rgba(kHighlight);
        case wxSYS_COLOUR_BTNTEXT:
            return rgba(kButtonText);
        case wxSYS_COLOUR_GRAYTEXT:
            return rgba(kGreyText);
        default:
            // An index not listed above answers opaque black, so a strip that reads an unexpected
            // system colour paints something none of the expected values match.
            return korr::RgbaColour{0, 0, 0, 255};
        }
    };
}

// The scheme's colours of the placed areas' tab strips, published for the
// whole program before any strip asks for the themed set.
const wxColour kSchemeBackground(255, 236, 190);
// The scheme colours differ from the system ones above, so a themed field that fell back to its
// default would fail the comparison. The two inactive shades are 10 + 20 + 45 = 75 channel steps
// apart, enough to tell the ends of the gradient.
const wxColour kSchemeActive(255, 210, 110);
const wxColour kSchemeLine(200, 90, 0);
const wxColour kSchemeOutline(120, 60, 0);
const wxColour kSchemeInactive1(255, 245, 225);
const wxColour kSchemeInactive2(245, 225, 180);
const wxColour kSchemeLine2(210, 100, 10);
const wxColour kSchemeText(60, 30, 0);
const wxColour kSchemeTextInactive(90, 50, 10);

// Runs before each test's first strip, yet does its work once per process. A second pass would
// allocate the colours again and register the same names twice.
void publishSchemeColours()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    struct Entry
    {
        const char* name;
        wxColour colour;
    };
    // Every key but the top line's, which the scheme lacks.
    for (const Entry& e :
         {Entry{"FrameMdiTabsBackground", kSchemeBackground},
          Entry{"FrameMdiTabsOutline", kSchemeOutline},
          Entry{"FrameMdiTabsInactive1", kSchemeInactive1},
          Entry{"FrameMdiTabsInactive2", kSchemeInactive2},
          Entry{"FrameMdiTabsActive", kSchemeActive}, Entry{"FrameMdiTabsActiveLine1", kSchemeLine},
          Entry{"FrameMdiTabsActiveLine2", kSchemeLine2}, Entry{"FrameMdiTabsText", kSchemeText},
          Entry{"FrameMdiTabsTextInactive", kSchemeTextInactive}}) {
        // Kept for the life of the program, like the settings' own colours.
        auto* colour = new SmartColour(e.colour);
        // The name goes in without a prefix; the colour set test reads it back qualified, as
        // "Preferences/" plus this name.
        korr::gui::wx::addPreferenceColour(*colour, String(e.name));
    }
}

// A dock area shown by a panel; kind 1 stands for a placed area.
class StripTestArea : public DockArea
{
public:
    // The panel is a child window of `parent`, so it can go in two ways: with its parent, or
    // through this area's destructor. `panel_` is a weak reference for that reason.
    StripTestArea(wxWindow* parent, int kind, DockHooks hooks)
        : DockArea(kind, std::move(hooks)), panel_(new korr::gui::wx::Panel(parent))
    {}
    ~StripTestArea() override
    {
        // If the parent window has already taken the panel down, the weak reference is null and
        // nothing is destroyed twice.
        if (wxWindow* panel = panel_.get())
            panel->Destroy();
    }

    // Answers null once the panel is gone, since it reads the weak reference.
    wxWindow* areaWindow() override { return panel_.get(); }
    void layout() override
    {
        // The base class lays out first, then the content is stretched over the whole client area
        // from (0, 0) and laid out in turn. An area without content skips that step and still ends
        // up marked as laid out.
        DockArea::layout();
        const DockRect client = areaClientRect();
        if (DockComponentPtr c = DockComponentPtr(content())) {
            c->setRect(0, 0, client.width, client.height, DockLayoutMode::Layout);
            c->layout();
        }
        setLayoutDirty(false);
    }
    bool dockComponents(IDragDockSource* source, DockComponent* target, int position) override
    {
        // The tree code does the docking. After a drop at the left of the content the area's
        // content is a splitter, which the dragging test checks.
        return dockIntoTree(source, target, position);
    }

private:
    wxWeakRef<wxWindow> panel_;
};

// A drop tracker that points where the test says.
class StripDropTracker : public IDockDropTracker
{
public:
    // Ignoring the mouse keeps the target and position at what the creating test stored, so a
    // drop's outcome does not depend on the coordinates of the synthetic events.
    void update(const korr::gui::wx::DragInfo&) override {}
    void finish() override {}
    DockComponent* target() override { return target_.get(); }
    int position() override { return position_; }

    // Left null for a drop on nothing; the dragging test fills it in when its case names a real
    // position.
    korr::GuardedPtr<DockComponent> target_;
    int position_ = 0;
};

// The owner: its tabs, an area, and a record of what the strip asked.
class FakeOwner : public IDockTabStripOwner
{
public:
    DockArea* tabStripArea() override { return area; }
    // Counts the call and also really switches the tab, so a test can check both that the strip
    // asked and which tab became current.
    void activateTabFromStrip(DockedWindowInfo* tab) override
    {
        ++activations;
        tabs.setActive(tab);
    }
    // Makes a fresh window on each call. A strip that asked twice during one drag would therefore
    // show up as a count of 2 and as two different windows.
    DockComponentPtr makeWindowForTab(DockedWindowInfo* tab) override
    {
        ++windowsMade;
        madeFor = tab;
        made = make<DockableLeaf>();
        return made;
    }
    void removeDraggedTab(DockedWindowInfo* tab) override
    {
        // Noted before the list lets go of the tab. The fixture's `records` still hold it, so the
        // pointer can be compared afterwards.
        removed = tab;
        tabs.removeTab(tab);
    }

    DockedWindowTabList tabs;
    DockArea* area = nullptr;
    int activations = 0;
    int windowsMade = 0;
    // These two pointers are used for comparison and are not dereferenced, so they do not keep a
    // tab alive.
    DockedWindowInfo* madeFor = nullptr;
    DockedWindowInfo* removed = nullptr;
    // Keeps the latest window so that a test can find it in the splitter. A test that loops over
    // cases clears it between rounds.
    DockComponentPtr made;
};

korr::gui::wx::Icon solidIcon(const wxColour& colour)
{
    return korr::gui::wx::Icon(std::make_shared<korr::testing::SolidIconSource>(colour));
}

// Fixture with a frame, one owner and, through makeStrip(), an area and a strip. The usual order
// is addTabs(), makeStrip(), paint(), then hit tests or presses, because the tab rectangles come
// from painting. Tests that loop over cases destroy the strip and reset the area themselves before
// the next round.
class DockTabStripTest : public ::testing::Test
{
protected:
    // Lets the drag tests put 300 ticks between press and motion without waiting; they release it
    // again once the motion is sent.
    korr::platform::PinnedTick pinnedTick;
    void SetUp() override
    {
        publishSchemeColours();
        // The notification has to follow the install: colours already computed from an earlier
        // source take the new values when it is sent, as the colour set test shows.
        colours.install(testColours());
        korr::gui::wx::notifySystemColourChange();
        fixedDpi.emplace(&dpi);
        txcore::testing::registerTestKinds();
        // A drop beside the content creates a splitter, and this gives such a splitter its sash
        // window.
        installDockSashFactory(hooks);
        frame = new wxFrame(nullptr, wxID_ANY, "tabs", wxPoint(40, 40), wxSize(420, 120));
        // Fixes the client width at 400 pixels, the width makeStrip() gives a strip. The tests
        // count on x = 390 lying inside the strip but right of the last tab.
        frame->SetClientSize(400, 100);
    }
    void TearDown() override
    {
        // The strip is a child window somewhere below the frame, so it is not deleted here; the
        // pointer is just forgotten. The area goes after the pending calls, when its weak panel
        // reference may already be null.
        strip = nullptr;
        frame->Destroy();
        korr::testing::runPendingCalls();
        area.reset();
        fixedDpi.reset();
    }

    // Three tabs, the first with an icon; the first is current.
    void addTabs()
    {
        // Expects an empty list and empty `records`. The icon goes to the tab added while the list
        // is still empty, and the tests address Alpha, Beta tab and Gamma as records 0, 1 and 2.
        for (const char* title : {"Alpha", "Beta tab", "Gamma"}) {
            auto* tab =
                new DockedWindowInfo(nullptr, String(title),
                                     tabs().entries().empty() ? solidIcon(wxColour(128, 0, 128))
                                                              : korr::gui::wx::Icon());
            tabs().append(tab);
            // The second reference lets a test compare or inspect a tab after the list has dropped
            // it.
            records.emplace_back(tab);
        }
        tabs().setActive(records[0].get());
    }
    // The area's drop trackers come from `make` from now on.
    void useDropTracker(std::function<IDockDropTracker*(DockComponent&)> make)
    {
        // Works on a copy of the area's hooks and replaces one entry, so the sash factory stays in
        // place. It needs an area, hence a call after makeStrip(). Whatever the callback captures
        // by reference must outlive the area's use of it.
        DockHooks changed = area->dockHooks();
        changed.createDropTracker = std::move(make);
        area->setDockHooks(std::move(changed));
    }
    // Creates the strip for the current DPI and hooks. Without an area the strip sits directly on
    // the frame and `owner.area` keeps its earlier value, so a test mixing both kinds has to make
    // the strip without an area first.
    void makeStrip(int areaKind = 0, bool withArea = true)
    {
        if (withArea) {
            area = korr::RefCountedGuardedPtr<StripTestArea>(
                new StripTestArea(frame, areaKind, hooks));
            owner.area = area.get();
            parent = area->areaWindow();
        } else {
            parent = frame;
        }
        strip = new DockTabStrip(parent, tabs(), &owner);
        // Takes the height the strip asks for at this DPI and font; tests that need another size
        // set it afterwards.
        strip->SetSize(0, 0, 400, strip->GetMinSize().y);
    }
    // Paints the strip into memory and answers the pixels.
    wxImage paint()
    {
        // Besides producing pixels this refreshes the strip's tab rectangles, so tests call it
        // again after changing the list or hiding a tab, before they look at tabRects().
        const wxSize size = strip->GetClientSize();
        wxBitmap bitmap(size.x, size.y, 24);
        wxMemoryDC dc(bitmap);
        strip->paintTabs(dc);
        // The bitmap has to be taken out of the memory DC before its pixels are read; wxWidgets
        // does not promise complete contents while it is still selected.
        dc.SelectObject(wxNullBitmap);
        return bitmap.ConvertToImage();
    }
    // Measures with the strip's own font, so the expected tab widths hold whatever font the
    // platform supplies.
    int textWidth(const char* title)
    {
        wxClientDC dc(strip);
        dc.SetFont(strip->GetFont());
        return dc.GetTextExtent(title).x;
    }
    // Reads the rectangles of the last paint, so the strip must have been painted. A hidden or
    // dragged tab has an empty rectangle and no useful centre.
    wxPoint centreOf(int index) const
    {
        const wxRect r = strip->tabRects()[std::size_t(index)];
        return wxPoint(r.x + r.width / 2, r.y + r.height / 2);
    }
    // `at` is in the strip's client coordinates. The event goes straight to the strip's handler,
    // with the left button marked as down as it would be in a real press.
    void press(const wxPoint& at)
    {
        wxMouseEvent event(wxEVT_LEFT_DOWN);
        event.SetPosition(at);
        event.SetEventObject(strip);
        event.m_leftDown = true;
        strip->GetEventHandler()->ProcessEvent(event);
    }
    DockedWindowTabList& tabs() { return owner.tabs; }

    // Holds the replaced system colour source for one test; the theme test calls restore() on it
    // to get the real colours back.
    korr::testing::SystemColourScope colours;
    // Declared before `fixedDpi`, which holds a pointer to it, so it outlives that scope. Tests
    // write to `dpi.dpi` while the scope is active and the next strip is measured with the new
    // value.
    korr::testing::FixedDpi dpi{96};
    std::optional<korr::gui::wx::DpiSourceHook::Scope> fixedDpi;
    // The hooks of the areas: the sash windows (drop trackers per test).
    DockHooks hooks;
    wxFrame* frame = nullptr;
    wxWindow* parent = nullptr;
    korr::RefCountedGuardedPtr<StripTestArea> area;
    FakeOwner owner;
    // Indexed in the order addTabs() appends. The indices stay put when the list changes, unlike
    // positions in `tabs()`.
    std::vector<DockedWindowInfoPtr> records;
    // Owned by its parent window. Whoever calls Destroy() on it also sets this to null or makes a
    // new strip.
    DockTabStrip* strip = nullptr;
};

} // namespace dock_tab_strip_test

using namespace dock_tab_strip_test;

// ---- the colour sets -----------------------------------------------------------------

TEST_F(DockTabStripTest, ColourSetsHaveTheirDefaultsAndTheThemedOneFollowsTheScheme)
{
    // Two sets built directly, apart from the shared ones that forArea() answers. Both stay alive
    // through the whole test, which is what allows the later check that an existing set follows a
    // colour change.
    const DockTabColours plain(DockTabColours::Kind::Plain);
    const DockTabColours themed(DockTabColours::Kind::Themed);
    const wxColour text = korr::gui::wx::mixColours(kHighlight, kButtonText, 0.8);
    struct Case
    {
        const char* name;
        // A pointer to member lets one table row check the same field in the plain and in the
        // themed set.
        SmartColour DockTabColours::*field;
        wxColour plain;
        wxColour themed;
        // The scheme entry the themed colour follows; none for the default.
        const char* key;
    };
    // The topLine row has no key and expects the window colour twice: the scheme was published
    // without that entry, so the themed set has to fall back to the plain default.
    const Case cases[] = {
        {"background", &DockTabColours::background, kFace, kSchemeBackground,
         "Preferences/FrameMdiTabsBackground"},
        {"outline", &DockTabColours::outline, kShadow, kSchemeOutline,
         "Preferences/FrameMdiTabsOutline"},
        {"inactive1", &DockTabColours::inactive1, kFace, kSchemeInactive1,
         "Preferences/FrameMdiTabsInactive1"},
        {"inactive2", &DockTabColours::inactive2, kFace, kSchemeInactive2,
         "Preferences/FrameMdiTabsInactive2"},
        {"topLine", &DockTabColours::topLine, kWindow, kWindow, nullptr},
        {"active", &DockTabColours::active, kFace, kSchemeActive, "Preferences/FrameMdiTabsActive"},
        {"activeLine1", &DockTabColours::activeLine1, kHighlight, kSchemeLine,
         "Preferences/FrameMdiTabsActiveLine1"},
        {"activeLine2", &DockTabColours::activeLine2, kHighlight, kSchemeLine2,
         "Preferences/FrameMdiTabsActiveLine2"},
        {"text", &DockTabColours::text, text, kSchemeText, "Preferences/FrameMdiTabsText"},
        {"textInactive", &DockTabColours::textInactive, kButtonText, kSchemeTextInactive,
         "Preferences/FrameMdiTabsTextInactive"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The mixed title colour may round one step apart.
        EXPECT_TRUE(nearColour((plain.*c.field).toWxColour(), c.plain, 1));
        EXPECT_TRUE(nearColour((themed.*c.field).toWxColour(), c.themed, 1));
        if (c.key) {
            EXPECT_EQ((themed.*c.field).qualifiedName(), String(c.key));
        }
    }

    struct TitleCase
    {
        bool current;
        bool enabled;
        wxColour colour;
    };
    // Being disabled outweighs being current: both disabled rows expect the grey text colour, and
    // the mixed colour appears just for the enabled current tab.
    const TitleCase titles[] = {{true, true, text},
                                {false, true, kButtonText},
                                {true, false, kGreyText},
                                {false, false, kGreyText}};
    for (const TitleCase& c : titles) {
        SCOPED_TRACE(::testing::Message() << c.current << c.enabled);
        EXPECT_TRUE(nearColour(plain.titleColour(c.current, c.enabled), c.colour, 1));
    }

    // The system colours change (another desktop theme): the plain set,
    // made before, follows, the current title's mix included.
    const wxColour otherHighlight(200, 0, 0);
    const wxColour otherText(0, 0, 100);
    // Changes the two colours the title mix is made from and answers the face colour for
    // everything else. `plain` is not rebuilt, so the checks below pass only if its fields
    // recompute after the notification.
    colours.install([&](int entry) {
        const wxColour c = entry == wxSYS_COLOUR_HIGHLIGHT ? otherHighlight
                           : entry == wxSYS_COLOUR_BTNTEXT ? otherText
                                                           : kFace;
        return korr::RgbaColour{c.Red(), c.Green(), c.Blue(), 255};
    });
    korr::gui::wx::notifySystemColourChange();
    EXPECT_TRUE(nearColour(plain.text.toWxColour(),
                           korr::gui::wx::mixColours(otherHighlight, otherText, 0.8), 1));
    EXPECT_EQ(plain.textInactive.toWxColour(), otherText);
    EXPECT_EQ(plain.activeLine1.toWxColour(), otherHighlight);
    // Puts the first colours back and shows that the set follows in this direction too.
    colours.install(testColours());
    korr::gui::wx::notifySystemColourChange();
    EXPECT_TRUE(nearColour(plain.text.toWxColour(), text, 1));

    // Placed areas (kind 1) take the themed set, every other strip the plain one.
    StripTestArea docking(frame, 0, hooks);
    StripTestArea placed(frame, 1, hooks);
    // Addresses are compared, not colours: forArea() hands out shared sets, and a strip without an
    // area gets the same object as an ordinary dock area.
    EXPECT_EQ(&DockTabColours::forArea(nullptr), &DockTabColours::plain());
    EXPECT_EQ(&DockTabColours::forArea(&docking), &DockTabColours::plain());
    EXPECT_EQ(&DockTabColours::forArea(&placed), &DockTabColours::themed());
    // Without this, the comparisons above would also hold if both kinds shared one object.
    EXPECT_NE(&DockTabColours::themed(), &DockTabColours::plain());
}

// ---- layout and painting ---------------------------------------------------------------

TEST_F(DockTabStripTest, TabsAreMeasuredFromIconAndTitleAtTheWindowsDpi)
{
    struct Case
    {
        int dpi;
        int pad;
        int p4;
    };
    // At 144 DPI the gaps grow by half: the padding from 6 to 9 and the small gap from 4 to 6.
    for (const Case& c : {Case{96, 6, 4}, Case{144, 9, 6}}) {
        SCOPED_TRACE(c.dpi);
        // Has to be set before makeStrip(), which takes the strip's height from its minimum size.
        dpi.dpi = c.dpi;
        records.clear();
        while (!tabs().entries().empty())
            tabs().removeTab(tabs().entries().front().get());
        addTabs();
        makeStrip();
        EXPECT_EQ(strip->GetName(), "panel");
        // The 20 pixel floor scales in integer steps. At 96 DPI it is 100 * 20 / 100 = 20, giving
        // at least 25 with the 5 added; at 144 DPI it is 150 * 20 / 100 = 30, giving at least 35.
        // A tall font can exceed the floor.
        EXPECT_EQ(strip->GetMinSize().y,
                  std::max(strip->GetCharHeight() + 2 * c.p4, c.dpi * 100 / 96 * 20 / 100) + 5);
        paint();
        // A reference, so the checks after the second paint() below see the new rectangles without
        // fetching them again.
        const auto& rects = strip->tabRects();
        ASSERT_EQ(rects.size(), 3u);
        const int height = strip->GetClientSize().y;
        // The icon counts as 16 pixels at both scales while the gaps grow. Apart from the text the
        // first tab takes 6 + 16 + 4 + 6 = 32 pixels at 96 DPI and 9 + 16 + 6 + 9 = 40 at 144.
        const int first = c.pad + 16 + c.p4 + textWidth("Alpha") + c.pad;
        const int second = c.pad + textWidth("Beta tab") + c.pad;
        EXPECT_EQ(rects[0], wxRect(0, 0, first, height));
        // Neighbours share one border column, hence first - 1. A tab that is not current is also
        // one row shorter than the strip.
        EXPECT_EQ(rects[1], wxRect(first - 1, 0, second, height - 1));
        EXPECT_EQ(rects[2].x, first - 1 + second - 1);
        EXPECT_EQ(strip->tabAt(centreOf(1)), records[1].get());

        // A hidden tab takes no room and cannot be hit.
        records[1]->hidden = true;
        paint();
        // The hidden tab keeps its slot with an empty rectangle, so rectangle indices still match
        // list positions and Gamma remains number 2.
        EXPECT_EQ(rects[1], wxRect());
        EXPECT_EQ(rects[2].x, first - 1);
        EXPECT_EQ(strip->tabAt(centreOf(2)), records[2].get());
        // The strip goes before its area, whose destructor would otherwise take the panel and the
        // strip with it while `strip` still pointed there.
        strip->Destroy();
        strip = nullptr;
        area.reset();
    }
}

// Checks colours at chosen pixels rather than against a stored picture, which keeps the test
// independent of the platform's font rendering.
TEST_F(DockTabStripTest, PaintFillsTheCurrentTabAndGreysEveryTitleWhenDisabled)
{
    addTabs();
    makeStrip();
    const wxImage enabled = paint();
    const auto pixel = [](const wxImage& image, int x, int y) {
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    };
    const auto& rects = strip->tabRects();
    const wxRect current = rects[0];
    const wxRect other = rects[1];
    // Background beyond the tabs, the outline along the top, the current
    // tab's accent band at its foot.
    EXPECT_EQ(pixel(enabled, 390, 10), kFace);
    EXPECT_EQ(pixel(enabled, 390, 0), kShadow);
    // The accent takes the last two rows of the current tab, which reaches the full height of the
    // strip.
    EXPECT_EQ(pixel(enabled, current.x + current.width / 2, current.height - 2), kHighlight);
    EXPECT_EQ(pixel(enabled, current.x + current.width / 2, current.height - 1), kHighlight);
    EXPECT_NE(pixel(enabled, other.x + other.width / 2, other.height - 2), kHighlight);

    // Titles: blue (text colours) while enabled, red (grey text) on every
    // tab, the current one included, once disabled.
    const auto countTinted = [&](const wxImage& image, const wxRect& r, bool red) {
        int n = 0;
        // Stays one pixel inside the rectangle so that the tab's borders do not count.
        for (int y = r.y + 1; y < r.GetBottom(); ++y)
            for (int x = r.x + 1; x < r.GetRight(); ++x) {
                const wxColour p = pixel(image, x, y);
                const int main = red ? p.Red() : p.Blue();
                const int rest = red ? std::max(p.Green(), p.Blue()) : p.Red();
                // With `red` set, (230, 0, 0) counts since 230 > 150 and 0 < 100. Otherwise (0, 0,
                // 230) counts the same way. The face colour (250, 250, 250) fails in both modes
                // because its other channels are 250 too.
                if (main > 150 && rest < 100)
                    ++n;
            }
        return n;
    };
    // The current tab's title lies right of its icon.
    const wxRect currentTitle(current.x + 3 + 4 + 16, 1, current.width - 23, current.height - 3);
    // Both the current and another tab must contain blue title pixels and no red ones. The counts
    // are compared with zero, since antialiasing makes exact numbers unreliable.
    for (const wxRect& r : {currentTitle, other}) {
        EXPECT_GT(countTinted(enabled, r, false), 0);
        EXPECT_EQ(countTinted(enabled, r, true), 0);
    }
    // Disables the frame and not the strip: wxWidgets reports a child of a disabled window as
    // disabled as well, and that is the state a user meets behind a modal dialog.
    frame->Disable();
    const wxImage disabled = paint();
    for (const wxRect& r : {currentTitle, other}) {
        EXPECT_GT(countTinted(disabled, r, true), 0);
        EXPECT_EQ(countTinted(disabled, r, false), 0);
    }
    frame->Enable();

    // An empty list paints the background alone and leaves no rectangles.
    records.clear();
    while (!tabs().entries().empty())
        tabs().removeTab(tabs().entries().front().get());
    const wxImage none = paint();
    EXPECT_TRUE(strip->tabRects().empty());
    EXPECT_EQ(pixel(none, 10, 0), kFace);

    // A themed strip shades the other tabs from inactive1 at the top down
    // to inactive2 at the foot.
    strip->Destroy();
    // The list is empty at this point, so addTabs() starts afresh and gives the icon to the first
    // tab again.
    area.reset();
    addTabs();
    makeStrip(1);
    const wxImage themed = paint();
    // Tab 1 is not the current one, so it shows the inactive gradient.
    const wxRect t = strip->tabRects()[1];
    // The first column inside the border, left of the title's padding, so no text disturbs the
    // sample.
    const int x = t.x + 1;
    const auto distance = [](const wxColour& a, const wxColour& b) {
        return std::abs(a.Red() - b.Red()) + std::abs(a.Green() - b.Green()) +
               std::abs(a.Blue() - b.Blue());
    };
    const wxColour top = pixel(themed, x, t.y + 1);
    const wxColour foot = pixel(themed, x, t.y + t.height - 5);
    // Near the top the gradient has barely left inactive1, so 8 steps of tolerance suffice. Near
    // the foot it has not quite reached inactive2, so the test asks just which end is closer.
    EXPECT_TRUE(nearColour(top, kSchemeInactive1, 8));
    EXPECT_LT(distance(foot, kSchemeInactive2), distance(foot, kSchemeInactive1));
}

// One table covers the three conditions. In each round the same three presses are made: beyond the
// tabs, on the current tab, and on another one.
TEST_F(DockTabStripTest, APressSelectsTheTabAndStartsADragOnlyWhereTheAreaAllowsMoves)
{
    addTabs();
    struct Case
    {
        const char* name;
        bool withArea;
        bool allowMove;
        bool drags;
    };
    // The case without an area has to come first: makeStrip() does not clear `owner.area`, which
    // is still null at that point.
    const Case cases[] = {
        {"no area", false, true, false},
        {"moves locked", true, false, false},
        {"area allows moves", true, true, true},
    };
    // The drag driver is one object for the whole program. A drag left open in one round would
    // make the next round's null checks fail, hence the end(true) after the presses.
    auto& driver = korr::gui::wx::DragEventHandler::instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous round ended with Gamma current, so Alpha is made current again before its
        // tab is pressed as the current one.
        tabs().setActive(records[0].get());
        owner.activations = 0;
        makeStrip(0, c.withArea);
        if (area.get())
            area->setAllowMove(c.allowMove);
        frame->Show();
        wxTheApp->SetTopWindow(frame);
        paint();

        // Outside every tab: nothing.
        press(wxPoint(390, 5));
        EXPECT_EQ(owner.activations, 0);
        EXPECT_EQ(driver.handler(), nullptr);
        // The current tab: no activation, maybe a drag.
        press(centreOf(0));
        // Pressing the tab that is already current does not reach the owner, yet it can still
        // begin a drag where the area allows moves.
        EXPECT_EQ(owner.activations, 0);
        EXPECT_EQ(driver.handler() != nullptr, c.drags);
        driver.end(true);
        // Another tab becomes current.
        press(centreOf(2));
        EXPECT_EQ(owner.activations, 1);
        EXPECT_EQ(tabs().activeTab(), records[2].get());
        if (c.drags) {
            EXPECT_EQ(driver.handler(), area.get());
            // The cast gives the address of the strip's drag source base, the type the driver
            // stores, so that like is compared with like.
            EXPECT_EQ(driver.info().source, static_cast<korr::gui::wx::IDragSource*>(strip));
            EXPECT_EQ(driver.info().button, 1);
            EXPECT_EQ(driver.info().startPosition, strip->ClientToScreen(centreOf(2)));
        }
        driver.end(true);
        // A press that never became a drag drags no tab.
        EXPECT_EQ(strip->draggedTab(), nullptr);
        wxTheApp->SetTopWindow(nullptr);
        strip->Destroy();
        strip = nullptr;
        area.reset();
        korr::testing::runPendingCalls();
    }
}

// Runs a complete drag from press to release, with the mouse events and the drag driver real and
// just the drop target faked. The three cases end in a drop beside the content, a drop on nothing,
// and a cancel.
TEST_F(DockTabStripTest, DraggingATabOutDocksItElsewhereOrRestoresIt)
{
    struct Case
    {
        const char* name;
        DockPosition position;
        bool escape;
        bool moved;
    };
    const Case cases[] = {
        {"dropped beside", DockPosition::Left, false, true},
        {"dropped nowhere", DockPosition::None, false, false},
        {"cancelled", DockPosition::Left, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        records.clear();
        while (!tabs().entries().empty())
            tabs().removeTab(tabs().entries().front().get());
        addTabs();
        makeStrip();
        auto target = make<DockableLeaf>();
        // Gives the area something to dock beside; a successful drop at the left must wrap it in a
        // splitter.
        area->setContent(target.get());
        area->areaWindow()->SetSize(0, 0, 400, 100);
        frame->Show();
        wxTheApp->SetTopWindow(frame);
        useDropTracker([&](DockComponent&) -> IDockDropTracker* {
            auto* tracker = new StripDropTracker;
            // Without a target the release counts as a drop on nothing, and the tab has to return
            // to its strip.
            if (c.position != DockPosition::None)
                tracker->target_ = target.get();
            tracker->position_ = int(c.position);
            return tracker;
        });
        paint();
        const wxPoint start = centreOf(1);
        // A copy of the position, because the paint during the drag rewrites the rectangles.
        const wxPoint gammaBefore = strip->tabRects()[2].GetPosition();
        // After the press the mouse events go to the frame, where the drag tracking receives them.
        // Positions are given in strip coordinates and pass through screen coordinates into the
        // frame's.
        auto send = [this](wxEventType type, const wxPoint& client) {
            wxMouseEvent event(type);
            event.SetPosition(frame->ScreenToClient(strip->ClientToScreen(client)));
            event.SetEventObject(frame);
            frame->GetEventHandler()->ProcessEvent(event);
        };

        // The clock moves from 1000 to 1300 between press and motion, so the motion arrives 300
        // ticks after the press regardless of how fast the test runs.
        pinnedTick.set(1000);
        press(start);
        // The press alone has already made Beta current. This is the tab the failed and the
        // cancelled drag must return to.
        ASSERT_EQ(tabs().activeTab(), records[1].get());
        pinnedTick.set(1300);
        send(wxEVT_MOTION, start + wxPoint(40, 30));
        send(wxEVT_MOTION, start + wxPoint(60, 40));

        // Dragging: the tab is not drawn, the others close up, the first
        // other visible tab is current, and the owner's frame follows.
        EXPECT_EQ(strip->draggedTab(), records[1].get());
        EXPECT_EQ(tabs().activeTab(), records[0].get());
        // Held weakly so that the test can see later that the window itself is gone, not just that
        // the area forgot it.
        const wxWeakRef<wxWindow> dragFrame = DockArea::dragFrame();
        auto* shownFrame = dynamic_cast<DragFrame*>(dragFrame.get());
        ASSERT_NE(shownFrame, nullptr);
        EXPECT_EQ(shownFrame->GetParent(), area->areaWindow());
        EXPECT_TRUE(shownFrame->IsShown());
        paint();
        // The dragged tab is treated like a hidden one in the layout: its slot stays with an empty
        // rectangle and Gamma moves left into the room.
        EXPECT_EQ(strip->tabRects()[1], wxRect());
        EXPECT_LT(strip->tabRects()[2].x, gammaBefore.x);
        EXPECT_NE(strip->tabAt(start), records[1].get());

        // The cancel case ends the drag through the driver with `true`, the argument for
        // cancelling, and no release event follows.
        if (c.escape)
            korr::gui::wx::DragEventHandler::instance().end(true);
        else
            send(wxEVT_LEFT_UP, start + wxPoint(60, 40));
        pinnedTick.release();
        wxTheApp->SetTopWindow(nullptr);
        // Lets the postponed destruction of the drag frame happen; the weak reference is checked
        // right after.
        korr::testing::runPendingCalls();

        EXPECT_EQ(strip->draggedTab(), nullptr);
        EXPECT_EQ(DockArea::dragFrame(), nullptr);
        EXPECT_FALSE(dragFrame.get());
        if (c.moved) {
            EXPECT_EQ(owner.windowsMade, 1);
            EXPECT_EQ(owner.madeFor, records[1].get());
            EXPECT_EQ(owner.removed, records[1].get());
            EXPECT_FALSE(tabs().contains(records[1].get()));
            EXPECT_EQ(tabs().activeTab(), records[0].get());
            auto* split = dynamic_cast<DockSplitter*>(area->content());
            ASSERT_NE(split, nullptr);
            // Docking at the left puts the new window first and moves the old content to the
            // second pane.
            EXPECT_EQ(split->first(), owner.made.get());
            EXPECT_EQ(split->second(), target.get());
        } else {
            EXPECT_EQ(owner.removed, nullptr);
            EXPECT_TRUE(tabs().contains(records[1].get()));
            // Alpha was current while the drag lasted, so this shows that the end of the drag
            // gives the place back to Beta.
            EXPECT_EQ(tabs().activeTab(), records[1].get());
            EXPECT_EQ(area->content(), target.get());
        }
        // `owner` is shared by the rounds, so its records are reset here. Dropping `made` releases
        // the window the finished round had docked.
        owner.windowsMade = 0;
        owner.madeFor = owner.removed = nullptr;
        owner.made = DockComponentPtr();
        strip->Destroy();
        strip = nullptr;
        area.reset();
        korr::testing::runPendingCalls();
    }
}

// Calls the drag source methods directly, without mouse or driver. The test therefore has to do
// what a driver would: destroy the frame that beginDrag() returns and end the drag with dragDone()
// or resetDrag().
TEST_F(DockTabStripTest, DragSourceAnswersWithoutAndWithADraggedTab)
{
    addTabs();
    makeStrip();
    // No drag frame and no dragged tab from anything but a dock area that allows moves.
    EXPECT_EQ(strip->beginDrag(nullptr), nullptr);
    auto leaf = make<DockableLeaf>();
    // A component that is not a dock area is refused just like null.
    EXPECT_EQ(strip->beginDrag(leaf.get()), nullptr);
    area->setAllowMove(false);
    EXPECT_EQ(strip->beginDrag(area.get()), nullptr);
    EXPECT_EQ(strip->draggedTab(), nullptr);
    area->setAllowMove(true);

    ComponentGeometry geometry;
    // A value other than the default, so the next check shows that dragGeometry() overwrites what
    // it is given even when no tab is dragged.
    geometry.horz.size = 77;
    strip->dragGeometry(geometry);
    EXPECT_EQ(geometry.horz.size, ComponentGeometry().horz.size);
    DockComponentList list;
    strip->appendDraggedComponents(area.get(), false, list);
    EXPECT_TRUE(list.empty());

    struct Case
    {
        wxSize best;
        int width;
        int height;
    };
    // The size a fresh geometry carries, used as the expected value where a tab states no best
    // size.
    const int unset = ComponentGeometry().horz.size;
    // Width and height are judged separately. A best size of -1 leaves that direction unset, while
    // 0 is a real size: (0, 40) gives width 0 and height 40.
    const Case cases[] = {{wxSize(-1, -1), unset, unset},
                          {wxSize(300, -1), 300, unset},
                          {wxSize(200, 500), 200, 500},
                          {wxSize(0, 40), 0, 40}};
    wxWeakRef<wxWindow> frameMade;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.best.x << "x" << c.best.y);
        // beginDrag() takes the current tab and makes another one current, so Alpha has to be
        // chosen again in each round.
        tabs().setActive(records[0].get());
        records[0]->bestSize = c.best;
        frameMade = strip->beginDrag(area.get());
        ASSERT_TRUE(frameMade.get());
        ASSERT_EQ(strip->draggedTab(), records[0].get());
        ComponentGeometry g;
        strip->dragGeometry(g);
        // The best size is passed on as it stands, -1 included; the -1 is filtered for the size
        // alone.
        EXPECT_EQ(g.horz.best, c.best.x);
        EXPECT_EQ(g.vert.best, c.best.y);
        EXPECT_EQ(g.horz.size, c.width);
        EXPECT_EQ(g.vert.size, c.height);
        frameMade->Destroy();
        strip->resetDrag();
        EXPECT_EQ(strip->draggedTab(), nullptr);
        // After resetDrag the end of the drag leaves the tabs alone.
        strip->dragDone(false);
        EXPECT_EQ(owner.removed, nullptr);
    }

    // A preview gets nothing; a drop asked twice gets the same window.
    tabs().setActive(records[0].get());
    frameMade = strip->beginDrag(area.get());
    // The preview must not ask the owner for a window; the count of 1 further down would otherwise
    // be 2 or more unless the window were kept.
    strip->appendDraggedComponents(area.get(), true, list);
    EXPECT_TRUE(list.empty());
    strip->appendDraggedComponents(area.get(), false, list);
    strip->appendDraggedComponents(area.get(), false, list);
    ASSERT_EQ(list.size(), 2u);
    // The strip remembers the window it had made for this drag, so asking again does not create a
    // second one.
    EXPECT_EQ(list[0].get(), list[1].get());
    EXPECT_EQ(owner.windowsMade, 1);
    if (frameMade)
        frameMade->Destroy();
    // Ends the drag as cancelled, which makes Alpha current again although a window had been made
    // for it.
    strip->dragDone(true);
    EXPECT_EQ(tabs().activeTab(), records[0].get());
}

// The owner closes while a tab of its strip is dragged.
TEST_F(DockTabStripTest, AStripDestroyedDuringItsDragCancelsIt)
{
    // Used below to check that the driver lets go of both the handler and the source when the
    // strip disappears.
    auto& driver = korr::gui::wx::DragEventHandler::instance();
    // The owner's own list may already be gone when its strip goes with it.
    for (const bool ownerFirst : {false, true}) {
        SCOPED_TRACE(ownerFirst ? "owner and its tabs go first" : "the strip goes alone");
        records.clear();
        while (!tabs().entries().empty())
            tabs().removeTab(tabs().entries().front().get());
        addTabs();
        makeStrip();
        std::unique_ptr<dock_tab_strip_test::FakeOwner> doomed;
        if (ownerFirst) {
            doomed = std::make_unique<dock_tab_strip_test::FakeOwner>();
            doomed->area = area.get();
            // Moves the tabs into the list that is about to die. `records` still hold them, so
            // their addresses can be compared with the dragged tab.
            tabs().moveAllTo(doomed->tabs);
            // The first strip is tied to the fixture's owner and list, so it is replaced by one
            // that refers to the doomed owner.
            strip->Destroy();
            strip = new DockTabStrip(area->areaWindow(), doomed->tabs, doomed.get());
            strip->SetSize(0, 0, 400, strip->GetMinSize().y);
        }
        frame->Show();
        wxTheApp->SetTopWindow(frame);
        paint();
        pinnedTick.set(1000);
        press(centreOf(1));
        pinnedTick.set(1300);
        wxMouseEvent motion(wxEVT_MOTION);
        motion.SetPosition(
            frame->ScreenToClient(strip->ClientToScreen(centreOf(1) + wxPoint(50, 40))));
        motion.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(motion);
        pinnedTick.release();
        // Confirms that the single motion really started the drag; otherwise the checks after the
        // destruction would prove nothing.
        ASSERT_EQ(strip->draggedTab(), records[1].get());
        ASSERT_EQ(driver.handler(), area.get());
        const wxWeakRef<wxWindow> dragFrame = DockArea::dragFrame();
        ASSERT_TRUE(dragFrame.get());

        // Does nothing in the round where the strip goes alone. In the other one the owner and the
        // list are gone before the strip's destructor runs, so its clean-up must not touch either.
        doomed.reset();
        // A child window is deleted at once by Destroy(), unlike a frame, so the cancelled drag
        // can be checked on the next lines without running the event loop.
        strip->Destroy();
        strip = nullptr;
        EXPECT_EQ(driver.handler(), nullptr);
        EXPECT_EQ(driver.info().source, nullptr);
        EXPECT_EQ(DockArea::dragFrame(), nullptr);
        EXPECT_EQ(owner.removed, nullptr);
        wxTheApp->SetTopWindow(nullptr);
        korr::testing::runPendingCalls();
        EXPECT_FALSE(dragFrame.get());
        area.reset();
        korr::testing::runPendingCalls();
    }
}

// A dragged tab whose neighbours were closed (hidden) brings none of them back.
TEST_F(DockTabStripTest, ADragMakesTheFirstVisibleOtherTabCurrent)
{
    addTabs();
    makeStrip();
    records[0]->hidden = true;
    // With Gamma dragged and Alpha hidden, Beta is the one candidate left, although Alpha comes
    // earlier in the list.
    tabs().setActive(records[2].get());
    wxWeakRef<wxWindow> made = strip->beginDrag(area.get());
    EXPECT_EQ(tabs().activeTab(), records[1].get());
    EXPECT_TRUE(records[0]->hidden);
    if (made)
        made->Destroy();
    // Cancelling makes Gamma current again, since it is still in the list.
    strip->dragDone(true);
    EXPECT_EQ(tabs().activeTab(), records[2].get());
}

// The owner's list changes between a paint and a press, and during a drag.
TEST_F(DockTabStripTest, TheTabListChangingUnderTheStripHitsOnlyTabsStillThere)
{
    addTabs();
    makeStrip();
    frame->Show();
    wxTheApp->SetTopWindow(frame);
    paint();
    const wxPoint alpha = centreOf(0);
    const wxPoint beta = centreOf(1);
    // Alpha goes before the strip paints again: its rectangle hits nothing
    // and Beta's old one still hits Beta, not the tab now second in the list.
    tabs().removeTab(records[0].get());
    // The removed tab was the current one, so the list has passed that role on to Beta.
    ASSERT_EQ(tabs().activeTab(), records[1].get());
    EXPECT_EQ(strip->tabAt(alpha), nullptr);
    EXPECT_EQ(strip->tabAt(beta), records[1].get());
    press(beta);
    EXPECT_EQ(tabs().activeTab(), records[1].get());
    // Beta is already current, so the press on its old rectangle does not call the owner.
    EXPECT_EQ(owner.activations, 0);
    // That press may have opened a drag in the shared driver; it is closed before the cases below
    // begin their own.
    korr::gui::wx::DragEventHandler::instance().end(true);

    struct Case
    {
        const char* name;
        bool clear;
    };
    for (const Case& c : {Case{"dragged tab closed", false}, Case{"list cleared", true}}) {
        SCOPED_TRACE(c.name);
        records.clear();
        while (!tabs().entries().empty())
            tabs().removeTab(tabs().entries().front().get());
        addTabs();
        // Refreshes the rectangles for the new tabs, as the strip is reused in both rounds.
        paint();
        tabs().setActive(records[1].get());
        wxWeakRef<wxWindow> made = strip->beginDrag(area.get());
        ASSERT_EQ(strip->draggedTab(), records[1].get());
        if (c.clear) {
            while (!tabs().entries().empty())
                tabs().removeTab(tabs().entries().front().get());
        } else {
            tabs().removeTab(records[1].get());
        }
        // Paints while the dragged tab is missing from the list, and in the second round with no
        // tabs at all.
        paint();
        // The drop makes no window for a view that is gone, and the end of
        // the drag neither removes nor brings back anything.
        DockComponentList list;
        strip->appendDraggedComponents(area.get(), false, list);
        EXPECT_TRUE(list.empty());
        EXPECT_EQ(owner.windowsMade, 0);
        if (made)
            made->Destroy();
        // The flag covers both endings: `false`, a completed drop, after the single tab was
        // closed, and `true`, a cancel, after the list was cleared.
        strip->dragDone(c.clear);
        EXPECT_EQ(strip->draggedTab(), nullptr);
        EXPECT_EQ(owner.removed, nullptr);
        EXPECT_FALSE(tabs().contains(records[1].get()));
        // `beta` is a point from the first layout. It may hit some other tab now, or none, but not
        // the closed one.
        EXPECT_NE(strip->tabAt(beta), records[1].get());
    }
    wxTheApp->SetTopWindow(nullptr);
}

// Strips with no room, and a title far wider than any strip.
TEST_F(DockTabStripTest, DegenerateStripsPaintWithoutHarm)
{
    struct Case
    {
        const char* name;
        wxSize size;
        int titleLength;
    };
    const Case cases[] = {
        {"zero size", wxSize(0, 0), 5},
        {"no height", wxSize(400, 0), 5},
        {"no width", wxSize(0, 30), 5},
        {"huge title", wxSize(400, 30), 100000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        records.clear();
        while (!tabs().entries().empty())
            tabs().removeTab(tabs().entries().front().get());
        addTabs();
        // Set before the strip is made, so the long title takes part in its first measuring.
        records[0]->title = String(std::string(std::size_t(c.titleLength), 'W').c_str());
        makeStrip();
        // Overrides the 400 pixel width and the natural height that makeStrip() has just set.
        strip->SetSize(0, 0, c.size.x, c.size.y);
        // A bitmap needs at least one pixel in each direction, so an empty strip still paints into
        // a 1 x 1 surface.
        wxBitmap bitmap(std::max(c.size.x, 1), std::max(c.size.y, 1), 24);
        {
            // The block ends the DC, and with it the selection of the bitmap, before the checks.
            wxMemoryDC dc(bitmap);
            strip->paintTabs(dc);
        }
        const auto& rects = strip->tabRects();
        ASSERT_EQ(rects.size(), 3u);
        for (const wxRect& r : rects) {
            EXPECT_GE(r.width, 0);
            EXPECT_GE(r.height, 0);
            // GetRight() is x + width - 1, so the last permitted column of a 400 pixel strip is
            // 399. For a strip without width the limit is held at 0.
            EXPECT_LE(r.GetRight(), std::max(c.size.x - 1, 0));
        }
        if (c.titleLength > 1000) {
            // Cut to the strip; the others keep the last column.
            EXPECT_EQ(rects[0], wxRect(0, 0, 400, 30));
            // Alpha is cut to columns 0 to 399. Beta starts on the shared border at 400 - 1 = 399,
            // keeps that one column, and is one row shorter than the current tab: 29 instead of
            // 30.
            EXPECT_EQ(rects[1], wxRect(399, 0, 1, 29));
            // Both rectangles contain column 399; the hit goes to Alpha, the current and first
            // tab.
            EXPECT_EQ(strip->tabAt(wxPoint(399, 5)), records[0].get());
        } else {
            EXPECT_EQ(strip->tabAt(wxPoint(0, 0)), nullptr);
        }
        strip->Destroy();
        strip = nullptr;
        area.reset();
    }
}

// ---- screenshots -------------------------------------------------------------------
// Painted at 100 % and 150 % (screenshots/dock-tab-strip-<percent>.png):
// between each tab's outline and its icon or title the fill shows alone, pad
// - 1 columns on either side, and the title is drawn inside.
TEST_F(DockTabStripTest, TitlesKeepTheirPaddingFromTheTabsBordersAt100And150)
{
    // Adds the PNG handler when none is registered yet; wxImage takes ownership of it.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    for (int percent : {100, 150}) {
        SCOPED_TRACE(percent);
        // 150 percent becomes 96 * 150 / 100 = 144 DPI.
        dpi.dpi = 96 * percent / 100;
        records.clear();
        while (!tabs().entries().empty())
            tabs().removeTab(tabs().entries().front().get());
        addTabs();
        makeStrip();
        // Setting the test DPI does not enlarge the font, so it is scaled here by the same factor.
        // The cached best size belongs to the old font and is dropped before the height is taken
        // again.
        strip->SetFont(strip->GetFont().Scaled(percent / 100.0f));
        strip->InvalidateBestSize();
        strip->SetSize(0, 0, 400, strip->GetMinSize().y);
        const wxImage image = paint();
        image.SaveFile(
            korr::testing::screenshotPath("dock-tab-strip-" + std::to_string(percent) + ".png")
                .string(),
            wxBITMAP_TYPE_PNG);
        const int pad = DockTabGaps::forDpiPercent(percent).pad;
        // A padding of 6 at 100 percent leaves 5 clear columns beside the border, and 9 at 150
        // percent leaves 8.
        EXPECT_GE(pad - 1, percent == 100 ? 5 : 8);
        const auto at = [&](int x, int y) {
            return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
        };
        const auto& rects = strip->tabRects();
        ASSERT_EQ(rects.size(), 3u);
        for (std::size_t i = 0; i < rects.size(); ++i) {
            SCOPED_TRACE(i);
            const wxRect& t = rects[i];
            const int right = t.x + t.width - 1;
            int ink = 0;
            // Below the strip's top line, above the accent and the cut
            // corners; the fill runs down, so each row has one colour.
            for (int y = 1; y < t.height - 3; ++y) {
                // The reference colour is taken anew in each row, from the first column inside the
                // left border, and the padding on both sides is compared with it.
                const wxColour fill = at(t.x + 1, y);
                for (int k = 1; k < pad; ++k) {
                    EXPECT_TRUE(nearColour(at(t.x + k, y), fill, 8))
                        << "left " << k << " row " << y;
                    EXPECT_TRUE(nearColour(at(right - k, y), fill, 8))
                        << "right " << k << " row " << y;
                }
                // Counts the pixels that stand out clearly from the row's fill; each comparison
                // adds 1 or 0. The check after the loops makes sure that an empty tab cannot pass
                // as a well padded one.
                for (int x = t.x + pad; x <= right - pad; ++x)
                    ink += korr::testing::contrastRatio(at(x, y), fill) > 3.0;
            }
            EXPECT_GT(ink, 10);
        }
        strip->Destroy();
        strip = nullptr;
        area.reset();
        korr::testing::runPendingCalls();
    }
}

// Captures the real screen instead of painting into memory, so the frame has to be shown and the
// strip must have drawn itself.
TEST_F(DockTabStripTest, ScreenshotsOfBothColourSets)
{
    struct Case
    {
        const char* name;
        int kind;
        wxColour background;
        wxColour active;
    };
    const Case cases[] = {{"plain", 0, kFace, kFace},
                          {"themed", 1, kSchemeBackground, kSchemeActive}};
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        records.clear();
        while (!tabs().entries().empty())
            tabs().removeTab(tabs().entries().front().get());
        addTabs();
        makeStrip(c.kind);
        area->areaWindow()->SetSize(0, 0, 400, 100);
        frame->Show();
        strip->Refresh();
        strip->Update();
        const wxPoint beyond(390, 10);
        wxImage shot;
        // The window may take a while to appear, so the capture is repeated until the background
        // shows beyond the tabs. `shot` keeps the last attempt.
        const bool shown = korr::testing::pumpUntil([&] {
            wxTheApp->Yield(true);
            shot = korr::gui::wx::captureScreen(strip->GetScreenRect());
            return nearColour(korr::testing::pixelAt(shot, strip, strip, beyond), c.background);
        });
        // Saved before the checks, so a failing run leaves its picture behind.
        shot.SaveFile(
            korr::testing::screenshotPath(std::string("dock-tab-strip-") + c.name + ".png")
                .string(),
            wxBITMAP_TYPE_PNG);
        EXPECT_TRUE(shown);
        const wxRect current = strip->tabRects()[0];
        EXPECT_TRUE(nearColour(
            korr::testing::pixelAt(shot, strip, strip, wxPoint(current.x + 20, 2)), c.active));
        strip->Destroy();
        strip = nullptr;
        area.reset();
        korr::testing::runPendingCalls();
    }
}

// Both colour sets as a user of each theme sees them: the theme applied as
// the program applies it (the system colours the plain set follows; the
// themed set keeps the scheme's entries), every tab's title read on its own
// fill (screenshots/dock-tab-strip-<set>-<theme>.png).
TEST_F(DockTabStripTest, TitlesReadOnTheirTabsInBothThemes)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    // Gives up the fixed test colours so that the plain set follows the colours of the applied
    // theme.
    colours.restore();
    for (const int mode : {0, 1}) {
        const std::string look = mode ? "dark" : "light";
        // Stays in force for both colour sets and ends with this round of the loop.
        korr::testing::ThemeScope theme(mode);
        for (const int kind : {0, 1}) {
            const std::string set = kind ? "themed" : "plain";
            SCOPED_TRACE(set + " " + look);
            records.clear();
            while (!tabs().entries().empty())
                tabs().removeTab(tabs().entries().front().get());
            addTabs();
            makeStrip(kind);
            area->areaWindow()->SetSize(0, 0, 400, 100);
            frame->Show();
            strip->Refresh();
            strip->Update();
            // Asked for after the theme is applied, because the plain background differs between
            // the themes.
            const wxColour background = DockTabColours::forArea(area.get()).background.toWxColour();
            const wxPoint beyond(390, 10);
            wxImage shot;
            const bool shown = korr::testing::pumpUntil([&] {
                wxTheApp->Yield(true);
                shot = korr::gui::wx::captureScreen(strip->GetScreenRect());
                return nearColour(korr::testing::pixelAt(shot, strip, strip, beyond), background,
                                  2);
            });
            shot.SaveFile(
                korr::testing::screenshotPath("dock-tab-strip-" + set + "-" + look + ".png")
                    .string(),
                wxBITMAP_TYPE_PNG);
            EXPECT_TRUE(shown);
            const int pad = DockTabGaps::forDpiPercent(100).pad;
            const auto& rects = strip->tabRects();
            ASSERT_EQ(rects.size(), 3u);
            for (std::size_t i = 0; i < rects.size(); ++i) {
                SCOPED_TRACE(i);
                const wxRect& t = rects[i];
                // Inside the paddings, below the top line and above the
                // accent; the first tab's icon left out.
                wxRect title(t.x + pad, 1, t.width - 2 * pad, t.height - 4);
                if (i == 0) {
                    // The first tab gives up 16 + 6 = 22 more columns. The left edge and the width
                    // change by the same amount, so the right edge stays where it was.
                    const int icon = 16 + pad;
                    title.x += icon;
                    title.width -= icon;
                }
                EXPECT_TRUE(korr::testing::readsOnItsGround(shot, title));
            }
            strip->Destroy();
            strip = nullptr;
            area.reset();
            korr::testing::runPendingCalls();
        }
    }
}
