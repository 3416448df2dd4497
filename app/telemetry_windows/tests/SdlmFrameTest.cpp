// The serial data logger's window: its state before and after a setup and
// a port, the settings it restores (and the setup path that does not load),
// the port dialog's OK and Cancel, a stream from a pseudo-terminal shown in
// the grid and PC logged, a port that does not open, closing while logging;
// and the geometry of its value bars.
#include "app/telemetry_windows/SdlmFrame.h"
#include "app/telemetry_windows/ValueBarCell.h"

#include "analysis/logs/QloFileReader.h"
#include "app/logging/windows/PCLoggingCompleteDialog.h"
#include "app/logging/windows/PCLoggingControls.h"
#include "app/telemetry/SerialPortSelectDialog.h"
#include "app/telemetry/model/SerialTeleChannel.h"
#include "core/runtime/settings/Settings.h"
#include "core/runtime/settings/testsupport/MemorySettings.h"
#include "ecu/commsapi/EcuError.h"
#include "ecu/memory/EcuComCode.h"
#include "ecu/objects/testsupport/LogCodeDefinition.h"
#include "gui/widgets/AnimTimer.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/Label.h"
#include "gui/windows/CustomDialog.h"
#include "gui/windows/ModalLoop.h"
#include "platform/serial/SerialDevice.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/app.h>
#include <wx/msgdlg.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>

using namespace korr;
namespace gw = korr::gui::wx;

namespace sdlm_frame_test {

// A definition with a serial telemetry channel: header 0xA5, two data
// bytes, the first carrying "Gear", the second "Throttle".
struct Channel : vellora::test::LogCodeDefinition
{
    // The type number follows from the size: 1 gives 11, 2 gives 7 and anything else 3, so a
    // caller cannot pass a type that disagrees with the size.
    vellora::Option* add(const std::string& name, std::uint32_t size, std::uint32_t value)
    {
        return option(name.c_str(), size == 1 ? 11 : size == 2 ? 7 : 3, size, value);
    }
    // Makes a data slot and points it at a memory address. The option starts at 0, is marked as a
    // comm code, and then receives the raw value that comCodeRaw works out for that option. The
    // name is "data0" plus the number, so it suits one digit: 10 would give "data010".
    void slot(int number, std::uint32_t address, std::uint32_t size)
    {
        vellora::Option* o = add("tele1 data0" + std::to_string(number), 2, 0);
        o->setCommCode(true);
        vellora::EcuComCode code(address, 0);
        code.setSize(size);
        o->writeRaw(comCodeRaw(*o, code), {}, 2);
    }
    // The slots repeat the addresses and sizes of the two parameters, which is what ties the first
    // data byte to "Gear" and the second to "Throttle". The count of 2 must match the two one-byte
    // slots. A frame is then four bytes long: header, two data bytes and checksum.
    Channel()
    {
        parameter("Gear", 0x110, 1);
        parameter("Throttle", 0x120, 1);
        slot(1, 0x110, 1);
        slot(2, 0x120, 1);
        add("tele1 header", 1, 0xA5);
        add("tele1 count", 1, 2);
        add("tele1 baud", 2, 9600);
    }
};

// The text a message box showed.
String boxText(wxDialog& dialog)
{
    // A custom dialog without a body label falls through to the other kinds, and the title is the
    // last resort, so a test comparing the text fails readably instead of dereferencing null.
    if (auto* box = dynamic_cast<gw::CustomDialog*>(&dialog))
        if (box->bodyLabel)
            return String(box->bodyLabel->GetLabel());
    if (auto* message = dynamic_cast<wxMessageDialog*>(&dialog))
        return String(message->GetMessage());
    return String(dialog.GetTitle());
}

// A click as the button hears it.
void press(gw::Button* button)
{
    // The handlers run before ProcessWindowEvent returns, so a test may check the result on the
    // next line. The event is sent even to a disabled button, so the enabled state needs its own
    // check.
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}

// Each test gets a setup file exported from Channel, a parent frame and, after open(), a logger
// window whose messages are collected. Modal dialogs are answered through a hook, so no test waits
// for a user.
class SdlmFrameTest : public ::testing::Test
{
protected:
    SdlmFrameTest()
    {
        // The file is written by the same model that describes the channel, so loading it in a
        // window also exercises the way from export to import.
        SerialTeleChannel(1, channel.vdf).exportSetup(setupPath);
        parent = new wxFrame(nullptr, wxID_ANY, "main", wxPoint(20, 20), wxSize(200, 100));
        parent->Show();
    }
    ~SdlmFrameTest() override
    {
        // The window goes before its parent. A test that closes the window itself must set the
        // pointer to null first, or it would be destroyed a second time here.
        if (window)
            window->Destroy();
        // Completion dialogs are top-level windows of which the fixture keeps no pointer, so they
        // are looked up by type. The pending calls then run while the parent still exists.
        for (wxWindow* w : wxTopLevelWindows)
            if (dynamic_cast<txcore::PCLoggingCompleteDialog*>(w))
                w->Destroy();
        korr::testing::runPendingCalls();
        delete parent;
        korr::testing::runPendingCalls();
    }
    // The toolkit owns the window; the fixture keeps a plain pointer for the helpers and the
    // teardown. Opening a second window replaces the pointer, while messages go on collecting
    // across both.
    SdlmFrame& open()
    {
        // The callback is handed to the constructor, so warnings raised while the window restores
        // its settings are caught as well.
        window = new SdlmFrame(parent, [this](const String& text, int kind) {
            messages.emplace_back(text, kind);
        });
        window->Show();
        return *window;
    }
    // Answers the port dialog: the ports offered, the device chosen (none:
    // no row), the button.
    std::optional<gw::ModalRunnerHook::Scope> answerPort(std::vector<ComPortEntry> ports,
                                                         String device, int button)
    {
        // The answer lasts as long as the returned object, so callers keep it in a block around
        // selectPort. The lambda copies the ports and the device because it runs after this
        // function has returned.
        return std::optional<gw::ModalRunnerHook::Scope>(
            std::in_place, [=, this](wxDialog& d) {
                auto* dialog = dynamic_cast<SerialPortSelectDialog*>(&d);
                // A dialog other than the port dialog is counted and answered with OK. The comma
                // expression drops the count and returns the button, which keeps the lambda's
                // return type int.
                if (!dialog)
                    return ++boxes, int(wxID_OK);
                for (const ComPortEntry& p : ports)
                    dialog->ports().append(p);
                if (!device.empty())
                    dialog->select(device);
                return button;
            });
    }
    // Reads the parameter model in its own order, one text per parameter. It needs an open window,
    // since it goes through the pointer.
    std::vector<String> texts() const
    {
        std::vector<String> out;
        for (const SdlmParameter& p : window->parameters().items())
            out.push_back(p->text());
        return out;
    }
    // Keeps the order in which the warnings came and leaves out other kinds of message. It reads
    // the fixture's list, so it works after the window has gone too.
    std::vector<String> warnings() const
    {
        std::vector<String> out;
        for (const auto& [text, kind] : messages)
            if (kind == vellora::CommsMsgWarning)
                out.push_back(text);
        return out;
    }

    // The order of these members matters: setupPath is built from dir, and channel must exist
    // before the constructor body exports it.
    korr::testing::TempDir dir;
    const String setupPath = korr::testing::pathText(dir / "one.sts");
    Channel channel;
    wxFrame* parent = nullptr;
    SdlmFrame* window = nullptr;
    std::vector<std::pair<String, int>> messages;
    // Counts dialogs that a test did not expect, or that it wants to prove absent.
    int boxes = 0;
};

TEST_F(SdlmFrameTest, WithoutSetupOrPortNothingCanStart)
{
    MemorySettings settings;
    // The hook has to be in place before open(), because the window reads its stored port and
    // setup as it opens. With an empty store it starts without either, whatever the user's own
    // settings hold.
    const UserSettingsAccessorHook::Scope user([&]() -> ISettings* { return &settings; });
    SdlmFrame& w = open();
    EXPECT_EQ(w.GetTitle(), wxString("Serial Telemetry Logging / Monitoring"));
    EXPECT_EQ(w.setupLabel()->text(), String("-"));
    EXPECT_EQ(w.portLabel()->text(), String("No port selected"));
    EXPECT_FALSE(w.startStreamButton()->IsEnabled());
    EXPECT_FALSE(w.stopStreamButton()->IsEnabled());
    EXPECT_EQ(w.parameters().count(), 0);

    // The setup alone is not enough; the start still tells why.
    w.chooseFile = [&] { return setupPath; };
    // The path comes from chooseFile, so no file dialog appears.
    w.openSetup();
    EXPECT_EQ(w.setupLabel()->text(), setupPath);
    EXPECT_EQ(w.parameters().count(), 2);
    EXPECT_FALSE(w.startStreamButton()->IsEnabled());
    String shown;
    // The runner replaces the modal loop: it notes the text and answers at once, so the text is
    // there when startStream returns.
    const gw::ModalRunnerHook::Scope box([&](wxDialog& d) {
        shown = boxText(d);
        return int(wxID_OK);
    });
    // Called directly, since the start button is disabled at this point.
    w.startStream();
    EXPECT_EQ(shown, String("Error: sdlm::Logger Port not set."));
}

TEST_F(SdlmFrameTest, PortDialogOkTakesTheRowCancelKeepsThePort)
{
    SdlmFrame& w = open();
    // An entry is the device path first and the displayed name second; the label shows the name.
    const ComPortEntry ports[] = {{String("/dev/ttyS0"), String("ttyS0")},
                                  {String("/dev/ttyUSB0"), String("ttyUSB0 (FT232)")}};
    {
        auto answer = answerPort({ports[0], ports[1]}, String("/dev/ttyUSB0"), wxID_OK);
        w.selectPort();
    }
    EXPECT_EQ(w.portName(), String("ttyUSB0 (FT232)"));
    EXPECT_EQ(w.portDevice(), String("/dev/ttyUSB0"));
    EXPECT_EQ(w.portLabel()->text(), String("ttyUSB0 (FT232)"));
    {
        // Another row is selected before Cancel, so the check below proves that a selection
        // without OK changes nothing.
        auto answer = answerPort({ports[0], ports[1]}, String("/dev/ttyS0"), wxID_CANCEL);
        w.selectPort();
    }
    EXPECT_EQ(w.portDevice(), String("/dev/ttyUSB0"));
    w.loadSetup(setupPath);
    EXPECT_TRUE(w.startStreamButton()->IsEnabled()) << "the factory is still there";
    {
        // OK without a row clears the port, unlike Cancel. The setup is still loaded, so the
        // disabled start button below is due to the port alone.
        auto answer = answerPort({}, String(), wxID_OK);
        w.selectPort();
    }
    EXPECT_EQ(w.portLabel()->text(), String("No port selected"));
    EXPECT_FALSE(w.logger().canStart());
    EXPECT_FALSE(w.startStreamButton()->IsEnabled());
}

TEST_F(SdlmFrameTest, RestoresItsPortAndSetupAndForgetsASetupThatDoesNotLoad)
{
    MemorySettings settings;
    const UserSettingsAccessorHook::Scope user([&]() -> ISettings* { return &settings; });
    settings.setValue(String("sdlm/port_name"), Variant(String("ttyS3")));
    settings.setValue(String("sdlm/port_dev"), Variant(String("/dev/ttyS3")));
    settings.setValue(String("sdlm/sts_path"), Variant(setupPath));
    {
        SdlmFrame& w = open();
        EXPECT_EQ(w.portLabel()->text(), String("ttyS3"));
        EXPECT_EQ(w.parameters().count(), 2);
        EXPECT_TRUE(w.startStreamButton()->IsEnabled()) << "ready at once";
        w.Close();
        // Cleared before the pending calls run, so that the fixture does not touch a window that
        // has closed itself.
        window = nullptr;
        korr::testing::runPendingCalls();
    }
    EXPECT_EQ(settings.value(String("sdlm/sts_path")).toString(), setupPath);

    const String missing = korr::testing::pathText(dir / "gone.sts");
    settings.setValue(String("sdlm/sts_path"), Variant(missing));
    // Counts every dialog; the expected number is 0, because a setup that fails to load at opening
    // is reported through the messages and must not block the window.
    const gw::ModalRunnerHook::Scope box([&](wxDialog&) { return ++boxes, int(wxID_OK); });
    SdlmFrame& w = open();
    EXPECT_EQ(boxes, 0) << "no dialog";
    const std::vector<String> warned = warnings();
    // Fatal on purpose: the lines below index the list. They expect a heading, the path and a
    // reason, and the wording of the reason is left open.
    ASSERT_EQ(warned.size(), 3u);
    EXPECT_EQ(warned[0], String("Failed to load STS file"));
    EXPECT_EQ(warned[1], missing);
    EXPECT_FALSE(warned[2].empty());
    EXPECT_EQ(w.setupPath(), String());
    EXPECT_EQ(w.parameters().count(), 0);
}

// Frames written into a pseudo-terminal reach the grid and a PC log; the
// log's completion shows when it is stopped.
TEST_F(SdlmFrameTest, ShowsAndLogsAStreamFromThePort)
{
    // The test writes at one end while the window opens the other by its path, as it would a real
    // serial port.
    platform::serial::PseudoTerminal pty;
    ASSERT_TRUE(pty.open());
    SdlmFrame& w = open();
    ASSERT_TRUE(w.loadSetup(setupPath));
    {
        auto answer = answerPort({{String::fromUtf8(pty.slavePath()), String("pty")}},
                                 String::fromUtf8(pty.slavePath()), wxID_OK);
        w.selectPort();
    }
    EXPECT_FALSE(w.loggingControls()->startButton()->IsEnabled()) << "only while streaming";
    press(w.startStreamButton());
    ASSERT_TRUE(w.logger().isRunning());
    EXPECT_FALSE(w.startStreamButton()->IsEnabled());
    EXPECT_TRUE(w.stopStreamButton()->IsEnabled());
    EXPECT_TRUE(w.loggingControls()->startButton()->IsEnabled());

    w.loggingControls()->setFolder(String(dir.path().string()));
    w.loggingControls()->setFileNameFormat(String("serial"));
    press(w.loggingControls()->startButton());
    // Logging starts asynchronously. The frames are written after it has started, so that they can
    // reach the log as well as the grid.
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return w.loggingControls()->state == txcore::PCLoggingStarted; }));

    // Garbage first, then two frames: 3 + 4 = 7 and 5 + 6 = 11.
    ASSERT_TRUE(pty.write("\x01\xA5\x03\x04\x07\xA5\x05\x06\x0B", 9));
    // The stray 0x01 is skipped, and the checksum leaves out the header. The second frame replaces
    // the first, so the grid ends at "5" and "6". Each round calls refresh() so that the wait does
    // not depend on the timer.
    ASSERT_TRUE(korr::testing::pumpUntil([&] {
        w.refresh();
        return texts() == std::vector<String>{"5", "6"};
    })) << texts()[0];

    press(w.loggingControls()->stopButton());
    // Stopping is asynchronous too; the dialog and the file are looked at after the state has
    // changed.
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return w.loggingControls()->state == txcore::PCLoggingStopped; }));
    txcore::PCLoggingCompleteDialog* complete = nullptr;
    for (wxWindow* t : wxTopLevelWindows)
        if (auto* d = dynamic_cast<txcore::PCLoggingCompleteDialog*>(t))
            complete = d;
    ASSERT_TRUE(complete);
    const String logPath = w.loggingControls()->logPath();
    complete->Destroy();
    korr::testing::runPendingCalls();
    lumo::QloFileReader reader;
    ASSERT_TRUE(reader.open(logPath));
    // One channel for each of the two parameters.
    EXPECT_EQ(reader.channelCount(), 2u);

    press(w.stopStreamButton());
    // Waits for the capture to end, so that the window is not torn down while it is running.
    EXPECT_TRUE(korr::testing::pumpUntil([&] { return !w.logger().isRunning(); }));
}

// A port that does not open ends the capture: the tick brings the buttons
// back and the reason reaches the messages once.
TEST_F(SdlmFrameTest, APortThatDoesNotOpenEndsTheStreamVisibly)
{
    SdlmFrame& w = open();
    ASSERT_TRUE(w.loadSetup(setupPath));
    // A path inside the temporary folder at which nothing is created, so opening it fails on every
    // machine.
    const String missing = korr::testing::pathText(dir / "no-such-tty");
    {
        auto answer = answerPort({{missing, String("gone")}}, missing, wxID_OK);
        w.selectPort();
    }
    w.startStream();
    // The start returns before the failure is known; the capture ends a little later.
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return !w.logger().isRunning(); }));
    // Nothing but the toolkit's shared animation timer refreshes the window;
    // two more of its ticks, and the reason is still reported once.
    gw::AnimTimer::shared()->tick.emit();
    gw::AnimTimer::shared()->tick.emit();
    EXPECT_TRUE(w.startStreamButton()->IsEnabled());
    EXPECT_FALSE(w.stopStreamButton()->IsEnabled());
    // Comparing the whole list catches a repeated warning as well as an unexpected one.
    EXPECT_EQ(warnings(), std::vector<String>{String("[Serial Telemetry]: Failed to open port.")});
}

TEST_F(SdlmFrameTest, ClosingWhileLoggingStopsTheLogAndShowsItsCompletion)
{
    platform::serial::PseudoTerminal pty;
    ASSERT_TRUE(pty.open());
    SdlmFrame& w = open();
    ASSERT_TRUE(w.loadSetup(setupPath));
    {
        auto answer = answerPort({{String::fromUtf8(pty.slavePath()), String("pty")}},
                                 String::fromUtf8(pty.slavePath()), wxID_OK);
        w.selectPort();
    }
    w.startStream();
    w.loggingControls()->setFolder(String(dir.path().string()));
    w.loggingControls()->setFileNameFormat(String("closing"));
    w.startLogging();
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return w.loggingControls()->state == txcore::PCLoggingStarted; }));
    // The reference turns null when the window is deleted, so the wait below can ask for it
    // without holding a dangling pointer. The window outlives Close() until the log has stopped,
    // and then goes by itself, hence the null pointer for the fixture.
    wxWeakRef<wxWindow> alive(&w);
    w.Close();
    window = nullptr;
    // Only looks for the dialog; the fixture's destructor destroys it.
    const auto completion = [] {
        for (wxWindow* t : wxTopLevelWindows)
            if (dynamic_cast<txcore::PCLoggingCompleteDialog*>(t))
                return true;
        return false;
    };
    ASSERT_TRUE(korr::testing::pumpUntil(completion));
    ASSERT_TRUE(korr::testing::pumpUntil([&] {
        // The toolkit deletes closed top-level windows in idle time, so idle processing is run
        // explicitly in each round.
        wxTheApp->ProcessIdle();
        return !alive;
    })) << "the window goes once the log has stopped";
}

TEST(ValueBar, WidthOfTheBar)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* what;
        double minimum, maximum, value;
        int width;
        bool filled;
    };
    // The width is the value's share of the range times 100 pixels: 5 in 0 to 10 gives 50, and 1
    // in 0 to 3 gives 33.3, cut to 33. The range -50 to 100 is widened to -100 to 100, so 0 lies
    // at 100/200. A range of 0 to 10 is not widened, or 5 would give 75. Reversed limits are
    // swapped: 2.5 is a quarter of 0 to 10.
    const Case cases[] = {
        {"equal limits fill the cell", 5, 5, 1, 100, true},
        {"below the minimum: none", 0, 10, -3, 0, false},
        {"halfway", 0, 10, 5, 50, true},
        {"-50 to 100 centred on zero: 0 is half", -50, 100, 0, 50, true},
        {"limits the wrong way round", 10, 0, 2.5, 25, true},
        {"truncated to whole pixels", 0, 3, 1, 33, true},
        {"above the maximum stays in its cell", 0, 10, 25, 100, true},
        {"no number: none", 0, 10, nan, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cell is 100 pixels wide, so widths read as percentages.
        const ValueBarGeometry g =
            valueBarGeometry({10, 20, 100, 16}, true, c.minimum, c.maximum, c.value);
        // The bar starts at the left edge of the cell in all cases, including those with no width.
        EXPECT_EQ(g.bar.x, 10);
        EXPECT_EQ(g.bar.width, c.width);
        EXPECT_EQ(g.bar.height, 16);
        EXPECT_EQ(g.filled, c.filled);
    }
    // Markers sit at their fraction of the cell, one pixel left; none on a
    // range without width.
    const ValueBarGeometry marked = valueBarGeometry({10, 20, 100, 16}, false, 0, 10, 5, 2.0, 8.0);
    // With limits 0 and 10, the marker at 2 is 10 + 20 - 1 = 29, and the one at 8 is 10 + 80 - 1 =
    // 89.
    EXPECT_EQ(marked.markers[0], 29);
    EXPECT_EQ(marked.markers[1], 89);
    // Limits 3 and 3 leave no range to take a fraction of, so there is no marker, although a bar
    // fills its cell in that case.
    EXPECT_FALSE(valueBarGeometry({10, 20, 100, 16}, false, 3, 3, 5, 2.0).markers[0]);
}

} // namespace sdlm_frame_test
