// The first walk on the demo as a user makes it, with real input alone: the
// program itself (txv4, after the demo's set-up, in a fresh home folder) on
// the test display, driven by pointer and key presses through the X server
// (UserDriver.h). The walk never calls into the program and never answers a
// dialog in its place: it clicks buttons, ticks boxes, opens menus and types.
// Each step checks what the user sees (titles, enabled buttons, cell texts,
// status panes, drawn traces) and what the simulated ECU holds, and leaves a
// screenshot in the test's output folder:
//   1. Connect through the safety warning: tick its box, Ok, "Online".
//   2. View > Maps > Fuel Map > Grid, a click on a cell, "9.5" and Enter.
//   3. Edit > Undo, Edit > Redo, Edit > History and the panel's close box.
//   4. File > Save As through the file dialog: the title names the file.
//   5. EC&U > Verify: "No Differences", and Enter closes the box.
//   6. PC logging: start, the status pane, stop, the export opened in Log
//      Playback, with lanes.
//   7. A math channel from a lane's menu, drawn.
//   8. The close box, Discard, the exit (code 0, no crash report).
// With KORR_DEMO_PICTURES naming a folder (scripts/demo-pictures), the walk
// runs in the light theme and also saves the main window at four of its
// steps there: the README's "First steps" pictures.
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/startup/tests/walk/UserWalkFixture.h"

namespace userwalk {
namespace {

// The calibration files below `folder`.
std::set<fs::path> calibrationFiles(const fs::path& folder)
{
    std::set<fs::path> files;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error))
        if (it->is_regular_file() && it->path().extension() == ".cal")
            files.insert(it->path());
    return files;
}

class UserWalkTest : public UserWalkFixture
{};

TEST_F(UserWalkTest, aFirstSessionOnTheDemoThroughRealInput)
{
    // ---- 1. Connect through the safety warning ----
    std::optional<Ui> ui = connect("1-");
    ASSERT_TRUE(ui);
    // The Fuel page with its grid in place.
    EXPECT_TRUE(program.waitFor(
        [](const Ui& now) {
            const std::optional<Found> grid = now.findType("MetaGrid2");
            return grid && !arrayOf(*grid->window, "cells").empty();
        },
        seconds(60)))
        << "the connected ECU's Fuel page shows no grid\n"
        << program.lastSeen();
    screenshot("1-online", "first-steps-1-live.png");

    // ---- 2. A value typed into the fuel map's grid ----
    std::set<std::pair<int, int>> gridsBefore;
    for (const Found& grid : ui->findAll([](const JsonValue& w) { return isType(w, "MetaGrid2"); }))
        gridsBefore.insert({rectOf(*grid.window).x, rectOf(*grid.window).y});
    ASSERT_TRUE(chooseMenu({"View", "Maps", "Fuel Map", "Grid"}));
    const auto newGrid = [&](const Ui& now) -> std::optional<Found> {
        for (const Found& grid :
             now.findAll([](const JsonValue& w) { return isType(w, "MetaGrid2"); }))
            if (!gridsBefore.count({rectOf(*grid.window).x, rectOf(*grid.window).y}) &&
                !arrayOf(*grid.window, "cells").empty())
                return grid;
        return std::nullopt;
    };
    ui = program.waitFor([&](const Ui& now) { return newGrid(now).has_value(); }, seconds(60));
    ASSERT_TRUE(ui) << "View > Maps > Fuel Map > Grid showed no new grid\n" << program.lastSeen();
    // A person clicks what stands still: the new grid may still be taking
    // its place and size on the page, and its cells move with it.
    ui = waitForRest([&](const Ui& now) { return gridPlaces(newGrid(now)); }, seconds(30));
    ASSERT_TRUE(ui) << "the new grid did not come to rest\n" << program.lastSeen();
    // A value cell of the fourth row and column, or the first one shown.
    const JsonValue* cell = nullptr;
    for (const JsonValue& c : arrayOf(*newGrid(*ui)->window, "cells"))
        if (textOf(c, "area") == "values" && !rectOf(c).empty() &&
            (!cell || (numberOf(c, "row") == 3 && numberOf(c, "column") == 3)))
            cell = &c;
    ASSERT_NE(cell, nullptr) << "the new grid shows no value cell";
    const int row = int(numberOf(*cell, "row"));
    const int column = int(numberOf(*cell, "column"));
    const std::string before = textOf(*cell, "text");
    const std::vector<int> base = fuelCells(*ui);
    ASSERT_EQ(base.size(), map.cells) << "the account holds none of the simulated ECU's memory";
    const auto cellOf = [&](const Ui& now) -> const JsonValue* {
        const std::optional<Found> grid = newGrid(now);
        if (grid)
            for (const JsonValue& c : arrayOf(*grid->window, "cells"))
                if (textOf(c, "area") == "values" && numberOf(c, "row") == row &&
                    numberOf(c, "column") == column)
                    return &c;
        return nullptr;
    };
    ASSERT_TRUE(
        clickInMain(rectOf(*cell).centreX(), rectOf(*cell).centreY(), "the fuel map's cell"));
    ui = program.waitFor(
        [&](const Ui& now) {
            const JsonValue* c = cellOf(now);
            return c && flagOf(*c, "selected");
        },
        seconds(20));
    ASSERT_TRUE(ui) << "the click did not select the cell\n" << program.lastSeen();
    ASSERT_TRUE(program.input().type("9.5"));
    ui = program.waitFor(
        [](const Ui& now) {
            const std::optional<Found> box = now.findType("SetValuePopupWindow");
            const std::optional<Found> field =
                box ? now.findIn(*box->top, "TextEdit", "") : std::nullopt;
            return field && textOf(*field->window, "value").size() >= 3;
        },
        seconds(20));
    {
        const std::optional<Ui> shown = program.ask();
        ASSERT_TRUE(shown) << program.lastSeen();
        const std::optional<Found> box = shown->findType("SetValuePopupWindow");
        ASSERT_TRUE(box) << "typing on the cell opened no \"Set site value(s)\" box\n"
                         << program.lastSeen();
        const std::optional<Found> field = shown->findIn(*box->top, "TextEdit", "");
        ASSERT_TRUE(field) << program.lastSeen();
        EXPECT_EQ(textOf(*field->window, "value"), "9.5")
            << "the \"Set site value(s)\" box shows what was typed";
    }
    screenshot("2-typing");
    ASSERT_TRUE(program.input().key("Return"));
    // The unit takes one byte a write: the cell is read once the ECU holds
    // what the grid shows.
    ui = program.waitFor(
        [&](const Ui& now) {
            const JsonValue* c = cellOf(now);
            const auto changed = changedCells(now, base);
            return c && !now.findType("SetValuePopupWindow") && changed.size() == 1 &&
                   ecuText(changed.front().second) == textOf(*c, "text");
        },
        seconds(60));
    ASSERT_TRUE(ui) << "the typed value did not reach the simulated ECU as the grid shows it\n"
                    << program.lastSeen();
    const std::pair<int, int> typed = changedCells(*ui, base).front();
    EXPECT_EQ(textOf(*cellOf(*ui), "text"), "9.50")
        << "the cell shows " << textOf(*cellOf(*ui), "text") << ", the simulated ECU holds "
        << ecuText(typed.second) << " (" << typed.second << " at " << cellAddress(typed.first)
        << ")";
    EXPECT_EQ(typed.second, 950) << "the simulated ECU holds " << ecuText(typed.second);
    screenshot("2-typed", "first-steps-2-typed.png");

    // ---- 3. Undo, redo, the undo history ----
    ASSERT_TRUE(chooseMenu({"Edit", "Undo"}));
    EXPECT_TRUE(program.waitFor(
        [&](const Ui& now) {
            const JsonValue* c = cellOf(now);
            return c && changedCells(now, base).empty() && textOf(*c, "text") == before;
        },
        seconds(60)))
        << "Edit > Undo did not put " << before << " back\n"
        << program.lastSeen();
    ASSERT_TRUE(chooseMenu({"Edit", "Redo"}));
    EXPECT_TRUE(program.waitFor(
        [&](const Ui& now) {
            const JsonValue* c = cellOf(now);
            const auto changed = changedCells(now, base);
            return c && changed.size() == 1 && changed.front() == typed &&
                   textOf(*c, "text") == ecuText(typed.second);
        },
        seconds(60)))
        << "Edit > Redo did not bring " << ecuText(typed.second) << " back\n"
        << program.lastSeen();
    ASSERT_TRUE(chooseMenu({"Edit", "History"}));
    ui = program.waitFor([](const Ui& now) { return now.findType("UndoHistoryPanel").has_value(); },
                         seconds(60));
    ASSERT_TRUE(ui) << "Edit > History showed no Undo History panel\n" << program.lastSeen();
    screenshot("3-history");
    {
        // The panel's close box, on its caption beside it.
        const Found panel = *ui->findType("UndoHistoryPanel");
        const JsonValue* close = nullptr;
        ASSERT_NE(panel.parent, nullptr);
        for (const JsonValue& sibling : arrayOf(*panel.parent, "children"))
            for (const JsonValue& button : arrayOf(sibling, "buttons"))
                if (textOf(button, "tip") == "Close")
                    close = &button;
        ASSERT_NE(close, nullptr) << "the Undo History panel has no close box";
        const Rect box = rectOf(*close);
        ASSERT_TRUE(
            clickInMain(box.centreX(), box.centreY(), "the Undo History panel's close box"));
    }
    ui = program.waitFor([](const Ui& now) { return !now.findType("UndoHistoryPanel"); },
                         seconds(60));
    ASSERT_TRUE(ui) << "the close box did not close the Undo History panel\n" << program.lastSeen();

    // ---- 4. File > Save As ----
    const fs::path documents = program.home() / "Documents";
    const std::set<fs::path> calibrations = calibrationFiles(documents);
    ASSERT_TRUE(chooseMenu({"File", "Save As..."}));
    ui = program.waitFor(
        [](const Ui& now) { return now.topOfType("CalBrowser") || !now.nativeWindows().empty(); },
        seconds(60));
    ASSERT_TRUE(ui) << "File > Save As showed no file dialog\n" << program.lastSeen();
    screenshot("4-save-as");
    if (const JsonValue* browser = ui->topOfType("CalBrowser")) {
        const std::optional<Found> name = ui->findIn(*browser, "wxTextCtrl", "");
        const std::optional<Found> save = ui->findIn(*browser, "wxButton", "Save");
        ASSERT_TRUE(name && save) << program.lastSeen();
        ASSERT_TRUE(clickOn(*name, "the file dialog's name field"));
        ASSERT_TRUE(program.input().key("ctrl+a"));
        ASSERT_TRUE(program.input().type("walk"));
        EXPECT_TRUE(program.waitFor(
            [](const Ui& now) {
                const JsonValue* b = now.topOfType("CalBrowser");
                const std::optional<Found> field =
                    b ? now.findIn(*b, "wxTextCtrl", "") : std::nullopt;
                return field && textOf(*field->window, "value") == "walk";
            },
            seconds(20)))
            << program.lastSeen();
        ASSERT_TRUE(clickOn(*save, "the file dialog's Save"));
    } else {
        // The toolkit's own file chooser: the path into its name field.
        const JsonValue& chooser = ui->nativeWindows().front();
        const JsonValue* entry = nullptr;
        for (const JsonValue& widget : arrayOf(chooser, "widgets"))
            if (textOf(widget, "kind") == "entry" && !entry)
                entry = &widget;
        ASSERT_NE(entry, nullptr) << program.lastSeen();
        ASSERT_TRUE(clickAt(rectOf(*entry).centreX(), rectOf(*entry).centreY(),
                            program.windowAt(rectOf(chooser)), "the file chooser's name field"));
        ASSERT_TRUE(program.input().key("ctrl+a"));
        ASSERT_TRUE(program.input().type((documents / "walk.cal").string()));
        ASSERT_TRUE(program.input().key("Return"));
    }
    fs::path saved;
    EXPECT_TRUE(korr::testing::waitUntil(
        [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            for (const fs::path& file : calibrationFiles(documents))
                if (!calibrations.count(file))
                    saved = file;
            return !saved.empty();
        },
        seconds(60)))
        << "Save As wrote no calibration file\n"
        << program.lastSeen();
    ASSERT_TRUE(program.waitFor(
        [](const Ui& now) { return !now.topOfType("CalBrowser") && now.nativeWindows().empty(); },
        seconds(60)))
        << "the file dialog stayed\n"
        << program.lastSeen();
    if (!saved.empty()) {
        EXPECT_TRUE(korr::testing::waitUntil(
            [&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                return mainTitle().find(saved.filename().string()) != std::string::npos;
            },
            seconds(30)))
            << "the title says \"" << mainTitle() << "\" after the calibration was saved as "
            << saved.filename();
        EXPECT_EQ(mainTitle().find("[Modified]"), std::string::npos)
            << "the title says \"" << mainTitle() << "\" right after the save";
    }

    // ---- 5. EC&U > Verify ----
    ASSERT_TRUE(chooseMenu({"ECU", "Verify Calibration..."}));
    ui = program.waitFor([](const Ui& now) { return now.shows("No Differences"); }, seconds(120));
    ASSERT_TRUE(ui) << "Verify did not say \"No Differences\"\n" << program.lastSeen();
    screenshot("5-verified");
    {
        // The box is the window that says so; it has just opened.
        const JsonValue* box = nullptr;
        for (const JsonValue& top : ui->topWindows())
            for (const Found& f : ui->windows())
                if (f.top == &top && textOf(*f.window, "label") == "No Differences")
                    box = &top;
        if (box)
            focusWindow(*box);
        else if (!ui->nativeWindows().empty())
            focusWindow(ui->nativeWindows().front());
        ASSERT_TRUE(program.input().key("Return"));
    }
    if (!program.waitFor([](const Ui& now) { return !now.shows("No Differences"); }, seconds(20))) {
        std::string focused;
        if (const std::optional<Ui> now = program.ask())
            if (const std::optional<Found> f =
                    now->find([](const JsonValue& w) { return flagOf(w, "focus"); }))
                focused = textOf(*f->window, "type");
        ADD_FAILURE() << "Enter did not close the \"No Differences\" box (its keyboard focus is on "
                      << (focused.empty() ? "nothing" : focused) << ")\n"
                      << program.lastSeen();
        // Its OK button, to go on.
        const std::optional<Ui> now = program.ask();
        ASSERT_TRUE(now) << program.lastSeen();
        std::optional<Found> ok;
        for (const Found& f : now->windows())
            if (!ok && isType(*f.window, "Button") && textOf(*f.window, "label") == "OK" &&
                f.top != now->mainFrame())
                ok = f;
        ASSERT_TRUE(ok) << "the box has no OK button\n" << program.lastSeen();
        ASSERT_TRUE(clickOn(*ok, "the box's OK"));
        ASSERT_TRUE(
            program.waitFor([](const Ui& n) { return !n.shows("No Differences"); }, seconds(20)))
            << program.lastSeen();
    }

    // ---- 6. PC logging ----
    // The page first, to watch it log.
    ASSERT_TRUE(chooseMenu({"Logging", "PC Logging", "Configure PC Logging"}));
    ASSERT_TRUE(program.waitFor(
        [](const Ui& now) { return now.findType("PCLoggingPanel").has_value(); }, seconds(60)))
        << "Logging > PC Logging showed no PC logging page\n"
        << program.lastSeen();
    ASSERT_TRUE(chooseMenu({"Logging", "PC Logging", "Start PC Logging"}));
    const auto logStart = Clock::now();
    EXPECT_TRUE(program.waitFor(
        [](const Ui& now) { return now.pane("PcLoggingStatePane") == "PC Logging ON"; },
        seconds(30)))
        << "the status bar's PC logging pane does not say \"PC Logging ON\" while it logs\n"
        << program.lastSeen();
    // Five seconds of the engine's channels.
    ASSERT_TRUE(program.waitFor([&](const Ui&) { return Clock::now() - logStart > seconds(5); },
                                seconds(60)))
        << program.lastSeen();
    screenshot("6-logging", "first-steps-3-logging.png");
    ASSERT_TRUE(stopPcLoggingAndPlayTheExport("6-export"));
    // The exported log in Log Playback: its lanes show the logged channels.
    ui = program.waitFor([](const Ui& now) { return now.findType("LogTracePanel").has_value(); },
                         seconds(120));
    ASSERT_TRUE(ui) << "the export did not open in Log Playback\n" << program.lastSeen();
    const auto lanesOf = [](const Ui& now) -> const JsonValue::Elements& {
        static const JsonValue::Elements none;
        const std::optional<Found> traces = now.findType("LogTracePanel");
        return traces ? arrayOf(*traces->window, "lanes") : none;
    };
    const auto drawnTraces = [&](const Ui& now) {
        int drawn = 0;
        for (const JsonValue& lane : lanesOf(now))
            for (const JsonValue& trace : arrayOf(lane, "traces"))
                if (memberOf(trace, "plotted"))
                    ++drawn;
        return drawn;
    };
    ui = program.waitFor([&](const Ui& now) { return drawnTraces(now) > 0; }, seconds(60));
    if (!ui) {
        std::string lanes;
        if (const std::optional<Ui> now = program.ask())
            for (const JsonValue& lane : lanesOf(*now))
                lanes += " [lane of " + std::to_string(arrayOf(lane, "traces").size()) + " traces]";
        ADD_FAILURE() << "the log opened in Log Playback shows no drawn channel:"
                      << (lanes.empty() ? " no lanes" : lanes);
        ui = program.ask();
        ASSERT_TRUE(ui) << program.lastSeen();
    }
    screenshot("6-log");

    // ---- 7. A math channel from a lane's menu ----
    ASSERT_FALSE(lanesOf(*ui).empty()) << "Log Playback shows no lane to click";
    {
        const Rect lane = rectOf(lanesOf(*ui).front(), "plot");
        ASSERT_TRUE(clickInMain(lane.centreX(), lane.centreY(), "a lane", 3));
        const JsonValue* item = nullptr;
        Rect menu;
        const std::optional<Ui> shown = program.waitFor(
            [&](const Ui& now) {
                for (const JsonValue& m : now.menus())
                    for (const JsonValue& entry : arrayOf(m, "items"))
                        if (textOf(entry, "text") == "Add Math Channel...") {
                            item = &entry;
                            menu = rectOf(m);
                            return true;
                        }
                return false;
            },
            seconds(30));
        ASSERT_TRUE(shown) << "a right click on the lane showed no \"Add Math Channel...\"\n"
                           << program.lastSeen();
        ASSERT_TRUE(flagOf(*item, "enabled")) << program.lastSeen();
        ASSERT_TRUE(clickAt(rectOf(*item).centreX(), rectOf(*item).centreY(),
                            program.windowAt(menu), "\"Add Math Channel...\"", 1, false));
    }
    ui = waitForWindow("MathChannelDialog", seconds(60));
    ASSERT_TRUE(ui) << "\"Add Math Channel...\" opened no dialog\n" << program.lastSeen();
    {
        const JsonValue& dialog = *ui->topOfType("MathChannelDialog");
        focusWindow(dialog);
        const std::optional<Found> name = ui->findIn(dialog, "wxTextCtrl", "");
        const std::optional<Found> script = ui->findIn(dialog, "CodeEditor", "");
        ASSERT_TRUE(name && script) << program.lastSeen();
        ASSERT_TRUE(clickOn(*name, "the math channel's name"));
        ASSERT_TRUE(program.input().type("lambda_minus_one"));
        ASSERT_TRUE(clickOn(*script, "the math channel's expression"));
        ASSERT_TRUE(program.input().type("'Lambda' - 1"));
        EXPECT_TRUE(program.waitFor(
            [](const Ui& now) {
                const JsonValue* d = now.topOfType("MathChannelDialog");
                const std::optional<Found> n = d ? now.findIn(*d, "wxTextCtrl", "") : std::nullopt;
                const std::optional<Found> s = d ? now.findIn(*d, "CodeEditor", "") : std::nullopt;
                return n && s && textOf(*n->window, "value") == "lambda_minus_one" &&
                       textOf(*s->window, "value") == "'Lambda' - 1";
            },
            seconds(20)))
            << "the math channel dialog does not show what was typed\n"
            << program.lastSeen();
        screenshot("7-math");
        const std::optional<Ui> now = program.ask();
        ASSERT_TRUE(now && now->topOfType("MathChannelDialog")) << program.lastSeen();
        const std::optional<Found> ok =
            now->findIn(*now->topOfType("MathChannelDialog"), "wxButton", "OK");
        ASSERT_TRUE(ok) << program.lastSeen();
        ASSERT_TRUE(clickOn(*ok, "the math channel's OK"));
    }
    ASSERT_TRUE(program.waitFor([](const Ui& now) { return !now.topOfType("MathChannelDialog"); },
                                seconds(60)))
        << "the math channel dialog stayed after OK\n"
        << program.lastSeen();
    const auto mathTrace = [&](const Ui& now) -> std::pair<const JsonValue*, const JsonValue*> {
        for (const JsonValue& lane : lanesOf(now))
            for (const JsonValue& trace : arrayOf(lane, "traces"))
                if (textOf(trace, "channel") == "lambda_minus_one" && memberOf(trace, "plotted"))
                    return {&lane, &trace};
        return {nullptr, nullptr};
    };
    ui = program.waitFor([&](const Ui& now) { return mathTrace(now).first != nullptr; },
                         seconds(60));
    EXPECT_TRUE(ui) << "OK drew no lambda_minus_one in Log Playback\n" << program.lastSeen();
    if (ui) {
        const JsonValue* lane = mathTrace(*ui).first;
        const JsonValue* trace = mathTrace(*ui).second;
        const JsonValue::Elements& plotted = arrayOf(*trace, "plotted");
        // Lambda of about one, less one, from the lambda's first sample on
        // (the export's ticks before it hold 0).
        EXPECT_GT(plotted.back().number().asDouble(), -0.5);
        EXPECT_LT(plotted.back().number().asDouble(), 0.5);
        // Drawn on the screen, in the trace's colour.
        EXPECT_TRUE(korr::testing::waitUntil(
            [&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                return pixelsNear(program.display(), rectOf(*lane, "plot"),
                                  textOf(*trace, "colour"), 60) > 20;
            },
            seconds(20)))
            << "no pixel of lambda_minus_one's colour " << textOf(*trace, "colour")
            << " in its lane";
    }
    screenshot("7-drawn", "first-steps-4-log.png");

    // ---- 8. The close box ----
    // After Save As nothing is left to save: Edit > Undo takes the typed
    // value back out of the ECU, which leaves the calibration changed since
    // its file, and the close box asks about it.
    ASSERT_TRUE(chooseMenu({"Edit", "Undo"}));
    EXPECT_TRUE(program.waitFor([&](const Ui& now) { return changedCells(now, base).empty(); },
                                seconds(60)))
        << "Edit > Undo did not put the old value back on the ECU\n"
        << program.lastSeen();
    EXPECT_TRUE(korr::testing::waitUntil(
        [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            return mainTitle().rfind("[Modified] ", 0) == 0;
        },
        seconds(30)))
        << "the title says \"" << mainTitle() << "\" with a change since the file was saved";
    korr::testing::sendCloseRequest(program.display(), mainWindow);
    bool prompted = false;
    while (program.running()) {
        const std::optional<Ui> now = program.waitFor(
            [](const Ui& n) {
                return n
                    .find([](const JsonValue& w) {
                        return textOf(w, "type").find("Button") != std::string::npos &&
                               textOf(w, "label").rfind("Discard", 0) == 0;
                    })
                    .has_value();
            },
            seconds(60));
        if (!now)
            break;
        prompted = true;
        screenshot("8-prompt");
        const std::optional<Found> discard = now->find([](const JsonValue& w) {
            return textOf(w, "type").find("Button") != std::string::npos &&
                   textOf(w, "label").rfind("Discard", 0) == 0;
        });
        ASSERT_TRUE(clickOn(*discard, "Discard"));
        // The next question, if any, once this one has gone.
        program.waitFor([&](const Ui& n) { return !n.topOfType(textOf(*discard->top, "type")); },
                        seconds(30));
    }
    ASSERT_TRUE(program.waitForEnd(seconds(120))) << program.lastSeen();
    EXPECT_TRUE(prompted) << "the close box asked nothing about the unsaved change before the "
                             "program ended";
    EXPECT_EQ(program.exitCode(), std::optional<int>(0)) << program.ending();
    EXPECT_TRUE(program.crashReports().empty()) << program.ending();
}

} // namespace
} // namespace userwalk
