// The CAN receive setup view over an ECU without a connection: rows of the
// messages, identifier and extended edits, the received words following the
// data delivered, the listeners only of the shown tab, and the selection.
#include "app/telemetry_windows/CanRxSetup.h"

#include "app/settings/UserSettings.h"
#include "app/telemetry_windows/tests/CanSetupFixture.h"
#include "ecu/commsapi/CommsApi.h"
#include "gui/graphics/DcDpi.h"
#include "gui/widgets/AnimTimer.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/ScrolledWindow.h"
#include "gui/widgets/TextEdit.h"
#include "gui/windows/TabControl.h"

namespace can_setup_test {

using txcore::CANRxChannelPage;
using txcore::CANRxMessagePanel;
using txcore::CANRxSetupView;

// Sets up two channels: CAN 1 with two messages, the first having an extended flag, an extended
// identifier and words 1 and 3 but no word 2, and CAN 2 with one message of one word. The listener
// counts in the tests, 3 and 1, are the numbers of declared words.
class CanRxSetupTest : public CanSetupFixture
{
protected:
    CanRxSetupTest()
    {
        // A standard identifier is stored five bits up: 0x200 is kept as 0x4000. The extended one
        // below is stored unshifted.
        id1 = add("can1 rxid01", 0x200 << 5);
        extended1 = add("CAN1 RXID Extended01", 0, 1);
        add("can1 rxid01x b28-0", 0x1F, 4);
        d.parameter("CAN1 RX1 W1", 0x9000, 1);
        d.parameter("CAN1 RX1 W3", 0x9001, 1);
        add("can1 rxid02", 0x201 << 5);
        d.parameter("CAN1 RX2 W1", 0x9002, 2);
        add("can2 rxid01", 0x300 << 5);
        d.parameter("CAN2 RX1 W1", 0x9004, 1);
        korr::UserSettings::instance().setCanHexIds(true);
    }
    // The settings object is shared by the whole program, so a test that switches to decimal must
    // not leave that to the next one.
    ~CanRxSetupTest() override { korr::UserSettings::instance().setCanHexIds(true); }
    CANRxSetupView& open(vellora::ICalibration* calibration)
    {
        // The view gets a plain pointer, so the fixture keeps the session alive for it.
        session = std::make_unique<CalibrationSession>(calibration);
        view = place(new CANRxSetupView(frame));
        view->setSession(session.get());
        return *view;
    }
    CANRxMessagePanel& row(int page, int index) { return *view->page(page)->row(index); }
    std::size_t listenerCount(int page)
    {
        std::size_t count = 0;
        for (int i = 0; i < view->page(page)->rowCount(); ++i)
            count += row(page, i).listeners().size();
        return count;
    }
    vellora::DataListenerRegistry& registry() { return ecu.commsApi().dataListeners(); }
    // What the comms layer does with a block it received.
    void receive(std::uint32_t address, std::vector<std::uint8_t> bytes)
    {
        // The bytes go into the calibration before the listeners are told, so a listener that
        // reads the calibration finds the new data.
        d.calibration.poke(address, bytes);
        registry().dispatch(vellora::EcuDataRef{address, std::uint32_t(bytes.size())}, bytes.data(),
                            0, 0);
    }
    void click(wxWindow& target, bool ctrl)
    {
        // The event is made by hand and processed at once, so the Ctrl state comes from the
        // argument and not from the keyboard.
        wxMouseEvent event(wxEVT_LEFT_DOWN);
        event.SetEventObject(&target);
        event.m_controlDown = ctrl;
        target.GetEventHandler()->ProcessEvent(event);
    }
    void type(korr::gui::wx::TextEdit& edit, const char* text)
    {
        // ChangeValue sends no text event, so what the test sees comes from the commit alone.
        edit.ChangeValue(text);
        edit.commitOnEnter();
    }

    vellora::Option* id1 = nullptr;
    vellora::Option* extended1 = nullptr;
    std::unique_ptr<CalibrationSession> session;
    CANRxSetupView* view = nullptr;
};

TEST_F(CanRxSetupTest, RowsShowTheMessagesSettings)
{
    CANRxSetupView& v = open(&ecu);
    ASSERT_EQ(v.pageCount(), 2);
    EXPECT_EQ(v.tabs()->pageInfo(v.tabs()->pageAt(1)).caption, String("CAN 2"));
    ASSERT_EQ(v.page(0)->rowCount(), 2);
    EXPECT_EQ(String(row(0, 0).numberLabel()->GetLabel()), String("1"));
    EXPECT_EQ(row(0, 0).idEdit()->text(), String("0x200"));
    EXPECT_TRUE(row(0, 0).extendedCheck()->IsEnabled());
    EXPECT_FALSE(row(0, 0).extendedCheck()->GetValue());
    // The fixture declares an extended flag for message 1 only.
    EXPECT_FALSE(row(0, 1).extendedCheck()->IsEnabled()) << "no extended flag";
    EXPECT_FALSE(v.closeButton()->IsShown());

    korr::UserSettings::instance().setCanHexIds(false);
    // The view takes up the changed setting in a queued call; until that has run, the edit still
    // shows hexadecimal. 0x200 is 512.
    korr::testing::runPendingCalls();
    EXPECT_FALSE(v.hexIdsCheck()->GetValue());
    EXPECT_EQ(row(0, 0).idEdit()->text(), String("512"));

    CalibrationSession none{nullptr};
    v.setSession(&none);
    EXPECT_EQ(v.pageCount(), 0);
}

TEST_F(CanRxSetupTest, EditsWriteTheIdentifierAndTheExtendedFlag)
{
    open(&ecu);
    CANRxMessagePanel& r = row(0, 0);
    type(*r.idEdit(), "zz");
    EXPECT_EQ(r.idEdit()->text(), String("0x200")) << "the stored identifier is back";
    EXPECT_EQ(raw(id1), std::uint64_t(0x200) << 5);
    // Digits without a prefix are read as hexadecimal while that setting is on; 0x2A0 is stored as
    // 0x5400.
    type(*r.idEdit(), "2a0");
    EXPECT_EQ(raw(id1), std::uint64_t(0x2A0) << 5);
    EXPECT_EQ(r.idEdit()->text(), String("0x2A0"));

    // Ticking "Ext" as a click does: the flag, then the extended identifier.
    r.extendedCheck()->SetValue(true);
    // SetValue sends no event, so the toggle has to be sent by hand, with the new state as its
    // int.
    wxCommandEvent toggle(wxEVT_CHECKBOX, r.extendedCheck()->GetId());
    toggle.SetEventObject(r.extendedCheck());
    toggle.SetInt(1);
    r.extendedCheck()->GetEventHandler()->ProcessEvent(toggle);
    EXPECT_EQ(raw(extended1), 1u);
    // The edit now shows the separate extended option, 0x1F, padded to eight digits, instead of
    // the standard identifier 0x2A0.
    EXPECT_EQ(r.idEdit()->text(), String("0x0000001F"));
}

TEST_F(CanRxSetupTest, TheWordsFollowTheDataAtTheTick)
{
    open(&ecu);
    CANRxMessagePanel& r = row(0, 0);
    ASSERT_EQ(r.listeners().size(), 2u) << "words 1 and 3";
    // One block of two bytes covers both one-byte words, at 0x9000 and 0x9001, and so must reach
    // both listeners.
    receive(0x9000, {0x1A, 0x05});
    EXPECT_NE(String(r.valueLabel()->GetLabel()), String("1A  05 ")) << "not before the tick";
    // Emitting the shared timer's tick directly spares the test any waiting.
    korr::gui::wx::AnimTimer::shared()->tick.emit();
    EXPECT_EQ(String(r.valueLabel()->GetLabel()), String("1A  05 "));
    // A word of two bytes is read low byte first and shown with four digits: 0B 00 gives 000B. The
    // blanks after it are part of the label's text.
    receive(0x9002, {0x0B, 0x00});
    korr::gui::wx::AnimTimer::shared()->tick.emit();
    EXPECT_EQ(String(row(0, 1).valueLabel()->GetLabel()), String("000B   "));
}

TEST_F(CanRxSetupTest, OnlyTheShownTabsRowsListen)
{
    CANRxSetupView& v = open(&ecu);
    EXPECT_EQ(listenerCount(0), 3u);
    EXPECT_EQ(listenerCount(1), 0u);
    // The registry is checked beside the rows' own lists, so a registration left behind by a row
    // would show.
    EXPECT_EQ(registry().entryCount(), 3u);
    EXPECT_TRUE(String(row(1, 0).valueLabel()->GetLabel()).empty()) << "no listeners, no words";

    v.tabs()->setSelection(1);
    EXPECT_EQ(listenerCount(0), 0u);
    EXPECT_EQ(listenerCount(1), 1u);
    EXPECT_EQ(registry().entryCount(), 1u);

    v.tabs()->setSelection(0);
    EXPECT_EQ(listenerCount(0), 3u);
    EXPECT_EQ(listenerCount(1), 0u);

    view->Destroy();
    // The pointer is cleared because the view is gone; row() and listenerCount() must not be used
    // after this.
    view = nullptr;
    EXPECT_EQ(registry().entryCount(), 0u) << "the rows let go when they go";
}

TEST_F(CanRxSetupTest, TheChannelsFollowTheEcusNextDefinition)
{
    // On the heap, so that the definition can be freed in the middle of the test.
    auto first = std::make_unique<vellora::test::LogCodeDefinition>();
    first->option("can1 rxid01", 7, 2, 0x100 << 5);
    first->parameter("CAN1 RX1 W1", 0x9100, 1);
    ecu.setDefinition(&first->vdf);
    CANRxSetupView& v = open(&ecu);
    ASSERT_EQ(v.pageCount(), 1);
    ASSERT_EQ(v.page(0)->rowCount(), 1);

    // The rows go with the definition they point into, and come back over
    // the next one.
    ecu.setDefinition(&d.vdf);
    // Freed only after the ECU has moved to the other definition. A row that still pointed into
    // the old one would from here on read freed memory.
    first.reset();
    // The listeners are gone before any queued call has run; building the new rows waits for the
    // change and the queued calls below.
    EXPECT_EQ(registry().entryCount(), 0u);
    changed();
    korr::testing::runPendingCalls();
    ASSERT_EQ(v.pageCount(), 2);
    EXPECT_EQ(v.page(0)->rowCount(), 2);
    EXPECT_EQ(row(0, 0).idEdit()->text(), String("0x200"));
    EXPECT_EQ(listenerCount(0), 3u);
}

TEST_F(CanRxSetupTest, ACalibrationThatIsNoEcuIsShownWithoutListening)
{
    // The same definition given as a plain calibration: tabs and identifiers appear as usual, but
    // there is no ECU to listen to.
    open(&d.calibration);
    ASSERT_EQ(view->pageCount(), 2);
    EXPECT_EQ(listenerCount(0), 0u);
    EXPECT_EQ(row(0, 0).idEdit()->text(), String("0x200"));
}

TEST_F(CanRxSetupTest, AClickSelectsOneRowCtrlClickTogglesOne)
{
    open(&ecu);
    CANRxMessagePanel& first = row(0, 0);
    CANRxMessagePanel& second = row(0, 1);
    struct Step
    {
        CANRxMessagePanel* row;
        wxWindow* target;
        bool ctrl;
        bool first;
        bool second;
    };
    // Each step starts from the selection the one before left. Ctrl adds the first row to the
    // selected second, then takes the second away again. The targets vary between a row and its
    // children, since a click on a child counts for its row.
    const Step steps[] = {
        {&first, first.numberLabel(), false, true, false},
        {&first, &first, false, true, false}, // a plain click keeps it selected
        {&second, second.valueLabel(), false, false, true},
        {&first, first.idEdit(), true, true, true},
        {&second, &second, true, true, false},
    };
    int n = 0;
    for (const Step& s : steps) {
        // Puts the step's index into a failure message, as all steps share the same two checks.
        SCOPED_TRACE(n++);
        click(*s.target, s.ctrl);
        EXPECT_EQ(first.isSelected(), s.first);
        EXPECT_EQ(second.isSelected(), s.second);
    }
}

TEST_F(CanRxSetupTest, TheToolWindow)
{
    // The weak reference turns null when the window is deleted, which the last check relies on.
    wxWeakRef<txcore::CANRxSetupDialog> dialog(new txcore::CANRxSetupDialog(frame));
    EXPECT_EQ(dialog->GetTitle(), "CAN RX Setup");
    EXPECT_EQ(dialog->GetSize(), korr::gui::wx::scaleByDpi(dialog.get(), 350, 500));
    EXPECT_TRUE(dialog->view()->closeButton()->IsShown());
    dialog->Show();
    // A message of four long words: a row wider than the window.
    add("can1 rxid03", 0x202 << 5);
    // The words lie one after another at 0x9014, 0x9018, 0x901C and 0x9020, clear of the fixture's
    // addresses. They are declared before the session is set, so that the rows are built with
    // them.
    for (int w = 1; w <= 4; ++w)
        d.parameter(("CAN1 RX3 W" + std::to_string(w)).c_str(), 0x9010 + 4 * w, 4);
    CalibrationSession shown{&ecu};
    dialog->view()->setSession(&shown);
    dialog->widenToRows();
    // Lets pending size and layout events run before the widths are compared.
    korr::testing::pumpEvents();
    txcore::CANRxChannelPage& page = *dialog->view()->page(0);
    EXPECT_GE(page.list()->GetClientSize().x, page.list()->GetVirtualSize().x)
        << "the rows fit without scrolling sideways";
    dialog->view()->closeButton()->clicked.emit();
    // Closing ends in a queued deletion, so the window is still there until these calls have run.
    korr::testing::runPendingCalls();
    EXPECT_FALSE(dialog);
}

} // namespace can_setup_test
