// Key modes and the selection quick keys, with real input alone on the demo
// (txv4 after the demo's set-up, in a fresh home folder):
//   1. Connect through the safety warning; the Fuel page's grid.
//   2. Configure > Key Mode Configuration...: Add, the row's shortcut button,
//      Ctrl+Shift+F10 pressed in the prompt, "Idle Target" typed into the
//      object field, 10 into the amount, Ok.
//   3. Configure > Toggle Key Mode Enable; Ctrl+Shift+F10 in the main window:
//      "Idle Target" in the simulator's memory goes up by 10.
//   4. A click on a fuel-map cell, S: the Selection Quick Keys list; A: every
//      cell of the grid is selected.
//   5. ECU > Disconnect; Ctrl+Shift+F10 again: "Idle Target" in the
//      calibration the program holds goes up by 10.
// Each step leaves a screenshot in the test's output folder.
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/startup/tests/walk/UserWalkFixture.h"

namespace userwalk {
namespace {

// The demo unit's "Idle Target": a 16-bit value of scale 1.
constexpr std::uint32_t kIdleTarget = 0x4320;
const char* const kShortcut = "ctrl+shift+F10";

int word(const std::vector<std::uint8_t>& bytes)
{
    return bytes.size() == 2 ? bytes[0] | bytes[1] << 8 : -1;
}

class KeyModesWalkTest : public UserWalkFixture
{
protected:
    // The value in the simulator's memory; -1 when the account has none.
    static int simulated(const Ui& ui) { return word(ui.ecuBytes(kIdleTarget, 2)); }
    // The value in the calibration the program holds; -1 without one.
    static int held(const Ui& ui)
    {
        const JsonValue* image = memberOf(ui.root(), "image");
        if (!image)
            return -1;
        for (const JsonValue& region : arrayOf(*image, "regions")) {
            const auto start = std::uint32_t(numberOf(region, "start"));
            const auto size = std::uint32_t(numberOf(region, "size"));
            const std::string hex = textOf(region, "bytes");
            if (kIdleTarget < start || kIdleTarget + 2 > start + size ||
                hex.size() < std::size_t(size) * 2)
                continue;
            const std::size_t at = std::size_t(kIdleTarget - start) * 2;
            return int(std::stoul(hex.substr(at, 2), nullptr, 16) |
                       std::stoul(hex.substr(at + 2, 2), nullptr, 16) << 8);
        }
        return -1;
    }
    void drawnScreenshot(const std::string& name)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        screenshot(name);
    }
    // The first window of the type in the top-level window of `topType`.
    static std::optional<Found> inTop(const Ui& ui, std::string_view topType,
                                      std::string_view type, std::string_view label = {})
    {
        const JsonValue* top = ui.topOfType(topType);
        return top ? ui.findIn(*top, type, label) : std::nullopt;
    }
};

TEST_F(KeyModesWalkTest, aKeyModeShortcutStepsIdleTargetOnAndOffLine)
{
    // ---- 1. Connect; the Fuel page's grid ----
    std::optional<Ui> ui = connect("keymodes-1-");
    ASSERT_TRUE(ui);
    ui = waitForRest([&](const Ui& now) { return gridPlaces(fuelGrid(now)); }, seconds(60));
    ASSERT_TRUE(ui) << "the Fuel page shows no grid at rest\n" << program.lastSeen();
    const int before = simulated(*ui);
    ASSERT_GT(before, 0) << "the account holds no \"Idle Target\"";

    // ---- 2. The key mode: shortcut, object and amount ----
    ASSERT_TRUE(chooseMenu({"Configure", "Key Mode Configuration..."}));
    ui = waitForWindow("KeyModeConfigDialog");
    ASSERT_TRUE(ui) << "no Key Mode Configuration window\n" << program.lastSeen();
    focusWindow(*ui->topOfType("KeyModeConfigDialog"));
    drawnScreenshot("keymodes-2-empty");
    ASSERT_TRUE(clickOn(*inTop(*ui, "KeyModeConfigDialog", "Button", "Add"), "Add"));
    ui = program.waitFor(
        [](const Ui& now) {
            return inTop(now, "KeyModeConfigDialog", "Button", "{shortcut}").has_value();
        },
        seconds(20));
    ASSERT_TRUE(ui) << "Add made no row\n" << program.lastSeen();
    ASSERT_TRUE(clickOn(*inTop(*ui, "KeyModeConfigDialog", "Button", "{shortcut}"),
                        "the row's shortcut button"));
    ui = program.waitFor(
        [&](const Ui& now) {
            for (const JsonValue& top : now.topWindows())
                if (textOf(top, "title") == "Waiting For Key Sequence")
                    return program.windowAt(rectOf(top), textOf(top, "title")) != 0;
            return false;
        },
        seconds(20));
    ASSERT_TRUE(ui) << "the shortcut button showed no key prompt\n" << program.lastSeen();
    for (const JsonValue& top : ui->topWindows())
        if (textOf(top, "title") == "Waiting For Key Sequence")
            focusWindow(top);
    drawnScreenshot("keymodes-2-prompt");
    ASSERT_TRUE(program.input().key(kShortcut));
    ui = program.waitFor(
        [](const Ui& now) {
            return inTop(now, "KeyModeConfigDialog", "Button", "CTRL+SHIFT+F10").has_value();
        },
        seconds(20));
    ASSERT_TRUE(ui) << "the row does not show the pressed key\n" << program.lastSeen();

    const std::optional<Found> field = inTop(*ui, "KeyModeConfigDialog", "TextEdit");
    ASSERT_TRUE(field) << "the row has no object field";
    ASSERT_TRUE(clickOn(*field, "the object field"));
    ASSERT_TRUE(program.input().type("Idle Target"));
    ASSERT_TRUE(program.input().key("Tab"));
    const std::optional<Found> amount = inTop(*ui, "KeyModeConfigDialog", "DoubleEdit");
    ASSERT_TRUE(amount) << "the row has no amount";
    ASSERT_TRUE(clickOn(*amount, "the amount"));
    ASSERT_TRUE(program.input().key("ctrl+a"));
    ASSERT_TRUE(program.input().type("10"));
    ASSERT_TRUE(program.input().key("Tab"));
    ui = program.waitFor(
        [](const Ui& now) {
            const std::optional<Found> object = inTop(now, "KeyModeConfigDialog", "TextEdit");
            const std::optional<Found> step = inTop(now, "KeyModeConfigDialog", "DoubleEdit");
            return object && textOf(*object->window, "value") == "Idle Target" && step &&
                   textOf(*step->window, "value") == "10";
        },
        seconds(20));
    drawnScreenshot("keymodes-2-row");
    ASSERT_TRUE(ui) << "the row does not show \"Idle Target\" by 10\n" << program.lastSeen();
    ASSERT_TRUE(clickOn(*inTop(*ui, "KeyModeConfigDialog", "Button", "Ok"), "Ok"));
    ui = program.waitFor([](const Ui& now) { return !now.topOfType("KeyModeConfigDialog"); },
                         seconds(20));
    ASSERT_TRUE(ui) << "Ok did not close the window\n" << program.lastSeen();

    // ---- 3. Key modes on; the shortcut on line ----
    ASSERT_TRUE(chooseMenu({"Configure", "Toggle Key Mode Enable"}));
    const std::optional<Found> grid = fuelGrid(*ui);
    ASSERT_TRUE(grid);
    const Rect cells = rectOf(*grid->window);
    ASSERT_TRUE(clickInMain(cells.x + cells.width / 2, cells.y + cells.height / 2, "the fuel grid"));
    ASSERT_TRUE(program.input().key(kShortcut));
    ui = program.waitFor([&](const Ui& now) { return simulated(now) == before + 10; }, seconds(30));
    drawnScreenshot("keymodes-3-online");
    ASSERT_TRUE(ui) << "the shortcut did not step \"Idle Target\" from " << before
                    << " in the simulator\n"
                    << program.lastSeen();

    // ---- 4. S, then A: the whole grid selected ----
    ui = waitForRest([&](const Ui& now) { return gridPlaces(fuelGrid(now)); }, seconds(30));
    ASSERT_TRUE(ui);
    const JsonValue* first = cellAt(*ui, 0, 0);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(clickInMain(rectOf(*first).centreX(), rectOf(*first).centreY(), "a fuel cell"));
    ASSERT_TRUE(program.input().key("s"));
    ui = waitForWindow("QuickKeysSelection", seconds(30));
    ASSERT_TRUE(ui) << "S showed no Selection Quick Keys\n" << program.lastSeen();
    focusWindow(*ui->topOfType("QuickKeysSelection"));
    drawnScreenshot("keymodes-4-selection-keys");
    ASSERT_TRUE(program.input().key("a"));
    ui = program.waitFor(
        [&](const Ui& now) {
            if (now.topOfType("QuickKeysSelection"))
                return false;
            const std::optional<Found> shown = fuelGrid(now);
            if (!shown)
                return false;
            int values = 0;
            for (const JsonValue& c : arrayOf(*shown->window, "cells"))
                if (textOf(c, "area") == "values") {
                    ++values;
                    if (!flagOf(c, "selected"))
                        return false;
                }
            return values > 1;
        },
        seconds(30));
    drawnScreenshot("keymodes-4-all-selected");
    ASSERT_TRUE(ui) << "A did not select the whole fuel grid\n" << program.lastSeen();

    // ---- 5. Off line: the calibration the program holds ----
    ASSERT_TRUE(chooseMenu({"ECU", "Disconnect"}));
    // The simulator's window stays open and its memory with it: the status
    // bar tells that the program let go of it.
    ui = program.waitFor(
        [](const Ui& now) {
            return held(now) > 0 && now.find([](const JsonValue& w) {
                return textOf(w, "pane") == "Disconnected";
            });
        },
        seconds(60));
    ASSERT_TRUE(ui) << "Disconnect left no calibration\n" << program.lastSeen();
    const int offline = held(*ui);
    EXPECT_EQ(offline, before + 10);
    ASSERT_TRUE(clickInMain(cells.x + cells.width / 2, cells.y + cells.height / 2, "the fuel grid"));
    ASSERT_TRUE(program.input().key(kShortcut));
    ui = program.waitFor([&](const Ui& now) { return held(now) == offline + 10; }, seconds(30));
    drawnScreenshot("keymodes-5-offline");
    ASSERT_TRUE(ui) << "the shortcut did not step \"Idle Target\" from " << offline
                    << " in the calibration\n"
                    << program.lastSeen();
}

} // namespace
} // namespace userwalk
