// The serial data logger on a pseudo-terminal, with real input alone (the
// port kept in the home's settings, as a port chosen on an earlier day is:
// the machine's port list does not show a pseudo-terminal):
//   1. Telemetry > Serial Telemetry Logging / Monitoring... opens the logger
//      with the port restored and nothing to start.
//   2. "Open Setup..." and the demo's channel typed into the file chooser:
//      the grid lists its parameters and "Start Stream" is enabled.
//   3. "Start Stream", then frames written into the terminal: the grid shows
//      the values they carry.
//   4. The logging controls' "Start", more frames, "Stop": the end-of-log
//      dialog, its "Ok", and the log is in the folder.
//   5. "Stop Stream" enables "Start Stream" again.
#include "app/simulator/DemoUnit.h"
#include "app/telemetry/model/SerialTeleChannel.h"
#include "app/telemetry_logger/Logger.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"
#include "platform/serial/SerialDevice.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "app/startup/tests/walk/UserWalkFixture.h"

namespace userwalk {
namespace {

namespace fs = std::filesystem;

constexpr const char* kLogger = "SdlmFrame";

class SerialLoggerWalkTest : public UserWalkFixture
{
protected:
    SerialLoggerWalkTest() { opened = pty.open(); }

    void prepareSettings(korr::UserSettings& settings) override
    {
        settings.setValue(korr::String("sdlm/port_name"), korr::Variant(korr::String("Test port")));
        settings.setValue(korr::String("sdlm/port_dev"),
                          korr::Variant(korr::String::fromUtf8(pty.slavePath())));
        settings.setValue(korr::String("sdlm/folder"),
                          korr::Variant(korr::String(logs.path().string())));
        settings.setValue(korr::String("sdlm/file_format"),
                          korr::Variant(korr::String("walk-serial")));
    }

    // A frame of the setup's stream carrying `data`.
    static std::vector<std::uint8_t> frameOf(const korr::sdlm::Setup& setup,
                                             std::vector<std::uint8_t> data)
    {
        data.resize(setup.count);
        std::vector<std::uint8_t> frame{setup.header};
        frame.insert(frame.end(), data.begin(), data.end());
        unsigned sum = setup.checksumIncludesHeader ? setup.header : 0;
        for (std::uint8_t b : data)
            sum += b;
        std::uint8_t checksum = std::uint8_t(sum);
        if (setup.checksumInverted)
            checksum = std::uint8_t(~checksum);
        frame.push_back(checksum);
        return frame;
    }
    // The texts the logger gives the setup's parameters for the frame.
    static std::vector<std::string> textsOf(const std::shared_ptr<const korr::sdlm::Setup>& setup,
                                            const std::vector<std::uint8_t>& frame)
    {
        korr::sdlm::Logger logger;
        logger.setSetup(setup);
        korr::sdlm::Frame f;
        f.bytes = frame;
        logger.dispatcher().dispatch(f);
        std::vector<std::string> texts;
        for (const auto& p : logger.params())
            texts.push_back(p->text().toStdString());
        return texts;
    }
    // The grid's column of the shown logger, row by row.
    static std::vector<std::string> column(const Ui& ui, int which)
    {
        std::vector<std::string> texts;
        const JsonValue* top = ui.topOfType(kLogger);
        if (!top)
            return texts;
        const std::optional<Found> grid = ui.findIn(*top, "ModelGridAuto", "");
        if (!grid)
            return texts;
        for (const JsonValue& cell : arrayOf(*grid->window, "cells"))
            if (numberOf(cell, "column") == which) {
                const auto row = std::size_t(numberOf(cell, "row"));
                if (texts.size() <= row)
                    texts.resize(row + 1);
                texts[row] = textOf(cell, "text");
            }
        return texts;
    }
    static bool enabled(const Ui& ui, const char* label)
    {
        const JsonValue* top = ui.topOfType(kLogger);
        const std::optional<Found> button = top ? ui.findIn(*top, "Button", label) : std::nullopt;
        return button && flagOf(*button->window, "enabled");
    }
    AssertionResult press(const char* label)
    {
        std::optional<Ui> ui = program.ask();
        if (!ui || !ui->topOfType(kLogger))
            return AssertionFailure() << "the logger is not shown";
        const std::optional<Found> button = ui->findIn(*ui->topOfType(kLogger), "Button", label);
        if (!button)
            return AssertionFailure() << "the logger has no \"" << label << "\"\n" << ui->seen();
        return clickOn(*button, label);
    }

    korr::platform::serial::PseudoTerminal pty;
    bool opened = false;
    korr::testing::TempDir logs;
    korr::testing::TempDir files;
};

TEST_F(SerialLoggerWalkTest, theLoggerShowsAndLogsFramesFromThePort)
{
    ASSERT_TRUE(opened) << "no pseudo-terminal";
    // The demo's serial channel as its definition holds it by default.
    const txcore::DemoUnitSource source = txcore::readDemoUnitSource(
        korr::testing::readFile(korr::testing::inBuildTree(KORR_DEMO_UNIT_SOURCE)));
    ASSERT_FALSE(source.serialTelemetry.empty()) << "the demo unit has no serial telemetry";
    const fs::path setupFile = files.path() / "demo-serial.sts";
    {
        std::shared_ptr<vellora::Vdf> vdf = txcore::buildDemoDefinition(source);
        vellora::test::MemoryCalibration cal{0x4000, 0x2100, vdf.get()};
        vdf->attachCalibration(&cal);
        txcore::writeDemoBaseValues(source, cal);
        korr::SerialTeleChannel(1, *vdf).exportSetup(korr::String(setupFile.string()));
        vdf->attachCalibration(nullptr);
    }
    const std::shared_ptr<const korr::sdlm::Setup> setup =
        korr::sdlm::loadSetup(korr::String(setupFile.string()));
    ASSERT_GT(setup->count, 0u);
    ASSERT_FALSE(setup->sources.empty());

    // ---- 1. The window ----
    ASSERT_TRUE(chooseMenu({"Telemetry", "Serial Telemetry Logging / Monitoring..."}));
    std::optional<Ui> ui = waitForWindow(kLogger, seconds(60));
    ASSERT_TRUE(ui) << "the menu showed no logger\n" << program.lastSeen();
    focusWindow(*ui->topOfType(kLogger));
    EXPECT_TRUE(ui->shows("Test port")) << "the port was not restored\n" << ui->seen();
    EXPECT_FALSE(enabled(*ui, "Start Stream"));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    screenshot("serial-logger-1-opened");

    // ---- 2. Open Setup... ----
    ASSERT_TRUE(press("Open Setup..."));
    ui = program.waitFor([](const Ui& now) { return !now.nativeWindows().empty(); }, seconds(60));
    ASSERT_TRUE(ui) << "Open Setup... showed no file chooser\n" << program.lastSeen();
    if (const Window window = program.windowAt(rectOf(ui->nativeWindows().front())))
        program.focus(window);
    ASSERT_TRUE(program.input().type(setupFile.string()));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    screenshot("serial-logger-2-chooser");
    ASSERT_TRUE(program.input().key("Return"));
    ui = program.waitFor(
        [&](const Ui& now) {
            return column(now, 0).size() == textsOf(setup, {}).size() &&
                   enabled(now, "Start Stream");
        },
        seconds(60));
    ASSERT_TRUE(ui) << "the setup did not fill the grid\n" << program.lastSeen();
    EXPECT_TRUE(ui->shows(setupFile.string()));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    screenshot("serial-logger-2-setup");

    // ---- 3. Start Stream and frames ----
    ASSERT_TRUE(press("Start Stream"));
    ui = program.waitFor([&](const Ui& now) { return enabled(now, "Stop Stream"); }, seconds(30));
    ASSERT_TRUE(ui) << "Start Stream did not start\n" << program.lastSeen();
    // The demo's fixed byte and its values as a running engine sends them
    // (3000 rpm, 101.3 kPa, 12.5 %, -4.0 C, lambda 1.000, 13.80 V), each
    // low byte first; a channel of another count gets a pattern.
    std::vector<std::uint8_t> data{0x5A, 0xB8, 0x0B, 0xF5, 0x03, 0x7D, 0x00,
                                   0xD8, 0xFF, 0xE8, 0x03, 0x64, 0x05};
    if (data.size() != setup->count) {
        data.clear();
        for (unsigned i = 0; i < setup->count; ++i)
            data.push_back(std::uint8_t(0x11 * (i + 1)));
    }
    const std::vector<std::uint8_t> frame = frameOf(*setup, data);
    const std::vector<std::string> expected = textsOf(setup, frame);
    // The reader may open the port after the first bytes: write until the
    // values show.
    ui = program.waitFor(
        [&](const Ui& now) {
            pty.write(reinterpret_cast<const char*>(frame.data()), frame.size());
            return column(now, 1) == expected;
        },
        seconds(60));
    ASSERT_TRUE(ui) << "the frames' values did not show\n" << program.lastSeen();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    screenshot("serial-logger-3-values");

    // ---- 4. PC logging ----
    {
        const JsonValue* top = ui->topOfType(kLogger);
        const std::optional<Found> start = ui->findIn(*top, "Button", "Start");
        ASSERT_TRUE(start) << ui->seen();
        ASSERT_TRUE(clickOn(*start, "the logging Start"));
    }
    ui = program.waitFor(
        [&](const Ui& now) {
            pty.write(reinterpret_cast<const char*>(frame.data()), frame.size());
            const JsonValue* top = now.topOfType(kLogger);
            const std::optional<Found> stop = top ? now.findIn(*top, "Button", "Stop") : std::nullopt;
            return stop && flagOf(*stop->window, "enabled");
        },
        seconds(30));
    ASSERT_TRUE(ui) << "the logging did not start\n" << program.lastSeen();
    for (int i = 0; i < 20; ++i) {
        pty.write(reinterpret_cast<const char*>(frame.data()), frame.size());
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    screenshot("serial-logger-4-logging");
    {
        const std::optional<Found> stop = ui->findIn(*ui->topOfType(kLogger), "Button", "Stop");
        ASSERT_TRUE(stop);
        ASSERT_TRUE(clickOn(*stop, "the logging Stop"));
    }
    ui = waitForWindow("PCLoggingCompleteDialog", seconds(60));
    ASSERT_TRUE(ui) << "Stop showed no end-of-log dialog\n" << program.lastSeen();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    screenshot("serial-logger-4-complete");
    {
        const std::optional<Found> ok =
            ui->findIn(*ui->topOfType("PCLoggingCompleteDialog"), "Button", "Ok");
        ASSERT_TRUE(ok) << ui->seen();
        ASSERT_TRUE(clickOn(*ok, "the end-of-log dialog's Ok"));
    }
    ASSERT_TRUE(program.waitFor(
        [](const Ui& now) { return !now.topOfType("PCLoggingCompleteDialog"); }, seconds(30)));
    bool logged = false;
    for (int i = 0; i < 100 && !logged; ++i) {
        for (const auto& entry : fs::directory_iterator(logs.path()))
            logged = logged || (entry.path().extension() == ".qlo" && fs::file_size(entry) > 0);
        if (!logged)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(logged) << "no log in the folder";

    // ---- 5. Stop Stream ----
    ASSERT_TRUE(press("Stop Stream"));
    ui = program.waitFor(
        [&](const Ui& now) { return enabled(now, "Start Stream") && !enabled(now, "Stop Stream"); },
        seconds(30));
    ASSERT_TRUE(ui) << "Stop Stream did not stop\n" << program.lastSeen();
    screenshot("serial-logger-5-stopped");
}

} // namespace
} // namespace userwalk
