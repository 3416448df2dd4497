// The user objects on the demo, with real input alone, after the connect
// through the safety warning:
//   1. View > User Objects > "Create User Log Map...": "LogMap 1" on the
//      fuel map; "Logged Value" typed as "Lambda"; Ok.
//   2. View > User Objects > "Create Function Object...": Ok takes
//      "Function 1".
//   3. View > User Objects > "Manage User Objects..." lists both; Edit on
//      "LogMap 1" opens "Edit Log Map"; "Function 1" renamed in place to
//      "Fuel Trim"; Delete on "LogMap 1", answered Yes, removes it.
//   4. View > View Explorer: the two maps and the table selected in "All",
//      "Open in New Tab" from the context menu: a new tab with three views.
// Each step leaves a screenshot in the test's output folder.
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/startup/tests/walk/UserWalkFixture.h"

namespace userwalk {
namespace {

// Drives the running program through menus, dialogs and the explorer, and judges each step by what
// the program then reports on screen. The fixture hands back a Ui, a snapshot of windows and
// cells; the static helpers search one for a cell, a window or the tab captions and return
// pointers into it or copied text. The click helpers turn a found item into real mouse input.
// After input the test waits for a new snapshot that shows the result before it goes on, so the
// steps depend on their order. The objects made first are the ones later edited, renamed and
// deleted.
class UserObjectsWalkTest : public UserWalkFixture
{
protected:
    // The row of the named property in the dialog's grid, its value cell.
    static const JsonValue* propertyValue(const Ui& ui, const JsonValue& top, const std::string& name)
    {
        // Property grids of other windows may be in the same snapshot, so the search goes through
        // them all and keeps those under this top. If the name is in none of them, the result is
        // null.
        for (const Found& grid :
             ui.findAll([](const JsonValue& w) { return isType(w, "PropertyGrid"); })) {
            // Compares addresses, not contents: the top passed in must come from this same Ui, or
            // no grid ever matches.
            if (grid.top != &top)
                continue;
            // Cells come as a flat list, so this takes two passes. The first finds the row whose
            // column 0 holds the name, the second returns column 1 of that row. With "Logged
            // Value" in column 0 of row 3, the result is the cell at row 3, column 1. While row
            // stays -1 the second pass matches nothing. If a name occurs twice, the last row wins.
            int row = -1;
            for (const JsonValue& cell : arrayOf(*grid.window, "cells"))
                if (numberOf(cell, "column") == 0 && textOf(cell, "text") == name)
                    row = int(numberOf(cell, "row"));
            for (const JsonValue& cell : arrayOf(*grid.window, "cells"))
                if (row >= 0 && numberOf(cell, "row") == row && numberOf(cell, "column") == 1)
                    return &cell;
        }
        return nullptr;
    }
    static std::string propertyText(const Ui& ui, const JsonValue& top, const std::string& name)
    {
        const JsonValue* cell = propertyValue(ui, top, name);
        // The marker keeps a missing row apart from an empty value: a check that "Logged Value" is
        // "" fails if the row is not there at all.
        return cell ? textOf(*cell, "text") : std::string("<no row>");
    }
    // The top window of the type with that title, or null.
    static const JsonValue* topTitled(const Ui& ui, std::string_view type, const std::string& title)
    {
        // Type and title are both needed, because creating and editing a log map use the same
        // dialog type and differ only in title.
        for (const JsonValue& top : ui.topWindows())
            if (isType(top, type) && textOf(top, "title") == title)
                return &top;
        return nullptr;
    }
    Window windowOf(const JsonValue& top)
    {
        // The lookup goes by rectangle and title, so the top should come from a snapshot taken
        // since the window last moved or changed its title.
        return program.windowAt(rectOf(top), textOf(top, "title"));
    }
    // A click on the top window's button with that label.
    AssertionResult clickButtonIn(std::string_view type, const std::string& title,
                                  const std::string& label)
    {
        // Asks for a fresh snapshot rather than taking one from the caller. No answer, no such
        // window and no such button all end in the same failure below, with the last seen state in
        // its message.
        const std::optional<Ui> ui = program.ask();
        const JsonValue* top = ui ? topTitled(*ui, type, title) : nullptr;
        const std::optional<Found> button = top ? ui->findIn(*top, "wxButton", label) : std::nullopt;
        if (!button)
            return AssertionFailure() << "\"" << title << "\" has no \"" << label << "\"\n"
                                      << program.lastSeen();
        return clickOn(*button, "\"" + title + "\"'s " + label);
    }
    // The manager's rows as it shows them.
    static std::vector<std::string> managerRows(const Ui& ui)
    {
        // Stays empty while the manager is not open, so a wait for a non-empty list also waits for
        // the dialog itself. The order is that of the grid's cells, and the callers compare the
        // whole list, so an extra or swapped row counts as a difference.
        std::vector<std::string> rows;
        const JsonValue* top = ui.topOfType("ManageUserObjectsDialog");
        if (!top)
            return rows;
        for (const Found& grid :
             ui.findAll([](const JsonValue& w) { return isType(w, "ModelGridAuto"); }))
            if (grid.top == top)
                for (const JsonValue& cell : arrayOf(*grid.window, "cells"))
                    rows.push_back(textOf(cell, "text"));
        return rows;
    }
    static const JsonValue* managerRow(const Ui& ui, const std::string& text)
    {
        const JsonValue* top = ui.topOfType("ManageUserObjectsDialog");
        if (!top)
            return nullptr;
        for (const Found& grid :
             ui.findAll([](const JsonValue& w) { return isType(w, "ModelGridAuto"); }))
            if (grid.top == top)
                for (const JsonValue& cell : arrayOf(*grid.window, "cells"))
                    if (textOf(cell, "text") == text)
                        return &cell;
        // The test dereferences the result directly, so call this only once the row is known to be
        // listed, as after a wait on managerRows.
        return nullptr;
    }
    static std::vector<std::string> tabCaptions(const Ui& ui)
    {
        std::vector<std::string> captions;
        for (const Found& f :
             ui.findAll([](const JsonValue& w) { return isType(w, "TabControl"); }))
            if (f.top == ui.mainFrame() && !arrayOf(*f.window, "tabs").empty()) {
                for (const JsonValue& caption : arrayOf(*f.window, "tabs"))
                    captions.push_back(caption.string());
                // Only the first tab control in the main frame that has tabs counts. Without the
                // break, captions of further ones would be mixed in and the before and after
                // counts would no longer describe one control.
                break;
            }
        return captions;
    }
    void drawnScreenshot(const std::string& name)
    {
        // The reported state can be ahead of the painting; the pause gives the window time to draw
        // before the picture is taken.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        screenshot(name);
    }
    // A click on the row's text, clear of a tree's expander.
    AssertionResult clickRow(const JsonValue& cell, Window window, const std::string& what,
                             unsigned button = 1)
    {
        // The point is a third of the way in, but at most 60 pixels: a cell 90 wide is clicked at
        // 30, one 600 wide at 60. That keeps the click on short text at the left of a wide row.
        const Rect place = rectOf(cell);
        return clickAt(place.x + std::min(place.width / 3, 60), place.centreY(), window, what,
                       button);
    }
};

TEST_F(UserObjectsWalkTest, LogMapAndFunctionMadeRenamedDeletedAndViewsOpenedInANewTab)
{
    // Each wait below replaces this snapshot. Pointers into it are therefore kept inside small
    // blocks, so that none is used after the Ui it belongs to is gone.
    std::optional<Ui> ui = connect("userobj-");
    ASSERT_TRUE(ui);

    // ---- 1. the user log map ----
    ASSERT_TRUE(chooseMenu({"View", "User Objects", "Create User Log Map..."}));
    ui = waitForWindow("UserLogMapDialog", seconds(60));
    ASSERT_TRUE(ui) << "no log map dialog opened\n" << program.lastSeen();
    {
        const JsonValue* top = topTitled(*ui, "UserLogMapDialog", "Create Log Map");
        ASSERT_NE(top, nullptr) << program.lastSeen();
        EXPECT_EQ(propertyText(*ui, *top, "Name"), "LogMap 1");
        EXPECT_EQ(propertyText(*ui, *top, "Map Base"), "Fuel Map");
        EXPECT_EQ(propertyText(*ui, *top, "Logged Value"), "");
        // Cancel is there when creating; the same dialog opened for editing is checked further
        // down to have none.
        EXPECT_TRUE(ui->findIn(*top, "wxButton", "Cancel"));
        focusWindow(*top);
        drawnScreenshot("userobj-1-create-log-map");
        // The first click selects the row, a second opens its editor.
        const JsonValue* logged = propertyValue(*ui, *top, "Logged Value");
        ASSERT_NE(logged, nullptr);
        const Window window = windowOf(*top);
        // Both clicks use the position from the snapshot taken before them. The pause keeps them
        // apart as two single clicks and, after the second, gives the editor time to open before
        // the typing starts.
        for (int click = 0; click < 2; ++click) {
            ASSERT_TRUE(clickAt(rectOf(*logged).centreX(), rectOf(*logged).centreY(), window,
                                "the value of \"Logged Value\"", 1, false));
            std::this_thread::sleep_for(std::chrono::milliseconds(800));
        }
    }
    // Typed keys name no target and go wherever the focus is, so the value's editor must be open
    // by now.
    ASSERT_TRUE(program.input().type("Lambda"));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(program.input().key("Return"));
    // Waits for the value to show in the grid itself, which proves the entry was taken before Ok
    // is pressed.
    ui = program.waitFor(
        [&](const Ui& now) {
            const JsonValue* top = topTitled(now, "UserLogMapDialog", "Create Log Map");
            return top && propertyText(now, *top, "Logged Value") == "Lambda";
        },
        seconds(30));
    ASSERT_TRUE(ui) << "\"Logged Value\" did not take \"Lambda\"\n" << program.lastSeen();
    drawnScreenshot("userobj-2-log-map-filled");
    ASSERT_TRUE(clickButtonIn("UserLogMapDialog", "Create Log Map", "Ok"));
    ui = program.waitFor([](const Ui& now) { return !now.topOfType("UserLogMapDialog"); },
                         seconds(30));
    ASSERT_TRUE(ui) << "Ok left the log map dialog open\n" << program.lastSeen();

    // ---- 2. the function object ----
    ASSERT_TRUE(chooseMenu({"View", "User Objects", "Create Function Object..."}));
    ui = waitForWindow("CreateFxObjectDialog", seconds(60));
    ASSERT_TRUE(ui) << "no function object dialog opened\n" << program.lastSeen();
    {
        const JsonValue* top = ui->topOfType("CreateFxObjectDialog");
        const std::optional<Found> name = ui->findIn(*top, "TextEdit", "");
        ASSERT_TRUE(name) << program.lastSeen();
        // The name is left as offered; the manager's list below relies on it.
        EXPECT_EQ(textOf(*name->window, "value"), "Function 1");
        focusWindow(*top);
        drawnScreenshot("userobj-3-create-function");
    }
    ASSERT_TRUE(clickButtonIn("CreateFxObjectDialog", "Create Function Object", "Ok"));
    ui = program.waitFor([](const Ui& now) { return !now.topOfType("CreateFxObjectDialog"); },
                         seconds(30));
    ASSERT_TRUE(ui) << "Ok left the function object dialog open\n" << program.lastSeen();

    // ---- 3. the manager ----
    ASSERT_TRUE(chooseMenu({"View", "User Objects", "Manage User Objects..."}));
    // One condition covers both the dialog opening and its rows being filled, with the two objects
    // in the order they were made.
    ui = program.waitFor(
        [](const Ui& now) {
            return managerRows(now) == std::vector<std::string>{"LogMap 1", "Function 1"};
        },
        seconds(60));
    ASSERT_TRUE(ui) << "the manager does not list the two objects\n" << program.lastSeen();
    // Looks the window up anew in the snapshot it is given. The manager must be open there, since
    // the result is dereferenced unchecked.
    const auto managerWindow = [&](const Ui& now) {
        return windowOf(*now.topOfType("ManageUserObjectsDialog"));
    };
    focusWindow(*ui->topOfType("ManageUserObjectsDialog"));
    drawnScreenshot("userobj-4-manager");
    ASSERT_TRUE(clickRow(*managerRow(*ui, "LogMap 1"), managerWindow(*ui), "\"LogMap 1\""));
    ASSERT_TRUE(clickButtonIn("ManageUserObjectsDialog", "Manage User Objects", "Edit"));
    // Waiting for "Lambda" as well as the title shows that the editor opened on the object made in
    // step 1 and that its value was kept.
    ui = program.waitFor(
        [](const Ui& now) {
            const JsonValue* top = topTitled(now, "UserLogMapDialog", "Edit Log Map");
            return top && propertyText(now, *top, "Logged Value") == "Lambda";
        },
        seconds(30));
    ASSERT_TRUE(ui) << "Edit opened no \"Edit Log Map\" on the log map\n" << program.lastSeen();
    {
        const JsonValue* top = topTitled(*ui, "UserLogMapDialog", "Edit Log Map");
        EXPECT_FALSE(ui->findIn(*top, "wxButton", "Cancel")) << "editing has no Cancel";
        EXPECT_EQ(propertyText(*ui, *top, "Name"), "LogMap 1");
        drawnScreenshot("userobj-5-edit-log-map");
    }
    // The editor's Ok checks the log map and closes it (it opens over the
    // manager).
    ASSERT_TRUE(clickButtonIn("UserLogMapDialog", "Edit Log Map", "Ok"));
    ASSERT_TRUE(program.waitFor([](const Ui& now) { return !now.topOfType("UserLogMapDialog"); },
                                seconds(30)))
        << "the editor's Ok left it open\n"
        << program.lastSeen();

    // The rename: the row selected, a second click opens its name editor.
    ui = program.ask();
    ASSERT_TRUE(ui);
    // The editor was in front until now; the manager needs the focus back so that the keys below
    // reach its name editor.
    focusWindow(*ui->topOfType("ManageUserObjectsDialog"));
    for (int click = 0; click < 2; ++click) {
        // The row is located again for each click, in case the first one changed the grid.
        ui = program.ask();
        ASSERT_TRUE(clickRow(*managerRow(*ui, "Function 1"), managerWindow(*ui), "\"Function 1\"",
                             1));
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
    }
    // Selects the old name so that the typing replaces it instead of being added to "Function 1".
    ASSERT_TRUE(program.input().key("ctrl+a"));
    ASSERT_TRUE(program.input().type("Fuel Trim"));
    ASSERT_TRUE(program.input().key("Return"));
    ui = program.waitFor(
        [](const Ui& now) {
            return managerRows(now) == std::vector<std::string>{"LogMap 1", "Fuel Trim"};
        },
        seconds(30));
    ASSERT_TRUE(ui) << "the function object was not renamed\n" << program.lastSeen();

    // The deletion, through its question.
    ASSERT_TRUE(clickRow(*managerRow(*ui, "LogMap 1"), managerWindow(*ui), "\"LogMap 1\""));
    // Delete works on the selection, which the click just before moved from the renamed row to
    // "LogMap 1".
    ASSERT_TRUE(clickButtonIn("ManageUserObjectsDialog", "Manage User Objects", "Delete"));
    // Looks for a "Yes" in every top window and under either button type, so it does not depend on
    // how the box is built. The result refers to the snapshot passed in, which must outlive it.
    const auto question = [](const Ui& now) -> std::optional<Found> {
        for (const JsonValue& top : now.topWindows())
            for (const char* type : {"Button", "wxButton"})
                if (const std::optional<Found> yes = now.findIn(top, type, "Yes"))
                    return yes;
        return std::nullopt;
    };
    ui = program.waitFor([&](const Ui& now) { return question(now).has_value(); }, seconds(30));
    ASSERT_TRUE(ui) << "Delete asked nothing\n" << program.lastSeen();
    EXPECT_TRUE(ui->find([](const JsonValue& w) {
        // The box wraps its text.
        std::string label = textOf(w, "label");
        // Turns each line break into one space, so "object(s)?\nThis" reads "object(s)? This"
        // wherever the box wraps. The comparison is otherwise exact, so the text here must follow
        // the program's letter for letter.
        std::replace(label.begin(), label.end(), '\n', ' ');
        return label ==
               "Are you sure you want to delete the selected object(s)? This canot be undone.";
    })) << program.lastSeen();
    drawnScreenshot("userobj-6-delete-question");
    ASSERT_TRUE(clickOn(*question(*ui), "the question's Yes"));
    // The exact list shows two things at once: the log map is gone and the renamed function object
    // is still there.
    ui = program.waitFor(
        [](const Ui& now) {
            return managerRows(now) == std::vector<std::string>{"Fuel Trim"};
        },
        seconds(30));
    ASSERT_TRUE(ui) << "the log map did not go\n" << program.lastSeen();
    drawnScreenshot("userobj-7-manager-after");
    ASSERT_TRUE(clickButtonIn("ManageUserObjectsDialog", "Manage User Objects", "Ok"));
    ui = program.waitFor([](const Ui& now) { return !now.topOfType("ManageUserObjectsDialog"); },
                         seconds(30));
    ASSERT_TRUE(ui) << "Ok left the manager open\n" << program.lastSeen();

    // ---- 4. three explorer items as views in a new tab ----
    const std::vector<std::string> tabsBefore = tabCaptions(*ui);
    ASSERT_TRUE(chooseMenu({"View", "View Explorer"}));
    ui = program.waitFor(
        [](const Ui& now) { return explorerRow(now, "Maps", "All") != nullptr; }, seconds(60));
    ASSERT_TRUE(ui) << "the explorer shows no \"Maps\" in \"All\"\n" << program.lastSeen();
    for (const char* group : {"Tables", "Maps"}) {
        // The row to wait for under each group. The std::string is needed because == on two char
        // pointers would compare addresses, not text.
        const std::string first = std::string(group) == "Maps" ? "Fuel Map" : "Warm-up Enrichment";
        ASSERT_TRUE(unfoldExplorerRow(group, "All", first, group))
            << group << " did not open\n"
            << program.lastSeen();
    }
    // Taken after both groups are open, since unfolding moves the rows beneath. The clicks and the
    // context menu below all use positions from this one snapshot.
    ui = program.ask();
    ASSERT_TRUE(clickRow(*explorerRow(*ui, "Fuel Map", "Maps"), mainWindow, "\"Fuel Map\""));
    // The plain click before this starts the selection with "Fuel Map"; with Control held, the
    // next two clicks add to it instead of replacing it.
    ASSERT_TRUE(program.input().holdKey("Control_L", true));
    ASSERT_TRUE(
        clickRow(*explorerRow(*ui, "Ignition Map", "Maps"), mainWindow, "\"Ignition Map\""));
    ASSERT_TRUE(clickRow(*explorerRow(*ui, "Warm-up Enrichment", "Tables"), mainWindow,
                         "\"Warm-up Enrichment\""));
    // Control must be let go before the context menu, or it would also modify the input that
    // follows.
    ASSERT_TRUE(program.input().holdKey("Control_L", false));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    drawnScreenshot("userobj-8-explorer-selection");
    {
        // The menu is opened on a row that is already selected, at the same point clickRow uses,
        // so that it applies to all three items.
        const Rect place = rectOf(*explorerRow(*ui, "Warm-up Enrichment", "Tables"));
        ASSERT_TRUE(chooseFromContextMenu(place.x + std::min(place.width / 3, 60),
                                          place.centreY(), {"Open in New Tab"}));
    }
    // Exactly one more tab is expected: from two captions to three, say. One tab for each item
    // would not pass.
    ui = program.waitFor(
        [&](const Ui& now) { return tabCaptions(now).size() == tabsBefore.size() + 1; },
        seconds(60));
    ASSERT_TRUE(ui) << "\"Open in New Tab\" made no tab\n" << program.lastSeen();
    // Titled with the first selected item's name, holding the three views.
    EXPECT_EQ(tabCaptions(*ui).back(), "Fuel Map");
    ui = program.waitFor(
        [](const Ui& now) {
            // A view counts only if type and label match and its rectangle is not empty, so one
            // that exists without any area is not taken as shown. All three must hold in the same
            // snapshot.
            const auto shown = [&](std::string_view type, const std::string& label) {
                return now
                    .find([&](const JsonValue& w) {
                        return isType(w, type) && textOf(w, "label") == label &&
                               !rectOf(w).empty();
                    })
                    .has_value();
            };
            return shown("MapGraphWin", "Fuel Map") && shown("MapGraphWin", "Ignition Map") &&
                   shown("TableGraphView", "Warm-up Enrichment");
        },
        seconds(60));
    ASSERT_TRUE(ui) << "the new tab does not show the three views\n" << program.lastSeen();
    drawnScreenshot("userobj-9-new-tab");
}

} // namespace
} // namespace userwalk
