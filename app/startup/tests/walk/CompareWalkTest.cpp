// A walk through a calibration compare as a user makes it, with real input
// alone, on the demo (txv4 after the demo's set-up, in a fresh home folder):
//   1. Connect through the safety warning; a fuel map cell typed to 9.5.
//   2. File > Compare Calibration with Defaults...: a "Comparison" tab whose
//      groups list the fuel map.
//   3. A click on the fuel map's group: its differing cells, the typed one
//      among them.
//   4. "Configure Columns...": the window; "Add", the name typed, the
//      script typed, "OK": the shown group gains the script column.
//   5. "Copy All": the defaults are written into the unit's memory.
// Each step leaves a screenshot in the test's output folder.
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/startup/tests/walk/UserWalkFixture.h"

namespace userwalk {
namespace {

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

class CompareWalkTest : public UserWalkFixture
{
protected:
    // The grid one of whose cells reads `text`, and that cell.
    // (A value's cell may carry its unit after a blank.)
    static std::optional<std::pair<Found, const JsonValue*>> gridCell(const Ui& ui,
                                                                      const std::string& text)
    {
        for (const Found& grid :
             ui.findAll([](const JsonValue& w) { return isType(w, "ModelGridAuto"); }))
            for (const JsonValue& c : arrayOf(*grid.window, "cells"))
                if ((textOf(c, "text") == text || textOf(c, "text").rfind(text + " ", 0) == 0) &&
                    !rectOf(c).empty())
                    return std::make_pair(grid, &c);
        return std::nullopt;
    }
    // The largest column index the grid holding a cell `text` shows, -1
    // without one.
    static int lastColumnBeside(const Ui& ui, const std::string& text)
    {
        const auto found = gridCell(ui, text);
        if (!found)
            return -1;
        int last = -1;
        for (const JsonValue& c : arrayOf(*found->first.window, "cells"))
            last = std::max(last, int(numberOf(c, "column")));
        return last;
    }
    // The largest column index any list grid shows (the shown group's).
    static int widestGrid(const Ui& ui)
    {
        int last = -1;
        for (const Found& grid :
             ui.findAll([](const JsonValue& w) { return isType(w, "ModelGridAuto"); }))
            for (const JsonValue& c : arrayOf(*grid.window, "cells"))
                last = std::max(last, int(numberOf(c, "column")));
        return last;
    }
    AssertionResult clickButton(const Ui& ui, const std::string& label)
    {
        const std::optional<Found> button = ui.find([&](const JsonValue& w) {
            return isType(w, "Button") && textOf(w, "label") == label && !rectOf(w).empty();
        });
        if (!button)
            return AssertionFailure() << "no \"" << label << "\" button is shown\n"
                                      << program.lastSeen();
        return clickOn(*button, label);
    }
    // Types the text key by key.
    AssertionResult typeText(const std::string& text)
    {
        for (char c : text) {
            std::string name(1, c);
            switch (c) {
            case ' ': name = "space"; break;
            case '.': name = "period"; break;
            case '-': name = "minus"; break;
            case '(': name = "shift+parenleft"; break;
            case ')': name = "shift+parenright"; break;
            default:
                if (c >= 'A' && c <= 'Z')
                    name = std::string("shift+") + char(c - 'A' + 'a');
                break;
            }
            if (!program.input().key(name))
                return AssertionFailure() << "the key for '" << c << "' could not be typed";
        }
        return AssertionSuccess();
    }
};

TEST_F(CompareWalkTest, aCompareWithDefaultsThroughRealInput)
{
    const double fallback = fuelMapDefault();
    ASSERT_FALSE(std::isnan(fallback)) << "the demo unit's fuel map carries no default value";
    const int defaultRaw = int(std::lround(fallback / map.scale));

    // ---- 1. Connect; a typed cell ----
    std::optional<Ui> ui = connect("compare-1-");
    ASSERT_TRUE(ui);
    ui = waitForRest([&](const Ui& now) { return gridPlaces(fuelGrid(now)); }, seconds(60));
    ASSERT_TRUE(ui) << "the Fuel page shows no grid at rest\n" << program.lastSeen();
    const std::vector<int> base = fuelCells(*ui);
    ASSERT_EQ(base.size(), map.cells);
    ui = typeNinePointFiveInto(*ui, 3, 3, base);
    ASSERT_TRUE(ui);
    screenshot("compare-1-typed");

    // ---- 2. File > Compare Calibration with Defaults... ----
    ASSERT_TRUE(chooseMenu({"File", "Compare Calibration with Defaults..."}));
    ui = program.waitFor(
        [&](const Ui& now) {
            return now.findType("ComparePanel") && gridCell(now, "Fuel Map Map");
        },
        seconds(120));
    ASSERT_TRUE(ui) << "no Comparison tab lists the fuel map\n" << program.lastSeen();
    screenshot("compare-2-groups");

    // ---- 3. The fuel map's group ----
    {
        const auto group = gridCell(*ui, "Fuel Map Map");
        const Rect place = rectOf(*group->second);
        ASSERT_TRUE(clickInMain(place.centreX(), place.centreY(), "the fuel map's group"));
    }
    // The source column shows the default of the differing cells.
    const std::string defaultText = ecuText(defaultRaw);
    ui = program.waitFor(
        [&](const Ui& now) { return lastColumnBeside(now, defaultText) == 3; }, seconds(60));
    screenshot("compare-3-cells");
    ASSERT_TRUE(ui) << "the fuel map's group does not show its cells (" << defaultText << ")\n"
                    << program.lastSeen();

    // ---- 4. Configure Columns: a script column ----
    const int columnsBefore = widestGrid(*ui);
    ASSERT_TRUE(clickButton(*ui, "Configure Columns..."));
    ui = program.waitFor(
        [](const Ui& now) {
            for (const JsonValue& top : now.topWindows())
                if (textOf(top, "title") == "Configure Columns")
                    return true;
            return false;
        },
        seconds(60));
    ASSERT_TRUE(ui) << "Configure Columns did not open\n" << program.lastSeen();
    screenshot("compare-4-configure");
    ASSERT_TRUE(clickButton(*ui, "Add"));
    ui = program.waitFor([&](const Ui& now) { return now.shows("Predefined:"); }, seconds(30));
    ASSERT_TRUE(ui);
    ASSERT_TRUE(typeText("Diff"));
    ASSERT_TRUE(program.input().key("Return"));
    {
        ui = program.ask();
        ASSERT_TRUE(ui);
        const std::optional<Found> editor = ui->findType("CodeEditor");
        ASSERT_TRUE(editor) << "the column window shows no script editor\n" << program.lastSeen();
        ASSERT_TRUE(clickOn(*editor, "the script editor"));
    }
    ASSERT_TRUE(typeText("(src.real - dst.real)"));
    screenshot("compare-4-script");
    ui = program.ask();
    ASSERT_TRUE(ui);
    ASSERT_TRUE(clickButton(*ui, "OK"));
    ui = program.waitFor(
        [&](const Ui& now) {
            for (const JsonValue& top : now.topWindows())
                if (textOf(top, "title") == "Configure Columns")
                    return false;
            return widestGrid(now) == columnsBefore + 1;
        },
        seconds(60));
    ASSERT_TRUE(ui) << "the group shows no script column after OK\n" << program.lastSeen();
    screenshot("compare-4-column");

    // ---- 5. Copy All: the defaults go into the unit ----
    ASSERT_TRUE(clickButton(*ui, "Copy All"));
    ui = program.waitFor(
        [&](const Ui& now) {
            const std::vector<int> cells = fuelCells(now);
            return cells.size() == map.cells &&
                   std::all_of(cells.begin(), cells.end(),
                               [&](int raw) { return raw == defaultRaw; });
        },
        seconds(60));
    ASSERT_TRUE(ui) << "Copy All did not put the defaults into the unit\n" << program.lastSeen();
    screenshot("compare-5-copied");
}

} // namespace
} // namespace userwalk
