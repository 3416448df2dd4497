// The status bar in a plain frame: its eleven fields and their widths, the
// controls placed in them (the label 5 % of the DPI scale into field 0), the
// status text in the label, the progress gauge with its delayed hiding on the
// animation timer's ticks, and pictures in the light and dark themes at 100 %
// and 150 %, with every state pane lit.
#include "app/frame/StatusBar.h"

#include "app/calmodel/HoldMode.h"
#include "app/mediator/testsupport/MediatorFakes.h"
#include "app/settings/KeyModeConfig.h"
#include "app/status_panes/StatePaneSource.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"

#include "app/settings/UserSettings.h"
#include "app/status_panes/CommsStatePane.h"
#include "app/status_panes/StatePanes.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/SystemColours.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/AnimTimer.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/image.h>

#include <algorithm>
#include <memory>
#include <string>

namespace statusbartest {

using namespace txcore;
namespace gw = korr::gui::wx;

// A ground a reader takes for a light one.
bool isLight(const wxColour& c)
{
    return c.Red() + c.Green() + c.Blue() > 3 * 128;
}

// Lets the frame's layout and the bar's size event settle.
void settle(wxWindow* window)
{
    window->Layout();
    window->Update();
    korr::testing::settle(5);
}

// A source that lights every pane: extended limits on, frozen, hold Max,
// coarse, key mode on, automatic storing on and an EE checksum error of an
// ECU that holds a calibration.
class LitPanes : public StatePaneSource
{
public:
    LitPanes()
    {
        vellora::Option* option = vdf.createOption();
        option->setName("Auto EE");
        option->setDataType(11);
        option->setAddress(0x20, 1);
        vdf.attachCalibration(&cal);
        cal.poke(0x20, {1});
        theMediator.ecu()->setDefinition(&vdf);
        theMediator.ecu()->setCalibration(&cal);
        const std::int64_t error = 1;
        theMediator.onChecksumStatus(&error);
        theMediator.setExtendedLimits(true);
        hold.setMode(korr::HoldMode::Max);
        keys.setEnabled(true);
    }
    ~LitPanes() override
    {
        theMediator.ecu()->setCalibration(nullptr);
        theMediator.ecu()->setDefinition(nullptr);
        vdf.attachCalibration(nullptr);
    }
    EcuMediator* mediator() override { return &theMediator; }
    korr::HoldModeHandler& holdMode() override { return hold; }
    korr::KeyModeConfig& keyMode() override { return keys; }
    bool isFrozen() override { return true; }
    void toggleFrozen() override {}
    korr::String freezeShortcutText() override { return korr::String("F8"); }
    const korr::Signal<>& freezeChanged() override { return signal; }
    const korr::Signal<>& startupFinished() override { return signal; }
    const korr::Signal<>& shortcutsChanged() override { return signal; }
    bool isCoarse() override { return true; }
    void toggleCoarse() override {}
    const korr::Signal<>& coarseChanged() override { return signal; }
    void startPcLogging() override {}
    void stopPcLogging() override {}

    mediatortest::FakeHost host;
    mediatortest::FakeDialogs dialogs;
    vellora::Vdf vdf;
    vellora::test::MemoryCalibration cal{0, 0x1000, &vdf};
    EcuMediator theMediator{host.appServices(), host, host, dialogs};
    korr::HoldModeHandler hold;
    korr::UserSettings settings;
    korr::KeyModeConfig keys{settings};
    korr::Signal<> signal;
};

class StatusBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fpsBefore = korr::UserSettings::instance().uiFps();
        korr::UserSettings::instance().setUiFps(24);
    }
    void TearDown() override
    {
        if (frame)
            frame->Destroy();
        korr::testing::runPendingCalls();
        korr::UserSettings::instance().setUiFps(fpsBefore);
    }

    StatusBar* makeBar(int width = 1000)
    {
        frame = new wxFrame(nullptr, wxID_ANY, "status bar", wxPoint(10, 10), wxSize(width, 200));
        bar = new StatusBar(frame);
        frame->Show();
        EXPECT_TRUE(korr::testing::pumpUntil([&] {
            wxTheApp->Yield(true);
            return bar->IsShownOnScreen() && bar->GetSize().x == frame->GetClientSize().x;
        }));
        settle(frame);
        return bar;
    }
    void destroyFrame()
    {
        frame->Destroy();
        frame = nullptr;
        korr::testing::runPendingCalls();
    }
    wxRect field(int i) const
    {
        wxRect rect;
        EXPECT_TRUE(bar->GetFieldRect(i, rect));
        return rect;
    }

    gw::ProgramGraphicsScope graphics;
    unsigned fpsBefore = 24;
    wxFrame* frame = nullptr;
    StatusBar* bar = nullptr;
};

TEST(StatusBarFields, WidthsFromThePanes)
{
    const std::array<int, 9> panes = {40, 22, 90, 70, 110, 111, 112, 30, 130};
    const std::array<int, 11> expected = {-1, 89, 38, 20, 88, 68, 108, 109, 110, 28, 150};
    EXPECT_EQ(StatusBar::fieldWidths(panes), expected);
    EXPECT_EQ(StatusBar::labelX(10, 100), 15);
    EXPECT_EQ(StatusBar::labelX(10, 150), 17);
    EXPECT_EQ(StatusBar::labelX(0, 125), 6);
}

TEST_F(StatusBarTest, ElevenFieldsAroundTheControls)
{
    makeBar();
    EXPECT_EQ(frame->GetStatusBar(), bar);
    EXPECT_EQ(bar->GetName(), "statusBar");
    EXPECT_TRUE(bar->HasFlag(wxSTB_SIZEGRIP));
    EXPECT_TRUE(bar->HasFlag(wxSTB_SHOW_TIPS));
    EXPECT_TRUE(bar->HasFlag(wxSTB_ELLIPSIZE_END));
    EXPECT_TRUE(bar->HasFlag(wxFULL_REPAINT_ON_RESIZE));
    ASSERT_EQ(bar->GetFieldsCount(), 11);
    EXPECT_EQ(bar->label()->GetName(), "StatusBarLabel");
    EXPECT_EQ(bar->gauge()->GetName(), "StatusBarProgress");
    EXPECT_EQ(bar->gauge()->GetRange(), 100);
    EXPECT_EQ(bar->gauge()->GetSize(), wxSize(89, 15));
    EXPECT_FALSE(bar->gauge()->IsShown());

    const char* names[] = {"ExtendedLimitsPane",  "FreezeStatePane",  "HoldStatePane",
                           "CoarseFineStatePane", "KeyModeStatePane", "PcLoggingStatePane",
                           "AutoStoreStatePane",  "EEStatePane",      "CommsStatePane"};
    EXPECT_EQ(bar->GetStatusWidth(0), -1);
    EXPECT_EQ(bar->GetStatusWidth(1), 89);
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(names[i]);
        StatePane* pane = bar->panes()[i];
        EXPECT_EQ(pane->GetName(), names[i]);
        EXPECT_EQ(pane->GetParent(), bar);
        const int width = pane->GetSize().x;
        EXPECT_EQ(bar->GetStatusWidth(2 + i), i < 8 ? width - 2 : width + 20);
        // In its field, 3 in and 1 down, and whole inside the bar.
        const wxRect rect = field(2 + i);
        EXPECT_EQ(pane->GetPosition(), wxPoint(rect.x + 3, rect.y + 1));
        EXPECT_LE(pane->GetRect().GetBottom(), bar->GetClientSize().y - 1);
        EXPECT_GE(pane->GetPosition().y, 0);
    }
    EXPECT_EQ(bar->gauge()->GetPosition(), wxPoint(field(1).x + 3, field(1).y + 1));
    EXPECT_LE(bar->gauge()->GetRect().GetBottom(), bar->GetClientSize().y - 1);

    // Field 0 takes whatever the fixed fields leave.
    const int before = field(0).width;
    const int fixedBefore = field(10).GetRight() - field(1).x;
    const int barBefore = bar->GetSize().x;
    frame->SetSize(frame->GetSize().x + 200, frame->GetSize().y);
    // The window system takes the new size in its own time.
    ASSERT_TRUE(korr::testing::pumpUntil([&] {
        wxTheApp->Yield(true);
        return bar->GetSize().x == barBefore + 200;
    }));
    settle(frame);
    EXPECT_EQ(field(0).width, before + 200);
    EXPECT_EQ(field(10).GetRight() - field(1).x, fixedBefore);
    EXPECT_EQ(bar->label()->GetSize().x, field(0).width);
}

TEST_F(StatusBarTest, LabelStartsFivePercentOfTheScaleIntoFieldZero)
{
    struct Case
    {
        int percent;
        int offset;
    };
    for (const Case c : {Case{100, 5}, Case{150, 7}}) {
        SCOPED_TRACE(c.percent);
        korr::testing::DisplayScale scale(c.percent);
        makeBar();
        ASSERT_EQ(gw::dpiPercent(bar), c.percent);
        const wxRect rect = field(0);
        EXPECT_EQ(bar->label()->GetPosition(), wxPoint(rect.x + c.offset, rect.y));
        // A frame narrower than the fixed fields leaves field 0 no width: the
        // label is then empty, never of a negative size.
        EXPECT_EQ(bar->label()->GetSize(), wxSize(std::max(0, rect.width), rect.height));
        destroyFrame();
    }
}

TEST_F(StatusBarTest, StatusTextGoesToTheLabel)
{
    makeBar();
    EXPECT_EQ(bar->label()->GetLabel(), " ");
    bar->SetStatusText("Tab Selected: Maps", 0);
    EXPECT_EQ(bar->label()->GetLabel(), "Tab Selected: Maps");
    EXPECT_EQ(bar->GetStatusText(0), "Tab Selected: Maps");
    bar->SetStatusText("", 0);
    EXPECT_EQ(bar->label()->GetLabel(), "");
}

TEST_F(StatusBarTest, ProgressValuesAndTheFinishedCountdown)
{
    makeBar();
    wxGauge* gauge = bar->gauge();
    struct Case
    {
        double fraction;
        int value;
    };
    for (const Case c : {Case{0.0, 0}, Case{0.5, 50}, Case{0.25, 25}, Case{0.999, 99}}) {
        SCOPED_TRACE(c.fraction);
        bar->setProgress(c.fraction);
        EXPECT_EQ(gauge->GetValue(), c.value);
        EXPECT_TRUE(gauge->IsShown());
        EXPECT_EQ(bar->hideCountdown(), -1);
        EXPECT_FALSE(bar->holdsAnimTimer());
    }
    bar->setProgress(1.0);
    EXPECT_EQ(gauge->GetValue(), 100);
    EXPECT_TRUE(gauge->IsShown());
    EXPECT_EQ(bar->hideCountdown(), 24);
    EXPECT_TRUE(bar->holdsAnimTimer());
    // 24 decrements, then the tick that finds 0 hides the gauge.
    for (int tick = 1; tick <= 24; ++tick) {
        gw::AnimTimer::shared()->tick.emit();
        EXPECT_EQ(bar->hideCountdown(), 24 - tick);
        EXPECT_TRUE(gauge->IsShown());
    }
    gw::AnimTimer::shared()->tick.emit();
    EXPECT_FALSE(gauge->IsShown());
    EXPECT_EQ(bar->hideCountdown(), -1);
    EXPECT_FALSE(bar->holdsAnimTimer());
    // No longer connected: further ticks change nothing.
    gw::AnimTimer::shared()->tick.emit();
    EXPECT_FALSE(gauge->IsShown());
}

TEST_F(StatusBarTest, NegativeFractionEndsAsOneDoes)
{
    makeBar();
    bar->setProgress(0.4);
    bar->setProgress(-1.0);
    // The end of an operation reported as -1: an empty gauge, counting down.
    EXPECT_EQ(bar->gauge()->GetValue(), 0);
    EXPECT_EQ(bar->hideCountdown(), 24);
    EXPECT_TRUE(bar->holdsAnimTimer());
    EXPECT_TRUE(bar->gauge()->IsShown());
    for (int tick = 0; tick < 25; ++tick)
        bar->onProgressTick();
    EXPECT_FALSE(bar->gauge()->IsShown());

    // More than all of it shows a full gauge and ends as well.
    bar->setProgress(1.5);
    EXPECT_EQ(bar->gauge()->GetValue(), 100);
    EXPECT_EQ(bar->hideCountdown(), 24);
}

TEST_F(StatusBarTest, NewProgressCancelsTheCountdown)
{
    makeBar();
    korr::UserSettings::instance().setUiFps(5);
    bar->setProgress(1.0);
    EXPECT_EQ(bar->hideCountdown(), 5);
    bar->onProgressTick();
    bar->onProgressTick();
    // A second end restarts the countdown; the timer is held once.
    bar->setProgress(1.0);
    EXPECT_EQ(bar->hideCountdown(), 5);
    bar->setProgress(0.3);
    EXPECT_EQ(bar->hideCountdown(), -1);
    EXPECT_FALSE(bar->holdsAnimTimer());
    EXPECT_EQ(bar->gauge()->GetValue(), 30);
    for (int tick = 0; tick < 10; ++tick)
        gw::AnimTimer::shared()->tick.emit();
    EXPECT_TRUE(bar->gauge()->IsShown());
    // At 5 ticks a second the finished gauge goes on the sixth tick.
    bar->setProgress(1.0);
    for (int tick = 0; tick < 5; ++tick)
        gw::AnimTimer::shared()->tick.emit();
    EXPECT_TRUE(bar->gauge()->IsShown());
    gw::AnimTimer::shared()->tick.emit();
    EXPECT_FALSE(bar->gauge()->IsShown());
}

TEST_F(StatusBarTest, BarThatGoesWhileCountingDownTakesNoTick)
{
    makeBar();
    bar->setProgress(1.0);
    ASSERT_TRUE(bar->holdsAnimTimer());
    destroyFrame();
    gw::AnimTimer::shared()->tick.emit();
}

// The bar as the user sees it, in the light and dark themes at 100 % and
// 150 %: a status text, a running operation, an online ECU and frozen
// channels. The text
// reads on the bar's ground, the comms label on its green, and every pane
// sits whole inside the bar.
TEST_F(StatusBarTest, Screenshots)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    for (const auto& [dark, percent] : {std::pair(false, 100), std::pair(true, 100),
                                        std::pair(false, 150), std::pair(true, 150)}) {
        const std::string name = std::string("status-bar") + (dark ? "-dark" : "") +
                                 (percent == 150 ? "-150" : "") + ".png";
        SCOPED_TRACE(name);
        korr::testing::DisplayScale scale(percent);
        korr::testing::ThemeScope theme(dark ? 1 : 0);
        makeBar(percent == 150 ? 1900 : 1280);
        LitPanes lit;
        bar->attachPanes(lit);
        bar->SetStatusText("Reading calibration from the ECU", 0);
        bar->setProgress(0.44);
        bar->commsPane()->setCommsStatus(0x03);
        static_cast<PcLoggingStatePane*>(bar->panes()[5])->setState(2);
        settle(frame);
        // Lit: the hold, coarse/fine, key mode and EE panes white on red,
        // automatic storing white on black.
        const char* litTexts[] = {nullptr,       nullptr,         "Hold Max",      "Coarse",
                                  "Key Mode ON", "PC Logging ON", "Auto Store ON", "EE"};
        for (int i = 2; i < 8; ++i) {
            SCOPED_TRACE(litTexts[i]);
            EXPECT_EQ(bar->panes()[std::size_t(i)]->look().text, litTexts[i]);
            EXPECT_TRUE(bar->panes()[std::size_t(i)]->look().highlighted);
        }

        // The toolkit's drawing of the whole bar, also where it reaches
        // beyond the virtual screen's edge; the same picture twice in a
        // row: the bar has settled.
        wxImage shot;
        korr::testing::pumpUntil([&] {
            wxTheApp->Yield(true);
            wxBitmap bitmap;
            gw::renderWindowToBitmap(bar, bitmap, 24);
            wxImage now = bitmap.ConvertToImage();
            const bool same =
                shot.IsOk() && now.GetSize() == shot.GetSize() &&
                std::equal(now.GetData(), now.GetData() + 3 * now.GetWidth() * now.GetHeight(),
                           shot.GetData());
            shot = now;
            return same;
        });
        ASSERT_TRUE(shot.IsOk());
        shot.SaveFile(korr::testing::screenshotPath(name).string(), wxBITMAP_TYPE_PNG);

        // The status text on the bar's ground.
        const wxColour ground = korr::testing::pixelAt(shot, bar, bar, wxPoint(2, 2));
        EXPECT_EQ(isLight(ground), !dark);
        gw::Label* label = bar->label();
        wxClientDC dc(label);
        dc.SetFont(label->GetFont());
        const wxSize text = dc.GetTextExtent("Reading calibration from the ECU");
        const wxPoint at = label->GetPosition();
        const wxRect textArea(at, wxSize(text.x, label->GetSize().y));
        const wxColour ink = korr::testing::strongestAgainst(shot, textArea, ground);
        EXPECT_GE(korr::testing::contrastRatio(ink, ground), 4.5)
            << ink.GetAsString(wxC2S_CSS_SYNTAX) << " on " << ground.GetAsString(wxC2S_CSS_SYNTAX);
        EXPECT_GE(label->GetSize().y, text.y);

        // The comms pane's label, white on green.
        CommsStatePane* comms = bar->commsPane();
        const wxPoint commsAt = comms->GetPosition();
        const wxColour green = korr::testing::pixelAt(
            shot, bar, bar, commsAt + wxPoint(comms->GetSize().x - 2, comms->GetSize().y / 2));
        EXPECT_TRUE(korr::testing::nearColour(green, wxColour(0, 127, 0)))
            << green.GetAsString(wxC2S_CSS_SYNTAX);
        const wxColour white = korr::testing::strongestAgainst(
            shot,
            wxRect(commsAt + wxPoint(20, 0), wxSize(comms->GetSize().x - 20, comms->GetSize().y)),
            green);
        EXPECT_GE(korr::testing::contrastRatio(white, green), 4.5);
        // The frozen pane: its picture in white on red.
        FreezeStatePane* freeze = bar->freezePane();
        const wxRect freezeArea = freeze->GetRect();
        const wxColour red =
            korr::testing::pixelAt(shot, bar, bar, freezeArea.GetTopLeft() + wxPoint(1, 1));
        EXPECT_TRUE(korr::testing::nearColour(red, *wxRED)) << red.GetAsString(wxC2S_CSS_SYNTAX);
        EXPECT_GE(korr::testing::contrastRatio(
                      korr::testing::strongestAgainst(shot, freezeArea, red), red),
                  3.0);
        // Each lit pane's text reads on its ground.
        for (int i = 2; i < 8; ++i) {
            StatePane* pane = bar->panes()[std::size_t(i)];
            const wxRect area = pane->GetRect();
            const wxColour ground =
                korr::testing::pixelAt(shot, bar, bar, area.GetTopLeft() + wxPoint(1, 1));
            EXPECT_EQ(ground, pane->look().background) << litTexts[i];
            EXPECT_GE(korr::testing::contrastRatio(
                          korr::testing::strongestAgainst(shot, area, ground), ground),
                      3.0)
                << litTexts[i];
        }
        for (StatePane* pane : bar->panes())
            EXPECT_LE(pane->GetRect().GetBottom(), bar->GetClientSize().y - 1)
                << pane->GetName().ToStdString();
        destroyFrame();
    }
}

} // namespace statusbartest
