// Configure > Preferences... on the demo, with real input alone:
//   1. The Port page: the "ECU Simulator" row clicked and Return pressed;
//      the window closes and the program connects through the safety
//      warning.
//   2. The General page: "Grid Colour Mode" changed through its editor
//      (clicks on its value, keys) to "State Text"; the fuel map's grid
//      paints in the new mode; Cancel brings the old mode back. The switch
//      "Grid Trails" is a check box in its cell: a click on the box ticks
//      it, Ok keeps it in the user's settings file.
//   3. The Colours page: a scheme the user keeps picked from the list and
//      applied; the user's settings file holds its colour.
// Each page is pictured as the walk passes it.
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/startup/tests/walk/UserWalkFixture.h"

namespace userwalk {
namespace {

constexpr std::string_view kDialog = "PreferencesDialog";
// The scheme the user keeps in the user's scheme folder: one colour off its
// default.
constexpr const char* kScheme = "Walk Red";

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
        for (const JsonValue& item : arrayOf(*list->window, "cells"))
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
        const std::optional<Found> button = top ? ui->findIn(*top, "Button", label) : std::nullopt;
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

    // ---- 2. The General page: "Grid Colour Mode" through its editor ----
    const int modeBefore = fuelGridLook(*ui).first;
    const int paintsBefore = fuelGridLook(*ui).second;
    ASSERT_GE(modeBefore, 0) << program.lastSeen();
    ui = openPreferences();
    ASSERT_TRUE(ui);
    ui = choosePage("General");
    ASSERT_TRUE(ui);
    ui = program.waitFor(
        [&](const Ui& now) { return propertyCell(now, "Grid Colour Mode", 1) != nullptr; },
        seconds(30));
    ASSERT_TRUE(ui) << "the General page lists no \"Grid Colour Mode\"\n" << program.lastSeen();
    drawnScreenshot("preferences-general");
    {
        // The first click selects the row, a second on the selected row
        // opens its editor. The window has the keyboard already: a focus
        // change would close the editor again.
        const JsonValue* value = propertyCell(*ui, "Grid Colour Mode", 1);
        const JsonValue* top = ui->topOfType(kDialog);
        const Window window = program.windowAt(rectOf(*top), textOf(*top, "title"));
        for (int click = 0; click < 2; ++click) {
            ASSERT_TRUE(clickAt(rectOf(*value).centreX(), rectOf(*value).centreY(), window,
                                "the value of \"Grid Colour Mode\"", 1, false));
            std::this_thread::sleep_for(std::chrono::milliseconds(800));
        }
    }
    // The editor open, down through the modes (listed by their texts) to
    // "State Text", whose cells are solid.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    for (int press = 0; press < 5; ++press) {
        ASSERT_TRUE(program.input().key("Down"));
        ui = program.waitFor([&](const Ui& now) { return fuelGridLook(now).first == 3; },
                             seconds(3));
        if (ui)
            break;
    }
    ASSERT_TRUE(ui) << "the editor's keys did not reach \"State Text\"\n" << program.lastSeen();
    const int paintsAtChange = fuelGridLook(*ui).second;
    ui = program.waitFor([&](const Ui& now) { return fuelGridLook(now).second > paintsAtChange; },
                         seconds(30));
    ASSERT_TRUE(ui) << "the fuel map's grid did not paint in the new mode\n" << program.lastSeen();
    EXPECT_GT(fuelGridLook(*ui).second, paintsBefore);
    {
        const JsonValue* top = ui->topOfType(kDialog);
        ASSERT_NE(top, nullptr);
        const std::optional<Found> apply = ui->findIn(*top, "Button", "Apply");
        ASSERT_TRUE(apply);
        EXPECT_TRUE(flagOf(*apply->window, "enabled")) << "the change enables Apply";
    }
    drawnScreenshot("preferences-general-changed");
    ASSERT_TRUE(clickButton("Cancel"));
    ui = program.waitFor(
        [&](const Ui& now) {
            return !now.topOfType(kDialog) && fuelGridLook(now).first == modeBefore;
        },
        seconds(30));
    ASSERT_TRUE(ui) << "Cancel did not bring the grid's colour mode back\n" << program.lastSeen();
    drawnScreenshot("preferences-general-cancelled");

    // The switch "Grid Trails": its box ticked by a click, kept by Ok.
    const auto trailsKept = [&] {
        return korr::testing::readFile(program.dataFolder() / "user_settings.xml")
                   .find("enable_grid_trails=\"1\"") != std::string::npos;
    };
    EXPECT_FALSE(trailsKept()) << "the trails start off";
    ui = openPreferences();
    ASSERT_TRUE(ui);
    ui = choosePage("General");
    ASSERT_TRUE(ui);
    ui = program.waitFor(
        [&](const Ui& now) {
            const JsonValue* cell = propertyCell(now, "Grid Trails", 1);
            return cell && memberOf(*cell, "checked") && !flagOf(*cell, "checked");
        },
        seconds(30));
    ASSERT_TRUE(ui) << "\"Grid Trails\" shows no cleared check box\n" << program.lastSeen();
    {
        const JsonValue* cell = propertyCell(*ui, "Grid Trails", 1);
        EXPECT_EQ(textOf(*cell, "text"), "") << "the box alone, no \"0\" beside it";
        const JsonValue* top = ui->topOfType(kDialog);
        const Rect box = rectOf(*cell, "box");
        ASSERT_TRUE(clickAt(box.centreX(), box.centreY(),
                            program.windowAt(rectOf(*top), textOf(*top, "title")),
                            "the box of \"Grid Trails\"", 1, false));
    }
    ui = program.waitFor(
        [&](const Ui& now) {
            const JsonValue* cell = propertyCell(now, "Grid Trails", 1);
            return cell && flagOf(*cell, "checked");
        },
        seconds(20));
    ASSERT_TRUE(ui) << "a click on the box did not tick it\n" << program.lastSeen();
    drawnScreenshot("preferences-general-switch");
    ASSERT_TRUE(clickButton("Ok"));
    ASSERT_TRUE(
        program.waitFor([](const Ui& now) { return !now.topOfType(kDialog); }, seconds(30)));
    EXPECT_TRUE(korr::testing::waitUntil(
        [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            return trailsKept();
        },
        seconds(30)))
        << "Ok did not keep the ticked switch:\n"
        << korr::testing::readFile(program.dataFolder() / "user_settings.xml");

    // ---- 3. The Colours page: a scheme picked and applied ----
    const std::string coloursBefore = storedColours();
    EXPECT_EQ(coloursBefore.find("GaugeText"), std::string::npos) << coloursBefore;
    ui = openPreferences();
    ASSERT_TRUE(ui);
    ui = choosePage("Colours");
    ASSERT_TRUE(ui);
    // A scheme file the user keeps, as if saved earlier, in the user's
    // scheme folder (which the page made); the page lists it when it shows
    // again.
    fs::path schemes;
    for (auto it = fs::recursive_directory_iterator(program.home());
         it != fs::recursive_directory_iterator(); ++it)
        if (it->is_directory() && it->path().filename() == "colour_schemes")
            schemes = it->path();
    ASSERT_FALSE(schemes.empty()) << "the Colours page made no scheme folder";
    {
        std::ofstream scheme(schemes / (std::string(kScheme) + ".qcm"));
        scheme << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n"
                  "<user_colours><colours><GaugeText value=\"#FF0000\"/></colours>"
                  "</user_colours>\n";
    }
    ASSERT_TRUE(choosePage("Folders"));
    ui = choosePage("Colours");
    ASSERT_TRUE(ui);
    const auto schemeList = [](const Ui& now) -> std::optional<Found> {
        const JsonValue* top = now.topOfType(kDialog);
        if (!top)
            return std::nullopt;
        return now.find([&](const JsonValue& w) {
            for (const JsonValue& item : arrayOf(w, "items"))
                if (item.isString() && item.string() == kScheme)
                    return true;
            return false;
        });
    };
    ui = program.waitFor([&](const Ui& now) { return schemeList(now).has_value(); }, seconds(30));
    ASSERT_TRUE(ui) << "the Colours page lists no scheme \"" << kScheme << "\"\n"
                    << program.lastSeen();
    drawnScreenshot("preferences-colours");
    const Rect list = rectOf(*schemeList(*ui)->window);
    ASSERT_TRUE(clickOn(*schemeList(*ui), "the scheme list"));
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    screenshot("preferences-colours-list");
    // The list's one entry, in the pop-up below the box.
    const int x = list.x + list.width / 3;
    const int y = list.y + list.height + list.height / 2;
    ASSERT_TRUE(clickAt(x, y, program.topWindowAt(x, y), "the list's \"Walk Red\"", 1, false));
    ui = program.waitFor(
        [&](const Ui& now) {
            const std::optional<Found> list = schemeList(now);
            const JsonValue* top = now.topOfType(kDialog);
            const std::optional<Found> apply =
                top ? now.findIn(*top, "Button", "Apply") : std::nullopt;
            return list && textOf(*list->window, "value") == kScheme && apply &&
                   flagOf(*apply->window, "enabled");
        },
        seconds(30));
    ASSERT_TRUE(ui) << "the scheme was not picked, or Apply stayed disabled\n"
                    << program.lastSeen();
    drawnScreenshot("preferences-colours-picked");
    ASSERT_TRUE(clickButton("Apply"));
    EXPECT_TRUE(korr::testing::waitUntil(
        [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            return storedColours().find("GaugeText") != std::string::npos;
        },
        seconds(30)))
        << "the applied scheme did not reach the user's settings file:\n"
        << storedColours();
    ASSERT_TRUE(clickButton("Ok"));
    EXPECT_TRUE(
        program.waitFor([](const Ui& now) { return !now.topOfType(kDialog); }, seconds(30)));
}

} // namespace
} // namespace userwalk
