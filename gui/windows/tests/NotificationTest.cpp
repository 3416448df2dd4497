/*
 * Shows toasts through the process-wide notification controller on real wxWidgets windows and
 * checks their placement, fading, buttons, links, shadow and colours. The fixture gives the
 * controller a main frame, the tests add notifications, and a toast's panel is then reached
 * through the notification that owns it. Layout and window deletion are queued, so a test has to
 * run the pending calls before it looks at their outcome. Because the controller outlives each
 * test, the fixture empties its list and destroys the frame afterwards. The tests at the end do
 * without the fixture: one needs the controller to have no main window, the other only computes
 * colours.
 */
#include "gui/windows/Notification.h"

#include "core/foundation/ui/ColourContrast.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/SystemColours.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/HtmlView.h"
#include "gui/widgets/ImageWidget.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/ShadowDecoratorFrame.h"
#include "gui/windows/tests/WindowTestSupport.h"
#include "platform/clock/Clock.h"
#include "testing/TestSupport.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/settings.h>

using namespace korr;
using namespace korr::gui::wx;

namespace {

NotificationController& controller()
{
    // The same instance serves every test in the program, so a notification left behind by one
    // test would take the lowest place in the next.
    return NotificationController::instance();
}

class NotificationTest : public ::testing::Test
{
protected:
    // Set by the auto-close test to drive the fade by hand; TearDown releases it before the frame
    // goes, so the next test does not start from this one's tick.
    korr::platform::PinnedTick pinnedTick;
    void SetUp() override
    {
        main = new wxFrame(nullptr, wxID_ANY, "main", wxPoint(50, 40), wxSize(900, 700));
        main->Show();
        // Handles what creating and showing the frame has queued before the controller learns of
        // the frame.
        korr::testing::runPendingCalls(1);
        // This throws while a main window is set, and nothing here unsets it explicitly. Each test
        // therefore relies on the controller having forgotten the previous frame once TearDown
        // destroyed it.
        controller().setMainWindow(main);
    }
    void TearDown() override
    {
        // Removing takes every entry of a notification, so a duplicate goes in one step and the
        // list gets shorter each time round until the loop ends.
        while (!controller().notifications().empty())
            controller().remove(controller().notifications().front());
        pinnedTick.release();
        // Destroy only schedules a top-level window for deletion; the frame really goes when
        // pending work runs. The second round picks up whatever the first one queued, so that
        // nothing reaches into the next test.
        main->Destroy();
        korr::testing::runPendingCalls(1);
        korr::testing::runPendingCalls(1);
    }

    // The bottom-right corner of the main window's client area on screen.
    wxPoint corner() const { return main->ClientToScreen(wxPoint(0, 0)) + main->GetClientSize(); }

    static wxRect frameRect(const NotificationPtr& n)
    {
        // In screen coordinates, as the popup is a top-level window, and so directly comparable
        // with corner().
        return wxRect(n->panel->popupFrame()->GetPosition(), n->panel->popupFrame()->GetSize());
    }

    ProgramGraphicsScope graphics;
    wxFrame* main = nullptr;
};

TEST_F(NotificationTest, ASecondMainWindowIsRefused)
{
    EXPECT_TRUE(controller().hasMainWindow());
    // Written as try and catch rather than EXPECT_THROW so that the message can be compared as
    // well as the type.
    try {
        controller().setMainWindow(main);
        // Reached only if the call returned normally, which would mean that the second main window
        // was accepted.
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "NotificationController: main window already set");
    }
}

TEST_F(NotificationTest, ToastsStackUpwardFromTheCornerAndCloseDownward)
{
    for (const int dpi : {96, 144}) {
        SCOPED_TRACE(dpi);
        // Must be declared before the scope that points to it: locals go in reverse order, so the
        // hook lets go before the object is destroyed.
        korr::testing::FixedDpi fixed(dpi);
        const DpiSourceHook::Scope fixedDpi(&fixed);
        // The gap scales with the DPI: 10 pixels at 96 become 10 * 144 / 96 = 15 at 144.
        const int gap = dpi == 96 ? 10 : 15;

        std::vector<NotificationPtr> shown;
        for (const char* text : {"first", "second", "third"})
            shown.push_back(showInformationNotification(text));
        // Lays out at once instead of waiting for the queued update, so the positions below are
        // final.
        controller().relayout();
        const wxPoint c = corner();
        // The expected bottom edge of the next toast, moving upward. With the corner at y = 700, a
        // gap of 10 and toasts 60 high, the first ends at 690 and starts at 630, so the second
        // must end at 620.
        int bottom = c.y - gap;
        for (const auto& n : shown) {
            ASSERT_TRUE(n->panel);
            const wxRect rect = frameRect(n);
            // wxRect::GetRight and GetBottom give the last pixel inside the rectangle, so one is
            // added to get the edge itself.
            EXPECT_EQ(rect.GetRight() + 1, c.x - gap);
            EXPECT_EQ(rect.GetBottom() + 1, bottom);
            bottom = rect.y - gap;
        }

        // Closing the lowest moves the others down at the next re-layout.
        closeNotification(shown[0]);
        // The notification gives up its panel immediately, whereas the remaining toasts keep their
        // places until the pending calls run.
        EXPECT_FALSE(shown[0]->panel);
        korr::testing::runPendingCalls(1);
        EXPECT_EQ(frameRect(shown[1]).GetBottom() + 1, c.y - gap);
        EXPECT_EQ(frameRect(shown[2]).GetBottom() + 1, frameRect(shown[1]).y - gap);
        // The list keeps the order of adding, and that order decides the stacking: the oldest
        // remaining toast is the lowest.
        EXPECT_EQ(controller().notifications(), (std::vector<NotificationPtr>{shown[1], shown[2]}));

        // The round for the next DPI needs an empty list, since its first toast is expected right
        // at the corner.
        closeNotification(shown[1]);
        closeNotification(shown[2]);
        korr::testing::runPendingCalls(1);
    }
}

TEST_F(NotificationTest, ABurstOfSizeEventsGivesOneRelayout)
{
    showInformationNotification("burst");
    korr::testing::runPendingCalls(1);
    // Taken after the pending calls have run, so that the layout caused by showing the toast is
    // not counted with the burst.
    const int before = controller().relayoutCount();
    for (int i = 0; i < 5; ++i) {
        // The events are made by hand and handled synchronously; the frame itself keeps its size.
        // All five arrive before any queued work can run, which is what makes them a burst.
        wxSizeEvent size(wxSize(900 + i, 700), main->GetId());
        size.SetEventObject(main);
        main->ProcessWindowEvent(size);
    }
    // The first event queues an update and the other four find it pending, so the count stays the
    // same until the queue runs and then rises by exactly one.
    EXPECT_TRUE(controller().updatePending());
    EXPECT_EQ(controller().relayoutCount(), before);
    korr::testing::runPendingCalls(1);
    EXPECT_EQ(controller().relayoutCount(), before + 1);
    EXPECT_FALSE(controller().updatePending());
}

TEST_F(NotificationTest, TheLevelChoosesTheIconUnlessOneIsGiven)
{
    // Hides the fixture's member of the same name. It is declared before the scope that points to
    // it, so it is still alive when the hook is released.
    AppGraphics graphics;
    graphics.images.fill();
    const AppGraphicsHook::Scope attached(&graphics);
    EXPECT_EQ(notificationIconName(1), "error.png");
    EXPECT_EQ(notificationIconName(2), "warning.png");
    EXPECT_EQ(notificationIconName(3), "info.png");
    // Level 5 has no icon of its own and falls back to the one for information.
    EXPECT_EQ(notificationIconName(5), "info.png");
    EXPECT_EQ(showWarningNotification("w")->panel->iconName(), "warning.png");
    // An empty icon counts as none given, so the level decides here too.
    EXPECT_EQ(showNotification(5, Icon(), "five")->panel->iconName(), "info.png");
    const NotificationPtr error = showErrorNotification("e");
    EXPECT_EQ(error->level, 1);
    // Each level's image is there: the panel shows it.
    for (const NotificationPtr& n : controller().notifications()) {
        SCOPED_TRACE(n->panel->iconName());
        ASSERT_NE(n->panel->iconWindow(), nullptr);
        EXPECT_TRUE(n->panel->iconWindow()->IsShown());
    }
    EXPECT_EQ(controller().notifications().size(), 3u);
    // The toasts have to go while the local images are still attached. TearDown would come too
    // late, since both locals end with this test body.
    while (!controller().notifications().empty())
        controller().remove(controller().notifications().front());
    korr::testing::runPendingCalls(1);
}

TEST_F(NotificationTest, AutoCloseFadesInWaitsAndFadesOut)
{
    std::uint32_t now = 1000;
    // The tick is set before the toast is shown because the fade-in is measured from that moment:
    // it runs from 1000 to 1300.
    pinnedTick.set(now);
    NotificationPtr n = showInformationNotification("<b>Update Available</b>");
    // Kept as a plain pointer because the panel is still examined after its notification was
    // closed. It may be used until the pending calls at the end have run.
    NotificationPanel* panel = n->panel.get();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->alpha(), 0);
    EXPECT_TRUE(panel->fading() && panel->fadingIn());
    EXPECT_TRUE(panel->timerRunning());

    // Moves the clock and then delivers the timer tick by hand, so the results depend on the given
    // times and not on how fast the test runs.
    const auto at = [&](std::uint32_t t) {
        now = t;
        pinnedTick.set(now);
        panel->onTimer();
    };
    // Halfway through the 300 ms fade: 150 * 248 / 300 = 124.
    at(1150);
    EXPECT_EQ(panel->alpha(), 124);
    EXPECT_EQ(panel->currentAlpha(), 124);
    at(1300);
    EXPECT_EQ(panel->alpha(), 248);
    EXPECT_FALSE(panel->fading());
    // Without an auto-close time there is nothing left to wait for, so the timer stops once the
    // fade-in is complete.
    EXPECT_FALSE(panel->timerRunning());

    // Counted from the current tick, 1300, so the waiting time is up at 6300. The stopped timer
    // has to be started again for this.
    setNotificationAutoClose(n, 5000);
    EXPECT_TRUE(panel->timerRunning());
    at(3000);
    // Exactly 5000 ms have passed and the toast still stays; the fade-out begins only with the
    // first tick beyond that, at 6301.
    at(6300);
    EXPECT_FALSE(panel->fading());
    EXPECT_EQ(panel->currentAlpha(), 248);
    at(6301);
    EXPECT_TRUE(panel->fading());
    EXPECT_FALSE(panel->fadingIn());
    at(6451);
    EXPECT_EQ(panel->alpha(), 124);
    // The fade-out began at 6301, so its 300 ms end here. The panel stops its timer, hides its
    // frame and leaves the controller's list in this same tick.
    at(6601);
    EXPECT_EQ(panel->alpha(), 0);
    EXPECT_FALSE(panel->timerRunning());
    EXPECT_FALSE(panel->popupFrame()->IsShown());
    EXPECT_EQ(panel->currentAlpha(), 0);
    // The closed notification leaves the list, and its frame goes.
    EXPECT_EQ(controller().find(n->id), nullptr);
    korr::testing::runPendingCalls(1);
    EXPECT_FALSE(n->panel);
}

TEST_F(NotificationTest, TheFadeFollowsItsFormula)
{
    struct Case
    {
        std::uint64_t t;
        bool in;
        int alpha;
    };
    // Fading in gives t * 248 / 300 rounded down: 30 gives 24.8 and so 24, 299 gives 247.1 and so
    // 247. Past the end, as with 5000, the alpha stays at 248. Fading out runs the other way, from
    // 248 to 0.
    for (const Case& c :
         {Case{0, true, 0}, Case{30, true, 24}, Case{299, true, 247}, Case{300, true, 248},
          Case{5000, true, 248}, Case{0, false, 248}, Case{150, false, 124}, Case{300, false, 0}})
        EXPECT_EQ(NotificationPanel::fadeAlpha(c.t, 300, 248, c.in), c.alpha)
            << c.t << (c.in ? " in" : " out");
}

TEST_F(NotificationTest, ButtonsRunTheirActionsADismissingOneClosesFirst)
{
    std::vector<std::string> seen;
    // Declared before the buttons because their actions capture it by reference. It is still null
    // when they are made and is assigned before the first click.
    NotificationPtr n;
    // Each action records the state it finds when it runs, which reveals whether the toast was
    // closed before or after it. The last value of a button tells whether it dismisses the toast.
    std::vector<NotificationButton> buttons{
        {"Later", "Remind me later", [&] { seen.push_back(n->panel ? "later open" : "later"); },
         false},
        {"Install", "Install now",
         [&] { seen.push_back(controller().find(n->id) ? "install open" : "install closed"); },
         true}};
    n = showInformationNotification("update", buttons);
    NotificationPanel* panel = n->panel.get();
    ASSERT_EQ(panel->buttons().size(), 2u);
    EXPECT_EQ(panel->buttons()[0]->GetLabel(), "Later");
    EXPECT_EQ(panel->buttons()[0]->GetToolTipText(), "Remind me later");
    // Right-aligned: the first button left of the second.
    EXPECT_LT(panel->buttons()[0]->GetPosition().x, panel->buttons()[1]->GetPosition().x);

    // The event is handled before ProcessWindowEvent returns, so the recorded actions can be
    // checked right after a click.
    const auto click = [](Button* button) {
        wxCommandEvent event(wxEVT_BUTTON, button->GetId());
        event.SetEventObject(button);
        button->ProcessWindowEvent(event);
    };
    click(panel->buttons()[0]);
    EXPECT_EQ(seen, std::vector<std::string>{"later open"});
    EXPECT_TRUE(controller().find(n->id));
    click(panel->buttons()[1]);
    EXPECT_EQ(seen, (std::vector<std::string>{"later open", "install closed"}));
    EXPECT_FALSE(n->panel);
    // The toast was dismissed but its panel lives on to fade out. The notification no longer
    // refers to it, hence the pointer taken earlier.
    EXPECT_TRUE(panel->fading());
    EXPECT_FALSE(panel->fadingIn());
}

TEST_F(NotificationTest, ClosingByIdAndByTheCloseButton)
{
    NotificationPtr n = showInformationNotification("by id");
    // An unknown id is ignored: no exception, and the list stays as it was.
    closeNotificationById("no such id");
    EXPECT_EQ(controller().notifications().size(), 1u);
    // The id may be changed after adding, because the lookup compares the notification's present
    // id.
    n->id = "update-toast";
    closeNotificationById("update-toast");
    EXPECT_TRUE(controller().notifications().empty());

    NotificationPtr other = showInformationNotification("close box");
    NotificationPanel* panel = other->panel.get();
    wxCommandEvent event(wxEVT_BUTTON, panel->closeButton()->GetId());
    event.SetEventObject(panel->closeButton());
    panel->closeButton()->ProcessWindowEvent(event);
    EXPECT_TRUE(controller().notifications().empty());
    // Added again after closing, it gets a new toast.
    controller().add(other);
    EXPECT_TRUE(other->panel);
    EXPECT_NE(other->panel.get(), panel);
}

TEST_F(NotificationTest, LinksReachTheCallbackAndTextsAreEscaped)
{
    EXPECT_EQ(notificationText("<script>&\"x\""), String("&lt;script&gt;&amp;&quot;x&quot;"));
    // Built by hand rather than with a show function so that the link callback is in place before
    // add creates the panel.
    auto n = std::make_shared<Notification>();
    // The message itself is taken as HTML and its link works; text that must appear literally goes
    // through notificationText first.
    n->message = "See <a href=\"https://example.invalid/notes\">notes</a>";
    String target;
    n->linkCallback = [&](const String& link) { target = link; };
    controller().add(n);
    wxHtmlLinkInfo info("https://example.invalid/notes");
    wxHtmlLinkEvent event(n->panel->htmlView()->GetId(), info);
    event.SetEventObject(n->panel->htmlView());
    n->panel->htmlView()->ProcessWindowEvent(event);
    EXPECT_EQ(target, String("https://example.invalid/notes"));
    EXPECT_EQ(n->panel->htmlView()->GetName(), "htmlWindow");
    EXPECT_EQ(n->panel->popupFrame()->GetName(), "NotificationPanel");
    EXPECT_FALSE(n->panel->popupFrame()->paintMenuSeparator());
}

TEST_F(NotificationTest, TheShadowFollowsItsFrame)
{
    NotificationPtr n = showInformationNotification("shadow");
    ShadowDecoratorFrame* shadow = n->panel->shadow();
    ASSERT_TRUE(shadow);
    EXPECT_EQ(shadow->shadowSize(), 16);
    EXPECT_EQ(shadow->constantAlpha(), 127);
    EXPECT_EQ(shadow->GetName(), "frame");
    wxFrame* frame = n->panel->popupFrame();
    // followParent is called directly after the move, so the check does not depend on when the
    // window system reports the new position.
    frame->Move(200, 150);
    shadow->followParent();
    const wxRect parent = frame->GetScreenRect();
    // The outer rectangle is on the screen, the inner one within the shadow. A frame of 300 by 80
    // at (200, 150) gives an outer rectangle of 332 by 112 at (184, 134) and an inner one of 300
    // by 80 at (16, 16).
    EXPECT_EQ(shadow->outerRect(), wxRect(parent).Inflate(16, 16));
    EXPECT_EQ(shadow->innerRect(), wxRect(16, 16, parent.width, parent.height));
    EXPECT_TRUE(shadow->followsShown());
    // Without a compositor the shadow would be an opaque block: hidden.
    EXPECT_EQ(shadow->IsShown(), shadow->CanSetTransparent());
    frame->Hide();
    shadow->followParent();
    EXPECT_FALSE(shadow->followsShown());
    EXPECT_FALSE(shadow->IsShown());
}

// Uses no fixture, since that would set a main window. Such a notification is kept and can be
// found by its id, but gets no panel.
TEST(NotificationWithoutMainWindow, StaysInTheListWithoutAWindow)
{
    if (controller().hasMainWindow())
        GTEST_SKIP() << "a main window is set";
    NotificationPtr n = showInformationNotification("early");
    EXPECT_FALSE(n->panel);
    EXPECT_EQ(controller().find(n->id), n);
    // Removing takes every entry of it and tells how many there were.
    controller().add(n);
    // The list accepts the same notification twice. This removal also leaves the shared controller
    // empty for the tests that follow.
    EXPECT_EQ(controller().remove(n), 2u);
    EXPECT_EQ(controller().find(n->id), nullptr);
    EXPECT_EQ(controller().remove(n), 0u);
    // It hands out shared references to itself.
    EXPECT_EQ(n->shared_from_this(), n);
}

bool sameColour(const wxColour& a, const wxColour& b)
{
    // Allows a small difference, because the colours compared here are read back from a captured
    // window.
    return korr::testing::nearColour(a, b, 2);
}

// The highlighted button's pair reads at 4.5 : 1 whatever the theme's
// highlight: GTK's light pair (white on the window colour 80 % toward
// #3584E4, 2.8 : 1) gets a darker blue, a pair that already reads stays.
TEST(NotificationButtonColours, TheHighlightedCaptionReads)
{
    struct Case
    {
        const char* name;
        RgbaColour window;
        RgbaColour highlight;
        RgbaColour text;
        // Whether the background has to differ from the plain mix of 20 % window colour and 80 %
        // highlight.
        bool moved;
    };
    // For "light" the mix is about (93, 157, 233), too bright for white text. For "dark" it is
    // about (50, 113, 190), which white already reads on at roughly 4.9 : 1, so it must come back
    // unchanged.
    const Case cases[] = {
        {"light", {255, 255, 255, 255}, {0x35, 0x84, 0xE4, 255}, {255, 255, 255, 255}, true},
        {"dark", {0x25, 0x25, 0x26, 255}, {0x35, 0x84, 0xE4, 255}, {255, 255, 255, 255}, false},
        {"dark text", {255, 255, 255, 255}, {0xFF, 0xD0, 0x60, 255}, {0, 0, 0, 255}, false},
        {"pale", {255, 255, 255, 255}, {0xC0, 0xC0, 0xC0, 255}, {0xE0, 0xE0, 0xE0, 255}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const NotificationButtonColours colours =
            highlightedButtonColours(c.window, c.highlight, c.text);
        // Only the background may be adjusted; the theme's text colour comes back as given, even
        // in the pale case.
        EXPECT_EQ(colours.text, c.text);
        EXPECT_GE(ui::contrastRatio(colours.background, colours.text), kNotificationButtonContrast);
        EXPECT_EQ(colours.background != RgbaColour::mix(c.window, c.highlight, 0.8), c.moved);
    }
}

// The toast with a dismissing "Download" and a plain "Later" button at 100 %
// and 150 % (the main window's font scaled with the DPI), in the light and
// the dark theme (screenshots/notification-<scale>.png,
// notification-dark-<scale>.png): the buttons carry their captions, are at
// least as wide as the caption plus a character's padding on each side, and
// their captions are drawn inside them, readable against the button.
TEST_F(NotificationTest, ScreenshotsButtonsShowTheirCaptions)
{
    // wxImage can write a PNG only once its handler is registered.
    wxInitAllImageHandlers();
    const wxFont mainFont = main->GetFont();
    for (const bool darkTheme : {false, true})
        for (const int scale : {100, 150}) {
            SCOPED_TRACE(::testing::Message() << (darkTheme ? "dark " : "light ") << scale);
            // Optional so that the theme changes in the dark rounds only; it ends with the round
            // and the next one starts from the normal theme.
            std::optional<korr::testing::ThemeScope> dark;
            if (darkTheme)
                dark.emplace(1);
            korr::testing::FixedDpi dpi(96 * scale / 100);
            const DpiSourceHook::Scope fixedDpi(&dpi);
            // Scaled from the saved font and not from the current one, so the rounds do not add
            // up. The division has to be in floating point, as 150 / 100 in integers would give 1.
            main->SetFont(mainFont.Scaled(scale / 100.0f));

            std::vector<NotificationButton> buttons{{"Download", "", {}, true},
                                                    {"Later", "", {}, false}};
            NotificationPtr n = showInformationNotification(
                "<b>Update Available</b><br/>TXv4 version 4.6.1 is available to download.",
                buttons);
            NotificationPanel* panel = n->panel.get();
            ASSERT_TRUE(panel);
            wxFrame* frame = panel->popupFrame();
            // Read after the theme was chosen, so it is the window colour of this round.
            const wxColour background = systemColour(wxSYS_COLOUR_WINDOW);
            wxImage image;
            // Inside the panel, left of the buttons and below the text.
            const wxPoint probe(3, panel->GetSize().y - 3);
            // The captured image starts at the frame's corner. Subtracting screen positions gives
            // a window's place in it however deeply the window is nested.
            const auto inFrame = [&](wxWindow* window) {
                return window->GetScreenPosition() - frame->GetScreenPosition();
            };
            const auto pixel = [&](wxPoint p) {
                return wxColour(image.GetRed(p.x, p.y), image.GetGreen(p.x, p.y),
                                image.GetBlue(p.x, p.y));
            };
            // A new toast starts at alpha 0 and is painted only while events are handled, so the
            // capture is repeated until the probe shows the background. After ten seconds the test
            // goes on regardless, and the checks below decide.
            korr::testing::pumpUntil(
                [&] {
                    wxTheApp->Yield(true);
                    image = korr::testing::captureWindow(frame);
                    // The image must be valid before a pixel is read from it, so the order of the
                    // two conditions matters.
                    return image.IsOk() && sameColour(pixel(inFrame(panel) + probe), background);
                },
                std::chrono::seconds(10));
            ASSERT_TRUE(image.IsOk());
            // Saved before the colours are checked, so a round that fails them still leaves its
            // picture.
            image.SaveFile(korr::testing::screenshotPath(std::string("notification-") +
                                                         (darkTheme ? "dark-" : "") +
                                                         std::to_string(scale) + ".png")
                               .string(),
                           wxBITMAP_TYPE_PNG);
            EXPECT_TRUE(sameColour(pixel(inFrame(panel) + probe), background));
            // The HTML view's page shows the panel's background too.
            EXPECT_TRUE(sameColour(
                pixel(inFrame(panel->htmlView()) + wxPoint(panel->htmlView()->GetSize().x - 3, 2)),
                background));

            ASSERT_EQ(panel->buttons().size(), 2u);
            for (std::size_t i = 0; i < 2; ++i) {
                Button* button = panel->buttons()[i];
                SCOPED_TRACE(buttons[i].label.ToStdString());
                EXPECT_EQ(String(button->GetLabel()), buttons[i].label);
                EXPECT_EQ(button->GetFont().GetPointSize(), main->GetFont().GetPointSize());
                const wxSize caption = button->GetTextExtent(buttons[i].label);
                const wxRect rect(inFrame(button), button->GetSize());
                // A caption 60 pixels wide with characters of 7 needs a button of at least 74.
                EXPECT_GE(rect.width, caption.x + 2 * button->GetCharWidth());
                EXPECT_GE(rect.height, caption.y + 4);
                // The button's face left of its caption, and the caption's
                // strongest pixel against it.
                const wxColour face = pixel(
                    wxPoint(rect.x + button->GetCharWidth() / 2 + 2, rect.y + rect.height / 2));
                // Leaves out the button's border, whose pixels could otherwise be taken for the
                // caption.
                const wxRect inside = wxRect(rect).Deflate(3);
                const wxColour ink = korr::testing::strongestAgainst(image, inside, face);
                EXPECT_GE(korr::testing::contrastRatio(ink, face), 4.5)
                    << "caption " << ink.GetAsString(wxC2S_HTML_SYNTAX) << " on "
                    << face.GetAsString(wxC2S_HTML_SYNTAX);
            }

            // Closed while this round's DPI and theme still apply, so that the next toast is alone
            // at the corner.
            closeNotification(n);
            korr::testing::runPendingCalls(1);
            main->SetFont(mainFont);
        }
}

} // namespace
