/*
 * Checks the throbber from its arithmetic up to the living widget. Tables pin down geometry,
 * colour, arc and clock handling first, and painted images then show that these numbers reach the
 * right pixels. The fixture's tests drive a real widget with a pinned clock, so no test waits for
 * time to pass. They watch repaint requests through the canvas's dirty flag, which painting
 * clears, so each check consumes the request it sees. The animation timer is shared between
 * throbbers and is stopped after each fixture test.
 */
#include "gui/widgets/Throbber.h"

#include "core/foundation/ui/SystemColour.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/Colours.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/widgets/AnimTimer.h"
#include "gui/widgets/Panel.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "platform/clock/Clock.h"
#include "testing/TestSupport.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <numbers>
#include <string>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/settings.h>

using namespace korr::gui::wx;

namespace {

wxColour throbberPixel(const wxImage& image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

TEST(ThrobberDrawing, GeometryFollowsTheShorterSide)
{
    struct Case
    {
        int width;
        int height;
        double stroke;
        double radius;
        double centreX;
    };
    // The rows fit a stroke of a tenth of the shorter side but at least 1.5, and a radius of (side
    // - stroke) / 2, which keeps the stroke's outer edge on the side. For 40 x 20 that is stroke 2
    // and radius 9; for 10 x 30 a tenth would be 1, so 1.5 holds and the radius is 4.25.
    const Case cases[] = {
        {40, 20, 2, 9, 20},
        {16, 16, 1.6, 7.2, 8},
        {10, 30, 1.5, 4.25, 5},
        {15, 15, 1.5, 6.75, 7.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width * 100 + c.height);
        const ThrobberGeometry g = throbberGeometry(c.width, c.height);
        EXPECT_DOUBLE_EQ(g.side, std::min(c.width, c.height));
        EXPECT_DOUBLE_EQ(g.stroke, c.stroke);
        EXPECT_DOUBLE_EQ(g.radius, c.radius);
        EXPECT_DOUBLE_EQ(g.centreX, c.centreX);
        EXPECT_DOUBLE_EQ(g.centreY, c.height / 2.0);
    }
}

TEST(ThrobberDrawing, ColourIsTheContrastMixedHalfwayTowardsTheBackground)
{
    struct Case
    {
        wxColour background;
        wxColour expected;
    };
    // Each channel is the mean of background and contrast colour, rounded down: 100 against white
    // gives (100 + 255) / 2 = 177, and the blue 48 in the last row gives 151.
    const Case cases[] = {
        {*wxWHITE, wxColour(127, 127, 127)},
        {*wxBLACK, wxColour(127, 127, 127)},
        // Luminance 140: black contrasts; 100: white does.
        {wxColour(140, 140, 140), wxColour(70, 70, 70)},
        {wxColour(100, 100, 100), wxColour(177, 177, 177)},
        {wxColour(45, 45, 48), wxColour(150, 150, 151)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.background.GetAsString().ToStdString());
        EXPECT_EQ(throbberColour(c.background), c.expected);
    }
}

TEST(ThrobberDrawing, ArcEndsEaseRoundTheCircle)
{
    const double pi = std::numbers::pi;
    struct Case
    {
        double t;
        double from;
        double to;
    };
    // Two motions add up: a steady turn of 2200 ms and a spin of 1000 ms, in which each end
    // follows pi * (1 - cos(pi * x)). The second end runs 0.7 of a spin ahead, so at 500 ms it is
    // at 0.5 + 0.7 = 1.2, which wraps to 0.2. Both motions meet again after 11000 ms, that is 5
    // turns and 11 spins, hence the last row.
    const double turn500 = 2 * pi * 500 / 2200;
    const Case cases[] = {
        {0, 0, pi * (1 - std::cos(0.7 * pi))},
        // Half a spin: the first end half-way (π), the second at 0.2.
        {500, turn500 + pi, turn500 + pi * (1 - std::cos(0.2 * pi))},
        // A whole turn later the figure is where it started.
        {2200 * 5, 0, pi * (1 - std::cos(0.7 * pi))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        const ThrobberArc arc = throbberArc(c.t);
        EXPECT_NEAR(arc.from, c.from, 1e-9);
        EXPECT_NEAR(arc.to, c.to, 1e-9);
    }
}

TEST(ThrobberDrawing, MillisecondsGoOnAcrossTheClockWrap)
{
    // One clock serves all rows, so their order matters. A reading below the one before counts as
    // a wrap and adds 2^32: 5 after 0xFFFFFFFF becomes 0x100000005. The next reading, 1005, is
    // higher again and must not add a second wrap.
    WrapSafeMilliseconds clock;
    struct Case
    {
        std::uint32_t reading;
        std::uint64_t expected;
    };
    const Case cases[] = {
        {0xFFFFFFF0u, 0xFFFFFFF0u},
        {0xFFFFFFFFu, 0xFFFFFFFFu},
        {5, 0x100000005u},
        {1005, 0x100000005u + 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reading);
        EXPECT_EQ(clock.read(c.reading), c.expected);
    }
}

TEST(ThrobberDrawing, PicturesOfEachState)
{
    // The PNG handler has to be registered before the strips can be saved below.
    wxInitAllImageHandlers();
    const wxColour colour = throbberColour(*wxWHITE);
    const wxImage stopped = paintThrobberImage(40, 20, *wxWHITE, colour, ThrobberState::Stopped, 0);
    const wxImage done = paintThrobberImage(40, 20, *wxWHITE, colour, ThrobberState::Done, 0);
    ASSERT_TRUE(done.IsOk());
    for (int x : {0, 20, 28, 39})
        EXPECT_EQ(throbberPixel(stopped, x, 10), *wxWHITE);
    // The ring: radius 9, stroke 2 round (20, 10), so the pixels 8 to 9
    // from the centre are covered whole; inside and outside white.
    EXPECT_EQ(throbberPixel(done, 20, 10), *wxWHITE);
    // The offsets differ by side because a pixel is named by its left or top edge: pixel 28 spans
    // 8 to 9 right of the centre, and pixel 11 spans 9 to 8 left of it.
    EXPECT_EQ(throbberPixel(done, 20 + 8, 10), colour);
    EXPECT_EQ(throbberPixel(done, 20 - 9, 10), colour);
    EXPECT_EQ(throbberPixel(done, 20, 1), colour);
    EXPECT_EQ(throbberPixel(done, 20, 18), colour);
    EXPECT_EQ(throbberPixel(done, 35, 10), *wxWHITE);

    // At t = 0 the arc runs from angle 0 backwards to ease(0.7) ≈ 1.59π,
    // that is up the right side to about 74° above it (angles grow
    // clockwise on screen): the top, the left and the bottom stay white.
    const wxImage running = paintThrobberImage(40, 20, *wxWHITE, colour, ThrobberState::Running, 0);
    EXPECT_EQ(throbberPixel(running, 28, 8), colour);
    // This pixel lies on the arc's diagonal, about 45° up, so the test asks only for clearly
    // darker than white and not for the exact colour.
    EXPECT_LT(throbberPixel(running, 26, 3).Red(), 200);
    EXPECT_EQ(throbberPixel(running, 20, 1), *wxWHITE);
    EXPECT_EQ(throbberPixel(running, 11, 10), *wxWHITE);
    EXPECT_EQ(throbberPixel(running, 20, 18), *wxWHITE);

    // A side of zero yields an invalid image, which callers can tell by IsOk().
    EXPECT_FALSE(paintThrobberImage(0, 20, *wxWHITE, colour, ThrobberState::Done, 0).IsOk());

    // Frames for a reviewer, light and dark, a tenth of a second apart: a
    // throbber on a panel in each theme as the program applies it, drawn on
    // the background and in the figure colour it took there. The figure
    // stands out from its background as a graphic must (3:1).
    const std::filesystem::path folder =
        korr::testing::screenshotPath("throbber-light.png").parent_path();
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        korr::testing::ThemeScope theme(dark ? 1 : 0);
        auto* frame = new wxFrame(nullptr, wxID_ANY, "throbber");
        auto* panel = new Panel(frame);
        auto* throbber = new Throbber(panel);
        const wxColour background = throbber->backgroundColour();
        const wxColour figure = throbber->figureColour();
        EXPECT_EQ(background, toColour(korr::ui::systemColour(wxSYS_COLOUR_BTNFACE)));
        EXPECT_EQ(isDarkTheme(), dark);
        EXPECT_GE(korr::testing::contrastRatio(figure, background), 3.0)
            << figure.GetAsString(wxC2S_HTML_SYNTAX) << " on "
            << background.GetAsString(wxC2S_HTML_SYNTAX);
        // Eleven cells of 48 pixels: ten running frames from 0 to 900 ms, then the finished ring.
        wxImage strip(48 * 11, 48);
        // This index hides the window pointer of the same name inside the loop; after it, frame is
        // the window again.
        for (int frame = 0; frame < 11; ++frame) {
            const ThrobberState state = frame < 10 ? ThrobberState::Running : ThrobberState::Done;
            strip.Paste(paintThrobberImage(48, 48, background, figure, state, frame * 100.0),
                        frame * 48, 0);
        }
        strip.SaveFile((folder / (dark ? "throbber-dark.png" : "throbber-light.png")).string(),
                       wxBITMAP_TYPE_PNG);
        frame->Destroy();
        // Destroy() only schedules a top-level window for deletion. Idle processing carries it out
        // here, while this round's theme scope still exists.
        wxTheApp->ProcessIdle();
    }
}

// Holds one throbber in a frame that is never shown. The frame owns the throbber, so the raw
// pointers need no delete. The clock is pinned from before SetUp() until TearDown(), and a test
// moves it by hand.
class ThrobberTest : public ::testing::Test
{
protected:
    korr::platform::PinnedTick pinnedTick;
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "throbber");
        throbber = new Throbber(frame);
    }
    void TearDown() override
    {
        pinnedTick.release();
        frame->Destroy();
        AnimTimer::stopShared();
    }

    // Whether a repaint was asked for since the last call.
    bool repainted()
    {
        // Read before painting, because the paint below clears the flag. A test can therefore also
        // call this just to drop a request that is already pending.
        const bool dirty = throbber->canvas().isBackgroundDirty();
        wxBitmap screen(throbber->GetClientSize().x, throbber->GetClientSize().y, 24);
        wxMemoryDC dc(screen);
        throbber->canvas().paint(dc, false);
        return dirty;
    }
    // Calls the throbber directly and not through the timer, so the result depends on the pinned
    // reading alone.
    void tickAt(std::uint32_t milliseconds)
    {
        pinnedTick.set(milliseconds);
        throbber->tick();
    }

    wxFrame* frame = nullptr;
    Throbber* throbber = nullptr;
};

TEST_F(ThrobberTest, IsASquareOfSixteenPixelsScaled)
{
    // Integer arithmetic: at 150 percent the side is 150 * 16 / 100 = 24. setSide() below takes
    // its pixels as they are, without scaling.
    const int side = dpiPercent(throbber) * 16 / 100;
    EXPECT_EQ(throbber->GetSize(), wxSize(side, side));
    throbber->setSide(24);
    EXPECT_EQ(throbber->GetSize(), wxSize(24, 24));
    // With minimum and maximum equal, a sizer cannot stretch or squeeze the square.
    EXPECT_EQ(throbber->GetMinSize(), wxSize(24, 24));
    EXPECT_EQ(throbber->GetMaxSize(), wxSize(24, 24));
    // wxWidgets can be set to send idle events only to windows with this style, and the throbber's
    // tick rate depends on seeing one.
    EXPECT_TRUE(throbber->HasExtraStyle(wxWS_EX_PROCESS_IDLE));
    EXPECT_TRUE(throbber->isBusyIndicator());
}

TEST_F(ThrobberTest, RunningFinishedAndStopped)
{
    // Drops the request left from construction, so the next answer belongs to setRunning().
    repainted();
    throbber->setRunning(true);
    EXPECT_TRUE(throbber->isRunning());
    EXPECT_TRUE(throbber->isConnectedToTimer());
    EXPECT_TRUE(repainted());
    // Started twice, connected once: one stop leaves nothing connected.
    throbber->setRunning(true);
    EXPECT_FALSE(repainted());
    throbber->setRunning(false);
    EXPECT_FALSE(AnimTimer::shared60()->tick.hasReceiver(throbber));
    EXPECT_TRUE(repainted());

    throbber->setRunning(true);
    throbber->finish();
    EXPECT_TRUE(throbber->isDone());
    EXPECT_FALSE(throbber->isRunning());
    EXPECT_FALSE(AnimTimer::shared60()->tick.hasReceiver(throbber));
    EXPECT_TRUE(repainted());
    // Stopping after finish() changes nothing on screen, so no repaint may be asked for.
    throbber->stop();
    EXPECT_FALSE(repainted());
    // A finished throbber ignores ticks and starts again.
    AnimTimer::shared60()->tick.emit();
    EXPECT_FALSE(repainted());
    throbber->setRunning(true);
    EXPECT_FALSE(throbber->isDone());
    EXPECT_TRUE(throbber->isConnectedToTimer());
}

TEST_F(ThrobberTest, UntilTheFirstIdleTicksRepaintAtMostFourTimesASecond)
{
    throbber->setRunning(true);
    repainted();
    struct Case
    {
        std::uint32_t now;
        bool repaint;
    };
    // The rows build on each other: a tick repaints when at least 250 ms have passed since the
    // last tick that did. After 250, the reading 499 is 249 ms on and is refused, while 500
    // passes. Refused ticks do not move the reference. The distance is an unsigned 32-bit
    // difference, which stays right across the wrap.
    const Case cases[] = {
        {100, false},
        {250, true},
        {400, false},
        {499, false},
        {500, true},
        {0xFFFFFF00u, true},
        {0xFFFFFFF0u, false},
        // Across the wrap: 0x10 is 272 ms after 0xFFFFFF00.
        {0x10, true},
        {0x20, false},
        {0x10 + 250, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now);
        tickAt(c.now);
        EXPECT_EQ(repainted(), c.repaint);
    }
    // The idle event is handed over directly, so the test needs no event loop. From then on every
    // tick repaints, even ticks 1 ms apart as below.
    wxIdleEvent idle;
    idle.SetEventObject(throbber);
    throbber->GetEventHandler()->ProcessEvent(idle);
    EXPECT_TRUE(throbber->idleSeen());
    for (std::uint32_t now : {0x10u + 251, 0x10u + 252}) {
        tickAt(now);
        EXPECT_TRUE(repainted());
    }
    // The timer's ticks reach it.
    AnimTimer::shared60()->tick.emit();
    EXPECT_TRUE(repainted());
}

TEST_F(ThrobberTest, ArcColourFollowsBackgroundUntilAForegroundIsGiven)
{
    throbber->SetBackgroundColour(*wxBLACK);
    EXPECT_EQ(throbber->figureColour(), wxColour(127, 127, 127));
    // A foreground set by the caller is used as given, not mixed with the background.
    throbber->SetForegroundColour(*wxRED);
    EXPECT_EQ(throbber->figureColour(), *wxRED);

    throbber->setSide(20);
    // The finished ring is closed and does not depend on the clock. With side 20 its centre is
    // (10, 10) and its stroke covers 8 to 10 from there, so pixel 18 is fully red.
    throbber->finish();
    wxBitmap screen(20, 20, 24);
    {
        wxMemoryDC dc(screen);
        throbber->canvas().paint(dc, false);
    }
    const wxImage image = screen.ConvertToImage();
    EXPECT_EQ(throbberPixel(image, 10, 10), *wxBLACK);
    EXPECT_EQ(throbberPixel(image, 10 + 8, 10), *wxRED);
}

} // namespace

TEST(ThrobberDrawing, PhaseIsTheClockOverThePeriod)
{
    struct Case
    {
        std::uint32_t clock;
        double period;
        double expected;
    };
    // The phase is the fraction left after dividing: 1999 / 1000 leaves 0.999, and 4294967295 /
    // 1000 leaves 0.295.
    const Case cases[] = {
        {0, 1000, 0},
        {250, 1000, 0.25},
        {1999, 1000, 0.999},
        {1100, 2200, 0.5},
        // The largest reading still gives a fraction below 1.
        {0xFFFFFFFFu, 1000, 0.295},
        {0xFFFFFFFFu, 2200, (4294967295.0 / 2200) - std::floor(4294967295.0 / 2200)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clock);
        const double phase = throbberPhase(c.clock, c.period);
        EXPECT_NEAR(phase, c.expected, 1e-9);
        EXPECT_GE(phase, 0);
        // The range excludes 1, so the end of one period and the start of the next are not both
        // drawn.
        EXPECT_LT(phase, 1);
    }
}

TEST_F(ThrobberTest, TwoThrobbersShowOnePhaseAtOneInstant)
{
    // The first one runs from before the clock wraps, the second from after.
    pinnedTick.set(0xFFFFFF00u);
    // This throbber has run for 0x280 = 640 ms when the second one starts. Equal pictures
    // therefore show that the phase comes from the common clock and not from each throbber's own
    // start.
    throbber->setRunning(true);
    repainted();
    pinnedTick.set(0x180u);
    auto* second = new Throbber(frame);
    second->setRunning(true);
    const auto picture = [](Throbber* t) {
        // Forces a fresh drawing at the current reading, so an earlier picture in the canvas
        // cannot be compared by mistake.
        t->canvas().invalidate(false);
        wxBitmap bitmap(t->GetClientSize().x, t->GetClientSize().y, 24);
        {
            wxMemoryDC dc(bitmap);
            t->canvas().paint(dc, false);
        }
        return bitmap.ConvertToImage();
    };
    const wxImage a = picture(throbber);
    const wxImage b = picture(second);
    // Must stop the test on a mismatch: the comparison below uses the first image's size for both
    // buffers, at 3 bytes a pixel.
    ASSERT_EQ(a.GetSize(), b.GetSize());
    EXPECT_EQ(0,
              std::memcmp(a.GetData(), b.GetData(), std::size_t(a.GetWidth()) * a.GetHeight() * 3));
}
