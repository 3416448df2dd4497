// A walk through calibration aspects and definition extension files as a
// user makes it, with real input alone, on the demo (txv4 after the demo's
// set-up, in a fresh home folder):
//   1. Connect through the safety warning.
//   2. File > Save Calibration Aspect...: "Fuel Map" from the Maps tab and
//      "Idle Target" from the Options tab moved right with ">", then Save and
//      a name typed into the calibration browser: the aspect file is there.
//   3. A fuel map cell changed to 9.5, and "Idle Target" stepped by 10 with
//      a key mode shortcut: the simulated ECU holds both.
//   4. File > Open Calibration Aspect...: the file chosen in the browser,
//      both items listed and checked, Apply: the simulated ECU holds the
//      saved fuel map and idle target again.
//   5. ECU > ECU Definition Extensions..., the add button, a ".korredx" file
//      typed into the file chooser: the manager lists it and the
//      calibration holds its system constant.
// Each step leaves a screenshot in the test's output folder.
#include "app/startup/tests/walk/UserWalkFixture.h"

#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace userwalk {
namespace {

using std::chrono::seconds;

// The demo unit's "Idle Target": a little-endian u16 in its calibration.
constexpr std::uint32_t kIdleTarget = 0x4320;

class AspectExtensionWalkTest : public UserWalkFixture
{
protected:
    static int idleTarget(const Ui& ui)
    {
        const std::vector<std::uint8_t> bytes = ui.ecuBytes(kIdleTarget, 2);
        return bytes.size() == 2 ? bytes[0] | bytes[1] << 8 : -1;
    }
    void drawnScreenshot(const std::string& name)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        screenshot(name);
    }
    // The cells of the grids in the top-level window of `topType`, left to
    // right: each grid's cells' texts.
    static std::vector<std::vector<std::string>> gridTexts(const Ui& ui, std::string_view topType)
    {
        std::vector<Found> grids;
        const JsonValue* top = ui.topOfType(topType);
        if (!top)
            return {};
        for (const Found& f : ui.findAll([](const JsonValue& w) { return isType(w, "ModelGrid"); }))
            if (f.top == top)
                grids.push_back(f);
        std::sort(grids.begin(), grids.end(), [](const Found& a, const Found& b) {
            return rectOf(*a.window).x < rectOf(*b.window).x;
        });
        std::vector<std::vector<std::string>> texts;
        for (const Found& grid : grids) {
            std::vector<std::string> cells;
            for (const JsonValue& cell : arrayOf(*grid.window, "cells"))
                cells.push_back(textOf(cell, "text"));
            texts.push_back(std::move(cells));
        }
        return texts;
    }
    // The cell showing `text` in the dialog's left grid.
    static const JsonValue* leftCell(const Ui& ui, std::string_view topType, std::string_view text)
    {
        const JsonValue* top = ui.topOfType(topType);
        const JsonValue* found = nullptr;
        int left = 1 << 30;
        for (const Found& f : ui.findAll([](const JsonValue& w) { return isType(w, "ModelGrid"); }))
            if (f.top == top && rectOf(*f.window).x < left) {
                left = rectOf(*f.window).x;
                found = nullptr;
                for (const JsonValue& cell : arrayOf(*f.window, "cells"))
                    if (textOf(cell, "text") == text)
                        found = &cell;
            }
        return found;
    }
    // The first window of the type in the top-level window of `topType`.
    static std::optional<Found> inTop(const Ui& ui, std::string_view topType,
                                      std::string_view type, std::string_view label = {})
    {
        const JsonValue* top = ui.topOfType(topType);
        return top ? ui.findIn(*top, type, label) : std::nullopt;
    }
    // Configure > Key Mode Configuration...: a row stepping "Idle Target"
    // by 10 on ctrl+shift+F10, then the key modes on and the shortcut
    // pressed in the fuel grid.
    AssertionResult stepIdleTarget(int from)
    {
        if (AssertionResult chosen = chooseMenu({"Configure", "Key Mode Configuration..."});
            !chosen)
            return chosen;
        std::optional<Ui> ui = waitForWindow("KeyModeConfigDialog");
        if (!ui)
            return AssertionFailure() << "no Key Mode Configuration window\n" << program.lastSeen();
        focusWindow(*ui->topOfType("KeyModeConfigDialog"));
        if (AssertionResult clicked =
                clickOn(*inTop(*ui, "KeyModeConfigDialog", "Button", "Add"), "Add");
            !clicked)
            return clicked;
        ui = program.waitFor(
            [](const Ui& now) {
                return inTop(now, "KeyModeConfigDialog", "Button", "{shortcut}").has_value();
            },
            seconds(20));
        if (!ui)
            return AssertionFailure() << "Add made no row\n" << program.lastSeen();
        if (AssertionResult clicked = clickOn(
                *inTop(*ui, "KeyModeConfigDialog", "Button", "{shortcut}"), "the shortcut button");
            !clicked)
            return clicked;
        ui = program.waitFor(
            [&](const Ui& now) {
                for (const JsonValue& top : now.topWindows())
                    if (textOf(top, "title") == "Waiting For Key Sequence")
                        return program.windowAt(rectOf(top), textOf(top, "title")) != 0;
                return false;
            },
            seconds(20));
        if (!ui)
            return AssertionFailure() << "no key prompt\n" << program.lastSeen();
        for (const JsonValue& top : ui->topWindows())
            if (textOf(top, "title") == "Waiting For Key Sequence")
                focusWindow(top);
        program.input().key("ctrl+shift+F10");
        ui = program.waitFor(
            [](const Ui& now) {
                return inTop(now, "KeyModeConfigDialog", "Button", "CTRL+SHIFT+F10").has_value();
            },
            seconds(20));
        if (!ui)
            return AssertionFailure() << "the row shows no shortcut\n" << program.lastSeen();
        const std::optional<Found> field = inTop(*ui, "KeyModeConfigDialog", "TextEdit");
        if (!field)
            return AssertionFailure() << "the row has no object field";
        if (AssertionResult clicked = clickOn(*field, "the object field"); !clicked)
            return clicked;
        program.input().type("Idle Target");
        program.input().key("Tab");
        const std::optional<Found> amount = inTop(*ui, "KeyModeConfigDialog", "DoubleEdit");
        if (!amount)
            return AssertionFailure() << "the row has no amount";
        if (AssertionResult clicked = clickOn(*amount, "the amount"); !clicked)
            return clicked;
        program.input().key("ctrl+a");
        program.input().type("10");
        program.input().key("Tab");
        ui = program.waitFor(
            [](const Ui& now) {
                const std::optional<Found> object = inTop(now, "KeyModeConfigDialog", "TextEdit");
                const std::optional<Found> step = inTop(now, "KeyModeConfigDialog", "DoubleEdit");
                return object && textOf(*object->window, "value") == "Idle Target" && step &&
                       textOf(*step->window, "value") == "10";
            },
            seconds(20));
        if (!ui)
            return AssertionFailure() << "the row is not Idle Target by 10\n" << program.lastSeen();
        if (AssertionResult clicked =
                clickOn(*inTop(*ui, "KeyModeConfigDialog", "Button", "Ok"), "Ok");
            !clicked)
            return clicked;
        ui = program.waitFor([](const Ui& now) { return !now.topOfType("KeyModeConfigDialog"); },
                             seconds(20));
        if (!ui)
            return AssertionFailure() << "Ok did not close the window\n" << program.lastSeen();
        if (AssertionResult chosen = chooseMenu({"Configure", "Toggle Key Mode Enable"}); !chosen)
            return chosen;
        const std::optional<Found> grid = fuelGrid(*ui);
        if (!grid)
            return AssertionFailure() << "no fuel grid";
        const Rect cells = rectOf(*grid->window);
        if (AssertionResult clicked =
                clickInMain(cells.x + cells.width / 2, cells.y + cells.height / 2, "the fuel grid");
            !clicked)
            return clicked;
        program.input().key("ctrl+shift+F10");
        ui = program.waitFor([&](const Ui& now) { return idleTarget(now) == from + 10; },
                             seconds(30));
        if (!ui)
            return AssertionFailure() << "the shortcut did not step \"Idle Target\"\n"
                                      << program.lastSeen();
        // Key modes off again: the keys type into the views as before.
        return chooseMenu({"Configure", "Toggle Key Mode Enable"});
    }
    static bool contains(const std::vector<std::string>& list, std::string_view text)
    {
        return std::find(list.begin(), list.end(), text) != list.end();
    }
    // Clicks the dialog's tab of that caption.
    AssertionResult clickTab(const Ui& ui, const std::string& caption)
    {
        const JsonValue* top = ui.topOfType("CalAspectDialog");
        const std::optional<Found> bar = top ? ui.findIn(*top, "TabBar", "") : std::nullopt;
        if (!bar)
            return AssertionFailure() << "the dialog shows no tab bar";
        for (const JsonValue& tab : arrayOf(*bar->window, "tabs"))
            if (textOf(tab, "caption") == caption) {
                const Rect place = rectOf(tab, "screen");
                return clickAt(place.centreX(), place.centreY(),
                               program.windowAt(rectOf(*bar->top), textOf(*bar->top, "title")),
                               "the " + caption + " tab");
            }
        return AssertionFailure() << "no tab " << caption;
    }
    // Moves the row of `name` on the tab `caption` to the right with ">".
    AssertionResult include(const std::string& caption, const std::string& name)
    {
        std::optional<Ui> ui = program.ask();
        if (!ui)
            return AssertionFailure() << "no account";
        if (AssertionResult clicked = clickTab(*ui, caption); !clicked)
            return clicked;
        ui = program.waitFor(
            [&](const Ui& now) { return leftCell(now, "CalAspectDialog", name) != nullptr; },
            seconds(20));
        if (!ui)
            return AssertionFailure() << "the " << caption << " tab lists no " << name << "\n"
                                      << program.lastSeen();
        const Rect cell = rectOf(*leftCell(*ui, "CalAspectDialog", name), "screen");
        const JsonValue* top = ui->topOfType("CalAspectDialog");
        const Window window = program.windowAt(rectOf(*top), textOf(*top, "title"));
        if (AssertionResult clicked = clickAt(cell.centreX(), cell.centreY(), window, name);
            !clicked)
            return clicked;
        const std::optional<Found> right = ui->findIn(*top, "Button", ">");
        if (!right)
            return AssertionFailure() << "the dialog has no \">\"";
        if (AssertionResult clicked = clickOn(*right, "\">\""); !clicked)
            return clicked;
        ui = program.waitFor(
            [&](const Ui& now) {
                const auto texts = gridTexts(now, "CalAspectDialog");
                return texts.size() == 2 && contains(texts[1], name);
            },
            seconds(20));
        if (!ui)
            return AssertionFailure() << name << " did not move right\n" << program.lastSeen();
        return AssertionSuccess();
    }
    // Types a file name into the calibration browser, which has the focus
    // in its name field, and Enter.
    AssertionResult chooseInBrowser(const std::string& name, const std::string& shot)
    {
        const std::optional<Ui> ui = waitForWindow("CalBrowser", seconds(60));
        if (!ui)
            return AssertionFailure() << "no calibration browser\n" << program.lastSeen();
        focusWindow(*ui->topOfType("CalBrowser"));
        if (!program.input().type(name))
            return AssertionFailure() << "typing failed";
        drawnScreenshot(shot);
        if (!program.input().key("Return"))
            return AssertionFailure() << "Return failed";
        return AssertionSuccess();
    }
};

TEST_F(AspectExtensionWalkTest, anAspectSavedAndAppliedAndAnExtensionImported)
{
    // ---- 1. Connect ----
    std::optional<Ui> ui = connect("aspect-1-");
    ASSERT_TRUE(ui);
    ui = waitForRest([&](const Ui& now) { return gridPlaces(fuelGrid(now)); }, seconds(60));
    ASSERT_TRUE(ui) << "the Fuel page shows no grid at rest\n" << program.lastSeen();
    const std::vector<int> saved = fuelCells(*ui);
    ASSERT_EQ(saved.size(), map.cells) << "the account holds none of the simulated ECU's memory";
    const int idle = idleTarget(*ui);
    ASSERT_GE(idle, 0) << "the account holds no \"Idle Target\"";

    // ---- 2. The aspect of "Fuel Map" and "Idle Target" ----
    ASSERT_TRUE(chooseMenu({"File", "Save Calibration Aspect..."}));
    ui = waitForWindow("CalAspectDialog", seconds(60));
    ASSERT_TRUE(ui) << "File > Save Calibration Aspect... showed no dialog\n" << program.lastSeen();
    focusWindow(*ui->topOfType("CalAspectDialog"));
    drawnScreenshot("aspect-2-dialog");
    ASSERT_TRUE(include("Maps", "Fuel Map"));
    ASSERT_TRUE(include("Options", "Idle Target"));
    drawnScreenshot("aspect-2-chosen");
    ui = program.ask();
    ASSERT_TRUE(ui);
    ASSERT_TRUE(clickOn(*ui->findIn(*ui->topOfType("CalAspectDialog"), "Button", "Save"), "Save"));
    ASSERT_TRUE(chooseInBrowser("walk-aspect", "aspect-2-browser"));
    ui = program.waitFor([](const Ui& now) { return !now.topOfType("CalAspectDialog"); },
                         seconds(60));
    ASSERT_TRUE(ui) << "saving did not close the dialog\n" << program.lastSeen();

    // ---- 3. A changed fuel map cell ----
    ui = waitForRest([&](const Ui& now) { return gridPlaces(fuelGrid(now)); }, seconds(60));
    ASSERT_TRUE(ui);
    ui = typeNinePointFiveInto(*ui, 3, 3, saved);
    ASSERT_TRUE(ui);
    ASSERT_NE(fuelCells(*ui), saved);
    ASSERT_TRUE(stepIdleTarget(idle));
    drawnScreenshot("aspect-3-changed");

    // ---- 4. The aspect applied ----
    ASSERT_TRUE(chooseMenu({"File", "Open Calibration Aspect..."}));
    ASSERT_TRUE(chooseInBrowser("walk-aspect.aspectx", "aspect-4-browser"));
    ui = waitForWindow("CalAspectOpenDialog", seconds(60));
    ASSERT_TRUE(ui) << "the aspect showed no item selection\n" << program.lastSeen();
    {
        const auto texts = gridTexts(*ui, "CalAspectOpenDialog");
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_TRUE(contains(texts[0], "Fuel Map"));
        EXPECT_TRUE(contains(texts[0], "Idle Target"));
    }
    focusWindow(*ui->topOfType("CalAspectOpenDialog"));
    drawnScreenshot("aspect-4-items");
    ASSERT_TRUE(
        clickOn(*ui->findIn(*ui->topOfType("CalAspectOpenDialog"), "Button", "Apply"), "Apply"));
    ui = program.waitFor(
        [&](const Ui& now) {
            return !now.topOfType("CalAspectOpenDialog") && fuelCells(now) == saved &&
                   idleTarget(now) == idle;
        },
        seconds(120));
    ASSERT_TRUE(ui) << "the simulated ECU does not hold the saved values\n" << program.lastSeen();
    drawnScreenshot("aspect-4-applied");

    // ---- 5. An extension file imported ----
    const std::filesystem::path folder = program.dataFolder() / "walk-edx";
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "walk.korredx";
    korr::testing::writeFile(file.string(),
                             "{\"system_constants\": {\"id\": \"WALK_CONSTANT\", \"value\": \"42\"}}");
    ASSERT_TRUE(importDefinitionExtension(file, "aspect-5-chooser"));
    ui = program.waitFor(
        [](const Ui& now) {
            const JsonValue* image = memberOf(now.root(), "image");
            const JsonValue* constants = image ? memberOf(*image, "systemConstants") : nullptr;
            return constants && textOf(*constants, "WALK_CONSTANT") == "42";
        },
        seconds(60));
    ASSERT_TRUE(ui) << "the calibration does not hold the extension's constant\n"
                    << program.lastSeen();
    ui = program.waitFor(
        [](const Ui& now) {
            const auto texts = gridTexts(now, "EdxManagerDialog");
            return texts.size() == 1 && contains(texts[0], "walk");
        },
        seconds(20));
    EXPECT_TRUE(ui) << "the manager does not list the file\n" << program.lastSeen();
    drawnScreenshot("aspect-5-manager");
}

} // namespace
} // namespace userwalk
