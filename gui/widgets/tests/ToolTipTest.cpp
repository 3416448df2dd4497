#include "gui/widgets/ToolTip.h"
#include "gui/widgets/ToolTipService.h"

#include "core/runtime/settings/Settings.h"
#include "core/runtime/threads/MainThreadQueue.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/SystemColours.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/widgets/App.h"
#include "gui/widgets/HtmlPage.h"
#include "gui/widgets/HtmlView.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/FilterApp.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "platform/clock/Clock.h"
#include "platform/registry/Registry.h"
#include "platform/tooltips/NativeToolTips.h"
#include "testing/KeyEvents.h"
#include "testing/TestSupport.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/settings.h>

using namespace korr;
using namespace korr::gui::wx;

TEST(ToolTipPage, PlainTextIsEscapedAndBrokenIntoLinesHtmlStaysAsItIs)
{
    struct Case
    {
        const char* text;
        const char* body;
    };
    const Case cases[] = {
        {"", "<p></p>"},
        {"Engine speed", "<p>Engine speed</p>"},
        {"a < b & c > d", "<p>a &lt; b &amp; c &gt; d</p>"},
        {"first\nsecond\n", "<p>first<br/>second<br/></p>"},
        {"<b>not bold</b>", "<p>&lt;b&gt;not bold&lt;/b&gt;</p>"},
        {"<!--html--><b>bold</b>\nx", "<!--html--><b>bold</b>\nx"},
        {" <!--html-->x", "<p> &lt;!--html--&gt;x</p>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(toolTipBody(c.text), c.body);
        EXPECT_EQ(ToolTip::isHtmlText(c.text), String(c.text).StartsWith("<!--html-->"));
    }
}

TEST(HtmlPage, ColoursOfTheSystemAroundTheBody)
{
    HtmlPage page;
    page.background = SmartColour(ColourRgba{255, 255, 255, 255});
    page.text = SmartColour(ColourRgba{0, 0, 0, 255});
    page.link = SmartColour(ColourRgba{0x12, 0xAB, 0x0F, 255});
    page.addParagraph("one");
    page.addParagraph("<b>two</b>");
    EXPECT_EQ(page.html(), "<html><body bgcolor=\"#FFFFFF\" text=\"#000000\" link=\"#12AB0F\">\n"
                           "<p>one</p><p><b>two</b></p>\n</body>\n</html>\n");

    const HtmlPage fresh;
    EXPECT_TRUE(fresh.body.empty());
    EXPECT_EQ(toColour(fresh.background), systemColour(wxSYS_COLOUR_WINDOW));
    EXPECT_EQ(toColour(fresh.text), systemColour(wxSYS_COLOUR_WINDOWTEXT));
    EXPECT_EQ(toColour(fresh.link), systemColour(wxSYS_COLOUR_HIGHLIGHT));
    // The tooltip's page is such a page around its body.
    EXPECT_TRUE(toolTipPage("a<b").EndsWith("\n<p>a&lt;b</p>\n</body>\n</html>\n"));
}

TEST(ToolTipBestSize, TriesWiderPagesUntilTheHeightFits)
{
    struct Case
    {
        int dpi;
        std::map<int, int> heightAtWidth;
        std::vector<int> widthsTried;
        wxSize best;
    };
    const Case cases[] = {
        // Fits at once.
        {100, {{200, 120}}, {200}, {190, 120}},
        // Fits at 400 (exactly the limit).
        {100, {{200, 900}, {300, 500}, {400, 400}}, {200, 300, 400}, {390, 400}},
        // Never fits: the size at 500 stands.
        {100, {{200, 990}, {300, 800}, {400, 700}, {500, 600}}, {200, 300, 400, 500}, {490, 600}},
        // 150 %: the limit is 600.
        {150, {{200, 700}, {300, 600}}, {200, 300}, {290, 600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        std::vector<int> tried;
        const wxSize best = toolTipBestSize(c.dpi, [&](int width) {
            tried.push_back(width);
            const auto it = c.heightAtWidth.find(width);
            return wxSize(width - 10, it == c.heightAtWidth.end() ? 10000 : it->second);
        });
        EXPECT_EQ(tried, c.widthsTried);
        EXPECT_EQ(best, c.best);
    }
}

TEST(ToolTipSizeForWidth, NarrowerOfWidthAndLinePlusPaddingOrOneLineWithoutContent)
{
    struct Case
    {
        const char* what;
        int dpi;
        int width;
        ToolTipContent content;
        wxSize size;
    };
    const Case cases[] = {
        {"short line", 100, 200, {true, 200, 80, 30}, {90, 40}},
        {"wrapped lines", 100, 200, {true, 200, 900, 60}, {210, 70}},
        {"scaled padding", 150, 200, {true, 300, 80, 30}, {94, 44}},
        {"no content", 100, 300, {}, {300, 21}},
        {"no content, scaled", 150, 300, {}, {450, 21}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(toolTipSizeForWidth(c.dpi, c.width, c.content, 13), c.size);
    }
}

TEST(ToolTipPlacement, Rules)
{
    struct Case
    {
        const char* what;
        wxRect window;
        wxPoint mouse;
        wxSize best;
        int dpi;
        wxRect tip;
        wxRect workArea{0, 0, 1280, 1024};
    };
    // A second display below the first one.
    const wxRect lower(0, 1024, 1280, 1024);
    const Case cases[] = {
        {"tall window: below the pointer",
         {0, 100, 400, 300},
         {50, 150},
         {150, 60},
         100,
         {50, 174, 150, 60}},
        {"at 150 %", {0, 100, 400, 300}, {50, 150}, {150, 60}, 150, {50, 186, 150, 60}},
        {"pushed left inside the right edge",
         {900, 100, 380, 300},
         {1250, 150},
         {150, 60},
         100,
         {1129, 174, 150, 60}},
        {"wider than the work area: at its left edge",
         {0, 100, 400, 300},
         {50, 150},
         {1400, 60},
         100,
         {0, 174, 1400, 60}},
        {"at least 64 wide", {0, 100, 400, 300}, {50, 150}, {30, 20}, 100, {50, 174, 64, 20}},
        {"at least 64 wide, scaled",
         {0, 100, 400, 300},
         {50, 150},
         {30, 20},
         150,
         {50, 186, 96, 20}},
        {"short window, more room below: over its last row",
         {10, 500, 100, 20},
         {20, 505},
         {150, 60},
         100,
         {20, 519, 150, 60}},
        {"short window, more room above: just above it",
         {10, 900, 100, 20},
         {20, 905},
         {150, 60},
         100,
         {20, 840, 150, 60}},
        {"no taller than the larger room",
         {10, 900, 100, 20},
         {20, 905},
         {150, 2000},
         100,
         {20, 0, 150, 900}},
        {"a window of one line plus 18 is short",
         {10, 400, 100, 31},
         {20, 405},
         {150, 60},
         100,
         {20, 430, 150, 60}},
        {"one pixel taller is tall",
         {10, 400, 100, 32},
         {20, 405},
         {150, 60},
         100,
         {20, 429, 150, 60}},
        {"near the top of a lower display: below, on that display",
         {10, 1040, 100, 20},
         {20, 1045},
         {150, 60},
         100,
         {20, 1059, 150, 60},
         lower},
        {"on a lower display: no taller than the room there",
         {10, 1040, 100, 20},
         {20, 1045},
         {150, 2000},
         100,
         {20, 1059, 150, 989},
         lower},
        {"near the bottom of a lower display: above",
         {10, 2000, 100, 20},
         {20, 2005},
         {150, 60},
         100,
         {20, 1940, 150, 60},
         lower},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ToolTipPlacementInput in;
        in.window = c.window;
        in.mouse = c.mouse;
        in.best = c.best;
        in.workArea = c.workArea;
        in.dpiPercent = c.dpi;
        in.charHeight = 13;
        EXPECT_EQ(toolTipPlacement(in), c.tip);
    }
}

namespace {

// Each picture at 100 % and 150 %, in the light and the dark theme.
constexpr std::pair<int, int> kScalesAndThemes[] = {{100, 0}, {100, 1}, {150, 0}, {150, 1}};

// frame ("frame tip") > panel ("panel tip") > inner (none);
// frame > bare (none) > bareChild (none);
// dialog (none, a top-level child of the frame) > dialogChild (none).
struct TipWindows : ::testing::Test
{
    korr::platform::PinnedTick pinnedTick;
    TipWindows()
        : frame(new wxFrame(nullptr, wxID_ANY, "tips", wxPoint(50, 50), wxSize(400, 300))),
          panel(new wxPanel(frame, wxID_ANY, wxPoint(0, 0), wxSize(200, 200))),
          inner(new wxWindow(panel, wxID_ANY, wxPoint(10, 10), wxSize(100, 100))),
          bare(new wxPanel(frame, wxID_ANY, wxPoint(200, 0), wxSize(200, 200))),
          bareChild(new wxWindow(bare, wxID_ANY)), dialog(new wxDialog(frame, wxID_ANY, "dialog")),
          dialogChild(new wxWindow(dialog, wxID_ANY))
    {
        frame->SetToolTip("frame tip");
        panel->SetToolTip("panel <tip>");
        frame->Show();
        pinnedTick.set(now);
    }
    ~TipWindows() override
    {
        pinnedTick.release();
        service.hide();
        dialog->Destroy();
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }
    void at(double seconds)
    {
        now = start + static_cast<std::uint32_t>(seconds * 1000);
        pinnedTick.set(now);
        service.onTick();
    }
    // Pointer motion over `window` at `point`; the clock starts there.
    void move(wxWindow* window, wxPoint point = wxPoint(5, 5))
    {
        wxMouseEvent motion(wxEVT_MOTION);
        motion.SetEventObject(window);
        motion.SetPosition(point);
        start = now;
        EXPECT_EQ(service.filterEvent(motion), -1);
    }
    bool shown() const { return service.toolTip() && service.toolTip()->IsShown(); }

    std::uint32_t now = 500000;
    std::uint32_t start = 500000;
    ToolTipService service;
    wxFrame* frame;
    wxPanel* panel;
    wxWindow* inner;
    wxPanel* bare;
    wxWindow* bareChild;
    wxDialog* dialog;
    wxWindow* dialogChild;
};

} // namespace

TEST_F(TipWindows, TheSearchGoesUpToTheFirstTopLevelWindowAndNoFurther)
{
    struct Case
    {
        const char* what;
        wxWindow* from;
        wxWindow* found;
    };
    const Case cases[] = {
        {"own text", panel, panel},
        {"the panel's text for a child without one", inner, panel},
        {"up to and including the top-level window", bareChild, frame},
        {"never beyond the dialog", dialogChild, nullptr},
        {"the dialog itself", dialog, nullptr},
        {"no window", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ToolTipService::findTipWindow(c.from), c.found);
    }
}

TEST_F(TipWindows, ShowsAfterTheDelayForTheDurationThenHides)
{
    move(inner, wxPoint(7, 8));
    EXPECT_EQ(service.trackedWindow(), inner);
    EXPECT_EQ(service.mousePosition(), inner->ClientToScreen(wxPoint(7, 8)));
    at(0.4);
    EXPECT_FALSE(shown());
    at(0.6);
    ASSERT_TRUE(shown());
    EXPECT_TRUE(service.isShownFor(panel));
    EXPECT_EQ(service.toolTip()->text(), "panel <tip>");
    EXPECT_EQ(service.toolTip()->GetPosition().y, service.mousePosition().y + 24);
    EXPECT_EQ(service.toolTip()->GetSize(), service.toolTip()->bestSize());

    // The text changes while the tip shows: the next tick takes it.
    panel->SetToolTip("changed");
    at(1.0);
    EXPECT_EQ(service.toolTip()->text(), "changed");

    at(5.6);
    EXPECT_FALSE(shown());
    // Hiding keeps the window for the next tip.
    EXPECT_NE(service.toolTip(), nullptr);
}

TEST_F(TipWindows, WithDurationZeroNoTipEverShows)
{
    service.setDuration(0);
    move(panel);
    for (double t : {0.4, 0.5, 0.6, 1.0, 10.0}) {
        at(t);
        EXPECT_FALSE(shown()) << t;
    }
}

TEST_F(TipWindows, EscapeAnotherWindowOrOneWithoutTextHideTheTip)
{
    const auto showOverPanel = [&] {
        move(panel);
        at(0.6);
        ASSERT_TRUE(shown());
    };
    for (wxEventType type : {wxEVT_KEY_DOWN, wxEVT_CHAR}) {
        showOverPanel();
        wxKeyEvent other = korr::testing::keyEvent(type);
        other.m_keyCode = 'A';
        EXPECT_EQ(service.filterEvent(other), -1);
        EXPECT_TRUE(shown());
        wxKeyEvent escape = korr::testing::keyEvent(type);
        escape.m_keyCode = WXK_ESCAPE;
        EXPECT_EQ(service.filterEvent(escape), -1);
        EXPECT_FALSE(shown());
    }

    showOverPanel();
    move(bareChild);
    EXPECT_FALSE(shown());

    move(dialogChild);
    at(0.6);
    EXPECT_FALSE(shown());

    // Leaving forgets the window.
    wxMouseEvent leave(wxEVT_LEAVE_WINDOW);
    leave.SetEventObject(dialogChild);
    service.filterEvent(leave);
    EXPECT_EQ(service.trackedWindow(), nullptr);
}

// The tip goes with the pointer at once, whether it shows for the window
// left or for a parent of it; the next window's tip waits for the delay.
TEST_F(TipWindows, LeavingTheWindowHidesItsTipAtOnce)
{
    struct Case
    {
        const char* what;
        wxWindow* over;
        wxWindow* shownFor;
    };
    const Case cases[] = {
        {"a window with its own text", panel, panel},
        {"a child shown its parent's text", inner, panel},
        {"a child of the frame shown the frame's text", bareChild, frame},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        now += 10000;
        pinnedTick.set(now);
        move(c.over);
        at(0.6);
        ASSERT_TRUE(service.isShownFor(c.shownFor));
        wxMouseEvent leave(wxEVT_LEAVE_WINDOW);
        leave.SetEventObject(c.over);
        EXPECT_EQ(service.filterEvent(leave), -1);
        EXPECT_FALSE(shown());
        EXPECT_EQ(service.trackedWindow(), nullptr);
        // Nothing comes back while the pointer is over no window.
        at(1.0);
        EXPECT_FALSE(shown());
    }
}

// Only the toolkit's tip shows: GTK's own tips of the window under the
// pointer and of its parents go off, also after a window is given its text
// again while the pointer rests on it.
TEST_F(TipWindows, GtksOwnTipsGoOffUnderThePointer)
{
    const auto native = [](wxWindow* window) {
        return platform::hasNativeToolTip(window->GetConnectWidget()) ||
               platform::hasNativeToolTip(window->GetHandle());
    };
    ASSERT_TRUE(native(panel)) << "GTK has the panel's text";
    ASSERT_TRUE(native(frame));
    move(inner);
    EXPECT_FALSE(native(panel));
    EXPECT_FALSE(native(frame));
    EXPECT_EQ(panel->GetToolTipText(), "panel <tip>") << "the text stays for the toolkit's tip";

    panel->SetToolTip("panel again");
    ASSERT_TRUE(native(panel));
    at(0.1);
    EXPECT_FALSE(native(panel));
    at(0.6);
    ASSERT_TRUE(shown());
    EXPECT_EQ(service.toolTip()->text(), "panel again");
    // The tip lets the mouse through to the window it is shown for.
    EXPECT_TRUE(service.toolTip()->passesInput());
}

TEST_F(TipWindows, APressHidesTheTipUntilThePointerGoesOverAnotherWindow)
{
    const auto press = [&](wxWindow* window, wxEventType type) {
        wxMouseEvent event(type);
        event.SetEventObject(window);
        event.SetPosition(wxPoint(5, 5));
        EXPECT_EQ(service.filterEvent(event), -1);
    };
    for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_RIGHT_DOWN, wxEVT_LEFT_DCLICK}) {
        move(bare);
        move(inner);
        at(0.6);
        ASSERT_TRUE(shown());
        press(inner, type);
        EXPECT_FALSE(shown());
        // Neither the next ticks nor a rest after motion over the same
        // window bring it back.
        at(0.65);
        at(2.0);
        EXPECT_FALSE(shown());
        move(inner);
        at(0.6);
        EXPECT_FALSE(shown());
    }
    // Over another window, and back: tips again.
    move(bareChild);
    at(0.6);
    EXPECT_TRUE(shown());
    move(inner);
    at(0.6);
    EXPECT_TRUE(shown());
    EXPECT_TRUE(service.isShownFor(panel));

    // A press on the tip itself is no press on the window.
    press(service.toolTip()->htmlView(), wxEVT_LEFT_DOWN);
    at(1.0);
    EXPECT_TRUE(shown());
}

TEST_F(TipWindows, ThePointerOverTheTipKeepsItAndTheTrackedWindow)
{
    move(inner);
    at(0.6);
    ASSERT_TRUE(shown());
    ToolTip* tip = service.toolTip();
    for (wxWindow* over : {static_cast<wxWindow*>(tip), static_cast<wxWindow*>(tip->htmlView())})
        for (wxEventType type : {wxEVT_MOTION, wxEVT_ENTER_WINDOW, wxEVT_LEAVE_WINDOW}) {
            wxMouseEvent event(type);
            event.SetEventObject(over);
            EXPECT_EQ(service.filterEvent(event), -1);
            EXPECT_TRUE(shown());
            EXPECT_EQ(service.trackedWindow(), inner);
        }
}

TEST_F(TipWindows, ATipInAnotherTopLevelWindowIsMadeThere)
{
    move(inner);
    at(0.6);
    ASSERT_TRUE(shown());
    EXPECT_EQ(wxGetTopLevelParent(service.toolTip()->GetParent()), frame);

    dialog->SetToolTip("dialog tip");
    dialog->Show();
    now += 1000;
    move(dialogChild);
    at(0.6);
    ASSERT_TRUE(shown());
    EXPECT_EQ(wxGetTopLevelParent(service.toolTip()->GetParent()), dialog);
    EXPECT_EQ(service.toolTip()->text(), "dialog tip");
}

TEST_F(TipWindows, ATipWhoseOwnerDiesWhileItShowsGoesWithIt)
{
    move(inner);
    at(0.6);
    ASSERT_TRUE(shown());
    ASSERT_EQ(service.toolTip()->GetParent(), panel);
    panel->Destroy();
    EXPECT_EQ(service.toolTip(), nullptr);
    EXPECT_EQ(service.trackedWindow(), nullptr);
    at(1.0);
    EXPECT_FALSE(shown());

    // The next tip is a new window.
    move(bareChild);
    at(0.6);
    ASSERT_TRUE(shown());
    EXPECT_EQ(service.toolTip()->text(), "frame tip");
}

// As the program's events come: once a tip shows, its own filter sits in
// front of the service's.
TEST(ToolTipService, EscapeHidesTheTipAndStillReachesItsWindow)
{
    korr::platform::PinnedTick pinnedTick;
    filtertest::ScopedFilterApp app{"tooltip-keys"};
    auto* frame = new wxFrame(nullptr, wxID_ANY, "tips", wxPoint(50, 50), wxSize(300, 200));
    auto* window = new wxWindow(frame, wxID_ANY, wxPoint(0, 0), wxSize(100, 100));
    window->SetToolTip("tip");
    frame->Show();
    std::uint32_t now = 700000;
    {
        ToolTipService service;
        service.install();
        for (int key : {int(WXK_ESCAPE), int(WXK_CANCEL)}) {
            SCOPED_TRACE(key);
            pinnedTick.set(now);
            wxMouseEvent motion(wxEVT_MOTION);
            motion.SetEventObject(window);
            EXPECT_EQ(app->FilterEvent(motion), -1);
            now += 600;
            pinnedTick.set(now);
            service.onTick();
            ASSERT_TRUE(service.toolTip() && service.toolTip()->IsShown());

            wxKeyEvent down = korr::testing::keyEvent(wxEVT_KEY_DOWN);
            down.m_keyCode = key;
            down.SetEventObject(window);
            EXPECT_EQ(app->FilterEvent(down), -1);
            EXPECT_FALSE(service.toolTip()->IsShown());
            now += 1000;
        }
        service.uninstall();
    }
    pinnedTick.release();
    frame->Destroy();
    wxTheApp->ProcessIdle();
}

TEST(ToolTip, WindowTextAndSize)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "owner");
    frame->SetToolTip("one\ntwo");
    auto* tip = new ToolTip(frame);
    EXPECT_EQ(tip->GetWindowStyleFlag() & ToolTip::kStyle, ToolTip::kStyle);
    EXPECT_EQ(tip->opacity(), 238);
    EXPECT_EQ(tip->htmlView()->GetName(), "htmlWindow");
    EXPECT_EQ(tip->htmlView()->GetBackgroundColour(), systemColour(wxSYS_COLOUR_WINDOW));
    EXPECT_FALSE(tip->htmlView()->HasScrollbar(wxVERTICAL));

    EXPECT_TRUE(tip->refreshText(frame));
    EXPECT_EQ(tip->text(), "one\ntwo");
    const wxSize twoLines = tip->bestSize();
    EXPECT_FALSE(tip->refreshText(frame));
    EXPECT_EQ(tip->currentText(), "one\ntwo");
    EXPECT_EQ(tip->bestSize(), twoLines);

    // A long text grows wider before it grows taller than 400.
    String words;
    for (int i = 0; i < 200; ++i)
        words += "word ";
    tip->setText(words);
    const wxSize wide = tip->bestSize();
    EXPECT_GT(wide.x, 210);
    EXPECT_LE(wide.y, 400);

    // Characters outside ASCII go as references the view reads back.
    const String units = String::fromUtf8("Drehzahl \xC3\xBC \xC2\xB0"
                                          "C \xE2\x82\xAC \xCE\xB8 \xF0\x9F\x94\xA7");
    tip->setText(units);
    EXPECT_EQ(String(tip->htmlView()->ToText().Strip(wxString::both)), units);

    tip->setText("one\ntwo");
    EXPECT_GT(twoLines.x, 10);
    EXPECT_GT(twoLines.y, 0);
    tip->setText("one\ntwo\nthree\nfour");
    EXPECT_GT(tip->bestSize().y, twoLines.y);
    frame->Destroy();
    wxTheApp->ProcessIdle();
}

namespace {

class NoSettings : public ISettings
{
public:
    bool setValue(const String&, const Variant&) override { return false; }
    Variant value(const String&, const Variant& defaultValue) const override
    {
        return defaultValue;
    }
    void remove(const String&) override {}
};

class FilterApp : public App
{
public:
    ISettings& settings() override { return settings_; }
    String helpIndexPath() const override { return String(); }

private:
    NoSettings settings_;
};

} // namespace

TEST(ToolTipService, InstalledItFollowsThePointerThroughTheApplicationFilter)
{
    const auto folder = std::filesystem::temp_directory_path() /
                        ("korr-tooltip-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::optional<platform::RegistryFolderScope> registry(std::in_place, folder.string());
    wxAppConsole* previous = wxAppConsole::GetInstance();
    auto* app = new FilterApp;
    wxAppConsole::SetInstance(previous);

    auto* frame = new wxFrame(nullptr, wxID_ANY, "tips");
    auto* window = new wxWindow(frame, wxID_ANY);
    {
        ToolTipService service;
        service.install();
        service.install();
        wxMouseEvent motion(wxEVT_MOTION);
        motion.SetEventObject(window);
        EXPECT_EQ(app->FilterEvent(motion), -1);
        EXPECT_EQ(service.trackedWindow(), window);

        service.uninstall();
        motion.SetEventObject(frame);
        app->FilterEvent(motion);
        EXPECT_EQ(service.trackedWindow(), window);
    }
    EXPECT_EQ(&ToolTipService::instance(), &ToolTipService::instance());
    EXPECT_EQ(ToolTipService::instance().showDelay, 0.5);
    EXPECT_EQ(ToolTipService::instance().duration, 5.0);

    frame->Destroy();
    wxTheApp->ProcessIdle();
    delete app;
    wxAppConsole::SetInstance(previous);
    registry.reset();
    std::filesystem::remove_all(folder);
    MainThreadQueue::instance().open();
}

TEST_F(TipWindows, ScreenshotsOfATipInBothThemes)
{
    wxInitAllImageHandlers();
    panel->SetToolTip("Engine speed\nrpm");
    for (const auto& [percent, mode] : kScalesAndThemes) {
        // At 150 % the pictures' names end in "-150".
        const std::string look =
            std::string(mode ? "dark" : "light") + (percent == 150 ? "-150" : "");
        korr::testing::DisplayScale scale(percent);
        SCOPED_TRACE(look);
        // The theme as the program applies it; the tip is made in it.
        korr::testing::ThemeScope theme(mode);
        service.hide();
        move(inner);
        at(0.6);
        ASSERT_TRUE(shown());
        ToolTip* tip = service.toolTip();
        bool painted = false;
        tip->htmlView()->Bind(wxEVT_PAINT, [&](wxPaintEvent& e) {
            painted = true;
            e.Skip();
        });
        const wxColour page = systemColour(wxSYS_COLOUR_WINDOW);
        wxImage shot;
        // Some pixel of the text is far from the page colour.
        const auto textShows = [&] {
            for (int y = 0; y < shot.GetHeight(); ++y)
                for (int x = 0; x < shot.GetWidth(); ++x)
                    if (std::abs(shot.GetRed(x, y) - page.Red()) > 120)
                        return true;
            return false;
        };
        // The page colour fills the tip inside its border.
        const auto pageInside = [&] {
            const wxPoint inside(shot.GetWidth() - 4, shot.GetHeight() / 2);
            return korr::testing::nearColour(wxColour(shot.GetRed(inside.x, inside.y),
                                                      shot.GetGreen(inside.x, inside.y),
                                                      shot.GetBlue(inside.x, inside.y)),
                                             page);
        };
        korr::testing::pumpUntil(
            [&] {
                wxTheApp->Yield(true);
                if (!painted)
                    return false;
                shot = captureScreen(tip->GetScreenRect());
                return shot.IsOk() && textShows() && pageInside();
            },
            std::chrono::seconds(10));
        ASSERT_TRUE(shot.IsOk());
        shot.SaveFile(korr::testing::screenshotPath("tooltip-" + look + ".png").string(),
                      wxBITMAP_TYPE_PNG);
        EXPECT_TRUE(textShows());
        EXPECT_TRUE(pageInside());
        EXPECT_EQ(tip->GetSize(), tip->bestSize());
        // The text reads on the page (inside the tip's border).
        const wxColour ink =
            korr::testing::strongestAgainst(shot, wxRect(shot.GetSize()).Deflate(2), page);
        EXPECT_GE(korr::testing::contrastRatio(ink, page), 4.5)
            << ink.GetAsString(wxC2S_HTML_SYNTAX) << " on " << page.GetAsString(wxC2S_HTML_SYNTAX);
        // The text keeps its padding from the tip's edges: nothing but the
        // page in the strips along them (the outermost pixel may be the
        // window's edge).
        const int pad = toolTipPadding(percent);
        const wxRect strips[] = {{1, 1, shot.GetWidth() - 2, pad - 1},
                                 {1, shot.GetHeight() - pad, shot.GetWidth() - 2, pad - 1},
                                 {1, 1, pad - 1, shot.GetHeight() - 2},
                                 {shot.GetWidth() - pad, 1, pad - 1, shot.GetHeight() - 2}};
        for (const wxRect& strip : strips) {
            SCOPED_TRACE(::testing::Message() << strip.x << "," << strip.y);
            const wxColour inkThere = korr::testing::strongestAgainst(shot, strip, page);
            EXPECT_LT(korr::testing::contrastRatio(inkThere, page), 1.5)
                << inkThere.GetAsString(wxC2S_HTML_SYNTAX);
        }
        if (mode)
            EXPECT_TRUE(isDarkTheme());
    }
}
