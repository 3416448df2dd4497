// The wizard tree on the demo with real input alone:
//   1. Wizards > Manage Wizards... opens the manager; Import reads three
//      wizard files one after the other; the third has the id of the first,
//      and "Skip" with "Apply to all similar items" ticked keeps the tree
//      as it was.
//   2. Add Folder, with a name typed into its question, makes a folder; a
//      wizard dragged onto the middle of the folder's row goes into it.
//   3. The Wizards menu, the manager still open, lists the top-level
//      wizard and the folder as a submenu with its wizard; choosing that
//      wizard runs it.
// Each window is pictured as the walk passes it.
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/startup/tests/walk/UserWalkFixture.h"

namespace userwalk {
namespace {

// Drives the running program through typed keys and pointer input, and judges each step by
// accounts of its windows. The readers (managerGrid, rows, rowCell, chooserShows) work on one
// account, while the acting helpers send input and then wait for an account that shows the effect.
// The single test is one chain: the wizards imported first are the rows dragged later, and the
// dragged one is the menu entry run at the end. An ASSERT in a helper leaves that helper alone,
// not the test that called it.
constexpr const char* kManager = "UserWizardManagerDialog";

class WizardTreeWalkTest : public UserWalkFixture
{
protected:
    void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

    // The manager's tree grid (its one grid) in the account.
    static std::optional<Found> managerGrid(const Ui& ui)
    {
        // The grid is known by being under the manager and having a "cells" member, not by a type
        // name. The first such window wins, so a second one with cells in this dialog would make
        // the choice depend on window order.
        const JsonValue* manager = ui.topOfType(kManager);
        if (!manager)
            return std::nullopt;
        for (const Found& f : ui.windows())
            if (f.top == manager && memberOf(*f.window, "cells"))
                return f;
        return std::nullopt;
    }
    // The texts of the grid's rows in order.
    static std::vector<std::string> rows(const Ui& ui)
    {
        // Each cell gives one entry, so the size of the result is the row count the imports wait
        // for. No manager and a grid without rows both give an empty vector.
        std::vector<std::string> out;
        if (const std::optional<Found> grid = managerGrid(ui))
            for (const JsonValue& cell : arrayOf(*grid->window, "cells"))
                out.push_back(textOf(cell, "text"));
        return out;
    }
    std::string shownRows()
    {
        // Asks for an account of its own, because a failed wait leaves the caller none to read.
        // Two rows come out as "Engine" "Boost Check", each in quotes; no answer gives an empty
        // string.
        std::string out;
        if (const std::optional<Ui> ui = program.ask())
            for (const std::string& row : rows(*ui))
                out += "\"" + row + "\" ";
        return out;
    }
    static const JsonValue* rowCell(const Ui& ui, const std::string& text)
    {
        // The first cell with exactly this text wins, so the walk keeps its row titles distinct.
        // The pointer leads into the account passed in and must not be used once that Ui is
        // replaced or gone.
        if (const std::optional<Found> grid = managerGrid(ui))
            for (const JsonValue& cell : arrayOf(*grid->window, "cells"))
                if (textOf(cell, "text") == text)
                    return &cell;
        return nullptr;
    }
    AssertionResult clickManagerButton(const std::string& label)
    {
        const std::optional<Ui> ui = program.ask();
        // No answer, no manager and no such button all end in the one failure below; lastSeen() in
        // its message helps to tell them apart.
        const JsonValue* manager = ui ? ui->topOfType(kManager) : nullptr;
        const std::optional<Found> button =
            manager ? ui->findIn(*manager, "Button", label) : std::nullopt;
        if (!button)
            return AssertionFailure() << "the manager has no \"" << label << "\"\n"
                                      << program.lastSeen();
        return clickOn(*button, "the manager's " + label);
    }
    // Whether the file chooser's location field shows the text.
    static bool chooserShows(const Ui& ui, const std::string& text)
    {
        // The whole text has to match, so a path that was only partly taken does not count as
        // typed.
        for (const JsonValue& native : ui.nativeWindows())
            for (const JsonValue& widget : arrayOf(native, "widgets"))
                if (textOf(widget, "text") == text)
                    return true;
        return false;
    }
    // Import, the file's path typed into the file chooser (again, as a
    // person does, when the field did not take it all) and Return.
    void chooseInImport(const std::filesystem::path& file)
    {
        ASSERT_TRUE(clickManagerButton("Import"));
        std::optional<Ui> ui =
            program.waitFor([](const Ui& now) { return !now.nativeWindows().empty(); }, seconds(60));
        ASSERT_TRUE(ui) << "Import showed no file chooser\n" << program.lastSeen();
        // The keys below go to whatever has the focus, so the chooser is given it before the path
        // is typed.
        if (const Window window = program.windowAt(rectOf(ui->nativeWindows().front())))
            program.focus(window);
        pause(800);
        const std::string path = file.string();
        bool typed = false;
        for (int attempt = 0; attempt < 3 && !typed; ++attempt) {
            // A retry first empties the field; otherwise the path would be added to what the last
            // attempt left there. With three attempts of up to ten seconds' waiting each, a field
            // that never takes the path fails after about half a minute.
            if (attempt > 0) {
                ASSERT_TRUE(program.input().key("ctrl+a"));
                ASSERT_TRUE(program.input().key("BackSpace"));
                pause(300);
            }
            ASSERT_TRUE(program.input().type(path));
            typed = bool(program.waitFor(
                [&](const Ui& now) { return chooserShows(now, path); }, seconds(10)));
        }
        ASSERT_TRUE(typed) << "the file chooser did not take the path\n" << program.lastSeen();
        pause(300);
        ASSERT_TRUE(program.input().key("Return"));
    }
    void importFile(const std::filesystem::path& file, std::size_t rowsAfter)
    {
        // rowsAfter is the total once the import is done, not the number added: 1 for the first
        // file, 2 for the second. Waiting for the chooser to be gone as well keeps the next step
        // from starting under it.
        chooseInImport(file);
        ASSERT_TRUE(program.waitFor(
            [&](const Ui& now) {
                return now.nativeWindows().empty() && rows(now).size() == rowsAfter;
            },
            seconds(60)))
            << "importing " << file.filename() << " gave no row: " << shownRows() << "\n"
            << program.lastSeen();
    }
    // Selects one row of the manager's tree with a click, then presses on
    // it, moves the pointer in small steps onto the middle of another row
    // and lets go, as a hand drags.
    void dragRow(const std::string& from, const std::string& onto)
    {
        std::optional<Ui> ui = program.ask();
        ASSERT_TRUE(ui);
        {
            // row and manager point into the account held by ui, so they stay in this block, which
            // ends before ui is replaced.
            const JsonValue* row = rowCell(*ui, from);
            ASSERT_NE(row, nullptr) << program.lastSeen();
            const JsonValue* manager = ui->topOfType(kManager);
            ASSERT_TRUE(clickAt(rectOf(*row).x + 30, rectOf(*row).centreY(),
                                program.windowAt(rectOf(*manager), textOf(*manager, "title")),
                                "the row \"" + from + "\""));
        }
        ui = program.waitFor(
            [&](const Ui& now) {
                // The row is looked up anew in each account, since its cell belongs to that
                // account alone. The drag starts only after the selection shows.
                const JsonValue* row = rowCell(now, from);
                return row && flagOf(*row, "selected");
            },
            seconds(30));
        ASSERT_TRUE(ui) << "the click did not select \"" << from << "\"\n" << program.lastSeen();
        pause(600);
        const JsonValue* source = rowCell(*ui, from);
        const JsonValue* target = rowCell(*ui, onto);
        ASSERT_TRUE(source && target) << program.lastSeen();
        // The press and the drop use the same offset of 30 from the row's left edge as the
        // selecting click, at the middle of each row's height.
        const Rect a = rectOf(*source);
        const Rect b = rectOf(*target);
        const int x0 = a.x + 30, y0 = a.centreY();
        const int x1 = b.x + 30, y1 = b.centreY();
        auto& input = program.input();
        input.moveTo(x0, y0);
        pause(150);
        // No ASSERT stands between this press and the release at the end, so the helper cannot
        // return early with the button still held down.
        input.button(1, true);
        pause(100);
        constexpr int kSteps = 20;
        for (int i = 1; i <= kSteps; ++i) {
            // Multiplying before dividing keeps short distances moving: for a distance of 15, step
            // 10 gives 15 * 10 / 20 = 7, while 15 / 20 first would give 0 at every step. At i = 20
            // the pointer is exactly on x1, y1.
            input.moveTo(x0 + (x1 - x0) * i / kSteps, y0 + (y1 - y0) * i / kSteps);
            pause(40);
        }
        // A moment over the folder, a small move as a hand never rests still.
        pause(300);
        input.moveTo(x1 + 2, y1);
        pause(300);
        input.button(1, false);
    }
};

std::string wizardFile(const std::string& title, const std::string& id)
{
    // Title and id go in unescaped, so neither may hold a quote, "<" or "&", and the title must
    // not hold "]]>".
    return "<wizard title=\"" + title + "\" script_id=\"" + id +
           "\" show_in_menu=\"1\"><description><![CDATA[" + title +
           " from the walk]]></description><steps/></wizard>";
}

TEST_F(WizardTreeWalkTest, TheManagerBuildsTheTreeAndTheWizardsMenuRunsIt)
{
    korr::testing::TempDir files;
    const std::filesystem::path boost = files / "boost-check.korrwizard";
    const std::filesystem::path idle = files / "idle-setup.korrwizard";
    const std::filesystem::path copy = files / "boost-copy.korrwizard";
    korr::testing::writeFile(boost, wizardFile("Boost Check", "boost_check"));
    korr::testing::writeFile(idle, wizardFile("Idle Setup", "idle_setup"));
    // A new title with the first file's id: only the id clashes, and the title tells afterwards
    // which of the two wizards the tree holds.
    korr::testing::writeFile(copy, wizardFile("Boost Copy", "boost_check"));

    // ---- 1. The manager imports three files, one a duplicate ----
    ASSERT_TRUE(chooseMenu({"Wizards", "Manage Wizards..."}));
    std::optional<Ui> ui = waitForWindow(kManager, seconds(60));
    ASSERT_TRUE(ui) << "Manage Wizards... showed no manager\n" << program.lastSeen();
    EXPECT_EQ(textOf(*ui->topOfType(kManager), "title"), "Wizard Manager");
    focusWindow(*ui->topOfType(kManager));
    importFile(boost, 1);
    importFile(idle, 2);
    // importFile checked only how many rows there are; this checks their names and that they stand
    // in the order of import.
    ASSERT_TRUE(program.waitFor(
        [](const Ui& now) {
            return rows(now) == std::vector<std::string>{"Boost Check", "Idle Setup"};
        },
        seconds(60)))
        << "the two files gave no two rows\n" << program.lastSeen();

    // importFile would not do here: the tree already has its two rows, so its wait could end
    // without the question having been seen.
    chooseInImport(copy);
    ui = program.waitFor(
        [](const Ui& now) {
            return now.nativeWindows().empty() && now.shows("A wizard with the same ID already exists.");
        },
        seconds(60));
    ASSERT_TRUE(ui) << "the duplicate id asked nothing\n" << program.lastSeen();
    // The question names the wizard already in the tree, not the "Boost Copy" being imported.
    EXPECT_TRUE(ui->shows("Do you want to replace Boost Check (boost_check)?")) << program.lastSeen();
    {
        const std::optional<Found> all = ui->find([](const JsonValue& w) {
            // A window with an empty rectangle has no place to click, so it is passed over.
            return textOf(w, "label") == "Apply to all similar items" && !rectOf(w).empty();
        });
        ASSERT_TRUE(all) << program.lastSeen();
        focusWindow(*all->top);
        ASSERT_TRUE(clickOn(*all, "\"Apply to all similar items\""));
        ASSERT_TRUE(program.waitFor(
            [](const Ui& now) {
                // The box is found again in each account, because the earlier find only describes
                // how it was before the click.
                const std::optional<Found> box = now.find([](const JsonValue& w) {
                    return textOf(w, "label") == "Apply to all similar items";
                });
                return box && flagOf(*box->window, "checked");
            },
            seconds(30)))
            << "the box did not take the tick\n" << program.lastSeen();
        // From here the earlier find of the box points into a replaced account and must not be
        // used; Skip is looked up in the new one.
        ui = program.ask();
        ASSERT_TRUE(ui);
        const std::optional<Found> skip = ui->find([](const JsonValue& w) {
            return textOf(w, "label") == "Skip" && !rectOf(w).empty();
        });
        ASSERT_TRUE(skip) << program.lastSeen();
        pause(300);
        screenshot("wizard-tree-1-duplicate");
        ASSERT_TRUE(clickOn(*skip, "the question's Skip"));
    }
    ASSERT_TRUE(program.waitFor(
        [](const Ui& now) { return !now.shows("A wizard with the same ID already exists."); },
        seconds(30)))
        << "the question stayed\n" << program.lastSeen();
    pause(300);
    ui = program.ask();
    ASSERT_TRUE(ui);
    // Both wrong outcomes would show: a replaced wizard would read "Boost Copy" in the first row,
    // and an added one would make a third row.
    EXPECT_EQ(rows(*ui), (std::vector<std::string>{"Boost Check", "Idle Setup"}))
        << "Skip kept the copy\n" << program.lastSeen();

    // ---- 2. A folder, and a wizard dragged into it ----
    ASSERT_TRUE(clickManagerButton("Add Folder"));
    ASSERT_TRUE(program.waitFor(
        [](const Ui& now) {
            // rfind with position 0 tests for a prefix, so a title that goes on after "Add New
            // Folder" still matches.
            for (const JsonValue& top : now.topWindows())
                if (textOf(top, "title").rfind("Add New Folder", 0) == 0)
                    return true;
            return false;
        },
        seconds(30)))
        << "Add Folder asked for no name\n" << program.lastSeen();
    pause(500);
    ASSERT_TRUE(program.input().type("Engine"));
    ASSERT_TRUE(program.input().key("Return"));
    ASSERT_TRUE(program.waitFor(
        [](const Ui& now) {
            // The new folder stands above the wizards although it was made last, and the order
            // after the drag builds on that.
            return rows(now) == std::vector<std::string>{"Engine", "Boost Check", "Idle Setup"};
        },
        seconds(30)))
        << "the folder did not come first\n" << program.lastSeen();
    focusWindow(*program.ask()->topOfType(kManager));
    dragRow("Idle Setup", "Engine");
    ui = program.waitFor(
        [](const Ui& now) {
            // The list is flat and carries no depth: Idle Setup moves from third place to second,
            // which a plain move to just below the folder would also give. That it is really
            // inside the folder shows in part 3, where it is reached through the Engine submenu.
            return rows(now) == std::vector<std::string>{"Engine", "Idle Setup", "Boost Check"};
        },
        seconds(30));
    ASSERT_TRUE(ui) << "the drag did not put the wizard into the folder\n" << program.lastSeen();
    {
        const JsonValue* moved = rowCell(*ui, "Idle Setup");
        ASSERT_NE(moved, nullptr);
        EXPECT_TRUE(flagOf(*moved, "selected")) << "the moved row is not selected";
        const JsonValue* folder = rowCell(*ui, "Engine");
        ASSERT_NE(folder, nullptr);
        // The order of the cells in the account was checked above; this checks that the wizard is
        // also drawn below its folder.
        EXPECT_GT(rectOf(*moved).y, rectOf(*folder).y);
    }
    pause(300);
    screenshot("wizard-tree-2-manager");

    // ---- 3. The Wizards menu lists the tree and runs a wizard ----
    // The manager stays open beside the menu.
    focusWindow(*program.ask()->mainFrame());
    ui = program.ask();
    ASSERT_TRUE(ui);
    // title points into ui, so the click has to come before the wait below replaces that account.
    const JsonValue* title = nullptr;
    for (const JsonValue& entry : ui->menuBar())
        if (textOf(entry, "label") == "Wizards")
            title = &entry;
    ASSERT_NE(title, nullptr) << program.lastSeen();
    ASSERT_TRUE(clickInMain(rectOf(*title).centreX(), rectOf(*title).centreY(), "Wizards"));
    ui = program.waitFor(
        [](const Ui& now) {
            for (const JsonValue& menu : now.menus()) {
                std::vector<std::string> texts;
                for (const JsonValue& item : arrayOf(menu, "items"))
                    texts.push_back(textOf(item, "text"));
                // "Manage Wizards..." tells the Wizards menu from any other open one. Once it is
                // found, that menu alone decides, and a missing entry means asking again until the
                // time is up.
                if (std::find(texts.begin(), texts.end(), "Manage Wizards...") != texts.end())
                    return std::find(texts.begin(), texts.end(), "Engine") != texts.end() &&
                           std::find(texts.begin(), texts.end(), "Boost Check") != texts.end();
            }
            return false;
        },
        seconds(30));
    ASSERT_TRUE(ui) << "the Wizards menu lists neither the folder nor the wizard\n"
                    << program.lastSeen();
    // The Wizards menu is already open from the click above when this walk down to the wizard
    // begins.
    ASSERT_TRUE(walkMenus({"Wizards", "Engine", "Idle Setup"}, 1, "Wizards > Engine > Idle Setup",
                          "wizard-tree-3-menu"));
    ui = program.waitFor(
        [](const Ui& now) {
            // The type keeps the manager from matching, and the title has only to contain the
            // wizard's name, so other text around it does no harm.
            for (const JsonValue& top : now.topWindows())
                if (isType(top, "UserWizardDialog") &&
                    textOf(top, "title").find("Idle Setup") != std::string::npos)
                    return true;
            return false;
        },
        seconds(60));
    ASSERT_TRUE(ui) << "the menu entry ran no wizard\n" << program.lastSeen();
    pause(500);
    screenshot("wizard-tree-4-run");
}

} // namespace
} // namespace userwalk
