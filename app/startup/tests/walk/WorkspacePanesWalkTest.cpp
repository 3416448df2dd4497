// The workspace's panes on the demo, with real input alone, after the
// connect through the safety warning:
//   1. the connection shows the Status pane with its messages;
//   2. View > Calibration Notes takes typed notes; File > Save As writes
//      them with the calibration, and File > Open Calibration... of that
//      file shows them again after they were typed over;
//   3. View > Calibration Checker opens the checker;
//   4. View > Other > Add Notes... puts a notes view on the page;
//   5. Layout > Layout Hierarchy... lists the windows, starting at the
//      focused one, and its Rename gives the notes view's window the name
//      typed in;
//   6. the page's "Select Tab Icon" opens the icon dialog, closed by its
//      Cancel.
// Each step leaves a screenshot.
//
// The checker on a definition with extended limits, offline: ECU >
// Installations..., "Install..." and an A2L file typed into the chooser,
// whose two values carry extended limits; File > New Calibration... on that
// definition, its values starting at raw 0 ("Initialize with default
// values" unticked); View > Calibration Checker lists the value that 0 puts
// below its extended lower limit, "No" on a red row with its limits, and
// hides the one inside its limits (valid rows are hidden from the start).
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <string>
#include <thread>

#include "app/startup/tests/walk/UserWalkFixture.h"

namespace userwalk {
namespace {

// Collects the regular files ending in exactly ".cal" at any depth below the folder. The test
// calls it before and after Save As and compares the two sets, so it needs no knowledge of where
// under the folder the file lands.
std::set<fs::path> calibrationFiles(const fs::path& folder)
{
    std::set<fs::path> files;
    std::error_code error;
    // Opening and stepping both report through `error` instead of throwing, and an error ends the
    // walk. A folder that does not exist therefore gives an empty set, as does one without
    // calibration files.
    for (auto it = fs::recursive_directory_iterator(folder, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error))
        if (it->is_regular_file() && it->path().extension() == ".cal")
            files.insert(it->path());
    return files;
}

// Helpers that read the calibration notes and work the calibration browser. The readers are static
// and take a snapshot of the program's windows, so they can run inside a wait. The acting ones
// return an AssertionResult whose failure text says which step went wrong and what was last seen.
class WorkspacePanesWalkTest : public UserWalkFixture
{
protected:
    // The notes panel's editor: the one text field inside the panel.
    static std::optional<Found> notesField(const Ui& ui, std::string_view type)
    {
        const std::optional<Found> pane = ui.findType(type);
        if (!pane)
            return std::nullopt;
        // The editor is told from other RichTextEdit windows by place, not by parent: its
        // rectangle must lie wholly inside the panel's. With a panel at x 100 and 300 wide, an
        // editor at x 110 may be up to 290 wide; at 291 it ends at 401, beyond the panel's edge at
        // 400, and is passed over.
        const Rect area = rectOf(*pane->window);
        for (const Found& f : ui.windows())
            if (isType(*f.window, "RichTextEdit")) {
                const Rect r = rectOf(*f.window);
                if (r.x >= area.x && r.y >= area.y && r.x + r.width <= area.x + area.width &&
                    r.y + r.height <= area.y + area.height)
                    return f;
            }
        return std::nullopt;
    }
    static std::string notesText(const Ui& ui)
    {
        const std::optional<Found> field = notesField(ui, "CalibrationNotesPanel");
        // The stand-by text equals none of the notes typed here, so a wait comparing notes goes on
        // while the panel is absent, and a failure message shows that the panel was missing rather
        // than empty.
        return field ? textOf(*field->window, "value") : std::string("<no notes panel>");
    }
    // Types into the calibration notes after selecting what they hold.
    AssertionResult typeNotes(const std::string& text)
    {
        // Looks once and does not wait, so the notes panel must already be showing when this is
        // called.
        const std::optional<Ui> ui = program.ask();
        const std::optional<Found> field =
            ui ? notesField(*ui, "CalibrationNotesPanel") : std::nullopt;
        if (!field)
            return AssertionFailure() << "no notes field\n" << program.lastSeen();
        if (AssertionResult clicked = clickOn(*field, "the calibration notes"); !clicked)
            return clicked;
        // The click gives the field the keyboard, and ctrl+a selects the old notes so that the
        // typing replaces them. Without it the new text would be added to the old and the exact
        // comparison below would fail.
        if (!program.input().key("ctrl+a") || !program.input().type(text))
            return AssertionFailure() << "typing failed";
        // Key presses reach the program some time after they are sent. Waiting for the whole text
        // keeps the next step, such as a save, from running on half-typed notes.
        if (!program.waitFor([&](const Ui& now) { return notesText(now) == text; }, seconds(30)))
            return AssertionFailure() << "the notes show \"" << notesText(*program.ask())
                                      << "\", not the typed \"" << text << "\"\n"
                                      << program.lastSeen();
        return AssertionSuccess();
    }
    // The calibration browser of Save As or Open: the name typed, then
    // its button.
    AssertionResult throughBrowser(const std::string& name, const char* button)
    {
        // Either kind of dialog ends the wait. If the toolkit's chooser comes up instead, the step
        // fails at once with its own message rather than after the full minute with "no file
        // dialog".
        const std::optional<Ui> ui = program.waitFor(
            [](const Ui& now) { return now.topOfType("CalBrowser") || !now.nativeWindows().empty(); },
            seconds(60));
        if (!ui)
            return AssertionFailure() << "no file dialog\n" << program.lastSeen();
        const JsonValue* browser = ui->topOfType("CalBrowser");
        if (!browser)
            return AssertionFailure() << "the toolkit's file chooser instead of the browser\n"
                                      << program.lastSeen();
        // Field and button are both looked up before anything is clicked, so a browser lacking
        // either is reported without having been changed. The button found here is the one clicked
        // at the end.
        const std::optional<Found> field = ui->findIn(*browser, "wxTextCtrl", "");
        const std::optional<Found> press = ui->findIn(*browser, "wxButton", button);
        if (!field || !press)
            return AssertionFailure() << "the browser has no name field or no " << button << "\n"
                                      << program.lastSeen();
        if (AssertionResult clicked = clickOn(*field, "the browser's name field"); !clicked)
            return clicked;
        if (!program.input().key("ctrl+a") || !program.input().type(name))
            return AssertionFailure() << "typing failed";
        // The button is pressed only once the field shows the complete name; pressed sooner, the
        // browser could act on part of it. The browser is looked up afresh in each snapshot, and
        // one that has vanished counts as not yet matching.
        if (!program.waitFor(
                [&](const Ui& now) {
                    const JsonValue* b = now.topOfType("CalBrowser");
                    const std::optional<Found> f =
                        b ? now.findIn(*b, "wxTextCtrl", "") : std::nullopt;
                    return f && textOf(*f->window, "value") == name;
                },
                seconds(20)))
            return AssertionFailure() << "the name field does not show " << name << "\n"
                                      << program.lastSeen();
        // Success means only that the button was clicked. Callers wait for the result themselves:
        // the file on disk, the browser closing or the notes changing.
        return clickOn(*press, std::string("the browser's ") + button);
    }
};

TEST_F(WorkspacePanesWalkTest, notesStatusHierarchyAndChecker)
{
    // ---- 1. The connection shows Status ----
    std::optional<Ui> ui = connect("panes-");
    ASSERT_TRUE(ui);
    // The pane alone is not enough, since it can appear before its messages do: the wait goes on
    // until a ModelGridAuto with at least one cell is there as well.
    ui = program.waitFor(
        [](const Ui& now) {
            const std::optional<Found> pane = now.findType("StatusPane");
            if (!pane)
                return false;
            for (const Found& f : now.windows())
                if (isType(*f.window, "ModelGridAuto") && !arrayOf(*f.window, "cells").empty())
                    return true;
            return false;
        },
        seconds(60));
    ASSERT_TRUE(ui) << "the connection showed no Status pane with messages\n" << program.lastSeen();
    screenshot("panes-1-status");

    // ---- 2. Calibration Notes through Save As and Open ----
    ASSERT_TRUE(chooseMenu({"View", "Calibration Notes"}));
    // The editor inside the panel is awaited, not just the panel, because typeNotes looks for it
    // only once.
    ui = program.waitFor([](const Ui& now) { return bool(notesField(now, "CalibrationNotesPanel")); },
                         seconds(60));
    ASSERT_TRUE(ui) << "View > Calibration Notes showed no notes\n" << program.lastSeen();
    ASSERT_TRUE(typeNotes("Walk notes: idle raised"));
    screenshot("panes-2-notes-typed");

    const fs::path documents = program.home() / "Documents";
    // Must be taken before Save As, since the saved file is recognised by its absence from this
    // set. It also means the name has to be new: writing over an existing file would add no path,
    // and the wait below would run out.
    const std::set<fs::path> before = calibrationFiles(documents);
    ASSERT_TRUE(chooseMenu({"File", "Save As..."}));
    ASSERT_TRUE(throughBrowser("panes-notes", "Save"));
    fs::path saved;
    // Polls about every 100 ms until a path turns up that was not there before. With a.cal before,
    // and a.cal and b.cal now, `saved` becomes b.cal.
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
    // A file on disk does not mean that the browser has gone. The notes behind it are clicked
    // next, so it has to be closed first.
    ASSERT_TRUE(program.waitFor([](const Ui& now) { return !now.topOfType("CalBrowser"); },
                                seconds(60)));

    // Typed over, then the saved file opened again: its notes come back.
    ASSERT_TRUE(typeNotes("typed over"));
    // The notes now read "typed over", which differs from what was saved, so the first text can
    // come back only by way of the file.
    ASSERT_TRUE(chooseMenu({"File", "Open Calibration..."}));
    ASSERT_TRUE(throughBrowser("panes-notes", "Open"));
    // The unsaved changes are asked about: they are not kept.
    ui = program.waitFor(
        [](const Ui& now) {
            // Opening may go two ways: the question about unsaved changes, or straight to the
            // saved notes. Accepting both keeps the wait from running out when no question is
            // asked.
            return now.shows("Save Calibration?") ||
                   (!now.topOfType("CalBrowser") && notesText(now) == "Walk notes: idle raised");
        },
        seconds(120));
    ASSERT_TRUE(ui) << program.lastSeen();
    if (ui->shows("Save Calibration?")) {
        screenshot("panes-2-save-question");
        // The type test keeps a TaskDialog window from being taken for the button, should the
        // dialog carry the same label.
        const std::optional<Found> discard = ui->find([](const JsonValue& w) {
            return textOf(w, "label") == "Discard" && !isType(w, "TaskDialog");
        });
        ASSERT_TRUE(discard) << "the save question has no Discard\n" << program.lastSeen();
        ASSERT_TRUE(clickOn(*discard, "the save question's Discard"));
    }
    // Serves both ways. After Discard it waits for the file to load; if no question came, the
    // condition already held and the wait ends at once.
    ui = program.waitFor(
        [](const Ui& now) {
            return !now.topOfType("CalBrowser") && notesText(now) == "Walk notes: idle raised";
        },
        seconds(120));
    // The streamed text is evaluated only when the assertion fails, so the program is asked again
    // just for the message and shows the notes as they are by then.
    ASSERT_TRUE(ui) << "the reopened calibration shows the notes \""
                    << notesText(*program.ask()) << "\"\n"
                    << program.lastSeen();
    screenshot("panes-2-notes-reopened");

    // ---- 3. The calibration checker ----
    ASSERT_TRUE(chooseMenu({"View", "Calibration Checker"}));
    ui = program.waitFor([](const Ui& now) { return bool(now.findType("ValidateCalPane")); },
                         seconds(60));
    ASSERT_TRUE(ui) << "View > Calibration Checker showed no checker\n" << program.lastSeen();
    // The wait above shows that the pane exists, not that it has finished drawing. The pause
    // affects only the screenshot; no check depends on it.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    screenshot("panes-3-checker");

    // ---- 4. Add Notes ----
    ASSERT_TRUE(chooseMenu({"View", "Other", "Add Notes..."}));
    // The new view's type is checked here; its window name, "Notes", is what the hierarchy step
    // looks for next.
    ui = program.waitFor([](const Ui& now) { return bool(now.findType("NotesView")); },
                         seconds(60));
    ASSERT_TRUE(ui) << "Add Notes put no notes view on the page\n" << program.lastSeen();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    screenshot("panes-4-notes-view");


    // ---- 5. The layout hierarchy ----
    ASSERT_TRUE(chooseMenu({"Layout", "Layout Hierarchy..."}));
    // Finds a hierarchy cell by its exact text, whatever row it is in, so it also serves for
    // "Ungrouped", "Jottings" and "Fuel". It gives null while the hierarchy is closed. The pointer
    // reaches into the snapshot passed in, so use it before `ui` is assigned again.
    const auto notesCell = [](const Ui& now, const std::string& text) -> const JsonValue* {
        const std::optional<Found> tree = now.findType("LayoutHierarchyPanel");
        if (!tree)
            return nullptr;
        for (const Found& f : now.windows())
            if (isType(*f.window, "TreeGridAuto"))
                for (const JsonValue& c : arrayOf(*f.window, "cells"))
                    if (textOf(c, "text") == text)
                        return &c;
        return nullptr;
    };
    // "Ungrouped" is the row from which the unfolding below starts, so its appearance shows that
    // the hierarchy has been filled and not merely opened.
    ui = program.waitFor([&](const Ui& now) { return notesCell(now, "Ungrouped") != nullptr; },
                         seconds(60));
    ASSERT_TRUE(ui) << "the hierarchy lists no tab group\n" << program.lastSeen();
    // Opened elsewhere: the group and its page unfolded as a user does,
    // each step seen before the next (the hierarchy may fill in again and
    // fold meanwhile: then from the start).
    const auto cellInRow = [](const Ui& now, int row) -> const JsonValue* {
        // Rows are told by number here, because the page's row is reached by its place below the
        // group. Only column 0 counts, so each row has one cell standing for it.
        for (const Found& f : now.windows())
            if (isType(*f.window, "TreeGridAuto"))
                for (const JsonValue& c : arrayOf(*f.window, "cells"))
                    if (int(numberOf(c, "row")) == row && numberOf(c, "column") == 0)
                        return &c;
        return nullptr;
    };
    // Skipped entirely when "Notes" already shows. Otherwise each pass starts from the group row
    // of the latest snapshot, with four passes at most; `ui` must hold a value at the end of every
    // pass, since this condition reads it.
    for (int attempt = 0; attempt < 4 && !notesCell(*ui, "Notes"); ++attempt) {
        const JsonValue* group = notesCell(*ui, "Ungrouped");
        ASSERT_NE(group, nullptr) << "the hierarchy lists no tab group\n" << program.lastSeen();
        // Copied as a plain number because select and unfold replace `ui`, and `group` belongs to
        // the snapshot they replace.
        const int groupRow = int(numberOf(*group, "row"));
        const std::optional<Found> panel = ui->findType("LayoutHierarchyPanel");
        ASSERT_TRUE(panel) << program.lastSeen();
        // The top-level window holding the panel, found by its rectangle and title, so that the
        // clicks go to the hierarchy and not to the workspace behind it.
        const Window tree = program.windowAt(rectOf(*panel->top), textOf(*panel->top, "title"));
        // One row, clicked until it is the selected one.
        const auto select = [&](const JsonValue& cell, const std::string& what) {
            const Rect place = rectOf(cell);
            if (!clickAt(place.x + place.width / 2, place.centreY(), tree, what))
                return false;
            // Read before the wait below, which assigns `ui` and so gives up the snapshot that
            // `cell` lies in. The place above is copied first for the same reason.
            const int row = int(numberOf(cell, "row"));
            // Selection is confirmed in the grid, since the Right key that follows acts on the
            // selected row. If this times out, `ui` is left empty.
            ui = program.waitFor(
                [&](const Ui& now) {
                    const JsonValue* c = cellInRow(now, row);
                    return c && flagOf(*c, "selected");
                },
                seconds(10));
            return bool(ui);
        };
        // Right on a selected row, until the row below it shows.
        const auto unfold = [&](int row) {
            if (!program.input().key("Right"))
                return false;
            // With the group in row 0, a first Right should bring the page into row 1, and a Right
            // on the page should bring its windows from row 2 on. "Notes" showing anywhere is
            // enough as well.
            ui = program.waitFor(
                [&](const Ui& now) { return cellInRow(now, row + 1) != nullptr || notesCell(now, "Notes"); },
                seconds(10));
            return bool(ui);
        };
        if (!select(*group, "the hierarchy's \"Ungrouped\"") || !unfold(groupRow)) {
            // A failed step has left `ui` without a value, so a new snapshot is fetched before the
            // loop condition reads it and the next pass begins at the group again.
            ui = program.ask();
            ASSERT_TRUE(ui);
            continue;
        }
        // The page was still unfolded from before, so opening the group was enough and the page
        // needs no click.
        if (notesCell(*ui, "Notes"))
            break;
        // The page is taken to be the row right below the group, whatever its name. The row may be
        // gone again if the hierarchy has folded, hence the null check.
        const JsonValue* page = cellInRow(*ui, groupRow + 1);
        if (!page || !select(*page, "the group's page") || !unfold(groupRow + 1)) {
            ui = program.ask();
            ASSERT_TRUE(ui);
            continue;
        }
    }
    // All ways out of the loop meet here. After success this passes at once; after four failed
    // passes it allows one last minute and then reports the missing row.
    ui = program.waitFor([&](const Ui& now) { return notesCell(now, "Notes") != nullptr; },
                         seconds(60));
    ASSERT_TRUE(ui) << "the hierarchy lists no \"Notes\" window\n" << program.lastSeen();
    screenshot("panes-5-hierarchy");
    {
        const Rect cell = rectOf(*notesCell(*ui, "Notes"));
        // The hierarchy floats in a window of its own.
        const std::optional<Found> panel = ui->findType("LayoutHierarchyPanel");
        ASSERT_TRUE(panel) << program.lastSeen();
        // Looked up again because the handle used for unfolding existed only within a pass of the
        // loop.
        const Window tree = program.windowAt(rectOf(*panel->top), textOf(*panel->top, "title"));
        // The right click selects the row and opens its menu.
        ASSERT_TRUE(clickAt(cell.centreX(), cell.centreY(), tree, "the hierarchy's \"Notes\"", 3));
        // The hierarchy's "Rename" (F2): the node's window.
        Rect item;
        // Exactly one enabled "Rename" must show. None means the menu is not open yet, and two
        // would leave it unclear which to click, so both go on waiting. `item` is filled in by the
        // same look that ends the wait, so it holds the place of the entry accepted.
        ASSERT_TRUE(program.waitFor(
            [&](const Ui& now) {
                int found = 0;
                for (const JsonValue& menu : now.menus())
                    for (const JsonValue& entry : arrayOf(menu, "items"))
                        if (textOf(entry, "text") == "Rename" && flagOf(entry, "enabled")) {
                            item = rectOf(entry);
                            ++found;
                        }
                return found == 1;
            },
            seconds(30)))
            << "the hierarchy's menu has no \"Rename\"\n"
            << program.lastSeen();
        // Moves without clicking, so that the screenshot shows the open menu with the pointer on
        // the entry.
        program.input().moveTo(item.centreX(), item.centreY());
        screenshot("panes-5-menu");
        // The menu is not part of the hierarchy's window, so the click is addressed to whatever
        // window is topmost at that point instead of to `tree`.
        ASSERT_TRUE(clickAt(item.centreX(), item.centreY(),
                            program.topWindowAt(item.centreX(), item.centreY()),
                            "the hierarchy's Rename", 1, false));
        // The name's editor opens in the hierarchy's window, which keeps the
        // keyboard; the hand leaves the grid while typing.
        program.focus(tree);
        // Parks the pointer near the screen's lower left corner: on a display 1080 pixels high, at
        // 5, 1075.
        program.input().moveTo(5, DisplayHeight(program.display(), 0) - 5);
    }
    // The name's editor opens on the row, holding the window's name.
    ui = program.waitFor(
        [](const Ui& now) {
            // The search starts at the panel's top window, so a TextEdit in the main window or
            // another dialog does not count as the name's editor.
            const std::optional<Found> tree = now.findType("LayoutHierarchyPanel");
            return tree && now.findIn(*tree->top, "TextEdit", "").has_value();
        },
        seconds(30));
    ASSERT_TRUE(ui) << "Rename opened no name editor in the hierarchy\n" << program.lastSeen();
    {
        const std::optional<Found> tree = ui->findType("LayoutHierarchyPanel");
        const std::optional<Found> editor = ui->findIn(*tree->top, "TextEdit", "");
        // The old name in the editor shows that Rename hit the intended row. Being an EXPECT, a
        // mismatch is recorded but the walk goes on to the renaming.
        EXPECT_EQ(textOf(*editor->window, "value"), "Notes");
    }
    screenshot("panes-5-editing");
    // A new name and Return: the row and the page's window take it.
    ASSERT_TRUE(program.input().key("ctrl+a"));
    ASSERT_TRUE(program.input().type("Jottings"));
    ASSERT_TRUE(program.input().key("Return"));
    ui = program.waitFor([&](const Ui& now) { return notesCell(now, "Jottings") != nullptr; },
                         seconds(30));
    ASSERT_TRUE(ui) << "the typed name did not reach the hierarchy's row\n" << program.lastSeen();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    screenshot("panes-5-renamed");
    // The row's text shows only that the hierarchy took the name. This second wait looks at the
    // view on the page, which has to report the name as its own title.
    ui = program.waitFor(
        [](const Ui& now) {
            for (const Found& f : now.windows())
                if (isType(*f.window, "NotesView") && textOf(*f.window, "viewTitle") == "Jottings")
                    return true;
            return false;
        },
        seconds(30));
    // Lists the titles of all the notes views still there, which tells a view that kept its old
    // name from one that has gone. FAIL ends the test here, so the code below can rely on `ui`.
    if (!ui) {
        std::string titles;
        if (const std::optional<Ui> seen = program.ask())
            for (const Found& f : seen->windows())
                if (isType(*f.window, "NotesView"))
                    titles += " \"" + textOf(*f.window, "viewTitle") + "\"";
        FAIL() << "the notes pad does not take the new name:" << titles;
    }

    // ---- 6. The hierarchy's "Select Tab Icon" on the page's row ----
    {
        // Read from the snapshot that ended the last wait, without waiting again: the page's row
        // had to be visible for its windows to be unfolded and renamed.
        const JsonValue* page = notesCell(*ui, "Fuel");
        ASSERT_TRUE(page) << "the hierarchy lists no \"Fuel\" page\n" << program.lastSeen();
        const Rect cell = rectOf(*page);
        const std::optional<Found> panel = ui->findType("LayoutHierarchyPanel");
        const Window tree = program.windowAt(rectOf(*panel->top), textOf(*panel->top, "title"));
        ASSERT_TRUE(clickAt(cell.centreX(), cell.centreY(), tree, "the hierarchy's \"Fuel\"", 3));
        Rect item;
        // The entry has to be enabled: one that is listed but greyed out keeps the wait going
        // until it fails. The first match is taken, and its place is stored for the click.
        ASSERT_TRUE(program.waitFor(
            [&](const Ui& now) {
                for (const JsonValue& menu : now.menus())
                    for (const JsonValue& entry : arrayOf(menu, "items"))
                        if (textOf(entry, "text") == "Select Tab Icon" && flagOf(entry, "enabled")) {
                            item = rectOf(entry);
                            return true;
                        }
                return false;
            },
            seconds(30)))
            << "the page's menu has no enabled \"Select Tab Icon\"\n"
            << program.lastSeen();
        program.input().moveTo(item.centreX(), item.centreY());
        screenshot("panes-6-icon-menu");
        ASSERT_TRUE(clickAt(item.centreX(), item.centreY(),
                            program.topWindowAt(item.centreX(), item.centreY()),
                            "the hierarchy's Select Tab Icon", 1, false));
    }
    ui = waitForWindow("IconDialog", seconds(60));
    ASSERT_TRUE(ui) << "Select Tab Icon opened no icon dialog\n" << program.lastSeen();
    // Leaves the dialog time to draw its contents before the screenshot; the checks do not need
    // it.
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    screenshot("panes-6-icon-dialog");
    {
        // The button is looked up inside the icon dialog, so a "Cancel" in some other window
        // cannot be taken for it.
        const std::optional<Found> cancel = ui->findIn(*ui->topOfType("IconDialog"), "Button", "Cancel");
        ASSERT_TRUE(cancel) << "the icon dialog has no Cancel\n" << program.lastSeen();
        ASSERT_TRUE(clickOn(*cancel, "the icon dialog's Cancel"));
    }
    ASSERT_TRUE(program.waitFor([](const Ui& now) { return !now.topOfType("IconDialog"); },
                                seconds(30)))
        << "the icon dialog stayed open\n" << program.lastSeen();
}

// Two calibration values with extended limits: "idle_target" (600 to 1200)
// lies below its lower limit at raw 0, "fan_delay" (0 to 250) inside.
const char* const kLimitedA2l = R"(ASAP2_VERSION 1 71
/begin PROJECT checker ""
  /begin MODULE limits ""
    /begin MOD_COMMON "" BYTE_ORDER MSB_LAST /end MOD_COMMON
    /begin MOD_PAR ""
      /begin MEMORY_SEGMENT cal "" DATA FLASH INTERN 0x4000 0x100 -1 -1 -1 -1 -1
      /end MEMORY_SEGMENT
    /end MOD_PAR
    /begin RECORD_LAYOUT rw FNC_VALUES 1 UWORD ROW_DIR DIRECT /end RECORD_LAYOUT
    /begin CHARACTERISTIC idle_target "Idle target" VALUE 0x4000 rw 0 NO_COMPU_METHOD 700 1100
      EXTENDED_LIMITS 600 1200
    /end CHARACTERISTIC
    /begin CHARACTERISTIC fan_delay "Fan delay" VALUE 0x4002 rw 0 NO_COMPU_METHOD 0 100
      EXTENDED_LIMITS 0 250
    /end CHARACTERISTIC
  /end MODULE
/end PROJECT
)";

// Adds grid readers and a button clicker to the fixture above. The readers work on one snapshot
// and give an empty result when their window is absent, so they serve both as conditions of a wait
// and as text in failure messages.
class CheckerLimitsWalkTest : public WorkspacePanesWalkTest
{
protected:
    // The rows the checker's grid shows: each its cells' texts, "|"
    // between them, in the order shown.
    static std::vector<std::string> checkerRows(const Ui& ui)
    {
        std::vector<std::string> rows;
        const std::optional<Found> pane = ui.findType("ValidateCalPane");
        if (!pane)
            return rows;
        const Rect area = rectOf(*pane->window);
        for (const Found& f : ui.windows()) {
            if (!isType(*f.window, "ModelGridAuto"))
                continue;
            const Rect r = rectOf(*f.window);
            if (r.x < area.x || r.y < area.y || r.x + r.width > area.x + area.width ||
                r.y + r.height > area.y + area.height)
                continue;
            // Ordered maps put the cells in row and column order, whatever order they are reported
            // in, which makes the rows comparable with a fixed list.
            std::map<int, std::map<int, std::string>> cells;
            // Keeps cells whose area is "values" and cells that name no area at all; those of any
            // other area are left out of the rows.
            for (const JsonValue& c : arrayOf(*f.window, "cells"))
                if (textOf(c, "area") == "values" || !memberOf(c, "area"))
                    cells[int(numberOf(c, "row"))][int(numberOf(c, "column"))] =
                        textOf(c, "text");
            for (const auto& [row, columns] : cells) {
                std::string line;
                // The bar depends on the column number, not on whether text came before it: column
                // 0 gets none. Columns 0 to 4 holding idle_target, Option, No, 600 and 1200 give
                // "idle_target|Option|No|600|1200".
                for (const auto& [column, text] : columns)
                    line += (column ? "|" : "") + text;
                rows.push_back(line);
            }
        }
        return rows;
    }
    // The place of the checker's cell showing `text`.
    static std::optional<Rect> checkerCell(const Ui& ui, const std::string& text)
    {
        const std::optional<Found> pane = ui.findType("ValidateCalPane");
        if (!pane)
            return std::nullopt;
        // Here the grid only has to share the pane's top window. Cells with an empty rectangle are
        // skipped, so a result always covers some area of the screen to read pixels from.
        for (const Found& f : ui.windows())
            if (isType(*f.window, "ModelGridAuto") && f.top == pane->top)
                for (const JsonValue& c : arrayOf(*f.window, "cells"))
                    if (textOf(c, "text") == text && !rectOf(c).empty())
                        return rectOf(c);
        return std::nullopt;
    }
    // The texts of every grid cell in the top window of the type, "|"
    // between the columns of a row.
    static std::vector<std::string> gridTexts(const Ui& ui, std::string_view topType)
    {
        std::vector<std::string> rows;
        const JsonValue* top = ui.topOfType(topType);
        if (!top)
            return rows;
        for (const Found& f : ui.windows()) {
            // Compares addresses, which works because `top` and the windows come from the same
            // snapshot. Grids without cells add no rows.
            if (f.top != top || arrayOf(*f.window, "cells").empty())
                continue;
            std::map<int, std::map<int, std::string>> cells;
            for (const JsonValue& c : arrayOf(*f.window, "cells"))
                cells[int(numberOf(c, "row"))][int(numberOf(c, "column"))] = textOf(c, "text");
            for (const auto& [row, columns] : cells) {
                // Each row begins with its grid's type and a colon, so rows of different grids in
                // one dialog can be told apart. The wait for the installed entry relies on that
                // colon.
                std::string line = textOf(*f.window, "type") + ":";
                for (const auto& [column, text] : columns)
                    line += (column ? "|" : "") + text;
                rows.push_back(line);
            }
        }
        return rows;
    }
    static std::string joined(const std::vector<std::string>& rows)
    {
        std::string out;
        for (const std::string& row : rows)
            out += "\n  " + row;
        return out;
    }
    AssertionResult clickButton(const std::string& label, std::string_view top = {})
    {
        // Takes a button only if it is enabled and has a visible area, so one that is greyed out
        // or not laid out is waited for rather than clicked in vain.
        const auto find = [&](const Ui& now) {
            return now.find([&](const JsonValue& w) {
                return isType(w, "Button") && textOf(w, "label") == label &&
                       flagOf(w, "enabled") && !rectOf(w).empty();
            });
        };
        // With `top` given, the button found must also sit in a window of that type; left empty,
        // any window will do.
        const std::optional<Ui> ui = program.waitFor(
            [&](const Ui& now) {
                const std::optional<Found> b = find(now);
                return b && (top.empty() || isType(*b->top, top));
            },
            seconds(60));
        if (!ui)
            return AssertionFailure() << "no enabled \"" << label << "\"\n" << program.lastSeen();
        // The same search on the same snapshot finds the same button, so the result is known to
        // hold a value.
        return clickOn(*find(*ui), "\"" + label + "\"");
    }
};

TEST_F(CheckerLimitsWalkTest, theCheckerListsTheValueBeyondItsExtendedLimits)
{
    // The file name matters: the wizard's version list is searched for "limits.a2l" further down,
    // so the two have to change together.
    const fs::path file = program.home() / "limits.a2l";
    korr::testing::writeFile(file.string(), kLimitedA2l);

    // ---- The definition installed ----
    ASSERT_TRUE(chooseMenu({"ECU", "Installations..."}));
    ASSERT_TRUE(clickButton("Install..."));
    std::optional<Ui> ui =
        program.waitFor([](const Ui& now) { return !now.nativeWindows().empty(); }, seconds(60));
    ASSERT_TRUE(ui) << "Install... showed no file chooser\n" << program.lastSeen();
    // The focus call is left out when no window is found at that place; the keys then go to
    // whichever window has the keyboard.
    if (const Window window = program.windowAt(rectOf(ui->nativeWindows().front())))
        program.focus(window);
    // Opens the chooser's location field, so the full path can be typed whatever folder the
    // chooser starts in.
    ASSERT_TRUE(program.input().key("ctrl+l"));
    ASSERT_TRUE(program.input().type(file.string()));
    ASSERT_TRUE(program.input().key("Return"));
    // A short wait, because running out is not a failure here: it only means that a second Return
    // is needed.
    ui = program.waitFor([](const Ui& now) { return now.nativeWindows().empty(); }, seconds(10));
    if (!ui) {
        // The chooser's completion took the first Return, as it takes a
        // user's: a second one opens the file.
        ASSERT_TRUE(program.input().key("Return"));
    }
    // Installed, the list of installations shows it.
    ui = program.waitFor(
        [](const Ui& now) {
            const std::vector<std::string> rows = gridTexts(now, "InstalledEcuDialog");
            // Done when no progress dialog is left and a row ends in ":limits", meaning the first
            // column reads exactly "limits" with no further columns. The length test comes first
            // because `size() - 7` is unsigned and would wrap round on a shorter row.
            return !now.topOfType("ProgressDialog") &&
                   std::any_of(rows.begin(), rows.end(), [](const std::string& row) {
                       return row.size() > 7 && row.compare(row.size() - 7, 7, ":limits") == 0;
                   });
        },
        seconds(60));
    ASSERT_TRUE(ui) << "the installation ended with no entry \"limits\":"
                    << joined(gridTexts(*program.ask(), "InstalledEcuDialog")) << "\n"
                    << program.lastSeen();
    screenshot("checker-1-installed");
    ASSERT_TRUE(clickButton("Close", "InstalledEcuDialog"));
    // The menu is used next, so the dialog has to be gone and not merely told to close.
    ASSERT_TRUE(program.waitFor([](const Ui& now) { return !now.topOfType("InstalledEcuDialog"); },
                                seconds(30)));

    // ---- A new calibration on it ----
    ASSERT_TRUE(chooseMenu({"File", "New Calibration..."}));
    ui = waitForWindow("NewCalWizard", seconds(60));
    ASSERT_TRUE(ui) << "New Calibration... showed no wizard\n" << program.lastSeen();
    focusWindow(*ui->topOfType("NewCalWizard"));
    {
        const auto unitCell = [](const Ui& now) -> std::optional<Rect> {
            const JsonValue* top = now.topOfType("NewCalWizard");
            for (const Found& f : now.windows())
                if (top && f.top == top)
                    for (const JsonValue& c : arrayOf(*f.window, "cells"))
                        if (textOf(c, "text") == "limits" && !rectOf(c).empty())
                            return rectOf(c);
            return std::nullopt;
        };
        // The wizard can open before its list is filled. This wait also guarantees that the lookup
        // below, made on the same snapshot, finds the cell.
        ui = program.waitFor([&](const Ui& now) { return unitCell(now).has_value(); },
                             seconds(30));
        ASSERT_TRUE(ui) << "the wizard lists no \"limits\"\n" << program.lastSeen();
        const Rect cell = *unitCell(*ui);
        const JsonValue& wizard = *ui->topOfType("NewCalWizard");
        ASSERT_TRUE(clickAt(cell.centreX(), cell.centreY(),
                            program.windowAt(rectOf(wizard), textOf(wizard, "title")),
                            "the wizard's \"limits\""));
    }
    // Its version, listed once the unit is chosen.
    {
        const auto versionCell = [](const Ui& now) -> std::optional<Rect> {
            const JsonValue* top = now.topOfType("NewCalWizard");
            for (const Found& f : now.windows())
                if (top && f.top == top)
                    for (const JsonValue& c : arrayOf(*f.window, "cells"))
                        if (textOf(c, "text") == "limits.a2l" && !rectOf(c).empty())
                            return rectOf(c);
            return std::nullopt;
        };
        // The version appearing also confirms that the click on the unit took effect; without that
        // check a missed click would show up only later, at "Next >".
        ui = program.waitFor([&](const Ui& now) { return versionCell(now).has_value(); },
                             seconds(30));
        ASSERT_TRUE(ui) << "choosing \"limits\" listed no version of it\n"
                        << joined(gridTexts(*program.ask(), "NewCalWizard")) << program.lastSeen();
        const Rect cell = *versionCell(*ui);
        const JsonValue& wizard = *ui->topOfType("NewCalWizard");
        ASSERT_TRUE(clickAt(cell.centreX(), cell.centreY(),
                            program.windowAt(rectOf(wizard), textOf(wizard, "title")),
                            "the version of \"limits\""));
    }
    ASSERT_TRUE(clickButton("Next >", "NewCalWizard"));
    ui = program.waitFor(
        [](const Ui& now) {
            // The box counts only once it has a visible area, which shows that the options page is
            // really up. The branch on `top` covers a wizard that is not there.
            const JsonValue* top = now.topOfType("NewCalWizard");
            const std::optional<Found> box =
                top ? now.findIn(*top, "CheckBox", "Initialize with default values") : std::nullopt;
            return box && !rectOf(*box->window).empty();
        },
        seconds(30));
    ASSERT_TRUE(ui) << "Next showed no options\n" << program.lastSeen();
    {
        const std::optional<Found> box = ui->findIn(*ui->topOfType("NewCalWizard"), "CheckBox",
                                                    "Initialize with default values");
        // A click toggles the box, so it is made only when the box is ticked; clicking an unticked
        // one would turn the defaults on.
        if (flagOf(*box->window, "checked"))
            ASSERT_TRUE(clickOn(*box, "\"Initialize with default values\""));
    }
    // Checks the state whether or not a click was needed. It has to hold before Finish, because
    // the calibration is made with the options as they stand then.
    ASSERT_TRUE(program.waitFor(
        [](const Ui& now) {
            const JsonValue* top = now.topOfType("NewCalWizard");
            const std::optional<Found> box =
                top ? now.findIn(*top, "CheckBox", "Initialize with default values") : std::nullopt;
            return box && !flagOf(*box->window, "checked");
        },
        seconds(20)))
        << program.lastSeen();
    screenshot("checker-2-new-calibration");
    ASSERT_TRUE(clickButton("Finish", "NewCalWizard"));
    ASSERT_TRUE(program.waitFor([](const Ui& now) { return !now.topOfType("NewCalWizard"); },
                                seconds(60)))
        << "Finish left the wizard open\n"
        << program.lastSeen();

    // ---- The checker: the value below its limit, red; the other hidden ----
    ASSERT_TRUE(chooseMenu({"View", "Calibration Checker"}));
    // The row as the screen shows it: its name cell mostly red.
    const auto redRow = [&](const Ui& now) {
        // The cell's text can be there before its colour is painted, so place and pixels are taken
        // anew on each try until both agree.
        const std::optional<Rect> cell = checkerCell(now, "idle_target");
        if (!cell)
            return false;
        const std::vector<std::uint8_t> rgb = screenPixels(program.display(), *cell);
        std::size_t red = 0;
        // Three bytes make a pixel, and it counts as red when its red exceeds both green and blue
        // by more than 60: (200, 80, 80) does, white does not. The sums are made as int, so 250 +
        // 60 does not wrap.
        for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
            red += rgb[i] > rgb[i + 1] + 60 && rgb[i] > rgb[i + 2] + 60;
        // Asks for more than half the pixels. For 100 pixels there are 300 bytes: 50 red ones give
        // 300, not enough, and 51 give 306. An empty capture never counts as red.
        return !rgb.empty() && red * 3 * 2 > rgb.size();
    };
    ui = program.waitFor(redRow, seconds(60));
    ASSERT_TRUE(ui) << "the checker shows no red \"idle_target\" row:"
                    << joined(checkerRows(*program.ask())) << "\n"
                    << program.lastSeen();
    // The whole list is compared, so one row too many fails as well. Raw 0 is below both 600 and
    // the ordinary lower limit 700; that the row shows 600 and 1200 proves that the extended pair
    // is listed. A mismatch is recorded, and the screenshot is still taken.
    EXPECT_EQ(checkerRows(*ui), std::vector<std::string>{"idle_target|Option|No|600|1200"})
        << "\"fan_delay\" lies inside its limits: hidden";
    screenshot("checker-3-invalid");
}

} // namespace
} // namespace userwalk
