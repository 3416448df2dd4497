// The pinout view and the aspect selector on the demo, with real input alone
// (txv4 after the demo's set-up, in a fresh home folder):
//   1. Connect through the safety warning; a new tab "Aspects".
//   2. View > Other > Add Pinout View...: the demo's definition brings no
//      pinout, so the view shows "No pinout information available".
//   3. View > Other > Add Aspect Selector; its context menu's "Edit
//      Items...": the items dialog. "Requirements...", Add, "Idle Target"
//      picked, Ok; Add, "Rev Limit", Ok; OK.
//   4. The items dialog's Add: "Enter Name" answered "Base", the preview's
//      OK: the entry "Base" holds the current values and the selector shows
//      it.
//   5. An option editor on "Idle Target": 950 typed and Return; the
//      simulator holds 950 and the selector shows no entry.
//   6. "Base" chosen in the selector's drop-down: the simulator holds 900
//      again and the selector shows "Base".
//   7. ECU > ECU Definition Extensions... imports a ".korredx" with a
//      connector of two pins: the pinout view shows its table and drawing.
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

// The demo unit's "Idle Target": a 16-bit value of scale 1, 900 at first.
constexpr std::uint32_t kIdleTarget = 0x4320;

// Works in rounds: an action through real input, then a wait until a fresh Ui meets a condition,
// then a look at that Ui. The static helpers only read the Ui they are given, so they can be
// polled inside a wait. The others act on the running program and hand back an AssertionResult
// that the test checks. Positions are read again from the newest Ui before a click, since windows
// come and go between the steps.
class AspectPinoutWalkTest : public UserWalkFixture
{
protected:
    // Joins the two bytes low byte first: 900 is 0x0384, so the bytes are 0x84 and 0x03, giving
    // 132 + 3 * 256 = 900. An answer of another length gives -1, which no 16-bit value can equal,
    // so a failed read never passes for a real one.
    static int idleTarget(const Ui& ui)
    {
        const std::vector<std::uint8_t> bytes = ui.ecuBytes(kIdleTarget, 2);
        return bytes.size() == 2 ? bytes[0] | bytes[1] << 8 : -1;
    }
    static std::optional<Found> selector(const Ui& ui) { return ui.findType("AspectSelectorView"); }
    // Gives -2 when there is no selector at all. That keeps a vanished view apart from -1, which
    // step 5 waits for as "no entry shown"; 0 is the first entry.
    static int selection(const Ui& ui)
    {
        const std::optional<Found> shown = selector(ui);
        return shown ? int(numberOf(*shown->window, "selection")) : -2;
    }
    // No picker and no such row both give an empty result, so a wait can poll this while the
    // dialog is still opening or filtering. The cell's text must equal `text` in full; a row that
    // merely contains it does not count.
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
    // A button of the dialog on top of that type.
    std::optional<Found> button(const Ui& ui, std::string_view dialog, const std::string& label)
    {
        const JsonValue* top = ui.topOfType(dialog);
        if (!top)
            return std::nullopt;
        // Both type names are tried, "Button" first, so a caller needs to know only the dialog and
        // the label, not which kind of button the dialog uses.
        for (std::string_view type : {"Button", "wxButton"})
            if (std::optional<Found> found = ui.findIn(*top, type, label))
                return found;
        return std::nullopt;
    }
    AssertionResult clickButton(std::string_view dialog, const std::string& label)
    {
        // A button that is there but disabled keeps the wait going, as a click on it would do
        // nothing. The click below looks the button up again in the Ui that ended the wait, so it
        // relies on that Ui still showing it.
        const std::optional<Ui> ui = program.waitFor(
            [&](const Ui& now) {
                const std::optional<Found> b = button(now, dialog, label);
                return b && flagOf(*b->window, "enabled");
            },
            seconds(60));
        if (!ui)
            return AssertionFailure() << std::string(dialog) << " shows no \"" << label << "\"\n"
                                      << program.lastSeen();
        return clickOn(*button(*ui, dialog, label), std::string(dialog) + "'s " + label);
    }
    // Picks the object in the picker titled `title` and clicks its Ok.
    AssertionResult pick(const std::string& title, const std::string& object)
    {
        std::optional<Ui> ui = waitForWindow("VdfObjectSelectDialog", seconds(60));
        if (!ui)
            return AssertionFailure() << "no picker showed\n" << program.lastSeen();
        // The demo's objects fill more than the list shows: the picker's
        // filter (which has the focus) narrows them down.
        focusWindow(*ui->topOfType("VdfObjectSelectDialog"));
        if (!program.input().type(object))
            return AssertionFailure() << "typing into the picker's filter failed";
        // The row alone is not enough: the click below also needs the picker's native window,
        // which is looked up by place and title, so the wait lasts until that lookup gives
        // something other than 0.
        ui = program.waitFor(
            [&](const Ui& now) {
                const JsonValue* top = now.topOfType("VdfObjectSelectDialog");
                return top && pickerRow(now, object) &&
                       program.windowAt(rectOf(*top), textOf(*top, "title")) != 0;
            },
            seconds(60));
        if (!ui)
            return AssertionFailure() << "the picker offers no \"" << object << "\"\n"
                                      << program.lastSeen();
        // This refers into `ui`, so `ui` must not be assigned again before the last use of
        // `picker`.
        const JsonValue& picker = *ui->topOfType("VdfObjectSelectDialog");
        // A wrong title is recorded as a failure but the walk goes on. An ASSERT could not stand
        // here, because it returns without a value and this method has to return a result.
        EXPECT_EQ(textOf(picker, "title"), title);
        focusWindow(picker);
        const Rect place = *pickerRow(*ui, object);
        if (AssertionResult clicked =
                clickAt(place.centreX(), place.centreY(),
                        program.windowAt(rectOf(picker), textOf(picker, "title")),
                        "the row \"" + object + "\"");
            !clicked)
            return clicked;
        // Returns once Ok is clicked, without waiting for the picker to close. A caller that opens
        // another picker has to wait for that itself.
        return clickButton("VdfObjectSelectDialog", "Ok");
    }
};

// One long test, because each step needs the state the one before it left: the entry of step 4 is
// what step 6 restores, and the view of step 2 is what step 7 fills. ASSERT guards what later
// steps depend on; EXPECT covers titles and texts whose failure need not end the walk.
TEST_F(AspectPinoutWalkTest, thePinoutShowsItsNoticeAndTheSelectorFollowsAndRestoresValues)
{
    std::optional<Ui> ui = connect("aspect-");
    ASSERT_TRUE(ui);
    // Step 6 compares with the literal 900, so the walk has to start from that value for "Base" to
    // store it.
    ASSERT_EQ(idleTarget(*ui), 900);

    // ---- 1. A tab of its own ----
    ASSERT_TRUE(chooseMenu({"Layout", "New Tab..."}));
    ui = waitForWindow("NewTabDialog", seconds(60));
    ASSERT_TRUE(ui) << "New Tab... showed no dialog\n" << program.lastSeen();
    focusWindow(*ui->topOfType("NewTabDialog"));
    // Selects whatever name the field already holds, so that the typed one replaces it.
    ASSERT_TRUE(program.input().key("ctrl+a"));
    ASSERT_TRUE(program.input().type("Aspects"));
    ASSERT_TRUE(clickButton("NewTabDialog", "OK"));
    // The dialog closing does not prove that the page changed. The empty new tab has no MetaGrid2,
    // so the wait also asks that the grid of the former page is gone.
    ui = program.waitFor(
        [](const Ui& now) { return !now.topOfType("NewTabDialog") && !now.findType("MetaGrid2"); },
        seconds(60));
    ASSERT_TRUE(ui) << "the new tab is not shown\n" << program.lastSeen();

    // ---- 2. The pinout view ----
    ASSERT_TRUE(chooseMenu({"View", "Other", "Add Pinout View..."}));
    ui = program.waitFor([](const Ui& now) { return bool(now.findType("PinoutView")); },
                         seconds(60));
    ASSERT_TRUE(ui) << "Add Pinout View... showed no pinout view\n" << program.lastSeen();
    // The same flag must turn true in step 7, so this also proves that the later pinout comes from
    // the import.
    EXPECT_FALSE(flagOf(*ui->findType("PinoutView")->window, "pinout"));
    EXPECT_TRUE(ui->shows("No pinout information available")) << program.lastSeen();
    screenshot("aspect-2-pinout-notice");

    // ---- 3. The selector and its requirements ----
    ASSERT_TRUE(chooseMenu({"View", "Other", "Add Aspect Selector"}));
    ui = program.waitFor([](const Ui& now) { return bool(selector(now)); }, seconds(60));
    ASSERT_TRUE(ui) << "Add Aspect Selector showed no selector\n" << program.lastSeen();
    {
        const Rect place = rectOf(*selector(*ui)->window);
        ASSERT_TRUE(chooseFromContextMenu(place.centreX(), place.centreY(), {"Edit Items..."},
                                          "aspect-3-menu"));
    }
    ui = waitForWindow("AspectSelectorItemDialog", seconds(60));
    ASSERT_TRUE(ui) << "Edit Items... showed no dialog\n" << program.lastSeen();
    EXPECT_EQ(textOf(*ui->topOfType("AspectSelectorItemDialog"), "title"), "Aspect Selector Items");
    focusWindow(*ui->topOfType("AspectSelectorItemDialog"));
    screenshot("aspect-3-items");
    ASSERT_TRUE(clickButton("AspectSelectorItemDialog", "Requirements..."));
    ui = waitForWindow("AspectSelectorRequirementsDialog", seconds(60));
    ASSERT_TRUE(ui) << "Requirements... showed no dialog\n" << program.lastSeen();
    focusWindow(*ui->topOfType("AspectSelectorRequirementsDialog"));
    for (const char* object : {"Idle Target", "Rev Limit"}) {
        ASSERT_TRUE(clickButton("AspectSelectorRequirementsDialog", "Add"));
        ASSERT_TRUE(pick("Add Objects...", object));
        // Without this wait the next round could take the closing picker for the new one, since
        // pick() knows it only by its type, and type into a window about to vanish.
        ASSERT_TRUE(program.waitFor(
            [](const Ui& now) { return !now.topOfType("VdfObjectSelectDialog"); }, seconds(60)));
    }
    ui = program.waitFor(
        [](const Ui& now) {
            const JsonValue* top = now.topOfType("AspectSelectorRequirementsDialog");
            if (!top)
                return false;
            for (const Found& f :
                 now.findAll([](const JsonValue& w) { return memberOf(w, "cells"); }))
                if (f.top == top)
                    return arrayOf(*f.window, "cells").size() >= 2;
            return false;
        },
        seconds(60));
    ASSERT_TRUE(ui) << "the requirements list did not take both objects\n" << program.lastSeen();
    screenshot("aspect-3-requirements");
    ASSERT_TRUE(clickButton("AspectSelectorRequirementsDialog", "Ok"));
    // The items dialog has stayed open beneath this one and is used next, so the upper dialog must
    // be gone before its "Add" is clicked.
    ASSERT_TRUE(program.waitFor(
        [](const Ui& now) { return !now.topOfType("AspectSelectorRequirementsDialog"); },
        seconds(60)));

    // ---- 4. An entry from the current values ----
    ASSERT_TRUE(clickButton("AspectSelectorItemDialog", "Add"));
    ui = program.waitFor(
        [](const Ui& now) {
            // The prompt is found by its text instead of its window type. Leaving out windows with
            // a "value" keeps to the caption, and the caption's top-level window then leads to the
            // text field beside it.
            const std::optional<Found> prompt = now.find([](const JsonValue& w) {
                return textOf(w, "label") == "Enter Name" && !memberOf(w, "value");
            });
            return prompt && now.findIn(*prompt->top, "TextEdit", "");
        },
        seconds(60));
    ASSERT_TRUE(ui) << "Add asked for no name\n" << program.lastSeen();
    {
        // Looked up a second time because the match inside the wait belonged to the Ui passed to
        // that lambda, not to the one kept here.
        const std::optional<Found> prompt = ui->find([](const JsonValue& w) {
            return textOf(w, "label") == "Enter Name" && !memberOf(w, "value");
        });
        const std::optional<Found> field = ui->findIn(*prompt->top, "TextEdit", "");
        ASSERT_TRUE(clickOn(*field, "the name prompt's field"));
        ASSERT_TRUE(program.input().type("Base"));
        screenshot("aspect-4-name");
        ASSERT_TRUE(program.input().key("Return"));
    }
    ui = waitForWindow("AspectPreviewDialog", seconds(60));
    ASSERT_TRUE(ui) << "the name showed no preview\n" << program.lastSeen();
    focusWindow(*ui->topOfType("AspectPreviewDialog"));
    EXPECT_EQ(textOf(*ui->topOfType("AspectPreviewDialog"), "title"), "Aspect Preview");
    EXPECT_TRUE(ui->shows("Confirm Aspect Contents"));
    screenshot("aspect-4-preview");
    ASSERT_TRUE(clickButton("AspectPreviewDialog", "Ok"));
    // The new entry becomes the selected one while the items dialog is still open; index 0 is
    // right because the list was empty before.
    ui = program.waitFor([](const Ui& now) { return selection(now) == 0; }, seconds(60));
    ASSERT_TRUE(ui) << "the entry from the current values is not shown\n" << program.lastSeen();
    EXPECT_EQ(textOf(*selector(*ui)->window, "value"), "Base");
    screenshot("aspect-4-entry");
    ASSERT_TRUE(clickButton("AspectSelectorItemDialog", "Ok"));
    ASSERT_TRUE(program.waitFor(
        [](const Ui& now) { return !now.topOfType("AspectSelectorItemDialog"); }, seconds(60)));

    // ---- 5. An edit of "Idle Target" ----
    ASSERT_TRUE(chooseMenu({"View", "Other", "Add Option Editor..."}));
    ASSERT_TRUE(pick("Select Object", "Idle Target"));
    ui = program.waitFor(
        [](const Ui& now) {
            const std::optional<Found> editor = now.findType("OptionEditorView");
            return editor && now.findAll([&](const JsonValue& w) {
                                    return memberOf(w, "value") && isType(w, "TextEdit");
                                }).size() > 0;
        },
        seconds(60));
    ASSERT_TRUE(ui) << "no editor of \"Idle Target\"\n" << program.lastSeen();
    {
        const std::vector<Found> fields =
            ui->findAll([](const JsonValue& w) { return isType(w, "TextEdit"); });
        // The field is told from other text fields by place: its top left corner must lie inside
        // the editor. The left and top edges count, the right and bottom ones do not: with x 100
        // and width 200, a field at 299 is in and one at 300 is out. If several fit, the last one
        // wins. The pointer leads into `fields`, which must outlive it.
        const Found* inEditor = nullptr;
        const std::optional<Found> editor = ui->findType("OptionEditorView");
        const Rect area = rectOf(*editor->window);
        for (const Found& f : fields) {
            const Rect r = rectOf(*f.window);
            if (r.x >= area.x && r.y >= area.y && r.x < area.x + area.width &&
                r.y < area.y + area.height)
                inEditor = &f;
        }
        ASSERT_NE(inEditor, nullptr) << program.lastSeen();
        ASSERT_TRUE(clickOn(*inEditor, "the editor of \"Idle Target\""));
        ASSERT_TRUE(program.input().key("ctrl+a"));
        ASSERT_TRUE(program.input().type("950"));
        ASSERT_TRUE(program.input().key("Return"));
    }
    // Both conditions must hold in the same Ui: the simulator has taken 950, and the selector has
    // noticed that the values no longer match "Base", which still stores 900.
    ui = program.waitFor(
        [](const Ui& now) { return idleTarget(now) == 950 && selection(now) == -1; }, seconds(60));
    ASSERT_TRUE(ui) << "the edit did not leave the entry\n" << program.lastSeen();
    screenshot("aspect-5-edited");

    // ---- 6. The entry chosen again ----
    {
        const JsonValue& view = *selector(*ui)->window;
        // Falls back to the whole view if it has no ModelComboBox child, so there is a rectangle
        // to click either way.
        const JsonValue* combo = &view;
        for (const JsonValue& child : arrayOf(view, "children"))
            if (isType(child, "ModelComboBox"))
                combo = &child;
        // The first click lands 8 pixels inside the right edge: with x 200 and width 150, at 342.
        // The second lands 10 pixels below the bottom edge, where the first row of the open list
        // lies; "Base" is the only entry, so it is that row.
        const Rect place = rectOf(*combo);
        // The drop-down's button at its right end opens the list below it;
        // a click on the first row chooses it.
        ASSERT_TRUE(clickInMain(place.x + place.width - 8, place.centreY(), "the selector"));
        // A fixed pause, as no condition is polled for the open list. Without it the next click
        // could come before there is a row to hit.
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        screenshot("aspect-6-list");
        program.input().click(place.x + 20, place.y + place.height + 10, 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        screenshot("aspect-6-clicked");
    }
    // The selection alone would only show that the list reacted; the value 900 shows that the
    // entry was written back to the simulator.
    ui = program.waitFor(
        [](const Ui& now) { return idleTarget(now) == 900 && selection(now) == 0; }, seconds(60));
    if (!ui) {
        screenshot("aspect-6-failed");
        // `ui` is empty here, so a condition that accepts the first answer fetches a current state
        // for the message, which then tells whether the value or the selection is off. The -3
        // means no answer came, as selection() itself uses -1 and -2.
        const std::optional<Ui> last = program.waitFor([](const Ui&) { return true; }, seconds(5));
        ASSERT_TRUE(false) << "choosing \"Base\" did not restore its values: idle "
                           << (last ? idleTarget(*last) : -1) << ", selection "
                           << (last ? selection(*last) : -3) << "\n"
                           << program.lastSeen();
    }
    screenshot("aspect-6-restored");

    // ---- 7. A pinout extension imported ----
    const fs::path folder = program.dataFolder() / "walk-pinout";
    std::filesystem::create_directories(folder);
    const fs::path file = folder / "pins.korredx";
    // Pin 1 spells out its size, shape and wire, while pin 2 gives only its id and position and
    // leaves size and shape to "default_pin". The two pins are the count the last wait checks.
    korr::testing::writeFile(
        file.string(),
        "{\"connectors\": {\"id\": \"J1\", \"pos\": [0, 0], \"size\": [100, 50],"
        " \"sections\": {\"id\": \"A\", \"pos\": [10, 10], \"pin_offset\": [0, 0],"
        " \"pins\": [{\"id\": \"1\", \"pos\": [0, 0], \"size\": [20, 20], \"shape\": \"rect\","
        " \"wire\": {\"colour\": \"#FF0000\"}}, {\"id\": \"2\", \"pos\": [60, 0]}],"
        " \"diagram\": {\"shape\": \"rect\", \"pos\": [-10, -10], \"size\": [100, 50],"
        " \"stroke_width\": 1}}}, \"default_pin\": {\"size\": [20, 20], \"shape\": \"rect\"}}");
    ASSERT_TRUE(importDefinitionExtension(file, "aspect-7-chooser"));
    ui = program.waitFor(
        [](const Ui& now) {
            // A missing "image" or "extensions" member just keeps the wait going. The search is
            // for "pins", from the file's name; the folder "walk-pinout" does not contain that
            // text, so it cannot cause a match by itself.
            const JsonValue* image = memberOf(now.root(), "image");
            const JsonValue* files = image ? memberOf(*image, "extensions") : nullptr;
            if (files)
                for (const JsonValue& name : files->elements())
                    if (name.isString() && name.string().find("pins") != std::string::npos)
                        return true;
            return false;
        },
        seconds(60));
    ASSERT_TRUE(ui) << "the calibration holds no imported pinout file\n" << program.lastSeen();
    screenshot("aspect-7-imported");
    // Waited for apart from the import, so a failure tells whether the file was not taken or the
    // view did not follow. The view is the one opened in step 2, which has to pick up the new
    // pinout without being opened again.
    ui = program.waitFor(
        [](const Ui& now) {
            const std::optional<Found> view = now.findType("PinoutView");
            return view && flagOf(*view->window, "pinout") &&
                   numberOf(*view->window, "pins") == 2;
        },
        seconds(60));
    ASSERT_TRUE(ui) << "the imported pinout shows in no table and drawing\n" << program.lastSeen();
    screenshot("aspect-7-pinout");
}

} // namespace
} // namespace userwalk
