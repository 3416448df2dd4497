// View > Other > Add Sequencer... on the demo after the connect, with real
// input alone: steps added through the context menu's "Add Item..." dialog
// (a row clicked, OK), their properties typed into the property pane, Run
// that passes with the trace in order, a run cancelled in its Wait, and the
// Variables dialog.
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/startup/tests/walk/SequencerWalkFixture.h"

namespace userwalk {
namespace {

// Adds the edits of a selected step's properties and the view's buttons to the fixture. Each
// helper reports failure as an AssertionResult, so ASSERT_TRUE stops the test at the first step
// that did not work; the later ones depend on it.
class SequencerWalkTest : public SequencerWalkFixture
{
protected:
    // Two clicks on the property's value open its editor; the text typed
    // and Return: the pane then shows it.
    AssertionResult setProperty(const std::string& title, const std::string& value)
    {
        // The pane shows the properties of the selected step, so selectStep must come first;
        // otherwise the title is missing or belongs to another step.
        std::optional<Ui> ui = program.ask();
        const JsonValue* cell = ui ? propertyValue(*ui, title) : nullptr;
        if (!cell)
            return AssertionFailure() << "the property pane shows no \"" << title << "\"\n"
                                      << program.lastSeen();
        // Both clicks use the place from the one snapshot taken above, with a pause so that the
        // first has taken effect before the second.
        for (int click = 0; click < 2; ++click) {
            if (AssertionResult clicked =
                    clickInMain(rectOf(*cell).centreX(), rectOf(*cell).centreY(), title);
                !clicked)
                return clicked;
            std::this_thread::sleep_for(std::chrono::milliseconds(800));
        }
        // Selects the old text so that typing replaces it. Without this, changing 100 to 60000
        // could leave digits of both in the field.
        program.input().key("ctrl+a");
        if (!program.input().type(value))
            return AssertionFailure() << "typing into \"" << title << "\" failed";
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        program.input().key("Return");
        // The comparison is exact, so the value must be written just as the pane displays it.
        if (!program.waitFor(
                [&](const Ui& now) {
                    const JsonValue* c = propertyValue(now, title);
                    return c && textOf(*c, "text") == value;
                },
                seconds(30)))
            return AssertionFailure() << "\"" << title << "\" did not take \"" << value << "\"\n"
                                      << program.lastSeen();
        return AssertionSuccess();
    }

    // A script property: its field's "..." opens the script editor, the
    // text is typed there and the editor closed with its Close; the field
    // then shows the (one-line) script.
    AssertionResult editScript(const std::string& title, const std::string& value)
    {
        std::optional<Ui> ui = program.ask();
        const JsonValue* cell = ui ? propertyValue(*ui, title) : nullptr;
        if (!cell)
            return AssertionFailure() << "the property pane shows no \"" << title << "\"\n"
                                      << program.lastSeen();
        // Copied out because ui is assigned again in the loop and cell points into the old
        // snapshot.
        const Rect place = rectOf(*cell);
        std::optional<Found> dots;
        // The first click may only select the row, so a second follows if no button has appeared
        // within five seconds; once it is there, no further click is made.
        for (int click = 0; click < 2 && !dots; ++click) {
            if (AssertionResult clicked = clickInMain(place.centreX(), place.centreY(), title);
                !clicked)
                return clicked;
            // The button of the script field (a ScriptEditorButtonEdit).
            const auto findDots = [](const Ui& now) -> std::optional<Found> {
                // The button is known by its parent's type, not by its label. One with an empty
                // rectangle is passed over, as it offers no place to click.
                for (const Found& f : now.windows())
                    if (f.parent && isType(*f.parent, "ScriptEditorButtonEdit") &&
                        isType(*f.window, "Button") && !rectOf(*f.window).empty())
                        return f;
                return std::nullopt;
            };
            // A timeout leaves ui empty and dots unset, which leads to the next click or to the
            // failure below.
            ui = program.waitFor([&](const Ui& now) { return bool(findDots(now)); }, seconds(5));
            if (ui)
                dots = findDots(*ui);
        }
        if (!dots)
            return AssertionFailure() << "\"" << title << "\" shows no editor button\n"
                                      << program.lastSeen();
        if (AssertionResult clicked = clickOn(*dots, "the script's editor button"); !clicked)
            return clicked;
        ui = waitForWindow("ScriptEditorFrame", seconds(60));
        if (!ui)
            return AssertionFailure() << "the editor button opened no script editor\n"
                                      << program.lastSeen();
        const JsonValue& frame = *ui->topOfType("ScriptEditorFrame");
        // The text control is recognised by having both a "line" and a "value" member, not by its
        // type or name.
        const std::optional<Found> text = ui->find([&](const JsonValue& w) {
            return memberOf(w, "line") && memberOf(w, "value");
        });
        if (!text)
            return AssertionFailure() << "the script editor shows no text\n" << program.lastSeen();
        if (AssertionResult clicked = clickOn(*text, "the script's text"); !clicked)
            return clicked;
        program.input().key("ctrl+a");
        if (!program.input().type(value))
            return AssertionFailure() << "typing the script failed";
        // Looked up in the snapshot from when the editor opened, so the frame must keep its place
        // while the text is typed.
        const std::optional<Found> close = ui->findIn(frame, "Button", "Close");
        if (!close)
            return AssertionFailure() << "the script editor has no Close\n" << program.lastSeen();
        // Typed keys may still be on their way into the editor. Closing before the whole text is
        // shown could cut the script short.
        if (!program.waitFor(
                [&](const Ui& now) {
                    return bool(now.find([&](const JsonValue& w) {
                        return memberOf(w, "line") && textOf(w, "value") == value;
                    }));
                },
                seconds(30)))
            return AssertionFailure() << "the script editor does not show the typed script\n"
                                      << program.lastSeen();
        if (AssertionResult clicked = clickOn(*close, "the script editor's Close"); !clicked)
            return clicked;
        // The editor must be gone and the field must hold the script; the next click goes to the
        // main window, which has to be free by then.
        if (!program.waitFor(
                [&](const Ui& now) {
                    const JsonValue* c = propertyValue(now, title);
                    return !now.topOfType("ScriptEditorFrame") && c &&
                           textOf(*c, "text") == value;
                },
                seconds(30)))
            return AssertionFailure() << "\"" << title << "\" did not take \"" << value << "\"\n"
                                      << program.lastSeen();
        return AssertionSuccess();
    }

    AssertionResult clickViewButton(const std::string& label)
    {
        const std::optional<Ui> ui = program.ask();
        const std::optional<Found> shown = ui ? view(*ui) : std::nullopt;
        // The search starts at the view's top window rather than at the view, so buttons beside
        // the view are found too. A missing snapshot, view or button all end in the failure below.
        const std::optional<Found> button =
            shown ? ui->findIn(*shown->top, "Button", label) : std::nullopt;
        if (!button)
            return AssertionFailure() << "the sequencer has no " << label << "\n"
                                      << program.lastSeen();
        return clickOn(*button, "the sequencer's " + label);
    }
};

// The stages build on one another and cannot be reordered: five steps are made, run to the end,
// run again and cancelled, then the variables are read and the layout is restored. The last check
// expects the Wait's duration as the cancelled run left it.
TEST_F(SequencerWalkTest, aSequenceBuiltByHandRunsPassesAndCancelsInItsWait)
{
    std::optional<Ui> ui = connect("seq-");
    ASSERT_TRUE(ui);
    ASSERT_TRUE(chooseMenu({"View", "Other", "Add Sequencer..."}));
    // The grid alone could appear before the view has settled, so "Ready" is required along with
    // it.
    ui = program.waitFor([](const Ui& now) { return bool(grid(now)) && status(now) == "Ready"; },
                         seconds(60));
    ASSERT_TRUE(ui) << "Add Sequencer... showed no sequencer\n" << program.lastSeen();
    screenshot("seq-1-new");

    // Set Variable x = 5, a Wait of 100 ms, a Script that checks x.
    ASSERT_TRUE(addStep("Set Variable", "seq-2-add-item"));
    // Rows count from 0 and a new step takes the next one, so each step is selected by its row
    // before its properties are edited.
    ASSERT_TRUE(selectStep(0));
    ASSERT_TRUE(setProperty("Variable", "x"));
    ASSERT_TRUE(setProperty("Value", "5"));
    ASSERT_TRUE(addStep("Wait"));
    ASSERT_TRUE(selectStep(1));
    ASSERT_TRUE(setProperty("Duration [ms]", "100"));
    ASSERT_TRUE(addStep("Script"));
    ASSERT_TRUE(selectStep(2));
    // Returns true only when x is 5, so it needs the first step to have run and stored its value.
    // The inner quotes are escaped for C++ alone; the editor receives plain ones.
    ASSERT_TRUE(editScript("Script", "function run() { return sequencer.get(\"x\") == 5; }"));
    screenshot("seq-2b-properties");
    // A Goto whose condition is false, then a group.
    ASSERT_TRUE(addStep("Goto"));
    ASSERT_TRUE(selectStep(3));
    // This script is typed straight into the pane like a plain value, without the script editor.
    ASSERT_TRUE(setProperty("Condition", "function run() { return false; }"));
    ASSERT_TRUE(addStep("Group"));

    ASSERT_TRUE(clickViewButton("Run"));
    // The checks below read the snapshot returned here, the first one that says "Passed"; the half
    // second after it only benefits the screenshot.
    ui = program.waitFor([](const Ui& now) { return status(now) == "Passed"; }, seconds(120));
    ASSERT_TRUE(ui) << "the run did not pass\n" << program.lastSeen();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    screenshot("seq-3-passed");
    {
        // Each step's status in its row: the Goto's false condition skips it.
        const char* states[] = {"Passed", "Passed", "Passed", "Skipped", "Passed"};
        for (int row = 0; row < 5; ++row) {
            const JsonValue* cell = stepCell(*ui, row, 2);
            // Stops here on a missing cell because the next line dereferences it; a wrong status
            // is only noted, so the remaining rows are still compared.
            ASSERT_NE(cell, nullptr) << row;
            EXPECT_EQ(textOf(*cell, "text"), states[row]) << "row " << row;
        }
    }
    {
        const std::string shown = trace(*ui);
        // Each search starts where the previous line was found, which proves the order. If the
        // trace begins with "Started" and a line break, that is found at 0 and "Set x = 5" at 8. A
        // line that is missing leaves the position alone, so the later ones are still checked.
        std::size_t at = 0;
        for (const char* line : {"Started", "Set x = 5", "Wait for 100ms", "Run Script", "Passed"}) {
            const std::size_t found = shown.find(line, at);
            EXPECT_NE(found, std::string::npos) << line << " in order in\n" << shown;
            if (found != std::string::npos)
                at = found;
        }
    }

    // A long Wait, cancelled while it runs.
    ASSERT_TRUE(selectStep(1));
    ASSERT_TRUE(setProperty("Duration [ms]", "60000"));
    ASSERT_TRUE(clickViewButton("Run"));
    // Item2 is the Wait in row 1, as the names count from Item1. Waiting for it makes sure that
    // Cancel meets the long step and not the one before it.
    ui = program.waitFor([](const Ui& now) { return status(now) == "Running: Item2"; },
                         seconds(60));
    ASSERT_TRUE(ui) << "the run did not reach the Wait\n" << program.lastSeen();
    ASSERT_TRUE(clickViewButton("Cancel"));
    // Searching backwards from position 0 can match only at the start, so this accepts any status
    // that begins with "Canceled", whatever follows.
    ui = program.waitFor([](const Ui& now) { return status(now).rfind("Canceled", 0) == 0; },
                         seconds(60));
    ASSERT_TRUE(ui) << "Cancel did not end the run Canceled\n" << program.lastSeen();
    screenshot("seq-4-canceled");

    // The variables the run set.
    {
        const std::optional<Found> shown = grid(*ui);
        const Rect place = rectOf(*shown->window);
        // Uses the same spot in the grid as addStep, halfway across and 12 above its lower edge.
        ASSERT_TRUE(chooseFromContextMenu(place.x + place.width / 2, place.y + place.height - 12,
                                          {"Variables..."}));
    }
    ui = waitForWindow("SeqVarDialog", seconds(60));
    ASSERT_TRUE(ui) << "Variables... opened no dialog\n" << program.lastSeen();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    screenshot("seq-5-variables");
    {
        const JsonValue& dialog = *ui->topOfType("SeqVarDialog");
        bool listed = false;
        // Cells of any window within the dialog count, and the text must be exactly "x". The
        // dialog is compared by address, so it has to come from this same snapshot.
        for (const Found& f : ui->windows())
            if (f.top == &dialog)
                for (const JsonValue& c : arrayOf(*f.window, "cells"))
                    listed = listed || textOf(c, "text") == "x";
        // Only noted as a failure, so that the dialog is still closed and the layout stage can
        // run.
        EXPECT_TRUE(listed) << program.lastSeen();
        const std::optional<Found> ok = ui->findIn(dialog, "Button", "OK");
        ASSERT_TRUE(ok);
        ASSERT_TRUE(clickOn(*ok, "the Variables dialog's OK"));
    }
    // The menus of the main window are used next, so the dialog must be gone first.
    ASSERT_TRUE(program.waitFor([](const Ui& now) { return !now.topOfType("SeqVarDialog"); },
                                seconds(30)))
        << program.lastSeen();

    // The layout saved, then the saved one taken back: the sequence returns.
    ASSERT_TRUE(chooseMenu({"Layout", "Working Layout", "Save Working Layout Now"}));
    // Saving is given a fixed second because no sign of its completion is waited for; reverting
    // too early could bring back an older layout.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ASSERT_TRUE(chooseMenu({"Layout", "Working Layout", "Revert to Last Working Layout"}));
    {
        // Its question answered Yes.
        const auto yes = [](const Ui& now) {
            // The button may be reported under either type name, so both are accepted along with
            // the exact label.
            return now.find([](const JsonValue& w) {
                return (isType(w, "Button") || isType(w, "wxButton")) &&
                       textOf(w, "label") == "Yes";
            });
        };
        ui = program.waitFor([&](const Ui& now) { return bool(yes(now)); }, seconds(60));
        ASSERT_TRUE(ui) << "Revert asked nothing\n" << program.lastSeen();
        // Searched again in the snapshot that waitFor returned, so the button found belongs to a
        // snapshot that is still held.
        ASSERT_TRUE(clickOn(*yes(*ui), "the question's Yes"));
    }
    // The sequence on screen was last seen as "Canceled", so "Ready" tells the restored one from
    // it. The first and the fifth row together show that the list came back from end to end.
    ui = program.waitFor(
        [](const Ui& now) {
            const JsonValue* first = stepCell(now, 0, 0);
            const JsonValue* last = stepCell(now, 4, 1);
            return status(now) == "Ready" && first && textOf(*first, "text") == "Item1" && last &&
                   textOf(*last, "text") == "Group";
        },
        seconds(60));
    // The picture has to be taken before the assertion, which leaves the test when it fails.
    if (!ui)
        screenshot("seq-6-not-reopened");
    ASSERT_TRUE(ui) << "the reopened layout lost the sequence\n" << program.lastSeen();
    const JsonValue* wait = stepCell(*ui, 1, 1);
    ASSERT_NE(wait, nullptr);
    // 60000 is the duration set for the cancelled run; 100 here would mean that an earlier state
    // had been restored. This shows that property values survive, not just the steps.
    EXPECT_EQ(textOf(*wait, "text"), "Wait for 60000ms");
    screenshot("seq-6-reopened");
}

} // namespace
} // namespace userwalk
