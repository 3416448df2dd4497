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
    ASSERT_TRUE(chooseMenu({"Layout", "New Tab..."}));
    ui = waitForWindow("NewTabDialog", seconds(30));
    ASSERT_TRUE(ui) << "New Tab... showed no dialog\n" << program.lastSeen();
    focusWindow(*ui->topOfType("NewTabDialog"));
    ASSERT_TRUE(program.input().type("Audit"));
    ASSERT_TRUE(
        clickOn(*ui->findIn(*ui->topOfType("NewTabDialog"), "Button", "OK"), "the new tab's OK"));
    ASSERT_TRUE(
        program.waitFor([](const Ui& now) { return !now.topOfType("NewTabDialog"); }, seconds(30)))
        << program.lastSeen();
    ASSERT_TRUE(chooseMenu({"View", "Other", "Add Audit View"}));
    ui = program.waitFor(
        [](const Ui& now) {
            const std::optional<Found> view = audit(now);
            return view && rectOf(*view->window).width > 200;
        },
        seconds(60));
    ASSERT_TRUE(ui) << "Add Audit View showed no audit view\n" << program.lastSeen();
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

} // namespace
} // namespace userwalk
