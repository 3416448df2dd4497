// The signal generator on a real session and a scripted sound host: the
// device list, the value output writing its object at the knob's frequency,
// two views sharing one sound device, the waveform table's size and memory,
// the layout archive and the failures shown when the sound side is missing.
#include "app/dashboard/controls/SignalGenView.h"
#include "app/dashboard/controls/tests/EditViewsFixture.h"
#include "app/object_select/MetaObjectSelector.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "app/scripting/ScriptErrorQueue.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/Table.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/DoubleEdit.h"
#include "gui/widgets/Knob.h"
#include "gui/widgets/SpinBox.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/ModalLoop.h"
#include "platform/audio/testsupport/FakeAudioHost.h"
#include "platform/clock/Clock.h"

#include <sstream>

#include <wx/image.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>

namespace editviewstest {
namespace {

using txcore::SignalGenView;
namespace gw = korr::gui::wx;
namespace fake = korr::platform::audio::fake;

// Every text of a dialog and its children.
String textsOf(wxWindow& window)
{
    // A message dialog keeps its text in the dialog object and not in a child label, so it is read
    // through GetMessage first; other dialogs are covered by the walk over their static texts. The
    // walk goes depth first, one text per line.
    String all;
    if (auto* box = dynamic_cast<wxMessageDialogBase*>(&window))
        all += String(box->GetMessage()) + String("\n");
    for (wxWindow* child : window.GetChildren()) {
        if (auto* text = dynamic_cast<wxStaticText*>(child))
            all += String(text->GetLabel()) + String("\n");
        all += textsOf(*child);
    }
    return all;
}

// Fixture that puts two sound devices on a fake host and pins the clock. The tests work the view
// through the same selectors, check box and handlers that the window uses, then read the result
// from the view, the fake stream or the Boost object.
class SignalGenViewTest : public EditViewsTest
{
protected:
    // The devices and the pinned tick are in place before a test calls makeView, because a view
    // shows the devices the host has when it is made.
    void SetUp() override
    {
        EditViewsTest::SetUp();
        sound.add("Speakers", 2, {44100, 48000});
        // Four outputs and two inputs, listed as "(I:2 O:4)"; Speakers names neither inputs nor a
        // host and is listed under ALSA with I:0.
        sound.add("Interface", 4, {22050, 96000, 192000}, 2, "JACK");
        tick.set(1000);
    }
    // The frame is the parent and so owns the view; tests keep plain pointers. The recorder is
    // shared, so in a test with several views it collects the frequency events of each.
    SignalGenView* makeView()
    {
        auto* view = new SignalGenView(frame);
        view->SetSize(800, 260);
        view->setSession(session.get());
        view->addScriptListener(String("frequency_changed"), &frequencies);
        return view;
    }
    static std::vector<String> items(const gw::ComboBox& combo)
    {
        std::vector<String> texts;
        for (int n = 0; n < combo.count(); ++n)
            texts.push_back(combo.itemText(n));
        return texts;
    }
    // Picks by exact text, so a changed label fails here by name. A missing item records a failure
    // but does not stop the test.
    static void choose(gw::ComboBox& combo, const char* text)
    {
        for (int n = 0; n < combo.count(); ++n)
            if (combo.itemText(n) == String(text)) {
                combo.setSelection(n);
                return;
            }
        ADD_FAILURE() << "no item " << text;
    }
    // The size is set before the cells, so that the table has a site for each index. A failed
    // ASSERT leaves only this helper, and the calling test goes on.
    static void setCells(SignalGenView& view, std::vector<float> cells)
    {
        view.setCellCount(std::uint32_t(cells.size()));
        for (std::size_t i = 0; i < cells.size(); ++i)
            ASSERT_TRUE(view.waveformTable()->setReal(vellora::Var::ofFloat(cells[i]), int(i),
                                                      view.waveformCalibration()));
    }
    // Sets the box and then calls the handler directly, so the switch takes effect without a click
    // or an event loop.
    static void enable(SignalGenView& view, bool on)
    {
        view.enableOutputCheck()->SetValue(on);
        view.onEnableOutput();
    }
    // Reads the scaled value back from the calibration the value output writes to, so the checks
    // see the write itself and not the view's idea of it.
    double boostValue() { return boost->readScaled(vellora::SiteIndex(), ecu).toDouble(); }

    fake::FakeHost sound;
    korr::platform::PinnedTick tick;
    // Each entry of events holds the arguments of one event; argument 0 is the frequency in hertz.
    EventRecorder frequencies;
};

TEST_F(SignalGenViewTest, TheValueOutputWritesItsObjectAtTheKnobsFrequency)
{
    SignalGenView* view = makeView();
    // Without a rate the knob's left end is still 0.1 Hz, the rest 0.
    view->frequencyKnob()->setPosition(0);
    EXPECT_DOUBLE_EQ(view->frequency(), 0.1);
    view->frequencyKnob()->setPosition(0.5);
    EXPECT_DOUBLE_EQ(view->frequency(), 0.0);
    EXPECT_EQ(items(*view->deviceSelect()),
              (std::vector<String>{String("[TX] Value"), String("[ALSA] (I:0 O:2) Speakers"),
                                   String("[JACK] (I:2 O:4) Interface")}));
    choose(*view->deviceSelect(), "[TX] Value");
    EXPECT_EQ(items(*view->sampleRateSelect()), (std::vector<String>{String("100")}));
    EXPECT_EQ(view->sampleRate(), 100u) << "the value output's rate is chosen at once";

    // At rate 100 the knob sweeps 0.1 Hz to 50 Hz.
    const std::vector<std::pair<double, double>> knob = {{0.5, 2.24}, {0.0, 0.1}, {1.0, 50.0}};
    // The ends are 0.1 Hz and half the rate, 100 / 2 = 50. The middle is their geometric mean, the
    // square root of 0.1 * 50 = 2.236, rounded to 2.24, so equal turns of the knob multiply the
    // frequency by equal factors.
    for (const auto& [position, hertz] : knob) {
        view->frequencyKnob()->setPosition(position);
        EXPECT_DOUBLE_EQ(view->frequency(), hertz) << position;
        EXPECT_DOUBLE_EQ(view->frequencyEdit()->value(), hertz) << position;
    }
    // Stops the test on an empty list, since back() below needs at least one event. The last
    // position tried was 1.0, hence 50.
    ASSERT_FALSE(frequencies.events.empty());
    EXPECT_DOUBLE_EQ(frequencies.events.back()[0].toDouble(), 50.0);
    // Moves the knob off its right end first; otherwise the check for position 1.0 would pass even
    // if setFrequency left the knob alone.
    view->frequencyKnob()->setPosition(0.5);
    view->setFrequency(1000);
    EXPECT_DOUBLE_EQ(view->frequencyKnob()->position(), 1.0);
    EXPECT_DOUBLE_EQ(view->frequencyEdit()->value(), 50.0) << "typed frequencies are held";
    // 1 Hz also sets the period of 1000 ms that the timed writes below count on.
    view->setFrequency(1);
    EXPECT_DOUBLE_EQ(view->frequency(), 1.0);

    view->objectSelect()->selectObject(boost);
    ASSERT_EQ(view->targetObject().get(), boost);
    setCells(*view, {40, 200});
    EXPECT_EQ(view->lastWaveform().cells, (std::vector<float>{40, 200}));

    // The waveform and the target are already set here, so this shows that neither of them creates
    // the device; only switching on does.
    EXPECT_EQ(view->valueDevice(), nullptr) << "switching off without a device makes none";
    enable(*view, false);
    EXPECT_EQ(view->valueDevice(), nullptr);
    enable(*view, true);
    ASSERT_NE(view->valueDevice(), nullptr);
    EXPECT_TRUE(view->valueDevice()->isRunning());
    // Half a second a cell at 1 Hz.
    const std::vector<std::pair<std::uint32_t, double>> writes = {
        {1010, 40}, {1400, 40}, {1600, 200}, {1990, 200}, {2100, 40}};
    // The clock started at 1000, a whole period, so the last three digits give the phase: 1600 is
    // 600 ms in and falls in the second cell (200), while 2100 has wrapped to 100 ms and is back
    // in the first (40).
    for (const auto& [at, value] : writes) {
        tick.set(at);
        // The device is ticked by hand, so each write happens at exactly the pinned time.
        view->valueDevice()->tick();
        EXPECT_DOUBLE_EQ(boostValue(), value) << at;
    }
    enable(*view, false);
    ASSERT_NE(view->valueDevice(), nullptr) << "switching off keeps the device";
    EXPECT_FALSE(view->valueDevice()->isRunning());
    // The stopped device still holds its target.
    EXPECT_EQ(view->valueDevice()->target(), boost);
}

TEST_F(SignalGenViewTest, ViewsOnOneSoundDeviceShareItsStream)
{
    SignalGenView* first = makeView();
    SignalGenView* second = makeView();
    choose(*first->deviceSelect(), "[JACK] (I:2 O:4) Interface");
    EXPECT_EQ(items(*first->sampleRateSelect()),
              (std::vector<String>{String("22050"), String("96000"), String("192000")}))
        << "only the rates the device supports";
    EXPECT_EQ(items(*first->channelSelect()),
              (std::vector<String>{String("1"), String("2"), String("3"), String("4")}));
    // The value output has a single rate and takes it at once; with several rates the choice stays
    // open, and 0 stands for none.
    EXPECT_EQ(first->sampleRate(), 0u) << "no rate is chosen for the user";
    EXPECT_EQ(first->channelSelect()->selection(), -1);

    for (SignalGenView* view : {first, second}) {
        choose(*view->deviceSelect(), "[JACK] (I:2 O:4) Interface");
        choose(*view->sampleRateSelect(), "22050");
        // Both cells hold 0.5, so the wave is flat and the samples can be compared without regard
        // to frequency or phase.
        setCells(*view, {0.5f, 0.5f});
    }
    // Channel labels count from 1 and the fake's output arrays from 0: "1" is output[0] and "3" is
    // output[2].
    choose(*first->channelSelect(), "1");
    choose(*second->channelSelect(), "3");
    enable(*first, true);
    enable(*second, true);
    // Checked before the comparison, because two null devices would also be equal.
    ASSERT_NE(first->audioDevice(), nullptr);
    EXPECT_EQ(first->audioDevice(), second->audioDevice());
    EXPECT_EQ(sound.openCount, 1) << "one stream for both views";
    ASSERT_NE(sound.last, nullptr);
    // The stream is opened with all four of the device's outputs although the first view needs
    // one, so the second view finds its channel in the stream already open.
    EXPECT_EQ(sound.last->parameters.outputChannels, 4);
    EXPECT_EQ(sound.last->parameters.sampleRate, 22050.0);
    sound.last->run(4);
    EXPECT_EQ(sound.last->output[0], std::vector<float>(4, 0.5f));
    EXPECT_EQ(sound.last->output[2], std::vector<float>(4, 0.5f));

    // Switching off silences the channel but keeps hold of the device, which is why the stream
    // still runs and the first view's channel still sounds.
    enable(*second, false);
    sound.last->run(4);
    EXPECT_EQ(sound.last->output[0], std::vector<float>(4, 0.5f));
    EXPECT_EQ(sound.last->output[2], std::vector<float>(4, 0.0f)) << "only its channel is silent";

    // The last view to let the device go closes its stream; choosing
    // another sound device lets it go too.
    const std::size_t registered = txcore::AudioDevice::registeredDevices();
    // The count above is taken while both views hold the shared device. Choosing Speakers without
    // switching it on creates no device, so the view is left with none.
    choose(*first->deviceSelect(), "[ALSA] (I:0 O:2) Speakers");
    EXPECT_EQ(first->audioDevice(), nullptr);
    sound.last->run(4);
    EXPECT_EQ(sound.last->output[0], std::vector<float>(4, 0.0f)) << "its old channel is silent";
    choose(*first->deviceSelect(), "[TX] Value");
    EXPECT_EQ(first->audioDevice(), nullptr);
    // The second view is switched off but still holds the device, and that alone keeps the stream
    // alive.
    EXPECT_EQ(sound.liveStreams, 1);
    choose(*second->deviceSelect(), "[TX] Value");
    EXPECT_EQ(sound.liveStreams, 0);
    // Compared with the earlier count and not with zero, so that only the shared device's own
    // entry matters.
    EXPECT_EQ(txcore::AudioDevice::registeredDevices(), registered - 1);
}

TEST_F(SignalGenViewTest, TheTableKeepsItsMemoryAcrossSizes)
{
    SignalGenView* view = makeView();
    EXPECT_EQ(view->cellCount(), 37u);
    // The view's count and the table's own site count must agree, here at the default size.
    EXPECT_EQ(view->waveformTable()->siteCount(view->waveformCalibration()), 37);
    std::vector<float> ramp;
    // Gives each cell its own value, from 0 to 36 / 40 = 0.9, so a lost or shifted cell shows up
    // in the comparison.
    for (int i = 0; i < 37; ++i)
        ramp.push_back(float(i) / 40);
    setCells(*view, ramp);
    // Cells 10 to 36 are only hidden by the smaller size; growing back to 37 must bring them back
    // unchanged.
    view->setCellCount(10);
    EXPECT_EQ(view->lastWaveform().cells.size(), 10u) << "cells beyond the size are not played";
    view->setCellCount(37);
    EXPECT_EQ(view->lastWaveform().cells, ramp);
    // The size is held to 2 to 1024: 1 becomes 2 and 5000 becomes 1024.
    view->setCellCount(1);
    EXPECT_EQ(view->cellCount(), 2u);
    view->setCellCount(5000);
    EXPECT_EQ(view->cellCount(), 1024u);
}

TEST_F(SignalGenViewTest, TheLayoutRestoresEverythingButTheOutputsState)
{
    SignalGenView* view = makeView();
    choose(*view->deviceSelect(), "[TX] Value");
    view->objectSelect()->selectObject(boost);
    setCells(*view, {10, 20, 30});
    view->interpolateCheck()->SetValue(true);
    view->onInterpolateToggled();
    view->setFrequency(4);
    // Switched on before saving, so the checks that the loaded views are off prove something.
    enable(*view, true);
    korr::ArchiveXml out(korr::ArchiveWrite);
    {
        // The context gives the archive the session, against which the target object is stored and
        // found again. The block ends both the context and the root element before the text is
        // taken.
        const txcore::SessionContextScope context(out, session.get());
        korr::ArchiveElement root(L"view", out);
        view->serialize(out);
    }
    String text;
    out.writeToString(text, false);
    EXPECT_NE(text.find(String(":Boost</txobject>")), String::npos) << text;

    // The same view in binary form. The stream is consumed by reading, so the loop below may load
    // from it once only.
    std::stringstream binary;
    {
        korr::Archive bytes(static_cast<std::ostream&>(binary), korr::ArchiveWrite);
        const txcore::SessionContextScope context(bytes, session.get());
        view->serialize(bytes);
    }

    for (const bool fromText : {true, false}) {
        SCOPED_TRACE(fromText ? "text" : "binary");
        // A new view for each form starts at 37 cells and without an object, so the values found
        // afterwards come from the archive.
        SignalGenView* loaded = makeView();
        if (fromText) {
            korr::ArchiveXml in(korr::ArchiveRead);
            in.readFromString(text);
            const txcore::SessionContextScope context(in, session.get());
            // Opens the element by the name it was written under; the binary form was written
            // without one.
            korr::ArchiveElement root(L"view", in);
            loaded->serialize(in);
        } else {
            korr::Archive in(static_cast<std::istream&>(binary), korr::ArchiveRead);
            const txcore::SessionContextScope context(in, session.get());
            loaded->serialize(in);
        }
        EXPECT_EQ(loaded->deviceSelect()->text(), String("[TX] Value"));
        EXPECT_EQ(loaded->targetObject().get(), boost);
        EXPECT_EQ(loaded->sampleRate(), 100u);
        // 4 Hz lies within the 0.1 to 50 Hz that the restored rate of 100 allows, so it comes back
        // unchanged.
        EXPECT_DOUBLE_EQ(loaded->frequency(), 4.0);
        EXPECT_TRUE(loaded->interpolateCheck()->GetValue());
        EXPECT_EQ(loaded->cellCount(), 3u);
        EXPECT_EQ(loaded->lastWaveform().cells, (std::vector<float>{10, 20, 30}));
        EXPECT_TRUE(loaded->lastWaveform().interpolate);
        EXPECT_FALSE(loaded->isOutputEnabled());
        EXPECT_EQ(loaded->valueDevice(), nullptr) << "loading never switches an output on";
    }
}

TEST_F(SignalGenViewTest, FailuresOfTheSoundSideAreShownAndTheValueOutputStays)
{
    struct Case
    {
        const char* what;
        bool library;
        int initError;
        const char* message;
    };
    const Case cases[] = {
        {"no library", false, 0, "Failed to load libportaudio.so.2"},
        {"no start", true, -9999, "Failed to initialize portaudio: Fake error -9999"},
    };
    for (const Case& c : cases) {
        // Set before makeView, because the view meets these failures while it is being set up, not
        // when an output is switched on.
        sound.libraryPresent = c.library;
        sound.initializeError = c.initError;
        String shown;
        // Stands in for the modal loop as long as it lives: it collects the dialog's texts and
        // answers OK, so no dialog waits for a user. It must exist before the view that raises the
        // dialog.
        const gw::ModalRunnerHook::Scope runner([&](wxDialog& dialog) -> int {
            shown += textsOf(dialog);
            return wxID_OK;
        });
        SignalGenView* view = makeView();
        EXPECT_NE(shown.find(String(c.message)), String::npos) << c.what << ": " << shown;
        EXPECT_EQ(items(*view->deviceSelect()), (std::vector<String>{String("[TX] Value")}))
            << c.what;
        view->Destroy();
    }

    // Clears what the last case left, so that the next failure comes from opening the stream and
    // not from starting the library.
    sound.libraryPresent = true;
    sound.initializeError = 0;
    sound.openError = -9996;
    String shown;
    const gw::ModalRunnerHook::Scope runner([&](wxDialog& dialog) -> int {
        shown += textsOf(dialog);
        return wxID_OK;
    });
    SignalGenView* view = makeView();
    choose(*view->deviceSelect(), "[ALSA] (I:0 O:2) Speakers");
    choose(*view->sampleRateSelect(), "48000");
    choose(*view->channelSelect(), "2");
    // Listing devices and choosing one worked; the stream is opened only now, and so the error
    // appears only now.
    enable(*view, true);
    EXPECT_NE(shown.find(String("Fake error -9996")), String::npos) << shown;
    // After the failed opening the view still has its device object, but a closed one.
    ASSERT_NE(view->audioDevice(), nullptr);
    EXPECT_FALSE(view->audioDevice()->isOpen());

    // A device without a channel gives no stream to open.
    sound.add("Mute", 0, {44100});
    // Drops the earlier message, so it cannot satisfy the check below. The view is made after the
    // device was added, so its list includes Mute.
    shown.clear();
    SignalGenView* mute = makeView();
    choose(*mute->deviceSelect(), "[ALSA] (I:0 O:0) Mute");
    // The device names 44100, but without an output there is no rate to offer.
    EXPECT_EQ(mute->sampleRateSelect()->count(), 0);
    enable(*mute, true);
    // The open error is still set in the fake, yet another message appears: the missing channels
    // are found before a stream is asked for.
    EXPECT_NE(shown.find(String("Failed to generate stream channels")), String::npos) << shown;
}

TEST_F(SignalGenViewTest, TheScriptHearsEveryFrequencyChange)
{
    SignalGenView* view = makeView();
    choose(*view->deviceSelect(), "[TX] Value");
    view->setTitle(String("Idle wobble"));
    EXPECT_EQ(view->GetToolTipText(), wxString("Idle wobble")) << "the title is the tooltip";
    // What scripts of earlier tests left waiting.
    txcore::takeQueuedScriptErrors();
    // Each call grows the waveform by a cell: what the script saw shows.
    view->setScript(String("function onFrequencyChanged() {\n"
                           "    if (view.frequency > 1) view.numCells = view.numCells + 1;\n"
                           "}\n"));
    // Choosing the device may have raised events of its own; the counts below start from here.
    frequencies.events.clear();
    view->setFrequency(3);
    view->setFrequency(7);
    for (const txcore::JSError& e : txcore::takeQueuedScriptErrors())
        ADD_FAILURE() << e.message();
    // The default 37 cells plus one for each of the two changes; both 3 and 7 pass the script's
    // test for more than 1.
    EXPECT_EQ(view->cellCount(), 39u);
    ASSERT_EQ(frequencies.events.size(), 2u);
    EXPECT_DOUBLE_EQ(frequencies.events[1][0].toDouble(), 7.0);

    // A top level runs once, not at each change; the event still fires.
    view->setScript(String("view.numCells = view.numCells + 1;\n"));
    // Setting the script ran its top level once, 39 to 40, and these two changes add nothing to
    // the cells but two events, 2 to 4.
    view->setFrequency(4);
    view->setFrequency(5);
    EXPECT_EQ(view->cellCount(), 40u);
    EXPECT_EQ(frequencies.events.size(), 4u);

    // A script that does not compile calls nothing.
    view->setScript(String("function onFrequencyChanged( {"));
    view->setFrequency(6);
    // No function of an earlier script is left to run either.
    EXPECT_EQ(view->cellCount(), 40u);
    EXPECT_EQ(frequencies.events.size(), 5u) << "the event fires without a script";
    EXPECT_FALSE(txcore::takeQueuedScriptErrors().empty()) << "the compile error is reported";

    // The layout keeps the script.
    korr::ArchiveXml out(korr::ArchiveWrite);
    {
        const txcore::SessionContextScope context(out, session.get());
        korr::ArchiveElement root(L"view", out);
        view->serialize(out);
    }
    String text;
    out.writeToString(text, false);
    // The text is kept exactly as set, even though it does not compile, so a half-written script
    // survives saving.
    EXPECT_NE(text.find(String("<script>function onFrequencyChanged( {</script>")),
              String::npos)
        << text;
}

// The generator on the value output with a triangle of five cells, in the
// light and the dark theme at 100 and 150 %.
TEST_F(SignalGenViewTest, Pictures)
{
    // Image handlers are shared by the whole process and wxImage owns the one it is given, so one
    // is added only if PNG has none yet.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    for (const int scale : {100, 150})
        for (const int mode : {0, 1}) {
            // Theme and scale are set before the frame is sized and the view is made, so both are
            // built under them; they are undone at the end of the pass, after the view has gone.
            korr::testing::ThemeScope theme(mode);
            korr::testing::DisplayScale display(scale);
            frame->SetClientSize(gw::scaleByDpi(frame, 820, 280));
            SignalGenView* view = makeView();
            view->SetSize(gw::scaleByDpi(frame, 800, 260));
            choose(*view->deviceSelect(), "[TX] Value");
            view->objectSelect()->selectObject(boost);
            setCells(*view, {0, 100, 200, 100, 0});
            view->interpolateCheck()->SetValue(true);
            view->onInterpolateToggled();
            view->setFrequency(2);
            view->Layout();
            // Lets pending layout and painting finish, so the picture shows the final state.
            korr::testing::settle();
            wxBitmap shot;
            gw::renderWindowToBitmap(view, shot, 24);
            // Mode and scale are both in the name, as in signal_generator_dark_150.png, so the
            // four pictures do not overwrite each other.
            const std::string name = std::string("signal_generator_") +
                                     (mode ? "dark_" : "light_") + std::to_string(scale) + ".png";
            EXPECT_TRUE(shot.ConvertToImage().SaveFile(korr::testing::screenshotPath(name).string(),
                                                       wxBITMAP_TYPE_PNG));
            // The view goes and the queue is settled while theme and scale still hold, and the
            // next pass starts with a frame free of it.
            view->Destroy();
            korr::testing::settle();
        }
}

} // namespace
} // namespace editviewstest
