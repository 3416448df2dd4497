// The texts of the "Fuel Map" grid after a typed change, as a user sees
// them, with real input alone on the demo (txv4 after the demo's set-up, in
// a fresh home folder):
//   1. Connect through the safety warning; the Fuel page's grid.
//   2. A click on a cell, "9.5" and Enter: the simulated ECU holds it.
//   3. A right click on the grid, "Show Raw Values": every value cell shows
//      its raw value in hexadecimal, four digits and "h" (the 16-bit cells).
//   4. "View Session Changes" from the same menu: the typed cell shows "+"
//      or "-" and the hexadecimal difference from the loaded value, the
//      others "=".
//   5. "Show Raw Values" again: the typed cell shows the scaled difference.
// Each step leaves a screenshot in the test's output folder.
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/startup/tests/walk/UserWalkFixture.h"

namespace userwalk {
namespace {

std::string hexOf(int raw)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04Xh", unsigned(raw) & 0xFFFFu);
    return text;
}

class GridTextsWalkTest : public UserWalkFixture
{
protected:
    // The value cells shown, other than (row, column): their texts.
    static std::vector<std::string> otherTexts(const Ui& ui, int row, int column)
    {
        std::vector<std::string> texts;
        if (const std::optional<Found> grid = fuelGrid(ui))
            for (const JsonValue& c : arrayOf(*grid->window, "cells"))
                if (textOf(c, "area") == "values" && !rectOf(c).empty() &&
                    !(numberOf(c, "row") == row && numberOf(c, "column") == column))
                    texts.push_back(textOf(c, "text"));
        return texts;
    }
    // A screenshot once what the account shows has been drawn (the grid
    // paints on the program's next turn).
    void drawnScreenshot(const std::string& name)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        screenshot(name);
    }
    // What the typed cell and the first others show, for the reports.
    std::string shownTexts(int row, int column)
    {
        const std::optional<Ui> now = program.ask();
        if (!now)
            return "nothing";
        const JsonValue* c = cellAt(*now, row, column);
        std::string shown = "typed cell: " + (c ? textOf(*c, "text") : std::string("none"));
        const std::vector<std::string> others = otherTexts(*now, row, column);
        for (std::size_t i = 0; i < others.size() && i < 6; ++i)
            shown += ", " + others[i];
        return shown;
    }
    static bool isHexText(const std::string& text)
    {
        if (text.size() != 5 || text.back() != 'h')
            return false;
        for (std::size_t i = 0; i < 4; ++i)
            if (!std::isxdigit(static_cast<unsigned char>(text[i])) ||
                std::islower(static_cast<unsigned char>(text[i])))
                return false;
        return true;
    }
};

TEST_F(GridTextsWalkTest, theFuelMapInHexAndComparedAfterATypedChange)
{
    // ---- 1. Connect; the Fuel page's grid ----
    std::optional<Ui> ui = connect("texts-1-");
    ASSERT_TRUE(ui);
    ui = waitForRest([&](const Ui& now) { return gridPlaces(fuelGrid(now)); }, seconds(60));
    ASSERT_TRUE(ui) << "the Fuel page shows no grid at rest\n" << program.lastSeen();
    const std::vector<int> base = fuelCells(*ui);
    ASSERT_EQ(base.size(), map.cells) << "the account holds none of the simulated ECU's memory";

    // ---- 2. A value typed into a cell ----
    const int row = 3;
    const int column = 3;
    const JsonValue* cell = cellAt(*ui, row, column);
    ASSERT_NE(cell, nullptr) << "the grid shows no cell at row 4, column 4\n" << program.lastSeen();
    ASSERT_NE(textOf(*cell, "text"), "9.50") << "the cell holds the value to type already";
    const Rect place = rectOf(*cell);
    ui = typeNinePointFiveInto(*ui, row, column, base);
    ASSERT_TRUE(ui);
    const int loaded = base[std::size_t(changedCells(*ui, base).front().first)];
    drawnScreenshot("texts-2-typed");

    // ---- 3. Raw values, in hexadecimal ----
    ASSERT_TRUE(chooseFromContextMenu(place.centreX(), place.centreY(), {"Show Raw Values"},
                                      "texts-3-menu"));
    ui = program.waitFor(
        [&](const Ui& now) {
            const JsonValue* c = cellAt(now, row, column);
            const std::vector<std::string> others = otherTexts(now, row, column);
            return c && textOf(*c, "text") == hexOf(950) && !others.empty() &&
                   std::all_of(others.begin(), others.end(), isHexText);
        },
        seconds(30));
    ASSERT_TRUE(ui) << "\"Show Raw Values\" did not show the cells in hexadecimal (" << hexOf(950)
                    << " for the typed 9.50)\n"
                    << program.lastSeen();
    drawnScreenshot("texts-3-hex");

    // ---- 4. The session's changes, in hexadecimal ----
    const std::string hexChange = (950 > loaded ? "+" : "-") + hexOf(std::abs(950 - loaded));
    ASSERT_TRUE(chooseFromContextMenu(place.centreX(), place.centreY(), {"View Session Changes"},
                                      "texts-4-menu"));
    ui = program.waitFor(
        [&](const Ui& now) {
            const JsonValue* c = cellAt(now, row, column);
            const std::vector<std::string> others = otherTexts(now, row, column);
            return c && textOf(*c, "text") == hexChange && !others.empty() &&
                   std::all_of(others.begin(), others.end(),
                               [](const std::string& t) { return t == "="; });
        },
        seconds(30));
    drawnScreenshot("texts-4-compare-hex");
    ASSERT_TRUE(ui) << "\"View Session Changes\" did not show " << hexChange
                    << " on the typed cell and \"=\" on the others (" << shownTexts(row, column)
                    << ")\n"
                    << program.lastSeen();

    // ---- 5. The session's changes, scaled ----
    char scaled[32];
    std::snprintf(scaled, sizeof scaled, "%s%.2f", 950 > loaded ? "+" : "-",
                  std::abs(950 - loaded) * map.scale);
    ASSERT_TRUE(chooseFromContextMenu(place.centreX(), place.centreY(), {"Show Raw Values"}));
    ui = program.waitFor(
        [&](const Ui& now) {
            const JsonValue* c = cellAt(now, row, column);
            return c && textOf(*c, "text") == scaled;
        },
        seconds(30));
    ASSERT_TRUE(ui) << "without raw values the typed cell does not show " << scaled << "\n"
                    << program.lastSeen();
    drawnScreenshot("texts-5-compare");
}

} // namespace
} // namespace userwalk
