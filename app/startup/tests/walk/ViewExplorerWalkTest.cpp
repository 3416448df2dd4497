// The view explorer on the demo, with real input alone, after the connect
// through the safety warning:
//   1. View > View Explorer docks the explorer: the definition's entry with
//      "All" and "Categorised" open.
//   2. In "All", "Maps" opened with the Right key, then the fuel map's entry
//      the same way: its views "Graph", "Grid", "Site Target", "Slice".
//   3. A click on "Grid" and Enter: a second grid of the fuel map on the
//      Fuel page.
// Each step leaves a screenshot in the test's output folder.
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/startup/tests/walk/UserWalkFixture.h"

namespace userwalk {
namespace {

class ViewExplorerWalkTest : public UserWalkFixture
{
protected:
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
    static const JsonValue* row(const Ui& ui, const std::string& text,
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
    // The calibration grids that show cells.
    static int shownGrids(const Ui& ui)
    {
        int count = 0;
        for (const Found& grid :
             ui.findAll([](const JsonValue& w) { return isType(w, "MetaGrid2"); }))
            if (!arrayOf(*grid.window, "cells").empty())
                ++count;
        return count;
    }
    // A click on the row (it takes the keyboard), then the key.
    AssertionResult clickRowAndPress(const JsonValue& cell, const std::string& what,
                                     const std::string& key)
    {
        const Rect place = rectOf(cell);
        // The text's start: clear of the expander at the row's left.
        if (AssertionResult clicked =
                clickAt(place.x + std::min(place.width / 3, 60), place.centreY(), mainWindow, what);
            !clicked)
            return clicked;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (!program.input().key(key))
            return AssertionFailure() << "the display took no " << key << " key";
        return AssertionSuccess();
    }
    void drawnScreenshot(const std::string& name)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        screenshot(name);
    }
};

TEST_F(ViewExplorerWalkTest, EnterOnTheFuelMapsGridOpensItOnThePage)
{
    std::optional<Ui> ui = connect("explorer-");
    ASSERT_TRUE(ui);
    ui = program.waitFor([](const Ui& now) { return shownGrids(now) > 0; }, seconds(60));
    ASSERT_TRUE(ui) << "the Fuel page shows no grid\n" << program.lastSeen();
    const int gridsBefore = shownGrids(*ui);

    // 1.
    ASSERT_TRUE(chooseMenu({"View", "View Explorer"}));
    ui = program.waitFor([](const Ui& now) { return row(now, "All") && row(now, "Maps", "All"); },
                         seconds(60));
    ASSERT_TRUE(ui) << "View Explorer showed no catalogue with \"All\" open\n"
                    << program.lastSeen();
    EXPECT_TRUE(row(*ui, "Categorised"));
    drawnScreenshot("explorer-1-opened");

    // 2.
    {
        const JsonValue* maps = row(*ui, "Maps", "All");
        ASSERT_TRUE(clickRowAndPress(*maps, "the explorer's \"Maps\"", "Right"));
    }
    ui = program.waitFor([](const Ui& now) { return row(now, "Fuel Map", "Maps"); }, seconds(30));
    ASSERT_TRUE(ui) << "\"Maps\" did not open on Right\n" << program.lastSeen();
    {
        const JsonValue* fuel = row(*ui, "Fuel Map", "Maps");
        ASSERT_TRUE(clickRowAndPress(*fuel, "the explorer's \"Fuel Map\"", "Right"));
    }
    ui = program.waitFor(
        [](const Ui& now) {
            return row(now, "Graph", "Fuel Map") && row(now, "Grid", "Fuel Map") &&
                   row(now, "Site Target", "Fuel Map") && row(now, "Slice", "Fuel Map");
        },
        seconds(30));
    ASSERT_TRUE(ui) << "the fuel map's entry did not show its views\n" << program.lastSeen();
    drawnScreenshot("explorer-2-fuel-map-views");

    // 3.
    {
        const JsonValue* grid = row(*ui, "Grid", "Fuel Map");
        ASSERT_TRUE(clickRowAndPress(*grid, "the fuel map's \"Grid\"", "Return"));
    }
    ui = program.waitFor([&](const Ui& now) { return shownGrids(now) == gridsBefore + 1; },
                         seconds(60));
    ASSERT_TRUE(ui) << "Enter on \"Grid\" put no new grid on the page\n" << program.lastSeen();
    drawnScreenshot("explorer-3-grid-opened");
}

} // namespace
} // namespace userwalk
