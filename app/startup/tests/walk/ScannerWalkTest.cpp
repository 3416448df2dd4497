// File > Open Matching Calibration... on the demo, with real input alone:
//   1. Connected, the unit's calibration is saved through File > Save As...
//      into the calibration folders (the calibration browser makes the base
//      calibration folder the user's).
//   2. The saved file is moved to another name in the same folder, as a
//      user tidying the folder does: the calibration's own file is gone.
//   3. File > Open Matching Calibration... opens "Find Matching
//      Calibration", whose scan finds the moved file and selects it;
//      "Setup..." shows the set-up over it (the base calibration folder in
//      use), closed by its Cancel; Ok opens the found file into the unit's
//      calibration, and the title names it.
// Each window is pictured as the walk passes it.
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "app/startup/tests/walk/UserWalkFixture.h"

namespace userwalk {
namespace {

constexpr std::string_view kScanner = "CalScannerDialog";
constexpr std::string_view kSetup = "CalScannerSetupDialog";

std::set<fs::path> calibrationFiles(const fs::path& folder)
{
    std::set<fs::path> files;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error))
        if (it->is_regular_file() && it->path().extension() == ".cal")
            files.insert(it->path());
    return files;
}

// Whether the top window's grid shows a cell with the text.
bool listsCell(const Ui& ui, const JsonValue& top, const std::string& text)
{
    for (const Found& grid : ui.findAll([](const JsonValue& w) { return memberOf(w, "cells"); }))
        if (grid.top == &top)
            for (const JsonValue& cell : arrayOf(*grid.window, "cells"))
                if (textOf(cell, "text") == text)
                    return true;
    return false;
}

class ScannerWalkTest : public UserWalkFixture
{
protected:
    // A click on the top window's button with the label.
    AssertionResult clickButton(std::string_view type, const std::string& label)
    {
        std::optional<Ui> ui = program.ask();
        const JsonValue* top = ui ? ui->topOfType(type) : nullptr;
        const std::optional<Found> button =
            top ? ui->findIn(*top, "Button", label) : std::nullopt;
        if (!button)
            return AssertionFailure() << std::string(type) << " has no \"" << label << "\"\n"
                                      << program.lastSeen();
        return clickOn(*button, std::string(type) + "'s " + label);
    }
};

TEST_F(ScannerWalkTest, OpenMatchingCalibrationFindsTheMovedFile)
{
    ASSERT_TRUE(connect("scanner-0-"));

    // ---- 1. File > Save As... ----
    const fs::path documents = program.home() / "Documents";
    const std::set<fs::path> before = calibrationFiles(documents);
    ASSERT_TRUE(chooseMenu({"File", "Save As..."}));
    std::optional<Ui> ui = waitForWindow("CalBrowser", seconds(60));
    ASSERT_TRUE(ui) << "File > Save As showed no calibration browser\n" << program.lastSeen();
    {
        const JsonValue* browser = ui->topOfType("CalBrowser");
        focusWindow(*browser);
        const std::optional<Found> name = ui->findIn(*browser, "wxTextCtrl", "");
        const std::optional<Found> save = ui->findIn(*browser, "wxButton", "Save");
        ASSERT_TRUE(name && save) << program.lastSeen();
        ASSERT_TRUE(clickOn(*name, "the browser's name field"));
        ASSERT_TRUE(program.input().key("ctrl+a"));
        ASSERT_TRUE(program.input().type("bench"));
        ASSERT_TRUE(program.waitFor(
            [](const Ui& now) {
                const JsonValue* b = now.topOfType("CalBrowser");
                const std::optional<Found> field =
                    b ? now.findIn(*b, "wxTextCtrl", "") : std::nullopt;
                return field && textOf(*field->window, "value") == "bench";
            },
            seconds(20)))
            << program.lastSeen();
        ASSERT_TRUE(clickOn(*save, "the browser's Save"));
    }
    fs::path saved;
    ASSERT_TRUE(korr::testing::waitUntil(
        [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            for (const fs::path& file : calibrationFiles(documents))
                if (!before.count(file))
                    saved = file;
            return !saved.empty();
        },
        seconds(60)))
        << "Save As wrote no calibration file\n"
        << program.lastSeen();
    ASSERT_TRUE(program.waitFor([](const Ui& now) { return !now.topOfType("CalBrowser"); },
                                seconds(60)))
        << program.lastSeen();

    // ---- 2. The file moved aside ----
    // "bench.<unit's suffix>" becomes "moved.<the same suffix>".
    const std::string suffix = saved.filename().string().substr(std::string("bench").size());
    const fs::path moved = saved.parent_path() / ("moved" + suffix);
    fs::rename(saved, moved);

    // ---- 3. File > Open Matching Calibration... ----
    ASSERT_TRUE(chooseMenu({"File", "Open Matching Calibration..."}));
    ui = waitForWindow(kScanner, seconds(60));
    ASSERT_TRUE(ui) << "the command showed no scanner\n" << program.lastSeen();
    focusWindow(*ui->topOfType(kScanner));
    EXPECT_EQ(textOf(*ui->topOfType(kScanner), "title"), "Find Matching Calibration");
    ui = program.waitFor(
        [&](const Ui& now) {
            const JsonValue* top = now.topOfType(kScanner);
            return top && listsCell(now, *top, moved.filename().string()) &&
                   listsCell(now, *top, moved.parent_path().string());
        },
        seconds(120));
    ASSERT_TRUE(ui) << "the scan did not list " << moved << "\n" << program.lastSeen();
    {
        const JsonValue* top = ui->topOfType(kScanner);
        const std::optional<Found> ok = ui->findIn(*top, "Button", "Ok");
        ASSERT_TRUE(ok);
        EXPECT_TRUE(flagOf(*ok->window, "enabled"));
    }
    screenshot("scanner-1-found");

    ASSERT_TRUE(clickButton(kScanner, "Setup..."));
    ui = waitForWindow(kSetup, seconds(60));
    ASSERT_TRUE(ui) << "Setup... showed no set-up\n" << program.lastSeen();
    {
        const JsonValue* setup = ui->topOfType(kSetup);
        focusWindow(*setup);
        EXPECT_EQ(textOf(*setup, "title"), "Find Matching Calibration Setup");
        const std::optional<Found> base = ui->findIn(*setup, "CheckBox", "Use Base Cal Folder");
        const std::optional<Found> deeper =
            ui->findIn(*setup, "CheckBox", "Scan Sub Folders (Recursive)");
        ASSERT_TRUE(base && deeper) << program.lastSeen();
        EXPECT_TRUE(flagOf(*base->window, "checked"));
        EXPECT_TRUE(flagOf(*deeper->window, "checked"));
    }
    screenshot("scanner-2-setup");
    ASSERT_TRUE(clickButton(kSetup, "Cancel"));
    ASSERT_TRUE(program.waitFor([](const Ui& now) { return !now.topOfType(kSetup); }, seconds(30)))
        << "Cancel did not close the set-up\n"
        << program.lastSeen();

    ASSERT_TRUE(clickButton(kScanner, "Ok"));
    ASSERT_TRUE(
        program.waitFor([](const Ui& now) { return !now.topOfType(kScanner); }, seconds(60)))
        << "Ok did not close the scanner\n"
        << program.lastSeen();
    EXPECT_TRUE(korr::testing::waitUntil(
        [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            return mainTitle().find(moved.filename().string()) != std::string::npos;
        },
        seconds(30)))
        << "the title says \"" << mainTitle() << "\" after the found file was opened";
    // The views over the calibration are back.
    EXPECT_TRUE(waitForRest([](const Ui& now) { return gridPlaces(fuelGrid(now)); }, seconds(60)))
        << program.lastSeen();
    screenshot("scanner-3-opened");
}

} // namespace
} // namespace userwalk
