// The diagnostics window (and the about box) on the real frame, connected to the simulated ECU:
// the command keeps one window over the frame's session; its report packs
// the version, the ECU's serial number and identity, the comms capture, the
// calibration, the screenshots, the status messages and the trace log in
// that order, leaves no temporary file behind, reports the items that fail
// as errors among the status messages and still packs the rest; a report
// that cannot be created says so and shows nothing.
#include "app/frame/AboutBox.h"
#include "app/frame/AppMainFrame.h"
#include "app/frame/DiagnosticsFrame.h"
#include "app/frame/tests/walk/SimulatedFrameTest.h"
#include "app/mediator/StatusMessageModel.h"
#include "core/foundation/compression/Compression.h"
#include "core/runtime/files/Files.h"
#include "ecu/definition/IdentityFileNames.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/Hyperlink.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace mainframediagnosticstest {

using korr::String;
namespace fs = std::filesystem;
namespace gw = korr::gui::wx;

// One file of an archive: its name as UTF-8 and its uncompressed content.
struct Entry
{
    std::string name;
    std::string bytes;
};

// Reads a whole archive into memory in the order it was packed. An archive that cannot be opened
// gives an empty list, and an entry whose header cannot be read ends the list there, so a damaged
// report shows up as missing names.
std::vector<Entry> zipEntries(const String& path)
{
    std::vector<Entry> entries;
    korr::ZipReader zip;
    if (!zip.open(path))
        return entries;
    for (std::int64_t i = 0; i < zip.entryCount(); ++i) {
        korr::ZipEntryInfo info;
        if (!zip.goTo(i) || !zip.entryInfo(info))
            break;
        // The buffer is sized from the entry's header before extraction. An entry of size 0 has
        // nothing to extract and stays an empty string, which the connected test then reports by
        // name.
        std::string bytes(info.uncompressedSize, '\0');
        if (!bytes.empty())
            (void)zip.extract(i, bytes.data(), bytes.size());
        entries.push_back({info.name.toUtf8(), bytes});
    }
    return entries;
}

// Keeps the archive's order, so one comparison checks which items were packed, their sequence and
// that nothing extra is there.
std::vector<std::string> names(const std::vector<Entry>& entries)
{
    std::vector<std::string> out;
    for (const Entry& entry : entries)
        out.push_back(entry.name);
    return out;
}

// The members take their paths from dir, which belongs to the base class and so is constructed
// before them. Each test gets a fresh fixture, hence an empty launch record and its own hook.
class MainFrameDiagnosticsTest : public walkframe::SimulatedFrameTest
{
protected:
    void SetUp() override
    {
        fs::create_directories(dir / "logs");
        {
            // The inner scope closes the stream, so the line is on disk before a report reads it.
            // Binary mode keeps the \r\n as written, which the test compares byte for byte.
            std::ofstream log(logPath, std::ios::binary);
            log << "trace line\r\n";
        }
        // Both hooks are set before the base set-up runs, so it already finds them. They work out
        // the path at each call, which lets a test delete the scratch folder later and still have
        // the report try to use it.
        services.traceLogPath = [this] { return korr::testing::pathText(logPath); };
        services.reportScratchFolder = [this] { return korr::testing::pathText(scratch); };
        fs::create_directories(scratch);
        SimulatedFrameTest::SetUp();
    }
    void TearDown() override
    {
        // The diagnostics window goes before the base class takes down what it shows. The frame is
        // checked first because a set-up that failed early may have left none.
        if (txcore::DiagnosticsFrame* window = frame ? frame->diagnosticsFrame() : nullptr)
            window->Destroy();
        SimulatedFrameTest::TearDown();
    }
    // Triggers the command as the menu would and returns the window the frame then holds. A second
    // call while the window is open gives the same pointer; null means the action is not
    // registered or no window came up.
    txcore::DiagnosticsFrame* open()
    {
        gw::Action* action = frame->actions()->find("actions/helpDiagnostics");
        if (!action)
            return nullptr;
        gw::ActionEventArgs args;
        args.action = action;
        action->trigger(args);
        korr::testing::pumpEvents();
        return frame->diagnosticsFrame();
    }
    // Copies the messages of error level, oldest first as the model lists them. Information and
    // warnings are left out, so connecting may log them without disturbing the counts in the
    // tests.
    std::vector<StatusMessage> errors() const
    {
        std::vector<StatusMessage> out;
        for (const StatusMessage& message : frame->mediator()->statusMessages().messages())
            if (message.level == vellora::CommsMsgError)
                out.push_back(message);
        return out;
    }

    const fs::path logPath = dir / "logs" / "txv4-trace.log";
    const fs::path scratch = dir / "scratch";
    // Moves the documents folder below the test's directory for as long as the fixture lives.
    const korr::DocumentsOverrideScope documents{korr::testing::pathText(dir / "documents")};
    // Declared before the hook that appends to it: members are destroyed in reverse order, so the
    // hook is gone before the record is.
    std::vector<std::vector<std::string>> launched;
    // Records the command line in place of starting a program, and returns true so that the window
    // takes the launch as successful.
    const txcore::DiagnosticsFrame::LauncherHook::Scope launcher{
        [this](const std::vector<std::string>& argv) {
            launched.push_back(argv);
            return true;
        }};
};

TEST_F(MainFrameDiagnosticsTest, WithoutSessionPacksTheVersionAndTheTickedLog)
{
    txcore::DiagnosticsFrame* window = open();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsShown());
    EXPECT_EQ(window->GetTitle(), wxString("Diagnostics"));
    for (gw::CheckBox* box :
         {window->checkApplicationLog(), window->checkStatusLog(), window->checkCommsLog(),
          window->checkCalibration(), window->checkScreenshot()})
        EXPECT_TRUE(box->GetValue());
    EXPECT_EQ(window->supportLink()->GetURL(),
              wxString(txcore::supportMailTarget(String(txcore::kDefaultSupportEmail))));
    // The spaces of the subject have to be percent-encoded, as a mailto address may not contain
    // them raw.
    EXPECT_TRUE(window->supportLink()->GetURL().EndsWith("?subject=Tech%20Support%20Query"));
    // The window opens with the frame's session even when nothing is connected, so the session has
    // to be taken away explicitly.
    window->setSession(nullptr);

    const String path = window->saveReport();
    ASSERT_FALSE(path.empty());
    const fs::path file = fs::path(path.toStdWString());
    EXPECT_EQ(file.parent_path(),
              fs::path(korr::programDataPath(String("Diagnostics"), false).toStdWString()));
    // regex_match has to cover the whole name: the prefix, eight digits, a T, six digits and the
    // extension, with nothing before or after.
    EXPECT_TRUE(
        std::regex_match(file.filename().string(), std::regex(R"(diagnostic-\d{8}T\d{6}\.zip)")));
    const std::vector<Entry> entries = zipEntries(path);
    // All five boxes are still ticked here, yet the comms log, calibration, screenshots and status
    // log are absent: without a session, the trace log is the one ticked item that gets packed.
    EXPECT_EQ(names(entries), (std::vector<std::string>{"version.txt", "txv4-trace.log"}));
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries[0].bytes, "TXv4\n4.0.0.0\n");
    EXPECT_EQ(entries.back().bytes, "trace line\r\n");
    // The file manager shows the new archive.
    ASSERT_EQ(launched.size(), 1u);
    // Searches for the file name within each argument, so the test does not depend on how the file
    // manager's command line is put together.
    bool named = false;
    for (const std::string& argument : launched[0])
        named = named || argument.find(file.filename().string()) != std::string::npos;
    EXPECT_TRUE(named);

    // Unticked, the log stays out; a report of the same second replaces the
    // one before, so the folder holds one archive per name.
    window->checkApplicationLog()->SetValue(false);
    const String again = window->saveReport();
    EXPECT_EQ(names(zipEntries(again)), (std::vector<std::string>{"version.txt"}));
    std::size_t archives = 0;
    for (const auto& item : fs::directory_iterator(file.parent_path()))
        archives += item.path().extension() == ".zip" ? 1 : 0;
    // Both outcomes are valid: if the clock moved on between the two saves the names differ and
    // two archives remain, otherwise one.
    EXPECT_EQ(archives, again == path ? 1u : 2u);
}

// The status grid follows the newest message while it shows its last row;
// scrolled up by the user it stays where it is, and scrolled back down it
// follows again. No session leaves it without a model.
TEST_F(MainFrameDiagnosticsTest, TheStatusGridFollowsTheNewestOnlyFromItsLastRow)
{
    txcore::DiagnosticsFrame* window = open();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->session(), nullptr);
    StatusMessageModel& messages = frame->mediator()->statusMessages();
    // Settles after adding, so the grid has taken in the new rows and scrolled before its position
    // is read.
    const auto add = [&](int count) {
        for (int i = 0; i < count; ++i)
            messages.add(String(("status line " + std::to_string(i)).c_str()),
                         vellora::CommsMsgInfo);
        korr::testing::settle();
    };
    // Sends the grid the event that its scroll bar would send. A scroll made through the grid's
    // own methods would not test how it reacts to the user.
    const auto userScroll = [&](wxEventType type) {
        wxScrollWinEvent event(type, 0, wxVERTICAL);
        event.SetEventObject(window->statusGrid());
        window->statusGrid()->GetEventHandler()->ProcessEvent(event);
        korr::testing::settle();
    };
    gw::ModelGridAuto* grid = window->statusGrid();
    // Enough rows to overflow the grid; if they all fitted, the top would also be the bottom and
    // the assertion after the scroll up would fail.
    add(80);
    EXPECT_TRUE(grid->isScrolledToBottom());

    userScroll(wxEVT_SCROLLWIN_TOP);
    ASSERT_FALSE(grid->isScrolledToBottom());
    // The exact position is kept, since a grid that crept down by a few rows would still count as
    // not at the bottom.
    const wxPoint up = grid->viewStart();
    add(3);
    EXPECT_EQ(grid->viewStart(), up);
    EXPECT_FALSE(grid->isScrolledToBottom());

    userScroll(wxEVT_SCROLLWIN_BOTTOM);
    add(3);
    EXPECT_TRUE(grid->isScrolledToBottom());

    window->setSession(nullptr);
    EXPECT_EQ(grid->model(), nullptr);
    // The message model lives on in the mediator, so messages still arrive after the grid has let
    // go of it.
    add(2);
    EXPECT_EQ(window->session(), nullptr);
}

TEST_F(MainFrameDiagnosticsTest, ConnectedPacksEveryItemInOrderAndLeavesNoTemporaryFile)
{
    ASSERT_TRUE(connectByToolBar());
    txcore::DiagnosticsFrame* window = open();
    ASSERT_NE(window, nullptr);
    // One window: the command again raises the same.
    EXPECT_EQ(open(), window);
    EXPECT_EQ(window->session(), frame->session());
    // Compares addresses: the grid shows the mediator's own model, not a copy.
    EXPECT_EQ(window->statusGrid()->model(), &frame->mediator()->statusMessages().model());

    const String serial = frame->mediator()->serialNumber();
    ASSERT_FALSE(serial.empty());
    const String path = window->saveReport();
    ASSERT_FALSE(path.empty());
    // The entry is named after the connected ECU's definition, so the expected name is computed
    // from it.
    const std::string cal =
        vellora::fileNameFor(*frame->mediator()->definition(), String(".cal")).toUtf8();
    const std::vector<Entry> entries = zipEntries(path);
    EXPECT_EQ(names(entries),
              (std::vector<std::string>{
                  "version.txt", "serial.txt", "ecu_identity.json", "comms_log.qcap.xz", cal,
                  "screenshot.png", "screenshot.print.png", "status_log.txt", "txv4-trace.log"}));
    for (const Entry& entry : entries)
        EXPECT_FALSE(entry.bytes.empty()) << entry.name;
    ASSERT_GE(entries.size(), 3u);
    EXPECT_EQ(entries[1].bytes, serial.toUtf8());
    EXPECT_EQ(entries[2].bytes, frame->mediator()->definition()->identity().toJson());
    // XZ's magic bytes.
    ASSERT_GE(entries.size(), 4u);
    // The literal is split because a hex escape takes in every hex digit that follows, so \xFD7
    // would be read as one escape. The length 6 is given because the last byte is a NUL, which
    // would otherwise end the string at 5.
    EXPECT_EQ(entries[3].bytes.substr(0, 6), std::string("\xFD"
                                                         "7zXZ\0",
                                                         6));
    // Packing went through without an error, and the items first written to the scratch folder
    // have been removed from it.
    EXPECT_TRUE(errors().empty());
    EXPECT_TRUE(fs::is_empty(scratch));

    // Nothing ticked: what the session knows of its ECU still goes in.
    for (gw::CheckBox* box :
         {window->checkApplicationLog(), window->checkStatusLog(), window->checkCommsLog(),
          window->checkCalibration(), window->checkScreenshot()})
        box->SetValue(false);
    EXPECT_EQ(names(zipEntries(window->saveReport())),
              (std::vector<std::string>{"version.txt", "serial.txt", "ecu_identity.json"}));

    // Closing destroys it; the next command builds one with every box ticked.
    window->Close();
    // Closing a top-level window in wxWidgets only queues its deletion, which is carried out in
    // idle time, so each try runs the idle processing itself. A timeout is caught by the assertion
    // that follows.
    korr::testing::pumpUntil([&] {
        wxTheApp->ProcessIdle();
        return frame->diagnosticsFrame() == nullptr;
    });
    ASSERT_EQ(frame->diagnosticsFrame(), nullptr);
    txcore::DiagnosticsFrame* next = open();
    ASSERT_NE(next, nullptr);
    // This box was unticked in the window just closed, so the choice does not carry over to a new
    // one.
    EXPECT_TRUE(next->checkCalibration()->GetValue());
}

TEST_F(MainFrameDiagnosticsTest, FailedItemsAreErrorsAndTheRestIsStillPacked)
{
    ASSERT_TRUE(connectByToolBar());
    txcore::DiagnosticsFrame* window = open();
    ASSERT_NE(window, nullptr);
    // No folder to write the items into.
    fs::remove_all(scratch);
    // The archive is written to another folder than the scratch one, so the report itself still
    // succeeds.
    const String path = window->saveReport();
    ASSERT_FALSE(path.empty());
    // Of the nine entries of a full report five are missing, matching the five errors below. The
    // four that remain do not need the scratch folder.
    EXPECT_EQ(names(zipEntries(path)),
              (std::vector<std::string>{"version.txt", "serial.txt", "ecu_identity.json",
                                        "txv4-trace.log"}));
    std::vector<std::string> texts;
    for (const StatusMessage& message : errors())
        texts.push_back(message.text.toUtf8());
    ASSERT_EQ(texts.size(), 5u);
    // rfind with position 0 is a test for a prefix; the rest of the message, the reason or code,
    // is left open.
    EXPECT_EQ(texts[0].rfind("Failed to save comms log: ", 0), 0u) << texts[0];
    EXPECT_EQ(texts[1].rfind("Failed to save calibration, code ", 0), 0u) << texts[1];
    // For the screenshots the whole path is known, so these two messages are compared in full. The
    // errors come in the order in which the items are packed.
    const std::string shots = "Failed to save screenshot to: " + (scratch / "screenshot").string();
    EXPECT_EQ(texts[2], shots + ".png");
    EXPECT_EQ(texts[3], shots + ".print.png");
    EXPECT_EQ(texts[4].rfind("Failed to save status log: ", 0), 0u) << texts[4];
    EXPECT_EQ(launched.size(), 1u);
}

TEST_F(MainFrameDiagnosticsTest, AReportThatCannotBeCreatedIsAnErrorAndShowsNothing)
{
    ASSERT_TRUE(connectByToolBar());
    txcore::DiagnosticsFrame* window = open();
    ASSERT_NE(window, nullptr);
    // A file where the folder of the reports belongs.
    const fs::path folder =
        fs::path(korr::programDataPath(String("Diagnostics"), false).toStdWString());
    // The parent has to exist for the file to be created, and a folder already there has to go
    // first. The temporary stream closes at the end of its statement, so the file is in place
    // before the report is saved.
    fs::create_directories(folder.parent_path());
    fs::remove_all(folder);
    std::ofstream(folder) << "not a folder";

    EXPECT_TRUE(window->saveReport().empty());
    EXPECT_TRUE(launched.empty());
    const std::vector<StatusMessage> failures = errors();
    // Exactly one error: the items themselves bring no further messages when the report as a whole
    // fails.
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].text.toUtf8().rfind("Failed to create diagnostics report: ", 0), 0u)
        << failures[0].text.toUtf8();
    // Also after a failed report nothing may stay behind in the scratch folder.
    EXPECT_TRUE(fs::is_empty(scratch));
}

// "actions/about" runs the about box modally over the frame.
TEST_F(MainFrameDiagnosticsTest, TheAboutCommandShowsTheAboutBox)
{
    std::vector<wxString> shown;
    // Takes the place of the modal loop, which would otherwise hold up the trigger until someone
    // closed the box. Returning wxID_CANCEL ends the dialog as if it had been dismissed, and a
    // dialog of another type is cancelled without being recorded.
    const gw::ModalRunnerHook::Scope modal([&](wxDialog& dialog) {
        if (dynamic_cast<txcore::AboutBox*>(&dialog))
            shown.push_back(dialog.GetTitle());
        return int(wxID_CANCEL);
    });
    gw::Action* action = frame->actions()->find("actions/about");
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(action->isEnabled());
    gw::ActionEventArgs args;
    args.action = action;
    action->trigger(args);
    korr::testing::pumpEvents();
    // One title in the list also shows that the command opened the box once.
    EXPECT_EQ(shown, (std::vector<wxString>{wxString("About TXv4")}));
}

// The window over a connected session, in the light and dark themes at 100
// and 150 %, for a reviewer; its labels read on their grounds.
TEST_F(MainFrameDiagnosticsTest, Pictures)
{
    ASSERT_TRUE(connectByToolBar());
    // Puts a message of warning level into the status grid, so the picture shows how one looks.
    frame->mediator()->statusMessages().add(String("A warning for the picture"),
                                            vellora::CommsMsgWarning);
    for (const int mode : {0, 1})
        for (const int scale : {100, 150}) {
            const std::string look =
                std::string(mode ? "dark" : "light") + "-" + std::to_string(scale);
            SCOPED_TRACE(look);
            // Theme and scale are in force before the window is opened, so each pass builds it
            // anew under them.
            korr::testing::ThemeScope theme(mode);
            korr::testing::DisplayScale display(scale);
            txcore::DiagnosticsFrame* window = open();
            ASSERT_NE(window, nullptr);
            // The width follows the scale: 500 at 100 %, 750 at 150 %.
            EXPECT_EQ(window->GetSize().GetWidth(), 500 * scale / 100);
            // The picture is read from the screen, so the window is moved to the corner to lie
            // within it and is given time to lay out and paint first.
            window->Move(0, 0);
            korr::testing::settleUntil([&] { return !gw::layoutPending(window); });
            korr::testing::settle(5, korr::testing::Round::Yield);
            const wxImage shot = gw::captureScreen(window->GetScreenRect());
            ASSERT_TRUE(shot.IsOk());
            shot.SaveFile(
                korr::testing::screenshotPath("diagnostics-window-" + look + ".png").string(),
                wxBITMAP_TYPE_PNG);
            korr::testing::expectLabelsRead(shot, window);
            window->Destroy();
            // Waits until the frame has forgotten the window; otherwise the next pass's command
            // could bring back this one, built for the previous theme and scale.
            korr::testing::pumpUntil([&] {
                wxTheApp->ProcessIdle();
                return frame->diagnosticsFrame() == nullptr;
            });
        }
}

} // namespace mainframediagnosticstest
