// Trails, ECU following and the small windows around them on the demo, with
// real input alone:
//   1. Connected, the Fuel page's grid follows the ECU: its context menu's
//      "Follow ECU Mode" > "Hard Selection", and the selected site moves
//      with the engine.
//   2. The grid's "View Graph" opens the fuel map's graph; the Trails tool's
//      menu opens "Configure Trails...", where "Infinite" is unticked and
//      the window closed; the Trails tool shows the trails. The sites the
//      engine passes light up, and a lit site goes dark again within the
//      trail time (2 s) while others light.
//   3. The status bar's measurement-rate button opens its window; "&Ok"
//      closes it.
//   4. Help > Start Page: its "Show ECU Connection Settings" opens the
//      preferences on the Port page.
// Each step is pictured.
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>

#include "app/startup/tests/walk/UserWalkFixture.h"

namespace userwalk {
namespace {

class TrailsWalkTest : public UserWalkFixture
{
protected:
    // The selected value cells of the Fuel page's grid, as row * 100 + column.
    static std::set<int> selectedCells(const Ui& ui)
    {
        std::set<int> cells;
        if (const std::optional<Found> grid = fuelGrid(ui))
            for (const JsonValue& c : arrayOf(*grid->window, "cells"))
                if (textOf(c, "area") == "values" && flagOf(c, "selected"))
                    cells.insert(int(numberOf(c, "row")) * 100 + int(numberOf(c, "column")));
        return cells;
    }
    static std::optional<Found> graph(const Ui& ui) { return ui.findType("MapGraphWin"); }
    // Waits until the top window of that type is on the screen above the
    // others at its middle, as a person waits for a window to appear before
    // looking at it.
    bool onTop(const Ui& ui, std::string_view type)
    {
        const JsonValue* top = ui.topOfType(type);
        if (!top)
            return false;
        const Rect place = rectOf(*top);
        for (const auto until = Clock::now() + seconds(10); Clock::now() < until;) {
            const Window window = program.windowAt(place, textOf(*top, "title"));
            if (window && program.topWindowAt(place.centreX(), place.centreY()) == window)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    // The tool of the graph's tool bar with the label.
    static const JsonValue* graphTool(const Ui& ui, const std::string& label)
    {
        const std::optional<Found> g = graph(ui);
        if (!g)
            return nullptr;
        for (const Found& bar :
             ui.findAll([](const JsonValue& w) { return !arrayOf(w, "tools").empty(); })) {
            const Rect place = rectOf(*bar.window);
            const Rect view = rectOf(*g->window);
            // The graph's own bar lies inside the graph's view.
            if (place.x < view.x || place.y < view.y || place.x > view.x + view.width ||
                place.y > view.y + view.height)
                continue;
            for (const JsonValue& tool : arrayOf(*bar.window, "tools"))
                if (textOf(tool, "label") == label)
                    return &tool;
        }
        return nullptr;
    }
    // The window of that type and label inside the top window of `topType`.
    static std::optional<Found> control(const Ui& ui, std::string_view topType,
                                        std::string_view type, const std::string& label)
    {
        const JsonValue* top = ui.topOfType(topType);
        if (!top)
            return std::nullopt;
        for (const Found& f : ui.windows())
            if (f.top == top && isType(*f.window, type) &&
                textOf(*f.window, "label") == label)
                return f;
        return std::nullopt;
    }
};

TEST_F(TrailsWalkTest, theFuelMapFollowsTheEngineAndItsGraphShowsFadingTrails)
{
    // ---- 1. Hard following on the Fuel page's grid ----
    std::optional<Ui> ui = connect("trails-1-");
    ASSERT_TRUE(ui);
    ui = waitForRest([&](const Ui& now) { return gridPlaces(fuelGrid(now)); }, seconds(60));
    ASSERT_TRUE(ui) << "the Fuel page shows no grid at rest\n" << program.lastSeen();
    const Rect gridPlace = rectOf(*fuelGrid(*ui)->window);
    ASSERT_TRUE(chooseFromContextMenu(gridPlace.centreX(), gridPlace.centreY(),
                                      {"Follow ECU Mode", "Hard Selection"}, "trails-1-menu"));
    std::set<std::set<int>> seen;
    ui = program.waitFor(
        [&](const Ui& now) {
            const std::set<int> cells = selectedCells(now);
            if (cells.size() == 1)
                seen.insert(cells);
            return seen.size() >= 3;
        },
        seconds(60));
    ASSERT_TRUE(ui) << "the grid's selection did not follow the engine over three sites ("
                    << seen.size() << " seen)\n"
                    << program.lastSeen();
    screenshot("trails-1-following");

    // ---- 2. The graph and its trails ----
    ASSERT_TRUE(chooseFromContextMenu(gridPlace.centreX(), gridPlace.centreY(), {"View", "View Graph"}));
    ui = waitForRest(
        [&](const Ui& now) {
            const std::optional<Found> g = graph(now);
            const JsonValue* tool = graphTool(now, "Trails");
            return g && tool ? std::vector<Rect>{rectOf(*g->window), rectOf(*tool)}
                             : std::vector<Rect>{};
        },
        seconds(60));
    ASSERT_TRUE(ui) << "\"View Graph\" showed no graph with a Trails tool\n" << program.lastSeen();
    const Rect trailsTool = rectOf(*graphTool(*ui, "Trails"));
    // The arrow at the tool's right end opens its menu.
    ASSERT_TRUE(clickInMain(trailsTool.x + trailsTool.width - 4, trailsTool.centreY(),
                            "the Trails tool's arrow"));
    ASSERT_TRUE(walkMenus({"Configure Trails..."}, 0, "the Trails tool's menu",
                          "trails-2-tool-menu"));
    ui = waitForWindow("TrailConfigDialog", seconds(60));
    ASSERT_TRUE(ui) << "\"Configure Trails...\" showed no window\n" << program.lastSeen();
    ASSERT_TRUE(onTop(*ui, "TrailConfigDialog")) << "the trails window is not on top";
    focusWindow(*ui->topOfType("TrailConfigDialog"));
    {
        const std::optional<Found> infinite =
            control(*ui, "TrailConfigDialog", "CheckBox", "Infinite");
        ASSERT_TRUE(infinite) << "the trails window has no \"Infinite\"\n" << program.lastSeen();
        ASSERT_TRUE(flagOf(*infinite->window, "checked")) << "trails start infinite";
        ASSERT_TRUE(clickOn(*infinite, "\"Infinite\""));
    }
    ui = program.waitFor(
        [&](const Ui& now) {
            const std::optional<Found> g = graph(now);
            return g && !flagOf(*g->window, "trailsInfinite");
        },
        seconds(30));
    ASSERT_TRUE(ui) << "unticking \"Infinite\" left the trails infinite\n" << program.lastSeen();
    screenshot("trails-2-configure");
    {
        const std::optional<Found> close = control(*ui, "TrailConfigDialog", "Button", "Close");
        ASSERT_TRUE(close) << "the trails window has no Close\n" << program.lastSeen();
        ASSERT_TRUE(clickOn(*close, "the trails window's Close"));
    }
    ui = program.waitFor([](const Ui& now) { return !now.topOfType("TrailConfigDialog"); },
                         seconds(30));
    ASSERT_TRUE(ui) << "Close left the trails window open\n" << program.lastSeen();
    if (!flagOf(*graph(*ui)->window, "trailsShown")) {
        // The tool itself (left of its arrow) turns the trails on.
        ASSERT_TRUE(clickInMain(trailsTool.x + trailsTool.width / 3, trailsTool.centreY(),
                                "the Trails tool"));
    }
    ui = program.waitFor(
        [](const Ui& now) {
            const std::optional<Found> g = graph(now);
            return g && flagOf(*g->window, "trailsShown") &&
                   numberOf(*g->window, "trailsLit") >= 2;
        },
        seconds(60));
    ASSERT_TRUE(ui) << "the graph's trails lit no sites the engine passes\n"
                    << program.lastSeen();
    // Lit sites come and go: within the trail time the count of lit sites
    // stays bounded while the engine sweeps, so sites go dark again. The
    // brightest is the site the engine stands on now.
    const auto litNow = [](const Ui& now) {
        const std::optional<Found> g = graph(now);
        return g ? int(numberOf(*g->window, "trailsLit")) : -1;
    };
    int fewest = 1 << 30;
    int most = 0;
    const auto until = Clock::now() + seconds(8);
    while (Clock::now() < until) {
        if (const std::optional<Ui> now = program.ask()) {
            const int lit = litNow(*now);
            if (lit >= 0) {
                fewest = std::min(fewest, lit);
                most = std::max(most, lit);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    EXPECT_GT(most, 0) << "no site lit";
    EXPECT_LT(most, 64) << "the trails do not fade: " << most << " sites lit";
    screenshot("trails-2-graph-trails");

    // ---- 3. The measurement-rate window ----
    ui = program.ask();
    ASSERT_TRUE(ui);
    {
        const std::optional<Found> rate = ui->findType("MeasurementRateButton");
        ASSERT_TRUE(rate) << "the status bar has no measurement-rate button\n"
                          << program.lastSeen();
        ASSERT_TRUE(clickOn(*rate, "the measurement-rate button"));
    }
    ui = waitForWindow("MeasurementRateDialog", seconds(60));
    ASSERT_TRUE(ui) << "the measurement-rate button showed no window\n" << program.lastSeen();
    EXPECT_TRUE(ui->shows("Set Fastest Measurement Interval"));
    ASSERT_TRUE(onTop(*ui, "MeasurementRateDialog")) << "the measurement-rate window is not on top";
    screenshot("trails-3-measurement-rate");
    {
        const std::optional<Found> ok = control(*ui, "MeasurementRateDialog", "Button", "Ok");
        ASSERT_TRUE(ok) << "the measurement-rate window has no Ok\n" << program.lastSeen();
        ASSERT_TRUE(clickOn(*ok, "the measurement-rate window's Ok"));
    }
    ui = program.waitFor([](const Ui& now) { return !now.topOfType("MeasurementRateDialog"); },
                         seconds(30));
    ASSERT_TRUE(ui) << "Ok left the measurement-rate window open\n" << program.lastSeen();

    // ---- 4. The start page's connection settings link ----
    ASSERT_TRUE(chooseMenu({"Help", "Start Page"}));
    ui = waitForWindow("StartPageFrame", seconds(60));
    ASSERT_TRUE(ui) << "Help > Start Page showed no start page\n" << program.lastSeen();
    {
        const std::optional<Found> link =
            control(*ui, "StartPageFrame", "Hyperlink", "Show ECU Connection Settings");
        ASSERT_TRUE(link) << "the start page has no \"Show ECU Connection Settings\"\n"
                          << program.lastSeen();
        ASSERT_TRUE(clickOn(*link, "\"Show ECU Connection Settings\""));
    }
    ui = program.waitFor(
        [](const Ui& now) {
            const JsonValue* top = now.topOfType("PreferencesDialog");
            if (!top)
                return false;
            for (const Found& f : now.windows())
                if (f.top == top && textOf(*f.window, "name") == "listCtrl")
                    for (const JsonValue& item : arrayOf(*f.window, "cells"))
                        if (textOf(item, "text") == "Port")
                            return flagOf(item, "selected");
            return false;
        },
        seconds(60));
    ASSERT_TRUE(ui) << "the link did not open the preferences on the Port page\n"
                    << program.lastSeen();
    screenshot("trails-4-port-settings");
}

} // namespace
} // namespace userwalk
