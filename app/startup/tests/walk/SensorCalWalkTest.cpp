// The sensor calibration view on the demo, with real input alone, after the
// connect through the safety warning:
//   1. A new tab, its context menu's Add View > Sensor Calibration, "Warm-up
//      Enrichment" picked in the object picker: the view on that table.
//   2. The method "Linear" chosen in its selector, the input range -20 to 90
//      and the line -0.5 x + 140 typed, Apply: the simulated ECU's memory
//      holds the twelve sites of the line; Edit > Undo brings the demo's
//      values back in one step.
//   3. "Add Preset to Layout" from the view's context menu, named in the
//      prompt: the selector shows it; a changed multiplier shows the blank
//      entry; choosing the preset again brings its description back.
//   4. "Manage Presets..." from the context menu opens the presets'
//      manager; Escape closes it. "Calibration Table" opens the table
//      editor; Escape closes it.
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/startup/tests/walk/UserWalkFixture.h"

namespace userwalk {
namespace {

// "Warm-up Enrichment": twelve unsigned bytes at 0x4300 over the coolant
// axis -20, -10 ... 90.
constexpr std::uint32_t kWarmup = 0x4300;
const std::vector<std::uint8_t> kDemoWarmup{160, 150, 140, 130, 122, 115,
                                            110, 106, 103, 101, 100, 100};
// -0.5 x + 140 at the axis's sites.
const std::vector<std::uint8_t> kLine{150, 145, 140, 135, 130, 125, 120, 115, 110, 105, 100, 95};

class SensorCalWalkTest : public UserWalkFixture
{
protected:
    static std::vector<std::uint8_t> warmup(const Ui& ui) { return ui.ecuBytes(kWarmup, 12); }
    static std::optional<Found> sensorView(const Ui& ui)
    {
        return ui.find([](const JsonValue& w) { return isType(w, "SensorCalibrationView"); });
    }
    // The view's control of that name.
    static std::optional<Found> control(const Ui& ui, const std::string& name)
    {
        const std::optional<Found> view = sensorView(ui);
        if (!view)
            return std::nullopt;
        return ui.find([&](const JsonValue& w) {
            return textOf(w, "name") == name && rectOf(w).x >= rectOf(*view->window).x;
        });
    }
    static std::string method(const Ui& ui)
    {
        const std::optional<Found> view = sensorView(ui);
        return view ? textOf(*view->window, "sensorMethod") : std::string();
    }
    static std::string preset(const Ui& ui)
    {
        const std::optional<Found> view = sensorView(ui);
        return view ? textOf(*view->window, "sensorPreset") : std::string("?");
    }
    // The row of the picker's list that shows the text.
    static std::optional<Rect> pickerRow(const Ui& now, const std::string& text)
    {
        const JsonValue* picker = now.topOfType("VdfObjectSelectDialog");
        if (!picker)
            return std::nullopt;
        for (const Found& f : now.findAll([](const JsonValue& w) { return memberOf(w, "cells"); }))
            if (f.top == picker)
                for (const JsonValue& cell : arrayOf(*f.window, "cells"))
                    if (textOf(cell, "text") == text)
                        return rectOf(cell);
        return std::nullopt;
    }
    // Types a number into the view's edit and commits it with Return.
    void typeNumber(const std::string& name, const std::string& text)
    {
        const std::optional<Ui> ui = program.ask();
        ASSERT_TRUE(ui);
        const std::optional<Found> edit = control(*ui, name);
        ASSERT_TRUE(edit) << "the view shows no " << name << "\n" << ui->seen();
        ASSERT_TRUE(clickOn(*edit, name));
        ASSERT_TRUE(program.input().key("ctrl+a"));
        ASSERT_TRUE(program.input().type(text));
        ASSERT_TRUE(program.input().key("Return"));
    }
    // The view's default height is more than the page shows above the
    // status pane: the wheel over the page scrolls its bottom row (Reload,
    // Apply) into sight.
    std::optional<Ui> scrollToApply(unsigned wheel = 5)
    {
        std::optional<Ui> ui = program.ask();
        if (!ui || !ui->findType("WorkPage"))
            return ui;
        const Rect page = rectOf(*ui->findType("WorkPage")->window);
        for (int i = 0; i < 5; ++i)
            program.input().click(page.x + page.width - 40, page.y + page.height / 2, wheel);
        return waitForRest(
            [](const Ui& now) {
                const std::optional<Found> apply = control(now, "applyButton");
                return apply ? std::vector<Rect>{rectOf(*apply->window)} : std::vector<Rect>{};
            },
            seconds(20));
    }
    // Opens a selector of the view and moves its choice by `steps` rows.
    void chooseInSelector(const std::string& name, const char* key, int steps)
    {
        const std::optional<Ui> ui = program.ask();
        ASSERT_TRUE(ui);
        const std::optional<Found> selector = control(*ui, name);
        ASSERT_TRUE(selector) << "the view shows no " << name << "\n" << ui->seen();
        ASSERT_TRUE(clickOn(*selector, name));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        for (int i = 0; i < steps; ++i)
            ASSERT_TRUE(program.input().key(key));
        ASSERT_TRUE(program.input().key("Return"));
    }
};

TEST_F(SensorCalWalkTest, aLinearDescriptionOfTheWarmupTableAppliesAsOneUndoStep)
{
    std::optional<Ui> ui = connect("sensorcal-");
    ASSERT_TRUE(ui);
    ASSERT_EQ(warmup(*ui), kDemoWarmup) << "the demo starts with its warm-up values";

    // ---- 1. The view on a new tab ----
    ASSERT_TRUE(chooseMenu({"Layout", "New Tab..."}));
    ui = waitForWindow("NewTabDialog", seconds(60));
    ASSERT_TRUE(ui) << "New Tab... showed no dialog\n" << program.lastSeen();
    focusWindow(*ui->topOfType("NewTabDialog"));
    ASSERT_TRUE(program.input().key("ctrl+a"));
    ASSERT_TRUE(program.input().type("Sensors"));
    {
        const std::optional<Found> ok = ui->findIn(*ui->topOfType("NewTabDialog"), "Button", "OK");
        ASSERT_TRUE(ok) << ui->seen();
        ASSERT_TRUE(clickOn(*ok, "the new tab's OK"));
    }
    ui = program.waitFor(
        [](const Ui& now) {
            return !now.topOfType("NewTabDialog") && !now.findType("MetaGrid2") &&
                   now.findType("WorkPage");
        },
        seconds(60));
    ASSERT_TRUE(ui) << "the new tab is not shown\n" << program.lastSeen();
    {
        const Rect page = rectOf(*ui->findType("WorkPage")->window);
        ASSERT_TRUE(chooseFromContextMenu(
            page.x + 40, page.y + 40, {"Add View", "Sensor Calibration"}, "sensorcal-1-add-view"));
    }
    ui = waitForWindow("VdfObjectSelectDialog", seconds(60));
    ASSERT_TRUE(ui) << "Sensor Calibration opened no picker\n" << program.lastSeen();
    focusWindow(*ui->topOfType("VdfObjectSelectDialog"));
    ASSERT_TRUE(program.input().type("Warm"));
    ui = program.waitFor([&](const Ui& now) { return bool(pickerRow(now, "Warm-up Enrichment")); },
                         seconds(60));
    ASSERT_TRUE(ui) << "the picker offered no \"Warm-up Enrichment\"\n" << program.lastSeen();
    {
        const JsonValue& picker = *ui->topOfType("VdfObjectSelectDialog");
        const Rect place = *pickerRow(*ui, "Warm-up Enrichment");
        ASSERT_TRUE(clickAt(place.centreX(), place.centreY(),
                            program.windowAt(rectOf(picker), textOf(picker, "title")),
                            "the row \"Warm-up Enrichment\""));
        const std::optional<Ui> chosen = program.waitFor(
            [](const Ui& now) {
                const JsonValue* shown = now.topOfType("VdfObjectSelectDialog");
                const std::optional<Found> ok =
                    shown ? now.findIn(*shown, "wxButton", "Ok") : std::nullopt;
                return ok && flagOf(*ok->window, "enabled");
            },
            seconds(20));
        ASSERT_TRUE(chosen) << "the click chose nothing\n" << program.lastSeen();
        ASSERT_TRUE(
            clickOn(*chosen->findIn(*chosen->topOfType("VdfObjectSelectDialog"), "wxButton", "Ok"),
                    "the picker's Ok"));
    }
    ui = program.waitFor(
        [](const Ui& now) {
            return sensorView(now) && !now.topOfType("VdfObjectSelectDialog") &&
                   method(now) == "Table";
        },
        seconds(60));
    ASSERT_TRUE(ui) << "Ok put no sensor calibration view on the page\n" << program.lastSeen();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    screenshot("sensorcal-1-table");

    // ---- 2. "Linear", applied and undone ----
    // The selector lists "Function", "Linear", "Table": one row up.
    chooseInSelector("typeSelector", "Up", 1);
    ui = program.waitFor([](const Ui& now) { return method(now) == "Linear"; }, seconds(30));
    ASSERT_TRUE(ui) << "the method is not \"Linear\"\n" << program.lastSeen();
    typeNumber("inputMin", "-20");
    typeNumber("inputMax", "90");
    typeNumber("multiplier", "-0.5");
    typeNumber("offset", "140");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    screenshot("sensorcal-2-linear");
    ui = scrollToApply();
    ASSERT_TRUE(ui);
    ASSERT_EQ(warmup(*ui), kDemoWarmup) << "nothing is written before Apply";
    {
        const std::optional<Found> apply = control(*ui, "applyButton");
        ASSERT_TRUE(apply) << ui->seen();
        ASSERT_TRUE(clickOn(*apply, "Apply"));
    }
    ui = program.waitFor([](const Ui& now) { return warmup(now) == kLine; }, seconds(60));
    ASSERT_TRUE(ui) << "Apply did not write the line into the unit\n" << program.lastSeen();
    screenshot("sensorcal-2-applied");

    ASSERT_TRUE(chooseMenu({"Edit", "Undo"}));
    ui = program.waitFor([](const Ui& now) { return warmup(now) == kDemoWarmup; }, seconds(60));
    ASSERT_TRUE(ui) << "one Undo did not restore the demo's warm-up values\n" << program.lastSeen();
    screenshot("sensorcal-2-undone");

    // ---- 3. A preset ----
    ui = scrollToApply(4);
    ASSERT_TRUE(ui);
    {
        const Rect view = rectOf(*sensorView(*ui)->window);
        const std::optional<Found> chart = control(*ui, "chart");
        ASSERT_TRUE(chart);
        const Rect at = rectOf(*chart->window);
        ASSERT_TRUE(chooseFromContextMenu(at.centreX(), at.centreY(), {"Add Preset to Layout"},
                                          "sensorcal-3-context-menu"));
        (void)view;
    }
    ui = program.waitFor(
        [](const Ui& now) {
            const std::optional<Found> prompt = now.find([](const JsonValue& w) {
                return textOf(w, "label") == "Enter a name for the preset";
            });
            return prompt && now.findIn(*prompt->top, "TextEdit", "");
        },
        seconds(60));
    ASSERT_TRUE(ui) << "Add Preset to Layout asked for no name\n" << program.lastSeen();
    {
        const std::optional<Found> prompt = ui->find(
            [](const JsonValue& w) { return textOf(w, "label") == "Enter a name for the preset"; });
        const std::optional<Found> field = ui->findIn(*prompt->top, "TextEdit", "");
        ASSERT_TRUE(clickOn(*field, "the preset name"));
        ASSERT_TRUE(program.input().type("Warm line"));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        screenshot("sensorcal-3-preset-name");
        std::optional<Found> ok = ui->findIn(*prompt->top, "Button", "OK");
        if (!ok)
            ok = ui->findIn(*prompt->top, "wxButton", "OK");
        ASSERT_TRUE(ok) << ui->seen();
        ASSERT_TRUE(clickOn(*ok, "the prompt's OK"));
    }
    ui = program.waitFor([](const Ui& now) { return preset(now) == "Warm line"; }, seconds(60));
    ASSERT_TRUE(ui) << "the selector does not show the new preset\n" << program.lastSeen();
    typeNumber("multiplier", "-0.4");
    ui = program.waitFor([](const Ui& now) { return preset(now).empty(); }, seconds(30));
    ASSERT_TRUE(ui) << "an edit did not show the blank preset\n" << program.lastSeen();
    screenshot("sensorcal-3-edited");
    // The selector lists the blank entry, then "Warm line".
    chooseInSelector("presetSelector", "Down", 1);
    ui = program.waitFor([](const Ui& now) { return preset(now) == "Warm line"; }, seconds(30));
    ASSERT_TRUE(ui) << "choosing the preset did not select it\n" << program.lastSeen();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    screenshot("sensorcal-3-preset-chosen");
    // Its description is back: applying it writes the line again.
    ui = scrollToApply();
    ASSERT_TRUE(ui);
    {
        const std::optional<Found> apply = control(*ui, "applyButton");
        ASSERT_TRUE(apply);
        ASSERT_TRUE(clickOn(*apply, "Apply"));
    }
    ui = program.waitFor([](const Ui& now) { return warmup(now) == kLine; }, seconds(60));
    ASSERT_TRUE(ui) << "the preset's description is not the line\n" << program.lastSeen();

    // ---- 4. The presets' manager and the table editor ----
    {
        const std::optional<Found> chart = control(*ui, "chart");
        ASSERT_TRUE(chart);
        const Rect at = rectOf(*chart->window);
        ASSERT_TRUE(chooseFromContextMenu(at.centreX(), at.centreY(), {"Manage Presets..."},
                                          "sensorcal-4-context-menu"));
    }
    ui = program.waitFor(
        [](const Ui& now) {
            const JsonValue* manager = now.topOfType("SensorCalibrationPresetManager");
            return manager && now.findIn(*manager, "Button", "Rename");
        },
        seconds(60));
    ASSERT_TRUE(ui) << "Manage Presets... showed no manager\n" << program.lastSeen();
    focusWindow(*ui->topOfType("SensorCalibrationPresetManager"));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    screenshot("sensorcal-4-presets");
    ASSERT_TRUE(program.input().key("Escape"));
    ASSERT_TRUE(program.waitFor(
        [](const Ui& now) { return !now.topOfType("SensorCalibrationPresetManager"); },
        seconds(30)))
        << "Escape left the presets' manager open\n"
        << program.lastSeen();

    // The page scrolled back up to the view's first rows.
    ui = scrollToApply(4);
    ASSERT_TRUE(ui);
    {
        const std::optional<Found> view = sensorView(*ui);
        ASSERT_TRUE(view);
        const std::optional<Found> table = ui->find([](const JsonValue& w) {
            return textOf(w, "label") == "Calibration Table" && !rectOf(w).empty();
        });
        ASSERT_TRUE(table) << ui->seen();
        ASSERT_TRUE(clickOn(*table, "Calibration Table"));
    }
    ui = waitForWindow("TableEditorDialog", seconds(60));
    ASSERT_TRUE(ui) << "Calibration Table opened no table editor\n" << program.lastSeen();
    focusWindow(*ui->topOfType("TableEditorDialog"));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    screenshot("sensorcal-5-table-editor");
    ASSERT_TRUE(program.input().key("Escape"));
    EXPECT_TRUE(program.waitFor([](const Ui& now) { return !now.topOfType("TableEditorDialog"); },
                                seconds(30)))
        << "Escape left the table editor open\n"
        << program.lastSeen();
}

} // namespace
} // namespace userwalk
