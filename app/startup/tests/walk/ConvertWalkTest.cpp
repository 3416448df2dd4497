// Edit > Find View... on the demo, with real input alone:
//   1. Connected, Edit > Find View... opens "Find" over the unit's
//      definition.
//   2. "Fuel Map" typed into its Name field and Return: the result tree
//      lists the fuel map.
//   3. The name emptied, the fuel map's address typed into Start Address
//      and Return: the tree lists it again, with its address.
//   4. A name no object has: "Find Messages" opens beside the window with
//      "No items found".
// Each window is pictured as the walk passes it.
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "app/startup/tests/walk/UserWalkFixture.h"

namespace userwalk {
namespace {

constexpr std::string_view kFind = "FindDialog";
constexpr std::string_view kMessages = "FindMessagesFrame";

// Whether the top window's grid shows a cell with the text.
bool listsCell(const Ui& ui, const JsonValue& top, const std::string& text)
{
    for (const Found& grid : ui.findAll([](const JsonValue& w) { return memberOf(w, "cells"); }))
        if (grid.top == &top)
            for (const JsonValue& cell : arrayOf(*grid.window, "cells"))
                if (textOf(cell, "text") == text)
                    return true;
    return false;
}

class ConvertWalkTest : public UserWalkFixture
{
protected:
    // The find window's control of that window name.
    static std::optional<Found> control(const Ui& ui, const std::string& name)
    {
        const JsonValue* top = ui.topOfType(kFind);
        if (!top)
            return std::nullopt;
        for (const Found& f : ui.findAll([&](const JsonValue& w) { return textOf(w, "name") == name; }))
            if (f.top == top)
                return f;
        return std::nullopt;
    }

    // A click into the find window's field, its text replaced by `text`
    // (typed; empty: deleted), then Return when asked.
    AssertionResult typeInto(const std::string& name, const std::string& text, bool enter)
    {
        std::optional<Ui> ui = program.ask();
        const std::optional<Found> field = ui ? control(*ui, name) : std::nullopt;
        if (!field)
            return AssertionFailure() << "the find window has no field " << name << "\n"
                                      << program.lastSeen();
        if (AssertionResult clicked = clickOn(*field, "the find window's " + name); !clicked)
            return clicked;
        program.input().key("ctrl+a");
        if (text.empty())
            program.input().key("BackSpace");
        else
            program.input().type(text);
        if (!program.waitFor(
                [&](const Ui& now) {
                    const std::optional<Found> f = control(now, name);
                    return f && textOf(*f->window, "value") == text;
                },
                seconds(20)))
            return AssertionFailure() << name << " does not read \"" << text << "\"\n"
                                      << program.lastSeen();
        if (enter)
            program.input().key("Return");
        return AssertionSuccess();
    }

    // Waits until the find window's tree lists the text: the account then.
    std::optional<Ui> waitForResult(const std::string& text)
    {
        return program.waitFor(
            [&](const Ui& now) {
                const JsonValue* top = now.topOfType(kFind);
                return top && listsCell(now, *top, text);
            },
            seconds(60));
    }
};

TEST_F(ConvertWalkTest, FindViewFindsTheFuelMapByNameAndByAddress)
{
    ASSERT_TRUE(connect("find-0-"));

    // ---- 1. Edit > Find View... ----
    ASSERT_TRUE(chooseMenu({"Edit", "Find View..."}));
    std::optional<Ui> ui = waitForWindow(kFind, seconds(60));
    ASSERT_TRUE(ui) << "Edit > Find View... showed no find window\n" << program.lastSeen();
    focusWindow(*ui->topOfType(kFind));
    EXPECT_EQ(textOf(*ui->topOfType(kFind), "title"), "Find");
    screenshot("find-1-open");

    // ---- 2. By name ----
    ASSERT_TRUE(typeInto("name", "Fuel Map", true));
    ui = waitForResult("Fuel Map");
    ASSERT_TRUE(ui) << "the name found no fuel map\n" << program.lastSeen();
    EXPECT_FALSE(ui->topOfType(kMessages)) << "a search that finds opens no messages";
    screenshot("find-2-by-name");

    // ---- 3. By address ----
    char address[16];
    std::snprintf(address, sizeof address, "0x%X", unsigned(map.address));
    ASSERT_TRUE(typeInto("name", "", false));
    ASSERT_TRUE(typeInto("startAddress", address, true));
    ui = program.waitFor(
        [&](const Ui& now) {
            const JsonValue* top = now.topOfType(kFind);
            return top && listsCell(now, *top, "Fuel Map") && listsCell(now, *top, address);
        },
        seconds(60));
    ASSERT_TRUE(ui) << "the address " << address << " found no fuel map\n" << program.lastSeen();
    screenshot("find-3-by-address");

    // ---- 4. Nothing found ----
    ASSERT_TRUE(typeInto("startAddress", "", false));
    ASSERT_TRUE(typeInto("name", "No Such Object", true));
    ui = waitForWindow(kMessages, seconds(60));
    ASSERT_TRUE(ui) << "nothing found opened no messages\n" << program.lastSeen();
    EXPECT_EQ(textOf(*ui->topOfType(kMessages), "title"), "Find Messages");
    EXPECT_TRUE(program.waitFor(
        [](const Ui& now) {
            const JsonValue* top = now.topOfType(kMessages);
            const std::optional<Found> text = top ? now.findIn(*top, "TextEdit", "") : std::nullopt;
            return text && textOf(*text->window, "value").find("No items found") == 0;
        },
        seconds(30)))
        << program.lastSeen();
    screenshot("find-4-messages");
}

} // namespace
} // namespace userwalk
