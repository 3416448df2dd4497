// The wizard views on the demo, connected to the simulated unit, with real
// input alone:
//   1. A wizard file of two steps ("Warm Up", then "Hot Idle") is imported
//      through Wizards > Manage Wizards... > Import.
//   2. View > Other > Add Wizard List View... puts a wizard list on the
//      page; its "Add..." shows "Wizard Selection", where the wizard is
//      picked and OK adds it to the list; added again, it is still one
//      row.
//   3. The list's row selected, Return runs the wizard in a window of its
//      own; Cancel closes it.
//   4. View > Other > Add Wizard View... asks for the wizard and runs it in
//      the page: Back is off on the first step, Next goes to the second one
//      (Back on, Next off).
//   5. The working layout saved and read back keeps the list with its row
//      and the view with its wizard.
// The walk runs in the dark theme, then again in the light one; each window
// is pictured as the walk passes it.
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "app/startup/tests/walk/UserWalkFixture.h"

namespace userwalk {
namespace {

constexpr const char* kWizardTitle = "Idle Setup";

// A wizard file as a colleague hands it over: two linked steps.
constexpr const char* kWizardFile =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes" ?>)"
    R"(<wizard title="Idle Setup" script_id="idle_setup" save_geometry="0" show_in_menu="1" )"
    R"(show_steps_sidebar="1" allow_step_select="0" show_button_strip="1" show_back_button="1" )"
    R"(show_next_button="1" show_finish_button="1" show_cancel_button="1" show_help_button="0" )"
    R"(show_custom_button="0" finish_text="" custom_button_text="" custom_button_action="" )"
    R"(help_url=""><icon/><description><![CDATA[]]></description><steps length="2">)"
    R"(<item uuid="1b276a7f-c8ac-4819-887c-228b48756ab9" title="Warm Up" script_id="warm" )"
    R"(prev="" next="hot" show_in_list="1"/>)"
    R"(<item uuid="d53d573e-e56a-45ec-be5e-ab94edd52da2" title="Hot Idle" script_id="hot" )"
    R"(prev="warm" next="" show_in_list="1"/></steps><help_html><![CDATA[]]></help_html>)"
    R"(<layout/></wizard>)";

class WizardViewsWalkTest : public UserWalkFixture
{
protected:
    // The light theme instead of the dark one the walks start in.
    bool light = false;
    void prepareSettings(korr::UserSettings&) override
    {
        if (light)
            korr::ThemeSettings(korr::String((program.dataFolder() / "theme.xml").string()))
                .setDark(false);
    }
    std::string shot(const std::string& name) const
    {
        return "wizviews-" + std::string(light ? "light-" : "dark-") + name;
    }
    void walk();
    void drawnScreenshot(const std::string& name)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        screenshot(name);
    }
    static const JsonValue* topTitled(const Ui& ui, std::string_view type, const std::string& title)
    {
        for (const JsonValue& top : ui.topWindows())
            if (isType(top, type) && textOf(top, "title") == title)
                return &top;
        return nullptr;
    }
    static bool inside(const Rect& inner, const Rect& outer)
    {
        return !inner.empty() && inner.x >= outer.x && inner.y >= outer.y &&
               inner.x + inner.width <= outer.x + outer.width &&
               inner.y + inner.height <= outer.y + outer.height;
    }
    // The first window of the type inside `outer` on the main window.
    static std::optional<Found> inMain(const Ui& ui, std::string_view type, const Rect& outer,
                                       std::string_view label = {})
    {
        for (const Found& f : ui.windows())
            if (f.top == ui.mainFrame() && isType(*f.window, type) &&
                (label.empty() || textOf(*f.window, "label") == label) &&
                inside(rectOf(*f.window), outer))
                return f;
        return std::nullopt;
    }
    static std::optional<Found> mainView(const Ui& ui, std::string_view type)
    {
        for (const Found& f : ui.windows())
            if (f.top == ui.mainFrame() && isType(*f.window, type) && !rectOf(*f.window).empty())
                return f;
        return std::nullopt;
    }
    // The list view's cell of the wizard, or null.
    static const JsonValue* listRow(const Ui& ui)
    {
        const std::optional<Found> list = mainView(ui, "WizardListView");
        if (!list)
            return nullptr;
        for (const Found& f : ui.windows())
            if (f.top == ui.mainFrame() && inside(rectOf(*f.window), rectOf(*list->window)))
                for (const JsonValue& cell : arrayOf(*f.window, "cells"))
                    if (textOf(cell, "text") == kWizardTitle)
                        return &cell;
        return nullptr;
    }
    // Whether the wizard view's strip button is on.
    static std::optional<bool> viewButtonOn(const Ui& ui, const std::string& label)
    {
        const std::optional<Found> view = mainView(ui, "WizardView");
        const std::optional<Found> button =
            view ? inMain(ui, "wxButton", rectOf(*view->window), label) : std::nullopt;
        if (!button)
            return std::nullopt;
        return flagOf(*button->window, "enabled");
    }
    AssertionResult clickLabelled(const JsonValue& top, std::string_view type,
                                  const std::string& label, const std::string& what)
    {
        const std::optional<Ui> ui = program.ask();
        if (!ui)
            return AssertionFailure() << what << ": no account";
        // The program's buttons and the toolkit's answer to either name.
        const std::string other = type == "Button" ? "wxButton" : type == "wxButton" ? "Button" : "";
        for (const JsonValue& t : ui->topWindows())
            if (textOf(t, "title") == textOf(top, "title")) {
                if (const std::optional<Found> b = ui->findIn(t, type, label))
                    return clickOn(*b, what);
                if (!other.empty())
                    if (const std::optional<Found> b = ui->findIn(t, other, label))
                        return clickOn(*b, what);
            }
        return AssertionFailure() << what << " not found\n" << program.lastSeen();
    }
    // "Add..." on the list view's menu, the wizard's row picked, OK.
    void addThroughSelector(const std::string& picture)
    {
        // The new list drawn over the page before the right click.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        std::optional<Ui> ui = program.ask();
        ASSERT_TRUE(ui);
        const std::optional<Found> list = mainView(*ui, "WizardListView");
        ASSERT_TRUE(list) << program.lastSeen();
        const Rect at = rectOf(*list->window);
        screenshot(picture + "-before");
        ASSERT_TRUE(chooseFromContextMenu(at.centreX(), at.centreY(), {"Add..."}));
        ui = waitForWindow("WizardSelectorDialog", seconds(60));
        ASSERT_TRUE(ui) << "Add... showed no selector\n" << program.lastSeen();
        const JsonValue* dialog = ui->topOfType("WizardSelectorDialog");
        EXPECT_EQ(textOf(*dialog, "title"), "Wizard Selection");
        focusWindow(*dialog);
        const JsonValue* row = nullptr;
        for (const Found& f : ui->windows())
            if (f.top == dialog)
                for (const JsonValue& cell : arrayOf(*f.window, "cells"))
                    if (textOf(cell, "text") == kWizardTitle)
                        row = &cell;
        ASSERT_NE(row, nullptr) << "the selector lists no \"" << kWizardTitle << "\"\n"
                                << program.lastSeen();
        const Rect place = rectOf(*row);
        const JsonValue shownDialog = *dialog;
        // The row is seen selected before Ok is clicked; a click that
        // selected nothing is made again.
        const auto selected = [](const Ui& now) {
            const JsonValue* top = now.topOfType("WizardSelectorDialog");
            for (const Found& f : now.windows())
                if (top && f.top == top)
                    for (const JsonValue& cell : arrayOf(*f.window, "cells"))
                        if (textOf(cell, "text") == kWizardTitle && flagOf(cell, "selected"))
                            return true;
            return false;
        };
        bool on = false;
        for (int attempt = 0; attempt < 3 && !on; ++attempt) {
            ASSERT_TRUE(clickAt(place.centreX(), place.centreY(),
                                program.windowAt(rectOf(shownDialog), textOf(shownDialog, "title")),
                                "the selector's row"));
            on = program.waitFor(selected, seconds(10)).has_value();
        }
        ASSERT_TRUE(on) << "a click on the selector's row selected nothing\n" << program.lastSeen();
        drawnScreenshot(picture);
        ASSERT_TRUE(clickLabelled(shownDialog, "Button", "Ok", "the selector's Ok"));
        ASSERT_TRUE(program.waitFor([](const Ui& now) { return !now.topOfType("WizardSelectorDialog"); },
                                    seconds(30)))
            << "OK left the selector open\n" << program.lastSeen();
    }
};

class WizardViewsLightWalkTest : public WizardViewsWalkTest
{
protected:
    WizardViewsLightWalkTest() { light = true; }
};

TEST_F(WizardViewsWalkTest, AWizardListRunsItsWizardAndAWizardViewRunsOneInThePage)
{
    walk();
}

TEST_F(WizardViewsLightWalkTest, TheSameInTheLightTheme)
{
    walk();
}

void WizardViewsWalkTest::walk()
{
    const std::filesystem::path file =
        std::filesystem::path(korr::testing::screenshotPath("idle-setup.korrwizard")).parent_path() /
        "wizviews-idle-setup.korrwizard";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << kWizardFile;
    }
    std::optional<Ui> ui = connect(shot(""));
    ASSERT_TRUE(ui);

    // ---- 1. the wizard imported ----
    ASSERT_TRUE(chooseMenu({"Wizards", "Manage Wizards..."}));
    ui = waitForWindow("UserWizardManagerDialog", seconds(60));
    ASSERT_TRUE(ui) << "no manager\n" << program.lastSeen();
    focusWindow(*ui->topOfType("UserWizardManagerDialog"));
    {
        const JsonValue manager = *ui->topOfType("UserWizardManagerDialog");
        ASSERT_TRUE(clickLabelled(manager, "Button", "Import", "the manager's Import"));
    }
    ui = program.waitFor([](const Ui& now) { return !now.nativeWindows().empty(); }, seconds(60));
    ASSERT_TRUE(ui) << "Import showed no file chooser\n" << program.lastSeen();
    if (const Window window = program.windowAt(rectOf(ui->nativeWindows().front())))
        program.focus(window);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(program.input().type(file.string()));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(program.input().key("Return"));
    // The selector below shows whether the wizard came in.
    ui = program.waitFor([](const Ui& now) { return now.nativeWindows().empty(); }, seconds(60));
    ASSERT_TRUE(ui) << "the file chooser stayed\n" << program.lastSeen();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ui = program.ask();
    ASSERT_TRUE(ui && ui->topOfType("UserWizardManagerDialog")) << program.lastSeen();
    // The manager has no close button: Escape closes it.
    focusWindow(*ui->topOfType("UserWizardManagerDialog"));
    ASSERT_TRUE(program.input().key("Escape"));
    ASSERT_TRUE(program.waitFor([](const Ui& now) { return !now.topOfType("UserWizardManagerDialog"); },
                                seconds(30)));

    // ---- 2. a wizard list with the wizard ----
    focusWindow(*program.ask()->mainFrame());
    ASSERT_TRUE(chooseMenu({"View", "Other", "Add Wizard List View..."}));
    ui = program.waitFor([](const Ui& now) { return bool(mainView(now, "WizardListView")); },
                         seconds(60));
    ASSERT_TRUE(ui) << "Add Wizard List View... put no list on the page\n" << program.lastSeen();
    addThroughSelector(shot("1-selector"));
    ui = program.waitFor([](const Ui& now) { return listRow(now) != nullptr; }, seconds(30));
    ASSERT_TRUE(ui) << "the list shows no row of the wizard\n" << program.lastSeen();
    // The same wizard again: still one row.
    addThroughSelector(shot("1b-selector-again"));
    ui = program.ask();
    ASSERT_TRUE(ui) << program.lastSeen();
    int rows = 0;
    if (const std::optional<Found> list = mainView(*ui, "WizardListView"))
        for (const Found& f : ui->windows())
            if (f.top == ui->mainFrame() && inside(rectOf(*f.window), rectOf(*list->window)))
                for (const JsonValue& cell : arrayOf(*f.window, "cells"))
                    rows += textOf(cell, "text") == kWizardTitle;
    EXPECT_EQ(rows, 1) << "the wizard added twice\n" << program.lastSeen();

    // ---- 3. Return on the row runs the wizard ----
    {
        const Rect row = rectOf(*listRow(*ui));
        ASSERT_TRUE(clickInMain(row.centreX(), row.centreY(), "the list's row"));
    }
    ASSERT_TRUE(program.input().key("Return"));
    ui = program.waitFor([](const Ui& now) { return topTitled(now, "UserWizardDialog", kWizardTitle); },
                         seconds(60));
    ASSERT_TRUE(ui) << "Return ran no wizard\n" << program.lastSeen();
    drawnScreenshot(shot("2-list-ran"));
    {
        const JsonValue running = *topTitled(*ui, "UserWizardDialog", kWizardTitle);
        focusWindow(running);
        ASSERT_TRUE(clickLabelled(running, "wxButton", "Cancel", "the wizard's Cancel"));
    }
    ASSERT_TRUE(program.waitFor(
        [](const Ui& now) { return !topTitled(now, "UserWizardDialog", kWizardTitle); }, seconds(30)))
        << "Cancel left the wizard open\n" << program.lastSeen();

    // ---- 4. a wizard view runs the wizard in the page ----
    focusWindow(*program.ask()->mainFrame());
    ASSERT_TRUE(chooseMenu({"View", "Other", "Add Wizard View..."}));
    ui = waitForWindow("ModelPickerDialog", seconds(60));
    ASSERT_TRUE(ui) << "Add Wizard View... asked for no wizard\n" << program.lastSeen();
    {
        const JsonValue* picker = ui->topOfType("ModelPickerDialog");
        focusWindow(*picker);
        const JsonValue* row = nullptr;
        for (const Found& f : ui->windows())
            if (f.top == picker)
                for (const JsonValue& cell : arrayOf(*f.window, "cells"))
                    if (textOf(cell, "text") == kWizardTitle)
                        row = &cell;
        ASSERT_NE(row, nullptr) << program.lastSeen();
        const Rect place = rectOf(*row);
        const JsonValue shown = *picker;
        // OK comes on once the click on the row has chosen it: OK is clicked
        // then; a click that chose nothing (the list still filling in) is
        // made again.
        AssertionResult ok = AssertionFailure();
        for (int attempt = 0; attempt < 3 && !ok; ++attempt) {
            ASSERT_TRUE(clickAt(place.centreX(), place.centreY(),
                                program.windowAt(rectOf(shown), textOf(shown, "title")),
                                "the chooser's row"));
            for (const auto until = Clock::now() + seconds(10); !ok && Clock::now() < until;) {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                ok = clickLabelled(shown, "Button", "OK", "the chooser's OK");
            }
        }
        ASSERT_TRUE(ok);
    }
    ui = program.waitFor(
        [](const Ui& now) {
            return viewButtonOn(now, "Next >") == std::optional<bool>(true) &&
                   viewButtonOn(now, "< Back") == std::optional<bool>(false);
        },
        seconds(60));
    ASSERT_TRUE(ui) << "the wizard view does not run its first step\n" << program.lastSeen();
    drawnScreenshot(shot("3-view-first-step"));
    {
        const std::optional<Found> view = mainView(*ui, "WizardView");
        const std::optional<Found> next = inMain(*ui, "wxButton", rectOf(*view->window), "Next >");
        ASSERT_TRUE(next);
        ASSERT_TRUE(clickOn(*next, "the view's Next"));
    }
    ui = program.waitFor(
        [](const Ui& now) {
            return viewButtonOn(now, "Next >") == std::optional<bool>(false) &&
                   viewButtonOn(now, "< Back") == std::optional<bool>(true);
        },
        seconds(30));
    ASSERT_TRUE(ui) << "Next did not reach the second step\n" << program.lastSeen();
    drawnScreenshot(shot("4-view-second-step"));

    // ---- 5. the layout saved and read back keeps both ----
    ASSERT_TRUE(chooseMenu({"Layout", "Working Layout", "Save Working Layout Now"}));
    ASSERT_TRUE(chooseMenu({"Layout", "Working Layout", "Revert to Last Working Layout"}));
    ui = program.waitFor(
        [](const Ui& now) {
            return now.shows("Are you sure you want to revert to the last working layout?");
        },
        seconds(30));
    ASSERT_TRUE(ui) << "Revert asked nothing\n" << program.lastSeen();
    {
        // The program's question box, or the toolkit's one in the light theme.
        const std::optional<Found> yes = ui->find([](const JsonValue& w) {
            return (isType(w, "wxButton") || isType(w, "Button")) && textOf(w, "label") == "Yes";
        });
        if (yes) {
            ASSERT_TRUE(clickOn(*yes, "the question's Yes"));
        } else {
            const JsonValue* button = nullptr;
            const JsonValue* box = nullptr;
            for (const JsonValue& native : ui->nativeWindows())
                for (const JsonValue& widget : arrayOf(native, "widgets"))
                    if (textOf(widget, "text") == "Yes") {
                        button = &widget;
                        box = &native;
                    }
            ASSERT_TRUE(button) << program.lastSeen();
            const Rect at = rectOf(*button, "screen");
            ASSERT_TRUE(clickAt(at.centreX(), at.centreY(), program.windowAt(rectOf(*box)),
                                "the question's Yes"));
        }
    }
    ui = program.waitFor(
        [](const Ui& now) {
            return !now.shows("Are you sure you want to revert to the last working layout?") &&
                   listRow(now) && viewButtonOn(now, "Next >") == std::optional<bool>(true);
        },
        seconds(60));
    ASSERT_TRUE(ui) << "the layout read back lost the list or the view\n" << program.lastSeen();
    drawnScreenshot(shot("5-read-back"));

}

} // namespace
} // namespace userwalk
