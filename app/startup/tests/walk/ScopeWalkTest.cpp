// The scope on the demo, with real input alone, after the connect through
// the safety warning:
//   1. Layout > New Tab... "Scope"; View > Channels > Add Scope...,
//      "Engine Speed" picked and Ok: a scope of the channel on the new page,
//      its legend naming it.
//   2. It traces the engine speed the simulator sweeps in its memory: three
//      speeds, each the newest point as the memory holds it.
//   3. The page's round trip (the Fuel tab and back, Ctrl+1 and Ctrl+3): the
//      scope is there again and traces on.
//   4. ECU > Disconnect; the page's context menu, Edit Script..., a script
//      typed that hands the scope a point (Scope.putData) and Apply: the
//      point is the scope's newest, the only one it holds; Close keeps it.
// And through the view catalogue: View > View Explorer, "Channels" and
// "Engine Speed" opened with the Right key, a click on its "Scope" and
// Enter: a scope of the channel on the page, tracing the engine.
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "app/startup/tests/walk/UserWalkFixture.h"

namespace userwalk {
namespace {

// The demo unit's "Engine Speed": a little-endian u16 in its RAM.
constexpr std::uint32_t kEngineSpeed = 0x6000;
// What the page script hands the scope.
constexpr int kScriptValue = 4321;
constexpr const char* kScript =
    "window.findViewByTitle(\"Engine Speed : Scope\").putData(0, 1, 4321);";

class ScopeWalkTest : public UserWalkFixture
{
protected:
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
    static std::optional<Found> scope(const Ui& ui) { return ui.findType("Scope"); }
    // The scope's first channel as the account shows it, or null.
    static const JsonValue* firstChannel(const Found& found)
    {
        const std::vector<JsonValue>& channels = arrayOf(*found.window, "channels");
        return channels.empty() ? nullptr : &channels.front();
    }
    static int newest(const Ui& ui)
    {
        const std::optional<Found> found = scope(ui);
        const JsonValue* channel = found ? firstChannel(*found) : nullptr;
        return channel ? int(numberOf(*channel, "newest")) : -1;
    }
    static int filled(const Ui& ui)
    {
        const std::optional<Found> found = scope(ui);
        const JsonValue* channel = found ? firstChannel(*found) : nullptr;
        return channel ? int(numberOf(*channel, "filled")) : -1;
    }
    static int scopes(const Ui& ui)
    {
        return int(ui.findAll([](const JsonValue& w) { return isType(w, "Scope"); }).size());
    }
    // A picture once the scope has painted what the account shows.
    void drawnScreenshot(const std::string& name)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        screenshot(name);
    }
    // Three speeds of the engine, each the scope's newest point as the
    // memory holds it (a point may be one update behind a moving engine).
    void followThreeSpeeds(const std::string& shots)
    {
        std::vector<int> followed;
        for (int step = 0; step < 3; ++step) {
            const std::optional<Ui> ui = program.waitFor(
                [&](const Ui& now) {
                    const int memory = memorySpeed(now);
                    const int shown = newest(now);
                    if (memory < 0 || shown < 0 || std::abs(shown - memory) > 300)
                        return false;
                    for (const int before : followed)
                        if (std::abs(before - shown) < 400)
                            return false;
                    followed.push_back(shown);
                    return true;
                },
                seconds(90));
            ASSERT_TRUE(ui) << "the scope did not trace the engine speed (followed "
                            << ::testing::PrintToString(followed) << ")\n"
                            << program.lastSeen();
            drawnScreenshot(shots + std::to_string(step + 1));
        }
    }
};

TEST_F(ScopeWalkTest, aScopeOfTheEngineSpeedAndAScriptsPoint)
{
    std::optional<Ui> ui = connect("scope-1-");
    ASSERT_TRUE(ui);

    // ---- 1. A new tab, "Scope"; View > Channels > Add Scope..., ----
    // "Engine Speed".
    ASSERT_TRUE(chooseMenu({"Layout", "New Tab..."}));
    ui = waitForWindow("NewTabDialog", seconds(60));
    ASSERT_TRUE(ui) << "New Tab... showed no dialog\n" << program.lastSeen();
    focusWindow(*ui->topOfType("NewTabDialog"));
    ASSERT_TRUE(program.input().key("ctrl+a"));
    ASSERT_TRUE(program.input().type("Scope"));
    {
        const std::optional<Found> ok = ui->findIn(*ui->topOfType("NewTabDialog"), "Button", "OK");
        ASSERT_TRUE(ok) << ui->seen();
        ASSERT_TRUE(clickOn(*ok, "the new tab's OK"));
    }
    ui = program.waitFor(
        [](const Ui& now) { return !now.topOfType("NewTabDialog") && !now.findType("MetaGrid2"); },
        seconds(60));
    ASSERT_TRUE(ui) << "the new tab is not shown\n" << program.lastSeen();
    ASSERT_TRUE(chooseMenu({"View", "Channels", "Add Scope..."}));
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
    ASSERT_TRUE(ui) << "Add Scope... showed no picker listing \"Engine Speed\"\n"
                    << program.lastSeen();
    {
        const JsonValue& picker = *ui->topOfType("VdfObjectSelectDialog");
        focusWindow(picker);
        const Rect place = *engineSpeedRow(*ui);
        ASSERT_TRUE(clickAt(place.centreX(), place.centreY(),
                            program.windowAt(rectOf(picker), textOf(picker, "title")),
                            "the row \"Engine Speed\""));
        screenshot("scope-2-picked");
        const std::optional<Ui> chosen = program.waitFor(
            [](const Ui& now) {
                const JsonValue* shown = now.topOfType("VdfObjectSelectDialog");
                const std::optional<Found> ok =
                    shown ? now.findIn(*shown, "wxButton", "Ok") : std::nullopt;
                return ok && flagOf(*ok->window, "enabled");
            },
            seconds(20));
        ASSERT_TRUE(chosen) << "the click chose nothing\n" << program.lastSeen();
        ASSERT_TRUE(
            clickOn(*chosen->findIn(*chosen->topOfType("VdfObjectSelectDialog"), "wxButton", "Ok"),
                    "the picker's Ok"));
    }
    ui = program.waitFor(
        [](const Ui& now) {
            const std::optional<Found> found = scope(now);
            const JsonValue* channel = found ? firstChannel(*found) : nullptr;
            return channel && !now.topOfType("VdfObjectSelectDialog") &&
                   textOf(*channel, "name") == "Engine Speed" && numberOf(*channel, "filled") > 0;
        },
        seconds(60));
    ASSERT_TRUE(ui) << "no scope of the engine speed on the page\n" << program.lastSeen();
    {
        const JsonValue& shown = *scope(*ui)->window;
        EXPECT_EQ(textOf(shown, "mode"), "Normal");
        EXPECT_GT(numberOf(shown, "buckets"), 100) << "a bucket per pixel column";
        EXPECT_TRUE(flagOf(shown, "axes"));
    }
    drawnScreenshot("scope-2-added");

    // ---- 2. Three speeds of the simulated engine ----
    followThreeSpeeds("scope-3-speed-");

    // ---- 3. The page's round trip ----
    ASSERT_TRUE(program.input().key("ctrl+1"));
    ui = program.waitFor([](const Ui& now) { return !scope(now); }, seconds(30));
    ASSERT_TRUE(ui) << "Ctrl+1 left the scope's page shown\n" << program.lastSeen();
    screenshot("scope-4-other-page");
    ASSERT_TRUE(program.input().key("ctrl+3"));
    ui = program.waitFor([](const Ui& now) { return bool(scope(now)); }, seconds(30));
    ASSERT_TRUE(ui) << "Ctrl+3 did not bring the scope's page back\n" << program.lastSeen();
    followThreeSpeeds("scope-5-back-");

    // ---- 4. Off line, a page script's point ----
    ASSERT_TRUE(chooseMenu({"ECU", "Disconnect"}));
    ui = program.waitFor(
        [](const Ui& now) {
            const std::string state = now.pane("CommsStatePane");
            return !state.empty() && state != "Online";
        },
        seconds(60));
    ASSERT_TRUE(ui) << "ECU > Disconnect left the ECU on line\n" << program.lastSeen();
    {
        // The page's own menu: a click on the page beside the scope.
        const std::optional<Found> page = ui->findType("WorkPage");
        const std::optional<Found> shown = scope(*ui);
        ASSERT_TRUE(page && shown) << program.lastSeen();
        const Rect pageRect = rectOf(*page->window);
        const Rect scopeRect = rectOf(*shown->window);
        int x = pageRect.x + pageRect.width - 20;
        int y = pageRect.y + pageRect.height - 20;
        if (scopeRect.x + scopeRect.width < pageRect.x + pageRect.width - 20)
            x = (scopeRect.x + scopeRect.width + pageRect.x + pageRect.width) / 2;
        else if (scopeRect.y + scopeRect.height < pageRect.y + pageRect.height - 20)
            y = (scopeRect.y + scopeRect.height + pageRect.y + pageRect.height) / 2;
        ASSERT_TRUE(chooseFromContextMenu(x, y, {"Edit Script..."}, "scope-6-page-menu"));
    }
    ui = waitForWindow("ScriptEditorFrame", seconds(60));
    ASSERT_TRUE(ui) << "Edit Script... showed no script editor\n" << program.lastSeen();
    {
        const JsonValue& editor = *ui->topOfType("ScriptEditorFrame");
        focusWindow(editor);
        const std::optional<Found> code = ui->findIn(editor, "CodeEditor", "");
        ASSERT_TRUE(code) << program.lastSeen();
        ASSERT_TRUE(clickOn(*code, "the script's text"));
        ASSERT_TRUE(program.input().key("ctrl+a"));
        ASSERT_TRUE(program.input().type(kScript));
        // The editor's text field, wherever it lies inside the editor.
        const auto scriptText = [](const Ui& now) -> std::optional<std::string> {
            const JsonValue* frame = now.topOfType("ScriptEditorFrame");
            if (!frame)
                return std::nullopt;
            for (const Found& f :
                 now.findAll([](const JsonValue& w) { return memberOf(w, "value"); }))
                if (f.top == frame)
                    return textOf(*f.window, "value");
            return std::nullopt;
        };
        const std::optional<Ui> typed = program.waitFor(
            [&](const Ui& now) {
                const std::optional<std::string> text = scriptText(now);
                return text && text->find(kScript) != std::string::npos;
            },
            seconds(20));
        ASSERT_TRUE(typed) << "the script editor does not show what was typed\n"
                           << program.lastSeen();
        EXPECT_EQ(scriptText(*typed).value_or(""), kScript) << "nothing else in the script";
        screenshot("scope-7-script");
        const std::optional<Found> apply =
            typed->findIn(*typed->topOfType("ScriptEditorFrame"), "Button", "Apply");
        ASSERT_TRUE(apply) << typed->seen();
        ASSERT_TRUE(clickOn(*apply, "the script editor's Apply"));
    }
    // The script's point, at time 1, starts a new sweep: the only point.
    ui = program.waitFor(
        [](const Ui& now) { return newest(now) == kScriptValue && filled(now) == 1; }, seconds(60));
    ASSERT_TRUE(ui) << "the script's point is not the scope's newest\n" << program.lastSeen();
    {
        // Close hands the same text over again: the same single point.
        const std::optional<Found> close =
            ui->findIn(*ui->topOfType("ScriptEditorFrame"), "Button", "Close");
        ASSERT_TRUE(close) << ui->seen();
        ASSERT_TRUE(clickOn(*close, "the script editor's Close"));
    }
    ui = program.waitFor(
        [](const Ui& now) {
            return !now.topOfType("ScriptEditorFrame") && newest(now) == kScriptValue &&
                   filled(now) == 1;
        },
        seconds(60));
    ASSERT_TRUE(ui) << "after Close the scope lost the script's point\n" << program.lastSeen();
    drawnScreenshot("scope-8-script-point");
}

TEST_F(ScopeWalkTest, theCataloguesScopeEntryOfTheEngineSpeed)
{
    std::optional<Ui> ui = connect("scope-catalogue-1-");
    ASSERT_TRUE(ui);
    const int before = scopes(*ui);
    ASSERT_TRUE(chooseMenu({"View", "View Explorer"}));
    ui = program.waitFor([](const Ui& now) { return explorerRow(now, "Channels", "All"); },
                         seconds(60));
    ASSERT_TRUE(ui) << "View Explorer showed no \"Channels\" under \"All\"\n" << program.lastSeen();
    ui = unfoldExplorerRow("Channels", "All", "Engine Speed", "the explorer's \"Channels\"");
    ASSERT_TRUE(ui) << "\"Channels\" did not open on Right\n" << program.lastSeen();
    ui = unfoldExplorerRow("Engine Speed", "Channels", "Scope", "the explorer's \"Engine Speed\"");
    ASSERT_TRUE(ui) << "\"Engine Speed\" shows no \"Scope\" entry\n" << program.lastSeen();
    drawnScreenshot("scope-catalogue-2-entry");
    ASSERT_TRUE(pressOnExplorerRow("Scope", "Engine Speed", "the engine speed's \"Scope\"", "Return"));
    ui = program.waitFor(
        [&](const Ui& now) {
            if (scopes(now) != before + 1)
                return false;
            const int memory = memorySpeed(now);
            const int shown = newest(now);
            return memory >= 0 && shown >= 0 && std::abs(shown - memory) <= 300;
        },
        seconds(60));
    ASSERT_TRUE(ui) << "Enter on \"Scope\" put no scope tracing the engine on the page\n"
                    << program.lastSeen();
    drawnScreenshot("scope-catalogue-3-opened");
}

} // namespace
} // namespace userwalk
