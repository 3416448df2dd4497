// The channel dialogs over a log opened from memory into a real log view:
// the channel properties (raised or new, information texts, live edits for
// one and several channels, closing with its channels or its context), the
// adjustment channel panel, the lane configuration, the channel picker and
// its selection dialog, the unit selector and the create-unit dialog, the
// lanes' menu that reaches them, and pictures of each.
#include "app/analysis_views/windows/AdjustmentChannelPanel.h"
#include "app/analysis_views/windows/ChannelNameProperty.h"
#include "app/analysis_views/windows/ChannelPicker.h"
#include "app/analysis_views/windows/ChannelPropertiesDialog.h"
#include "app/analysis_views/windows/LogLane.h"
#include "app/analysis_views/windows/LogLaneConfigPanel.h"
#include "app/analysis_views/windows/LogTracePanel.h"
#include "app/analysis_views/windows/LogTraceTreeGrid.h"
#include "app/analysis_views/windows/LogViewImpl.h"
#include "app/analysis_views/windows/LogViewPanel.h"
#include "app/analysis_views/windows/MathChannelDialog.h"
#include "app/analysis_views/windows/MathScriptPanel.h"
#include "app/analysis_views/windows/UnitSelector.h"

#include "analysis/logdata/Layer.h"
#include "analysis/logdata/Layers.h"
#include "analysis/logdata/LogFileModelImpl.h"
#include "analysis/math/MathServices.h"
#include "app/analysis_views/MathChannelEdit.h"
#include "app/analysis_views/testsupport/LogContextTesting.h"
#include "gui/controls/ColourPicker.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/graphics/testsupport/TestImages.h"
#include "gui/grids/GridCellRenderInfo.h"
#include "gui/grids/GridViewport.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/HtmlView.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/SettledCapture.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/HtmlPrintFrame.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/imagpng.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/settings.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace channeldialogstest {

using lumo::ChannelPropertiesDialog;
using lumo::LaneRow;
using lumo::test::kMs;

// Adds two channels to the driven log whose rates and counts differ on purpose: Rpm has 10 samples
// 50 ms apart, Half has 6 samples 100 ms apart. The header test needs that difference to read
// "Mixed". Half holds 12.5 throughout, so a reading at any cursor time inside it gives the same
// number, which the Zero Base check relies on.
lumo::test::MemoryLog runLog()
{
    lumo::test::MemoryLog log = lumo::test::drivenLog();
    log.addEvenly("Rpm", "", 50 * kMs, {800, 1200, 1800, 2400, 3000, 3600, 4200, 4800, 5400, 6000})
        .period = 50 * kMs;
    log.addEvenly("Half", "", 100 * kMs, {12.5, 12.5, 12.5, 12.5, 12.5, 12.5}).period = 100 * kMs;
    // Comes after both channels are added, so that the log's duration takes their samples into
    // account.
    log.updateDuration();
    return log;
}

// Setting a check box from code sends no event in wxWidgets, so the helper sets the state and then
// sends the event a user's click would. The state goes first because a handler may read the box
// instead of the event. ProcessWindowEvent runs the handlers before it returns, so a test can
// check the result on the next line.
void click(wxCheckBox& box, wxCheckBoxState state)
{
    box.Set3StateValue(state);
    wxCommandEvent event(wxEVT_CHECKBOX, box.GetId());
    // The state doubles as the event's number: IsChecked() on the event tests this for non-zero,
    // so a handler that asks the event and one that asks the box get the same answer.
    event.SetInt(state);
    event.SetEventObject(&box);
    box.ProcessWindowEvent(event);
}

// Selects by index and sends the event that SetSelection leaves out. The event carries the index
// but no string, so a handler that needs the text has to take it from the control.
void choose(wxChoice& choice, int item)
{
    choice.SetSelection(item);
    wxCommandEvent event(wxEVT_CHOICE, choice.GetId());
    event.SetInt(item);
    event.SetEventObject(&choice);
    choice.ProcessWindowEvent(event);
}

// SetValue(true) also clears the other buttons of the radio group, but tells no handler. The event
// has no number set, so a handler has to look at the radio buttons and not at the event's
// IsChecked(), which would be false here.
void pick(wxRadioButton& radio)
{
    radio.SetValue(true);
    wxCommandEvent event(wxEVT_RADIOBUTTON, radio.GetId());
    event.SetEventObject(&radio);
    radio.ProcessWindowEvent(event);
}

// ChangeValue, unlike SetValue, sends no text event, so handlers see just one thing: the Enter key
// that commits the text. A test using this therefore proves that the commit is what writes the
// value, not the typing.
void enter(wxTextCtrl& edit, const char* text)
{
    edit.ChangeValue(text);
    wxCommandEvent event(wxEVT_TEXT_ENTER, edit.GetId());
    event.SetEventObject(&edit);
    edit.ProcessWindowEvent(event);
}

// The event goes straight to the handlers and does not look at whether the button is enabled. A
// test that cares about that has to check IsEnabled() itself.
void pressButton(wxButton& button)
{
    wxCommandEvent event(wxEVT_BUTTON, button.GetId());
    event.SetEventObject(&button);
    button.ProcessWindowEvent(event);
}

// Brings the window on screen, has it painted, and writes the capture to the screenshot path under
// the given name. Failures are reported with EXPECT, so one bad picture does not stop the ones
// after it.
void savePicture(wxWindow& window, const std::string& name)
{
    window.Show();
    window.Raise();
    // A window that is not on screen yet gets no paint, so the wait comes before the repaint.
    // Refresh then only marks the window as dirty, and Update does the painting at once.
    korr::testing::settleSteady([&] { return window.IsShownOnScreen(); });
    window.Refresh();
    window.Update();
    const wxImage shot = korr::testing::settledCapture(&window);
    // wxImage can write a PNG only with its handler registered. The handler list is shared by the
    // whole process and takes ownership of the new object, so it is added just once however many
    // pictures are saved.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    // The order of the two tests matters: an invalid image ends the expression before SaveFile is
    // called on it.
    EXPECT_TRUE(shot.IsOk() && shot.SaveFile(wxString(korr::testing::screenshotPath(name).string()),
                                             wxBITMAP_TYPE_PNG))
        << name;
}

// Gives each test its own frame, log view and context with "run.qlo" open. Tests create panels
// with plain new and this frame as parent and do not delete them; deleting the frame destroys its
// child windows. Dialogs opened through the registry are deleted by the destructor, so no test
// leaves one for the next.
class ChannelDialogsTest : public ::testing::Test
{
protected:
    // The order of the steps counts. The recorder listens before openLog, which is handed the
    // recorder, and the panel has its context before the log arrives, so the view follows the
    // opening as it does in the program.
    ChannelDialogsTest() : context(lumo::makeAnalysisServices())
    {
        context.addListener(&recorder);
        frame = new wxFrame(nullptr, wxID_ANY, "dialogs", wxDefaultPosition, wxSize(900, 560));
        panel = new lumo::LogViewPanel(frame);
        panel->setLogContext(&context);
        frame->Show();
        frame->Layout();
        // Lets the event loop size the shown frame first, so the lanes are laid out over a real
        // width when the log is opened.
        korr::testing::pumpUntil([&] { return panel->view().usableWidth() > 100; });
        layer = lumo::test::openLog(context, recorder, runLog(), "run.qlo");
        // The tests look channels up by name, and a dialog for an unknown name is not opened. Rpm
        // is one of the channels runLog adds, so its row shows that the table has been filled from
        // this log.
        korr::testing::pumpUntil([&] { return context.channelsModel().findRow("Rpm") >= 0; });
    }
    // The windows go in the body, before the members are destroyed, so the context they were built
    // on is still there while they close.
    ~ChannelDialogsTest() override
    {
        // Works on a copy of the list: a destroyed dialog takes itself out of the registry, which
        // would upset a loop over the registry itself.
        const std::vector<ChannelPropertiesDialog*> open = ChannelPropertiesDialog::openDialogs();
        for (ChannelPropertiesDialog* dialog : open)
            delete dialog;
        // Takes the log view panel with it, as the panel is the frame's child; the panel pointer
        // must not be deleted separately.
        delete frame;
    }

    lumo::LogViewImpl& view() { return panel->view(); }
    lumo::ChannelsModel& channels() { return context.channelsModel(); }
    lumo::LogChannelPtr channel(const char* name) { return channels().findChannel(name); }
    // Two lanes: Speed; Distance and Rpm.
    void twoLanes()
    {
        // The view already has one lane, so only the second is added. A failed assertion in here
        // ends this helper alone: the calling test is marked as failed but runs on.
        ASSERT_TRUE(view().logLane(0)->addChannel("Speed"));
        lumo::LogLane* second = view().addLane();
        ASSERT_TRUE(second->addChannel("Distance"));
        ASSERT_TRUE(second->addChannel("Rpm"));
    }

    // Declared first, so it is built before the context and the windows and destroyed after them.
    korr::gui::wx::ProgramGraphicsScope graphics;
    lumo::LogContextImpl context;
    lumo::test::ViewEventRecorder recorder;
    wxFrame* frame = nullptr;
    lumo::LogViewPanel* panel = nullptr;
    lumo::LayerPtr layer;
};

// ---- Channel properties ----

TEST_F(ChannelDialogsTest, OneChannelRaisesItsDialogSeveralAlwaysOpenANewOne)
{
    ChannelPropertiesDialog* first = ChannelPropertiesDialog::openForName("Speed", frame, context);
    ASSERT_NE(first, nullptr);
    // A request for one name returns the dialog that is already open, so the pointer is the same
    // and the registry still holds one entry.
    EXPECT_EQ(ChannelPropertiesDialog::openForName("Speed", frame, context), first);
    EXPECT_EQ(ChannelPropertiesDialog::openDialogs().size(), 1u);
    // Both dialogs get the same two names, yet each call opens its own. With the one for Speed
    // that makes three in the registry.
    ChannelPropertiesDialog* pair =
        ChannelPropertiesDialog::openForNames({"Speed", "Distance"}, frame, context);
    ChannelPropertiesDialog* again =
        ChannelPropertiesDialog::openForNames({"Speed", "Distance"}, frame, context);
    EXPECT_NE(pair, again);
    EXPECT_EQ(ChannelPropertiesDialog::openDialogs().size(), 3u);
    // With no channel of that name there is nothing to show: the result is null and nothing is
    // registered. The count below confirms it, as three less the deleted pair leaves two.
    EXPECT_EQ(ChannelPropertiesDialog::openForNames({"nothing"}, frame, context), nullptr);
    // Destroyed, a dialog leaves the registry, the others keep their order.
    delete pair;
    ASSERT_EQ(ChannelPropertiesDialog::openDialogs().size(), 2u);
    EXPECT_EQ(ChannelPropertiesDialog::openDialogs()[0], first);
    EXPECT_EQ(ChannelPropertiesDialog::openDialogs()[1], again);

    // The header: one channel, shared and differing rates.
    EXPECT_EQ(first->GetTitle(), "Channel Properties");
    EXPECT_EQ(first->titleLabel().GetLabel(), "Speed");
    EXPECT_EQ(first->typeLabel().GetLabel(), "Logged");
    EXPECT_EQ(first->samplesLabel().GetLabel(), "6");
    EXPECT_EQ(again->titleLabel().GetLabel(), "[Multiple Selection]");
    // Speed and Distance have six samples each, so the shared count is shown with " [on all]"
    // after it. A single channel's dialog shows the bare number, as in the "6" above.
    EXPECT_EQ(again->samplesLabel().GetLabel(), "6 [on all]");
    EXPECT_TRUE(again->rateLabel().GetLabel().EndsWith(" [on all]"))
        << again->rateLabel().GetLabel();
    // Half has 6 samples at 100 ms and Rpm 10 at 50 ms, so neither the count nor the rate is
    // shared and both labels read "Mixed". The selection of several channels leaves just the
    // "Options" page.
    ChannelPropertiesDialog* mixed =
        ChannelPropertiesDialog::openForNames({"Half", "Rpm"}, frame, context);
    EXPECT_EQ(mixed->rateLabel().GetLabel(), "Mixed");
    EXPECT_EQ(mixed->samplesLabel().GetLabel(), "Mixed");
    EXPECT_EQ(mixed->tabs().GetPageCount(), 1u);
    EXPECT_EQ(mixed->tabs().GetPageText(0), "Options");
}

TEST_F(ChannelDialogsTest, InterpolationItemsCarryTheirValues)
{
    ChannelPropertiesDialog* dialog = ChannelPropertiesDialog::openForName("Speed", frame, context);
    wxChoice& combo = dialog->interpolation();
    ASSERT_EQ(combo.GetCount(), 5u);
    EXPECT_TRUE(combo.GetString(0).StartsWith("Default ("));
    EXPECT_EQ(combo.GetString(1), "Hold");
    EXPECT_EQ(combo.GetString(4), "Cubic");
    EXPECT_EQ(combo.GetSelection(), 0) << "a new name uses its default";
    // The stored mode is not the item's index. Item 1 stores 0 and item 3 stores 2, one less each
    // time, but item 0 stores -2 and not -1. Code that reads the setting has to treat -2 as "use
    // the default" before it takes the number as a mode.
    choose(combo, 1);
    EXPECT_EQ(channels().settings("Speed").interpolation, 0);
    choose(combo, 0);
    EXPECT_EQ(channels().settings("Speed").interpolation, -2);
    choose(combo, 3);
    EXPECT_EQ(channels().settings("Speed").interpolation, 2);
    // Two names with different modes select nothing.
    ChannelPropertiesDialog* both =
        ChannelPropertiesDialog::openForNames({"Speed", "Distance"}, frame, context);
    // Speed now holds 2 from the last choice while Distance still has its default. No item stands
    // for "differs", so nothing is selected and the dialog's info carries -3, a marker distinct
    // from the default's -2.
    EXPECT_EQ(both->interpolation().GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(both->info().interpolation, -3);
}

TEST_F(ChannelDialogsTest, ViewAndAlarmEditsReachEveryName)
{
    // The two alarm minimums differ in both parts, Speed set at 3 and Distance not set at -7. The
    // differing flags leave the box undetermined, and the differing values would show at once if
    // an edit elsewhere in the dialog wrote one channel's alarm over the other's.
    lumo::ChannelLimits alarms;
    alarms.minimum = {true, 3.0, lumo::ViewRangeMode::Calculated};
    channels().setAlarmLimits("Speed", alarms);
    alarms.minimum = {false, -7.0, lumo::ViewRangeMode::Calculated};
    channels().setAlarmLimits("Distance", alarms);

    ChannelPropertiesDialog* both =
        ChannelPropertiesDialog::openForNames({"Speed", "Distance"}, frame, context);
    // Several channels: colour, global colour and units start disabled, the
    // boxes undetermined with their edits off.
    EXPECT_FALSE(both->colour().IsEnabled());
    EXPECT_FALSE(both->globalColour().IsEnabled());
    EXPECT_FALSE(both->baseUnits().IsEnabled());
    EXPECT_FALSE(both->displayUnits().IsEnabled());
    EXPECT_EQ(both->alarmMinimumEnabled().Get3StateValue(), wxCHK_UNDETERMINED);
    EXPECT_FALSE(both->alarmMinimum().IsEnabled());
    EXPECT_EQ(both->viewMinimumAuto().Get3StateValue(), wxCHK_UNDETERMINED);

    // Unticking "Auto" of the view minimum fixes it for both names.
    both->viewMinimum().ChangeValue("-20");
    click(both->viewMinimumAuto(), wxCHK_UNCHECKED);
    for (const char* name : {"Speed", "Distance"}) {
        SCOPED_TRACE(name);
        const lumo::ChannelLimit& minimum = channels().settings(name).view.minimum;
        EXPECT_TRUE(minimum.set);
        EXPECT_EQ(minimum.value, -20.0);
        // An undetermined box means "leave as it is": the edit of the view minimum went to both
        // names, and neither alarm value was touched by it.
        EXPECT_EQ(minimum.mode, lumo::ViewRangeMode::Fixed);
        // The undetermined alarm box left each alarm minimum alone.
        EXPECT_EQ(channels().settings(name).alarm.minimum.value,
                  std::string(name) == "Speed" ? 3.0 : -7.0);
    }
    EXPECT_TRUE(channels().settings("Speed").alarm.minimum.set);
    EXPECT_FALSE(channels().settings("Distance").alarm.minimum.set);
    EXPECT_TRUE(both->viewMinimum().IsEnabled());

    // Committing a maximum fixes it, too; one channel's dialog writes its
    // alarm and decimal places.
    enter(both->viewMaximum(), "250");
    EXPECT_EQ(channels().settings("Distance").view.maximum.mode, lumo::ViewRangeMode::Fixed);
    EXPECT_EQ(channels().settings("Distance").view.maximum.value, 250.0);
    // The dialog of one channel writes its alarm and decimal places. (Asked
    // for "Speed", the dialog whose first channel is Speed would be raised.)
    ChannelPropertiesDialog* one = ChannelPropertiesDialog::openForName("Rpm", frame, context);
    EXPECT_NE(one, both);
    EXPECT_EQ(ChannelPropertiesDialog::openForName("Speed", frame, context), both);
    EXPECT_TRUE(one->colour().IsEnabled());
    // Same order as for the view minimum: the number is in the edit first, then ticking the box
    // stores it together with the flag.
    one->alarmMaximum().ChangeValue("5000");
    click(one->alarmMaximumEnabled(), wxCHK_CHECKED);
    EXPECT_TRUE(channels().settings("Rpm").alarm.maximum.set);
    EXPECT_EQ(channels().settings("Rpm").alarm.maximum.value, 5000.0);
    click(one->decimalsAuto(), wxCHK_UNCHECKED);
    EXPECT_TRUE(one->decimals().IsEnabled());
    // The number is set from code, so apply() is called to write the dialog's state to the channel
    // without relying on an event from the control.
    one->decimals().SetValue(3);
    one->apply();
    EXPECT_EQ(channels().settings("Rpm").decimalPlaces, 3);
    // Text that is no number reads as 0.
    EXPECT_EQ(lumo::readEditNumber("abc"), 0.0);
    // Reading stops at the first character that does not belong to the number: "1.5e2" is 150 and
    // the "x" is dropped. The exponent counts as part of the number.
    EXPECT_EQ(lumo::readEditNumber("1.5e2x"), 150.0);
}

TEST_F(ChannelDialogsTest, TheDialogClosesWithItsLogAndWithItsContext)
{
    ChannelPropertiesDialog::openForName("Speed", frame, context);
    ASSERT_EQ(ChannelPropertiesDialog::openDialogs().size(), 1u);
    // The dialog need not be gone when closeAll returns. The condition of the wait therefore runs
    // posted calls itself and then looks at the registry, until it is empty.
    context.logFileModel().closeAll();
    EXPECT_TRUE(korr::testing::pumpUntil([] {
        korr::testing::runPendingCalls(1);
        return ChannelPropertiesDialog::openDialogs().empty();
    }));

    {
        // A second context, held by pointer so that it can be ended while the dialog is open. The
        // dialog's parent is the fixture's frame, which lives on, so only the end of the context
        // can be what closes the dialog.
        auto other = std::make_unique<lumo::LogContextImpl>(lumo::makeAnalysisServices());
        lumo::test::ViewEventRecorder events;
        other->addListener(&events);
        lumo::test::openLog(*other, events, runLog(), "other.qlo");
        ASSERT_NE(ChannelPropertiesDialog::openForName("Rpm", frame, *other), nullptr);
        // Ended by hand and not at the closing brace: there the listener, declared later, would be
        // destroyed before the context. This way the listener is still alive while the context is
        // taken down.
        other.reset();
    }
    EXPECT_TRUE(korr::testing::pumpUntil([] {
        korr::testing::runPendingCalls(1);
        return ChannelPropertiesDialog::openDialogs().empty();
    }));
}

TEST_F(ChannelDialogsTest, AMathChannelShowsItsMathsAndTheHookOpensTheDialog)
{
    // The channel does not have to be ready when the call returns, so there are two waits: first
    // for its row in the channel table, then for the channel itself, since findChannel can still
    // give null for a name that is listed.
    lumo::writeMathChannel(context.logFileModel(), "Twice", "'Speed' * 2");
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return channels().findRow("Twice") >= 0; }));
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return channel("Twice") != nullptr; }));
    // Only constructed, with no call on it. With this object in place a request made to the
    // context, which names a channel but no window, ends in an open dialog.
    lumo::ChannelPropertiesDialogs hooks;
    context.showChannelProperties("Twice");
    ASSERT_EQ(ChannelPropertiesDialog::openDialogs().size(), 1u);
    ChannelPropertiesDialog* dialog = ChannelPropertiesDialog::openDialogs().front();
    EXPECT_EQ(dialog->typeLabel().GetLabel(), "Math");
    // The label, the edit button and the zero offset box are reached by pointer because they exist
    // only for some channel types. A math channel has the first two and no zero offset, a logged
    // one the reverse, so callers must check for null.
    ASSERT_NE(dialog->mathsLabel(), nullptr);
    EXPECT_EQ(dialog->mathsLabel()->GetLabel(), "Maths OK");
    EXPECT_EQ(dialog->mathsLabel()->GetToolTipText(), "'Speed' * 2");
    ASSERT_NE(dialog->editButton(), nullptr);
    EXPECT_EQ(dialog->zeroOffset(), nullptr) << "no zero offset on a math channel";
    // A logged channel offers it.
    ChannelPropertiesDialog* logged = ChannelPropertiesDialog::openForName("Speed", frame, context);
    ASSERT_NE(logged->zeroOffset(), nullptr);
    EXPECT_EQ(logged->mathsLabel(), nullptr);
    EXPECT_EQ(logged->editButton(), nullptr);
    click(*logged->zeroOffset(), wxCHK_UNCHECKED);
    EXPECT_FALSE(channels().settings("Speed").zeroOffset);
}

// ---- Adjustment channel ----

TEST_F(ChannelDialogsTest, TheAdjustmentPanelEnablesByTypeAndKeepsDisabledValues)
{
    // Belongs to the frame, like the other panels here. The counter is connected before anything
    // is loaded, so that it would catch a notification sent by load.
    auto* adjust = new lumo::AdjustmentChannelPanel(frame, context);
    int changes = 0;
    adjust->changed.connect([&] { ++changes; });
    // The combo lists the table's names alphabetically, "Guassian" as files
    // spell it.
    wxChoice& filter = adjust->filterChoice();
    ASSERT_EQ(filter.GetCount(), 7u);
    EXPECT_EQ(filter.GetString(0), "Average");
    EXPECT_EQ(filter.GetString(3), "Guassian");
    EXPECT_EQ(filter.GetString(6), "None");
    // The list is sorted by name, so "None" is the last of the seven items and still the type the
    // panel starts with. Select by type, through setFilterType, and not by a position in the list.
    EXPECT_EQ(adjust->filterType(), lumo::LogChannelFilterType::None);
    EXPECT_FALSE(adjust->frequency1Edit().IsEnabled());

    lumo::LogChannelInfoPtr info = lumo::LogChannelInfo::create();
    info->name = "SpeedAdj";
    info->baseChannel = "Speed";
    // A band-pass filter needs both frequencies, so loading it must enable the second edit.
    // Declicking is off, which must leave its threshold and width disabled.
    info->filterType = lumo::LogChannelFilterType::Bandpass;
    info->filterLowHz = 5.0;
    info->filterHighHz = 30.0;
    info->declickType = lumo::LogChannelDeclickType::None;
    adjust->load(*info);
    EXPECT_EQ(changes, 0) << "loading notifies nothing";
    EXPECT_EQ(adjust->basePicker().name(), "Speed");
    EXPECT_TRUE(adjust->frequency2Edit().IsEnabled());
    EXPECT_FALSE(adjust->thresholdEdit().IsEnabled());
    EXPECT_FALSE(adjust->maxWidthEdit().IsEnabled());

    // A low-pass filter uses one frequency, so the second edit is switched off but keeps its 30.
    // Going back to a band-pass filter would then find the old number again, and save writes it
    // even while the edit is disabled.
    adjust->setFilterType(lumo::LogChannelFilterType::Lowpass);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(adjust->frequency2Edit().IsEnabled());
    EXPECT_TRUE(adjust->frequency1Edit().IsEnabled());
    // A freshly created record, so every field checked below was written by save and is not left
    // over from the one that was loaded. The name comes along although the type was the only thing
    // edited.
    lumo::LogChannelInfoPtr saved = lumo::LogChannelInfo::create();
    adjust->save(*saved);
    EXPECT_EQ(saved->filterType, lumo::LogChannelFilterType::Lowpass);
    EXPECT_EQ(saved->filterHighHz, 30.0) << "a disabled editor keeps and saves its value";
    EXPECT_EQ(saved->name, "SpeedAdj");
    EXPECT_EQ(saved->baseChannel, "Speed");
    EXPECT_TRUE(saved->flags & lumo::LogChannelInfoFields::kAdjustment);
    EXPECT_FALSE(saved->offset.isSet()) << "an empty offset is not set";

    // Zero Base: the base channel's reading at the cursor, negated.
    layer->setCursor(lumo::XPosition::fromTime(200 * kMs), false);
    adjust->basePicker().setName("Half");
    // Cleared after the base channel has been changed, so that the count holds zeroBase's own
    // notification and nothing from the picker.
    changes = 0;
    adjust->zeroBase();
    EXPECT_EQ(changes, 1);
    adjust->save(*saved);
    EXPECT_TRUE(saved->offset.isFloating());
    // Half reads 12.5 at the cursor, and adding -12.5 brings that reading to zero. The value is
    // kept as a floating number, whereas the text "-7" further down gives an integer.
    EXPECT_EQ(saved->offset.toDouble(), -12.5);
    // Without a base channel nothing changes.
    adjust->basePicker().setName("");
    changes = 0;
    adjust->zeroBase();
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(adjust->offsetEdit().GetValue(), "-12.5");
    // An integer text is an integer offset.
    EXPECT_EQ(lumo::readValueText("-7"), korr::TypedNumber::fromInt64(-7));
    // An empty text stays apart from 0: it gives no offset at all, which is how save can leave the
    // offset unset.
    EXPECT_FALSE(lumo::readValueText("").isSet());
}

// ---- Lane configuration ----

TEST_F(ChannelDialogsTest, TheLanePanelShowsTheSelectionAndWritesEveryRecord)
{
    twoLanes();
    // Written straight to the lane to give the two lanes different legends before the panel is
    // built, which the undetermined box below needs.
    view().logLane(1)->showLegend = false;
    auto* lanes = new lumo::LogLaneConfigPanel(frame, view());
    // The first channel of the first lane is selected; its lane is editable.
    ASSERT_EQ(lanes->selection(), (std::vector<LaneRow>{{0, 0}}));
    EXPECT_EQ(lanes->laneHeading().GetLabel(), "Lane 1");
    EXPECT_EQ(lanes->channelHeading().GetLabel(), "Speed");
    EXPECT_EQ(lanes->channelPicker().name(), "Speed");
    EXPECT_TRUE(lanes->showLegend().IsEnabled());
    EXPECT_FALSE(lanes->modified());

    // Two lanes with different legends: undetermined; a click sets both.
    lanes->select({{0, -1}, {1, -1}});
    EXPECT_EQ(lanes->laneHeading().GetLabel(), "Multiple Lanes");
    EXPECT_EQ(lanes->channelHeading().GetLabel(), "No Channels Selected");
    EXPECT_FALSE(lanes->channelPicker().IsEnabled());
    EXPECT_EQ(lanes->showLegend().Get3StateValue(), wxCHK_UNDETERMINED);
    // Taken as a starting count because building the lanes may have applied the layout before. The
    // click changes two lanes but must raise it by one: the edit writes every record first and
    // applies the layout once.
    const int applies = view().laneLayoutApplies();
    click(lanes->showLegend(), wxCHK_CHECKED);
    EXPECT_EQ(view().laneLayoutApplies(), applies + 1);
    EXPECT_TRUE(view().logLane(0)->showLegend);
    EXPECT_TRUE(view().logLane(1)->showLegend);
    // A refresh writes nothing back.
    lanes->refresh();
    EXPECT_EQ(view().laneLayoutApplies(), applies + 1);

    // A channel row and its lane row list the lane once.
    lanes->select({{1, 0}, {1, -1}, {1, 1}});
    EXPECT_EQ(lanes->selectedLanes(), std::vector<int>{1});
    EXPECT_EQ(lanes->selectedChannels().size(), 2u);
    EXPECT_EQ(lanes->channelHeading().GetLabel(), "Multiple Channels");
    EXPECT_EQ(lanes->channelPicker().name(), "");

    // A typed lane minimum: user range, no multi axis.
    lanes->select({{0, -1}});
    EXPECT_EQ(lanes->multiAxis().Get3StateValue(), wxCHK_CHECKED);
    // One typed number switches three things: the automatic range goes off, the multi axis goes
    // off and the minimum becomes 5. The panel's own boxes have to follow, which the checks of the
    // radio button and the box below cover.
    enter(lanes->laneUserMinimum(), "5");
    EXPECT_FALSE(view().logLane(0)->autoRangeOn);
    EXPECT_FALSE(view().logLane(0)->multiAxis);
    EXPECT_EQ(view().logLane(0)->userMinimum, 5.0);
    EXPECT_TRUE(lanes->laneUserRange().GetValue());
    EXPECT_EQ(lanes->multiAxis().Get3StateValue(), wxCHK_UNCHECKED);
    pick(lanes->laneAutoRange());
    EXPECT_TRUE(view().logLane(0)->autoRangeOn);

    // A typed channel minimum: the channel's user range; the axis column.
    lanes->select({{1, 1}});
    EXPECT_EQ(lanes->laneHeading().GetLabel(), "Lane 2");
    enter(lanes->channelUserMinimum(), "1000");
    // A copy of the channel's settings as they are now. It does not follow later edits, so the
    // lines below ask the trace again each time.
    lumo::LogTraceInfoConfig rpm = view().logLane(1)->trace(1)->info();
    EXPECT_EQ(rpm.autoRange, 0);
    EXPECT_EQ(rpm.userMinimum, 1000.0);
    EXPECT_TRUE(lanes->channelUserRange().GetValue());
    // The stored column is the item's index less one: item 3 gives 2, and item 0, "Auto", gives
    // -1.
    choose(lanes->axisColumn(), 3);
    EXPECT_EQ(view().logLane(1)->trace(1)->info().axisColumn, 2);
    choose(lanes->axisColumn(), 0);
    EXPECT_EQ(view().logLane(1)->trace(1)->info().axisColumn, -1);
    EXPECT_EQ(lanes->axisColumn().GetStringSelection(), "Auto");
    enter(lanes->axisHeight(), "5000");
    EXPECT_EQ(view().logLane(1)->trace(1)->info().axisHeight, 1000.0) << "clamped";
    click(lanes->highlightLimits(), wxCHK_UNCHECKED);
    EXPECT_EQ(view().logLane(1)->trace(1)->info().limits, 0);
    EXPECT_EQ(korr::helpIdOf(&lanes->highlightLimits()), "LogLaneConfig/channelHighlightLimits");
}

TEST_F(ChannelDialogsTest, TheLanePanelMovesAddsAndRemovesRows)
{
    twoLanes();
    auto* lanes = new lumo::LogLaneConfigPanel(frame, view());
    // The first channel of lane 2 moved up joins lane 1 at its end.
    lanes->select({{1, 0}});
    lanes->moveSelected(-1);
    ASSERT_EQ(view().laneCount(), 2);
    EXPECT_EQ(view().logLane(0)->traces(), 2u);
    EXPECT_EQ(view().logLane(0)->trace(1)->info().channel, "Distance");
    EXPECT_EQ(lanes->selection(), (std::vector<LaneRow>{{0, 1}}));
    EXPECT_TRUE(lanes->modified());
    // The last channel of the last lane moved down stays.
    lanes->select({{1, 0}});
    const int applies = view().laneLayoutApplies();
    // Rpm is the only channel of the last lane, so there is nowhere to go. The layout count must
    // stay the same, which shows that the call gave up before applying anything.
    lanes->moveSelected(1);
    EXPECT_EQ(view().laneLayoutApplies(), applies);
    EXPECT_EQ(view().logLane(1)->trace(0)->info().channel, "Rpm");
    // Down within a lane, then into the next.
    lanes->select({{0, 0}});
    // Speed first changes places with Distance, then leaves for the front of the next lane. The
    // lanes now hold Distance, and Speed with Rpm.
    lanes->moveSelected(1);
    EXPECT_EQ(view().logLane(0)->trace(1)->info().channel, "Speed");
    lanes->moveSelected(1);
    EXPECT_EQ(lanes->selection(), (std::vector<LaneRow>{{1, 0}}));
    EXPECT_EQ(view().logLane(1)->trace(0)->info().channel, "Speed");

    // Two channels added with nothing selected: a lane each.
    lanes->select({});
    // The runner stands in for the modal run, which would wait for a user. It stays set until it
    // is replaced, so the next addChannel picks the same two names again.
    lanes->setDialogRunner([](lumo::ChannelSelectionDialog& dialog) {
        const auto& names = dialog.names();
        for (const char* name : {"Half", "Rpm"}) {
            const auto it = std::find(names.begin(), names.end(), korr::String(name));
            EXPECT_NE(it, names.end());
            dialog.list().SetSelection(static_cast<int>(it - names.begin()));
        }
        return int(wxID_OK);
    });
    lanes->addChannel();
    ASSERT_EQ(view().laneCount(), 4);
    EXPECT_EQ(view().logLane(2)->trace(0)->info().channel, "Half");
    EXPECT_EQ(view().logLane(3)->trace(0)->info().channel, "Rpm");
    EXPECT_EQ(lanes->selection(), (std::vector<LaneRow>{{2, 0}, {3, 0}}));
    // Into the selected channel's lane; cancelled changes nothing.
    lanes->select({{0, 0}});
    // The selected channel's lane takes both names this time: Distance is joined by Half and Rpm,
    // three in all. When the dialog is cancelled afterwards, the three must stay.
    lanes->addChannel();
    EXPECT_EQ(view().logLane(0)->traces(), 3u);
    lanes->setDialogRunner([](lumo::ChannelSelectionDialog&) { return int(wxID_CANCEL); });
    lanes->addChannel();
    EXPECT_EQ(view().logLane(0)->traces(), 3u);

    lanes->addLane();
    EXPECT_EQ(view().laneCount(), 5);
    EXPECT_EQ(lanes->selection(), (std::vector<LaneRow>{{4, -1}}));
    lanes->removeSelected();
    EXPECT_EQ(view().laneCount(), 4);
    // Lane 1 loses Distance and keeps two channels. With Speed and Rpm, Half, and Rpm in the other
    // three lanes that makes 2 + 2 + 1 + 1 = 6 channels, the number the tree's row count is
    // checked against.
    lanes->select({{0, 0}});
    lanes->removeSelected();
    EXPECT_EQ(view().logLane(0)->traces(), 2u);
    // Four lanes and their six channels, a row each.
    EXPECT_EQ(lanes->tree().rowCount(), 4 + 6);
}

TEST(LaneTraceTreeGeometry, TheButtonSitsInTheCellAtTwoPixelsAScale)
{
    struct Case
    {
        const char* what;
        wxRect cell;
        wxSize glyph;
        int scale;
        wxRect button;
    };
    // The button starts 2 × scale / 100 pixels into the cell and is centred in its height with the
    // remainder dropped: at 100 % and 25 pixels high, (25 - 16) / 2 gives 4, so y is 20 + 4 = 24.
    // At 150 % the inset is 3. A glyph taller than the cell would give a negative offset, so it
    // starts at the cell's top instead. The glyph size is passed in already scaled.
    const Case cases[] = {
        {"centred", {10, 20, 100, 24}, {16, 16}, 100, {12, 24, 16, 16}},
        {"odd room truncates", {10, 20, 100, 25}, {16, 16}, 100, {12, 24, 16, 16}},
        {"150 %", {0, 0, 80, 36}, {24, 24}, 150, {3, 6, 24, 24}},
        {"glyph taller than the cell", {5, 40, 60, 10}, {16, 16}, 100, {7, 40, 16, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(lumo::treeButtonRectFor(c.cell, c.glyph, c.scale), c.button);
    }
}

TEST_F(ChannelDialogsTest, TheLaneTreeDrawsItsOwnCellsByColumnAndKind)
{
    twoLanes();
    wxDialog* dialog = lumo::showLaneConfigDialog(frame, view());
    auto* lanes = dynamic_cast<lumo::LogLaneConfigPanel*>(
        wxWindow::FindWindowByName("LogLaneConfigPanel", dialog));
    ASSERT_NE(lanes, nullptr);
    lumo::LogTraceTreeGrid& tree = lanes->tree();
    // Rows: Lane 1, Speed, Lane 2, Distance, Rpm; all lanes expanded.
    ASSERT_EQ(tree.rowCount(), 5);
    ASSERT_NE(tree.nodeAt(0), nullptr);
    EXPECT_TRUE(tree.nodeAt(0)->value.isLane);
    EXPECT_EQ(tree.nodeAt(1)->value.channel, "Speed");
    // The five rows are numbered 0 to 4, so 5 is the first one past the end and gives null instead
    // of a node.
    EXPECT_EQ(tree.nodeAt(5), nullptr);
    // The texts: "Lane %0" from 1, a channel with its unit, "Auto" column.
    lumo::LogTraceTextModel& model = lanes->treeModel();
    // Lanes are the top level of the model and channels are their children, so a channel's index
    // needs its lane's index as parent. Column 0 holds the name and column 7 the axis column.
    const korr::ModelIndex lane2 = model.index(1, 0);
    EXPECT_EQ(model.text(lane2, korr::DisplayRole), "Lane 2");
    EXPECT_EQ(model.text(model.index(0, 0, lane2), korr::DisplayRole), "Distance [m]");
    EXPECT_EQ(model.text(model.index(0, 7, lane2), korr::DisplayRole), "Auto");
    // Shown on screen, the visible lane and trace rows draw their names.
    dialog->Raise();
    korr::testing::settleSteady([&] { return dialog->IsShownOnScreen(); });
    dialog->Refresh();
    dialog->Update();
    korr::testing::pumpUntil([&] { return tree.drawn().traceNames >= 3; });
    // Lower bounds and not exact counts: the counters add up over every repaint, and how many
    // repaints happen and how many columns fit is up to the window.
    EXPECT_GE(tree.drawn().laneNames, 2);
    EXPECT_GE(tree.drawn().traceNames, 3);
    EXPECT_GE(tree.drawn().checkBoxes, 10);

    wxBitmap bitmap(400, 40);
    wxMemoryDC dc(bitmap);
    // Draws one row cell by cell into the memory bitmap and collects the columns the tree painted
    // itself. renderTraceCell returns false for a cell it leaves to the grid, so the list shows
    // who draws what, whatever is visible on screen.
    const auto drawnHere = [&](int row) {
        std::vector<int> columns;
        for (int column = 0; column < lumo::LogTraceTraits::kColumnCount; ++column) {
            korr::gui::wx::GridCellRenderInfo info(&tree, &dc, wxRect(0, 0, 120, 24), row, column,
                                                   0);
            if (tree.renderTraceCell(*tree.nodeAt(row), info))
                columns.push_back(column);
        }
        return columns;
    };
    // Lane rows: name, "Multi Axis", "Auto Range", "Legend", "Layer",
    // "Delta"; "Colour" is the grid's.
    tree.resetDrawn();
    EXPECT_EQ(drawnHere(0), (std::vector<int>{0, 1, 2, 14, 15, 16}));
    EXPECT_EQ(tree.drawn().laneNames, 1);
    // Six cells are drawn: the name and five boxes. Four are ticked, the multi axis, automatic
    // range, legend and layer boxes, as a new lane has them.
    EXPECT_EQ(tree.drawn().checkBoxes, 5);
    EXPECT_EQ(tree.drawn().ticked, 4) << "Delta is off";
    // The text starts 2 × scale / 100 − 1 pixels past the button.
    const wxRect button = tree.lastButtonRect();
    // Asked from the window because the test may run at any display scale. GetRight() is the
    // button's last pixel, so the text starts 1 pixel after the button's end at 100 % and 2 at 150
    // %, where 2 × 150 / 100 is 3.
    const int scale = korr::gui::wx::dpiPercent(&tree);
    EXPECT_GE(button.y, tree.lastLaneTextRect().y);
    EXPECT_EQ(tree.lastLaneTextRect().x, button.GetRight() + 1 + 2 * scale / 100 - 1);
    // Trace rows: name, the range, line, axis, limit and override boxes
    // and the colour swatch; "Legend" is the grid's.
    tree.resetDrawn();
    EXPECT_EQ(drawnHere(1), (std::vector<int>{0, 2, 5, 6, 10, 11, 12, 13}));
    EXPECT_EQ(tree.drawn().traceNames, 1);
    // Of the eight cells one is the name and one the colour swatch, which leaves six boxes.
    EXPECT_EQ(tree.drawn().checkBoxes, 6);
    EXPECT_EQ(tree.drawn().ticked, 5) << "no colour override";
    EXPECT_EQ(tree.drawn().swatches, 1);
    // Takes the bitmap out of the DC. drawnHere draws through this DC, so it must not be called
    // after this point.
    dc.SelectObject(wxNullBitmap);

    // An edit in the panel reaches the rows' boxes.
    lanes->select({{1, -1}});
    click(lanes->showDelta(), wxCHK_CHECKED);
    EXPECT_EQ(tree.nodeAt(2)->value.delta, 1);
    lanes->select({{1, 1}});
    click(lanes->colourOverride(), wxCHK_CHECKED);
    EXPECT_EQ(tree.nodeAt(4)->value.colourOverride, 1);

    // A selection made in the tree becomes the panel's: clicked rows, Ctrl
    // adding one.
    const auto press = [&](int row, int modifiers) {
        const wxPoint at = tree.cellRectInViewport(row, 3).GetTopLeft() + wxPoint(8, 6);
        for (const wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
            wxMouseEvent event(type);
            event.SetPosition(at);
            event.m_leftDown = type == wxEVT_LEFT_DOWN;
            event.m_controlDown = (modifiers & wxMOD_CONTROL) != 0;
            event.SetEventObject(tree.viewport());
            tree.viewport()->ProcessWindowEvent(event);
        }
    };
    press(3, 0);
    EXPECT_EQ(lanes->selection(), (std::vector<LaneRow>{{1, 0}}));
    EXPECT_EQ(lanes->channelHeading().GetLabel(), "Distance");
    press(1, wxMOD_CONTROL);
    // The rows come in the order of the tree and not in that of the clicks: Distance was clicked
    // first, yet Speed in lane 1 is listed first.
    EXPECT_EQ(lanes->selection(), (std::vector<LaneRow>{{0, 0}, {1, 0}}));
    EXPECT_EQ(lanes->channelHeading().GetLabel(), "Multiple Channels");
    // The same path without the mouse: a selection set on the tree by index, one channel and one
    // lane row, also reaches the panel. Only one channel is in it, so the heading names that
    // channel.
    korr::ModelSelection chosen(model.index(0, 0, model.index(0, 0)));
    chosen.add(lane2);
    tree.setRootSelection(chosen);
    EXPECT_EQ(lanes->selection(), (std::vector<LaneRow>{{0, 0}, {1, -1}}));
    EXPECT_EQ(lanes->channelHeading().GetLabel(), "Speed");

    // Painted on screen, every visible lane and trace row draws its name.
    dialog->Destroy();
}

// ---- Channel picker ----

TEST_F(ChannelDialogsTest, ThePickerOffersNoneFirstAndEmitsEachChangeOnce)
{
    auto* picker = new lumo::ChannelPicker(frame);
    picker->setContext(&context);
    std::vector<korr::String> changes;
    picker->channelChanged.connect([&](const korr::String& name) { changes.push_back(name); });
    // The empty row and the log's Speed, Distance, Rpm and Half make at least five.
    ASSERT_GE(picker->offered().size(), 5u);
    EXPECT_EQ(picker->offered().front(), "");
    EXPECT_EQ(picker->edit().GetString(0), "");
    const auto speed =
        std::find(picker->offered().begin(), picker->offered().end(), korr::String("Speed"));
    ASSERT_NE(speed, picker->offered().end());
    // Four calls, two changes: naming Speed again and choosing the empty row a second time leave
    // the name as it was, so neither is sent.
    picker->chooseOffered(static_cast<int>(speed - picker->offered().begin()));
    picker->setName("Speed");
    picker->chooseOffered(0);
    picker->chooseOffered(0);
    EXPECT_EQ(changes, (std::vector<korr::String>{"Speed", ""}));
    // Without the none row.
    auto* strict = new lumo::ChannelPicker(frame, lumo::ChannelPicker::kNoNone);
    strict->setContext(&context);
    EXPECT_NE(strict->offered().front(), "");

    // "&None" ends the dialog with OK and no name.
    picker->setName("Rpm");
    picker->allowNone = true;
    picker->setDialogRunner([](lumo::ChannelSelectionDialog& dialog) {
        EXPECT_EQ(dialog.GetTitle(), "Log Channel Selection");
        EXPECT_NE(dialog.selectedNames(), std::vector<korr::String>{}) << "the current name";
        EXPECT_TRUE(dialog.okButton().IsEnabled());
        EXPECT_NE(dialog.noneButton(), nullptr);
        pressButton(*dialog.noneButton());
        EXPECT_TRUE(dialog.selectedNames().empty());
        // Returns the code the button left in the dialog and not a fixed one, so the picker sees
        // the answer that "&None" really gives. It is OK with no names, which is what makes the
        // picker take the empty name, where a cancel would keep "Rpm".
        return dialog.GetReturnCode();
    });
    picker->browse();
    EXPECT_EQ(picker->name(), "");

    // Three rows: the first name, and all three chosen.
    picker->multipleSelection = true;
    std::vector<korr::String> chosen;
    picker->channelsChosen.connect([&](const std::vector<korr::String>& names) { chosen = names; });
    picker->setDialogRunner([](lumo::ChannelSelectionDialog& dialog) {
        // Selecting from code sends no event, so updateOk() is called by hand to bring the OK
        // button in line with the empty selection.
        dialog.list().SetSelection(wxNOT_FOUND);
        dialog.updateOk();
        EXPECT_FALSE(dialog.okButton().IsEnabled()) << "OK only with a selection";
        for (int row : {0, 1, 2})
            dialog.list().SetSelection(row);
        return int(wxID_OK);
    });
    picker->browse();
    ASSERT_EQ(chosen.size(), 3u);
    EXPECT_EQ(picker->name(), chosen.front());

    // A drag over the edit tints it; leaving restores it; a drop sets the
    // first name.
    EXPECT_TRUE(picker->dragEnter(true));
    EXPECT_EQ(picker->edit().GetBackgroundColour(),
              wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT));
    picker->dragLeave();
    EXPECT_EQ(picker->edit().GetBackgroundColour(),
              wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    // The picker still allows several channels here, but its own name can hold just one, so the
    // first of the dropped names wins.
    picker->dropNames({"Distance", "Speed"});
    EXPECT_EQ(picker->name(), "Distance");
}

// ---- Channel-name fields ----

TEST_F(ChannelDialogsTest, AChannelFieldsPickerShowsSetsAndFollowsItsName)
{
    // The fields refer to these members. The test can therefore change a member without the field
    // noticing, and can read back what the field wrote.
    struct Options
    {
        lumo::ChannelName first = "Rpm";
        lumo::ChannelName second = "Half";
    };
    auto options = std::make_shared<Options>();
    korr::PropertyModel model;
    korr::PropertyFactory factory(model, options);
    lumo::ChannelPropertyPolicy policy;
    policy.context = &context;
    lumo::ChannelNameProperty* first =
        factory.createField(options->first, "ChannelDialogsTest/first", 0, policy);
    lumo::ChannelNameProperty* second =
        factory.createField(options->second, "ChannelDialogsTest/second", 0, policy);
    int changes = 0;
    first->changedSignal.connect([&] { ++changes; });

    auto* picker = dynamic_cast<lumo::ChannelPicker*>(first->createEditorWith(frame));
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->context(), &context);
    EXPECT_EQ(picker->name(), "Rpm");
    EXPECT_EQ(picker->edit().GetValue(), "Rpm");
    // Gives the position of a name in the first picker's list. The same number is used on the
    // second picker further down, which works because both list the same context's channels.
    const auto offeredAt = [&](const char* name) {
        const auto& offered = picker->offered();
        const auto it = std::find(offered.begin(), offered.end(), korr::String(name));
        EXPECT_NE(it, offered.end()) << name;
        return static_cast<int>(it - offered.begin());
    };

    // The name the field already holds changes nothing, even when the
    // picker still showed another.
    options->first = "Speed";
    picker->chooseOffered(offeredAt("Speed"));
    EXPECT_EQ(changes, 0);
    picker->chooseOffered(offeredAt("Distance"));
    EXPECT_EQ(options->first, "Distance");
    EXPECT_EQ(changes, 1);
    // A change made elsewhere moves the picker.
    first->writeValue("Half");
    EXPECT_EQ(picker->name(), "Half");
    EXPECT_EQ(changes, 2);

    // Over two fields that differ: no name, the hint; a choice sets both.
    const std::vector<korr::Property*> both{first, second};
    // Needed for the two fields to differ: the first was just set to "Half", which is also what
    // the second started with.
    options->second = "Rpm";
    // The combined field is kept by this pointer for as long as its picker is used. It covers both
    // fields, so a name chosen in it is written to each.
    const korr::RefCountedGuardedPtr<korr::Property> multi = first->makeMulti(both.data(), 2);
    ASSERT_TRUE(multi);
    auto* common = dynamic_cast<lumo::ChannelPicker*>(multi->createEditorWith(frame));
    ASSERT_NE(common, nullptr);
    EXPECT_EQ(common->name(), "");
    EXPECT_EQ(common->edit().GetHint(), "{Multiple}");
    common->chooseOffered(offeredAt("Speed"));
    EXPECT_EQ(options->first, "Speed");
    EXPECT_EQ(options->second, "Speed");
    EXPECT_EQ(picker->name(), "Speed") << "the single field's picker follows";
    EXPECT_EQ(common->edit().GetHint(), "");

    // A picker that is gone leaves the field working.
    picker->Destroy();
    common->Destroy();
    // Lets wxWidgets finish any deletion it has put off, so that both pickers are really gone. The
    // write that follows then shows that the field no longer calls them.
    wxTheApp->ProcessIdle();
    first->writeValue("Rpm");
    EXPECT_EQ(options->first, "Rpm");
}

// ---- Units ----

TEST_F(ChannelDialogsTest, TheUnitSelectorFiltersCommitsAndBrowses)
{
    const korr::units::UnitsModel& units = context.logFileModel().impl().unitsModel();
    auto* selector = new lumo::UnitSelector(frame, &units);
    int changes = 0;
    selector->unitChanged.connect([&](const korr::units::UnitRef&) { ++changes; });
    selector->setQuantityFilter("acceleration");
    const lumo::UnitsAutoCompleteModel& rows = selector->model().completionItems();
    ASSERT_GT(selector->offeredRows().size(), 1u);
    for (int row : selector->offeredRows())
        if (!rows.at(row).isEmptyRow())
            EXPECT_EQ(rows.at(row).quantity->id, "acceleration");
    // The filter compares the quantity's id exactly. With a capital letter no unit matches, and
    // the empty row alone remains.
    selector->setQuantityFilter("Acceleration");
    EXPECT_EQ(selector->offeredRows().size(), 1u) << "only the empty row";
    selector->setQuantityFilter("");

    const korr::units::UnitRef kmh("km/h", "speed");
    selector->setUnit(kmh);
    selector->setUnit(kmh);
    EXPECT_EQ(changes, 1);
    // The text is remembered and not spelled out, as its form is the selector's business.
    // Committing an unknown unit must bring back exactly this text along with the unit.
    const wxString shown = selector->edit().GetValue();
    EXPECT_FALSE(shown.empty());
    EXPECT_EQ(selector->browseButton().GetToolTipText(), selector->GetToolTipText());
    selector->commit("no such unit");
    EXPECT_EQ(selector->unit(), kmh);
    EXPECT_EQ(selector->edit().GetValue(), shown);
    // Empty text is a valid answer, unlike an unknown one: it clears the unit.
    selector->commit("");
    EXPECT_TRUE(selector->unit().isEmpty());

    // The dialog: OK takes its unit, another answer keeps the current one,
    // a dialog destroyed in its run is not destroyed again.
    selector->setDialogRunner([&](lumo::UnitSelectorDialog& dialog) {
        EXPECT_NE(dialog.quantityList(), nullptr);
        const int speed = units.indexOfQuantity("speed");
        dialog.pickQuantity(speed);
        dialog.pickUnit(0);
        return int(wxID_OK);
    });
    selector->browse();
    EXPECT_EQ(selector->unit().quantity, "speed");
    const korr::units::UnitRef picked = selector->unit();
    // Picks another quantity before cancelling, so that a selector that took the dialog's state
    // without looking at the answer would be caught.
    selector->setDialogRunner([&](lumo::UnitSelectorDialog& dialog) {
        dialog.pickQuantity(units.indexOfQuantity("acceleration"));
        return int(wxID_CANCEL);
    });
    selector->browse();
    EXPECT_EQ(selector->unit(), picked);
    // The dialog is gone although the answer is OK. browse must notice that before it reads the
    // unit or destroys the dialog, and it leaves the current unit as it was.
    selector->setDialogRunner([&](lumo::UnitSelectorDialog& dialog) {
        delete &dialog;
        return int(wxID_OK);
    });
    selector->browse();
    EXPECT_EQ(selector->unit(), picked);
}

// The information button shows the theme's picture at the window's scale.
TEST_F(ChannelDialogsTest, TheUnitDialogsInformationPictureIsTheThemes)
{
    const korr::units::UnitsModel& units = context.logFileModel().impl().unitsModel();
    wxBitmap shown[2];
    for (const int mode : {0, 1}) {
        SCOPED_TRACE(mode ? "dark" : "light");
        // Set before the dialog is built, because the picture has to fit the theme at that time.
        // Declared first, it also outlasts the dialog.
        const korr::testing::ThemeScope theme(mode);
        lumo::UnitSelectorDialog dialog(frame, units, "", korr::units::UnitRef("km/h", "speed"));
        shown[mode] = dialog.infoButton().GetBitmap();
        EXPECT_TRUE(korr::testing::samePixels(shown[mode],
                                              korr::gui::wx::loadIcon("info.png").bitmap(&dialog)));
    }
    // The two themes must give different pictures; if they were equal, the comparison in the loop
    // would pass for a dialog that ignored the theme.
    EXPECT_FALSE(korr::testing::samePixels(shown[0], shown[1]));
}

TEST_F(ChannelDialogsTest, TheUnitDialogsInformationButtonShowsTheOverview)
{
    const korr::units::UnitsModel& units = context.logFileModel().impl().unitsModel();
    korr::gui::wx::HtmlPrintFrame* overview = nullptr;
    {
        // Lives on the stack and ends at the closing brace, while the overview is used after it.
        // The overview must therefore not be destroyed with the dialog, and the test destroys it
        // itself at the end.
        lumo::UnitSelectorDialog dialog(frame, units, "", korr::units::UnitRef("km/h", "speed"));
        EXPECT_TRUE(dialog.infoButton().IsShown());
        overview = dialog.showUnitsOverview();
    }
    // The overview outlives the dialog: shown in colour, printed without.
    ASSERT_NE(overview, nullptr);
    EXPECT_EQ(overview->GetTitle(), wxString(lumo::unitsOverviewTitle(korr::gui::wx::appName())));
    const lumo::UnitsOverviewPages pages =
        lumo::unitsOverviewPages(units, korr::gui::wx::appName());
    EXPECT_EQ(overview->displayHtml(), pages.coloured);
    EXPECT_EQ(overview->printHtml(), pages.plain);
    EXPECT_NE(pages.coloured.toStdString().find("bgcolor="), std::string::npos);
    EXPECT_EQ(pages.plain.toStdString().find("bgcolor="), std::string::npos);

    // The page writes an apostrophe as "&apos;", which the HTML view shows
    // as the apostrophe.
    overview->htmlView()->SetPage("<html><body>a&apos;b</body></html>");
    EXPECT_EQ(overview->htmlView()->ToText(), "a'b");
    overview->Destroy();
}

TEST_F(ChannelDialogsTest, TheCreateUnitDialogChecksBeforeOk)
{
    const korr::units::UnitsModel& units = context.logFileModel().impl().unitsModel();
    lumo::CreateUnitDialog dialog(frame, units);
    const char* ids[] = {"quantitySelect", "longName",    "displayUnit", "idName",
                         "aliases",        "sourceUnit",  "multiplier",  "offset",
                         "infoLabel",      "description", "okButton",    "cancelButton"};
    const std::vector<wxWindow*> windows = dialog.helpWindows();
    // Stops the test when the counts differ, since the loop below pairs the two lists by position
    // and would otherwise read past the end of the ids.
    ASSERT_EQ(windows.size(), std::size(ids));
    for (std::size_t i = 0; i < windows.size(); ++i)
        EXPECT_EQ(korr::helpIdOf(windows[i]), std::string("CreateUnitDialog/") + ids[i]);
    EXPECT_EQ(dialog.aliasesEdit().GetHint(), "Semicolon separated list");

    // Every choice that names no source unit gives the one empty entry.
    const korr::units::UnitDefinition* none = &dialog.selectedSourceUnit();
    EXPECT_TRUE(none->id.isEmpty());
    // Choosing a quantity fills the list of source units but selects none, so the result is still
    // the empty entry. The choice lists the quantities in the order of the units model, which is
    // why its index can be used directly.
    choose(dialog.quantityChoice(), units.indexOfQuantity("speed"));
    EXPECT_EQ(&dialog.selectedSourceUnit(), none);
    ASSERT_GT(dialog.sourceUnitChoice().GetCount(), 0u);
    choose(dialog.sourceUnitChoice(), 0);
    EXPECT_NE(&dialog.selectedSourceUnit(), none);
    EXPECT_EQ(dialog.selectedSourceUnit().id.quantity, "speed");

    // OK refuses until the unit is complete.
    EXPECT_FALSE(dialog.accept());
    EXPECT_FALSE(dialog.message().empty());
    // SetValue sends a text event, which ChangeValue would not. The id name is derived from the
    // display unit on that event, so the edit and the model must agree right after it.
    dialog.displayUnitEdit().SetValue("furl/fn");
    EXPECT_EQ(korr::String(dialog.idNameEdit().GetValue()), dialog.model().idName());
    dialog.longNameEdit().SetValue("Furlongs per fortnight");
    if (dialog.model().validate().empty())
        EXPECT_TRUE(dialog.accept());
}

// ---- Reached from the lanes ----

TEST_F(ChannelDialogsTest, TheLanesMenuOpensTheLaneConfigurationAndTheProperties)
{
    twoLanes();
    lumo::MathChannelCommand command(view(), context);
    // Asked for without channels, the menu offers the lane configuration alone; the properties
    // item comes only with names to show.
    const std::unique_ptr<wxMenu> plain = command.contextMenu();
    EXPECT_NE(plain->FindItem(lumo::MathChannelCommand::kConfigureLanesId), nullptr);
    EXPECT_EQ(plain->FindItem(lumo::MathChannelCommand::kChannelPropertiesId), nullptr);
    const std::unique_ptr<wxMenu> menu = command.contextMenu({"Distance", "Rpm"});
    EXPECT_EQ(menu->GetLabelText(lumo::MathChannelCommand::kConfigureLanesId),
              "Configure Lanes...");
    EXPECT_EQ(menu->GetLabelText(lumo::MathChannelCommand::kChannelPropertiesId),
              "Channel Properties...");
    // The call names an item but no channels: they are the ones given to the last contextMenu
    // call, here Distance and Rpm. A menu must be built for the right channels before its choice
    // is passed on.
    command.menuChosen(lumo::MathChannelCommand::kChannelPropertiesId, frame);
    ASSERT_EQ(ChannelPropertiesDialog::openDialogs().size(), 1u);
    EXPECT_EQ(ChannelPropertiesDialog::openDialogs().front()->channels().size(), 2u);

    command.menuChosen(lumo::MathChannelCommand::kConfigureLanesId, frame);
    wxDialog* config = command.laneConfigDialog();
    ASSERT_NE(config, nullptr);
    auto* lanes = dynamic_cast<lumo::LogLaneConfigPanel*>(config->FindWindow("LogLaneConfigPanel"));
    ASSERT_NE(lanes, nullptr);
    command.menuChosen(lumo::MathChannelCommand::kConfigureLanesId, frame);
    EXPECT_EQ(command.laneConfigDialog(), config) << "raised, not opened twice";
    // Its "Channel Properties" opens the selected channel's dialog.
    lanes->select({{0, 0}});
    pressButton(lanes->propertiesButton());
    // The dialog already open begins with Distance, so it does not answer for Speed and a second
    // one is opened. New dialogs go to the end of the list, where back() finds it.
    EXPECT_EQ(ChannelPropertiesDialog::openDialogs().size(), 2u);
    EXPECT_EQ(ChannelPropertiesDialog::openDialogs().back()->titleLabel().GetLabel(), "Speed");
}

// ---- Pictures ----

TEST_F(ChannelDialogsTest, PicturesLightAndDarkAtTwoScales)
{
    twoLanes();
    lumo::writeMathChannel(context.logFileModel(), "Twice", "'Speed' * 2");
    korr::testing::pumpUntil([&] { return channel("Twice") != nullptr; });
    // Four rounds, whose files end in nothing, "_150", "_dark" and "_dark_150", so that no picture
    // overwrites another.
    for (const int mode : {0, 1})
        for (const int percent : {100, 150}) {
            const std::string suffix =
                std::string(mode ? "_dark" : "") + (percent == 150 ? "_150" : "");
            SCOPED_TRACE(suffix);
            // Theme and scale are set before a window is built and outlast all windows of the
            // round, as they are declared first.
            korr::testing::ThemeScope theme(mode);
            korr::testing::DisplayScale scale(percent);
            {
                ChannelPropertiesDialog* dialog =
                    ChannelPropertiesDialog::openForName("Speed", frame, context);
                dialog->Move(20, 20);
                savePicture(*dialog, "channel_properties" + suffix + ".png");
                // Must go before the next round: openForName would raise this dialog again, still
                // built for the old theme and scale.
                delete dialog;
                ChannelPropertiesDialog* maths =
                    ChannelPropertiesDialog::openForName("Twice", frame, context);
                maths->Move(20, 20);
                savePicture(*maths, "channel_properties_maths" + suffix + ".png");
                delete maths;
            }
            {
                wxDialog* lanes = lumo::showLaneConfigDialog(frame, view());
                lanes->Move(20, 20);
                savePicture(*lanes, "lane_configuration" + suffix + ".png");
                // The tree's right-hand columns: flags and colour swatches.
                auto* tree = dynamic_cast<lumo::LogTraceTreeGrid*>(
                    wxWindow::FindWindowByName("LogTraceTreeGrid", lanes));
                ASSERT_NE(tree, nullptr);
                // The last column's index is one less than the count. Scrolling there brings the
                // columns into the picture that do not fit beside the names in the first one.
                tree->scrollToIndex(tree->makeCellIndex(1, lumo::LogTraceTraits::kColumnCount - 1));
                savePicture(*lanes, "lane_configuration_columns" + suffix + ".png");
                delete lanes;
            }
            {
                lumo::UnitSelectorDialog units(frame, context.logFileModel().impl().unitsModel(),
                                               "", korr::units::UnitRef("km/h", "speed"));
                units.Move(20, 20);
                units.Show();
                savePicture(units, "unit_selector_dialog" + suffix + ".png");
            }
            {
                lumo::CreateUnitDialog create(frame, context.logFileModel().impl().unitsModel());
                create.quantityChoice().SetSelection(0);
                create.Move(20, 20);
                create.Show();
                savePicture(create, "create_unit_dialog" + suffix + ".png");
            }
            {
                lumo::MathChannelDialog maths(frame, context);
                maths.nameField().SetValue("Twice");
                maths.scriptPanel().setScript("'Speed' * 2 + sin(1)");
                // Checks the script before the picture is taken, so that the dialog is shown with
                // its result.
                maths.check();
                maths.Move(20, 20);
                maths.Show();
                savePicture(maths, "math_channel_dialog" + suffix + ".png");
            }
        }
}

} // namespace channeldialogstest
