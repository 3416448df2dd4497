// Wizards > Manage Wizards... on the demo, connected to the simulated unit,
// with real input alone:
//   1. The manager opens; Add Wizard opens the configuration dialog "New
//      Wizard" with its id formed from the title.
//   2. Two steps are added through the steps' add button and its name
//      prompt; the button strip is ticked with Back, Next, Finish, Cancel
//      and Help, and a help text typed; Ok opens the editor "Editing
//      Wizard: New Wizard (new_wizard)" with the page's "Tab Windows".
//   3. The editor's Add Button and Add Number Gauge ("Engine Speed" picked)
//      put a button and a gauge on the first step's page.
//   4. The button, selected with a rubber band, is dragged; Undo puts it
//      back, Redo moves it again.
//   5. The second step, chosen in the step chooser, gets a label; the
//      page's script (Edit Script) enables Back and vetoes its press,
//      going to the second step instead.
//   6. Run saves and shows the wizard in a window of its own: the gauge
//      shows the engine's live speed; Back, vetoed by the script, shows the
//      second step; Help shows the help frame; Finish closes it.
//   7. Export writes the wizard to a file, which holds its steps and
//      layout.
//   8. The manager's Import reads the file back: asked about the wizard of
//      the same id, Replace puts the file's wizard in its place.
//   9. A button of the main window whose action is "wizard/new_wizard"
//      runs the imported wizard, with its button and gauge.
//  10. The working layout saved and read back: its button runs the wizard
//      the layout carried.
// Each window is pictured as the walk passes it.
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/startup/tests/walk/UserWalkFixture.h"

namespace userwalk {
namespace {

// The editor and a running wizard are both windows of type "UserWizardDialog", so the exact title
// is what tells them apart: this one for the editor, plain "New Wizard" for a run. The part in
// brackets is the wizard's id, so a change to the default title or to how the id is formed must be
// carried here too.
constexpr const char* kEditorTitle = "Editing Wizard: New Wizard (new_wizard)";

// The helpers share one pattern: take a snapshot of the program's windows (Ui), find a top window
// by type and title, find a control inside it, and send real input to its place on the screen. A
// snapshot doesn't follow the program, so whatever changes after a click is seen by asking again
// or through waitFor.
class WizardWalkTest : public UserWalkFixture
{
protected:
    // Matches type and title exactly and gives null when no window fits, which callers use both to
    // wait for a window and to wait for it to be gone. Title and type are both needed: the
    // configuration dialog and a running wizard are each called "New Wizard".
    const JsonValue* topTitled(const Ui& ui, std::string_view type, const std::string& title)
    {
        for (const JsonValue& top : ui.topWindows())
            if (isType(top, type) && textOf(top, "title") == title)
                return &top;
        return nullptr;
    }
    // A click on the button of the top window (found by type and title).
    AssertionResult clickButton(std::string_view type, const std::string& title,
                                std::string_view buttonType, const std::string& label)
    {
        // Asks for a new snapshot at each call, so the click goes to where the button is now. It
        // doesn't wait: the window must already be up, and callers see to that with waitForWindow
        // or waitFor first.
        const std::optional<Ui> ui = program.ask();
        const JsonValue* top = ui ? topTitled(*ui, type, title) : nullptr;
        const std::optional<Found> button =
            top ? ui->findIn(*top, buttonType, label) : std::nullopt;
        // No answer, no such window and no such button all end here, because each leaves the
        // optional empty. The list of windows last seen, added to the message, tells which of them
        // it was.
        if (!button)
            return AssertionFailure() << "\"" << title << "\" has no \"" << label << "\"\n"
                                      << program.lastSeen();
        return clickOn(*button, "\"" + title + "\"'s " + label);
    }
    // Waits half a second before the picture, since a window can be listed in a snapshot before
    // its contents are painted.
    void drawnScreenshot(const std::string& name)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        screenshot(name);
    }
    // Whether a button view stands in the top window.
    static bool holdsButtonView(const Ui& ui, const JsonValue& top)
    {
        return bool(viewIn(ui, top, "ButtonView"));
    }
    // The first window of the type in the top window.
    static std::optional<Found> viewIn(const Ui& ui, const JsonValue& top, std::string_view type)
    {
        // Membership is tested by address, so top must come from this same ui. A JsonValue taken
        // from an earlier snapshot would match nothing, even if it described the same window.
        for (const Found& f : ui.windows())
            if (f.top == &top && isType(*f.window, type))
                return f;
        return std::nullopt;
    }
    // The gauge shows a number.
    static bool showsNumber(const JsonValue& gauge)
    {
        // One digit anywhere is enough: "812.5" and "0" pass, while an empty text or a placeholder
        // such as "--" doesn't. That tells a gauge fed with data from one that is merely drawn.
        return textOf(gauge, "gaugeValue").find_first_of("0123456789") != std::string::npos;
    }
    // The steps' add button clicked, a name typed into its prompt and Return.
    void addStep(const std::string& name)
    {
        // The function returns void because the ASSERT macros leave it with a bare return. It
        // expects the configuration dialog to be open already, still under its first title "New
        // Wizard".
        const std::optional<Ui> ui = program.ask();
        ASSERT_TRUE(ui);
        const JsonValue* config = topTitled(*ui, "UserWizardConfigDialog", "New Wizard");
        ASSERT_NE(config, nullptr) << program.lastSeen();
        // The steps' add button: the first button without a caption after
        // the steps grid.
        std::optional<Found> add;
        // Buttons without a caption that come before the grid are passed over, because the flag
        // turns true only at the grid. The result rests on the order in which windows() lists the
        // controls, so moving the grid or its buttons in the dialog can change which button is
        // picked.
        bool pastGrid = false;
        for (const Found& f : ui->windows()) {
            if (f.top != config)
                continue;
            if (isType(*f.window, "ModelGrid"))
                pastGrid = true;
            else if (pastGrid && isType(*f.window, "Button") && textOf(*f.window, "label").empty()) {
                add = f;
                break;
            }
        }
        ASSERT_TRUE(add) << "no add button beside the steps\n" << program.lastSeen();
        ASSERT_TRUE(clickOn(*add, "the steps' add button"));
        // The prompt is recognised by its text, and typing starts only once it shows. The typing
        // calls name no window, so keys sent too early would go to whatever has the focus at that
        // moment.
        ASSERT_TRUE(program.waitFor([](const Ui& now) { return now.shows("Step Name"); }, seconds(30)))
            << "the add button asked for no name\n" << program.lastSeen();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        ASSERT_TRUE(program.input().type(name));
        ASSERT_TRUE(program.input().key("Return"));
        // Waiting for the prompt to go matters because addStep is called twice in a row: a prompt
        // still open from the first call would be taken for the second one's.
        ASSERT_TRUE(program.waitFor([](const Ui& now) { return !now.shows("Step Name"); }, seconds(30)))
            << "the name prompt stayed\n" << program.lastSeen();
    }
    // A text typed into the prompt an add tool shows, then Return.
    void answerPrompt(const std::string& text)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        ASSERT_TRUE(program.input().type(text));
        ASSERT_TRUE(program.input().key("Return"));
    }
    // The channel picker: the channel searched for, its row clicked, Ok.
    void pickChannel(const std::string& name)
    {
        std::optional<Ui> ui = waitForWindow("VdfObjectSelectDialog", seconds(60));
        ASSERT_TRUE(ui) << "no channel picker\n" << program.lastSeen();
        // The name is typed without clicking a search field first, so the picker has to have the
        // keyboard focus before the first key.
        focusWindow(*ui->topOfType("VdfObjectSelectDialog"));
        ASSERT_TRUE(program.input().type(name));
        const JsonValue* row = nullptr;
        ui = program.waitFor(
            [&](const Ui& now) {
                const JsonValue* picker = now.topOfType("VdfObjectSelectDialog");
                const std::optional<Found> list =
                    picker ? now.findIn(*picker, "ObjectListView", "") : std::nullopt;
                // Cleared on each poll, so a row found in an earlier snapshot isn't carried over
                // into one whose list no longer holds it.
                row = nullptr;
                if (!list)
                    return false;
                // The text must equal the name in full, so with "Engine Speed" a row that merely
                // contains those words isn't taken. The loop doesn't stop at a match: if two rows
                // had the same text, the last would be clicked.
                for (const JsonValue& r : arrayOf(*list->window, "cells"))
                    if (textOf(r, "text") == name)
                        row = &r;
                return row != nullptr;
            },
            seconds(30));
        ASSERT_TRUE(ui && row) << "the search shows no \"" << name << "\" row\n" << program.lastSeen();
        const JsonValue& picker = *ui->topOfType("VdfObjectSelectDialog");
        // A row is an entry in the list's "cells", not a window of its own, so it is clicked by
        // coordinates. The picker's window is looked up by its place and title and handed over as
        // the window the click is meant for.
        ASSERT_TRUE(clickAt(rectOf(*row).centreX(), rectOf(*row).centreY(),
                            program.windowAt(rectOf(picker), textOf(picker, "title")),
                            "the \"" + name + "\" row"));
        // Ok is enabled in answer to the chosen row, some time after the click. Pressing it at
        // once could hit a disabled button and leave the picker open.
        ui = program.waitFor(
            [](const Ui& now) {
                const JsonValue* shown = now.topOfType("VdfObjectSelectDialog");
                const std::optional<Found> ok =
                    shown ? now.findIn(*shown, "wxButton", "Ok") : std::nullopt;
                return ok && flagOf(*ok->window, "enabled");
            },
            seconds(20));
        ASSERT_TRUE(ui) << "the picker's Ok stayed disabled\n" << program.lastSeen();
        // The lookups are dereferenced unchecked because the wait above returned a snapshot in
        // which both the picker and its Ok were found.
        ASSERT_TRUE(clickOn(*ui->findIn(*ui->topOfType("VdfObjectSelectDialog"), "wxButton", "Ok"),
                            "the picker's Ok"));
    }
    // The editor's window, starred or not.
    const JsonValue* editor(const Ui& ui)
    {
        // Tries the plain title first, then the one ending in " *", which the editor carries while
        // it has unsaved changes. Callers that need to know which of the two it is call topTitled
        // with the exact title instead.
        const JsonValue* top = topTitled(ui, "UserWizardDialog", kEditorTitle);
        return top ? top : topTitled(ui, "UserWizardDialog", std::string(kEditorTitle) + " *");
    }
    // A click on one of the editor's tools.
    AssertionResult clickTool(const std::string& caption)
    {
        const std::optional<Ui> ui = program.ask();
        const JsonValue* top = ui ? editor(*ui) : nullptr;
        const std::optional<Found> tool = top ? ui->findIn(*top, "Button", caption) : std::nullopt;
        if (!tool)
            return AssertionFailure() << "the editor has no \"" << caption << "\"\n" << program.lastSeen();
        return clickOn(*tool, "the editor's " + caption);
    }
    // The button view's place in the editor.
    std::optional<Rect> buttonPlace()
    {
        // Takes its own snapshot, so it can be called at any moment. The place is in the same
        // coordinates the pointer is moved in, so two results can be compared only while the
        // editor's window itself stays where it is.
        const std::optional<Ui> ui = program.ask();
        const JsonValue* top = ui ? editor(*ui) : nullptr;
        const std::optional<Found> button = top ? viewIn(*ui, *top, "ButtonView") : std::nullopt;
        if (!button)
            return std::nullopt;
        return rectOf(*button->window);
    }
};

// One long test rather than ten, because each part builds on what the one before left behind: the
// steps made in 2 are edited in 3 to 5, run in 6, exported in 7, imported in 8 and run from the
// layout in 9 and 10. A part can't be moved or taken out without checking what later ones expect.
TEST_F(WizardWalkTest, AWizardIsMadeEditedRunExportedAndRunByAButton)
{
    // Holds the latest snapshot that was needed. Pointers and Found values taken from it belong to
    // that snapshot, so they are looked up again after each new assignment instead of being kept.
    std::optional<Ui> ui = connect("wizard-");
    ASSERT_TRUE(ui);

    // ---- 1. the manager and the configuration dialog ----
    ASSERT_TRUE(chooseMenu({"Wizards", "Manage Wizards..."}));
    ui = waitForWindow("UserWizardManagerDialog", seconds(60));
    ASSERT_TRUE(ui) << "Manage Wizards... showed no manager\n" << program.lastSeen();
    focusWindow(*ui->topOfType("UserWizardManagerDialog"));
    drawnScreenshot("wizard-1-manager");
    ASSERT_TRUE(clickButton("UserWizardManagerDialog", "Wizard Manager", "Button", "Add Wizard"));
    ui = waitForWindow("UserWizardConfigDialog", seconds(60));
    ASSERT_TRUE(ui) << "Add Wizard showed no configuration dialog\n" << program.lastSeen();
    const JsonValue* config = topTitled(*ui, "UserWizardConfigDialog", "New Wizard");
    ASSERT_NE(config, nullptr) << program.lastSeen();
    {
        // The text fields are gathered in the order the snapshot lists them: the title is expected
        // first and the id second. The size check comes before the indexing, so a dialog with
        // fewer fields fails with a message instead of reading past the end.
        std::vector<std::string> edits;
        for (const Found& f : ui->windows())
            if (f.top == config && isType(*f.window, "TextEdit"))
                edits.push_back(textOf(*f.window, "value"));
        ASSERT_GE(edits.size(), 2u) << program.lastSeen();
        EXPECT_EQ(edits[0], "New Wizard");
        EXPECT_EQ(edits[1], "new_wizard");
    }
    focusWindow(*config);
    drawnScreenshot("wizard-2-configuration");

    // ---- 2. two steps, the strip and the help, then Ok ----
    addStep("Step One");
    addStep("Step Two");
    // The strip has to be on before the loop below, which looks for its toggle buttons by their
    // labels.
    ASSERT_TRUE(clickButton("UserWizardConfigDialog", "New Wizard", "wxCheckBox", "Show Button Strip"));
    for (const std::string toggle : {"Back", "Next", "Finish", "Cancel", "Help"}) {
        // Pressed once the strip has taken its place (it wraps when narrow).
        const auto pressed = [&](const Ui& now) {
            const JsonValue* top = topTitled(now, "UserWizardConfigDialog", "New Wizard");
            const std::optional<Found> button =
                top ? now.findIn(*top, "wxToggleButton", toggle) : std::nullopt;
            return button && flagOf(*button->window, "checked");
        };
        // The state is checked before each click, because a second click on a pressed toggle would
        // release it. A toggle that is already down gets no click at all; one whose click was lost
        // while the strip was still moving gets another, up to three in all.
        for (int attempt = 0; attempt < 3 && !program.waitFor(pressed, seconds(2)); ++attempt)
            ASSERT_TRUE(clickButton("UserWizardConfigDialog", "New Wizard", "wxToggleButton", toggle));
        ASSERT_TRUE(program.waitFor(pressed, seconds(5))) << toggle << " is not pressed\n" << program.lastSeen();
    }
    {
        // The help text lies below the properties' fold: the wheel scrolls
        // the properties until it shows inside the dialog.
        ui = program.ask();
        // The dialog is looked up again because ui was just replaced, and the old pointer belonged
        // to the snapshot before it. The rectangle taken from it is a plain value, so it stays
        // usable as the bounds while newer snapshots are examined.
        config = topTitled(*ui, "UserWizardConfigDialog", "New Wizard");
        const Rect dialog = rectOf(*config);
        // The pointer over the pane's first label, which the wheel scrolls.
        const std::optional<Found> titleLabel = ui->findIn(*config, "wxStaticText", "Title");
        ASSERT_TRUE(titleLabel) << program.lastSeen();
        program.input().moveTo(rectOf(*titleLabel->window).centreX(),
                               rectOf(*titleLabel->window).centreY());
        // The first of the two tall texts (the help, then the description).
        const auto helpText = [](const Ui& now) -> std::optional<Found> {
            const JsonValue* top = now.topOfType("UserWizardConfigDialog");
            if (top)
                for (const Found& f : now.windows())
                    if (f.top == top && isType(*f.window, "TextEdit") &&
                        rectOf(*f.window).height > 40)
                        return f;
            return std::nullopt;
        };
        std::optional<Ui> shown;
        // A press and release of button 5 is one notch of the wheel downwards in X11. After each
        // notch the program gets up to a second to scroll, and the loop ends as soon as the text
        // is in view, so it isn't scrolled out again at the top.
        for (int notch = 0; notch < 20 && !shown; ++notch) {
            program.input().button(5, true);
            program.input().button(5, false);
            shown = program.waitFor(
                [&](const Ui& now) {
                    const std::optional<Found> text = helpText(now);
                    // Its first line inside the properties' pane.
                    const int y = text ? rectOf(*text->window).y + 10 : -1;
                    // The margins keep the point clear of the dialog's top edge and of its lowest
                    // 80 pixels. With the dialog at y 100 and 700 high, the line must lie between
                    // 130 and 720: a text at 900 gives 910 and is refused, one at 690 gives 700
                    // and is accepted. A missing text gives -1, which fails for a dialog on the
                    // screen.
                    return y > dialog.y + 30 && y < dialog.y + dialog.height - 80;
                },
                seconds(1));
        }
        ASSERT_TRUE(shown) << "the help text did not scroll into the dialog\n" << program.lastSeen();
        const Rect text = rectOf(*helpText(*shown)->window);
        // Clicks ten pixels below the text's upper edge, the very point the wait above tested. The
        // middle of this tall field may still lie below the visible part of the pane.
        ASSERT_TRUE(clickAt(text.centreX(), text.y + 10, program.windowAt(dialog, textOf(*config, "title")),
                            "the help text"));
        // The words "Boost check" are looked for again in the exported file in part 7, so the two
        // must be changed together.
        ASSERT_TRUE(program.input().type("<h3>Boost check</h3>Hold the engine at idle."));
    }
    drawnScreenshot("wizard-3-configured");
    ASSERT_TRUE(clickButton("UserWizardConfigDialog", "New Wizard", "Button", "Ok"));
    // The editor is accepted with or without the star, since at this point it doesn't matter
    // whether the new wizard counts as saved.
    ui = program.waitFor([&](const Ui& now) { return editor(now) != nullptr; }, seconds(60));
    ASSERT_TRUE(ui) << "Ok opened no editor\n" << program.lastSeen();
    EXPECT_TRUE(viewIn(*ui, *editor(*ui), "LayoutHierarchyPanel")) << "no \"Tab Windows\"";

    // ---- 3. a button and the engine's speed on step one ----
    focusWindow(*editor(*ui));
    ASSERT_TRUE(clickTool("Add Button"));
    ui = waitForWindow("AddButtonDialog", seconds(60));
    ASSERT_TRUE(ui) << "Add Button asked nothing\n" << program.lastSeen();
    {
        const JsonValue* top = ui->topOfType("AddButtonDialog");
        focusWindow(*top);
        const std::optional<Found> label = ui->findIn(*top, "TextEdit", "");
        ASSERT_TRUE(label) << program.lastSeen();
        ASSERT_TRUE(clickOn(*label, "the button's label"));
    }
    ASSERT_TRUE(program.input().type("Go"));
    {
        const std::optional<Ui> now = program.ask();
        const JsonValue* top = now ? now->topOfType("AddButtonDialog") : nullptr;
        ASSERT_NE(top, nullptr);
        std::optional<Found> ok = now->findIn(*top, "wxButton", "OK");
        // The button is looked for under both class names, as the dialog may use the plain
        // wxWidgets button or the program's own. The main window's "Add Button..." in part 9 does
        // the same in the other order.
        if (!ok)
            ok = now->findIn(*top, "Button", "OK");
        ASSERT_TRUE(ok) << program.lastSeen();
        ASSERT_TRUE(clickOn(*ok, "the Add Button dialog's OK"));
    }
    ui = program.waitFor(
        [&](const Ui& now) {
            const JsonValue* top = editor(now);
            return top && holdsButtonView(now, *top);
        },
        seconds(60));
    ASSERT_TRUE(ui) << "no button on the wizard's page\n" << program.lastSeen();
    ASSERT_TRUE(clickTool("Add Number Gauge"));
    pickChannel("Engine Speed");
    ui = program.waitFor(
        [&](const Ui& now) {
            const JsonValue* top = editor(now);
            // The picker must be gone as well as the gauge there, or the picture and the pointer
            // moves that follow would meet a dialog lying over the page.
            return top && !now.topOfType("VdfObjectSelectDialog") && viewIn(now, *top, "NumberView");
        },
        seconds(60));
    ASSERT_TRUE(ui) << "no gauge on the wizard's page\n" << program.lastSeen();
    focusWindow(*editor(*ui));
    drawnScreenshot("wizard-4-editor");
    // ---- 4. a move undone and redone ----
    const std::optional<Rect> before = buttonPlace();
    ASSERT_TRUE(before);
    {
        // A rubber band from the free canvas below the gauge up into the button.
        ui = program.ask();
        const Rect gauge = rectOf(*viewIn(*ui, *editor(*ui), "NumberView")->window);
        // Starts 40 pixels beyond the right and lower edges of whichever view reaches further, so
        // the press lands on free canvas and begins a band rather than a drag. With the button
        // ending at x 180 and the gauge at x 300, the band starts at x 340.
        const int fromX = std::max(before->x + before->width, gauge.x + gauge.width) + 40;
        const int fromY = std::max(before->y + before->height, gauge.y + gauge.height) + 40;
        program.input().moveTo(fromX, fromY);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        program.input().button(1, true);
        // Moves in six steps so that the program sees motion while the button is held, not one
        // jump. Multiplying before dividing makes the last step land exactly on the centre: from
        // 340 to 140 the first step is at 340 - 200 / 6 = 307, the sixth at 340 - 200 = 140.
        for (int i = 1; i <= 6; ++i) {
            program.input().moveTo(fromX + (before->centreX() - fromX) * i / 6,
                                   fromY + (before->centreY() - fromY) * i / 6);
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
        }
        program.input().button(1, false);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        // The selection dragged 60 pixels right and 40 down.
        program.input().moveTo(before->centreX(), before->centreY());
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        program.input().button(1, true);
        // Ten steps of 6 and 4 pixels make the full 60 and 40. The press is on the button's
        // centre, inside the selection the band has just made.
        for (int i = 1; i <= 10; ++i) {
            program.input().moveTo(before->centreX() + 6 * i, before->centreY() + 4 * i);
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
        }
        program.input().button(1, false);
    }
    ASSERT_TRUE(program.waitFor(
        [&](const Ui&) {
            // The snapshot handed in isn't used, because buttonPlace asks for its own; waitFor
            // serves here just to repeat the check until it holds or time runs out. A third of the
            // way across and a quarter down already counts as moved, which leaves room for the
            // page to adjust the final position.
            const std::optional<Rect> now = buttonPlace();
            return now && now->x > before->x + 20 && now->y > before->y + 10;
        },
        seconds(20)))
        << "the drag did not move the button\n" << program.lastSeen();
    // The place the button really came to rest is kept, not the 60 and 40 asked for, because Redo
    // has to return to this one exactly.
    const std::optional<Rect> moved = buttonPlace();
    drawnScreenshot("wizard-6-moved");
    ASSERT_TRUE(clickTool("Undo"));
    ASSERT_TRUE(program.waitFor(
        [&](const Ui&) {
            const std::optional<Rect> now = buttonPlace();
            // Equality, not nearness: if the drag had been recorded as several changes, one Undo
            // would bring the button only part of the way and the wait would fail.
            return now && now->x == before->x && now->y == before->y;
        },
        seconds(20)))
        << "Undo did not put the button back from " << moved->text() << " to " << before->text()
        << ": " << (buttonPlace() ? buttonPlace()->text() : std::string("none")) << "\n"
        << program.lastSeen();
    drawnScreenshot("wizard-6-undone");
    ASSERT_TRUE(clickTool("Redo"));
    ASSERT_TRUE(program.waitFor(
        [&](const Ui&) {
            const std::optional<Rect> now = buttonPlace();
            return now && now->x == moved->x && now->y == moved->y;
        },
        seconds(20)))
        << "Redo did not move the button again\n" << program.lastSeen();

    // ---- 5. a label on the second step ----
    {
        // The second step, by the mouse wheel over the step chooser.
        const std::optional<Found> chooser = ui->findIn(*editor(*ui), "wxChoice", "");
        ASSERT_TRUE(chooser) << program.lastSeen();
        const Rect at = rectOf(*chooser->window);
        program.input().moveTo(at.centreX(), at.centreY());
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // One notch down over a closed chooser moves its choice to the next entry, so the pointer
        // has to rest on it first. With two steps a single notch goes from the first to the
        // second.
        program.input().button(5, true);
        program.input().button(5, false);
        ui = program.waitFor(
            [&](const Ui& now) {
                const JsonValue* top = editor(now);
                const std::optional<Found> shown = top ? now.findIn(*top, "wxChoice", "") : std::nullopt;
                // The chooser shows the title followed by the id in brackets. The id "step_two" is
                // the one the script in part 5b passes to gotoStep, and it comes from the title
                // typed in part 2.
                return shown && textOf(*shown->window, "value") == "Step Two (step_two)";
            },
            seconds(20));
        ASSERT_TRUE(ui) << "the chooser did not go to the second step\n" << program.lastSeen();
    }
    ASSERT_TRUE(clickTool("Add Label"));
    ASSERT_TRUE(program.waitFor([](const Ui& now) { return now.shows("Enter Label Text"); }, seconds(30)))
        << "Add Label asked nothing\n" << program.lastSeen();
    answerPrompt("Boost");
    ui = program.waitFor(
        [&](const Ui& now) {
            const JsonValue* top = editor(now);
            // The missing gauge is half of the check: it belongs to the first step, so a label
            // without it shows that the page really changed and that the label didn't land beside
            // the gauge.
            return top && viewIn(now, *top, "LabelView") && !viewIn(now, *top, "NumberView");
        },
        seconds(60));
    ASSERT_TRUE(ui) << "no label alone on the second step\n" << program.lastSeen();
    drawnScreenshot("wizard-5-second-step");
    {
        // Back to the first step.
        const std::optional<Found> chooser = ui->findIn(*editor(*ui), "wxChoice", "");
        const Rect at = rectOf(*chooser->window);
        program.input().moveTo(at.centreX(), at.centreY());
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // Button 4 is the wheel upwards, the reverse of the notch above. The button view, which
        // was put on the first step alone, then tells that its page is back, and the script below
        // belongs to that page.
        program.input().button(4, true);
        program.input().button(4, false);
        ASSERT_TRUE(program.waitFor(
            [&](const Ui& now) {
                const JsonValue* top = editor(now);
                return top && holdsButtonView(now, *top);
            },
            seconds(20)))
            << "the chooser did not go back to the first step\n" << program.lastSeen();
    }

    // ---- 5b. the page's script: Back enabled, and its press vetoed and sent
    // to the second step ----
    ASSERT_TRUE(clickTool("Edit Script"));
    ui = waitForWindow("ScriptEditorFrame", seconds(60));
    ASSERT_TRUE(ui) << "Edit Script opened no script editor\n" << program.lastSeen();
    {
        const JsonValue& scriptEditor = *ui->topOfType("ScriptEditorFrame");
        focusWindow(scriptEditor);
        std::optional<Found> text;
        // The script's text is told from other fields that have a value by its height of more than
        // 100 pixels. If several fit, the last one listed is used, as the loop goes on after a
        // match.
        for (const Found& f : ui->windows())
            if (f.top == &scriptEditor && memberOf(*f.window, "value") &&
                rectOf(*f.window).height > 100)
                text = f;
        ASSERT_TRUE(text) << "the script editor shows no text\n" << program.lastSeen();
        ASSERT_TRUE(clickOn(*text, "the script's text"));
        // Selects what the editor already holds, so the first key typed replaces it and the script
        // consists of the lines below alone.
        ASSERT_TRUE(program.input().key("ctrl+a"));
        // The first line makes Back pressable; the second registers a listener that stops the
        // normal step back and goes to the second step by its id. The two adjacent literals are
        // joined by the compiler into one line of script.
        for (const char* line : {"wizard.setEnableBack(1);",
                                 "wizard.on('back', function() { wizard.vetoEvent(); "
                                 "wizard.gotoStep('step_two'); });"}) {
            ASSERT_TRUE(program.input().type(line));
            ASSERT_TRUE(program.input().key("Return"));
        }
    }
    // Typing returns before the editor has necessarily taken in every key. Waiting until the veto
    // call can be read in the field keeps Close from coming before the end of the script.
    ui = program.waitFor(
        [](const Ui& now) {
            return bool(now.find([](const JsonValue& w) {
                return memberOf(w, "value") &&
                       textOf(w, "value").find("wizard.vetoEvent()") != std::string::npos;
            }));
        },
        seconds(30));
    ASSERT_TRUE(ui) << "the typed script is not shown\n" << program.lastSeen();
    drawnScreenshot("wizard-5b-script");
    {
        const std::optional<Found> close =
            ui->findIn(*ui->topOfType("ScriptEditorFrame"), "Button", "Close");
        ASSERT_TRUE(close) << program.lastSeen();
        ASSERT_TRUE(clickOn(*close, "the script editor's Close"));
    }
    ASSERT_TRUE(program.waitFor([](const Ui& now) { return !now.topOfType("ScriptEditorFrame"); },
                                seconds(30)))
        << "the script editor stayed\n" << program.lastSeen();

    // ---- 6. Run: the live speed, the help, Finish ----
    ASSERT_TRUE(clickTool("Run"));
    ui = program.waitFor(
        [&](const Ui& now) {
            // The title without the prefix picks the run and not the editor, which stays open
            // behind it with the same window type.
            const JsonValue* top = topTitled(now, "UserWizardDialog", "New Wizard");
            const std::optional<Found> gauge = top ? viewIn(now, *top, "NumberView") : std::nullopt;
            return gauge && showsNumber(*gauge->window) && holdsButtonView(now, *top);
        },
        seconds(60));
    ASSERT_TRUE(ui) << "Run showed no wizard with the engine's speed\n" << program.lastSeen();
    // The exact title without a star is asked for, so editor() wouldn't do here: it accepts both.
    // A failure is noted but doesn't end the walk, since the run itself can still be tested.
    EXPECT_TRUE(topTitled(*ui, "UserWizardDialog", kEditorTitle)) << "saved: no star";
    focusWindow(*topTitled(*ui, "UserWizardDialog", "New Wizard"));
    drawnScreenshot("wizard-7-run");
    {
        // The script enabled Back; its listener vetoes the press and goes to
        // the second step.
        const JsonValue* run = topTitled(*ui, "UserWizardDialog", "New Wizard");
        const std::optional<Found> back = ui->findIn(*run, "wxButton", "< Back");
        ASSERT_TRUE(back && flagOf(*back->window, "enabled")) << program.lastSeen();
        ASSERT_TRUE(clickOn(*back, "the run's Back"));
        ui = program.waitFor(
            [&](const Ui& now) {
                const JsonValue* top = topTitled(now, "UserWizardDialog", "New Wizard");
                // The label without the gauge is again the mark of the second step. Had the veto
                // failed, gotoStep alone or the normal step back could decide the page, so the
                // check is on the page finally shown.
                return top && viewIn(now, *top, "LabelView") && !viewIn(now, *top, "NumberView");
            },
            seconds(30));
        ASSERT_TRUE(ui) << "the script's Back did not go to the second step\n" << program.lastSeen();
        drawnScreenshot("wizard-7b-back-vetoed");
    }
    ASSERT_TRUE(clickButton("UserWizardDialog", "New Wizard", "wxButton", "Help"));
    ui = waitForWindow("HtmlPrintFrame", seconds(30));
    ASSERT_TRUE(ui) << "Help showed no help frame\n" << program.lastSeen();
    EXPECT_EQ(textOf(*ui->topOfType("HtmlPrintFrame"), "title"), "Help - New Wizard");
    drawnScreenshot("wizard-8-help");
    {
        // The help frame dragged aside, below the main window.
        const JsonValue& help = *ui->topOfType("HtmlPrintFrame");
        Rect aside = rectOf(help);
        // Leaves a strip of 40 pixels at the bottom of the screen: on a display 1080 high the
        // frame's top goes to 1040. The frame would otherwise be able to cover the wizard's
        // Finish, and a real click reaches whatever window is on top.
        aside.y = DisplayHeight(program.display(), 0) - 40;
        ASSERT_TRUE(program.place(program.windowAt(rectOf(help), textOf(help, "title")), aside));
    }
    ASSERT_TRUE(clickButton("UserWizardDialog", "New Wizard", "wxButton", "Finish"));
    ui = program.waitFor(
        [&](const Ui& now) { return !topTitled(now, "UserWizardDialog", "New Wizard"); },
        seconds(30));
    ASSERT_TRUE(ui) << "Finish left the wizard open\n" << program.lastSeen();

    // ---- 7. Export ----
    const fs::path exported = program.dataFolder() / "boost.korrwizard";
    focusWindow(*editor(*ui));
    ASSERT_TRUE(clickTool("Export"));
    // The file chooser isn't one of the program's own described windows, so it appears in
    // nativeWindows() and is handled by keyboard alone: its controls aren't searched for by label.
    ui = program.waitFor([](const Ui& now) { return !now.nativeWindows().empty(); }, seconds(60));
    ASSERT_TRUE(ui) << "Export showed no file chooser\n" << program.lastSeen();
    if (const Window window = program.windowAt(rectOf(ui->nativeWindows().front())))
        program.focus(window);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // Replaces whatever name the chooser proposes; without it the full path could be added to that
    // name.
    ASSERT_TRUE(program.input().key("ctrl+a"));
    ASSERT_TRUE(program.input().type(exported.string()));
    drawnScreenshot("wizard-9-export");
    ASSERT_TRUE(program.input().key("Return"));
    // Both conditions are needed: the file proves that the export ran, and the closed chooser that
    // it can't get in the way of the next clicks.
    ASSERT_TRUE(program.waitFor(
        [&](const Ui& now) { return now.nativeWindows().empty() && fs::exists(exported); },
        seconds(60)))
        << "Export wrote no file\n" << program.lastSeen();
    {
        std::ifstream in(exported);
        std::stringstream text;
        text << in.rdbuf();
        // The parts stand for the wizard's id, its two steps, the help text and the layout. They
        // are checked with EXPECT, so one run names every part that is missing.
        for (const char* part : {"new_wizard", "step_one", "step_two", "Boost check", "wizard_layout"})
            EXPECT_NE(text.str().find(part), std::string::npos) << part;
    }

    // ---- 8. Import: the file replaces the wizard of its id ----
    // Manage Wizards... again brings the open manager up over the editor.
    ASSERT_TRUE(chooseMenu({"Wizards", "Manage Wizards..."}));
    ASSERT_TRUE(program.waitFor(
        [&](const Ui& now) {
            const JsonValue* manager = now.topOfType("UserWizardManagerDialog");
            const std::optional<Found> import =
                manager ? now.findIn(*manager, "Button", "Import") : std::nullopt;
            // Being listed in the snapshot doesn't mean being visible, as the manager has been
            // open since part 1. The window on top at the centre of Import must be the manager's
            // own, or the click would go to the editor lying over it.
            return import && program.topWindowAt(rectOf(*import->window).centreX(),
                                                 rectOf(*import->window).centreY()) ==
                                 program.windowAt(rectOf(*manager), textOf(*manager, "title"));
        },
        seconds(30)))
        << "the manager did not come up\n" << program.lastSeen();
    focusWindow(*program.ask()->topOfType("UserWizardManagerDialog"));
    ASSERT_TRUE(clickButton("UserWizardManagerDialog", "Wizard Manager", "Button", "Import"));
    ui = program.waitFor([](const Ui& now) { return !now.nativeWindows().empty(); }, seconds(60));
    ASSERT_TRUE(ui) << "Import showed no file chooser\n" << program.lastSeen();
    if (const Window window = program.windowAt(rectOf(ui->nativeWindows().front())))
        program.focus(window);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(program.input().type(exported.string()));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(program.input().key("Return"));
    // The question may come only after the chooser has closed, so both are awaited together before
    // the answer is looked for.
    ui = program.waitFor(
        [](const Ui& now) { return now.nativeWindows().empty() && now.shows("Replace"); },
        seconds(60));
    ASSERT_TRUE(ui) << "the import asked nothing of the wizard with the same id\n"
                    << program.lastSeen();
    {
        // The empty rectangle is excluded because a control that has no size on the screen can't
        // be clicked, even if its label matches.
        const std::optional<Found> replace = ui->find([](const JsonValue& w) {
            return textOf(w, "label") == "Replace" && !rectOf(w).empty();
        });
        ASSERT_TRUE(replace) << program.lastSeen();
        focusWindow(*replace->top);
        drawnScreenshot("wizard-10-import");
        ASSERT_TRUE(clickOn(*replace, "the import's Replace"));
    }
    ASSERT_TRUE(program.waitFor([](const Ui& now) { return !now.shows("Replace"); }, seconds(30)))
        << "the question stayed\n" << program.lastSeen();

    // ---- 9. a main-window button runs the imported wizard ----
    focusWindow(*ui->mainFrame());
    ASSERT_TRUE(chooseMenu({"Layout", "New Tab..."}));
    ui = waitForWindow("NewTabDialog", seconds(60));
    ASSERT_TRUE(ui) << "New Tab... showed no dialog\n" << program.lastSeen();
    focusWindow(*ui->topOfType("NewTabDialog"));
    ASSERT_TRUE(program.input().key("ctrl+a"));
    ASSERT_TRUE(program.input().type("Wizards"));
    ASSERT_TRUE(clickOn(*ui->findIn(*ui->topOfType("NewTabDialog"), "Button", "OK"), "the new tab's OK"));
    ASSERT_TRUE(program.waitFor([](const Ui& now) { return !now.topOfType("NewTabDialog"); }, seconds(60)));
    ASSERT_TRUE(chooseMenu({"View", "Other", "Add Button..."}));
    ui = waitForWindow("AddButtonDialog", seconds(60));
    ASSERT_TRUE(ui) << "Add Button... showed no dialog\n" << program.lastSeen();
    {
        const JsonValue& dialog = *ui->topOfType("AddButtonDialog");
        focusWindow(dialog);
        const std::optional<Found> radio = ui->findIn(dialog, "RadioButton", "Action");
        ASSERT_TRUE(radio) << program.lastSeen();
        ASSERT_TRUE(clickOn(*radio, "the dialog's \"Action\""));
        const std::optional<Found> combo = ui->findIn(dialog, "ComboBox", "");
        ASSERT_TRUE(combo) << program.lastSeen();
        const Rect at = rectOf(*combo->window);
        // Clicks near the left edge, in the part that takes text. The arrow that drops the list
        // down sits at the right end, and a list opened by mistake would catch the typed action.
        ASSERT_TRUE(clickAt(at.x + 20, at.centreY(),
                            program.windowAt(rectOf(dialog), textOf(dialog, "title")),
                            "the command's field"));
        // The action is "wizard/" followed by the id checked in part 1, so the button finds the
        // wizard by id and not by title.
        ASSERT_TRUE(program.input().type("wizard/new_wizard"));
        drawnScreenshot("wizard-11-action");
        std::optional<Found> ok = ui->findIn(dialog, "Button", "OK");
        if (!ok)
            ok = ui->findIn(dialog, "wxButton", "OK");
        ASSERT_TRUE(ok) << program.lastSeen();
        ASSERT_TRUE(clickOn(*ok, "the dialog's OK"));
    }
    ui = program.waitFor(
        [&](const Ui& now) {
            return !now.topOfType("AddButtonDialog") && now.mainFrame() &&
                   viewIn(now, *now.mainFrame(), "ButtonView");
        },
        seconds(60));
    ASSERT_TRUE(ui) << "OK put no button on the page\n" << program.lastSeen();
    {
        const Rect at = rectOf(*viewIn(*ui, *ui->mainFrame(), "ButtonView")->window);
        ASSERT_TRUE(clickInMain(at.centreX(), at.centreY(), "the wizard's button"));
    }
    // The same test as for Run in part 6, now for a wizard that came out of the file: the button
    // and gauge show that its layout was read, and the digit that the gauge is bound to live data
    // again.
    ui = program.waitFor(
        [&](const Ui& now) {
            const JsonValue* top = topTitled(now, "UserWizardDialog", "New Wizard");
            const std::optional<Found> gauge = top ? viewIn(now, *top, "NumberView") : std::nullopt;
            return gauge && showsNumber(*gauge->window) && holdsButtonView(now, *top);
        },
        seconds(60));
    ASSERT_TRUE(ui) << "the button did not run the imported wizard\n" << program.lastSeen();
    focusWindow(*topTitled(*ui, "UserWizardDialog", "New Wizard"));
    drawnScreenshot("wizard-12-run-by-button");
    ASSERT_TRUE(clickButton("UserWizardDialog", "New Wizard", "wxButton", "Cancel"));
    ASSERT_TRUE(program.waitFor(
        [&](const Ui& now) { return !topTitled(now, "UserWizardDialog", "New Wizard"); },
        seconds(30)))
        << "Cancel left the wizard open\n" << program.lastSeen();

    // ---- 10. the tab layout read back carries the wizard ----
    ASSERT_TRUE(chooseMenu({"Layout", "Working Layout", "Save Working Layout Now"}));
    ASSERT_TRUE(chooseMenu({"Layout", "Working Layout", "Revert to Last Working Layout"}));
    ui = program.waitFor(
        [](const Ui& now) {
            return now.shows("Are you sure you want to revert to the last working layout?");
        },
        seconds(30));
    ASSERT_TRUE(ui) << "Revert asked nothing\n" << program.lastSeen();
    {
        const std::optional<Found> yes = ui->find([](const JsonValue& w) {
            return (isType(w, "wxButton") || isType(w, "Button")) && textOf(w, "label") == "Yes";
        });
        ASSERT_TRUE(yes) << program.lastSeen();
        ASSERT_TRUE(clickOn(*yes, "the question's Yes"));
    }
    ui = program.waitFor(
        [&](const Ui& now) {
            // The old page also had a button, so the question must be gone before the button is
            // accepted as a sign that the layout has been read back.
            return !now.shows("Are you sure you want to revert to the last working layout?") &&
                   now.mainFrame() && viewIn(now, *now.mainFrame(), "ButtonView");
        },
        seconds(60));
    ASSERT_TRUE(ui) << "the reverted layout has no button\n" << program.lastSeen();
    drawnScreenshot("wizard-13-reverted");
    {
        const Rect at = rectOf(*viewIn(*ui, *ui->mainFrame(), "ButtonView")->window);
        ASSERT_TRUE(clickInMain(at.centreX(), at.centreY(), "the read-back button"));
    }
    ui = program.waitFor(
        [&](const Ui& now) {
            const JsonValue* top = topTitled(now, "UserWizardDialog", "New Wizard");
            const std::optional<Found> gauge = top ? viewIn(now, *top, "NumberView") : std::nullopt;
            return gauge && showsNumber(*gauge->window) && holdsButtonView(now, *top);
        },
        seconds(60));
    // The picture is taken before the result is checked, so a run that fails here still leaves an
    // image of what was on the screen.
    drawnScreenshot("wizard-14-read-back");
    ASSERT_TRUE(ui) << "the wizard read back with the layout did not run\n" << program.lastSeen();
    ASSERT_TRUE(clickButton("UserWizardDialog", "New Wizard", "wxButton", "Finish"));
    ASSERT_TRUE(program.waitFor(
        [&](const Ui& now) { return !topTitled(now, "UserWizardDialog", "New Wizard"); },
        seconds(30)))
        << "Finish left the wizard open\n" << program.lastSeen();
}

} // namespace
} // namespace userwalk
