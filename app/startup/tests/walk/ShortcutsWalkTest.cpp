// Configure > Keyboard Shortcuts... on the demo, with real input alone:
//   1. The shortcut dialog: the "Tools" group clicked, then "Reset Channel
//      Mins/Maxes"; "Setup..." opens the key prompt, which Escape closes
//      without a change; "Setup..." again and Ctrl+J; the dialog shows it
//      for the command; its Ok applies it.
//   2. Ctrl+J pressed in the main window runs the command.
//   3. File > Exit; the user's "user_actions.qas" holds the shortcut, and the
//      next start-up applies it: Ctrl+J runs the command again (the Tools
//      menu is pictured showing it).
// Each step is pictured as the walk passes it.
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/startup/tests/walk/UserWalkFixture.h"

namespace userwalk {
namespace {

constexpr std::string_view kDialog = "ActionConfigDialog";
constexpr const char* kCommand = "Reset Channel Mins/Maxes";

class ShortcutsWalkTest : public UserWalkFixture
{
protected:
    // The cell of a grid of the dialog showing `text` in column 0.
    static const JsonValue* gridCell(const Ui& ui, const std::string& text)
    {
        const JsonValue* top = ui.topOfType(kDialog);
        if (!top)
            return nullptr;
        for (const Found& grid :
             ui.findAll([](const JsonValue& w) { return isType(w, "ModelGridAuto"); }))
            if (grid.top == top)
                for (const JsonValue& cell : arrayOf(*grid.window, "cells"))
                    if (numberOf(cell, "column") == 0 && textOf(cell, "text") == text)
                        return &cell;
        return nullptr;
    }
    // A click on the grid row showing `text`, until it is selected.
    AssertionResult clickRow(const std::string& text)
    {
        std::optional<Ui> ui = program.waitFor(
            [&](const Ui& now) { return gridCell(now, text) != nullptr; }, seconds(30));
        if (!ui)
            return AssertionFailure() << "the dialog shows no row \"" << text << "\"\n"
                                      << program.lastSeen();
        const JsonValue* top = ui->topOfType(kDialog);
        const Rect place = rectOf(*gridCell(*ui, text));
        if (AssertionResult clicked = clickAt(
                place.x + std::min(place.width / 2, 40), place.centreY(),
                program.windowAt(rectOf(*top), textOf(*top, "title")), "the row \"" + text + "\"");
            !clicked)
            return clicked;
        if (!program.waitFor(
                [&](const Ui& now) {
                    const JsonValue* cell = gridCell(now, text);
                    return cell && flagOf(*cell, "selected");
                },
                seconds(20)))
            return AssertionFailure() << "the click did not select \"" << text << "\"\n"
                                      << program.lastSeen();
        return AssertionSuccess();
    }
    // A click on the dialog's button with the label.
    AssertionResult clickButton(const std::string& label)
    {
        const std::optional<Ui> ui = program.ask();
        const JsonValue* top = ui ? ui->topOfType(kDialog) : nullptr;
        const std::optional<Found> button = top ? ui->findIn(*top, "Button", label) : std::nullopt;
        if (!button)
            return AssertionFailure() << "the dialog has no \"" << label << "\"\n"
                                      << program.lastSeen();
        return clickOn(*button, "the dialog's " + label);
    }
    // The bold label beside "Keyboard Command:".
    static std::string shownShortcut(const Ui& ui)
    {
        const JsonValue* top = ui.topOfType(kDialog);
        if (!top)
            return "(no dialog)";
        bool next = false;
        std::string shown = "(no label)";
        ui.findAll([&](const JsonValue& w) {
            if (!isType(w, "Label"))
                return false;
            if (next) {
                shown = textOf(w, "label");
                next = false;
            }
            if (textOf(w, "label") == "Keyboard Command:")
                next = true;
            return false;
        });
        return shown;
    }
    // Ctrl+J pressed in the main window, until the command ran.
    AssertionResult pressTheShortcut(const std::string& shot)
    {
        // The menu's last run is another command first.
        if (!program.waitFor(
                [](const Ui& now) { return textOf(now.root(), "lastCommand") != kCommand; },
                seconds(5)))
            return AssertionFailure() << "the command had run before the key\n"
                                      << program.lastSeen();
        program.focus(mainWindow);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        if (!program.input().key("ctrl+j"))
            return AssertionFailure() << "the display has no Ctrl+J";
        if (!program.waitFor(
                [](const Ui& now) { return textOf(now.root(), "lastCommand") == kCommand; },
                seconds(30)))
            return AssertionFailure() << "Ctrl+J did not run \"" << kCommand << "\"\n"
                                      << program.lastSeen();
        screenshot(shot);
        return AssertionSuccess();
    }
    // File > Exit, answering a question about unsaved work with Discard.
    void exitTheProgram()
    {
        // The menus are gone with the program when it ends at once.
        if (AssertionResult chosen = chooseMenu({"File", "Exit"}); !chosen && program.running())
            FAIL() << chosen.message();
        while (program.running()) {
            const std::optional<Ui> now = program.waitFor(
                [](const Ui& n) {
                    return n
                        .find([](const JsonValue& w) {
                            return textOf(w, "type").find("Button") != std::string::npos &&
                                   textOf(w, "label").rfind("Discard", 0) == 0;
                        })
                        .has_value();
                },
                seconds(20));
            if (!now)
                break;
            const std::optional<Found> discard = now->find([](const JsonValue& w) {
                return textOf(w, "type").find("Button") != std::string::npos &&
                       textOf(w, "label").rfind("Discard", 0) == 0;
            });
            ASSERT_TRUE(clickOn(*discard, "Discard"));
            program.waitFor(
                [&](const Ui& n) { return !n.topOfType(textOf(*discard->top, "type")); },
                seconds(30));
        }
        ASSERT_TRUE(program.waitForEnd(seconds(120))) << program.lastSeen();
        EXPECT_EQ(program.exitCode(), std::optional<int>(0)) << program.ending();
    }
};

TEST_F(ShortcutsWalkTest, ANewShortcutWorksAndTheNextStartUpAppliesIt)
{
    // ---- 1. The dialog: Tools > Reset Channel Mins/Maxes gets Ctrl+J ----
    ASSERT_TRUE(chooseMenu({"Configure", "Keyboard Shortcuts..."}));
    std::optional<Ui> ui = waitForWindow(kDialog, seconds(60));
    ASSERT_TRUE(ui) << "Keyboard Shortcuts... showed no window\n" << program.lastSeen();
    focusWindow(*ui->topOfType(kDialog));
    EXPECT_EQ(textOf(*ui->topOfType(kDialog), "title"), "Configure Keyboard Shortcuts");
    screenshot("shortcuts-1-dialog");
    ASSERT_TRUE(clickRow("Tools"));
    ASSERT_TRUE(clickRow(kCommand));
    ui = program.waitFor([](const Ui& now) { return shownShortcut(now) == "F7"; }, seconds(20));
    ASSERT_TRUE(ui) << "the command's shortcut is not shown as F7\n" << program.lastSeen();
    screenshot("shortcuts-2-command");
    // Escape in the key prompt closes it without a change.
    ASSERT_TRUE(clickButton("Setup..."));
    ui = waitForWindow("ShortcutKeyPrompt", seconds(30));
    ASSERT_TRUE(ui) << "Setup... showed no key prompt\n" << program.lastSeen();
    focusWindow(*ui->topOfType("ShortcutKeyPrompt"));
    ASSERT_TRUE(program.input().key("Escape"));
    ui = program.waitFor(
        [](const Ui& now) { return !now.topOfType("ShortcutKeyPrompt") && now.topOfType(kDialog); },
        seconds(30));
    ASSERT_TRUE(ui) << "Escape did not close the key prompt\n" << program.lastSeen();
    EXPECT_EQ(shownShortcut(*ui), "F7");
    ASSERT_TRUE(clickButton("Setup..."));
    ui = waitForWindow("ShortcutKeyPrompt", seconds(30));
    ASSERT_TRUE(ui) << "Setup... showed no key prompt\n" << program.lastSeen();
    EXPECT_EQ(textOf(*ui->topOfType("ShortcutKeyPrompt"), "title"), "Waiting For Key Sequence");
    focusWindow(*ui->topOfType("ShortcutKeyPrompt"));
    screenshot("shortcuts-3-key-prompt");
    ASSERT_TRUE(program.input().key("ctrl+j"));
    ui = program.waitFor(
        [](const Ui& now) {
            return !now.topOfType("ShortcutKeyPrompt") && shownShortcut(now) == "CTRL+J";
        },
        seconds(30));
    ASSERT_TRUE(ui) << "the key did not become the command's shortcut\n" << program.lastSeen();
    {
        const JsonValue* cell = nullptr;
        for (const Found& grid :
             ui->findAll([](const JsonValue& w) { return isType(w, "ModelGridAuto"); }))
            for (const JsonValue& c : arrayOf(*grid.window, "cells"))
                if (numberOf(c, "column") == 1 && flagOf(c, "selected"))
                    cell = &c;
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(textOf(*cell, "text"), "CTRL+J");
        const JsonValue* top = ui->topOfType(kDialog);
        const std::optional<Found> scheme = ui->findIn(*top, "ComboBox", "");
        ASSERT_TRUE(scheme);
        EXPECT_EQ(textOf(*scheme->window, "value"), "Custom");
    }
    screenshot("shortcuts-4-captured");
    ASSERT_TRUE(clickButton("Ok"));
    ASSERT_TRUE(program.waitFor([](const Ui& now) { return !now.topOfType(kDialog); }, seconds(30)))
        << "Ok did not close the dialog\n"
        << program.lastSeen();

    // ---- 2. The shortcut runs the command ----
    ASSERT_TRUE(pressTheShortcut("shortcuts-5-pressed"));

    // ---- 3. The next start-up applies it from the user's file ----
    exitTheProgram();
    const std::string written = korr::testing::readFile(program.dataFolder() / "user_actions.qas");
    EXPECT_NE(written.find("<action name=\"tools_reset_param_min_max_\" accel=\"Ctrl+J\"/>"),
              std::string::npos)
        << written;
    const std::string again = program.startAgain();
    ASSERT_TRUE(again.empty()) << again;
    mainWindow = korr::testing::waitForMainWindow(program.display(), program.pid());
    ASSERT_NE(mainWindow, 0u) << "no main window showed again\n" << program.lastSeen();
    ASSERT_TRUE(program.place(mainWindow, kMainPlace));
    ASSERT_TRUE(program.waitFor([](const Ui& now) {
        return now.mainFrame() && rectOf(*now.mainFrame()) == kMainPlace;
    })) << program.lastSeen();
    // The Tools menu, pictured with the shortcut beside the command.
    {
        const std::optional<Ui> now = program.ask();
        ASSERT_TRUE(now);
        const JsonValue* tools = nullptr;
        for (const JsonValue& entry : now->menuBar())
            if (textOf(entry, "label") == "Tools")
                tools = &entry;
        ASSERT_NE(tools, nullptr);
        const Rect bar = rectOf(*tools);
        ASSERT_TRUE(clickInMain(bar.centreX(), bar.centreY(), "the Tools menu"));
        const std::optional<Ui> open = program.waitFor(
            [](const Ui& shown) {
                for (const JsonValue& menu : shown.menus())
                    for (const JsonValue& item : arrayOf(menu, "items"))
                        if (textOf(item, "text") == kCommand)
                            return true;
                return false;
            },
            seconds(20));
        screenshot("shortcuts-6-tools-menu");
        EXPECT_TRUE(open) << "the Tools menu did not open\n" << program.lastSeen();
        ASSERT_TRUE(program.input().key("Escape"));
        ASSERT_TRUE(
            program.waitFor([](const Ui& shown) { return shown.menus().empty(); }, seconds(20)));
    }
    ASSERT_TRUE(pressTheShortcut("shortcuts-7-after-restart"));
    exitTheProgram();
}

} // namespace
} // namespace userwalk
