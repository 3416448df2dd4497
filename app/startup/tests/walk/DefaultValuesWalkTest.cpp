// A walk through a map's default values as a user makes it, with real input
// alone, on the demo (txv4 after the demo's set-up, in a fresh home folder):
//   1. Connect through the safety warning; the Fuel page's grid of the fuel
//      map, whose definition carries a default value.
//   2. A click on a cell, "9.5" and Enter: the simulated ECU holds it.
//   3. A right click on the grid, Default Value > Reset to Defaults: every
//      cell shows the default, and the simulated ECU holds it in every cell.
//   4. Edit > Undo: the map is back as it was before the reset, the typed
//      value included, on the screen and in the simulated ECU.
// Each step leaves a screenshot in the test's output folder.
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/startup/tests/walk/UserWalkFixture.h"

namespace userwalk {
namespace {

// The fuel map's default value in the demo unit's source; NaN without one.
double fuelMapDefault()
{
    JsonValue unit;
    if (unit.parse(korr::testing::readFile(korr::testing::inBuildTree(KORR_DEMO_UNIT_SOURCE)))
            .code != korr::parsers::ErrorCode{})
        return std::nan("");
    for (const JsonValue& entry : arrayOf(unit, "maps"))
        if (textOf(entry, "name") == "Fuel Map" && memberOf(entry, "default"))
            return numberOf(entry, "default");
    return std::nan("");
}

class DefaultValuesWalkTest : public UserWalkFixture
{
protected:
    // The texts of the value cells the grid shows.
    static std::vector<std::string> shownValues(const Ui& ui)
    {
        std::vector<std::string> texts;
        if (const std::optional<Found> grid = fuelGrid(ui))
            for (const JsonValue& c : arrayOf(*grid->window, "cells"))
                if (textOf(c, "area") == "values" && !rectOf(c).empty())
                    texts.push_back(textOf(c, "text"));
        return texts;
    }
};

TEST_F(DefaultValuesWalkTest, aMapResetToItsDefaultsAndBackThroughRealInput)
{
    const double fallback = fuelMapDefault();
    ASSERT_FALSE(std::isnan(fallback)) << "the demo unit's fuel map carries no default value";
    const int defaultRaw = int(std::lround(fallback / map.scale));
    const std::string defaultText = ecuText(defaultRaw);

    // ---- 1. Connect; the Fuel page's grid ----
    std::optional<Ui> ui = connect("defaults-1-");
    ASSERT_TRUE(ui);
    // A person clicks what stands still: the grid and its cells in place.
    ui = waitForRest([&](const Ui& now) { return gridPlaces(fuelGrid(now)); }, seconds(60));
    ASSERT_TRUE(ui) << "the Fuel page shows no grid at rest\n" << program.lastSeen();
    const std::vector<int> base = fuelCells(*ui);
    ASSERT_EQ(base.size(), map.cells) << "the account holds none of the simulated ECU's memory";
    screenshot("defaults-1-online");

    // ---- 2. A value typed into a cell ----
    const int row = 3;
    const int column = 3;
    const JsonValue* cell = cellAt(*ui, row, column);
    ASSERT_NE(cell, nullptr) << "the grid shows no cell at row 4, column 4\n" << program.lastSeen();
    ASSERT_NE(textOf(*cell, "text"), defaultText) << "the cell holds the default already";
    const Rect place = rectOf(*cell);
    ui = typeNinePointFiveInto(*ui, row, column, base);
    ASSERT_TRUE(ui);
    const std::vector<int> typed = fuelCells(*ui);
    screenshot("defaults-2-typed");

    // ---- 3. Default Value > Reset to Defaults from the grid's menu ----
    ASSERT_TRUE(chooseFromContextMenu(place.centreX(), place.centreY(),
                                      {"Default Value", "Reset to Defaults"}, "defaults-3-menu"));
    ui = program.waitFor(
        [&](const Ui& now) {
            const std::vector<int> cells = fuelCells(now);
            const std::vector<std::string> texts = shownValues(now);
            return cells.size() == map.cells && !texts.empty() &&
                   std::all_of(cells.begin(), cells.end(),
                               [&](int raw) { return raw == defaultRaw; }) &&
                   std::all_of(texts.begin(), texts.end(),
                               [&](const std::string& text) { return text == defaultText; });
        },
        seconds(120));
    if (!ui) {
        const std::optional<Ui> now = program.ask();
        int atDefault = 0;
        if (now)
            for (int raw : fuelCells(*now))
                atDefault += raw == defaultRaw;
        FAIL() << "Reset to Defaults did not bring every cell to " << defaultText << " ("
               << atDefault << " of " << map.cells << " cells of the simulated ECU hold it)\n"
               << program.lastSeen();
    }
    screenshot("defaults-3-reset");

    // ---- 4. Edit > Undo brings the map back, the typed value included ----
    ASSERT_TRUE(chooseMenu({"Edit", "Undo"}));
    ui = program.waitFor(
        [&](const Ui& now) {
            const JsonValue* c = cellAt(now, row, column);
            return c && fuelCells(now) == typed && textOf(*c, "text") == "9.50";
        },
        seconds(120));
    ASSERT_TRUE(ui) << "Edit > Undo did not put the map back as it was before the reset\n"
                    << program.lastSeen();
    EXPECT_EQ(changedCells(*ui, base).size(), 1u) << "one typed cell differs from the base";
    screenshot("defaults-4-undone");
}

} // namespace
} // namespace userwalk
