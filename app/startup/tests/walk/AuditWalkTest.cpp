// An audit graph on the demo, with real input alone, after the connect
// through the safety warning:
//   1. Layout > New Tab... "Audit", then View > Other > Add Audit View: the
//      empty graph on the new page.
//   2. Its context menu's Add Object...: "Coolant Temp" searched for in the
//      picker, its row clicked, Ok: an object node with the live value; its
//      Display View puts a number gauge of it on the page.
//   3. Add Operator...: the create dialog's OK: an operator beside it; the
//      object's output dragged onto the operator's first input joins them.
//   4. Copy Selected and Paste: the operator again, selected.
//   5. Add Submodule..., OK, then its Open Module: the module's graph is
//      shown; the root's crumb in the bar above opens the menu of modules
//      from its arrow and leads back to the page's graph.
//   6. Layout > Working Layout > Save Working Layout Now, then Revert to Last
//      Working Layout and Yes: the graph is back with its nodes and its
//      edge, locked.
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/settings/ThemeSettings.h"
#include "app/startup/tests/walk/UserWalkFixture.h"

namespace userwalk {
namespace {

class AuditWalkTest : public UserWalkFixture
{
protected:
    static std::optional<Found> audit(const Ui& ui) { return ui.findType("AuditView"); }
    static std::size_t nodeCount(const Ui& ui)
    {
        const std::optional<Found> view = audit(ui);
        return view ? arrayOf(*view->window, "auditNodes").size() : 0;
    }
    static const JsonValue* node(const Ui& ui, std::size_t index)
    {
        const std::optional<Found> view = audit(ui);
        if (!view)
            return nullptr;
        const auto& nodes = arrayOf(*view->window, "auditNodes");
        return index < nodes.size() ? &nodes[index] : nullptr;
    }
    void drawnScreenshot(const std::string& name)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        screenshot(name);
    }
    // A point of the graph's area (below the module bar) at that offset.
    static std::pair<int, int> inGraph(const Ui& ui, int dx, int dy)
    {
        const Rect place = rectOf(*audit(ui)->window);
        return {place.x + dx, place.y + 40 + dy};
    }
    // Layout > New Tab... "Audit", then View > Other > Add Audit View: the
    // account once the view shows, or none after a failure.
    std::optional<Ui> openAuditPage()
    {
        if (!chooseMenu({"Layout", "New Tab..."}))
            return std::nullopt;
        std::optional<Ui> ui = waitForWindow("NewTabDialog", seconds(30));
        if (!ui) {
            ADD_FAILURE() << "New Tab... showed no dialog\n" << program.lastSeen();
            return std::nullopt;
        }
        focusWindow(*ui->topOfType("NewTabDialog"));
        EXPECT_TRUE(program.input().type("Audit"));
        if (!clickOn(*ui->findIn(*ui->topOfType("NewTabDialog"), "Button", "OK"),
                     "the new tab's OK") ||
            !program.waitFor([](const Ui& now) { return !now.topOfType("NewTabDialog"); },
                             seconds(30)) ||
            !chooseMenu({"View", "Other", "Add Audit View"}))
            return std::nullopt;
        ui = program.waitFor(
            [](const Ui& now) {
                const std::optional<Found> view = audit(now);
                return view && rectOf(*view->window).width > 200;
            },
            seconds(60));
        if (!ui)
            ADD_FAILURE() << "Add Audit View showed no audit view\n" << program.lastSeen();
        return ui;
    }
    // The dialog's OK, once it shows.
    AssertionResult confirm(std::string_view type)
    {
        const std::optional<Ui> ui = waitForWindow(type, seconds(30));
        if (!ui)
            return AssertionFailure() << type << " did not show\n" << program.lastSeen();
        focusWindow(*ui->topOfType(type));
        const std::optional<Found> ok = ui->findIn(*ui->topOfType(type), "wxButton", "OK");
        if (!ok)
            return AssertionFailure() << type << " has no OK\n" << program.lastSeen();
        drawnScreenshot("audit-dialog");
        return clickOn(*ok, std::string(type) + "'s OK");
    }
};

TEST_F(AuditWalkTest, aGraphOfAnObjectAnOperatorAndAModuleSurvivesTheLayoutsRoundTrip)
{
    std::optional<Ui> ui = connect("audit-");
    ASSERT_TRUE(ui);

    // ---- 1. A tab of its own with the audit view ----
    ui = openAuditPage();
    ASSERT_TRUE(ui);
    drawnScreenshot("audit-empty");

    // ---- 2. An object node through the picker ----
    {
        const auto [x, y] = inGraph(*ui, 30, 30);
        ASSERT_TRUE(chooseFromContextMenu(x, y, {"Add Object..."}, "audit-menu"));
    }
    ui = waitForWindow("VdfObjectSelectDialog", seconds(60));
    ASSERT_TRUE(ui) << "Add Object... showed no picker\n" << program.lastSeen();
    focusWindow(*ui->topOfType("VdfObjectSelectDialog"));
    {
        // The picker opens on its category tree: the search field first.
        const std::optional<Found> search =
            ui->findIn(*ui->topOfType("VdfObjectSelectDialog"), "wxTextCtrl", "");
        ASSERT_TRUE(search) << program.lastSeen();
        ASSERT_TRUE(clickOn(*search, "the picker's search field"));
    }
    ASSERT_TRUE(program.input().type("Coolant Temp"));
    {
        // The parameters' page follows the modifiers' one: a click on the
        // page tabs, then the Right key to the next tab.
        const JsonValue* picker = ui->topOfType("VdfObjectSelectDialog");
        const std::optional<Found> pages = ui->findIn(*picker, "wxNotebook", "");
        ASSERT_TRUE(pages) << program.lastSeen();
        const Rect strip = rectOf(*pages->window);
        ASSERT_TRUE(clickAt(strip.x + strip.width / 3, strip.y + 16,
                            program.windowAt(rectOf(*picker), textOf(*picker, "title")),
                            "the picker's page tabs"));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ASSERT_TRUE(program.input().key("Right"));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        drawnScreenshot("audit-picker");
    }
    const JsonValue* row = nullptr;
    ui = program.waitFor(
        [&](const Ui& now) {
            const JsonValue* picker = now.topOfType("VdfObjectSelectDialog");
            row = nullptr;
            if (!picker)
                return false;
            // The row on whichever page shows it.
            for (const Found& f : now.windows())
                if (f.top == picker && isType(*f.window, "ObjectListView") &&
                    !rectOf(*f.window).empty())
                    for (const JsonValue& r : arrayOf(*f.window, "cells"))
                        if (textOf(r, "text") == "Coolant Temp" && !rectOf(r).empty())
                            row = &r;
            return row != nullptr;
        },
        seconds(30));
    ASSERT_TRUE(ui && row) << "the search shows no \"Coolant Temp\" row\n" << program.lastSeen();
    {
        const Ui holding = *ui;
        const JsonValue& picker = *ui->topOfType("VdfObjectSelectDialog");
        ASSERT_TRUE(clickAt(rectOf(*row).centreX(), rectOf(*row).centreY(),
                            program.windowAt(rectOf(picker), textOf(picker, "title")),
                            "the \"Coolant Temp\" row"));
    }
    ui = program.waitFor(
        [](const Ui& now) {
            const JsonValue* picker = now.topOfType("VdfObjectSelectDialog");
            const std::optional<Found> ok =
                picker ? now.findIn(*picker, "wxButton", "Ok") : std::nullopt;
            return ok && flagOf(*ok->window, "enabled");
        },
        seconds(20));
    ASSERT_TRUE(ui) << "the picker's Ok stayed disabled\n" << program.lastSeen();
    ASSERT_TRUE(clickOn(*ui->findIn(*ui->topOfType("VdfObjectSelectDialog"), "wxButton", "Ok"),
                        "the picker's Ok"));
    ui = program.waitFor(
        [](const Ui& now) {
            const JsonValue* n = node(now, 0);
            return !now.topOfType("VdfObjectSelectDialog") && n &&
                   textOf(*n, "caption") == "Coolant Temp";
        },
        seconds(60));
    ASSERT_TRUE(ui) << "no object node of \"Coolant Temp\"\n" << program.lastSeen();
    drawnScreenshot("audit-object");
    {
        // Display View: a number gauge of the object on the page.
        const auto gauges = [](const Ui& now) {
            std::size_t n = 0;
            for (const Found& f : now.windows())
                n += isType(*f.window, "NumberView") ? 1 : 0;
            return n;
        };
        const std::size_t before = gauges(*ui);
        const Rect object = rectOf(*node(*ui, 0));
        ASSERT_TRUE(chooseFromContextMenu(object.x + 20, object.y + 8, {"Display View"},
                                          "audit-menu-display"));
        ui = program.waitFor([&](const Ui& now) { return gauges(now) > before; }, seconds(30));
        ASSERT_TRUE(ui) << "Display View showed no gauge\n" << program.lastSeen();
        drawnScreenshot("audit-display-view");
    }

    // ---- 3. An operator, and an edge dragged from the object to it ----
    {
        const auto [x, y] = inGraph(*ui, 260, 40);
        ASSERT_TRUE(chooseFromContextMenu(x, y, {"Add Operator..."}, "audit-menu-operator"));
    }
    ASSERT_TRUE(confirm("AuditNodeOperatorConfigDialog"));
    // Both nodes drawn, so that their junctions sit where the user sees them.
    ui = program.waitFor(
        [](const Ui& now) {
            if (nodeCount(now) != 2)
                return false;
            for (std::size_t i = 0; i < 2; ++i) {
                const Rect box = rectOf(*node(now, i));
                for (const JsonValue& j : arrayOf(*node(now, i), "junctions"))
                    if (rectOf(j).y <= box.y + 2)
                        return false;
            }
            return true;
        },
        seconds(30));
    ASSERT_TRUE(ui) << "OK placed no operator\n" << program.lastSeen();
    {
        const auto junction = [&](std::size_t index, bool out) {
            for (const JsonValue& j : arrayOf(*node(*ui, index), "junctions"))
                if (flagOf(j, "out") == out)
                    return rectOf(j);
            return Rect{};
        };
        const Rect from = junction(0, true);
        const Rect to = junction(1, false);
        ASSERT_FALSE(from.empty() || to.empty()) << program.lastSeen();
        XInput& input = program.input();
        input.moveTo(from.x, from.y);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        input.button(1, true);
        for (int step = 1; step <= 10; ++step) {
            input.moveTo(from.x + (to.x - from.x) * step / 10, from.y + (to.y - from.y) * step / 10);
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
        input.button(1, false);
    }
    ui = program.waitFor(
        [](const Ui& now) {
            const std::optional<Found> view = audit(now);
            return view && numberOf(*view->window, "auditEdges") == 1;
        },
        seconds(30));
    ASSERT_TRUE(ui) << "the drag joined nothing\n" << program.lastSeen();
    drawnScreenshot("audit-edge");

    // ---- 4. Copy and paste of the operator ----
    {
        const Rect op = rectOf(*node(*ui, 1));
        ASSERT_TRUE(chooseFromContextMenu(op.centreX(), op.centreY(), {"Copy Selected"},
                                          "audit-menu-copy"));
        const auto [x, y] = inGraph(*ui, 150, 120);
        ASSERT_TRUE(chooseFromContextMenu(x, y, {"Paste"}, "audit-menu-paste"));
    }
    ui = program.waitFor([](const Ui& now) { return nodeCount(now) == 3; }, seconds(30));
    ASSERT_TRUE(ui) << "Paste added nothing\n" << program.lastSeen();
    EXPECT_TRUE(flagOf(*node(*ui, 2), "selected"));

    // ---- 5. A submodule entered and left ----
    {
        const auto [x, y] = inGraph(*ui, 230, 130);
        ASSERT_TRUE(chooseFromContextMenu(x, y, {"Add Submodule..."}, "audit-menu-submodule"));
    }
    ASSERT_TRUE(confirm("AuditNodeSubmoduleConfigDialog"));
    ui = program.waitFor([](const Ui& now) { return nodeCount(now) == 4; }, seconds(30));
    ASSERT_TRUE(ui) << "OK placed no submodule\n" << program.lastSeen();
    const std::string page = textOf(*audit(*ui)->window, "auditGraph");
    {
        const Rect module = rectOf(*node(*ui, 3));
        ASSERT_TRUE(chooseFromContextMenu(module.centreX(), module.centreY(), {"Open Module"},
                                          "audit-menu-open"));
    }
    ui = program.waitFor(
        [](const Ui& now) {
            const std::optional<Found> view = audit(now);
            return view && textOf(*view->window, "auditGraph") == "x";
        },
        seconds(30));
    ASSERT_TRUE(ui) << "Open Module showed another graph\n" << program.lastSeen();
    drawnScreenshot("audit-module");
    {
        // The root's crumb: its arrow opens the menu of the modules, the
        // crumb itself leads back.
        const std::optional<Found> bar = ui->findType("AuditModuleBar");
        ASSERT_TRUE(bar) << program.lastSeen();
        const auto& crumbs = arrayOf(*bar->window, "crumbs");
        ASSERT_EQ(crumbs.size(), 2u) << program.lastSeen();
        const Rect arrow = rectOf(crumbs[0], "arrow");
        ASSERT_TRUE(clickInMain(arrow.centreX(), arrow.centreY(), "the root crumb's arrow"));
        drawnScreenshot("audit-crumb-menu");
        ASSERT_TRUE(program.input().key("Escape"));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const Rect crumb = rectOf(crumbs[0]);
        ASSERT_TRUE(clickInMain(crumb.x + 8, crumb.centreY(), "the root crumb"));
    }
    ui = program.waitFor(
        [&](const Ui& now) {
            const std::optional<Found> view = audit(now);
            return view && textOf(*view->window, "auditGraph") == page && nodeCount(now) == 4;
        },
        seconds(30));
    ASSERT_TRUE(ui) << "Back did not lead to the page's graph\n" << program.lastSeen();

    // ---- 6. The working layout saved and reverted: the graph, locked ----
    ASSERT_TRUE(chooseMenu({"Layout", "Working Layout", "Save Working Layout Now"}));
    ASSERT_TRUE(chooseMenu({"Layout", "Working Layout", "Revert to Last Working Layout"}));
    ui = program.waitFor(
        [](const Ui& now) {
            return now.shows("Are you sure you want to revert to the last working layout?");
        },
        seconds(30));
    ASSERT_TRUE(ui) << "Revert asked nothing\n" << program.lastSeen();
    {
        const std::optional<Found> yes = ui->find([](const JsonValue& w) {
            return (isType(w, "wxButton") || isType(w, "Button")) && textOf(w, "label") == "Yes";
        });
        ASSERT_TRUE(yes) << program.lastSeen();
        ASSERT_TRUE(clickOn(*yes, "the question's Yes"));
    }
    ui = program.waitFor(
        [](const Ui& now) {
            const std::optional<Found> view = audit(now);
            return view && nodeCount(now) == 4 && numberOf(*view->window, "auditEdges") == 1 &&
                   flagOf(*view->window, "auditLocked");
        },
        seconds(60));
    ASSERT_TRUE(ui) << "the reverted layout lost the graph or its lock\n" << program.lastSeen();
    drawnScreenshot("audit-reverted");
}

// Objects of the unit on a graph, in either theme: Add Object... with two
// rows of the parameters' page picked (Ctrl+click) places them 10 px apart;
// a second Add Object... opened 20 px below the first places "Fuel Map"
// below them. Dragged apart, each shows what the simulated unit holds: a
// value typed into the "Idle Target" node's editor reaches the unit, and the
// node's dial (Configure Node..., display mode "Dial") shows the unit's
// value; the fuel map as a grid, then as a graph.
class AuditObjectsWalkTest : public AuditWalkTest, public ::testing::WithParamInterface<bool>
{
protected:
    void prepareSettings(korr::UserSettings&) override
    {
        korr::ThemeSettings(korr::String((program.dataFolder() / "theme.xml").string()))
            .setDark(GetParam());
    }
    std::string shot(const std::string& step) const
    {
        return std::string("audit-objects-") + (GetParam() ? "dark-" : "light-") + step;
    }
    static const JsonValue* nodeNamed(const Ui& ui, std::string_view caption)
    {
        const std::optional<Found> view = audit(ui);
        if (view)
            for (const JsonValue& n : arrayOf(*view->window, "auditNodes"))
                if (textOf(n, "caption") == caption)
                    return &n;
        return nullptr;
    }
    // A point of the node's title band that no node drawn above it and no
    // embedded view covers: where a user takes the node.
    static std::optional<std::pair<int, int>> titlePoint(const Ui& ui, std::string_view caption)
    {
        const std::optional<Found> view = audit(ui);
        const JsonValue* target = nodeNamed(ui, caption);
        if (!view || !target)
            return std::nullopt;
        const Rect area = rectOf(*view->window);
        const Rect box = rectOf(*target);
        const auto& nodes = arrayOf(*view->window, "auditNodes");
        std::vector<Rect> above;
        bool after = false;
        for (const JsonValue& n : nodes) {
            if (after)
                above.push_back(rectOf(n));
            after = after || &n == target;
        }
        for (const Found& f : ui.windows()) {
            const Rect r = rectOf(*f.window);
            if (!r.empty() && area.contains(r.x, r.y) &&
                (long long)r.width * r.height * 4 < (long long)area.width * area.height)
                above.push_back(r);
        }
        for (int y = box.y + 4; y < box.y + 16; y += 3)
            for (int x = box.x + 12; x < box.x + box.width - 12; x += 4) {
                bool covered = false;
                for (const Rect& r : above)
                    covered = covered || r.contains(x, y);
                if (!covered)
                    return std::make_pair(x, y);
            }
        return std::nullopt;
    }
    // The picker of Add Object... opened from the graph's menu at (x, y):
    // the rows named picked on the page that shows them all (the first
    // clicked, the others Ctrl+clicked), then Ok.
    AssertionResult addObjects(int x, int y, const std::vector<std::string>& names,
                               const std::string& search)
    {
        if (AssertionResult chosen = chooseFromContextMenu(x, y, {"Add Object..."}, shot("menu"));
            !chosen)
            return chosen;
        std::optional<Ui> ui = waitForWindow("VdfObjectSelectDialog", seconds(60));
        if (!ui)
            return AssertionFailure() << "Add Object... showed no picker\n" << program.lastSeen();
        focusWindow(*ui->topOfType("VdfObjectSelectDialog"));
        {
            const std::optional<Found> field =
                ui->findIn(*ui->topOfType("VdfObjectSelectDialog"), "wxTextCtrl", "");
            if (!field)
                return AssertionFailure() << "the picker has no search field\n"
                                          << program.lastSeen();
            if (AssertionResult clicked = clickOn(*field, "the picker's search field"); !clicked)
                return clicked;
            program.input().key("ctrl+a");
            program.input().key("BackSpace");
            if (!search.empty())
                program.input().type(search);
        }
        // The page tabs: the first one clicked, then Right to the page that
        // shows every row asked for.
        const auto shownRows = [&](const Ui& now) {
            std::vector<Rect> rows(names.size());
            const JsonValue* picker = now.topOfType("VdfObjectSelectDialog");
            if (!picker)
                return std::vector<Rect>{};
            for (const Found& f : now.windows())
                if (f.top == picker && isType(*f.window, "ObjectListView") &&
                    !rectOf(*f.window).empty())
                    for (const JsonValue& r : arrayOf(*f.window, "cells"))
                        for (std::size_t i = 0; i < names.size(); ++i)
                            if (textOf(r, "text") == names[i] && !rectOf(r).empty())
                                rows[i] = rectOf(r);
            for (const Rect& r : rows)
                if (r.empty())
                    return std::vector<Rect>{};
            return rows;
        };
        {
            const JsonValue* picker = ui->topOfType("VdfObjectSelectDialog");
            const std::optional<Found> pages = ui->findIn(*picker, "wxNotebook", "");
            if (!pages)
                return AssertionFailure() << "the picker has no pages\n" << program.lastSeen();
            const Rect strip = rectOf(*pages->window);
            if (AssertionResult clicked =
                    clickAt(strip.x + 24, strip.y + 14,
                            program.windowAt(rectOf(*picker), textOf(*picker, "title")),
                            "the picker's first page tab");
                !clicked)
                return clicked;
        }
        std::vector<Rect> rows;
        for (int page = 0; page < 8 && rows.empty(); ++page) {
            ui = program.waitFor([&](const Ui& now) { return !shownRows(now).empty(); },
                                 seconds(3));
            if (ui)
                rows = shownRows(*ui);
            else
                program.input().key("Right");
        }
        if (rows.empty()) {
            screenshot(shot("picker-failed"));
            return AssertionFailure() << "no page of the picker shows the rows\n"
                                      << program.lastSeen();
        }
        {
            const JsonValue& picker = *ui->topOfType("VdfObjectSelectDialog");
            const Window target = program.windowAt(rectOf(picker), textOf(picker, "title"));
            for (std::size_t i = 0; i < rows.size(); ++i) {
                if (i > 0)
                    program.input().hold("ctrl", true);
                AssertionResult clicked =
                    clickAt(rows[i].centreX(), rows[i].centreY(), target, "the row " + names[i]);
                if (i > 0)
                    program.input().hold("ctrl", false);
                if (!clicked)
                    return clicked;
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
        }
        drawnScreenshot(shot("picker"));
        ui = program.waitFor(
            [](const Ui& now) {
                const JsonValue* picker = now.topOfType("VdfObjectSelectDialog");
                const std::optional<Found> ok =
                    picker ? now.findIn(*picker, "wxButton", "Ok") : std::nullopt;
                return ok && flagOf(*ok->window, "enabled");
            },
            seconds(20));
        if (!ui)
            return AssertionFailure() << "the picker's Ok stayed disabled\n" << program.lastSeen();
        return clickOn(*ui->findIn(*ui->topOfType("VdfObjectSelectDialog"), "wxButton", "Ok"),
                       "the picker's Ok");
    }
    // Configure Node... of the node, its display mode turned by the mouse
    // wheel to `mode`, then OK.
    AssertionResult showAs(std::string_view caption, const std::string& mode)
    {
        std::optional<Ui> ui = program.ask();
        const std::optional<std::pair<int, int>> at = ui ? titlePoint(*ui, caption) : std::nullopt;
        if (!at)
            return AssertionFailure() << "no free point on " << caption << "\n"
                                      << program.lastSeen();
        if (AssertionResult chosen = chooseFromContextMenu(at->first, at->second,
                                                           {"Configure Node..."}, shot("menu"));
            !chosen)
            return chosen;
        const char* const type = "AuditNodeMetaObjectConfigDialog";
        ui = waitForWindow(type, seconds(30));
        if (!ui)
            return AssertionFailure() << "Configure Node... showed no dialog\n"
                                      << program.lastSeen();
        focusWindow(*ui->topOfType(type));
        const auto chooser = [&](const Ui& now) {
            const JsonValue* top = now.topOfType(type);
            return top ? now.findIn(*top, "wxChoice", "") : std::nullopt;
        };
        const std::optional<Found> modes = chooser(*ui);
        if (!modes)
            return AssertionFailure() << "the dialog has no display modes\n" << program.lastSeen();
        for (int turn = 0; turn < 12; ++turn) {
            ui = program.waitFor(
                [&](const Ui& now) {
                    const std::optional<Found> c = chooser(now);
                    return c && textOf(*c->window, "value") == mode;
                },
                seconds(2));
            if (ui)
                break;
            // The dialog lays itself out anew for some modes: the wheel
            // follows the box.
            const std::optional<Ui> now = program.ask();
            const std::optional<Found> box = now ? chooser(*now) : std::nullopt;
            if (!box)
                break;
            program.input().moveTo(rectOf(*box->window).centreX(), rectOf(*box->window).centreY());
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            program.input().button(5, true);
            program.input().button(5, false);
        }
        if (!ui)
            return AssertionFailure() << "the display modes have no " << mode << "\n"
                                      << program.lastSeen();
        drawnScreenshot(shot("configure"));
        const std::optional<Found> ok = ui->findIn(*ui->topOfType(type), "wxButton", "OK");
        if (!ok)
            return AssertionFailure() << "the dialog has no OK\n" << program.lastSeen();
        return clickOn(*ok, "the node dialog's OK");
    }
    // The node taken at a free point of its title (or by its lower right
    // corner, to size it) and dropped (dx, dy) away.
    AssertionResult drag(std::string_view caption, int dx, int dy, bool corner = false)
    {
        const std::optional<Ui> ui = program.ask();
        std::optional<std::pair<int, int>> at = ui ? titlePoint(*ui, caption) : std::nullopt;
        if (corner && at) {
            const Rect box = rectOf(*nodeNamed(*ui, caption));
            at = std::make_pair(box.x + box.width - 4, box.y + box.height - 4);
        }
        if (!at)
            return AssertionFailure() << "no free point on " << caption << "\n"
                                      << program.lastSeen();
        XInput& input = program.input();
        input.moveTo(at->first, at->second);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        input.button(1, true);
        for (int step = 1; step <= 10; ++step) {
            input.moveTo(at->first + dx * step / 10, at->second + dy * step / 10);
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
        input.button(1, false);
        return AssertionSuccess();
    }
};

TEST_P(AuditObjectsWalkTest, objectsTenPixelsApartShowWhatTheUnitHolds)
{
    std::optional<Ui> ui = connect(shot("connect-"));
    ASSERT_TRUE(ui);
    ui = openAuditPage();
    ASSERT_TRUE(ui);

    // ---- Two rows at once, then one more 20 px further down ----
    {
        const auto [x, y] = inGraph(*ui, 40, 40);
        ASSERT_TRUE(addObjects(x, y, {"Idle Target", "Launch Control"},
                               "Idle Target;Launch Control"));
    }
    ui = program.waitFor([](const Ui& now) { return nodeCount(now) == 2; }, seconds(60));
    ASSERT_TRUE(ui) << "Add Object... placed no two nodes\n" << program.lastSeen();
    const JsonValue* idle = nodeNamed(*ui, "Idle Target");
    const JsonValue* launch = nodeNamed(*ui, "Launch Control");
    ASSERT_TRUE(idle && launch) << program.lastSeen();
    const Rect first = rectOf(*idle);
    EXPECT_EQ(rectOf(*launch).x, first.x);
    EXPECT_EQ(rectOf(*launch).y, first.y + 10);
    ASSERT_TRUE(addObjects(first.x, first.y + 20, {"Fuel Map"}, "Fuel Map"));
    ui = program.waitFor([](const Ui& now) { return nodeNamed(now, "Fuel Map"); }, seconds(60));
    ASSERT_TRUE(ui) << "the second Add Object... placed no fuel map\n" << program.lastSeen();
    EXPECT_EQ(rectOf(*nodeNamed(*ui, "Fuel Map")).x, first.x);
    EXPECT_EQ(rectOf(*nodeNamed(*ui, "Fuel Map")).y, first.y + 20);
    EXPECT_EQ(rectOf(*nodeNamed(*ui, "Idle Target")).y, first.y);
    drawnScreenshot(shot("placed"));

    // ---- Apart, as a user lays them out ----
    ASSERT_TRUE(drag("Fuel Map", 180, 0));
    ASSERT_TRUE(program.waitFor(
        [&](const Ui& now) {
            const JsonValue* n = nodeNamed(now, "Fuel Map");
            return n && rectOf(*n).x > first.x + 150;
        },
        seconds(20)))
        << "the fuel map did not follow the drag\n" << program.lastSeen();
    ASSERT_TRUE(drag("Launch Control", 0, 120));
    ui = program.waitFor(
        [&](const Ui& now) {
            const JsonValue* n = nodeNamed(now, "Launch Control");
            return n && rectOf(*n).y > first.y + 90;
        },
        seconds(20));
    ASSERT_TRUE(ui) << "the switch did not follow the drag\n" << program.lastSeen();
    drawnScreenshot(shot("default-modes"));

    // ---- A value typed into the node's editor reaches the unit ----
    constexpr std::uint32_t kIdleAddress = 0x4320;
    const auto idleHeld = [](const Ui& now) {
        const std::vector<std::uint8_t> bytes = now.ecuBytes(kIdleAddress, 2);
        return bytes.size() == 2 ? bytes[0] | bytes[1] << 8 : -1;
    };
    EXPECT_EQ(idleHeld(*ui), 900);
    {
        const Rect box = rectOf(*nodeNamed(*ui, "Idle Target"));
        const std::optional<Found> editor = ui->find([&](const JsonValue& w) {
            const Rect r = rectOf(w);
            return textOf(w, "type").find("Text") != std::string::npos && !r.empty() &&
                   box.contains(r.centreX(), r.centreY());
        });
        if (!editor) {
            std::string inside;
            for (const Found& f : ui->windows())
                if (box.contains(rectOf(*f.window).centreX(), rectOf(*f.window).centreY()))
                    inside += " " + textOf(*f.window, "type");
            FAIL() << "the idle target's node has no editor:" << inside << "\n"
                   << program.lastSeen();
        }
        // The node shows what the unit holds.
        EXPECT_EQ(textOf(*editor->window, "value").rfind("900", 0), 0u)
            << "the idle target's node shows \"" << textOf(*editor->window, "value")
            << "\", the unit holds 900";
        ASSERT_TRUE(clickOn(*editor, "the idle target's editor"));
        ASSERT_TRUE(program.input().key("ctrl+a"));
        ASSERT_TRUE(program.input().type("950"));
        ASSERT_TRUE(program.input().key("Return"));
    }
    ui = program.waitFor([&](const Ui& now) { return idleHeld(now) == 950; }, seconds(30));
    ASSERT_TRUE(ui) << "the typed idle target did not reach the unit\n" << program.lastSeen();

    // ---- Other display modes: the unit's value on a dial, the map as a grid ----
    ASSERT_TRUE(showAs("Idle Target", "Dial"));
    ui = program.waitFor(
        [](const Ui& now) {
            for (const Found& f : now.windows())
                if (isType(*f.window, "PotView") && textOf(*f.window, "dialObject") == "Idle Target")
                    return numberOf(*f.window, "dialValue") == 950;
            return false;
        },
        seconds(30));
    ASSERT_TRUE(ui) << "the node's dial does not show the unit's 950\n" << program.lastSeen();
    ASSERT_TRUE(showAs("Fuel Map", "Grid"));
    ui = program.waitFor(
        [](const Ui& now) { return now.findType("MapGridPanel").has_value(); }, seconds(30));
    ASSERT_TRUE(ui) << "the fuel map's node shows no grid\n" << program.lastSeen();
    // Sized as a user sizes them to read the dial and the grid.
    ASSERT_TRUE(drag("Idle Target", 40, 50, true));
    ASSERT_TRUE(drag("Fuel Map", 40, 150, true));
    ASSERT_TRUE(program.waitFor(
        [](const Ui& now) {
            const JsonValue* map = nodeNamed(now, "Fuel Map");
            return map && rectOf(*map).height > 150;
        },
        seconds(20)))
        << "the fuel map's node kept its size\n" << program.lastSeen();
    drawnScreenshot(shot("dial-grid"));
    ASSERT_TRUE(showAs("Fuel Map", "Graph"));
    ui = program.waitFor(
        [](const Ui& now) {
            return now.findType("MapGraphWin").has_value() && !now.findType("MapGridPanel");
        },
        seconds(30));
    ASSERT_TRUE(ui) << "Graph showed no graph of the fuel map\n" << program.lastSeen();
    drawnScreenshot(shot("dial-graph"));
}

INSTANTIATE_TEST_SUITE_P(Themes, AuditObjectsWalkTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "dark" : "light");
                         });

} // namespace
} // namespace userwalk
