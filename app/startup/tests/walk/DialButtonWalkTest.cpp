// View > Other > Add Dial... and Add Button... on the demo, with real input
// alone, after the connect through the safety warning: a dial tied to
// "Idle Target" in its selector and dragged up writes the simulated unit's
// memory; a button whose action is "actions/toggleCoarseEdit" switches the
// editors between fine and coarse steps; a button whose script the script
// editor was given writes "Rev Limit". A button whose script throws opens
// "Script Error", whose "Goto Error" leads to the line that threw.
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "app/startup/tests/walk/UserWalkFixture.h"

namespace userwalk {
namespace {

// Start addresses of two neighbouring words in the simulated unit's memory: 0x4320 to 0x4321 and
// 0x4322 to 0x4323. Reads at them are two bytes long; a longer one at the first would run into the
// second.
constexpr std::uint32_t kIdleTarget = 0x4320;
constexpr std::uint32_t kRevLimit = 0x4322;

// The helpers that take a Ui read from that one account of the program and send no input. An
// account does not follow the program, so after each action the tests fetch a new one with ask,
// waitFor or waitForWindow before judging the result. JsonValue pointers and references taken from
// an account belong to it and have to be looked up again once ui is assigned anew.
class DialButtonWalkTest : public UserWalkFixture
{
protected:
    static int word(const Ui& ui, std::uint32_t address)
    {
        // The word is stored low byte first: bytes 0x84 and 0x03 give 0x84 | 0x03 << 8 = 0x384,
        // which is 900. If the account does not hold exactly two bytes for the address the result
        // is -1, which no real word (0 to 65535) can equal, so the comparisons with expected
        // values fail rather than pass by chance.
        const std::vector<std::uint8_t> bytes = ui.ecuBytes(address, 2);
        return bytes.size() == 2 ? bytes[0] | bytes[1] << 8 : -1;
    }
    // The first window of the type inside `window` (depth first).
    static const JsonValue* inside(const JsonValue& window, std::string_view type)
    {
        // Each child is tested before its own descendants, and its whole subtree before the next
        // sibling. The window passed in is not tested itself, and null means that nothing below it
        // has the type.
        for (const JsonValue& child : arrayOf(window, "children")) {
            if (isType(child, type))
                return &child;
            if (const JsonValue* found = inside(child, type))
                return found;
        }
        return nullptr;
    }
    static std::optional<Found> dial(const Ui& ui) { return ui.findType("PotView"); }
    static std::vector<Found> buttons(const Ui& ui)
    {
        // The order of this list matters as well as its length: lastButton takes the final entry
        // as the newest, and addButton compares the sizes before and after.
        return ui.findAll([](const JsonValue& w) { return isType(w, "ButtonView"); });
    }
    // The buttons as the account has them, for the reports.
    static std::string describe(const Ui& ui)
    {
        // Goes into the failure messages, one line per button with its rectangle, its action and
        // its direct children, so that a click that missed can be told from an action that was not
        // set.
        std::string out;
        for (const Found& b : buttons(ui)) {
            out += "button view " + rectOf(*b.window).text() + " action \"" +
                   textOf(*b.window, "action") + "\"";
            for (const JsonValue& child : arrayOf(*b.window, "children"))
                out += " [" + textOf(child, "type") + " \"" + textOf(child, "label") + "\" " +
                       rectOf(child).text() + "]";
            out += "\n";
        }
        return out;
    }
    // The flag is read at the root of the account, not at a window, so it can be checked whichever
    // page is shown.
    static bool coarse(const Ui& ui) { return flagOf(ui.root(), "coarseEdit"); }
    static void pause(int milliseconds = 500)
    {
        // A fixed delay that checks nothing. It gives the program time to draw before a screenshot
        // and to handle pointer events between the steps of a drag; results are checked with
        // waitFor instead.
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }

    // Layout > New Tab... with the name typed and OK: the new tab shows.
    void addTab(const std::string& name)
    {
        // A failed ASSERT leaves only this helper, not the test that called it, which is why the
        // calls are wrapped in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(chooseMenu({"Layout", "New Tab..."}));
        std::optional<Ui> ui = waitForWindow("NewTabDialog", seconds(60));
        ASSERT_TRUE(ui) << "New Tab... showed no dialog\n" << program.lastSeen();
        focusWindow(*ui->topOfType("NewTabDialog"));
        // Selects whatever the name field already holds, so that the typed name replaces it
        // instead of being added to it.
        ASSERT_TRUE(program.input().key("ctrl+a"));
        ASSERT_TRUE(program.input().type(name));
        const std::optional<Found> ok = ui->findIn(*ui->topOfType("NewTabDialog"), "Button", "OK");
        ASSERT_TRUE(ok) << ui->seen();
        ASSERT_TRUE(clickOn(*ok, "the new tab's OK"));
        // The dialog's closing alone does not show that the page has changed. The wait therefore
        // also asks that no MetaGrid2 is left, which a page with a grid would still have and the
        // new, empty tab does not.
        ui = program.waitFor(
            [](const Ui& now) {
                return !now.topOfType("NewTabDialog") && !now.findType("MetaGrid2");
            },
            seconds(60));
        ASSERT_TRUE(ui) << "the new tab is not shown\n" << program.lastSeen();
    }
    // Add Button...: the dialog's "Label" with the text, or its "Action"
    // with the command typed into the combo box; then OK.
    void addButton(bool action, const std::string& text, const std::string& shot)
    {
        // Counted before the menu is opened, so that the last wait can ask for exactly one more:
        // with one button on the page, it ends when there are two.
        const std::size_t before = buttons(*program.ask()).size();
        ASSERT_TRUE(chooseMenu({"View", "Other", "Add Button..."}));
        std::optional<Ui> ui = waitForWindow("AddButtonDialog", seconds(60));
        ASSERT_TRUE(ui) << "Add Button... showed no dialog\n" << program.lastSeen();
        const JsonValue& dialog = *ui->topOfType("AddButtonDialog");
        focusWindow(dialog);
        // For an action the radio button is chosen first and the command then goes into the combo
        // box; for a label the text field is clicked straight away.
        if (action) {
            const std::optional<Found> radio = ui->findIn(dialog, "RadioButton", "Action");
            ASSERT_TRUE(radio) << program.lastSeen();
            ASSERT_TRUE(clickOn(*radio, "the dialog's \"Action\""));
            const std::optional<Found> combo = ui->findIn(dialog, "ComboBox", "");
            ASSERT_TRUE(combo) << program.lastSeen();
            // The click goes 20 pixels in from the left edge instead of to the centre, to land in
            // the part of the combo box that takes text and stay clear of the drop-down arrow at
            // its other end.
            const Rect at = rectOf(*combo->window);
            ASSERT_TRUE(clickAt(at.x + 20, at.centreY(),
                                program.windowAt(rectOf(dialog), textOf(dialog, "title")),
                                "the command's field"));
        } else {
            const std::optional<Found> field = ui->findIn(dialog, "TextEdit", "");
            ASSERT_TRUE(field) << program.lastSeen();
            ASSERT_TRUE(clickOn(*field, "the label's field"));
        }
        ASSERT_TRUE(program.input().type(text));
        // Typed keys reach the program with a delay. Waiting until a window's value equals the
        // whole text keeps the click on OK from overtaking the last characters.
        ui = program.waitFor(
            [&](const Ui& now) {
                const JsonValue* shown = now.topOfType("AddButtonDialog");
                return shown && bool(now.find([&](const JsonValue& w) {
                           return textOf(w, "value") == text;
                       }));
            },
            seconds(20));
        ASSERT_TRUE(ui) << "the dialog does not show what was typed\n" << program.lastSeen();
        screenshot(shot);
        // The wait replaced the account that the earlier dialog reference pointed into, so the
        // dialog is looked up again.
        const JsonValue& shown = *ui->topOfType("AddButtonDialog");
        // The OK button may be listed under either of two types; the second is tried only if the
        // first finds nothing.
        std::optional<Found> ok = ui->findIn(shown, "Button", "OK");
        if (!ok)
            ok = ui->findIn(shown, "wxButton", "OK");
        ASSERT_TRUE(ok) << program.lastSeen();
        ASSERT_TRUE(clickOn(*ok, "the dialog's OK"));
        // Both conditions have to hold in the same account: the dialog is gone and the page has
        // its additional button. A dialog that closes without adding one runs into the time limit.
        ui = program.waitFor(
            [&](const Ui& now) {
                return !now.topOfType("AddButtonDialog") && buttons(now).size() == before + 1;
            },
            seconds(60));
        ASSERT_TRUE(ui) << "OK put no button on the page\n" << program.lastSeen();
    }
    // The newest button (the last of the page's).
    std::optional<Found> lastButton(const Ui& ui)
    {
        // Relies on the account listing buttons in the order they were added. With no button the
        // result is empty, so callers use it directly only after addButton has seen the new button
        // arrive.
        const std::vector<Found> all = buttons(ui);
        if (all.empty())
            return std::nullopt;
        return all.back();
    }
};

// The steps share one session and build on each other. The dial and both buttons stay on the
// "Controls" tab, so lastButton means the action button in step 2 and the scripted one from step 3
// on; step 4 gives its icon to that same scripted button.
TEST_F(DialButtonWalkTest, aDialWritesItsObjectAndButtonsRunTheirActionOrScript)
{
    std::optional<Ui> ui = connect("dial-");
    ASSERT_TRUE(ui);
    // Kept as the baseline for the whole dial step: first the dial has to show this value with the
    // memory unchanged, then the drag has to raise it. The assertion also stops the test early if
    // the word could not be read, since word then gives -1.
    const int idle = word(*ui, kIdleTarget);
    ASSERT_EQ(idle, 900) << "the demo's idle target";

    // ---- 1. A dial on "Idle Target", dragged up, on a tab of its own ----
    ASSERT_NO_FATAL_FAILURE(addTab("Controls"));
    // addTab works with accounts of its own, so the one held here still describes the page before
    // the new tab.
    ui = program.ask();
    ASSERT_TRUE(ui);
    ASSERT_TRUE(chooseMenu({"View", "Other", "Add Dial..."}));
    ui = program.waitFor([](const Ui& now) { return bool(dial(now)); }, seconds(60));
    ASSERT_TRUE(ui) << "Add Dial... put no dial on the page\n" << program.lastSeen();
    pause();
    screenshot("1-dial");
    {
        // The selector is searched for inside the dial's own view, so a text field elsewhere in
        // the program cannot be taken for it.
        const JsonValue* field = inside(*dial(*ui)->window, "TextEdit");
        ASSERT_TRUE(field) << "the dial shows no object selector\n" << program.lastSeen();
        const Rect at = rectOf(*field);
        ASSERT_TRUE(clickInMain(at.centreX(), at.centreY(), "the dial's selector"));
        ASSERT_TRUE(program.input().type("Idle Target"));
        ASSERT_TRUE(program.input().key("Return"));
    }
    // Once the dial names its object, the two checks after this wait use the same account: the
    // dial shows 900, and the memory still holds 900, so tying the dial only read the value.
    ui = program.waitFor(
        [](const Ui& now) {
            const std::optional<Found> shown = dial(now);
            return shown && textOf(*shown->window, "dialObject") == "Idle Target";
        },
        seconds(30));
    ASSERT_TRUE(ui) << "the selector did not tie the dial to \"Idle Target\"\n"
                    << program.lastSeen();
    EXPECT_EQ(numberOf(*dial(*ui)->window, "dialValue"), idle) << "the dial shows the value";
    EXPECT_EQ(word(*ui, kIdleTarget), idle) << "showing the value wrote nothing";
    pause();
    screenshot("1-dial-idle-target");
    {
        const JsonValue* knob = inside(*dial(*ui)->window, "Knob");
        ASSERT_TRUE(knob) << program.lastSeen();
        const Rect at = rectOf(*knob);
        // The pointer comes to rest on the knob before the button goes down, so the press starts
        // the drag there. No assertion stands between press and release, so a failing check cannot
        // leave the mouse button held.
        program.input().moveTo(at.centreX(), at.centreY());
        pause(300);
        program.input().button(1, true);
        // The knob puts the pointer back after every motion: each move is a
        // stroke upwards.
        for (int i = 0; i < 4; ++i) {
            // The target is the same in each pass because the pointer is back at its starting
            // place by then. Four passes make four strokes of 4 pixels, 16 in all. The pause
            // leaves time for the pointer to be put back; without it the next move could go to
            // where the pointer already is and count as no motion.
            program.input().moveTo(at.centreX(), at.centreY() - 4);
            pause(150);
        }
        program.input().button(1, false);
    }
    // How far the value rises is left open; any word above 900 will do. The dial has to show the
    // very value the memory holds, both taken from one account, so the wait goes on while one
    // still lags behind the other.
    ui = program.waitFor(
        [&](const Ui& now) {
            const std::optional<Found> shown = dial(now);
            const int held = word(now, kIdleTarget);
            return shown && held > idle && numberOf(*shown->window, "dialValue") == held;
        },
        seconds(30));
    ASSERT_TRUE(ui) << "the drag did not raise the idle target in the simulated unit (it holds "
                    << word(*program.ask(), kIdleTarget) << ")\n"
                    << program.lastSeen();
    pause();
    screenshot("1-dial-dragged");

    // ---- 2. A button that toggles the editors' coarse mode ----
    addButton(true, "actions/toggleCoarseEdit", "2-add-action-button");
    ui = program.ask();
    ASSERT_TRUE(ui);
    {
        const std::optional<Found> shown = lastButton(*ui);
        ASSERT_TRUE(shown);
        EXPECT_EQ(textOf(*shown->window, "action"), "actions/toggleCoarseEdit");
    }
    pause();
    screenshot("2-action-button");
    // The first pass expects coarse editing off and switches it on, the second switches it off
    // again, so the test leaves the mode as it found it. Each wait renews ui, which is how the
    // second pass sees the state the first one left.
    for (const bool expected : {true, false}) {
        ASSERT_EQ(coarse(*ui), !expected);
        const Rect at = rectOf(*lastButton(*ui)->window);
        ASSERT_TRUE(clickInMain(at.centreX(), at.centreY(), "the action's button"));
        ui = program.waitFor([&](const Ui& now) { return coarse(now) == expected; },
                             seconds(30));
        // Taken before the assertion, so that a switch that failed leaves a picture too.
        screenshot(expected ? "2-coarse-on" : "2-coarse-off");
        ASSERT_TRUE(ui) << "the button did not switch coarse editing "
                        << (expected ? "on" : "off") << "\n"
                        << describe(*program.ask()) << program.lastSeen();
    }

    // ---- 3. A button whose script writes "Rev Limit" ----
    const int rev = word(*ui, kRevLimit);
    // The start value has to differ from the 7000 the script writes, or the later wait would
    // succeed without the script having run.
    ASSERT_EQ(rev, 6800) << "the demo's rev limit";
    addButton(false, "Rev 7000", "3-add-script-button");
    ui = program.ask();
    ASSERT_TRUE(ui);
    {
        // The point lies 20 pixels in from the left edge of the button's view and 8 above its top,
        // so the right click falls just outside the view and not on the button, which a click
        // would run.
        const Rect view = rectOf(*lastButton(*ui)->window);
        ASSERT_TRUE(
            chooseFromContextMenu(view.x + 20, view.y - 8, {"Edit Script..."}, "3-context-menu"));
    }
    ui = waitForWindow("ScriptEditorFrame", seconds(60));
    ASSERT_TRUE(ui) << "Edit Script... opened no script editor\n" << program.lastSeen();
    {
        const JsonValue& editor = *ui->topOfType("ScriptEditorFrame");
        EXPECT_EQ(textOf(editor, "title"), "Rev 7000 : Script");
        // The text control is recognised by its content, a value that contains "onClick", so an
        // editor that opens empty fails here and not later at the typing.
        const std::optional<Found> text = ui->find([&](const JsonValue& w) {
            return memberOf(w, "value") && textOf(w, "value").find("onClick") != std::string::npos;
        });
        ASSERT_TRUE(text) << "the script editor shows no template\n" << program.lastSeen();
        EXPECT_EQ(textOf(*text->window, "value"),
                  "function onClick()\n{\n    // Add your button handler code here.\n}\n");
        screenshot("3-script-template");
        ASSERT_TRUE(clickOn(*text, "the script's text"));
        ASSERT_TRUE(program.input().key("ctrl+a"));
        // The first key typed replaces the selected template. The lookup stands outside the
        // function and only onClick writes, so taking over the script must leave the rev limit at
        // 6800, which is checked before the button is clicked.
        for (const char* line : {"var rev = vdf.options.find(\"Rev Limit\");",
                                 "function onClick() { rev.setReal(7000); }"}) {
            ASSERT_TRUE(program.input().type(line));
            ASSERT_TRUE(program.input().key("Return"));
        }
    }
    // The text looked for is near the end of the last typed line, so finding it shows that the
    // lines before it have arrived as well and the editor can be closed.
    ui = program.waitFor(
        [](const Ui& now) {
            return bool(now.find([](const JsonValue& w) {
                return memberOf(w, "value") &&
                       textOf(w, "value").find("rev.setReal(7000)") != std::string::npos;
            }));
        },
        seconds(30));
    ASSERT_TRUE(ui) << "the typed script is not shown\n" << program.lastSeen();
    screenshot("3-script");
    {
        const std::optional<Found> close =
            ui->findIn(*ui->topOfType("ScriptEditorFrame"), "Button", "Close");
        ASSERT_TRUE(close) << program.lastSeen();
        ASSERT_TRUE(clickOn(*close, "the script editor's Close"));
    }
    // The script is checked on the button itself after the editor has gone: clicking the button
    // any earlier could still run it without the new script.
    ui = program.waitFor(
        [&](const Ui& now) {
            const std::optional<Found> shown = lastButton(now);
            return !now.topOfType("ScriptEditorFrame") && shown &&
                   textOf(*shown->window, "script").find("Rev Limit") != std::string::npos;
        },
        seconds(30));
    ASSERT_TRUE(ui) << "the button did not take the script\n" << program.lastSeen();
    EXPECT_EQ(word(*ui, kRevLimit), rev) << "setting the script wrote nothing";
    {
        const Rect at = rectOf(*lastButton(*ui)->window);
        ASSERT_TRUE(clickInMain(at.centreX(), at.centreY(), "the scripted button"));
    }
    // The script's 7000 is 0x1B58, so the wait ends when the memory holds the bytes 0x58 and 0x1B,
    // read from the unit and not from what the program displays.
    ui = program.waitFor([&](const Ui& now) { return word(now, kRevLimit) == 7000; },
                         seconds(30));
    ASSERT_TRUE(ui) << "the script's onClick did not write the rev limit (it holds "
                    << word(*program.ask(), kRevLimit) << ")\n"
                    << program.lastSeen();
    pause();
    screenshot("3-script-button-clicked");

    // ---- 4. An icon for it from the icon dialog ----
    {
        const Rect view = rectOf(*lastButton(*ui)->window);
        ASSERT_TRUE(
            chooseFromContextMenu(view.x + 20, view.y - 8, {"Pick Icon..."}, "4-context-menu"));
    }
    // The dialog can appear before its icons do, so the wait asks for a window of the dialog that
    // has cells. Windows are matched to the dialog by comparing pointers, which works only within
    // one account.
    ui = program.waitFor(
        [](const Ui& now) {
            const JsonValue* dialog = now.topOfType("IconDialog");
            if (!dialog)
                return false;
            for (const Found& f : now.windows())
                if (f.top == dialog && !arrayOf(*f.window, "cells").empty())
                    return true;
            return false;
        },
        seconds(60));
    ASSERT_TRUE(ui) << "Pick Icon... showed no icons\n" << program.lastSeen();
    {
        const JsonValue& dialog = *ui->topOfType("IconDialog");
        EXPECT_EQ(textOf(dialog, "title"), "Select Button Icon");
        // The loops run on to the end, and the test for !cell keeps the first match. Cells without
        // a text or with an empty rectangle are passed over: they could not be named in the report
        // or clicked.
        const JsonValue* cell = nullptr;
        for (const Found& f : ui->windows())
            if (f.top == &dialog)
                for (const JsonValue& c : arrayOf(*f.window, "cells"))
                    if (!cell && !textOf(c, "text").empty() && !rectOf(c).empty())
                        cell = &c;
        ASSERT_TRUE(cell) << program.lastSeen();
        const Rect at = rectOf(*cell);
        // The dialog is a top-level window of its own, so the click is given that window, found by
        // its rectangle and title, and not sent through clickInMain.
        ASSERT_TRUE(clickAt(at.centreX(), at.centreY(),
                            program.windowAt(rectOf(dialog), textOf(dialog, "title")),
                            "the icon \"" + textOf(*cell, "text") + "\""));
    }
    pause();
    screenshot("4-icon-dialog");
    {
        const JsonValue& dialog = *ui->topOfType("IconDialog");
        // Tries three spellings of the label with two button types each, and keeps the first that
        // is found.
        std::optional<Found> ok;
        for (const char* label : {"OK", "Ok", "&OK"})
            for (const char* type : {"Button", "wxButton"})
                if (!ok)
                    ok = ui->findIn(dialog, type, label);
        ASSERT_TRUE(ok) << program.lastSeen();
        ASSERT_TRUE(clickOn(*ok, "the icon dialog's OK"));
    }
    // Which icon arrives is not compared, only that the button names one once the dialog has
    // closed.
    ui = program.waitFor(
        [&](const Ui& now) {
            const std::optional<Found> shown = lastButton(now);
            return !now.topOfType("IconDialog") && shown &&
                   !textOf(*shown->window, "icon").empty();
        },
        seconds(30));
    ASSERT_TRUE(ui) << "the chosen icon did not reach the button\n"
                    << describe(*program.ask()) << program.lastSeen();
    pause();
    screenshot("4-button-icon");
}

// A button whose script throws: its click opens "Script Error" with the
// error; the row selected, "Goto Error" opens the script's editor with the
// caret on the line that threw.
TEST_F(DialButtonWalkTest, aThrowingScriptsErrorLeadsToItsLine)
{
    std::optional<Ui> ui = connect("throw-");
    ASSERT_TRUE(ui);
    // On a tab of its own.
    ASSERT_NO_FATAL_FAILURE(addTab("Scripts"));
    ui = program.ask();
    ASSERT_TRUE(ui);
    addButton(false, "Throw", "5-add-throwing-button");
    ui = program.ask();
    ASSERT_TRUE(ui);
    {
        const Rect view = rectOf(*lastButton(*ui)->window);
        ASSERT_TRUE(chooseFromContextMenu(view.x + 20, view.y - 8, {"Edit Script..."}));
    }
    ui = waitForWindow("ScriptEditorFrame", seconds(60));
    ASSERT_TRUE(ui) << "Edit Script... opened no script editor\n" << program.lastSeen();
    {
        const std::optional<Found> text = ui->find([&](const JsonValue& w) {
            return memberOf(w, "value") && textOf(w, "value").find("onClick") != std::string::npos;
        });
        ASSERT_TRUE(text) << "the script editor shows no template\n" << program.lastSeen();
        ASSERT_TRUE(clickOn(*text, "the script's text"));
        ASSERT_TRUE(program.input().key("ctrl+a"));
        // The third line calls what does not exist.
        for (const char* line : {"function onClick() {", "var a = 1;", "missing();", "}"}) {
            ASSERT_TRUE(program.input().type(line));
            ASSERT_TRUE(program.input().key("Return"));
        }
    }
    ui = program.waitFor(
        [](const Ui& now) {
            return bool(now.find([](const JsonValue& w) {
                return memberOf(w, "value") &&
                       textOf(w, "value").find("missing();") != std::string::npos;
            }));
        },
        seconds(30));
    ASSERT_TRUE(ui) << "the typed script is not shown\n" << program.lastSeen();
    {
        const std::optional<Found> close =
            ui->findIn(*ui->topOfType("ScriptEditorFrame"), "Button", "Close");
        ASSERT_TRUE(close) << program.lastSeen();
        ASSERT_TRUE(clickOn(*close, "the script editor's Close"));
    }
    // The button has to hold the typed script before it is clicked; the template's empty handler
    // would throw nothing, and no error dialog would open.
    ui = program.waitFor(
        [&](const Ui& now) {
            const std::optional<Found> shown = lastButton(now);
            return !now.topOfType("ScriptEditorFrame") && shown &&
                   textOf(*shown->window, "script").find("missing") != std::string::npos;
        },
        seconds(30));
    ASSERT_TRUE(ui) << "the button did not take the script\n" << program.lastSeen();
    {
        const Rect at = rectOf(*lastButton(*ui)->window);
        ASSERT_TRUE(clickInMain(at.centreX(), at.centreY(), "the throwing button"));
    }
    ui = waitForWindow("JSErrorDialog", seconds(60));
    ASSERT_TRUE(ui) << "the throwing script showed no \"Script Error\"\n" << program.lastSeen();
    const JsonValue& errors = *ui->topOfType("JSErrorDialog");
    EXPECT_EQ(textOf(errors, "title"), "Script Error");
    focusWindow(errors);
    {
        const std::optional<Found> grid = ui->findIn(errors, "ModelGridAuto", "");
        ASSERT_TRUE(grid) << "\"Script Error\" has no list\n" << program.lastSeen();
        // Takes the first listed cell of row 0, whichever column it is in. Its text has to be the
        // complete message, and a click on it selects the row.
        const JsonValue* first = nullptr;
        for (const JsonValue& cell : arrayOf(*grid->window, "cells"))
            if (numberOf(cell, "row") == 0 && !first)
                first = &cell;
        ASSERT_NE(first, nullptr) << "the list holds no error\n" << program.lastSeen();
        EXPECT_EQ(textOf(*first, "text"), "ReferenceError: missing is not defined");
        const Rect at = rectOf(*first);
        ASSERT_TRUE(clickAt(at.centreX(), at.centreY(),
                            program.windowAt(rectOf(errors), textOf(errors, "title")),
                            "the error's row"));
    }
    // "Goto Error" becoming enabled is the sign that the click selected the row, so this wait has
    // to come before the button is used.
    ui = program.waitFor(
        [](const Ui& now) {
            const JsonValue* top = now.topOfType("JSErrorDialog");
            const std::optional<Found> go =
                top ? now.findIn(*top, "Button", "Goto Error") : std::nullopt;
            return go && flagOf(*go->window, "enabled");
        },
        seconds(30));
    ASSERT_TRUE(ui) << "selecting the error left \"Goto Error\" disabled\n" << program.lastSeen();
    screenshot("5-script-error");
    {
        const std::optional<Found> go =
            ui->findIn(*ui->topOfType("JSErrorDialog"), "Button", "Goto Error");
        ASSERT_TRUE(clickOn(*go, "\"Goto Error\""));
    }
    // Lines are counted from zero in the account, so 2 is the third line, the one with missing().
    // Text and line have to match in the same window, so another editor whose caret happens to be
    // on that line does not count.
    ui = program.waitFor(
        [](const Ui& now) {
            return bool(now.find([](const JsonValue& w) {
                return memberOf(w, "line") &&
                       textOf(w, "value").find("missing();") != std::string::npos &&
                       numberOf(w, "line") == 2;
            }));
        },
        seconds(30));
    ASSERT_TRUE(ui) << "\"Goto Error\" did not put the caret on the third line\n"
                    << program.lastSeen();
    pause();
    screenshot("5-error-line");
}

} // namespace
} // namespace userwalk
