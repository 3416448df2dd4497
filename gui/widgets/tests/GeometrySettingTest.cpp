/*
 * Checks how a window's place becomes text and is put back. The first tests feed tables of numbers
 * to the plain functions: text to SavedGeometry, window state to SavedGeometry, the choice of a
 * display, and the final rectangle. The later ones save and restore real wx windows while
 * FakeDisplays answers for the displays, so the expected positions and DPI do not depend on the
 * machine. FakeDisplays has to be in place before a window's geometry is read or applied.
 */
#include "gui/widgets/GeometrySetting.h"

#include "core/foundation/archive/Archive.h"
#include "core/models/properties/SettingsProperty.h"
#include "core/runtime/settings/testsupport/MemorySettings.h"
#include "gui/widgets/DisplayProvider.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <sstream>
#include <vector>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/frame.h>

using namespace korr::gui::wx;
using korr::String;

namespace {

TEST(GeometryText, ReadsEveryPartAndKeepsDefaultsForTheRest)
{
    // Fields the text does not reach are compared with a default-constructed object, so the table
    // need not repeat the defaults.
    const SavedGeometry defaults;
    // Takes the geometry by value: each case changes a copy and `defaults` stays as it was.
    auto with = [](SavedGeometry g, auto change) {
        change(g);
        return g;
    };
    // An empty text gives no geometry at all. A field that is present but unreadable or empty
    // reads as 0, while a missing one keeps its default. "0x20" is read as hexadecimal 32, -5
    // passes without a range check, fields after the ninth are dropped, and a number too large for
    // 32 bits becomes 0 instead of the nearest limit.
    struct Case
    {
        const char* text;
        std::optional<SavedGeometry> expected;
    } cases[] = {
        {"", std::nullopt},
        {"100,80,800,600,0,0,0,-1,100", SavedGeometry{100, 80, 800, 600, 0, 0, 0, -1, 100}},
        // The older dialog text: a window on the first display.
        {"40,50,320,240", SavedGeometry{40, 50, 320, 240, 0, 0, 0, -1, 0}},
        {"10,20", with(defaults, [](SavedGeometry& g) { g.x = 10, g.y = 20; })},
        {"x,0x20,,-5",
         with(defaults, [](SavedGeometry& g) { g.x = 0, g.y = 32, g.width = 0, g.height = -5; })},
        {"1,2,3,4,5,6,7,8,9,10,11", SavedGeometry{1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"99999999999", with(defaults, [](SavedGeometry& g) { g.x = 0; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseGeometryText(String(c.text)), c.expected);
    }
    // The written order is the order the parser reads, so this string is also a row of the table
    // above.
    EXPECT_EQ(formatGeometryText(SavedGeometry{100, 80, 800, 600, 0, 0, 0, -1, 100}),
              String("100,80,800,600,0,0,0,-1,100"));
}

TEST(GeometryText, AMaximizedWindowRecordsItsNormalRectangle)
{
    // In the state, the flags after the first are iconized and maximized, and the optional
    // rectangle is the normal one. When a maximized or iconized window has no known normal
    // rectangle, its size is recorded as -1 x -1; the current size is not written in its place.
    // The position is then 0,0 for the top-level case, but the child keeps its 5,6.
    struct Case
    {
        const char* name;
        WindowGeometryState state;
        SavedGeometry expected;
    } cases[] = {
        {"restored",
         {wxRect(100, 80, 800, 600), true, false, false, {}, 0, -1, 100},
         {100, 80, 800, 600, 0, 0, 0, -1, 100}},
        {"maximized",
         {wxRect(0, 0, 1920, 1080), true, false, true, wxRect(30, 40, 500, 400), 1, 1, 150},
         {30, 40, 500, 400, 1, 0, 1, 1, 150}},
        {"iconized, normal rectangle unknown",
         {wxRect(5, 5, 300, 200), true, true, false, {}, 0, -1, 100},
         {0, 0, -1, -1, 0, 1, 0, -1, 100}},
        {"maximized child",
         {wxRect(5, 6, 300, 200), false, false, true, {}, 0, 0, 100},
         {5, 6, -1, -1, 0, 0, 1, 0, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(recordGeometry(c.state), c.expected);
    }
}

TEST(GeometryPlacement, TheTargetDisplayFallsBackAndFollowsTheParent)
{
    // An index outside 0..count-1 falls back to the display the window is on now: 3 of 2 with the
    // window on 1 gives 1. The flag in the result is true just when the window was saved on its
    // parent's display and the parent is now on another one; a parent on no display (-1) does not
    // count as moved.
    struct Case
    {
        const char* name;
        int display, parentDisplay;
        int count, currentNow, parentNow;
        TargetDisplay expected;
    } cases[] = {
        {"kept", 1, -1, 2, 0, -1, {1, false}},
        {"display gone", 2, -1, 1, 0, -1, {0, false}},
        {"display gone, window elsewhere", 3, -1, 2, 1, -1, {1, false}},
        {"negative index", -4, -1, 2, 1, -1, {1, false}},
        {"parent moved", 0, 0, 2, 0, 1, {1, true}},
        {"parent stayed", 1, 1, 2, 0, 1, {1, false}},
        {"saved beside another display than its parent", 0, 1, 2, 0, 1, {0, false}},
        {"parent on no display", 1, 1, 2, 0, -1, {1, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SavedGeometry saved;
        saved.display = c.display;
        saved.parentDisplay = c.parentDisplay;
        EXPECT_EQ(targetDisplay(saved, c.count, c.currentNow, c.parentNow), c.expected);
    }
}

TEST(GeometryPlacement, TheRectangleIsScaledCentredAndKeptInTheWorkArea)
{
    const wxRect area(0, 0, 1920, 1040);
    // Starts where the first area ends and is less high, so a rectangle fitted to the wrong area
    // shows in the result.
    const wxRect second(1920, 0, 1280, 984);
    struct Case
    {
        const char* name;
        SavedGeometry saved;
        // In order: the window's present rectangle, its parent's, whether it follows the parent,
        // the work area, and the DPI in percent. The size is scaled by new over recorded DPI, 800
        // * 150 / 100 = 1200, then cut to the area. A rectangle that does not fit at its position
        // goes to the area's corner instead of sliding back: 1500 + 800 passes 1920, so x becomes
        // 0. At the extreme position the right edge does not fit in 32 bits and must still count
        // as outside. When following, equal centres (2220,250) are kept for the new size.
        PlacementInput input;
        wxRect expected;
    } cases[] = {
        {"as saved",
         {100, 80, 800, 600, 0, 0, 0, -1, 100},
         {{}, {}, false, area, 100},
         wxRect(100, 80, 800, 600)},
        {"100 % to 150 % keeps the position",
         {100, 80, 800, 600, 0, 0, 0, -1, 100},
         {{}, {}, false, area, 150},
         wxRect(100, 80, 1200, 900)},
        {"no DPI recorded",
         {100, 80, 800, 600, 0, 0, 0, -1, 0},
         {{}, {}, false, area, 150},
         wxRect(100, 80, 800, 600)},
        {"partly outside moves to the corner",
         {1500, 700, 800, 600, 0, 0, 0, -1, 100},
         {{}, {}, false, area, 100},
         wxRect(0, 0, 800, 600)},
        {"corner of another display",
         {100, 80, 800, 600, 1, 0, 0, -1, 100},
         {{}, {}, false, second, 100},
         wxRect(1920, 0, 800, 600)},
        {"larger than the work area is cut to it",
         {10, 10, 2600, 1200, 0, 0, 0, -1, 100},
         {{}, {}, false, area, 100},
         wxRect(0, 0, 1920, 1040)},
        {"scaled beyond the work area",
         {0, 0, 1000, 800, 0, 0, 0, -1, 100},
         {{}, {}, false, second, 200},
         wxRect(1920, 0, 1280, 984)},
        {"extreme position",
         {2147483647, 2147483647, 100, 100, 0, 0, 0, -1, 100},
         {{}, {}, false, area, 100},
         wxRect(0, 0, 100, 100)},
        // A dialog centred on its parent, which now lies on the second display.
        {"centred on a parent that moved",
         {50, 60, 400, 300, 0, 0, 0, 0, 100},
         {wxRect(2120, 200, 200, 100), wxRect(1920, 0, 600, 500), true, second, 100},
         wxRect(2020, 100, 400, 300)},
        {"following a parent, not centred",
         {50, 60, 400, 300, 0, 0, 0, 0, 100},
         {wxRect(2000, 10, 200, 100), wxRect(1920, 0, 600, 500), true, second, 100},
         wxRect(2000, 10, 400, 300)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(placeGeometry(c.saved, c.input), c.expected);
    }
}

// Displays side by side from x = 0, each with its own DPI; a window is on
// the display its top-left corner lies on.
class FakeDisplays : public DisplayProvider
{
public:
    struct Display
    {
        // Serves both to find a window's display and as the client area it reports; no space is
        // taken off for panels.
        wxRect area;
        int dpi;
    };
    explicit FakeDisplays(std::vector<Display> displays)
        : displays_(std::move(displays)), installed_(this)
    {}

    int count() override { return int(displays_.size()); }
    // Contains() counts the left edge but not the right one, so with displays 1280 wide a window
    // at x = 1280 is on the second.
    int displayOf(const wxWindow& window) override
    {
        const wxPoint corner = window.GetScreenPosition();
        for (std::size_t i = 0; i < displays_.size(); ++i)
            if (displays_[i].area.Contains(corner))
                return int(i);
        // A corner outside the listed areas is on no display; dpiPercent() then answers 100.
        return -1;
    }
    // at() throws for an index outside the list, so a display that was not checked beforehand
    // fails the test.
    wxRect clientArea(int display) override { return displays_.at(display).area; }
    int dpiPercent(const wxWindow& window) override
    {
        const int d = displayOf(window);
        return d < 0 ? 100 : displays_[d].dpi;
    }
    std::optional<wxRect> normalRect(const wxTopLevelWindow&) override { return normal; }

    // Set by a test to play the normal rectangle of a maximized window; empty means that it is
    // unknown.
    std::optional<wxRect> normal;

private:
    std::vector<Display> displays_;
    // Declared after the list, so the displays are filled in before this provider is installed and
    // outlive the scope that installed it.
    DisplayProviderHook::Scope installed_;
};

struct FrameScope
{
    FrameScope() : frame(new wxFrame(nullptr, wxID_ANY, "geometry")) {}
    ~FrameScope()
    {
        // Destroy() on a frame only schedules the deletion. The idle pass carries it out, so the
        // frame is really gone when the scope ends.
        frame->Destroy();
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    }
    wxFrame* frame;
};

TEST(GeometrySetting, SavesAndRestoresAFrame)
{
    FakeDisplays displays({{wxRect(0, 0, 1280, 1000), 100}, {wxRect(1280, 0, 1280, 1000), 150}});
    // Declared after the displays, so the frame goes first and the fake ones still answer while it
    // is destroyed.
    FrameScope scope;
    wxFrame* frame = scope.frame;
    frame->SetSize(100, 80, 800, 600);
    auto setting = GeometrySetting("editor/geometry", frame);
    EXPECT_EQ(setting->current().toString(), String("100,80,800,600,0,0,0,-1,100"));

    // An empty text is refused. "10,20" is accepted but, lacking a size, changes nothing, not even
    // the position. On the second display 400 x 300 grows to 600 x 450. With display 5 gone, x =
    // 1300 lies outside display 0, so the frame lands in its corner.
    struct Case
    {
        const char* text;
        bool answer;
        wxRect expected;
    } cases[] = {
        {"", false, wxRect(100, 80, 800, 600)},
        {"10,20", true, wxRect(100, 80, 800, 600)},
        {"40,50,320,240", true, wxRect(40, 50, 320, 240)},
        {"100,80,800,600,0,0,0,-1,100", true, wxRect(100, 80, 800, 600)},
        // The second display is at 150 %: the size follows, the position
        // moves into that display.
        {"1300,10,400,300,1,0,0,-1,100", true, wxRect(1300, 10, 600, 450)},
        // A display that is gone: the one the frame is on now.
        {"1300,10,400,300,5,0,0,-1,100", true, wxRect(0, 0, 400, 300)},
        {"0,0,3000,2000,0,0,0,-1,100", true, wxRect(0, 0, 1280, 1000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Puts the frame back on the first display, since some rows expect an untouched rectangle
        // and one falls back to the display it is on now.
        frame->SetSize(100, 80, 800, 600);
        EXPECT_EQ(applyGeometry(frame, String(c.text)), c.answer);
        EXPECT_EQ(frame->GetRect(), c.expected);
    }

    korr::MemorySettings settings;
    frame->SetSize(60, 70, 500, 400);
    saveGeometry(*frame, settings, "dialog/geometry");
    // A different rectangle in between, so the final check can pass only if the restore moved the
    // frame.
    frame->SetSize(0, 0, 100, 100);
    restoreGeometry(*frame, settings, "dialog/geometry");
    EXPECT_EQ(frame->GetRect(), wxRect(60, 70, 500, 400));
}

TEST(GeometrySetting, ACentredDialogFollowsItsParentToAnotherDisplay)
{
    FakeDisplays displays({{wxRect(0, 0, 1280, 1000), 100}, {wxRect(1280, 0, 1280, 1000), 100}});
    FrameScope scope;
    scope.frame->SetSize(1400, 100, 600, 500);
    // Its centre, 1700,350, is the frame's centre too, which is what makes it count as centred. It
    // is the frame's child and is destroyed with it.
    auto* dialog =
        new wxDialog(scope.frame, wxID_ANY, "dialog", wxPoint(1500, 200), wxSize(400, 300));
    EXPECT_EQ(dialog->GetScreenRect(), wxRect(1500, 200, 400, 300));
    // Saved beside its parent on the first display, 200 x 100 bigger.
    EXPECT_TRUE(applyGeometry(dialog, "50,60,600,400,0,0,0,0,100"));
    // 600 x 400 around the centre 1700,350 starts at 1400,150; the saved 50,60 plays no part.
    EXPECT_EQ(dialog->GetRect(), wxRect(1400, 150, 600, 400));

    // Not centred: it keeps its place on the parent's display.
    dialog->SetSize(1300, 20, 400, 300);
    EXPECT_TRUE(applyGeometry(dialog, "50,60,600,400,0,0,0,0,100"));
    // The top-left corner stays where the dialog was and the saved size is applied.
    EXPECT_EQ(dialog->GetRect(), wxRect(1300, 20, 600, 400));
}

// A frame that reports itself maximized when told and records the calls
// that maximize it (a display without a window manager maximizes nothing).
struct MaximizingFrame : wxFrame
{
    MaximizingFrame() : wxFrame(nullptr, wxID_ANY, "maximizing") {}
    bool IsMaximized() const override { return reportMaximized; }
    void Maximize(bool maximize) override { calls.push_back(maximize); }
    // Set by the test alone: Maximize() records its argument and leaves this unchanged.
    bool reportMaximized = false;
    std::vector<bool> calls;
};

TEST(GeometrySetting, AMaximizedFrameWritesItsNormalRectangleAndIsMaximizedAgain)
{
    FakeDisplays displays({{wxRect(0, 0, 1280, 1000), 100}});
    auto* frame = new MaximizingFrame;
    frame->SetSize(0, 0, 1280, 1000);
    frame->reportMaximized = true;
    displays.normal = wxRect(30, 40, 500, 400);
    EXPECT_EQ(geometryText(frame), String("30,40,500,400,0,0,1,-1,100"));
    // Without a normal rectangle the text still says maximized but holds no usable size.
    displays.normal.reset();
    EXPECT_EQ(geometryText(frame), String("0,0,-1,-1,0,0,1,-1,100"));

    frame->reportMaximized = false;
    EXPECT_TRUE(applyGeometry(frame, "30,40,500,400,0,0,1,-1,100"));
    EXPECT_EQ(frame->GetRect(), wxRect(30, 40, 500, 400));
    // The normal rectangle is set and Maximize(true) is called once on top of it, so un-maximizing
    // has a size to return to.
    EXPECT_EQ(frame->calls, std::vector<bool>{true});
    EXPECT_TRUE(applyGeometry(frame, "30,40,500,400,0,1,0,-1,100"));
    EXPECT_EQ(frame->calls, std::vector<bool>{true}) << "an iconized one opens normally";
    // This frame is not held by a FrameScope, so the test runs the pending deletion itself, with
    // the displays still installed.
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
}

TEST(GeometrySetting, ADeadWindowReadsNullAndTheArchiveCarriesTheText)
{
    FakeDisplays displays({{wxRect(0, 0, 1280, 1000), 100}});
    // Declared outside the inner block so that it outlives the frame it describes.
    std::shared_ptr<korr::SettingsPropertyLambda> setting;
    std::stringstream stream;
    {
        FrameScope scope;
        scope.frame->SetSize(20, 30, 400, 300);
        setting = GeometrySetting(scope.frame, "x/geometry");
        korr::Archive out(static_cast<std::ostream&>(stream), korr::ArchiveWrite);
        transferGeometry(out, scope.frame);
    }
    EXPECT_TRUE(setting->current().isNull());
    // Applying to a window that is gone must do nothing; the test passes here by getting through
    // the call.
    setting->apply(korr::Variant("1,1,100,100"));

    FrameScope scope;
    scope.frame->SetSize(0, 0, 100, 100);
    stream.seekg(0);
    korr::Archive in(static_cast<std::istream&>(stream), korr::ArchiveRead);
    // The same function as for writing: the archive's mode decides the direction.
    transferGeometry(in, scope.frame);
    EXPECT_EQ(scope.frame->GetRect(), wxRect(20, 30, 400, 300));
}

} // namespace
