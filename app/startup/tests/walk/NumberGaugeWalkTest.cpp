// A number gauge on the demo, with real input alone, after the connect
// through the safety warning:
//   1. Layout > New Tab... "Gauges", then View > Channels > Add Number
//      Gauge...: "Coolant Temp" searched for in the channel picker, its row
//      clicked, Ok: the gauge on the new page shows the live value and its
//      units.
//   2. The gauge's context menu, Limits... (Alt-L): the limits dialog; an
//      alarm maximum typed below the engine's temperature, Ok: the gauge
//      turns to the alarm colours.
//   3. Layout > Working Layout > Save Working Layout Now, then Revert to
//      Last Working Layout and Yes: the tab is made again from the stored
//      layout and the gauge is back with its value, units and alarm.
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/startup/tests/walk/UserWalkFixture.h"

namespace userwalk {
namespace {

class NumberGaugeWalkTest : public UserWalkFixture
{
protected:
    static std::optional<Found> gauge(const Ui& ui) { return ui.findType("NumberView"); }
    // The gauge shows a number followed by a space and units.
    static bool showsValueAndUnits(const JsonValue& gauge)
    {
        const std::string value = textOf(gauge, "gaugeValue");
        const std::size_t space = value.rfind(' ');
        return space != std::string::npos && space > 0 && space + 1 < value.size() &&
               value.find_first_of("0123456789") < space;
    }
    void drawnScreenshot(const std::string& name)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        screenshot(name);
    }
};

TEST_F(NumberGaugeWalkTest, aCoolantGaugeWithAnAlarmSurvivesTheLayoutsRoundTrip)
{
    std::optional<Ui> ui = connect("number-");
    ASSERT_TRUE(ui);

    // ---- 1. A tab of its own, the gauge of "Coolant Temp" on it ----
    ASSERT_TRUE(chooseMenu({"Layout", "New Tab..."}));
    ui = waitForWindow("NewTabDialog", seconds(30));
    ASSERT_TRUE(ui) << "New Tab... showed no dialog\n" << program.lastSeen();
    focusWindow(*ui->topOfType("NewTabDialog"));
    ASSERT_TRUE(program.input().type("Gauges"));
    ASSERT_TRUE(
        clickOn(*ui->findIn(*ui->topOfType("NewTabDialog"), "Button", "OK"), "the new tab's OK"));
    ASSERT_TRUE(
        program.waitFor([](const Ui& now) { return !now.topOfType("NewTabDialog"); }, seconds(30)))
        << program.lastSeen();
    ASSERT_TRUE(chooseMenu({"View", "Channels", "Add Number Gauge..."}));
    ui = waitForWindow("VdfObjectSelectDialog", seconds(60));
    ASSERT_TRUE(ui) << "Add Number Gauge... showed no channel picker\n" << program.lastSeen();
    focusWindow(*ui->topOfType("VdfObjectSelectDialog"));
    ASSERT_TRUE(program.input().type("Coolant Temp"));
    const JsonValue* row = nullptr;
    ui = program.waitFor(
        [&](const Ui& now) {
            const JsonValue* picker = now.topOfType("VdfObjectSelectDialog");
            const std::optional<Found> list =
                picker ? now.findIn(*picker, "ObjectListView", "") : std::nullopt;
            row = nullptr;
            if (!list)
                return false;
            // The search leaves the channel alone among the rows with text.
            int named = 0;
            for (const JsonValue& r : arrayOf(*list->window, "cells"))
                if (!textOf(r, "text").empty()) {
                    ++named;
                    if (textOf(r, "text") == "Coolant Temp")
                        row = &r;
                }
            return named == 1 && row;
        },
        seconds(30));
    if (!ui || !row) {
        std::string seen;
        if (const std::optional<Ui> now = program.ask())
            if (const JsonValue* picker = now->topOfType("VdfObjectSelectDialog"))
                for (const Found& f : now->windows())
                    if (f.top == picker) {
                        seen += textOf(*f.window, "type");
                        for (const JsonValue& r : arrayOf(*f.window, "cells"))
                            seen += " [" + textOf(r, "text") + "]";
                        seen += "\n";
                    }
        FAIL() << "the search shows no single \"Coolant Temp\" row\n" << seen << program.lastSeen();
    }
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
    drawnScreenshot("number-picker");
    ASSERT_TRUE(clickOn(*ui->findIn(*ui->topOfType("VdfObjectSelectDialog"), "wxButton", "Ok"),
                        "the picker's Ok"));
    ui = program.waitFor(
        [](const Ui& now) {
            const std::optional<Found> shown = gauge(now);
            return !now.topOfType("VdfObjectSelectDialog") && shown &&
                   showsValueAndUnits(*shown->window) && !rectOf(*shown->window).empty();
        },
        seconds(60));
    ASSERT_TRUE(ui) << "no number gauge shows the coolant's value and units\n"
                    << program.lastSeen();
    EXPECT_EQ(numberOf(*gauge(*ui)->window, "gaugeAlarm"), 0);
    drawnScreenshot("number-gauge");

    // ---- 2. An alarm maximum through Limits... (Alt-L) ----
    const Rect place = rectOf(*gauge(*ui)->window);
    // Its context menu's Limits... (the main frame's Alt-L command).
    ASSERT_TRUE(
        chooseFromContextMenu(place.centreX(), place.centreY(), {"Limits..."}, "number-menu"));
    ui = waitForWindow("LimitsDialog", seconds(30));
    ASSERT_TRUE(ui) << "the gauge's Limits... showed no limits dialog\n" << program.lastSeen();

    focusWindow(*ui->topOfType("LimitsDialog"));
    {
        const JsonValue& dialog = *ui->topOfType("LimitsDialog");
        std::vector<Found> fields;
        for (const Found& f : ui->windows())
            if (f.top == &dialog && isType(*f.window, "TextEdit"))
                fields.push_back(f);
        // Only the alarm range: its minimum, then its maximum.
        ASSERT_EQ(fields.size(), 2u) << program.lastSeen();
        ASSERT_TRUE(clickOn(fields[1], "the alarm maximum"));
    }
    ASSERT_TRUE(program.input().key("ctrl+a"));
    ASSERT_TRUE(program.input().type("10"));
    ASSERT_TRUE(program.input().key("Tab"));
    // A typed limit is enabled by itself.
    ui = program.waitFor(
        [](const Ui& now) {
            const JsonValue* dialog = now.topOfType("LimitsDialog");
            if (!dialog)
                return false;
            std::vector<const JsonValue*> boxes;
            for (const Found& f : now.windows())
                if (f.top == dialog && isType(*f.window, "wxCheckBox") &&
                    textOf(*f.window, "label") == "Enabled")
                    boxes.push_back(f.window);
            return boxes.size() == 2 && flagOf(*boxes[1], "checked");
        },
        seconds(20));
    ASSERT_TRUE(ui) << "the typed maximum is not enabled\n" << program.lastSeen();
    drawnScreenshot("number-limits");
    ASSERT_TRUE(clickOn(*ui->findIn(*ui->topOfType("LimitsDialog"), "wxButton", "Ok"),
                        "the limits dialog's Ok"));
    ui = program.waitFor(
        [](const Ui& now) {
            const std::optional<Found> shown = gauge(now);
            return !now.topOfType("LimitsDialog") && shown &&
                   numberOf(*shown->window, "gaugeAlarm") == 2;
        },
        seconds(30));
    ASSERT_TRUE(ui) << "the gauge does not show the alarm above 10\n" << program.lastSeen();
    EXPECT_TRUE(showsValueAndUnits(*gauge(*ui)->window));
    drawnScreenshot("number-alarm");
    const double drawsBefore = numberOf(*gauge(*ui)->window, "gaugeDraws");

    // ---- 3. The layout's round trip ----
    ASSERT_TRUE(chooseMenu({"Layout", "Working Layout", "Save Working Layout Now"}));
    ASSERT_TRUE(chooseMenu({"Layout", "Working Layout", "Revert to Last Working Layout"}));
    ui = program.waitFor(
        [](const Ui& now) {
            return now.shows("Are you sure you want to revert to the last working layout?");
        },
        seconds(30));
    ASSERT_TRUE(ui) << "Revert asked nothing\n" << program.lastSeen();
    // The gauge the revert replaces goes on drawing the live value until the
    // question is answered; a new gauge's count starts below its count then.
    double drawsAtRevert = drawsBefore;
    if (const std::optional<Found> old = gauge(*ui))
        drawsAtRevert = std::max(drawsAtRevert, numberOf(*old->window, "gaugeDraws"));
    {
        const std::optional<Found> yes = ui->find([](const JsonValue& w) {
            return (isType(w, "wxButton") || isType(w, "Button")) && textOf(w, "label") == "Yes";
        });
        ASSERT_TRUE(yes) << program.lastSeen();
        ASSERT_TRUE(clickOn(*yes, "the question's Yes"));
    }
    ui = program.waitFor(
        [&](const Ui& now) {
            const std::optional<Found> shown = gauge(now);
            return shown && numberOf(*shown->window, "gaugeDraws") < drawsAtRevert &&
                   numberOf(*shown->window, "gaugeAlarm") == 2 &&
                   showsValueAndUnits(*shown->window);
        },
        seconds(60));
    ASSERT_TRUE(ui) << "after the layout's round trip no new gauge shows the alarm\n"
                    << program.lastSeen();
    drawnScreenshot("number-round-trip");
}

} // namespace
} // namespace userwalk
