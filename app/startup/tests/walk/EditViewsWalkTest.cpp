// The number edit and the option editor on the demo, with real input alone,
// after the connect through the safety warning:
//   1. View > Other > Add Option Editor..., "Launch Control" picked in
//      "Select Object" and Ok: the view shows the switch's drop-down; its
//      Properties, "Show Checkbox" set to Yes: a check box named after the
//      switch; a click on it writes the switch into the simulated ECU's
//      memory, a second click clears it again.
//   2. View > Other > Add Number Edit..., its "Edit Script..." with a script
//      that writes "Idle Target"; a number typed into the edit and Return:
//      the simulated ECU holds it as the idle target.
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "app/startup/tests/walk/UserWalkFixture.h"

namespace userwalk {
namespace {

// The demo unit's "Launch Control": bit 0 of the byte at 0x4324; "Idle
// Target": a little-endian u16 at 0x4320, in rpm.
constexpr std::uint32_t kLaunchControl = 0x4324;
constexpr std::uint32_t kIdleTarget = 0x4320;

class EditViewsWalkTest : public UserWalkFixture
{
protected:
    static int launchBit(const Ui& ui)
    {
        const std::vector<std::uint8_t> bytes = ui.ecuBytes(kLaunchControl, 1);
        return bytes.empty() ? -1 : (bytes[0] & 1);
    }
    static int idleTarget(const Ui& ui)
    {
        const std::vector<std::uint8_t> bytes = ui.ecuBytes(kIdleTarget, 2);
        return bytes.size() < 2 ? -1 : (bytes[0] | bytes[1] << 8);
    }
    static std::optional<Found> optionEditor(const Ui& ui)
    {
        return ui.findType("OptionEditorView");
    }
    // The check box inside the option editor.
    static std::optional<Found> switchBox(const Ui& ui)
    {
        const std::optional<Found> editor = optionEditor(ui);
        if (!editor)
            return std::nullopt;
        for (const JsonValue& child : arrayOf(*editor->window, "children"))
            if (memberOf(child, "checked"))
                return Found{&child, editor->top, editor->window};
        return std::nullopt;
    }
    // The editor beside the label of a property in the Properties panel.
    static std::optional<Found> propertyEditor(const Ui& ui, const std::string& name)
    {
        const std::optional<Found> label = ui.find([&](const JsonValue& w) {
            return textOf(w, "label") == name && !memberOf(w, "value");
        });
        if (!label)
            return std::nullopt;
        const Rect at = rectOf(*label->window);
        return ui.find([&](const JsonValue& w) {
            const Rect r = rectOf(w);
            return memberOf(w, "value") && r.x > at.x && r.y <= at.centreY() &&
                   r.y + r.height >= at.centreY();
        });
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
};

TEST_F(EditViewsWalkTest, anOptionEditorsCheckBoxAndANumberEditsScriptWriteTheEcu)
{
    std::optional<Ui> ui = connect("editviews-");
    ASSERT_TRUE(ui);
    ASSERT_EQ(launchBit(*ui), 0) << "the demo starts with launch control off";

    // ---- 1. The option editor on "Launch Control", on a new tab ----
    ASSERT_TRUE(chooseMenu({"Layout", "New Tab..."}));
    ui = waitForWindow("NewTabDialog", seconds(60));
    ASSERT_TRUE(ui) << "New Tab... showed no dialog\n" << program.lastSeen();
    focusWindow(*ui->topOfType("NewTabDialog"));
    ASSERT_TRUE(program.input().key("ctrl+a"));
    ASSERT_TRUE(program.input().type("Controls"));
    {
        const std::optional<Found> ok = ui->findIn(*ui->topOfType("NewTabDialog"), "Button", "OK");
        ASSERT_TRUE(ok) << ui->seen();
        ASSERT_TRUE(clickOn(*ok, "the new tab's OK"));
    }
    ui = program.waitFor(
        [](const Ui& now) { return !now.topOfType("NewTabDialog") && !now.findType("MetaGrid2"); },
        seconds(60));
    ASSERT_TRUE(ui) << "the new tab is not shown\n" << program.lastSeen();
    ASSERT_TRUE(chooseMenu({"View", "Other", "Add Option Editor..."}));
    // The demo's options fill more than the list shows: the picker's filter
    // (which has the focus) narrows them down to the switch.
    ui = waitForWindow("VdfObjectSelectDialog", seconds(60));
    ASSERT_TRUE(ui) << "Add Option Editor... opened no picker\n" << program.lastSeen();
    focusWindow(*ui->topOfType("VdfObjectSelectDialog"));
    ASSERT_TRUE(program.input().type("Launch"));
    ui = program.waitFor([&](const Ui& now) { return bool(pickerRow(now, "Launch Control")); },
                         seconds(60));
    ASSERT_TRUE(ui) << "Add Option Editor... offered no \"Launch Control\"\n" << program.lastSeen();
    {
        const JsonValue& picker = *ui->topOfType("VdfObjectSelectDialog");
        EXPECT_EQ(textOf(picker, "title"), "Select Object");
        focusWindow(picker);
        screenshot("1-option-picker");
        const Rect place = *pickerRow(*ui, "Launch Control");
        ASSERT_TRUE(clickAt(place.centreX(), place.centreY(),
                            program.windowAt(rectOf(picker), textOf(picker, "title")),
                            "the row \"Launch Control\""));
        screenshot("1-option-picked");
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
        [](const Ui& now) { return optionEditor(now) && !now.topOfType("VdfObjectSelectDialog"); },
        seconds(60));
    ASSERT_TRUE(ui) << "Ok put no option editor on the page\n" << program.lastSeen();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    screenshot("1-option-editor");

    // Its Properties, from its context menu.
    {
        const Rect view = rectOf(*optionEditor(*ui)->window);
        ASSERT_TRUE(
            chooseFromContextMenu(view.x + 20, view.y - 8, {"Properties"}, "1-context-menu"));
    }
    ui = program.waitFor([](const Ui& now) { return bool(propertyEditor(now, "Show Checkbox")); },
                         seconds(30));
    ASSERT_TRUE(ui) << "the Properties show no \"Show Checkbox\"\n" << program.lastSeen();
    screenshot("1-properties");
    if (const std::optional<Found> id = propertyEditor(*ui, "Script ID"))
        EXPECT_EQ(textOf(*id->window, "value"), "edit_launch_control")
            << "named after the object, a space made \"_\"";
    else
        ADD_FAILURE() << "the Properties show no \"Script ID\"";
    const Found box = *propertyEditor(*ui, "Show Checkbox");
    EXPECT_EQ(textOf(*box.window, "value"), "No");
    ASSERT_TRUE(clickOn(box, "\"Show Checkbox\""));
    // The list opens under it, a row a little less high than the box for
    // each of "No" and "Yes": a click on the second.
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    screenshot("1-show-checkbox-list");
    {
        const Rect at = rectOf(*box.window);
        const int x = at.x + 12;
        const int y = at.y + at.height + at.height * 4 / 3;
        ASSERT_TRUE(clickAt(x, y, program.topWindowAt(x, y), "\"Yes\" in the list", 1, false));
    }
    ui = program.waitFor(
        [](const Ui& now) {
            const std::optional<Found> shown = propertyEditor(now, "Show Checkbox");
            return shown && textOf(*shown->window, "value") == "Yes" && switchBox(now);
        },
        seconds(30));
    if (!ui)
        screenshot("1-no-check-box");
    ASSERT_TRUE(ui) << "\"Show Checkbox\" Yes made no check box\n" << program.lastSeen();
    {
        const Found box = *switchBox(*ui);
        EXPECT_EQ(textOf(*box.window, "label"), "Launch Control") << "named after the switch";
        EXPECT_FALSE(flagOf(*box.window, "checked"));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    screenshot("1-check-box");

    // A click on the box: the switch is on in the ECU's memory; again: off.
    for (const int expected : {1, 0}) {
        ASSERT_TRUE(clickOn(*switchBox(*ui), "the \"Launch Control\" box"));
        ui = program.waitFor(
            [&](const Ui& now) {
                const std::optional<Found> box = switchBox(now);
                return box && flagOf(*box->window, "checked") == (expected == 1) &&
                       launchBit(now) == expected;
            },
            seconds(30));
        ASSERT_TRUE(ui) << "the click did not make launch control " << expected
                        << " in the simulated ECU (it holds " << launchBit(*program.ask()) << ")\n"
                        << program.lastSeen();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        screenshot(expected ? "1-switch-on" : "1-switch-off");
    }

    // ---- 2. The number edit whose script writes "Idle Target" ----
    const int before = idleTarget(*ui);
    ASSERT_EQ(before, 900) << "the demo's idle target";
    ASSERT_TRUE(chooseMenu({"View", "Other", "Add Number Edit..."}));
    ui = program.waitFor([](const Ui& now) { return bool(now.findType("NumberEditView")); },
                         seconds(60));
    ASSERT_TRUE(ui) << "Add Number Edit... put no number edit on the page\n" << program.lastSeen();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    screenshot("2-number-edit");
    {
        const Rect view = rectOf(*ui->findType("NumberEditView")->window);
        ASSERT_TRUE(
            chooseFromContextMenu(view.x + 20, view.y - 8, {"Edit Script..."}, "2-context-menu"));
    }
    ui = waitForWindow("ScriptEditorFrame", seconds(60));
    ASSERT_TRUE(ui) << "Edit Script... opened no script editor\n" << program.lastSeen();
    {
        const JsonValue& editor = *ui->topOfType("ScriptEditorFrame");
        EXPECT_EQ(textOf(editor, "title"), "Number Edit - Script");
        const std::optional<Found> code = ui->findIn(editor, "wxStyledTextCtrl", "");
        const std::optional<Found> text = code ? code : ui->find([&](const JsonValue& w) {
            return memberOf(w, "value") &&
                   textOf(w, "value").find("onGetValue") != std::string::npos;
        });
        ASSERT_TRUE(text) << "the script editor shows no text\n" << program.lastSeen();
        EXPECT_NE(textOf(*text->window, "value").find("function onSetValue(v)"), std::string::npos)
            << "the default script";
        ASSERT_TRUE(clickOn(*text, "the script's text"));
        ASSERT_TRUE(program.input().key("ctrl+a"));
        for (const char* line : {"var idle = vdf.options.find(\"Idle Target\");",
                                 "function onGetValue() { return idle.getReal(); }",
                                 "function onSetValue(v) { idle.setReal(v); }"}) {
            ASSERT_TRUE(program.input().type(line));
            ASSERT_TRUE(program.input().key("Return"));
        }
    }
    ui = program.waitFor(
        [](const Ui& now) {
            const std::optional<Found> text = now.find([](const JsonValue& w) {
                return memberOf(w, "value") &&
                       textOf(w, "value").find("idle.setReal(v)") != std::string::npos;
            });
            return bool(text);
        },
        seconds(30));
    ASSERT_TRUE(ui) << "the typed script is not shown\n" << program.lastSeen();
    screenshot("2-script");
    {
        const std::optional<Found> close =
            ui->findIn(*ui->topOfType("ScriptEditorFrame"), "Button", "Close");
        ASSERT_TRUE(close) << program.lastSeen();
        ASSERT_TRUE(clickOn(*close, "the script editor's Close"));
    }
    // The script's onGetValue shows the idle target.
    const auto numberField = [](const Ui& now) -> std::optional<Found> {
        const std::optional<Found> view = now.findType("NumberEditView");
        if (!view)
            return std::nullopt;
        for (const JsonValue& child : arrayOf(*view->window, "children"))
            if (memberOf(child, "value"))
                return Found{&child, view->top, view->window};
        return std::nullopt;
    };
    ui = program.waitFor(
        [&](const Ui& now) {
            const std::optional<Found> field = numberField(now);
            return !now.topOfType("ScriptEditorFrame") && field &&
                   textOf(*field->window, "value") == "900";
        },
        seconds(60));
    ASSERT_TRUE(ui) << "the number edit does not show the idle target\n" << program.lastSeen();
    ASSERT_TRUE(clickOn(*numberField(*ui), "the number edit"));
    ASSERT_TRUE(program.input().key("ctrl+a"));
    ASSERT_TRUE(program.input().type("1234"));
    ASSERT_TRUE(program.input().key("Return"));
    ui = program.waitFor([](const Ui& now) { return idleTarget(now) == 1234; }, seconds(30));
    if (!ui)
        screenshot("2-not-written");
    ASSERT_TRUE(ui) << "the typed number did not reach the idle target (the ECU holds "
                    << idleTarget(*program.ask()) << ")\n"
                    << program.lastSeen();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    screenshot("2-idle-target-written");
}

} // namespace
} // namespace userwalk
