// The measurement-rate button and its dialog on a frame, as the tool bar
// holds it: the rate texts, the label of an absent setting, the spin box
// writing at once (0 is "Max Rate"), one dialog however often the button is
// clicked, a new one after OK, a change made elsewhere followed without a
// write back, and values that never reach the setting.
#include "app/mediator/windows/MeasurementRateButton.h"
#include "app/mediator/windows/MeasurementRateDialog.h"
#include "app/mediator/windows/tests/WindowsTestSupport.h"

#include "core/foundation/values/Variant.h"
#include "core/runtime/settings/testsupport/MemorySettings.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/widgets/AnimTimer.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/IconLabel.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/SpinBoxDouble.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>

namespace measurementratetest {

using namespace txcore;
namespace gw = korr::gui::wx;

// The tests plant values under this key directly, so it has to be the one the button, the dialog
// and readFastestMeasurementRate read. With a different spelling the reads would stay at the
// default of 10 ms.
const korr::String kKey(L"port/fastest_measurement_rate");

// The settings store, counting the writes.
class CountingSettings : public korr::ISettings
{
public:
    bool setValue(const korr::String& key, const korr::Variant& value) override
    {
        // Counts calls, not changes, so writing an unchanged value counts as well. That is how a
        // needless write back shows up.
        ++writes;
        return store.setValue(key, value);
    }
    korr::Variant value(const korr::String& key, const korr::Variant& defaultValue) const override
    {
        return store.value(key, defaultValue);
    }
    void remove(const korr::String& key) override { store.remove(key); }

    // Public so that a test can plant or read a value behind the counter; a change made through
    // store leaves writes as it was.
    korr::MemorySettings store;
    int writes = 0;
};

TEST(MeasurementRateText, RatesOfIntervals)
{
    struct Case
    {
        double intervalMs;
        const char* text;
    };
    // The text is 1000 / interval, with one decimal unless the rate is whole: 1000 / 2.5 gives
    // "400 Hz", 1000 / 7 = 142.857 gives "142.9 Hz" and 1000 / 3000 gives "0.3 Hz". Zero has its
    // own text because it has no rate to divide out. A negative interval is still formatted here;
    // keeping it out of the setting is the dialog's task.
    const Case cases[] = {
        {0, "Max Rate"},
        {10, "100 Hz"},
        {3, "333.3 Hz"},
        {0.5, "2000 Hz"},
        {2.5, "400 Hz"},
        {7, "142.9 Hz"},
        {100, "10 Hz"},
        {1000, "1 Hz"},
        {3000, "0.3 Hz"},
        {-10, "-100 Hz"},
        // Far beyond a 32-bit rate: shown, never truncated.
        {1e-7, "10000000000.0 Hz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intervalMs);
        EXPECT_EQ(measurementRateText(c.intervalMs), c.text);
    }
}

TEST(MeasurementRateText, StoredSetting)
{
    korr::MemorySettings settings;
    // An empty store yields the default of 10 ms, which the button shows as "100 Hz".
    EXPECT_EQ(readFastestMeasurementRate(settings), 10.0);
    settings.setValue(kKey, korr::Variant(2.5));
    EXPECT_EQ(readFastestMeasurementRate(settings), 2.5);
    settings.setValue(kKey, korr::Variant(0.0));
    // A stored 0 is a real choice and must not be mistaken for an absent value, which would turn
    // it into 10.
    EXPECT_EQ(readFastestMeasurementRate(settings), 0.0);
    settings.setValue(kKey, korr::Variant(korr::String("fast")));
    // Text that is no number falls back to the default, and so does a stored NaN below, so callers
    // get a usable interval.
    EXPECT_EQ(readFastestMeasurementRate(settings), 10.0);
    settings.setValue(kKey, korr::Variant(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ(readFastestMeasurementRate(settings), 10.0);
}

class MeasurementRateButtonTest : public ::testing::Test
{
protected:
    // The button is a child of the frame, which owns it from here on. It is handed the address of
    // the fixture's settings, so the frame has to go before the fixture's members do.
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "tools");
        wxTheApp->SetTopWindow(frame);
        button = new MeasurementRateButton(frame, &settings);
        frame->Show();
    }
    void TearDown() override
    {
        wxTheApp->SetTopWindow(nullptr);
        // Destroy only queues a frame for deletion. Running the pending calls here lets the
        // deletion happen while settings still exists, not during a later test.
        frame->Destroy();
        korr::testing::runPendingCalls();
    }

    // A click as the running program's event loop delivers it (GTK's request
    // for attention works inside the loop only).
    MeasurementRateDialog* click()
    {
        // The loop is never run; it is only made the active one until the end of this function,
        // which is enough for code that asks for the current loop. The dialog returned is null if
        // the click opened none.
        wxGUIEventLoop loop;
        wxEventLoopActivator active(&loop);
        txcore::testing::click(button);
        return button->dialog();
    }
    // The shown dialogs of the class.
    static int openDialogs()
    {
        // A closed dialog can stay in wxTopLevelWindows until its deferred deletion, so being
        // listed is not enough: hidden windows and those already marked for deletion are left out.
        int n = 0;
        for (wxWindow* top : wxTopLevelWindows)
            if (dynamic_cast<MeasurementRateDialog*>(top) && top->IsShown() &&
                !top->IsBeingDeleted() && !wxPendingDelete.Member(top))
                ++n;
        return n;
    }

    // Declared first, so it is set up before the other members and torn down after them.
    gw::ProgramGraphicsScope graphics;
    CountingSettings settings;
    wxFrame* frame = nullptr;
    MeasurementRateButton* button = nullptr;
};

TEST_F(MeasurementRateButtonTest, AbsentSettingShowsTheDefault)
{
    EXPECT_EQ(button->GetLabel(), "100 Hz");
    EXPECT_EQ(button->cachedRate(), 10.0);
    EXPECT_EQ(button->GetToolTipText(), "Select Fastest Measurement Rate");
    MeasurementRateDialog* dialog = click();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_EQ(dialog->GetParent(), button);
    EXPECT_TRUE(dialog->destroyOnClose);
    EXPECT_EQ(dialog->GetTitle(), "TXv4: Measurement Rate");
    EXPECT_TRUE(dialog->HasFlag(wxRESIZE_BORDER));
    EXPECT_EQ(dialog->spin()->value(), 10.0);
    EXPECT_EQ(dialog->spin()->minimum(), 0.0);
    EXPECT_EQ(dialog->spin()->maximum(), 100.0);
    EXPECT_EQ(dialog->spin()->step(), 1.0);
    // The spin box must keep room for at least 14 average characters in the dialog's font,
    // whatever that font is.
    EXPECT_GE(dialog->spin()->GetMinSize().x, 14 * dialog->GetCharWidth());
    EXPECT_EQ(dialog->hzLabel()->GetLabel(), "100 Hz");
    EXPECT_EQ(dialog->unitsLabel()->GetLabel(), "ms");
    EXPECT_EQ(dialog->iconLabel()->label()->GetLabel(), "Set Fastest Measurement Interval");
    EXPECT_EQ(korr::helpIdOf(dialog->spin()), "MeasurementRateDialog/rate_ms_spin");
    EXPECT_EQ(korr::helpIdOf(dialog->hzLabel()), "MeasurementRateDialog/rate_hz_label");
    EXPECT_EQ(korr::helpIdOf(dialog->okButton()), "MeasurementRateDialog/ok");
    // Opening writes nothing.
    EXPECT_EQ(settings.writes, 0);
}

TEST_F(MeasurementRateButtonTest, SpinBoxWritesAtOnceAndZeroIsMaxRate)
{
    MeasurementRateDialog* dialog = click();
    ASSERT_NE(dialog, nullptr);
    // No OK is involved: the value is in the store as soon as the spin box changes, and the label
    // follows with 1000 / 4 = 250.
    dialog->spin()->setValue(4);
    EXPECT_EQ(settings.store.values[kKey].toDouble(), 4.0);
    EXPECT_EQ(dialog->hzLabel()->GetLabel(), "250 Hz");

    dialog->spin()->setValue(0);
    EXPECT_EQ(settings.store.values[kKey].toDouble(), 0.0);
    EXPECT_EQ(dialog->hzLabel()->GetLabel(), "Max Rate");
    // The store's save tells the windows; the button follows.
    gw::SettingsChangedEvent::broadcast();
    EXPECT_EQ(button->GetLabel(), "Max Rate");
    EXPECT_EQ(button->cachedRate(), 0.0);
    EXPECT_EQ(dialog->spin()->value(), 0.0);
    // One write for 4 and one for 0; the broadcast must not add a third.
    EXPECT_EQ(settings.writes, 2);
}

TEST_F(MeasurementRateButtonTest, SecondClickBringsBackTheSameDialog)
{
    MeasurementRateDialog* first = click();
    ASSERT_NE(first, nullptr);
    // Gone behind the frame.
    first->Lower();
    MeasurementRateDialog* second = click();
    EXPECT_EQ(second, first);
    EXPECT_TRUE(first->IsShown());
    EXPECT_EQ(openDialogs(), 1);
}

TEST_F(MeasurementRateButtonTest, OkClosesAndTheNextClickMakesANewDialog)
{
    MeasurementRateDialog* first = click();
    ASSERT_NE(first, nullptr);
    first->spin()->setValue(20);
    txcore::testing::click(first->okButton());
    // OK hides the dialog at once, but the object still waits for its deletion.
    EXPECT_EQ(openDialogs(), 0);
    // Clicked again before the closed one is deleted: a new one all the same.
    MeasurementRateDialog* second = click();
    ASSERT_NE(second, nullptr);
    // Comparing addresses is meaningful only because the first dialog still exists; after its
    // deletion the new one could be given the same address.
    EXPECT_NE(second, first);
    EXPECT_EQ(openDialogs(), 1);
    // Now the first dialog is really deleted. That must not empty the button's reference, which
    // already points to the second one.
    korr::testing::runPendingCalls();
    EXPECT_EQ(button->dialog(), second);
    EXPECT_EQ(second->spin()->value(), 20.0);
    EXPECT_EQ(second->hzLabel()->GetLabel(), "50 Hz");

    // Closed by its close box: the guarded reference empties.
    second->Close();
    korr::testing::runPendingCalls();
    EXPECT_EQ(button->dialog(), nullptr);
    EXPECT_EQ(settings.store.values[kKey].toDouble(), 20.0);
}

TEST_F(MeasurementRateButtonTest, ChangeElsewhereIsFollowedWithoutWritingBack)
{
    MeasurementRateDialog* dialog = click();
    ASSERT_NE(dialog, nullptr);
    // Goes to the inner store, so that the counter stays at 0 and any write after the broadcast
    // must come from the button or the dialog.
    settings.store.setValue(kKey, korr::Variant(2.5));
    gw::SettingsChangedEvent::broadcast();
    EXPECT_EQ(button->GetLabel(), "400 Hz");
    EXPECT_EQ(dialog->spin()->value(), 2.5);
    // The rate label keeps its text; nothing was written.
    EXPECT_EQ(dialog->hzLabel()->GetLabel(), "100 Hz");
    EXPECT_EQ(settings.writes, 0);
    // The same settings again: nothing changes.
    gw::SettingsChangedEvent::broadcast();
    EXPECT_EQ(button->GetLabel(), "400 Hz");
    EXPECT_EQ(settings.writes, 0);
}

TEST_F(MeasurementRateButtonTest, InvalidRatesNeverReachTheSetting)
{
    MeasurementRateDialog* dialog = click();
    ASSERT_NE(dialog, nullptr);
    // One value well below zero, one just below it, and NaN, for which every ordered comparison is
    // false, so that a plain test for "less than 0" would let it through.
    for (const double bad : {-1.0, -0.001, std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(bad);
        // Calls the dialog directly, because the spin box would clamp a negative value before the
        // dialog saw it.
        dialog->setRate(bad);
        EXPECT_EQ(settings.writes, 0);
        EXPECT_EQ(dialog->hzLabel()->GetLabel(), "100 Hz");
    }
    // The spin box's own floor keeps typed values in range.
    dialog->spin()->setValue(-5);
    EXPECT_EQ(dialog->spin()->value(), 0.0);
    EXPECT_EQ(settings.store.values[kKey].toDouble(), 0.0);
}

// The dialog in the light and dark themes at 100 % and 150 %, for the eye:
// every control whole inside the dialog.
TEST_F(MeasurementRateButtonTest, Screenshots)
{
    for (const auto& [dark, percent] : {std::pair(false, 100), std::pair(true, 100),
                                        std::pair(false, 150), std::pair(true, 150)}) {
        // The dark theme at 150 % gives "measurement-rate-dark-150.png", so no round overwrites
        // another's picture.
        const std::string name = std::string("measurement-rate") + (dark ? "-dark" : "") +
                                 (percent == 150 ? "-150" : "") + ".png";
        SCOPED_TRACE(name);
        // Scale and theme are in place before the click, so the dialog is built under them, and
        // they last until the end of the round.
        korr::testing::DisplayScale scale(percent);
        korr::testing::ThemeScope theme(dark ? 1 : 0);
        MeasurementRateDialog* dialog = click();
        ASSERT_NE(dialog, nullptr);
        // 3 ms gives "333.3 Hz", longer than the "100 Hz" the first dialog opens with, so the
        // label has to find room for a grown text.
        dialog->spin()->setValue(3);
        dialog->Move(40, 40);
        txcore::testing::screenshot(dialog, name);
        const wxSize client = dialog->GetClientSize();
        for (wxWindow* child :
             {static_cast<wxWindow*>(dialog->iconLabel()), static_cast<wxWindow*>(dialog->spin()),
              static_cast<wxWindow*>(dialog->unitsLabel()),
              static_cast<wxWindow*>(dialog->hzLabel()),
              static_cast<wxWindow*>(dialog->okButton())}) {
            // GetRect is relative to the parent's client area, so it can be held against a
            // rectangle of the client size starting at 0, 0.
            const wxRect rect = child->GetRect();
            EXPECT_TRUE(wxRect(client).Contains(rect)) << child->GetName().ToStdString();
            EXPECT_GE(rect.height, child->GetBestSize().y) << child->GetName().ToStdString();
        }
        EXPECT_GE(dialog->hzLabel()->GetSize().x, dialog->hzLabel()->GetBestSize().x);
        // The dialog has to be gone before the next round, or the click would bring back this one,
        // built for the previous scale and theme.
        dialog->Close();
        korr::testing::runPendingCalls();
    }
}

} // namespace measurementratetest
