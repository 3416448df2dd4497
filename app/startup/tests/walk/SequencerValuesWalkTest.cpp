// View > Other > Add Sequencer... on the demo after the connect, with real
// input alone: a sequence that sets "Idle Target" to 950 and waits for it
// (Real, EqualTo), gets "Rev Limit" into a variable, runs a shell script
// that echoes the variable into a capture file, and asks a Prompt answered
// by a click; Run ends Passed. The Prompt's "Check Result Code" opens
// "Select ID" through its "..." button.
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/startup/tests/walk/SequencerWalkFixture.h"

namespace userwalk {
namespace {

// Drives the running program by pointer and keyboard and judges each action by polling snapshots
// of its windows, so a step counts as done when the program shows its result. The value helpers
// share one path: reveal scrolls the pane, openEditor clicks the value it finds, and setProperty,
// chooseProperty and chooseObject enter something and wait for the pane to show it. The test
// builds five steps in order, because a variable filled by the third is read by the fourth and
// fifth. The outcome is then checked in the step grid, in the capture file and in the two bytes at
// this address.
constexpr std::uint32_t kIdleTargetAddress = 0x4320;

// The helpers return an AssertionResult, so the test can wrap each call in ASSERT_TRUE and stop at
// the first action that fails, with the last seen state in most messages. Cells and windows found
// in a Ui are pointers into that snapshot: keep the Ui alive while using them, and compare them
// only with others from the same snapshot.
class SequencerValuesWalkTest : public SequencerWalkFixture
{
protected:
    // The property pane scrolled by the wheel until the property shows.
    std::optional<Ui> reveal(const std::string& title)
    {
        // The result may still lack the property, or be empty when the program gives no snapshot.
        // Callers therefore look the cell up again and report its absence themselves.
        std::optional<Ui> ui = program.ask();
        if (!ui || propertyValue(*ui, title))
            return ui;
        const std::optional<Found> shown = view(*ui);
        std::optional<Rect> pane;
        // Several windows may hold a PropertyGrid, so only one under the same top window as the
        // sequencer view is accepted.
        for (const Found& f :
             ui->findAll([](const JsonValue& w) { return isType(w, "PropertyGrid"); }))
            if (shown && f.top == shown->top)
                pane = rectOf(*f.window);
        if (!pane)
            return ui;
        // Button 4 turns the wheel up. The search below only moves down, so without this rewind a
        // property above the current scroll position would never be met.
        for (int i = 0; i < 10; ++i)
            program.input().click(pane->centreX(), pane->centreY(), 4);
        // Each round polls for up to a second before turning the wheel one notch down with button
        // 5. A row that comes into sight after three notches thus costs about three seconds, and a
        // missing one about twenty.
        for (int i = 0; i < 20; ++i) {
            ui = program.waitFor([&](const Ui& now) { return bool(propertyValue(now, title)); },
                                 seconds(1));
            if (ui)
                return ui;
            program.input().click(pane->centreX(), pane->centreY(), 5);
        }
        // A timed-out wait leaves ui empty, so a fresh snapshot is taken here for the caller to
        // examine.
        return program.ask();
    }

    // Two clicks on the value open its editor.
    AssertionResult openEditor(const std::string& title)
    {
        const std::optional<Ui> ui = reveal(title);
        const JsonValue* cell = ui ? propertyValue(*ui, title) : nullptr;
        if (!cell)
            return AssertionFailure() << "the property pane shows no \"" << title << "\"\n"
                                      << program.lastSeen();
        // The place is taken once, before the first click, so both clicks land on the same point
        // even if the pane changes in between.
        const Rect place = rectOf(*cell);
        for (int click = 0; click < 2; ++click) {
            if (AssertionResult clicked = clickInMain(place.centreX(), place.centreY(), title);
                !clicked)
                return clicked;
            // The pause follows the second click too, which gives the editor time to appear before
            // the caller sends keys to it.
            std::this_thread::sleep_for(std::chrono::milliseconds(800));
        }
        return AssertionSuccess();
    }

    // The text typed into the value's editor and Return: the pane shows
    // `shown` (the typed text unless given).
    AssertionResult setProperty(const std::string& title, const std::string& value,
                                const std::string& shown = {})
    {
        if (AssertionResult opened = openEditor(title); !opened)
            return opened;
        // Selecting everything first makes the typed text replace the old value instead of being
        // added to it.
        program.input().key("ctrl+a");
        if (!program.input().type(value))
            return AssertionFailure() << "typing into \"" << title << "\" failed";
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        program.input().key("Return");
        // An empty `shown` counts as not given, so a non-empty value cannot be paired with an
        // expected empty cell. The comparison below is exact, including leading spaces.
        const std::string expected = shown.empty() ? value : shown;
        if (!program.waitFor(
                [&](const Ui& now) {
                    const JsonValue* c = propertyValue(now, title);
                    return c && textOf(*c, "text") == expected;
                },
                seconds(30))) {
            screenshot("seqvalue-not-taken-" + title);
            return AssertionFailure() << "\"" << title << "\" did not take \"" << value << "\"\n"
                                      << program.lastSeen();
        }
        return AssertionSuccess();
    }

    // A choice: its editor's drop-down stepped with Up and Down to the
    // entry, then Return.
    AssertionResult chooseProperty(const std::string& title, const std::string& value)
    {
        if (AssertionResult opened = openEditor(title); !opened)
            return opened;
        // The drop-down is recognised by its content: the first window whose items include the
        // wanted entry. An entry missing from the list therefore ends in the "shows no drop-down"
        // failure.
        const auto editor = [&](const Ui& now) -> std::optional<Found> {
            for (const Found& f : now.windows())
                for (const JsonValue& item : arrayOf(*f.window, "items"))
                    if ((item.isString() ? item.string() : std::string()) == value)
                        return f;
            return std::nullopt;
        };
        // The editor is read afresh each round because every key moves its value. With items A, B,
        // C, the value at A and C wanted, at is 0 and want is 2: two rounds send Down and the
        // third breaks out. If ten rounds are not enough, the check after Return reports it.
        for (int step = 0; step < 10; ++step) {
            const std::optional<Ui> ui =
                program.waitFor([&](const Ui& now) { return bool(editor(now)); }, seconds(10));
            if (!ui)
                return AssertionFailure() << "\"" << title << "\" shows no drop-down\n"
                                          << program.lastSeen();
            const Found box = *editor(*ui);
            const std::string current = textOf(*box.window, "value");
            if (current == value)
                break;
            // A current value that is not in the list leaves at on -1, which is never above want,
            // so the key sent is Down.
            int at = -1, want = -1, i = 0;
            for (const JsonValue& item : arrayOf(*box.window, "items")) {
                if ((item.isString() ? item.string() : std::string()) == current)
                    at = i;
                if ((item.isString() ? item.string() : std::string()) == value)
                    want = i;
                ++i;
            }
            program.input().key(at > want ? "Up" : "Down");
            // The next round must see the moved value. Reading the old one again would send one
            // key too many.
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
        }
        program.input().key("Return");
        if (!program.waitFor(
                [&](const Ui& now) {
                    const JsonValue* c = propertyValue(now, title);
                    return c && textOf(*c, "text") == value;
                },
                seconds(30))) {
            screenshot("seqvalue-not-chosen-" + title);
            return AssertionFailure() << "\"" << title << "\" did not take \"" << value << "\"\n"
                                      << program.lastSeen();
        }
        return AssertionSuccess();
    }

    // A yes/no value shown as a check box: a click on the box.
    AssertionResult tickProperty(const std::string& title)
    {
        // The state before the click is not looked at, so the property has to start unticked: the
        // wait below accepts only a checked box.
        const std::optional<Ui> ui = reveal(title);
        const JsonValue* cell = ui ? propertyValue(*ui, title) : nullptr;
        if (!cell || !memberOf(*cell, "box"))
            return AssertionFailure() << "\"" << title << "\" shows no check box\n"
                                      << program.lastSeen();
        // The box where the cell shows it; for a cell that gives no box,
        // where it is drawn: a line's height square at the cell's left.
        Rect box = rectOf(*memberOf(*cell, "box"));
        if (box.empty()) {
            const Rect whole = rectOf(*cell);
            // For a cell at x 300, y 200 and 20 high this gives a 20 by 20 square at 302, 200, so
            // the click goes to about 312, 210.
            box = Rect{whole.x + 2, whole.y, whole.height, whole.height};
        }
        if (AssertionResult clicked = clickInMain(box.centreX(), box.centreY(), title); !clicked)
            return clicked;
        if (!program.waitFor(
                [&](const Ui& now) {
                    const JsonValue* c = propertyValue(now, title);
                    return c && flagOf(*c, "checked");
                },
                seconds(30))) {
            screenshot("seqvalue-not-ticked");
            return AssertionFailure() << "\"" << title << "\" was not ticked at "
                                      << box.text() << "\n" << program.lastSeen();
        }
        return AssertionSuccess();
    }

    // The object's name typed into its editor: the completion list offers
    // it, Return takes it.
    AssertionResult chooseObject(const std::string& object)
    {
        if (AssertionResult opened = openEditor("Object"); !opened)
            return opened;
        program.input().key("ctrl+a");
        if (!program.input().type(object))
            return AssertionFailure() << "typing into \"Object\" failed";
        // Return takes what the completion list offers, so the list needs time to appear first.
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        program.input().key("Return");
        if (!program.waitFor(
                [&](const Ui& now) {
                    const JsonValue* c = propertyValue(now, "Object");
                    // Containing the name is enough here, unlike the exact match in setProperty,
                    // so the cell may show more than the bare name.
                    return c && textOf(*c, "text").find(object) != std::string::npos;
                },
                seconds(30))) {
            screenshot("seqvalue-object-not-taken");
            return AssertionFailure() << "\"Object\" did not take \"" << object << "\"\n"
                                      << program.lastSeen();
        }
        return AssertionSuccess();
    }

    // The button is looked up under the view's own top window, so one with the same label in a
    // separate dialog is not pressed. A missing snapshot, view or button all end in the same
    // failure.
    AssertionResult clickViewButton(const std::string& label)
    {
        const std::optional<Ui> ui = program.ask();
        const std::optional<Found> shown = ui ? view(*ui) : std::nullopt;
        const std::optional<Found> button =
            shown ? ui->findIn(*shown->top, "Button", label) : std::nullopt;
        if (!button)
            return AssertionFailure() << "the sequencer has no " << label << "\n"
                                      << program.lastSeen();
        return clickOn(*button, "the sequencer's " + label);
    }
};

// Steps are numbered from 0 in the order they are added, and the property helpers work on the
// selected one. Inserting a step means renumbering the later selectStep calls and the row count
// checked at the end.
TEST_F(SequencerValuesWalkTest, objectValuesAScriptAndAPromptRunToPassed)
{
    namespace fs = std::filesystem;
    // The clock count in the name keeps the folders of separate runs apart.
    const fs::path folder = fs::temp_directory_path() /
                            ("seqvalue-walk-" +
                             std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::create_directories(folder);
    const fs::path script = folder / "echo.sh";
    const fs::path capture = folder / "capture.txt";
    // The temporary stream closes at the end of this statement, so the script is completely
    // written before the sequence runs it.
    std::ofstream(script) << "echo \"limit $1\"\n";

    std::optional<Ui> ui = connect("seqvalue-");
    ASSERT_TRUE(ui);
    ASSERT_TRUE(chooseMenu({"View", "Other", "Add Sequencer..."}));
    ui = program.waitFor([](const Ui& now) { return bool(grid(now)) && status(now) == "Ready"; },
                         seconds(60));
    ASSERT_TRUE(ui) << "Add Sequencer... showed no sequencer\n" << program.lastSeen();

    // Set "Idle Target" = 950, then wait until its real value is 950.
    ASSERT_TRUE(addStep("Object Value: Set"));
    ASSERT_TRUE(selectStep(0));
    ASSERT_TRUE(chooseObject("Idle Target"));
    ASSERT_TRUE(setProperty("Value", "950"));
    ASSERT_TRUE(addStep("Object Value: Wait"));
    ASSERT_TRUE(selectStep(1));
    ASSERT_TRUE(chooseObject("Idle Target"));
    ASSERT_TRUE(setProperty("Value 1", "950"));
    // The step's comparison is not touched, so it stays as the new step brings it.
    ASSERT_TRUE(chooseProperty("Value Type", "Real"));
    screenshot("seqvalue-1-wait-properties");
    // "Rev Limit" into x.
    ASSERT_TRUE(addStep("Object Value: Get"));
    ASSERT_TRUE(selectStep(2));
    ASSERT_TRUE(chooseObject("Rev Limit"));
    // From here x holds the rev limit, and $(x) in the process arguments and the prompt's text
    // refers to it.
    ASSERT_TRUE(setProperty("Output Variable", "x"));
    // The script echoes x into the capture file.
    ASSERT_TRUE(addStep("Run Process / Batch"));
    ASSERT_TRUE(selectStep(3));
    ASSERT_TRUE(tickProperty("Is Batch File"));
    ASSERT_TRUE(setProperty("Program", script.string()));
    // The leading space is part of the value, and setProperty waits for the pane to show it as
    // well.
    ASSERT_TRUE(setProperty("Arguments", " $(x)"));
    ASSERT_TRUE(setProperty("Output File", capture.string()));
    screenshot("seqvalue-2-process-properties");
    // The Prompt, its code chosen in "Select ID" and left as it was.
    ASSERT_TRUE(addStep("Prompt"));
    ASSERT_TRUE(selectStep(4));
    ASSERT_TRUE(setProperty("Main Instruction", "Rev limit $(x)?"));
    ASSERT_TRUE(openEditor("Check Result Code"));
    {
        // The parent type separates this button from others labelled "...", and the non-empty
        // rectangle leaves out one that has no place on the screen to click.
        const auto dots = [](const Ui& now) -> std::optional<Found> {
            for (const Found& f : now.windows())
                if (f.parent && isType(*f.parent, "ButtonEdit") && isType(*f.window, "Button") &&
                    textOf(*f.window, "label") == "..." && !rectOf(*f.window).empty())
                    return f;
            return std::nullopt;
        };
        ui = program.waitFor([&](const Ui& now) { return bool(dots(now)); }, seconds(30));
        ASSERT_TRUE(ui) << "\"Check Result Code\" shows no \"...\"\n" << program.lastSeen();
        ASSERT_TRUE(clickOn(*dots(*ui), "the code's \"...\""));
    }
    ui = waitForWindow("ButtonIDDialog", seconds(60));
    ASSERT_TRUE(ui) << "\"...\" opened no \"Select ID\"\n" << program.lastSeen();
    {
        // This reference points into ui, so it must not be used once ui is assigned again after
        // the block.
        const JsonValue& dialog = *ui->topOfType("ButtonIDDialog");
        EXPECT_EQ(textOf(dialog, "title"), "Select ID");
        bool yesSelected = false;
        for (const Found& f : ui->windows())
            if (f.top == &dialog)
                for (const JsonValue& c : arrayOf(*f.window, "cells"))
                    yesSelected = yesSelected ||
                                  (textOf(c, "text") == "5103 - Yes" && flagOf(c, "selected"));
        EXPECT_TRUE(yesSelected) << program.lastSeen();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        screenshot("seqvalue-3-select-id");
        const std::optional<Found> ok = ui->findIn(dialog, "Button", "Ok");
        ASSERT_TRUE(ok) << program.lastSeen();
        ASSERT_TRUE(clickOn(*ok, "Select ID's Ok"));
    }
    // The text was the same before the dialog opened, so it proves nothing alone. Together with
    // the dialog's absence it shows that Ok kept the code.
    ui = program.waitFor(
        [](const Ui& now) {
            const JsonValue* c = propertyValue(now, "Check Result Code");
            return !now.topOfType("ButtonIDDialog") && c &&
                   textOf(*c, "text") == "5103 - Yes";
        },
        seconds(30));
    ASSERT_TRUE(ui) << "\"Check Result Code\" changed\n" << program.lastSeen();

    // Run: the prompt asks; its Yes ends the run Passed.
    ASSERT_TRUE(clickViewButton("Run"));
    // The four steps before the prompt have to finish first, the script among them, hence the long
    // limit.
    ui = waitForWindow("TaskDialog", seconds(120));
    ASSERT_TRUE(ui) << "the run showed no prompt\n" << program.lastSeen();
    {
        const JsonValue& prompt = *ui->topOfType("TaskDialog");
        EXPECT_EQ(textOf(prompt, "title"), "Prompt");
        // The instruction was typed as "Rev limit $(x)?", so seeing 6800 shows that the Get step
        // filled x and that the prompt replaced it.
        EXPECT_TRUE(ui->shows("Rev limit 6800?")) << program.lastSeen();
        focusWindow(prompt);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        screenshot("seqvalue-4-prompt");
        const std::optional<Found> yes = ui->findIn(prompt, "TaskButton", "Yes");
        ASSERT_TRUE(yes) << program.lastSeen();
        ASSERT_TRUE(clickOn(*yes, "the prompt's Yes"));
    }
    ui = program.waitFor([](const Ui& now) { return status(now) == "Passed"; }, seconds(120));
    ASSERT_TRUE(ui) << "the run did not pass\n" << program.lastSeen();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    screenshot("seqvalue-5-passed");
    // Column 2 holds each step's own result, so a failure here names the row, which the overall
    // status does not.
    for (int row = 0; row < 5; ++row) {
        const JsonValue* cell = stepCell(*ui, row, 2);
        ASSERT_NE(cell, nullptr) << row;
        EXPECT_EQ(textOf(*cell, "text"), "Passed") << "row " << row;
    }
    const std::vector<std::uint8_t> idle = ui->ecuBytes(kIdleTargetAddress, 2);
    // The size is asserted because the next line indexes both bytes.
    ASSERT_EQ(idle.size(), 2u);
    // The low byte comes first: 950 is 0x03B6, stored as B6 03, and 182 + 3 * 256 gives 950 again.
    EXPECT_EQ(idle[0] | idle[1] << 8, 950);
    // The whole file is compared, including echo's newline, so any additional output would fail as
    // well.
    EXPECT_EQ(korr::testing::readFile(capture), "limit 6800\n");
    // An ASSERT that fails earlier leaves the test before this line, and the folder then stays on
    // disk.
    fs::remove_all(folder);
}

} // namespace
} // namespace userwalk
