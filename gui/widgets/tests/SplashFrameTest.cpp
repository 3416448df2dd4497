#include "gui/widgets/SplashFrame.h"

#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/widgets/WindowSnapshot.h"
#include "platform/clock/Clock.h"
#include "testing/TestSupport.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/image.h>

using namespace korr;
using namespace korr::gui::wx;

namespace {

// A picture of one colour whose every pixel has the alpha `alpha`.
wxBitmap picture(int width, int height, const wxColour& colour, unsigned char alpha)
{
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), colour.Red(), colour.Green(), colour.Blue());
    image.InitAlpha();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.SetAlpha(x, y, alpha);
    return wxBitmap(image, 32);
}

wxBitmap halfTransparentPicture(int width, int height, const wxColour& colour)
{
    return picture(width, height, colour, 128);
}

// Pins the millisecond timer; the test moves it on and steps the fade as
// its timer would, noting the opacity of each step.
struct SplashFixture : ::testing::Test
{
    korr::platform::PinnedTick pinnedTick;
    SplashFixture() { pinnedTick.set(now); }
    ~SplashFixture() override
    {
        pinnedTick.release();
        if (guard && !wxPendingDelete.Member(frame))
            frame->fadeOutAndClose();
        wxTheApp->ProcessIdle();
    }
    void advanceMs(std::uint32_t ms)
    {
        now += ms;
        pinnedTick.set(now);
    }
    // Seconds since the splash was shown, with a tick.
    void tickAt(double seconds)
    {
        const std::uint32_t target = shownAt + static_cast<std::uint32_t>(seconds * 1000);
        advanceMs(target - now);
        frame->onTick();
    }
    // The fade's steps every 10 ms while it runs (at most `limit`).
    void stepFade(int limit = 100)
    {
        for (int i = 0; i < limit && guard && frame->fading(); ++i) {
            advanceMs(SplashFrame::kFadeStepMs);
            frame->fadeStep();
            stepAlphas.push_back(frame->alpha());
        }
    }
    void show()
    {
        frame = new SplashFrame(halfTransparentPicture(64, 48, *wxBLUE), wxRect(0, 0, 400, 300),
                                "TXv4");
        guard = frame;
        // What the window shows when it reports its close, and whether it
        // was already on its way out then.
        frame->closed.connect([this] {
            closedAlphas.push_back(frame->alpha());
            closedWhileDestroyed = closedWhileDestroyed || destroyed();
        });
        shownAt = now;
        stepAlphas.clear();
    }
    bool destroyed() const { return !guard || wxPendingDelete.Member(frame); }

    std::uint32_t now = 100000;
    std::uint32_t shownAt = 0;
    SplashFrame* frame = nullptr;
    GuardedPtr<SplashFrame> guard;
    std::vector<int> stepAlphas;
    std::vector<int> closedAlphas;
    bool closedWhileDestroyed = false;
};

// While it is active the fades run by their timer, as in the program's main
// loop; without it a fade-out ends at once.
struct RunningLoop
{
    wxGUIEventLoop loop;
    wxEventLoopActivator active{&loop};
};

} // namespace

TEST_F(SplashFixture, ShowsCentredBorderlessAndInvisibleThenFadesIn)
{
    show();
    EXPECT_EQ(frame->picture().GetSize(), wxSize(64, 48));
    EXPECT_EQ(frame->GetClientSize(), wxSize(64, 48));
    EXPECT_EQ(frame->GetSize(), wxSize(64, 48));
    EXPECT_EQ(frame->GetPosition(), wxPoint(168, 126));
    EXPECT_EQ(frame->GetName(), "frame");
    EXPECT_EQ(frame->GetParent(), nullptr);
    const long style = frame->GetWindowStyleFlag();
    EXPECT_TRUE(style & wxSTAY_ON_TOP);
    EXPECT_TRUE(style & wxFRAME_NO_TASKBAR);
    EXPECT_FALSE(style & wxCAPTION);
    EXPECT_TRUE(frame->IsShown());
    EXPECT_EQ(frame->alpha(), 0);
    EXPECT_TRUE(frame->ticking());

    // In the main loop the fade-in returns at once; its steps follow the
    // clock.
    const auto loop = std::make_unique<RunningLoop>();
    frame->fadeIn();
    EXPECT_TRUE(frame->fading());
    EXPECT_EQ(frame->alpha(), 0);
    stepFade();
    // One step per 10 ms over 0.2 s: opacity t / 0.2, alpha truncated; the
    // twentieth step ends it at exactly 1.
    ASSERT_EQ(stepAlphas.size(), 20u);
    EXPECT_EQ(stepAlphas[0], 12); // 0.05 x 255 = 12.75
    EXPECT_EQ(stepAlphas[2], 38); // 0.15 x 255 = 38.25
    for (std::size_t i = 1; i < stepAlphas.size(); ++i)
        EXPECT_GT(stepAlphas[i], stepAlphas[i - 1]);
    EXPECT_EQ(stepAlphas[18], 242); // 0.95 x 255 = 242.25
    EXPECT_EQ(stepAlphas.back(), 255);
    EXPECT_FALSE(frame->fading());
    EXPECT_DOUBLE_EQ(frame->opacity(), 1.0);
    EXPECT_FALSE(destroyed());
}

// Start-up shows the splash before the main loop runs, and builds the main
// frame while it shows: no step could come, so it shows at once.
TEST_F(SplashFixture, AFadeInWithoutAnEventLoopShowsTheSplashAtOnce)
{
    show();
    frame->fadeIn();
    EXPECT_FALSE(frame->fading());
    EXPECT_EQ(frame->alpha(), 255);
    EXPECT_FALSE(destroyed());
}

// The tick at two seconds carries out a request made before: in the main
// loop by a fade-out of 0.2 s, without a loop at once. Either way the splash
// reports its close once, faded out, before it is destroyed.
TEST_F(SplashFixture, ADestroyRequestBeforeTwoSecondsWaitsForTheTick)
{
    for (const bool loopRuns : {true, false}) {
        SCOPED_TRACE(loopRuns ? "main loop" : "no loop");
        std::optional<RunningLoop> loop;
        if (loopRuns)
            loop.emplace();
        closedAlphas.clear();
        show();
        frame->fadeIn();
        stepFade();
        tickAt(0.5);
        EXPECT_FALSE(frame->Destroy());
        EXPECT_TRUE(frame->closeRequested());
        EXPECT_FALSE(destroyed());
        tickAt(1.99);
        EXPECT_FALSE(destroyed());
        EXPECT_TRUE(frame->ticking());

        stepAlphas.clear();
        tickAt(2.0);
        EXPECT_FALSE(frame->ticking());
        EXPECT_EQ(destroyed(), !loopRuns);
        if (loopRuns) {
            EXPECT_EQ(frame->alpha(), 255);
            EXPECT_TRUE(closedAlphas.empty());
            stepFade();
            // 20 steps of 10 ms falling to 0.
            ASSERT_EQ(stepAlphas.size(), 20u);
            EXPECT_EQ(stepAlphas[0], 242);
            for (std::size_t i = 1; i < stepAlphas.size(); ++i)
                EXPECT_LT(stepAlphas[i], stepAlphas[i - 1]);
        }
        EXPECT_TRUE(destroyed());
        EXPECT_EQ(frame->alpha(), 0);
        EXPECT_EQ(closedAlphas, (std::vector<int>{0}));
        EXPECT_FALSE(closedWhileDestroyed);
        wxTheApp->ProcessIdle();
    }
}

TEST_F(SplashFixture, AfterTwoSecondsTheTickStopsAndDestroyActsAtOnce)
{
    show();
    tickAt(2.5);
    EXPECT_TRUE(frame->minimumTimeReached());
    EXPECT_FALSE(frame->ticking());
    EXPECT_FALSE(destroyed());
    EXPECT_TRUE(frame->Destroy());
    EXPECT_TRUE(destroyed());
    EXPECT_EQ(closedAlphas, (std::vector<int>{0}));
}

TEST_F(SplashFixture, FadeOutAndCloseEndsTheSplashAtOnce)
{
    show();
    frame->fadeIn();
    tickAt(0.1);
    frame->fadeOutAndClose();
    EXPECT_TRUE(destroyed());
    EXPECT_EQ(frame->alpha(), 0);
    EXPECT_EQ(closedAlphas, (std::vector<int>{0}));
    EXPECT_FALSE(frame->ticking());
}

// In the main loop a close in the middle of the fade-in fades out from
// full opacity, whatever the minimum time; asked again meanwhile it does not
// start over. Once the loop is gone (the program's exit) it ends at once, and
// so it does when the main frame goes (closeAtOnce).
TEST_F(SplashFixture, FadeOutAndCloseInTheMainLoopFadesOutByTimer)
{
    enum class Then
    {
        loopRunsOn,
        loopEnds,
        closeAtOnce
    };
    for (const Then then : {Then::loopRunsOn, Then::loopEnds, Then::closeAtOnce}) {
        SCOPED_TRACE(int(then));
        closedAlphas.clear();
        {
            std::optional<RunningLoop> loop(std::in_place);
            show();
            frame->fadeIn();
            stepFade(5);
            frame->fadeOutAndClose();
            EXPECT_FALSE(frame->ticking());
            EXPECT_TRUE(frame->fading());
            EXPECT_EQ(frame->alpha(), 255);
            stepAlphas.clear();
            stepFade(10);
            frame->fadeOutAndClose();
            EXPECT_FALSE(destroyed());
            EXPECT_TRUE(closedAlphas.empty());
            if (then == Then::loopRunsOn) {
                stepFade();
                EXPECT_EQ(stepAlphas.size(), 20u) << "the second request started over";
            } else if (then == Then::closeAtOnce) {
                frame->closeAtOnce();
                EXPECT_FALSE(frame->fading());
            }
        }
        if (then == Then::loopEnds)
            frame->fadeOutAndClose();
        EXPECT_TRUE(destroyed());
        EXPECT_EQ(frame->alpha(), 0);
        EXPECT_EQ(closedAlphas, (std::vector<int>{0}));
        wxTheApp->ProcessIdle();
    }
}

// The fade's own timer steps it while the loop runs, with the real clock.
TEST_F(SplashFixture, TheFadeTimerStepsTheFades)
{
    pinnedTick.release();
    const RunningLoop loop;
    show();
    frame->fadeIn();
    EXPECT_EQ(frame->alpha(), 0);
    korr::testing::pumpUntil(
        [&] {
            wxTheApp->Yield(true);
            return !frame->fading();
        },
        std::chrono::seconds(10));
    EXPECT_EQ(frame->alpha(), 255);
    frame->fadeOutAndClose();
    EXPECT_FALSE(destroyed());
    korr::testing::pumpUntil(
        [&] {
            wxTheApp->Yield(true);
            return destroyed();
        },
        std::chrono::seconds(10));
    EXPECT_EQ(closedAlphas, (std::vector<int>{0}));
}

// On a half transparent and on a transparent picture: the version's glyphs
// show in its colour unblended, and between them the picture shows as it
// does away from the text, with no box behind the text. (Under a display
// without a compositor the window's own ground shows through the
// transparent picture: light, so that text is dark.)
TEST_F(SplashFixture, ThePictureWithItsVersionShows)
{
    const wxColour colour(40, 90, 160);
    struct Case
    {
        const char* file;
        unsigned char alpha;
        wxColour text;
    };
    const Case cases[] = {{"splash.png", 128, *wxWHITE},
                          {"splash-transparent.png", 0, wxColour(0x20, 0x24, 0x2c)}};
    wxInitAllImageHandlers();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        SplashCanvas canvas(picture(160, 80, colour, c.alpha));
        canvas.setTextColour(c.text);
        canvas.drawVersion(wxRect(0, 50, 160, 30));
        frame = new SplashFrame(canvas.finish(), wxRect(0, 0, 400, 300));
        guard = frame;
        frame->fadeIn();
        wxImage shot;
        const wxRect text = canvas.textRects()[0];
        const auto at = [&](int x, int y) {
            return wxColour(shot.GetRed(x, y), shot.GetGreen(x, y), shot.GetBlue(x, y));
        };
        const auto textShows = [&] {
            for (int y = text.y; y <= text.GetBottom(); ++y)
                for (int x = text.x; x <= text.GetRight(); ++x)
                    if (korr::testing::nearColour(at(x, y), c.text, 25))
                        return true;
            return false;
        };
        // Away from the text: the picture blended with its alpha over what
        // lies behind, bluish while it is half transparent.
        const auto pictureShows = [&] {
            return c.alpha == 0 || shot.GetBlue(5, 5) > shot.GetRed(5, 5) + 30;
        };
        korr::testing::pumpUntil(
            [&] {
                wxTheApp->Yield(true);
                shot = captureScreen(frame->GetScreenRect());
                return shot.IsOk() && pictureShows() && textShows();
            },
            std::chrono::seconds(10));
        ASSERT_TRUE(shot.IsOk());
        shot.SaveFile(korr::testing::screenshotPath(c.file).string(), wxBITMAP_TYPE_PNG);
        EXPECT_TRUE(pictureShows());
        EXPECT_TRUE(textShows());
        // The text rectangle's corners and the gaps of the text's first row
        // are the picture as it shows elsewhere: no box.
        const wxColour away = at(5, 5);
        EXPECT_FALSE(c.alpha == 0 && korr::testing::nearColour(away, colour, 20));
        for (const wxPoint corner :
             {text.GetTopLeft(), text.GetTopRight(), text.GetBottomLeft(), text.GetBottomRight()}) {
            SCOPED_TRACE(corner.x);
            EXPECT_TRUE(korr::testing::nearColour(at(corner.x, corner.y), away, 4))
                << at(corner.x, corner.y).GetAsString(wxC2S_CSS_SYNTAX) << " against "
                << away.GetAsString(wxC2S_CSS_SYNTAX);
        }
        frame->fadeOutAndClose();
        wxTheApp->ProcessIdle();
        frame = nullptr;
    }
}

TEST(SplashCanvas, VersionText)
{
    EXPECT_EQ(SplashCanvas::versionText({4, 2, 17, 3105}), "4.2.17 build 3105");
    EXPECT_EQ(SplashCanvas::versionText({0, 0, 0, 0}), "0.0.0 build 0");
}

// The text is laid on the picture by its glyphs: their cores opaque in the
// text colour, the rest of the text's rectangle the picture with its own
// alpha, on a half transparent, a transparent and an opaque picture.
TEST(SplashCanvas, TextIsCentredAndLiesOnThePictureWithoutABox)
{
    for (unsigned char alpha : {128, 0, 255}) {
        SCOPED_TRACE(int(alpha));
        SplashCanvas canvas(picture(200, 60, *wxBLUE, alpha));
        const wxRect area(0, 0, 200, 30);
        canvas.drawText(area, "Starting");
        canvas.drawVersion(wxRect(0, 30, 200, 30));
        ASSERT_EQ(canvas.textRects().size(), 2u);
        const wxRect text = canvas.textRects()[0];
        EXPECT_GT(text.width, 0);
        EXPECT_NEAR(text.x + text.width / 2.0, 100, 1);
        EXPECT_NEAR(text.y + text.height / 2.0, 15, 1);

        const wxImage image = canvas.finish().ConvertToImage();
        ASSERT_TRUE(image.HasAlpha());
        for (const wxRect& r : canvas.textRects()) {
            int opaqueWhite = 0;
            int untouched = 0;
            for (int y = r.y; y <= r.GetBottom(); ++y)
                for (int x = r.x; x <= r.GetRight(); ++x) {
                    if (image.GetAlpha(x, y) == 255 && image.GetRed(x, y) == 255 &&
                        image.GetGreen(x, y) == 255 && image.GetBlue(x, y) == 255)
                        ++opaqueWhite;
                    if (image.GetAlpha(x, y) == alpha && image.GetRed(x, y) == 0 &&
                        image.GetBlue(x, y) == 255)
                        ++untouched;
                }
            // Glyph cores, and more picture than glyphs between them.
            EXPECT_GT(opaqueWhite, 0);
            EXPECT_GT(untouched, r.width * r.height / 2);
            EXPECT_EQ(image.GetAlpha(r.x, r.y), alpha);
        }
        // Outside the texts the picture keeps its own alpha.
        EXPECT_EQ(image.GetAlpha(0, 0), alpha);
        EXPECT_EQ(image.GetAlpha(199, 59), alpha);
    }
}
