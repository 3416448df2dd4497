#pragma once
// The fixture of the walks a user makes on the demo with real input alone:
// the program started in a fresh home on the test display, its main window
// placed as a user drags it, and the hands and eyes the steps use (clicks
// on what the account shows, menus opened with the pointer, windows waited
// for, screenshots). Each walk is a test of its own on a fixture derived
// from this one.
#include "app/settings/ThemeSettings.h"
#include "app/settings/UserSettings.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

// Last: the X headers' macros would change the headers after them.
#include "app/startup/tests/walk/UserDriver.h"

namespace userwalk {

using std::chrono::seconds;
using ::testing::AssertionFailure;
using ::testing::AssertionResult;
using ::testing::AssertionSuccess;

// The demo unit's fuel map, from the unit's source: its address, the size
// of a cell and its scaling.
struct FuelMap
{
    std::uint32_t address = 0;
    std::uint32_t cells = 0;
    double scale = 0;
};

inline FuelMap demoFuelMap()
{
    JsonValue unit;
    FuelMap map;
    if (unit.parse(korr::testing::readFile(korr::testing::inBuildTree(KORR_DEMO_UNIT_SOURCE)))
            .code != korr::parsers::ErrorCode{})
        return map;
    for (const JsonValue& entry : arrayOf(unit, "maps"))
        if (textOf(entry, "name") == "Fuel Map" && textOf(entry, "type") == "u16") {
            map.address = std::uint32_t(std::stoul(textOf(entry, "address"), nullptr, 16));
            map.scale = numberOf(entry, "scale");
            for (const JsonValue& row : arrayOf(entry, "values"))
                map.cells += std::uint32_t(row.elements().size());
        }
    return map;
}

class UserWalkFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const char* folder = std::getenv("KORR_DEMO_PICTURES"); folder && *folder)
            pictures = folder;
        map = demoFuelMap();
        ASSERT_GT(map.cells, 0u) << "the demo unit's fuel map was not found";
        const std::string error = program.start([this](Program& p) {
            const korr::String settingsPath =
                korr::String((p.dataFolder() / "user_settings.xml").string());
            korr::UserSettings settings;
            settings.loadFrom(settingsPath);
            // The walk never reaches the network, and starts on the frame
            // without the Quick Start over it.
            settings.setValue(korr::String("updates/enabled"), korr::Variant(false));
            settings.setShowStartPage(false);
            prepareSettings(settings);
            settings.saveTo(settingsPath);
            // The README's pictures: the light theme, as a new user on a
            // light desktop sees it.
            if (!pictures.empty())
                korr::ThemeSettings(korr::String((p.dataFolder() / "theme.xml").string()))
                    .setDark(false);
        });
        ASSERT_TRUE(error.empty()) << error;
        // The test displays are 1280 by 1024.
        ASSERT_GE(DisplayWidth(program.display(), 0), kMainPlace.width);
        ASSERT_GE(DisplayHeight(program.display(), 0), kMainPlace.height + 100);
        mainWindow = korr::testing::waitForMainWindow(program.display(), program.pid());
        ASSERT_NE(mainWindow, 0u) << "no main window showed\n" << program.lastSeen();
        // The size a user drags the window to: room for the Fuel page.
        ASSERT_TRUE(program.place(mainWindow, kMainPlace))
            << "the main window did not take its new size";
        ASSERT_TRUE(program.waitFor([](const Ui& ui) {
            return ui.mainFrame() && rectOf(*ui.mainFrame()) == kMainPlace;
        })) << program.lastSeen();
    }

    // What a walk keeps in the fresh home's settings before the program
    // starts (a device the machine's lists do not show, say).
    virtual void prepareSettings(korr::UserSettings&) {}

    // ---- Looking ----

    void screenshot(const std::string& name, const char* readmeName = nullptr)
    {
        const Rect screen{0, 0, DisplayWidth(program.display(), 0),
                          DisplayHeight(program.display(), 0)};
        EXPECT_TRUE(saveScreen(program.display(), screen,
                               korr::testing::screenshotPath("user-walk-" + name + ".png")))
            << name;
        // The README's pictures show the main window, menu bar included.
        if (readmeName && !pictures.empty()) {
            EXPECT_TRUE(
                saveScreen(program.display(), program.geometry(mainWindow), pictures / readmeName))
                << readmeName;
        }
    }
    std::string mainTitle() { return program.title(mainWindow); }
    // The fuel map's cells as the simulated ECU holds them; empty when the
    // account has none of its memory.
    std::vector<int> fuelCells(const Ui& ui) const
    {
        const std::vector<std::uint8_t> bytes = ui.ecuBytes(map.address, map.cells * 2);
        std::vector<int> cells;
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
            cells.push_back(bytes[i] | bytes[i + 1] << 8);
        return cells;
    }
    // The Fuel page's grid, once it shows cells.
    static std::optional<Found> fuelGrid(const Ui& ui)
    {
        for (const Found& grid :
             ui.findAll([](const JsonValue& w) { return isType(w, "MetaGrid2"); }))
            if (!arrayOf(*grid.window, "cells").empty())
                return grid;
        return std::nullopt;
    }
    // A value cell of the Fuel page's grid as shown, or null.
    static const JsonValue* cellAt(const Ui& ui, int row, int column)
    {
        if (const std::optional<Found> grid = fuelGrid(ui))
            for (const JsonValue& c : arrayOf(*grid->window, "cells"))
                if (textOf(c, "area") == "values" && numberOf(c, "row") == row &&
                    numberOf(c, "column") == column)
                    return &c;
        return nullptr;
    }
    // Clicks the fuel map's cell (row, column), types "9.5" into the set-value
    // box it opens and presses Return; the account once the simulated ECU
    // holds the one changed cell (raw 950) and the grid shows "9.50", else
    // none (the test has failed).
    std::optional<Ui> typeNinePointFiveInto(const Ui& ui, int row, int column,
                                            const std::vector<int>& base)
    {
        const JsonValue* cell = cellAt(ui, row, column);
        if (!cell) {
            ADD_FAILURE() << "the grid shows no cell at row " << row + 1 << ", column "
                          << column + 1 << "\n"
                          << program.lastSeen();
            return std::nullopt;
        }
        const Rect place = rectOf(*cell);
        if (!clickInMain(place.centreX(), place.centreY(), "the fuel map's cell"))
            return std::nullopt;
        if (!program.waitFor(
                [&](const Ui& now) {
                    const JsonValue* c = cellAt(now, row, column);
                    return c && flagOf(*c, "selected");
                },
                std::chrono::seconds(20))) {
            ADD_FAILURE() << "the click did not select the cell\n" << program.lastSeen();
            return std::nullopt;
        }
        if (!program.input().type("9.5"))
            return std::nullopt;
        if (!program.waitFor(
                [](const Ui& now) {
                    const std::optional<Found> box = now.findType("SetValuePopupWindow");
                    const std::optional<Found> field =
                        box ? now.findIn(*box->top, "TextEdit", "") : std::nullopt;
                    return field && textOf(*field->window, "value") == "9.5";
                },
                std::chrono::seconds(20))) {
            ADD_FAILURE() << "typing on the cell opened no \"Set site value(s)\" box showing it\n"
                          << program.lastSeen();
            return std::nullopt;
        }
        if (!program.input().key("Return"))
            return std::nullopt;
        std::optional<Ui> typed = program.waitFor(
            [&](const Ui& now) {
                const JsonValue* c = cellAt(now, row, column);
                const auto changed = changedCells(now, base);
                return c && !now.findType("SetValuePopupWindow") && changed.size() == 1 &&
                       changed.front().second == 950 && textOf(*c, "text") == "9.50";
            },
            std::chrono::seconds(60));
        if (!typed)
            ADD_FAILURE()
                << "the typed value did not reach the simulated ECU as the grid shows it\n"
                << program.lastSeen();
        return typed;
    }
    // The cells that differ from `base`: (index, raw value).
    std::vector<std::pair<int, int>> changedCells(const Ui& ui, const std::vector<int>& base) const
    {
        std::vector<std::pair<int, int>> changed;
        const std::vector<int> now = fuelCells(ui);
        for (std::size_t i = 0; i < now.size() && i < base.size(); ++i)
            if (now[i] != base[i])
                changed.push_back({int(i), now[i]});
        return changed;
    }
    std::string ecuText(int raw) const
    {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", raw * map.scale);
        return text;
    }
    std::string cellAddress(int index) const
    {
        char text[16];
        std::snprintf(text, sizeof text, "0x%X", unsigned(map.address + 2 * index));
        return text;
    }

    // ---- Doing ----

    // A click on the point, which belongs to the program's X window
    // `target` (a top-level window or a menu): the pointer moves there, a
    // look at what lies on top, then the click; the window clicked into takes the keyboard
    // (menus keep it themselves). A window of the program's over the point
    // is a fault a user meets: it is reported, and moved aside as the user
    // would drag it.
    AssertionResult clickAt(int x, int y, Window target, const std::string& what,
                            unsigned button = 1, bool takesKeyboard = true)
    {
        if (!target)
            return AssertionFailure() << what << ": its window is not on the screen\n"
                                      << program.lastSeen();
        // The hand goes to the point first. A tip the program showed for
        // what the pointer rested on before goes off once the pointer has
        // left it; the press waits for that, as a person waits for a tip to
        // vanish before clicking where it was.
        program.input().moveTo(x, y);
        Window top = program.topWindowAt(x, y);
        for (const auto until = Clock::now() + seconds(5); top != target && Clock::now() < until;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            top = program.topWindowAt(x, y);
        }
        // A notice the program shows in its corner (the one of an Ethernet
        // ECU that another test's simulator announces on this machine,
        // "SIMTEST", is none of the walk's doing) goes aside without a
        // fault, as a person pushes it out of the way; any other window
        // over the target is a fault. A notice still sliding in takes its
        // place again, so it is moved until the target is on top.
        for (int moves = 0; top != target && moves < 5; ++moves) {
            if (program.title(top) != "NotificationPanel")
                ADD_FAILURE() << what << " at " << x << "," << y << " is covered by the window \""
                              << program.title(top) << "\" " << program.geometry(top).text()
                              << "; it is moved aside";
            // Below the main window, which takes the screen's width.
            Rect aside = program.geometry(top);
            aside.y = DisplayHeight(program.display(), 0) - 40;
            program.place(top, aside);
            for (const auto until = Clock::now() + seconds(3);
                 program.topWindowAt(x, y) != target && Clock::now() < until;)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            top = program.topWindowAt(x, y);
        }
        program.input().click(x, y, button);
        if (takesKeyboard)
            program.focus(target);
        return AssertionSuccess();
    }
    AssertionResult clickInMain(int x, int y, const std::string& what, unsigned button = 1)
    {
        return clickAt(x, y, mainWindow, what, button);
    }
    // A click on the middle of the window `found`.
    AssertionResult clickOn(const Found& found, const std::string& what, unsigned button = 1)
    {
        // A window that has just opened may still be on its way to its
        // place: the account and the screen agree once it is there.
        const std::string topType = textOf(*found.top, "type");
        const std::string type = textOf(*found.window, "type");
        const std::string label = textOf(*found.window, "label");
        Rect place = rectOf(*found.window);
        bool enabled = flagOf(*found.window, "enabled");
        Window target = program.windowAt(rectOf(*found.top), textOf(*found.top, "title"));
        const auto until = Clock::now() + seconds(30);
        while (!target && Clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            const std::optional<Ui> now = program.ask();
            const JsonValue* top = now ? now->topOfType(topType) : nullptr;
            const std::optional<Found> again = top ? now->find([&](const JsonValue& w) {
                return textOf(w, "type") == type && textOf(w, "label") == label;
            })
                                                   : std::nullopt;
            if (!again)
                continue;
            place = rectOf(*again->window);
            enabled = flagOf(*again->window, "enabled");
            target = program.windowAt(rectOf(*again->top), textOf(*again->top, "title"));
        }
        if (place.empty())
            return AssertionFailure() << what << " has no place on the screen";
        if (!enabled)
            return AssertionFailure() << what << " is disabled\n" << program.lastSeen();
        return clickAt(place.centreX(), place.centreY(), target, what, button);
    }

    // ---- The View Explorer ----

    // The explorer's tree, when it shows rows.
    static std::optional<Found> explorerTree(const Ui& ui)
    {
        const std::optional<Found> panel = ui.findType("ViewsPanel");
        if (!panel)
            return std::nullopt;
        for (const Found& f : ui.windows())
            if (f.top == panel->top && isType(*f.window, "ViewItemTreeGrid") &&
                !arrayOf(*f.window, "cells").empty() && !rectOf(*f.window).empty())
                return f;
        return std::nullopt;
    }
    // The explorer's row showing that text, the first below the row that
    // shows `after` when given.
    static const JsonValue* explorerRow(const Ui& ui, const std::string& text,
                                        const std::string& after = std::string())
    {
        const std::optional<Found> tree = explorerTree(ui);
        if (!tree)
            return nullptr;
        bool passed = after.empty();
        for (const JsonValue& c : arrayOf(*tree->window, "cells")) {
            if (!passed) {
                passed = textOf(c, "text") == after;
                continue;
            }
            if (textOf(c, "text") == text && !rectOf(c).empty())
                return &c;
        }
        return nullptr;
    }
    // A click on the explorer's row `text` (below `after`), on its text,
    // clear of the expander; the row takes the keyboard once it shows
    // selected, then the key.
    AssertionResult pressOnExplorerRow(const std::string& text, const std::string& after,
                                       const std::string& what, const std::string& key)
    {
        const std::optional<Ui> ui = program.waitFor(
            [&](const Ui& now) { return explorerRow(now, text, after) != nullptr; }, seconds(30));
        if (!ui)
            return AssertionFailure() << "the explorer shows no " << what << "\n"
                                      << program.lastSeen();
        const Rect place = rectOf(*explorerRow(*ui, text, after));
        if (AssertionResult clicked =
                clickAt(place.x + std::min(place.width / 3, 60), place.centreY(), mainWindow, what);
            !clicked)
            return clicked;
        if (!program.waitFor(
                [&](const Ui& now) {
                    const JsonValue* row = explorerRow(now, text, after);
                    return row && flagOf(*row, "selected");
                },
                seconds(10)))
            return AssertionFailure() << "a click left " << what << " unselected\n"
                                      << program.lastSeen();
        if (!program.input().key(key))
            return AssertionFailure() << "the display took no " << key << " key";
        return AssertionSuccess();
    }
    // The explorer's row `text` (below `after`) unfolded with Right until
    // `child` shows below it: the explorer may fill in again meanwhile and
    // fold it, and a click may land while it does; then again.
    std::optional<Ui> unfoldExplorerRow(const std::string& text, const std::string& after,
                                        const std::string& child, const std::string& what)
    {
        for (int attempt = 0; attempt < 4; ++attempt) {
            std::optional<Ui> ui = program.ask();
            if (ui && explorerRow(*ui, child, text))
                return ui;
            if (!pressOnExplorerRow(text, after, what, "Right"))
                continue;
            ui = program.waitFor(
                [&](const Ui& now) { return explorerRow(now, child, text) != nullptr; },
                seconds(10));
            if (ui)
                return ui;
        }
        return std::nullopt;
    }

    // Opens the menus along `path` with the pointer, the first in the menu
    // bar, each further one from the last: a submenu opens as the pointer
    // rests on it, the last item is clicked. The menus then close.
    AssertionResult chooseMenu(const std::vector<std::string>& path)
    {
        std::string chain = path.front();
        for (std::size_t i = 1; i < path.size(); ++i)
            chain += " > " + path[i];
        std::optional<Ui> ui = program.ask();
        if (!ui)
            return AssertionFailure() << chain << ": " << program.lastSeen();
        const JsonValue* title = nullptr;
        for (const JsonValue& entry : ui->menuBar())
            if (textOf(entry, "label") == path.front())
                title = &entry;
        if (!title || rectOf(*title).empty())
            return AssertionFailure()
                   << chain << ": the menu bar shows no \"" << path.front() << "\"\n"
                   << program.lastSeen();
        if (!flagOf(*title, "enabled"))
            return AssertionFailure() << chain << ": \"" << path.front() << "\" is disabled";
        const Rect bar = rectOf(*title);
        // A menu that closes before its item is reached (the menu bar is
        // rebuilt as a connect fills its object lists) is opened again, as
        // a person clicks the title once more.
        AssertionResult walked = AssertionSuccess();
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (attempt > 0) {
                program.input().key("Escape");
                program.waitFor([](const Ui& now) { return now.menus().empty(); }, seconds(10));
            }
            if (AssertionResult clicked = clickInMain(bar.centreX(), bar.centreY(), chain);
                !clicked)
                return clicked;
            walked = walkMenus(path, 1, chain, {}, seconds(20));
            // Only a menu that did not open is tried again: an item once
            // clicked is never clicked twice.
            if (walked || std::string(walked.message()).find("no menu with") == std::string::npos)
                return walked;
        }
        return walked;
    }

    // A right click at the point in the main window, then the items along
    // `path` in the pop-up menu: a submenu opens as the pointer rests on
    // it, the last item is clicked. `shot`, when given, names the
    // screenshot taken while the last menu is open.
    AssertionResult chooseFromContextMenu(int x, int y, const std::vector<std::string>& path,
                                          const std::string& shot = {})
    {
        std::string chain = "the context menu";
        for (const std::string& label : path)
            chain += " > " + label;
        if (AssertionResult clicked = clickInMain(x, y, chain, 3); !clicked)
            return clicked;
        return walkMenus(path, 0, chain, shot);
    }

    // The items of `path` from `from` on, each in a menu that opened after
    // the ones before it: the pointer rests on each submenu's item and
    // clicks the last (a screenshot named `shot` first, when given); the
    // menus then close. `chain` names the path in the reports.
    AssertionResult walkMenus(const std::vector<std::string>& path, std::size_t from,
                              const std::string& chain, const std::string& shot = {},
                              seconds bound = seconds(30))
    {
        std::vector<Rect> opened;
        for (std::size_t level = from; level < path.size(); ++level) {
            const std::string& label = path[level];
            const JsonValue* item = nullptr;
            Rect menu;
            const std::optional<Ui> shown = program.waitFor(
                [&](const Ui& now) {
                    for (auto m = now.menus().rbegin(); m != now.menus().rend(); ++m) {
                        if (std::find(opened.begin(), opened.end(), rectOf(*m)) != opened.end())
                            continue;
                        for (const JsonValue& entry : arrayOf(*m, "items"))
                            if (textOf(entry, "text") == label) {
                                item = &entry;
                                menu = rectOf(*m);
                                return true;
                            }
                    }
                    return false;
                },
                bound);
            if (!shown || !item)
                return AssertionFailure() << chain << ": no menu with \"" << label << "\" opened\n"
                                          << program.lastSeen();
            // The account holds the item: keep it while it is used.
            const Ui holding = *shown;
            if (!flagOf(*item, "enabled"))
                return AssertionFailure() << chain << ": \"" << label << "\" is disabled\n"
                                          << program.lastSeen();
            const Rect place = rectOf(*item);
            opened.push_back(menu);
            if (level + 1 < path.size()) {
                program.input().moveTo(place.centreX(), place.centreY());
                continue;
            }
            if (!shot.empty()) {
                program.input().moveTo(place.centreX(), place.centreY());
                screenshot(shot);
            }
            if (AssertionResult clicked = clickAt(place.centreX(), place.centreY(),
                                                  program.windowAt(menu), chain, 1, false);
                !clicked)
                return clicked;
        }
        if (!program.waitFor([](const Ui& now) { return now.menus().empty(); }, seconds(30)))
            return AssertionFailure() << chain << ": the menus stayed open\n" << program.lastSeen();
        return AssertionSuccess();
    }

    // Waits until what `places` finds (a window and its parts) stands still
    // between two looks, as a person waits before clicking into a window
    // that is still taking its place: the account then, or nothing.
    std::optional<Ui> waitForRest(const std::function<std::vector<Rect>(const Ui&)>& places,
                                  seconds bound)
    {
        std::vector<Rect> before;
        return program.waitFor(
            [&](const Ui& now) {
                std::vector<Rect> found = places(now);
                const bool still = !found.empty() && found == before;
                before = std::move(found);
                if (!still)
                    std::this_thread::sleep_for(std::chrono::milliseconds(200));
                return still;
            },
            bound);
    }
    // The places of a grid and its cells, for waitForRest.
    static std::vector<Rect> gridPlaces(const std::optional<Found>& grid)
    {
        std::vector<Rect> places;
        if (grid) {
            places.push_back(rectOf(*grid->window));
            for (const JsonValue& c : arrayOf(*grid->window, "cells"))
                places.push_back(rectOf(c));
        }
        return places;
    }

    // Logging > PC Logging > Stop PC Logging, the end-of-log dialog's
    // "Export to STF Log" ticked and its Ok, then the export dialog's
    // "Open in" ticked (Log Playback, its viewer) and its Ok: the export
    // then opens in Log Playback. `shot` names the screenshot of the export
    // dialog ready to go, when given.
    AssertionResult stopPcLoggingAndPlayTheExport(const std::string& shot = {})
    {
        if (AssertionResult chosen = chooseMenu({"Logging", "PC Logging", "Stop PC Logging"});
            !chosen)
            return chosen;
        std::optional<Ui> ui = waitForWindow("PCLoggingCompleteDialog", seconds(60));
        if (!ui)
            return AssertionFailure() << "Stop showed no end-of-log dialog\n" << program.lastSeen();
        {
            const JsonValue& done = *ui->topOfType("PCLoggingCompleteDialog");
            const std::optional<Found> exportBox =
                ui->findIn(done, "CheckBox", "Export to STF Log");
            const std::optional<Found> ok = ui->findIn(done, "Button", "Ok");
            if (!exportBox || !ok)
                return AssertionFailure() << "the end-of-log dialog has no export box or no Ok\n"
                                          << program.lastSeen();
            if (!flagOf(*exportBox->window, "checked"))
                if (AssertionResult clicked = clickOn(*exportBox, "\"Export to STF Log\"");
                    !clicked)
                    return clicked;
            if (AssertionResult clicked = clickOn(*ok, "the end-of-log dialog's Ok"); !clicked)
                return clicked;
        }
        ui = waitForWindow("PCLoggingExportDialog", seconds(60));
        if (!ui)
            return AssertionFailure() << "the log's export dialog did not open\n"
                                      << program.lastSeen();
        const JsonValue& exporting = *ui->topOfType("PCLoggingExportDialog");
        const auto openInBox = [](const Ui& now) {
            return now.find([](const JsonValue& w) {
                return isType(w, "CheckBox") && textOf(w, "label").rfind("Open in", 0) == 0;
            });
        };
        const std::optional<Found> openIn = openInBox(*ui);
        const std::optional<Found> viewer = ui->findIn(exporting, "wxChoice", "");
        if (!openIn || !viewer)
            return AssertionFailure() << "the export dialog has no \"Open in\" or no viewer\n"
                                      << program.lastSeen();
        EXPECT_EQ(textOf(*viewer->window, "value"), "Log Playback");
        if (!flagOf(*openIn->window, "checked"))
            if (AssertionResult clicked = clickOn(*openIn, "\"Open in\""); !clicked)
                return clicked;
        if (!program.waitFor(
                [&](const Ui& now) {
                    const std::optional<Found> box = openInBox(now);
                    return box && flagOf(*box->window, "checked");
                },
                seconds(20)))
            return AssertionFailure() << "\"Open in\" stayed clear\n" << program.lastSeen();
        if (!shot.empty())
            screenshot(shot);
        const std::optional<Found> ok = ui->findIn(exporting, "Button", "Ok");
        if (!ok)
            return AssertionFailure() << "the export dialog has no Ok\n" << program.lastSeen();
        return clickOn(*ok, "the export's Ok");
    }

    // Waits for a shown top-level window of the class: its account.
    // Waits for a shown top-level window of the class, in its place on the
    // screen: its account.
    std::optional<Ui> waitForWindow(std::string_view type, seconds bound = seconds(120))
    {
        return program.waitFor(
            [&](const Ui& ui) {
                const JsonValue* top = ui.topOfType(type);
                return top && program.windowAt(rectOf(*top), textOf(*top, "title")) != 0;
            },
            bound);
    }
    // Gives the keyboard to the shown window, as a window manager gives it
    // to a window that has just opened.
    void focusWindow(const JsonValue& top)
    {
        if (const Window window = program.windowAt(rectOf(top), textOf(top, "title")))
            program.focus(window);
    }

    // ECU > Connect through the safety warning: its box ticked, its Ok
    // clicked, until the status bar says "Online". Screenshots named after
    // `shots` at the warning, once ticked; the account once online, or
    // nothing (the reason reported) when a step failed.
    // ECU > ECU Definition Extensions..., its add button (the topmost), the
    // file's path typed into the toolkit's chooser and Return: the manager
    // stays open.
    AssertionResult importDefinitionExtension(const fs::path& file, const std::string& shot)
    {
        if (AssertionResult chosen = chooseMenu({"ECU", "ECU Definition Extensions..."}); !chosen)
            return chosen;
        std::optional<Ui> ui = waitForWindow("EdxManagerDialog", std::chrono::seconds(60));
        if (!ui)
            return AssertionFailure() << "the menu showed no extension manager\n"
                                      << program.lastSeen();
        const JsonValue* manager = ui->topOfType("EdxManagerDialog");
        std::vector<Found> buttons =
            ui->findAll([](const JsonValue& w) { return isType(w, "Button"); });
        buttons.erase(std::remove_if(buttons.begin(), buttons.end(),
                                     [&](const Found& f) { return f.top != manager; }),
                      buttons.end());
        if (buttons.empty())
            return AssertionFailure() << "the manager has no buttons";
        std::sort(buttons.begin(), buttons.end(), [](const Found& a, const Found& b) {
            return rectOf(*a.window).y < rectOf(*b.window).y;
        });
        if (AssertionResult clicked = clickOn(buttons.front(), "the add button"); !clicked)
            return clicked;
        ui = program.waitFor([](const Ui& now) { return !now.nativeWindows().empty(); },
                             std::chrono::seconds(60));
        if (!ui)
            return AssertionFailure() << "the add button showed no file chooser\n"
                                      << program.lastSeen();
        if (const Window window = program.windowAt(rectOf(ui->nativeWindows().front())))
            program.focus(window);
        if (!program.input().type(file.string()))
            return AssertionFailure() << "typing the path failed";
        screenshot(shot);
        const std::string title = textOf(ui->nativeWindows().front(), "title");
        if (!program.input().key("Return"))
            return AssertionFailure() << "Return failed";
        return chooserAccepted(title);
    }

    // After the Return that should have accepted the toolkit's file chooser
    // titled `title`: closed, or its Open or Save button clicked as a user
    // would, for the name field's completion can take the Return for itself
    // on a busy machine.
    AssertionResult chooserAccepted(const std::string& title)
    {
        const auto chooser = [&](const Ui& now) -> const JsonValue* {
            for (const JsonValue& native : now.nativeWindows())
                if (textOf(native, "title") == title)
                    return &native;
            return nullptr;
        };
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (program.waitFor([&](const Ui& now) { return chooser(now) == nullptr; },
                                std::chrono::seconds(8)))
                return AssertionSuccess();
            const std::optional<Ui> open = program.ask();
            const JsonValue* native = open ? chooser(*open) : nullptr;
            if (!native)
                continue;
            for (const JsonValue& widget : arrayOf(*native, "widgets")) {
                const std::string text = textOf(widget, "text");
                if (textOf(widget, "kind") == "button" && (text == "Open" || text == "Save")) {
                    clickAt(rectOf(widget).centreX(), rectOf(widget).centreY(),
                            program.windowAt(rectOf(*native)), "the chooser's " + text);
                    break;
                }
            }
        }
        if (!program.waitFor([&](const Ui& now) { return chooser(now) == nullptr; },
                             std::chrono::seconds(20)))
            return AssertionFailure() << "the chooser \"" << title << "\" stayed open\n"
                                      << program.lastSeen();
        return AssertionSuccess();
    }

    std::optional<Ui> connect(const std::string& shots = "connect-")
    {
        const auto failed = [&](const std::string& why) -> std::optional<Ui> {
            ADD_FAILURE() << why << "\n" << program.lastSeen();
            return std::nullopt;
        };
        if (AssertionResult chosen = chooseMenu({"ECU", "Connect"}); !chosen)
            return failed(chosen.message());
        std::optional<Ui> ui = waitForWindow("SafetyWarningDialog");
        if (!ui)
            return failed("Connect showed no safety warning");
        {
            const JsonValue& warning = *ui->topOfType("SafetyWarningDialog");
            const std::optional<Found> box =
                ui->findIn(warning, "CheckBox", "I've read and understood this warning");
            const std::optional<Found> ok = ui->findIn(warning, "Button", "Ok");
            if (!box || !ok)
                return failed("the warning has no box or no Ok");
            EXPECT_FALSE(flagOf(*box->window, "checked"));
            EXPECT_FALSE(flagOf(*ok->window, "enabled"))
                << "Ok is enabled before the box is ticked";
            screenshot(shots + "warning");
            if (AssertionResult clicked = clickOn(*box, "the warning's box"); !clicked)
                return failed(clicked.message());
        }
        ui = program.waitFor(
            [](const Ui& now) {
                const JsonValue* warning = now.topOfType("SafetyWarningDialog");
                const std::optional<Found> box =
                    warning
                        ? now.findIn(*warning, "CheckBox", "I've read and understood this warning")
                        : std::nullopt;
                return box && flagOf(*box->window, "checked");
            },
            seconds(20));
        if (!ui)
            return failed("the click did not tick the warning's box");
        ui = program.waitFor(
            [](const Ui& now) {
                const JsonValue* warning = now.topOfType("SafetyWarningDialog");
                const std::optional<Found> ok =
                    warning ? now.findIn(*warning, "Button", "Ok") : std::nullopt;
                return ok && flagOf(*ok->window, "enabled");
            },
            seconds(20));
        screenshot(shots + "ticked");
        if (!ui)
            return failed("Ok stayed disabled after the box was ticked");
        // Ok once more when the warning stayed (a notice that slid in over
        // it took the click), as a person clicks again.
        for (int clicks = 0; clicks < 3; ++clicks) {
            const JsonValue* warning = ui->topOfType("SafetyWarningDialog");
            const std::optional<Found> ok =
                warning ? ui->findIn(*warning, "Button", "Ok") : std::nullopt;
            if (!ok)
                break;
            if (AssertionResult clicked = clickOn(*ok, "the warning's Ok"); !clicked)
                return failed(clicked.message());
            std::optional<Ui> gone = program.waitFor(
                [](const Ui& now) { return !now.topOfType("SafetyWarningDialog"); }, seconds(15));
            if (gone)
                break;
            ui = program.ask(seconds(10));
            if (!ui)
                return failed("the program gave no account after the warning's Ok");
        }
        ui = program.waitFor(
            [](const Ui& now) {
                return now.pane("CommsStatePane") == "Online" &&
                       !now.topOfType("SafetyWarningDialog") && !now.topOfType("EcuProgressDialog");
            },
            seconds(180));
        if (!ui)
            return failed("the status bar does not say \"Online\"");
        return ui;
    }

    static constexpr Rect kMainPlace{0, 0, 1280, 800};

    Program program;
    fs::path pictures;
    FuelMap map;
    Window mainWindow = 0;
};

} // namespace userwalk
