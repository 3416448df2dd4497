// The bar gauge on the demo, with real input alone, after the connect
// through the safety warning:
//   1. Layout > New Tab... "Gauges"; View > Channels > Add Bar Gauge...,
//      "Engine Speed" picked and Ok: a bar of the channel on the new page.
//   2. It follows the engine speed the simulator sweeps in its memory: three
//      speeds, each shown as the memory holds it.
//   3. A click on the bar, Alt-L: the limits dialog; a click into the alarm
//      maximum, the value typed, Tab (the limit enabled) and Return (Ok):
//      above it the bar shows the alarm colours, below it not.
//   4. The page's round trip (the Fuel tab and back, Ctrl+1 and Ctrl+3): the
//      bar is there again, live, with its alarm limit.
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/startup/tests/walk/UserWalkFixture.h"

namespace userwalk {
namespace {

// The demo unit's "Engine Speed": a little-endian u16 in its RAM.
constexpr std::uint32_t kEngineSpeed = 0x6000;
// The alarm maximum the walk sets; the simulated engine sweeps from 900 to
// 6500 rpm and back in 40 seconds.
constexpr int kAlarmMaximum = 3000;

class BarGaugeWalkTest : public UserWalkFixture
{
protected:
    // The engine speed in the simulator's memory (the account's live
    // channels), or -1.
    static int memorySpeed(const Ui& ui)
    {
        const JsonValue* ecu = memberOf(ui.root(), "ecu");
        if (!ecu)
            return -1;
        for (const JsonValue& channel : arrayOf(*ecu, "channels"))
            if (std::uint32_t(numberOf(channel, "start")) == kEngineSpeed &&
                numberOf(channel, "size") == 2) {
                const std::string hex = textOf(channel, "bytes");
                if (hex.size() != 4)
                    return -1;
                return std::stoi(hex.substr(0, 2), nullptr, 16) |
                       std::stoi(hex.substr(2, 2), nullptr, 16) << 8;
            }
        return -1;
    }
    static std::optional<Found> bar(const Ui& ui) { return ui.findType("BarView"); }
    // The number the bar's value text begins with, or -1.
    static int shownSpeed(const Found& found)
    {
        const std::string value = textOf(*found.window, "value");
        if (value.empty() || !std::isdigit(static_cast<unsigned char>(value[0])))
            return -1;
        return std::stoi(value);
    }
    // The controls of a type in the dialog, top to bottom.
    static std::vector<Found> inDialog(const Ui& ui, const JsonValue& dialog, std::string_view type)
    {
        std::vector<Found> found =
            ui.findAll([&](const JsonValue& w) { return isType(w, type); });
        found.erase(std::remove_if(found.begin(), found.end(),
                                   [&](const Found& f) { return f.top != &dialog; }),
                    found.end());
        std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
            return rectOf(*a.window).y < rectOf(*b.window).y;
        });
        return found;
    }
};

TEST_F(BarGaugeWalkTest, aBarOfTheEngineSpeedWithAnAlarmMaximum)
{
    std::optional<Ui> ui = connect("bar-1-");
    ASSERT_TRUE(ui);

    // ---- 1. A new tab, "Gauges"; View > Channels > Add Bar Gauge..., ----
    // "Engine Speed".
    ASSERT_TRUE(chooseMenu({"Layout", "New Tab..."}));
    ui = waitForWindow("NewTabDialog", seconds(60));
    ASSERT_TRUE(ui) << "New Tab... showed no dialog\n" << program.lastSeen();
    focusWindow(*ui->topOfType("NewTabDialog"));
    ASSERT_TRUE(program.input().key("ctrl+a"));
    ASSERT_TRUE(program.input().type("Gauges"));
    {
        const std::optional<Found> ok = ui->findIn(*ui->topOfType("NewTabDialog"), "Button", "OK");
        ASSERT_TRUE(ok) << ui->seen();
        ASSERT_TRUE(clickOn(*ok, "the new tab's OK"));
    }
    ui = program.waitFor([](const Ui& now) { return !now.topOfType("NewTabDialog") && !now.findType("MetaGrid2"); },
                         seconds(60));
    ASSERT_TRUE(ui) << "the new tab is not shown\n" << program.lastSeen();
    ASSERT_TRUE(chooseMenu({"View", "Channels", "Add Bar Gauge..."}));
    // The picker, once it lists the channel.
    const auto engineSpeedRow = [](const Ui& now) -> std::optional<Rect> {
        const JsonValue* picker = now.topOfType("VdfObjectSelectDialog");
        if (!picker)
            return std::nullopt;
        for (const Found& f : now.findAll([](const JsonValue& w) { return memberOf(w, "cells"); }))
            if (f.top == picker)
                for (const JsonValue& cell : arrayOf(*f.window, "cells"))
                    if (textOf(cell, "text") == "Engine Speed")
                        return rectOf(cell);
        return std::nullopt;
    };
    ui = program.waitFor([&](const Ui& now) { return bool(engineSpeedRow(now)); }, seconds(60));
    ASSERT_TRUE(ui) << "the channel picker lists no \"Engine Speed\"\n" << program.lastSeen();
    {
        const JsonValue& picker = *ui->topOfType("VdfObjectSelectDialog");
        focusWindow(picker);
        const Rect place = *engineSpeedRow(*ui);
        ASSERT_TRUE(clickAt(place.centreX(), place.centreY(),
                            program.windowAt(rectOf(picker), textOf(picker, "title")),
                            "the row \"Engine Speed\""));
        screenshot("bar-2-picked");
        const std::optional<Ui> chosen = program.waitFor(
            [](const Ui& now) {
                const JsonValue* shown = now.topOfType("VdfObjectSelectDialog");
                const std::optional<Found> ok =
                    shown ? now.findIn(*shown, "wxButton", "Ok") : std::nullopt;
                return ok && flagOf(*ok->window, "enabled");
            },
            seconds(20));
        ASSERT_TRUE(chosen) << "the click chose nothing\n" << program.lastSeen();
        ASSERT_TRUE(clickOn(*chosen->findIn(*chosen->topOfType("VdfObjectSelectDialog"), "wxButton",
                                            "Ok"),
                            "the picker's Ok"));
    }
    ui = program.waitFor(
        [](const Ui& now) {
            const std::optional<Found> found = bar(now);
            return found && !now.topOfType("VdfObjectSelectDialog") && shownSpeed(*found) >= 0;
        },
        seconds(60));
    ASSERT_TRUE(ui) << "no bar of the engine speed on the page\n" << program.lastSeen();
    screenshot("bar-2-added");
    EXPECT_TRUE(flagOf(*bar(*ui)->window, "live"));

    // ---- 2. Three speeds of the simulated engine, each as the memory ----
    // holds it (the bar may be one update behind a moving engine).
    std::vector<int> followed;
    for (int step = 0; step < 3; ++step) {
        ui = program.waitFor(
            [&](const Ui& now) {
                const std::optional<Found> found = bar(now);
                const int memory = memorySpeed(now);
                if (!found || memory < 0)
                    return false;
                const int shown = shownSpeed(*found);
                if (shown < 0 || std::abs(shown - memory) > 300)
                    return false;
                for (const int before : followed)
                    if (std::abs(before - shown) < 400)
                        return false;
                followed.push_back(shown);
                return true;
            },
            seconds(90));
        ASSERT_TRUE(ui) << "the bar did not follow the engine speed (followed "
                        << ::testing::PrintToString(followed) << ")\n"
                        << program.lastSeen();
        EXPECT_GT(numberOf(*bar(*ui)->window, "ticks"), 1) << "the bar has a scale";
        screenshot("bar-3-speed-" + std::to_string(step + 1));
    }

    // ---- 3. Limits... (Alt-L) on the bar: the alarm maximum ----
    {
        const Rect place = rectOf(*bar(*ui)->window);
        ASSERT_TRUE(clickInMain(place.centreX(), place.centreY(), "the bar"));
        // The bar takes the keyboard: the shortcut reaches it.
        ASSERT_TRUE(program.waitFor(
            [](const Ui& now) {
                const std::optional<Found> found = bar(now);
                return found && flagOf(*found->window, "focus");
            },
            seconds(20)))
            << "the click left the bar without the focus\n" << program.lastSeen();
        ASSERT_TRUE(program.input().key("alt+l"));

    }
    ui = waitForWindow("LimitsDialog", seconds(60));
    ASSERT_TRUE(ui) << "Alt-L opened no limits dialog\n" << program.lastSeen();
    {
        const JsonValue& dialog = *ui->topOfType("LimitsDialog");
        screenshot("bar-4-dialog");
        // View range: Min, Max; alarm range: Min, Max with their boxes. A
        // click into the alarm maximum gives the dialog the keyboard.
        const std::vector<Found> fields = inDialog(*ui, dialog, "TextEdit");
        ASSERT_EQ(fields.size(), 4u) << ui->seen();
        ASSERT_TRUE(clickOn(fields[3], "the alarm maximum"));
        ASSERT_TRUE(program.input().key("ctrl+a"));
        ASSERT_TRUE(program.input().type(std::to_string(kAlarmMaximum)));
        std::optional<Ui> typed = program.waitFor(
            [&](const Ui& now) {
                const JsonValue* shown = now.topOfType("LimitsDialog");
                if (!shown)
                    return false;
                const std::vector<Found> now4 = inDialog(now, *shown, "TextEdit");
                return now4.size() == 4 &&
                       textOf(*now4[3].window, "value").rfind(std::to_string(kAlarmMaximum), 0) ==
                           0;
            },
            seconds(20));
        ASSERT_TRUE(typed) << "the limits do not show what was typed\n" << program.lastSeen();
        // Tab takes the value; a value taken enables the limit.
        ASSERT_TRUE(program.input().key("Tab"));
        const std::optional<Ui> ready = program.waitFor(
            [](const Ui& now) {
                const JsonValue* shown = now.topOfType("LimitsDialog");
                const std::vector<Found> boxes =
                    shown ? inDialog(now, *shown, "wxCheckBox") : std::vector<Found>{};
                return boxes.size() >= 2 && flagOf(*boxes[1].window, "checked");
            },
            seconds(20));
        ASSERT_TRUE(ready) << "the alarm maximum is not enabled\n" << program.lastSeen();
        screenshot("bar-4-limits");
        // Return: the dialog's default button, Ok.
        ASSERT_TRUE(program.input().key("Return"));
    }
    // Above the maximum the alarm colours, below it the normal ones.
    const auto alarmAsTheSpeedSays = [](bool above) {
        return [above](const Ui& now) {
            const std::optional<Found> found = bar(now);
            const int memory = memorySpeed(now);
            if (!found || now.topOfType("LimitsDialog") || memory < 0)
                return false;
            const int shown = shownSpeed(*found);
            const bool isAbove = shown > kAlarmMaximum + 300 && memory > kAlarmMaximum + 300;
            const bool isBelow = shown >= 0 && shown < kAlarmMaximum - 300 &&
                                 memory < kAlarmMaximum - 300;
            return (above ? isAbove : isBelow) && flagOf(*found->window, "alarm") == above;
        };
    };
    ui = program.waitFor(alarmAsTheSpeedSays(true), seconds(90));
    ASSERT_TRUE(ui) << "above the alarm maximum the bar shows no alarm\n" << program.lastSeen();
    screenshot("bar-5-alarm");
    ui = program.waitFor(alarmAsTheSpeedSays(false), seconds(90));
    ASSERT_TRUE(ui) << "below the alarm maximum the bar stays in alarm\n" << program.lastSeen();
    screenshot("bar-6-below");

    // ---- 4. The page's round trip ----
    ASSERT_TRUE(program.input().key("ctrl+1"));
    ui = program.waitFor([](const Ui& now) { return !bar(now); }, seconds(30));
    ASSERT_TRUE(ui) << "Ctrl+1 left the bar's page shown\n" << program.lastSeen();
    screenshot("bar-7-other-page");
    ASSERT_TRUE(program.input().key("ctrl+3"));
    ui = program.waitFor(alarmAsTheSpeedSays(true), seconds(90));
    ASSERT_TRUE(ui) << "back on its page the bar lost its value or its alarm limit\n"
                    << program.lastSeen();
    EXPECT_TRUE(flagOf(*bar(*ui)->window, "live"));
    screenshot("bar-8-back");
}

} // namespace
} // namespace userwalk
