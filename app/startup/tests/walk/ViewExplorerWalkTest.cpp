// The view explorer on the demo, with real input alone, after the connect
// through the safety warning:
//   1. View > View Explorer docks the explorer: the definition's entry with
//      "All" and "Categorised" open.
//   2. In "All", "Maps" opened with the Right key, then the fuel map's entry
//      the same way: its views "Graph", "Grid", "Site Target", "Slice".
//   3. A click on "Grid" and Enter: a second grid of the fuel map on the
//      Fuel page.
// A second walk puts the fuel map's site target on the page the same way,
// saves the working layout, and reopens it as a layout made for a unit whose
// map had another name: the site target says the map is not available, once.
// Each step leaves a screenshot in the test's output folder.
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/startup/tests/walk/UserWalkFixture.h"

namespace userwalk {
namespace {

class ViewExplorerWalkTest : public UserWalkFixture
{
protected:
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
    ui = program.waitFor([](const Ui& now) { return explorerRow(now, "All") && explorerRow(now, "Maps", "All"); },
                         seconds(60));
    ASSERT_TRUE(ui) << "View Explorer showed no catalogue with \"All\" open\n"
                    << program.lastSeen();
    EXPECT_TRUE(explorerRow(*ui, "Categorised"));
    drawnScreenshot("explorer-1-opened");

    // 2.
    ui = unfoldExplorerRow("Maps", "All", "Fuel Map", "the explorer's \"Maps\"");
    ASSERT_TRUE(ui) << "\"Maps\" did not open on Right\n" << program.lastSeen();
    ASSERT_TRUE(unfoldExplorerRow("Fuel Map", "Maps", "Graph", "the explorer's \"Fuel Map\""))
        << "\"Fuel Map\" did not open on Right\n" << program.lastSeen();
    ui = program.waitFor(
        [](const Ui& now) {
            return explorerRow(now, "Graph", "Fuel Map") && explorerRow(now, "Grid", "Fuel Map") &&
                   explorerRow(now, "Site Target", "Fuel Map") && explorerRow(now, "Slice", "Fuel Map");
        },
        seconds(30));
    ASSERT_TRUE(ui) << "the fuel map's entry did not show its views\n" << program.lastSeen();
    drawnScreenshot("explorer-2-fuel-map-views");

    // 3.
    ASSERT_TRUE(pressOnExplorerRow("Grid", "Fuel Map", "the fuel map's \"Grid\"", "Return"));
    ui = program.waitFor([&](const Ui& now) { return shownGrids(now) == gridsBefore + 1; },
                         seconds(60));
    ASSERT_TRUE(ui) << "Enter on \"Grid\" put no new grid on the page\n" << program.lastSeen();
    drawnScreenshot("explorer-3-grid-opened");
}

// The working layout as a unit with another map name would have left it: in
// the saved file, the site target's "Fuel Map" becomes "Boost Map".
static bool renameSiteTargetsMap(const fs::path& file)
{
    std::string text;
    {
        std::ifstream in(file, std::ios::binary);
        if (!in)
            return false;
        std::ostringstream all;
        all << in.rdbuf();
        text = all.str();
    }
    const std::string open = "<window class=\"MapSiteTargetView\">";
    const std::size_t start = text.find(open);
    if (start == std::string::npos)
        return false;
    const std::size_t end = text.find("</window>", start);
    if (end == std::string::npos)
        return false;
    std::string block = text.substr(start, end - start);
    bool changed = false;
    for (std::size_t at = block.find("\"Fuel Map\""); at != std::string::npos;
         at = block.find("\"Fuel Map\"", at)) {
        block.replace(at, 10, "\"Boost Map\"");
        changed = true;
    }
    text.replace(start, end - start, block);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    return changed && bool(out.flush());
}

static std::optional<fs::path> workingLayoutFile(const fs::path& data)
{
    std::error_code error;
    for (fs::recursive_directory_iterator it(data, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.rfind("default.DEMO16", 0) == 0 && it->path().extension() == ".qxt")
            return it->path();
    }
    return std::nullopt;
}

TEST_F(ViewExplorerWalkTest, ASiteTargetOfAMissingMapSaysSo)
{
    std::optional<Ui> ui = connect("missing-map-");
    ASSERT_TRUE(ui);
    ASSERT_TRUE(chooseMenu({"View", "View Explorer"}));
    ui = program.waitFor([](const Ui& now) { return explorerRow(now, "Maps", "All"); }, seconds(60));
    ASSERT_TRUE(ui) << "View Explorer showed no \"Maps\"\n" << program.lastSeen();
    ui = unfoldExplorerRow("Maps", "All", "Fuel Map", "the explorer's \"Maps\"");
    ASSERT_TRUE(ui) << "\"Maps\" did not open on Right\n" << program.lastSeen();
    ui = unfoldExplorerRow("Fuel Map", "Maps", "Site Target", "the explorer's \"Fuel Map\"");
    ASSERT_TRUE(ui) << "the fuel map's entry did not show its views\n" << program.lastSeen();
    ASSERT_TRUE(pressOnExplorerRow("Site Target", "Fuel Map", "the fuel map's \"Site Target\"",
                                   "Return"));
    ui = program.waitFor([](const Ui& now) { return bool(now.findType("MapSiteTargetView")); },
                         seconds(60));
    ASSERT_TRUE(ui) << "Enter on \"Site Target\" put no site target on the page\n"
                    << program.lastSeen();
    EXPECT_FALSE(ui->shows("is not available for"));
    drawnScreenshot("missing-map-1-site-target");

    ASSERT_TRUE(chooseMenu({"Layout", "Working Layout", "Save Working Layout Now"}));
    std::optional<fs::path> saved;
    for (const auto until = Clock::now() + seconds(30); !saved && Clock::now() < until;) {
        saved = workingLayoutFile(program.dataFolder());
        if (!saved)
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    ASSERT_TRUE(saved) << "Save Working Layout Now wrote no working layout";
    ASSERT_TRUE(renameSiteTargetsMap(*saved)) << saved->string() << " holds no site target";

    ASSERT_TRUE(chooseMenu({"Layout", "Working Layout", "Revert to Last Working Layout"}));
    {
        const auto yes = [](const Ui& now) {
            return now.find([](const JsonValue& w) {
                return (isType(w, "Button") || isType(w, "wxButton")) &&
                       textOf(w, "label") == "Yes";
            });
        };
        ui = program.waitFor([&](const Ui& now) { return bool(yes(now)); }, seconds(60));
        ASSERT_TRUE(ui) << "Revert asked nothing\n" << program.lastSeen();
        ASSERT_TRUE(clickOn(*yes(*ui), "the question's Yes"));
    }
    const auto notices = [](const Ui& now) {
        return now
            .findAll([](const JsonValue& w) {
                // The label wraps its text to the view's width.
                std::string label = textOf(w, "label");
                std::replace(label.begin(), label.end(), '\n', ' ');
                return label.rfind("Boost Map is not available for ", 0) == 0 &&
                       !rectOf(w).empty();
            })
            .size();
    };
    ui = program.waitFor([&](const Ui& now) { return notices(now) > 0; }, seconds(60));
    if (!ui)
        screenshot("missing-map-2-no-notice");
    ASSERT_TRUE(ui) << "the site target of a missing map said nothing\n" << program.lastSeen();
    EXPECT_EQ(notices(*ui), 1u) << program.lastSeen();
    drawnScreenshot("missing-map-2-notice");
}

} // namespace
} // namespace userwalk
