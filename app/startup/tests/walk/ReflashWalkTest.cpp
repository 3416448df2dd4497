// Two walks on the demo with real input alone, after the connect through the
// safety warning:
//   1. Logging > Process Raw Internal Log... on a raw internal log of the
//      unit's logging layout: the file typed into the chooser, the processed
//      log saved under a typed name, and "Log Playback" chosen in "Open Log":
//      the log opens in the log transport.
//   2. ECU > Update ECU Firmware... with the demo unit's definition installed
//      as an archive that carries a firmware image: the warning confirmed,
//      the installed version chosen, "Convert Calibration Data": the image
//      is programmed through the simulator's in-system programming, a backup
//      "backup/yyyyMMddThhmmss-original.cal" is written, the unit connects
//      again and the run ends without an error.
// Each new window is pictured as the walk passes it.
#include "analysis/logs/testsupport/EcuLogWriter.h"
#include "ecu/definition/Vdf.h"
#include "ecu/definition/VdfFile.h"
#include "ecu/install/EcuDefArchive.h"
#include "ecu/install/EcuInstallHandler.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "app/startup/tests/walk/UserWalkFixture.h"

namespace reflashwalk {

using namespace userwalk;

class ReflashWalkTest : public UserWalkFixture
{
protected:
    void drawnScreenshot(const std::string& name)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        screenshot(name);
    }
    // The toolkit's file chooser: the path typed into it, then Return.
    AssertionResult typeIntoChooser(const fs::path& path, const std::string& shot, bool save)
    {
        std::optional<Ui> ui = program.waitFor(
            [](const Ui& now) { return !now.nativeWindows().empty(); }, seconds(60));
        if (!ui)
            return AssertionFailure() << "no file chooser showed\n" << program.lastSeen();
        const std::string title = textOf(ui->nativeWindows().front(), "title");
        if (const Window window = program.windowAt(rectOf(ui->nativeWindows().front())))
            program.focus(window);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        if (save && !program.input().key("ctrl+a"))
            return AssertionFailure() << "selecting the name failed";
        if (!program.input().type(path.string()))
            return AssertionFailure() << "typing the path failed";
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        screenshot(shot);
        if (!program.input().key("Return"))
            return AssertionFailure() << "Return failed";
        // Gone, or followed by another chooser.
        if (!program.waitFor(
                [&](const Ui& now) {
                    for (const JsonValue& native : now.nativeWindows())
                        if (textOf(native, "title") == title)
                            return false;
                    return true;
                },
                seconds(60)))
            return AssertionFailure() << "the file chooser stayed\n" << program.lastSeen();
        return AssertionSuccess();
    }
    // Clicks the control of the type and label in the top window of
    // `topType` once it shows.
    AssertionResult clickIn(std::string_view topType, std::string_view type,
                            const std::string& label)
    {
        std::optional<Ui> ui = program.waitFor(
            [&](const Ui& now) {
                const JsonValue* top = now.topOfType(topType);
                return top && now.findIn(*top, type, label).has_value();
            },
            seconds(60));
        if (!ui)
            return AssertionFailure() << "no \"" << label << "\" in " << topType << "\n"
                                      << program.lastSeen();
        return clickOn(*ui->findIn(*ui->topOfType(topType), type, label), "\"" + label + "\"");
    }
    // The top window holding a task button of that title.
    std::optional<Ui> waitForTaskButton(const std::string& title)
    {
        return program.waitFor(
            [&](const Ui& now) {
                return now
                    .find([&](const JsonValue& w) {
                        return isType(w, "TaskButton") && textOf(w, "label") == title;
                    })
                    .has_value();
            },
            seconds(60));
    }
    AssertionResult clickTaskButton(const std::string& title)
    {
        std::optional<Ui> ui = waitForTaskButton(title);
        if (!ui)
            return AssertionFailure() << "no \"" << title << "\" to choose\n" << program.lastSeen();
        return clickOn(*ui->find([&](const JsonValue& w) {
            return isType(w, "TaskButton") && textOf(w, "label") == title;
        }),
                       "\"" + title + "\"");
    }
    static fs::path storeFolder(const fs::path& home)
    {
        std::error_code error;
        for (auto it = fs::recursive_directory_iterator(home, error);
             !error && it != fs::recursive_directory_iterator(); it.increment(error))
            if (it->is_directory() && it->path().filename() == "VDF")
                return it->path();
        return {};
    }
};

TEST_F(ReflashWalkTest, ARawInternalLogIsProcessedIntoALogThatOpens)
{
    ASSERT_TRUE(connect("reflash-log-connect-"));
    // A raw dump as the unit's internal log keeps it: nine channels in the
    // 0.06 layout.
    const fs::path raw = program.home() / "dump.bin";
    lumo::test::EcuLogWriter writer(2, 1000,
                                    {{0x2001, 0, 1},
                                     {0x0011, 0, 1},
                                     {0x0012, 0, 1},
                                     {0x0013, 0, 1},
                                     {0x0014, 0, 1},
                                     {0x0015, 0, 1},
                                     {0x0016, 0, 1},
                                     {0x0017, 0, 1},
                                     {0x0018, 0, 1}});
    writer.startTag(0);
    // Long enough to watch the processing.
    for (int frame = 0; frame < 40000; ++frame)
        writer.frame(0);
    writer.writeTo(raw.string());
    const fs::path processed = program.home() / "processed.stf";

    ASSERT_TRUE(chooseMenu({"Logging", "Process Raw Internal Log..."}));
    ASSERT_TRUE(typeIntoChooser(raw, "reflash-log-1-raw-file", false));
    // The processing's own window, while it runs.
    if (program.waitFor([](const Ui& now) { return now.topOfType("ProcessLogDialog"); },
                        seconds(30)))
        screenshot("reflash-log-1-processing");
    ASSERT_TRUE(typeIntoChooser(processed, "reflash-log-2-save", true));
    EXPECT_TRUE(korr::testing::waitUntil([&] { return fs::exists(processed); }, seconds(60)))
        << "the processed log was not saved\n"
        << program.lastSeen();
    ASSERT_TRUE(waitForTaskButton("Log Playback")) << "no \"Open Log\" choice\n"
                                                   << program.lastSeen();
    drawnScreenshot("reflash-log-3-open-log");
    ASSERT_TRUE(clickTaskButton("Log Playback"));
    ASSERT_TRUE(program.waitFor(
        [](const Ui& now) { return now.findType("LogTracePanel").has_value(); }, seconds(120)))
        << "the processed log did not open in Log Playback\n"
        << program.lastSeen();
    drawnScreenshot("reflash-log-4-opened");
    EXPECT_FALSE(program.ask()->topOfType("ProcessLogDialog")) << "the dialog closed";
}

TEST_F(ReflashWalkTest, TheUnitIsUpdatedToTheFirmwareOfAnInstalledArchiveWithABackup)
{
    // ---- The demo unit's definition installed as an archive carrying an
    // image, as a user's next start-up finds it ----
    ASSERT_TRUE(chooseMenu({"File", "Exit"}) || !program.running());
    ASSERT_TRUE(program.waitForEnd(seconds(120))) << program.lastSeen();
    {
        const fs::path store = storeFolder(program.home());
        ASSERT_FALSE(store.empty()) << "no store of definitions under " << program.home();
        const fs::path definition =
            fs::path(korr::testing::inBuildTree(KORR_DEMO_FOLDER)) / "DEMO16.vdf";
        std::unique_ptr<vellora::Vdf> unit =
            vellora::loadVdfFile(korr::String(definition.string().c_str()));
        ASSERT_TRUE(unit);
        const fs::path source = program.home() / "archive-source";
        fs::create_directories(source);
        fs::copy_file(definition, source / "DEMO16.vdf");
        // An image naming the unit itself: the simulator takes it and starts
        // again on the installed definition.
        korr::testing::writeFile(source / "DEMO16.fin", std::string(37, '\x5A') +
                                                            unit->identity().toJson() +
                                                            std::string(90, '\xA5'));
        const fs::path archive = program.home() / "DEMO16.ecudef";
        vellora::packDefinitionArchive(korr::String(source.string().c_str()),
                                       korr::String(archive.string().c_str()));
        vellora::EcuInstallHandler handler(korr::String(store.string().c_str()));
        vellora::installEcuFromPath(handler, korr::String(archive.string().c_str()));
    }
    std::optional<Ui> ui;
    const std::string again = program.startAgain();
    ASSERT_TRUE(again.empty()) << again;
    mainWindow = korr::testing::waitForMainWindow(program.display(), program.pid());
    ASSERT_NE(mainWindow, 0u) << "no main window showed again\n" << program.lastSeen();
    ASSERT_TRUE(program.place(mainWindow, kMainPlace));
    ui = connect("reflash-update-connect-");
    ASSERT_TRUE(ui);
    const std::vector<int> before = fuelCells(*ui);
    ASSERT_FALSE(before.empty());

    // ---- The warning ----
    ASSERT_TRUE(chooseMenu({"ECU", "Update ECU Firmware..."}));
    ui = waitForWindow("ReflashWarningDialog", seconds(60));
    ASSERT_TRUE(ui) << "ECU > Update ECU Firmware... showed no warning\n" << program.lastSeen();
    focusWindow(*ui->topOfType("ReflashWarningDialog"));
    {
        const std::optional<Found> ok =
            ui->findIn(*ui->topOfType("ReflashWarningDialog"), "Button", "Ok");
        ASSERT_TRUE(ok) << program.lastSeen();
        EXPECT_FALSE(flagOf(*ok->window, "enabled")) << "OK before the warning was confirmed";
    }
    drawnScreenshot("reflash-update-1-warning");
    ASSERT_TRUE(
        clickIn("ReflashWarningDialog", "CheckBox", "I have read and understood this warning"));
    ASSERT_TRUE(program.waitFor(
        [](const Ui& now) {
            const JsonValue* top = now.topOfType("ReflashWarningDialog");
            const std::optional<Found> ok = top ? now.findIn(*top, "Button", "Ok") : std::nullopt;
            return ok && flagOf(*ok->window, "enabled");
        },
        seconds(30)))
        << program.lastSeen();
    ASSERT_TRUE(clickIn("ReflashWarningDialog", "Button", "Ok"));

    // ---- The version ----
    ui = waitForWindow("ReflashSelectEcu", seconds(60));
    ASSERT_TRUE(ui) << "the warning led to no version choice\n" << program.lastSeen();
    focusWindow(*ui->topOfType("ReflashSelectEcu"));
    drawnScreenshot("reflash-update-2-version");
    ASSERT_TRUE(clickIn("ReflashSelectEcu", "Button", "Ok"));

    // ---- The calibration ----
    ASSERT_TRUE(waitForTaskButton("Convert Calibration Data")) << "no calibration question\n"
                                                               << program.lastSeen();
    drawnScreenshot("reflash-update-3-calibration");
    ASSERT_TRUE(clickTaskButton("Convert Calibration Data"));

    // ---- The run ----
    // Under the progress dialog, which closes by itself once every step
    // succeeded (a failed step keeps it open with its error).
    ui = program.waitFor([](const Ui& now) { return now.topOfType("EcuProgressDialog"); },
                         seconds(60));
    ASSERT_TRUE(ui) << "the update showed no progress\n" << program.lastSeen();
    screenshot("reflash-update-4-programming");
    ui = program.waitFor(
        [](const Ui& now) {
            return !now.topOfType("EcuProgressDialog") && now.pane("CommsStatePane") == "Online";
        },
        seconds(300));
    drawnScreenshot("reflash-update-5-done");
    ASSERT_TRUE(ui) << "the update did not end, or ended in an error\n" << program.lastSeen();
    // One backup, named by the time of the update, and the calibration it
    // holds back in the unit.
    std::vector<fs::path> made;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(program.home(), error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error))
        if (it->is_regular_file() && it->path().parent_path().filename() == "backup")
            made.push_back(it->path());
    ASSERT_EQ(made.size(), 1u);
    EXPECT_TRUE(std::regex_match(made.front().filename().string(),
                                 std::regex(R"(\d{8}T\d{6}-original\.cal)")))
        << made.front();
    EXPECT_GT(fs::file_size(made.front()), 100u);
    EXPECT_TRUE(
        program.waitFor([&](const Ui& now) { return fuelCells(now) == before; }, seconds(60)))
        << "the fuel map did not come back into the unit\n"
        << program.lastSeen();
}

} // namespace reflashwalk
