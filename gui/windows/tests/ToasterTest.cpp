#include "gui/windows/Toaster.h"
#include "gui/windows/tests/WindowTestSupport.h"

#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/graphics/SystemColours.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/Hyperlink.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "platform/clock/Clock.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/frame.h>

using namespace korr;
using namespace korr::gui::wx;

namespace {

TEST(ToasterPlacement, TheFlagsPlaceTheToasterInTheReference)
{
    const wxRect r(100, 50, 401, 301);
    const wxSize size(100, 40);
    struct Case
    {
        int flags, dx, dy;
        wxPoint at;
    };
    for (const Case& c : {
             // Bottom-right, one pixel inside the corner even without offsets.
             Case{0xA0, 0, 0, {100 + 401 - 100 - 1, 50 + 301 - 40 - 1}},
             Case{0xA0, 1, 1, {399, 309}},
             Case{0x00, 0, 0, {400, 310}},
             Case{0x10 | 0x40, 3, 4, {103, 54}},
             // Centred both ways.
             Case{0x30 | 0xC0, 0, 0, {(200 + 400) / 2 - 50, (100 + 300) / 2 - 20}},
             Case{0x30 | 0x40, 0, 2, {250, 52}},
         }) {
        EXPECT_EQ(AbstractToaster::placementPosition(r, size, c.dx, c.dy, c.flags), c.at)
            << std::hex << c.flags;
    }
}

TEST(ToasterPlacement, TheFadeFollowsItsFormula)
{
    EXPECT_EQ(AbstractToaster::fadeAlpha(0, 300, 239, true), 0);
    EXPECT_EQ(AbstractToaster::fadeAlpha(150, 300, 239, true), 119);
    EXPECT_EQ(AbstractToaster::fadeAlpha(300, 300, 239, true), 239);
    EXPECT_EQ(AbstractToaster::fadeAlpha(100, 300, 255, false), 170);
    EXPECT_EQ(AbstractToaster::fadeAlpha(400, 300, 255, false), 0);
}

TEST(ToasterTitleFont, SegoeOnlyWhereTheSystemKnowsIt)
{
    const wxFont own(9, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);
    const wxFont segoe = SimpleToaster::makeTitleFont(own, true);
    EXPECT_EQ(segoe.GetFaceName(), "Segoe UI");
    const wxFont fallback = SimpleToaster::makeTitleFont(own, false);
    for (const wxFont& font : {segoe, fallback}) {
        EXPECT_EQ(font.GetPointSize(), 12);
        EXPECT_EQ(font.GetWeight(), wxFONTWEIGHT_LIGHT);
        EXPECT_EQ(font.GetStyle(), wxFONTSTYLE_NORMAL);
        EXPECT_FALSE(font.GetUnderlined());
    }
    EXPECT_NE(fallback.GetFaceName(), "Segoe UI");
}

class ToasterTest : public ::testing::Test
{
protected:
    korr::platform::PinnedTick pinnedTick;
    void SetUp() override
    {
        owner = new wxFrame(nullptr, wxID_ANY, "owner", wxPoint(30, 30), wxSize(700, 500));
        owner->Show();
        korr::testing::runPendingCalls(1);
        toaster = new SimpleToaster(owner);
        frame = toaster->toasterFrame();
    }
    void TearDown() override
    {
        pinnedTick.release();
        owner->Destroy();
        korr::testing::runPendingCalls(1);
    }
    void at(std::uint32_t t)
    {
        pinnedTick.set(t);
        toaster->onTimer();
    }

    ProgramGraphicsScope graphics;
    wxFrame* owner = nullptr;
    SimpleToaster* toaster = nullptr;
    wxFrame* frame = nullptr;
};

TEST_F(ToasterTest, TheUpdatersToasterFadesInAtItsCornerAndHidesItself)
{
    EXPECT_EQ(frame->GetName(), "ToasterFrame");
    // The close button: 32 x 20 at this scale, red under the pointer.
    EXPECT_EQ(toaster->closeButton()->GetSize(), scaleByDpi(toaster, 32, 20));
    EXPECT_EQ(toaster->closeButton()->backgroundHover().toWxColour(), wxColour(255, 0, 0));
    EXPECT_EQ(frame->GetWindowStyleFlag() & AbstractToaster::kFrameStyle,
              AbstractToaster::kFrameStyle);
    toaster->setPlacement(1, 1, 0xA0);
    toaster->setDestroyOnHide();
    toaster->setSemiTransparent();
    toaster->setText("Update Available", "Version 4.6.1 is available.");
    toaster->setButtonLabel("Download");
    Button* button = toaster->actionButton();
    toaster->setButtonLabel("Install");
    EXPECT_EQ(toaster->actionButton(), button);
    EXPECT_EQ(button->GetLabel(), "Install");
    // "&" is shown, not taken for a keyboard mnemonic.
    toaster->setButtonLabel("Download & Install Update...");
    EXPECT_EQ(button->GetLabelText(), "Download & Install Update...");
    toaster->setButtonLabel("Install");
    toaster->layout();

    pinnedTick.set(1000);
    toaster->show(300, 1);
    EXPECT_TRUE(frame->IsShown());
    EXPECT_EQ(toaster->alpha(), 0);
    const wxRect owned = owner->GetScreenRect();
    // One pixel from the owner's edges, and one more inside.
    EXPECT_EQ(frame->GetPosition(), wxPoint(owned.x + owned.width - toaster->GetSize().x - 2,
                                            owned.y + owned.height - toaster->GetSize().y - 2));
    at(1150);
    EXPECT_EQ(toaster->alpha(), 119);
    at(1300);
    EXPECT_EQ(toaster->alpha(), 239);
    EXPECT_FALSE(toaster->animating());

    int clicks = 0;
    toaster->buttonClicked.connect([&] { ++clicks; });
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
    EXPECT_EQ(clicks, 1);

    // The close button of a shown toaster fades it out, then the frame goes.
    wxCommandEvent close(wxEVT_BUTTON, toaster->closeButton()->GetId());
    close.SetEventObject(toaster->closeButton());
    toaster->closeButton()->ProcessWindowEvent(close);
    EXPECT_TRUE(toaster->animating());
    EXPECT_FALSE(toaster->fadingIn());
    at(1400);
    EXPECT_EQ(toaster->alpha(), 159);
    at(1600);
    EXPECT_EQ(toaster->alpha(), 0);
    EXPECT_FALSE(frame->IsShown());
    wxWeakRef<wxFrame> gone(frame);
    korr::testing::runPendingCalls(1);
    EXPECT_FALSE(gone);
}

TEST_F(ToasterTest, AutoHideCountsFromTheEndOfTheFadeIn)
{
    toaster->setText("Title", "Message");
    toaster->layout();
    pinnedTick.set(0);
    toaster->show(300, 1);
    toaster->setAutoHide();
    at(300);
    EXPECT_EQ(toaster->alpha(), 255);
    EXPECT_TRUE(toaster->timerRunning());
    at(5300);
    EXPECT_FALSE(toaster->animating());
    at(5301);
    EXPECT_TRUE(toaster->animating());
    EXPECT_FALSE(toaster->fadingIn());
    at(5601);
    EXPECT_FALSE(frame->IsShown());
    EXPECT_FALSE(toaster->timerRunning());
}

TEST_F(ToasterTest, AHiddenToasterSleepsUntilShownAgain)
{
    toaster->setText("Title", "Message");
    toaster->layout();
    pinnedTick.set(0);
    toaster->setAutoHide();
    toaster->show(0, 0);
    EXPECT_TRUE(toaster->timerRunning());
    at(5001);
    at(5301);
    ASSERT_FALSE(frame->IsShown());
    EXPECT_FALSE(toaster->timerRunning());
    // A tick queued before it hid wakes nothing, however late it comes.
    at(20000);
    EXPECT_FALSE(toaster->timerRunning());
    EXPECT_FALSE(toaster->animating());

    // Shown again without a fade, it hides itself again 5 s later.
    pinnedTick.set(30000);
    toaster->show(0, 0);
    EXPECT_TRUE(toaster->timerRunning());
    at(34000);
    EXPECT_FALSE(toaster->animating());
    at(35001);
    EXPECT_TRUE(toaster->animating());
    EXPECT_FALSE(toaster->fadingIn());
}

TEST_F(ToasterTest, ShownAtOnceAndClosedAtOnceWhenHidden)
{
    toaster->show(0, 0);
    EXPECT_EQ(toaster->alpha(), 255);
    EXPECT_FALSE(toaster->animating());
    EXPECT_TRUE(frame->IsShown());
    toaster->hide(0, 0);
    EXPECT_FALSE(frame->IsShown());
    toaster->close();
    EXPECT_FALSE(toaster->animating());
    EXPECT_FALSE(frame->IsShown());
}

TEST_F(ToasterTest, TheBodyFitsTheTextsTheCloseButtonAndTheIcon)
{
    const int m = toaster->margin();
    wxClientDC dc(toaster);
    const auto extent = [&](const String& text, const wxFont& font) {
        dc.SetFont(font);
        return dc.GetMultiLineTextExtent(text);
    };
    const String message = "Two lines\nof message";
    const wxSize mw = extent(message, toaster->messageFont());
    const wxSize close = toaster->closeButton()->GetSize();

    // Without a title the message starts at the top margin, and the close
    // button's height does not count.
    toaster->setText("", message);
    toaster->fit();
    EXPECT_EQ(toaster->GetSize(), wxSize(mw.x + 2 * m, mw.y + 2 * m));
    EXPECT_EQ(toaster->messagePosition(), wxPoint(m, m));

    const String title = "Update Available";
    const wxSize tw = extent(title, toaster->titleFont());
    toaster->setText(title, message);
    toaster->fit();
    EXPECT_EQ(toaster->GetSize(), wxSize(std::max(mw.x, tw.x + m + close.x) + 2 * m,
                                         std::max(close.y, tw.y) + mw.y + m + 2 * m));
    EXPECT_EQ(toaster->messagePosition(), wxPoint(m, m + m + std::max(close.y, tw.y)));
    EXPECT_EQ(toaster->closeButton()->GetPosition(),
              wxPoint(toaster->GetSize().x - close.x - 1, 1));

    toaster->setIcon(loadIcon("error.48x48.png"));
    ASSERT_TRUE(toaster->iconBitmap().IsOk());
    const wxSize icon = toaster->iconBitmap().GetSize();
    toaster->fit();
    EXPECT_EQ(toaster->GetSize().x, std::max(mw.x, tw.x + m + close.x) + m + icon.x + 2 * m);
    EXPECT_EQ(toaster->titlePosition(), wxPoint(m + icon.x + m, m));
    EXPECT_EQ(toaster->toasterFrame()->GetSize(), toaster->GetSize());
}

TEST_F(ToasterTest, TheLinkSitsBelowTheMessageAndReportsClicks)
{
    toaster->setText("Update check failed", "The server did not answer.");
    toaster->layout();
    const int before = toaster->GetSize().y;
    toaster->setLink("Try again");
    Hyperlink* link = toaster->link();
    ASSERT_TRUE(link);
    toaster->setLink("Retry");
    EXPECT_EQ(toaster->link(), link);
    EXPECT_EQ(link->GetLabel(), "Retry");
    EXPECT_GT(toaster->GetSize().y, before);
    EXPECT_EQ(toaster->toasterFrame()->GetSize(), toaster->GetSize());

    int clicks = 0;
    toaster->linkClicked.connect([&] { ++clicks; });
    link->clicked();
    EXPECT_EQ(clicks, 1);
}

TEST_F(ToasterTest, ScreenshotsInBothThemes)
{
    wxInitAllImageHandlers();
    toaster->toasterFrame()->Hide();
    for (const int mode : {0, 1}) {
        const std::string look = mode ? "dark" : "light";
        SCOPED_TRACE(look);
        // The theme as the program applies it; the toaster is made in it.
        korr::testing::ThemeScope theme(mode);
        auto* shown = new SimpleToaster(owner);
        wxFrame* shownFrame = shown->toasterFrame();
        shown->setPlacement(1, 1, 0xA0);
        shown->setText("Update Available",
                       "Version 4.6.1 is available.\nIt brings new logger drivers.");
        shown->setIcon(loadIcon("app-update.48x48.png"));
        shown->setButtonLabel("Download & Install Update...");
        shown->layout();
        shown->show(0, 0);
        wxImage image;
        korr::testing::pumpUntil(
            [&] {
                wxTheApp->Yield(true);
                image = korr::testing::captureWindow(shownFrame);
                return image.IsOk();
            },
            std::chrono::seconds(5));
        ASSERT_TRUE(image.IsOk());
        image.SaveFile(korr::testing::screenshotPath("toaster-" + look + ".png").string(),
                       wxBITMAP_TYPE_PNG);
        EXPECT_EQ(image.GetSize(), shownFrame->GetSize());
        // The action button is wide enough for its text.
        Button* button = shown->actionButton();
        wxClientDC dc(button);
        EXPECT_GE(button->GetSize().x, dc.GetTextExtent(button->GetLabel()).x);
        // The title and the message read on the toaster's window colour.
        const wxColour ground = systemColour(wxSYS_COLOUR_WINDOW);
        const wxPoint origin = shown->GetScreenPosition() - shownFrame->GetScreenPosition();
        const auto reads = [&](const String& text, const wxFont& font, wxPoint at) {
            SCOPED_TRACE(text.toStdString());
            wxClientDC measure(shown);
            measure.SetFont(font);
            const wxColour ink = korr::testing::strongestAgainst(
                image, wxRect(origin + at, measure.GetMultiLineTextExtent(text)), ground);
            EXPECT_GE(korr::testing::contrastRatio(ink, ground), 4.5)
                << ink.GetAsString(wxC2S_HTML_SYNTAX) << " on "
                << ground.GetAsString(wxC2S_HTML_SYNTAX);
        };
        reads(shown->title(), shown->titleFont(), shown->titlePosition());
        reads(shown->message(), shown->messageFont(), shown->messagePosition());
        shownFrame->Hide();
    }
}

TEST_F(ToasterTest, SizeEventsOfTheOwnerGiveOneDeferredReposition)
{
    toaster->setText("Title", "Message");
    toaster->layout();
    toaster->show(0, 0);
    for (int i = 0; i < 3; ++i) {
        wxSizeEvent size(wxSize(700, 500), owner->GetId());
        size.SetEventObject(owner);
        owner->ProcessWindowEvent(size);
    }
    EXPECT_TRUE(toaster->repositionPending());
    frame->Move(0, 0);
    korr::testing::runPendingCalls(1);
    EXPECT_FALSE(toaster->repositionPending());
    EXPECT_EQ(frame->GetPosition(), toaster->computePosition());
}

} // namespace
