// Wizards > Manage Wizards... on the demo, with real input alone:
//   1. The manager opens; Add Wizard opens the configuration dialog "New
//      Wizard" with its id formed from the title.
//   2. A step is added through the steps' add button and its name prompt;
//      the button strip is ticked with Back, Next, Finish and Cancel; Ok
//      opens the editor "Editing Wizard: New Wizard (new_wizard)".
//   3. The editor's Add Button puts a button on the step's page; Run saves
//      and shows the wizard in a window of its own with that button; its
//      Finish closes it.
// Each window is pictured as the walk passes it.
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/startup/tests/walk/UserWalkFixture.h"

namespace userwalk {
namespace {

constexpr const char* kEditorTitle = "Editing Wizard: New Wizard (new_wizard)";

class WizardWalkTest : public UserWalkFixture
{
protected:
    const JsonValue* topTitled(const Ui& ui, std::string_view type, const std::string& title)
    {
        for (const JsonValue& top : ui.topWindows())
            if (isType(top, type) && textOf(top, "title") == title)
                return &top;
        return nullptr;
    }
    // A click on the button of the top window (found by type and title).
    AssertionResult clickButton(std::string_view type, const std::string& title,
                                std::string_view buttonType, const std::string& label)
    {
        const std::optional<Ui> ui = program.ask();
        const JsonValue* top = ui ? topTitled(*ui, type, title) : nullptr;
        const std::optional<Found> button =
            top ? ui->findIn(*top, buttonType, label) : std::nullopt;
        if (!button)
            return AssertionFailure() << "\"" << title << "\" has no \"" << label << "\"\n"
                                      << program.lastSeen();
        return clickOn(*button, "\"" + title + "\"'s " + label);
    }
    void drawnScreenshot(const std::string& name)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        screenshot(name);
    }
    // Whether a button view stands in the top window.
    static bool holdsButtonView(const Ui& ui, const JsonValue& top)
    {
        for (const Found& f : ui.windows())
            if (f.top == &top && isType(*f.window, "ButtonView"))
                return true;
        return false;
    }
};

TEST_F(WizardWalkTest, AWizardIsMadeWithAStepAndAButtonAndRun)
{
    // ---- 1. the manager and the configuration dialog ----
    ASSERT_TRUE(chooseMenu({"Wizards", "Manage Wizards..."}));
    std::optional<Ui> ui = waitForWindow("UserWizardManagerDialog", seconds(60));
    ASSERT_TRUE(ui) << "Manage Wizards... showed no manager\n" << program.lastSeen();
    focusWindow(*ui->topOfType("UserWizardManagerDialog"));
    drawnScreenshot("wizard-1-manager");
    ASSERT_TRUE(clickButton("UserWizardManagerDialog", "Manage Wizards", "Button", "Add Wizard"));
    ui = waitForWindow("UserWizardConfigDialog", seconds(60));
    ASSERT_TRUE(ui) << "Add Wizard showed no configuration dialog\n" << program.lastSeen();
    const JsonValue* config = topTitled(*ui, "UserWizardConfigDialog", "New Wizard");
    ASSERT_NE(config, nullptr) << program.lastSeen();
    {
        std::vector<std::string> edits;
        for (const Found& f : ui->windows())
            if (f.top == config && isType(*f.window, "TextEdit"))
                edits.push_back(textOf(*f.window, "value"));
        ASSERT_GE(edits.size(), 2u) << program.lastSeen();
        EXPECT_EQ(edits[0], "New Wizard");
        EXPECT_EQ(edits[1], "new_wizard");
    }
    focusWindow(*config);
    drawnScreenshot("wizard-2-configuration");

    // ---- 2. a step and the strip, then Ok ----
    {
        // The steps' add button: the first button without a caption after
        // the steps grid.
        std::optional<Found> add;
        bool pastGrid = false;
        for (const Found& f : ui->windows()) {
            if (f.top != config)
                continue;
            if (isType(*f.window, "ModelGrid"))
                pastGrid = true;
            else if (pastGrid && isType(*f.window, "Button") && textOf(*f.window, "label").empty()) {
                add = f;
                break;
            }
        }
        ASSERT_TRUE(add) << "no add button beside the steps\n" << program.lastSeen();
        ASSERT_TRUE(clickOn(*add, "the steps' add button"));
    }
    ui = program.waitFor([](const Ui& now) { return now.shows("Step Name"); }, seconds(30));
    ASSERT_TRUE(ui) << "the add button asked for no name\n" << program.lastSeen();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(program.input().type("Step One"));
    ASSERT_TRUE(program.input().key("Return"));
    ui = program.waitFor([](const Ui& now) { return !now.shows("Step Name"); }, seconds(30));
    ASSERT_TRUE(ui) << "the name prompt stayed\n" << program.lastSeen();
    ASSERT_TRUE(clickButton("UserWizardConfigDialog", "New Wizard", "wxCheckBox", "Show Button Strip"));
    for (const char* toggle : {"Back", "Next", "Finish", "Cancel"})
        ASSERT_TRUE(clickButton("UserWizardConfigDialog", "New Wizard", "wxToggleButton", toggle));
    drawnScreenshot("wizard-3-configured");
    ASSERT_TRUE(clickButton("UserWizardConfigDialog", "New Wizard", "Button", "Ok"));
    ui = program.waitFor(
        [&](const Ui& now) { return topTitled(now, "UserWizardDialog", kEditorTitle) != nullptr; },
        seconds(60));
    ASSERT_TRUE(ui) << "Ok opened no editor\n" << program.lastSeen();

    // ---- 3. a button on the step, then Run and Finish ----
    focusWindow(*topTitled(*ui, "UserWizardDialog", kEditorTitle));
    ASSERT_TRUE(clickButton("UserWizardDialog", kEditorTitle, "Button", "Add Button"));
    ui = waitForWindow("AddButtonDialog", seconds(60));
    ASSERT_TRUE(ui) << "Add Button asked nothing\n" << program.lastSeen();
    {
        const JsonValue* top = ui->topOfType("AddButtonDialog");
        focusWindow(*top);
        const std::optional<Found> label = ui->findIn(*top, "TextEdit", "");
        ASSERT_TRUE(label) << program.lastSeen();
        ASSERT_TRUE(clickOn(*label, "the button's label"));
    }
    ASSERT_TRUE(program.input().type("Go"));
    {
        const std::optional<Ui> now = program.ask();
        const JsonValue* top = now ? now->topOfType("AddButtonDialog") : nullptr;
        ASSERT_NE(top, nullptr);
        std::optional<Found> ok = now->findIn(*top, "wxButton", "OK");
        if (!ok)
            ok = now->findIn(*top, "Button", "OK");
        ASSERT_TRUE(ok) << program.lastSeen();
        ASSERT_TRUE(clickOn(*ok, "the Add Button dialog's OK"));
    }
    const std::string modified = std::string(kEditorTitle) + " *";
    ui = program.waitFor(
        [&](const Ui& now) {
            const JsonValue* top = topTitled(now, "UserWizardDialog", modified);
            return top && holdsButtonView(now, *top);
        },
        seconds(60));
    ASSERT_TRUE(ui) << "no button on the wizard's page\n" << program.lastSeen();
    focusWindow(*topTitled(*ui, "UserWizardDialog", modified));
    drawnScreenshot("wizard-4-editor");

    ASSERT_TRUE(clickButton("UserWizardDialog", modified, "Button", "Run"));
    ui = program.waitFor(
        [&](const Ui& now) {
            const JsonValue* top = topTitled(now, "UserWizardDialog", "New Wizard");
            return top && holdsButtonView(now, *top);
        },
        seconds(60));
    ASSERT_TRUE(ui) << "Run showed no wizard with the button\n" << program.lastSeen();
    EXPECT_TRUE(topTitled(*ui, "UserWizardDialog", kEditorTitle)) << "saved: no star";
    focusWindow(*topTitled(*ui, "UserWizardDialog", "New Wizard"));
    drawnScreenshot("wizard-5-run");
    ASSERT_TRUE(clickButton("UserWizardDialog", "New Wizard", "wxButton", "Finish"));
    ui = program.waitFor(
        [&](const Ui& now) { return !topTitled(now, "UserWizardDialog", "New Wizard"); },
        seconds(30));
    ASSERT_TRUE(ui) << "Finish left the wizard open\n" << program.lastSeen();
}

} // namespace
} // namespace userwalk
