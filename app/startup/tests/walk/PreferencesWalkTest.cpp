// Configure > Preferences... on the demo, with real input alone:
//   1. The Port page: the "ECU Simulator" row clicked and Return pressed;
//      the window closes and the program connects through the safety
//      warning.
// Each page is pictured as the walk passes it.
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/startup/tests/walk/UserWalkFixture.h"

namespace userwalk {
namespace {

constexpr std::string_view kDialog = "PreferencesDialog";

class PreferencesWalkTest : public UserWalkFixture
{
protected:
    // Configure > Preferences..., until its window is in its place.
    std::optional<Ui> openPreferences()
    {
        if (AssertionResult chosen = chooseMenu({"Configure", "Preferences..."}); !chosen) {
            ADD_FAILURE() << chosen.message();
            return std::nullopt;
        }
        std::optional<Ui> ui = waitForWindow(kDialog, seconds(60));
        if (!ui)
            ADD_FAILURE() << "Configure > Preferences... showed no window\n" << program.lastSeen();
        else
            focusWindow(*ui->topOfType(kDialog));
        return ui;
    }
    // The page list's item with the label.
    static const JsonValue* pageItem(const Ui& ui, const std::string& label)
    {
        const JsonValue* top = ui.topOfType(kDialog);
        if (!top)
            return nullptr;
        const std::optional<Found> list =
            ui.find([](const JsonValue& w) { return textOf(w, "name") == "listCtrl"; });
        if (!list || list->top != top)
            return nullptr;
        for (const JsonValue& item : arrayOf(*list->window, "items"))
            if (textOf(item, "text") == label)
                return &item;
        return nullptr;
    }
    // A click on the page's item in the list, until it is the selected one.
    std::optional<Ui> choosePage(const std::string& label)
    {
        std::optional<Ui> ui = program.ask();
        const JsonValue* item = ui ? pageItem(*ui, label) : nullptr;
        if (!item) {
            ADD_FAILURE() << "the page list has no \"" << label << "\"\n" << program.lastSeen();
            return std::nullopt;
        }
        const Rect place = rectOf(*item);
        const JsonValue* top = ui->topOfType(kDialog);
        if (AssertionResult clicked =
                clickAt(place.centreX(), place.y + std::min(place.height / 2, 24),
                        program.windowAt(rectOf(*top), textOf(*top, "title")),
                        "the page list's \"" + label + "\"");
            !clicked) {
            ADD_FAILURE() << clicked.message();
            return std::nullopt;
        }
        ui = program.waitFor(
            [&](const Ui& now) {
                const JsonValue* chosen = pageItem(now, label);
                return chosen && flagOf(*chosen, "selected");
            },
            seconds(20));
        if (!ui)
            ADD_FAILURE() << "\"" << label << "\" did not become the page\n" << program.lastSeen();
        return ui;
    }
    // A picture once what the account shows has been drawn.
    void drawnScreenshot(const std::string& name)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        screenshot(name);
    }
    // The calibration grid's colour mode and paint count; -1 without one.
    static std::pair<int, int> fuelGridLook(const Ui& ui)
    {
        const std::optional<Found> grid = ui.findType("MetaGrid2");
        if (!grid)
            return {-1, -1};
        return {int(numberOf(*grid->window, "colourMode")), int(numberOf(*grid->window, "paints"))};
    }
    // The cell of the preferences' property list in `column` of the row
    // named `name`.
    static const JsonValue* propertyCell(const Ui& ui, const std::string& name, int column)
    {
        const JsonValue* top = ui.topOfType(kDialog);
        if (!top)
            return nullptr;
        for (const Found& grid :
             ui.findAll([](const JsonValue& w) { return isType(w, "PropertyGrid"); })) {
            if (grid.top != top)
                continue;
            int row = -1;
            for (const JsonValue& cell : arrayOf(*grid.window, "cells"))
                if (numberOf(cell, "column") == 0 && textOf(cell, "text") == name)
                    row = int(numberOf(cell, "row"));
            for (const JsonValue& cell : arrayOf(*grid.window, "cells"))
                if (row >= 0 && numberOf(cell, "row") == row && numberOf(cell, "column") == column)
                    return &cell;
        }
        return nullptr;
    }
    // A click on the dialog's button with the label.
    AssertionResult clickButton(const std::string& label)
    {
        const std::optional<Ui> ui = program.ask();
        const JsonValue* top = ui ? ui->topOfType(kDialog) : nullptr;
        const std::optional<Found> button =
            top ? ui->findIn(*top, "Button", label) : std::nullopt;
        if (!button)
            return AssertionFailure() << "the preferences have no \"" << label << "\"\n"
                                      << program.lastSeen();
        return clickOn(*button, "the preferences' " + label);
    }
    // The "colours" element of the user's settings file, as text.
    std::string storedColours() const
    {
        const std::string text =
            korr::testing::readFile(program.dataFolder() / "user_settings.xml");
        const std::size_t begin = text.find("<colours");
        if (begin == std::string::npos)
            return {};
        const std::size_t end = text.find("</colours>", begin);
        return text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    }
    // The warning a connect shows, answered as a user does: its box
    // ticked, its Ok clicked, until the status bar says "Online".
    std::optional<Ui> throughTheSafetyWarning()
    {
        std::optional<Ui> ui = waitForWindow("SafetyWarningDialog");
        if (!ui) {
            ADD_FAILURE() << "the connect showed no safety warning\n" << program.lastSeen();
            return std::nullopt;
        }
        const auto part = [](const Ui& now, std::string_view type, const std::string& label) {
            const JsonValue* warning = now.topOfType("SafetyWarningDialog");
            return warning ? now.findIn(*warning, type, label) : std::nullopt;
        };
        const std::string boxLabel = "I've read and understood this warning";
        if (AssertionResult clicked = clickOn(*part(*ui, "CheckBox", boxLabel), "the box");
            !clicked) {
            ADD_FAILURE() << clicked.message();
            return std::nullopt;
        }
        ui = program.waitFor(
            [&](const Ui& now) {
                const std::optional<Found> ok = part(now, "Button", "Ok");
                return ok && flagOf(*ok->window, "enabled");
            },
            seconds(20));
        if (!ui) {
            ADD_FAILURE() << "the warning's Ok stayed disabled\n" << program.lastSeen();
            return std::nullopt;
        }
        if (AssertionResult clicked = clickOn(*part(*ui, "Button", "Ok"), "the warning's Ok");
            !clicked) {
            ADD_FAILURE() << clicked.message();
            return std::nullopt;
        }
        ui = program.waitFor(
            [](const Ui& now) {
                return now.pane("CommsStatePane") == "Online" &&
                       !now.topOfType("SafetyWarningDialog") && !now.topOfType("EcuProgressDialog");
            },
            seconds(180));
        if (!ui)
            ADD_FAILURE() << "the status bar does not say \"Online\"\n" << program.lastSeen();
        return ui;
    }
};

TEST_F(PreferencesWalkTest, thePortGeneralAndColourPagesThroughRealInput)
{
    // ---- 1. The Port page: the simulator activated ----
    std::optional<Ui> ui = openPreferences();
    ASSERT_TRUE(ui);
    ui = program.waitFor(
        [](const Ui& now) {
            const JsonValue* top = now.topOfType(kDialog);
            const std::optional<Found> grid = top ? now.find([](const JsonValue& w) {
                return textOf(w, "name") == "basic_ports_grid";
            })
                                                  : std::nullopt;
            if (!grid)
                return false;
            for (const JsonValue& cell : arrayOf(*grid->window, "cells"))
                if (textOf(cell, "text") == "ECU Simulator")
                    return true;
            return false;
        },
        seconds(60));
    ASSERT_TRUE(ui) << "the Port page lists no \"ECU Simulator\"\n" << program.lastSeen();
    {
        const JsonValue* top = ui->topOfType(kDialog);
        const JsonValue* pagePort = pageItem(*ui, "Port");
        ASSERT_NE(pagePort, nullptr);
        EXPECT_TRUE(flagOf(*pagePort, "selected")) << "a first opening shows the Port page";
        const std::optional<Found> apply = ui->findIn(*top, "Button", "Apply");
        ASSERT_TRUE(apply);
        EXPECT_FALSE(flagOf(*apply->window, "enabled")) << "nothing to apply at the start";
        drawnScreenshot("preferences-port");
        const std::optional<Found> grid =
            ui->find([](const JsonValue& w) { return textOf(w, "name") == "basic_ports_grid"; });
        const JsonValue* row = nullptr;
        for (const JsonValue& cell : arrayOf(*grid->window, "cells"))
            if (textOf(cell, "text") == "ECU Simulator")
                row = &cell;
        ASSERT_NE(row, nullptr);
        ASSERT_TRUE(clickAt(rectOf(*row).centreX(), rectOf(*row).centreY(),
                            program.windowAt(rectOf(*top), textOf(*top, "title")),
                            "the \"ECU Simulator\" row"));
    }
    ASSERT_TRUE(program.input().key("Return"));
    ui = program.waitFor([](const Ui& now) { return !now.topOfType(kDialog); }, seconds(60));
    ASSERT_TRUE(ui) << "activating the port left the preferences open\n" << program.lastSeen();
    ui = throughTheSafetyWarning();
    ASSERT_TRUE(ui);
    ui = program.waitFor(
        [](const Ui& now) {
            const std::optional<Found> grid = now.findType("MetaGrid2");
            return grid && !arrayOf(*grid->window, "cells").empty();
        },
        seconds(60));
    ASSERT_TRUE(ui) << "the connected ECU's Fuel page shows no grid\n" << program.lastSeen();
    drawnScreenshot("preferences-connected");
}

} // namespace
} // namespace userwalk
