// Programming the demo unit's firmware with real input alone. The
// simulated unit takes a DEMO16 image as its in-system programming and
// restarts on the installed definition of the ECU the image names.
//
// ECU > Program Firmware..., connected, a fuel map cell typed to 9.50 and
// "Idle Target" stepped by 10 with a key mode shortcut first:
//   1. A file that starts as a calibration is typed into the firmware
//      field: Next leads to the bad firmware page; Back.
//   2. An image of a unit whose definition is not installed: the
//      definition page; Back.
//   3. The DEMO16 image: the title names DEMO16; Next leads to the
//      calibration page; "Auto-convert Calibration in ECU" clicked, Next;
//      the steps show "Program Converted Calibration"; Next.
//   4. "No" to the safety question: the error page; Back to the steps and
//      Next again, "Yes" this time, "Continue" on the ECU information; the
//      working page runs to the success page.
//   5. The typed cell and the idle target survived the programming in the
//      unit; Finish closes the wizard.
//   6. Again with the same image, "Don't upload a calibration" and the
//      pre-clear: the steps end with "Reset Calibration to Defaults" and the
//      map holds its defaults.
//   7. Again with the demo's calibration file typed into the calibration
//      field: the unit holds the file's values.
// Each page is pictured as the walk passes it. The walks run in the dark
// theme, then again in the light one, where the run's questions are the
// toolkit's own boxes, answered by clicking their buttons all the same.
#include "app/installation/Package.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "app/startup/tests/walk/UserWalkFixture.h"

namespace userwalk {
namespace {

constexpr std::string_view kWizard = "IspWizard";

class FirmwareWalkTest : public UserWalkFixture
{
protected:
    // The light theme instead of the dark one the walks start in: the
    // questions of the run are then the toolkit's own boxes.
    bool light = false;
    void prepareSettings(korr::UserSettings&) override
    {
        if (light)
            korr::ThemeSettings(korr::String((program.dataFolder() / "theme.xml").string()))
                .setDark(false);
    }
    void picture(const std::string& name)
    {
        screenshot(light ? "light-" + name : name);
    }
    // Whether the pixels show something drawn on their ground: a few of
    // them stand clearly apart from the first.
    static bool inked(const std::vector<std::uint8_t>& rgb)
    {
        int apart = 0;
        for (std::size_t i = 3; i + 2 < rgb.size() && apart < 8; i += 3)
            if (std::abs(rgb[i] - rgb[0]) + std::abs(rgb[i + 1] - rgb[1]) +
                    std::abs(rgb[i + 2] - rgb[2]) >
                96)
                ++apart;
        return apart >= 8;
    }
    // The picture once the wizard's page is on the screen as a user sees
    // it: every text of the page drawn where the account places it, and
    // (but for the working page, whose progress moves) the wizard's pixels
    // the same in two looks.
    void pictureWizard(const std::string& name, bool standsStill = true)
    {
        // The hand off the windows: no tip of what it rested on covers the
        // page.
        program.input().moveTo(5, DisplayHeight(program.display(), 0) - 5);
        std::vector<std::uint8_t> before;
        std::string undrawn;
        const bool drawn =
            program
                .waitFor(
                    [&](const Ui& now) {
                        const JsonValue* top = now.topOfType(kWizard);
                        if (!top)
                            return false;
                        for (const Found& f : now.windows()) {
                            const std::string label = textOf(*f.window, "label");
                            if (f.top != top || f.window == top || rectOf(*f.window).empty() ||
                                label.find_first_not_of(" \n") == std::string::npos)
                                continue;
                            if (!inked(screenPixels(program.display(), rectOf(*f.window)))) {
                                undrawn = label;
                                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                                return false;
                            }
                        }
                        if (!standsStill)
                            return true;
                        std::vector<std::uint8_t> pixels =
                            screenPixels(program.display(), rectOf(*top));
                        const bool still = pixels == before;
                        before = std::move(pixels);
                        if (!still)
                            std::this_thread::sleep_for(std::chrono::milliseconds(200));
                        return still;
                    },
                    seconds(30))
                .has_value();
        EXPECT_TRUE(drawn) << name << ": the wizard's page is not drawn (\"" << undrawn
                           << "\" shows nothing)\n"
                           << program.lastSeen();
        picture(name);
    }
    void walkTheUpdates();
    void walkThePackage();
    // The labels the wizard shows, in the account's order.
    static std::string pageTexts(const Ui& ui)
    {
        const JsonValue* top = ui.topOfType(kWizard);
        std::string texts;
        if (top)
            for (const Found& f : ui.windows())
                if (f.top == top && !rectOf(*f.window).empty())
                    texts += textOf(*f.window, "label") + "\n";
        return texts;
    }
    static bool wizardShows(const Ui& ui, const std::string& text)
    {
        return pageTexts(ui).find(text) != std::string::npos;
    }
    // A click on a shown control of the wizard with the label.
    AssertionResult clickLabelled(const std::string& label)
    {
        const auto find = [&](const Ui& now) -> std::optional<Found> {
            const JsonValue* top = now.topOfType(kWizard);
            for (const Found& f : now.windows())
                if (top && f.top == top && !rectOf(*f.window).empty() &&
                    textOf(*f.window, "label") == label && flagOf(*f.window, "enabled"))
                    return f;
            return std::nullopt;
        };
        const std::optional<Ui> ui =
            program.waitFor([&](const Ui& now) { return find(now).has_value(); }, seconds(30));
        if (!ui)
            return AssertionFailure() << "the wizard shows no enabled \"" << label << "\"\n"
                                      << program.lastSeen();
        return clickOn(*find(*ui), "the wizard's " + label);
    }
    // Next or Back, then the wizard's page has changed.
    AssertionResult turn(const std::string& button)
    {
        const std::optional<Ui> ui = program.ask();
        const std::string before = ui ? pageTexts(*ui) : std::string();
        if (AssertionResult clicked = clickLabelled(button); !clicked)
            return clicked;
        if (!program.waitFor([&](const Ui& now) { return pageTexts(now) != before; }, seconds(30)))
            return AssertionFailure() << button << " left the wizard on its page\n"
                                      << program.lastSeen();
        return AssertionSuccess();
    }
    // The path typed into the page's first field (the firmware, or the
    // calibration file) and Return.
    AssertionResult typeFirmware(const fs::path& file)
    {
        std::optional<Ui> ui = program.ask();
        const JsonValue* top = ui ? ui->topOfType(kWizard) : nullptr;
        std::vector<Found> fields =
            ui ? ui->findAll([](const JsonValue& w) { return isType(w, "TextEdit"); })
               : std::vector<Found>();
        fields.erase(std::remove_if(
                         fields.begin(), fields.end(),
                         [&](const Found& f) { return f.top != top || rectOf(*f.window).empty(); }),
                     fields.end());
        std::sort(fields.begin(), fields.end(), [](const Found& a, const Found& b) {
            return rectOf(*a.window).y < rectOf(*b.window).y;
        });
        if (fields.empty())
            return AssertionFailure() << "the firmware page has no field\n" << program.lastSeen();
        if (AssertionResult clicked = clickOn(fields.front(), "the firmware field"); !clicked)
            return clicked;
        program.input().key("ctrl+a");
        program.input().key("BackSpace");
        program.input().type(file.string());
        program.input().key("Return");
        if (!program.waitFor(
                [&](const Ui& now) {
                    const JsonValue* t = now.topOfType(kWizard);
                    for (const Found& f : now.windows())
                        if (t && f.top == t && isType(*f.window, "TextEdit") &&
                            textOf(*f.window, "value") == file.string())
                            return true;
                    return false;
                },
                seconds(20)))
            return AssertionFailure() << "the field does not show " << file << "\n"
                                      << program.lastSeen();
        return AssertionSuccess();
    }
    // Next enabled on the wizard.
    AssertionResult nextEnabled()
    {
        if (program.waitFor(
                [](const Ui& now) {
                    const JsonValue* top = now.topOfType(kWizard);
                    const std::optional<Found> next =
                        top ? now.findIn(*top, "Button", "Next >") : std::nullopt;
                    return next && flagOf(*next->window, "enabled");
                },
                seconds(30)))
            return AssertionSuccess();
        return AssertionFailure() << "Next stays disabled\n" << program.lastSeen();
    }
    // Next on the steps, then every question of the run answered as one
    // who means it (Yes, Continue on the ECU information, the reset done)
    // until the wizard shows its result: the account then.
    std::optional<Ui> runToTheEnd(const std::string& shot)
    {
        if (!clickLabelled("Next >"))
            return std::nullopt;
        const std::vector<std::string> answers{"Yes", "Continue", "I have reset the ECU"};
        const auto done = [](const Ui& now) {
            return wizardShows(now, "In System Programming was a success.") ||
                   wizardShows(now, "In System Programming failed.");
        };
        bool pictured = false;
        for (int answered = 0; answered < 8; ++answered) {
            std::optional<Ui> ui = program.waitFor(
                [&](const Ui& now) { return done(now) || otherButton(now, answers).has_value(); },
                seconds(240));
            if (!ui) {
                ADD_FAILURE() << "the programming did not end\n" << program.lastSeen();
                return std::nullopt;
            }
            if (done(*ui))
                return ui;
            if (!pictured && wizardShows(*ui, "Running firmware upgrade procedure...")) {
                pictureWizard(shot, false);
                pictured = true;
            }
            if (!clickAnswer(*otherButton(*ui, answers)))
                return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        ADD_FAILURE() << "the run kept asking\n" << program.lastSeen();
        return std::nullopt;
    }
    // The demo unit's "Idle Target": a little-endian u16 in its calibration.
    static constexpr std::uint32_t kIdleTarget = 0x4320;
    static int idleTarget(const Ui& ui)
    {
        const std::vector<std::uint8_t> bytes = ui.ecuBytes(kIdleTarget, 2);
        return bytes.size() == 2 ? bytes[0] | bytes[1] << 8 : -1;
    }
    // The first window of the type in the top-level window of `topType`.
    static std::optional<Found> inTop(const Ui& ui, std::string_view topType, std::string_view type,
                                      std::string_view label = {})
    {
        const JsonValue* top = ui.topOfType(topType);
        return top ? ui.findIn(*top, type, label) : std::nullopt;
    }
    // Configure > Key Mode Configuration...: a row stepping "Idle Target"
    // by 10 on ctrl+shift+F10, then the key modes on and the shortcut
    // pressed in the fuel grid.
    AssertionResult stepIdleTarget(int from)
    {
        if (AssertionResult chosen = chooseMenu({"Configure", "Key Mode Configuration..."});
            !chosen)
            return chosen;
        std::optional<Ui> ui = waitForWindow("KeyModeConfigDialog");
        if (!ui)
            return AssertionFailure() << "no Key Mode Configuration window\n" << program.lastSeen();
        focusWindow(*ui->topOfType("KeyModeConfigDialog"));
        if (AssertionResult clicked =
                clickOn(*inTop(*ui, "KeyModeConfigDialog", "Button", "Add"), "Add");
            !clicked)
            return clicked;
        ui = program.waitFor(
            [](const Ui& now) {
                return inTop(now, "KeyModeConfigDialog", "Button", "{shortcut}").has_value();
            },
            seconds(20));
        if (!ui)
            return AssertionFailure() << "Add made no row\n" << program.lastSeen();
        if (AssertionResult clicked = clickOn(
                *inTop(*ui, "KeyModeConfigDialog", "Button", "{shortcut}"), "the shortcut button");
            !clicked)
            return clicked;
        ui = program.waitFor(
            [&](const Ui& now) {
                for (const JsonValue& top : now.topWindows())
                    if (textOf(top, "title") == "Waiting For Key Sequence")
                        return program.windowAt(rectOf(top), textOf(top, "title")) != 0;
                return false;
            },
            seconds(20));
        if (!ui)
            return AssertionFailure() << "no key prompt\n" << program.lastSeen();
        for (const JsonValue& top : ui->topWindows())
            if (textOf(top, "title") == "Waiting For Key Sequence")
                focusWindow(top);
        program.input().key("ctrl+shift+F10");
        ui = program.waitFor(
            [](const Ui& now) {
                return inTop(now, "KeyModeConfigDialog", "Button", "CTRL+SHIFT+F10").has_value();
            },
            seconds(20));
        if (!ui)
            return AssertionFailure() << "the row shows no shortcut\n" << program.lastSeen();
        const std::optional<Found> field = inTop(*ui, "KeyModeConfigDialog", "TextEdit");
        if (!field)
            return AssertionFailure() << "the row has no object field";
        if (AssertionResult clicked = clickOn(*field, "the object field"); !clicked)
            return clicked;
        program.input().type("Idle Target");
        program.input().key("Tab");
        const std::optional<Found> amount = inTop(*ui, "KeyModeConfigDialog", "DoubleEdit");
        if (!amount)
            return AssertionFailure() << "the row has no amount";
        if (AssertionResult clicked = clickOn(*amount, "the amount"); !clicked)
            return clicked;
        program.input().key("ctrl+a");
        program.input().type("10");
        program.input().key("Tab");
        ui = program.waitFor(
            [](const Ui& now) {
                const std::optional<Found> object = inTop(now, "KeyModeConfigDialog", "TextEdit");
                const std::optional<Found> step = inTop(now, "KeyModeConfigDialog", "DoubleEdit");
                return object && textOf(*object->window, "value") == "Idle Target" && step &&
                       textOf(*step->window, "value") == "10";
            },
            seconds(20));
        if (!ui)
            return AssertionFailure() << "the row is not Idle Target by 10\n" << program.lastSeen();
        if (AssertionResult clicked =
                clickOn(*inTop(*ui, "KeyModeConfigDialog", "Button", "Ok"), "Ok");
            !clicked)
            return clicked;
        ui = program.waitFor([](const Ui& now) { return !now.topOfType("KeyModeConfigDialog"); },
                             seconds(20));
        if (!ui)
            return AssertionFailure() << "Ok did not close the window\n" << program.lastSeen();
        if (AssertionResult chosen = chooseMenu({"Configure", "Toggle Key Mode Enable"}); !chosen)
            return chosen;
        const std::optional<Found> grid = fuelGrid(*ui);
        if (!grid)
            return AssertionFailure() << "no fuel grid";
        const Rect cells = rectOf(*grid->window);
        if (AssertionResult clicked =
                clickInMain(cells.x + cells.width / 2, cells.y + cells.height / 2, "the fuel grid");
            !clicked)
            return clicked;
        program.input().key("ctrl+shift+F10");
        ui = program.waitFor([&](const Ui& now) { return idleTarget(now) == from + 10; },
                             seconds(30));
        if (!ui)
            return AssertionFailure() << "the shortcut did not step \"Idle Target\"\n"
                                      << program.lastSeen();
        // Key modes off again: the keys type into the views as before.
        return chooseMenu({"Configure", "Toggle Key Mode Enable"});
    }
    // A button with one of the labels on a window other than the main
    // frame and the wizard: the program's own question box, or the
    // toolkit's one the light theme shows.
    struct Answer
    {
        std::string label;
        Rect place;
        Rect top;
        std::string title;
    };
    static std::optional<Answer> otherButton(const Ui& ui, const std::vector<std::string>& labels)
    {
        for (const JsonValue& top : ui.topWindows()) {
            if (isType(top, kWizard) || isType(top, "AppMainFrame"))
                continue;
            for (const std::string& label : labels)
                if (std::optional<Found> button = ui.findIn(top, "Button", label);
                    button && !rectOf(*button->window).empty())
                    return Answer{label, rectOf(*button->window), rectOf(top), textOf(top, "title")};
        }
        for (const JsonValue& native : ui.nativeWindows())
            for (const std::string& label : labels)
                for (const JsonValue& widget : arrayOf(native, "widgets"))
                    if (textOf(widget, "text") == label && flagOf(widget, "enabled") &&
                        !rectOf(widget, "screen").empty())
                        return Answer{label, rectOf(widget, "screen"), rectOf(native),
                                      textOf(native, "title")};
        return std::nullopt;
    }
    AssertionResult clickAnswer(const Answer& answer)
    {
        Window window = 0;
        for (const auto until = Clock::now() + seconds(30); !window && Clock::now() < until;) {
            window = program.windowAt(answer.top, answer.title);
            if (!window)
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return clickAt(answer.place.centreX(), answer.place.centreY(), window,
                       "the question's " + answer.label);
    }
};

void FirmwareWalkTest::walkTheUpdates()
{
    const fs::path home = program.home();
    const std::string demo = R"({"Name":"DEMO16","Version":"1.00"})";
    const fs::path image = home / "DEMO16-update.fin";
    korr::testing::writeFile(image, std::string(64, '\x5A') + demo + std::string(64, '\xA5'));
    const fs::path calibrationLike = home / "not-firmware.fin";
    korr::testing::writeFile(calibrationLike, "ZEPHRIN v2.00" + demo);
    const fs::path other = home / "OTHER-1.00.fin";
    korr::testing::writeFile(other, std::string(16, '\x5A') +
                                        R"({"Name":"OTHER16","Version":"1.00"})" +
                                        std::string(16, '\xA5'));

    // ---- Connected, one cell typed ----
    std::optional<Ui> ui = connect("firmware-0-");
    ASSERT_TRUE(ui);
    ui = waitForRest([&](const Ui& now) { return gridPlaces(fuelGrid(now)); }, seconds(60));
    ASSERT_TRUE(ui) << "the Fuel page shows no grid at rest\n" << program.lastSeen();
    const std::vector<int> base = fuelCells(*ui);
    ASSERT_EQ(base.size(), map.cells);
    ui = typeNinePointFiveInto(*ui, 3, 3, base);
    ASSERT_TRUE(ui);
    const std::vector<std::pair<int, int>> typed = changedCells(*ui, base);
    ASSERT_EQ(typed.size(), 1u);
    // "Idle Target" stepped by 10 with a key mode shortcut.
    const int idle = idleTarget(*ui);
    ASSERT_GE(idle, 0);
    ASSERT_TRUE(stepIdleTarget(idle));

    // ---- The wizard, and the pages a wrong file leads to ----
    ASSERT_TRUE(chooseMenu({"ECU", "Program Firmware..."}));
    ui = waitForWindow(kWizard, seconds(60));
    ASSERT_TRUE(ui) << "the command showed no wizard\n" << program.lastSeen();
    focusWindow(*ui->topOfType(kWizard));
    EXPECT_EQ(textOf(*ui->topOfType(kWizard), "title"), "Program Firmware");
    EXPECT_TRUE(wizardShows(*ui, "Select firmware file to upload:")) << pageTexts(*ui);
    pictureWizard("firmware-1-select");

    ASSERT_TRUE(typeFirmware(calibrationLike));
    ASSERT_TRUE(turn("Next >"));
    ui = program.ask();
    ASSERT_TRUE(ui);
    EXPECT_TRUE(wizardShows(*ui, "The ECU name could not be found")) << pageTexts(*ui);
    pictureWizard("firmware-2-bad-firmware");
    ASSERT_TRUE(turn("< Back"));

    ASSERT_TRUE(typeFirmware(other));
    ASSERT_TRUE(turn("Next >"));
    ui = program.ask();
    ASSERT_TRUE(ui);
    EXPECT_TRUE(wizardShows(*ui, "OTHER16")) << pageTexts(*ui);
    pictureWizard("firmware-3-definition");
    ASSERT_TRUE(turn("< Back"));

    // ---- The DEMO16 image, converting the unit's calibration ----
    ASSERT_TRUE(typeFirmware(image));
    EXPECT_TRUE(program.waitFor(
        [](const Ui& now) {
            const JsonValue* top = now.topOfType(kWizard);
            return top && textOf(*top, "title") == "Program Firmware - DEMO16";
        },
        seconds(20)))
        << program.lastSeen();
    ASSERT_TRUE(turn("Next >"));
    ASSERT_TRUE(clickLabelled("Auto-convert Calibration in ECU"));
    ASSERT_TRUE(nextEnabled());
    pictureWizard("firmware-4-calibration");
    ASSERT_TRUE(turn("Next >"));
    ui = program.ask();
    ASSERT_TRUE(ui);
    EXPECT_TRUE(wizardShows(*ui, "Program Converted Calibration")) << pageTexts(*ui);
    pictureWizard("firmware-5-steps");

    // ---- "No" to the safety question, then the run ----
    ASSERT_TRUE(clickLabelled("Next >"));
    ui = program.waitFor([&](const Ui& now) { return otherButton(now, {"No"}).has_value(); },
                         seconds(30));
    ASSERT_TRUE(ui) << "no safety question\n" << program.lastSeen();
    pictureWizard("firmware-6-safety");
    ASSERT_TRUE(clickAnswer(*otherButton(*ui, {"No"})));
    ui = program.waitFor(
        [](const Ui& now) { return wizardShows(now, "In System Programming failed."); },
        seconds(30));
    ASSERT_TRUE(ui) << "no error page\n" << program.lastSeen();
    pictureWizard("firmware-7-aborted");
    ASSERT_TRUE(turn("< Back"));
    ui = runToTheEnd("firmware-8-working");
    ASSERT_TRUE(ui);
    pictureWizard("firmware-9-success");
    ASSERT_TRUE(wizardShows(*ui, "In System Programming was a success.")) << pageTexts(*ui);

    // ---- The typed cell is in the unit still ----
    ui = program.waitFor(
        [&](const Ui& now) {
            return changedCells(now, base) == typed && idleTarget(now) == idle + 10;
        },
        seconds(60));
    EXPECT_TRUE(ui) << "the typed cell or the stepped idle target did not survive the update\n"
                    << program.lastSeen();
    ASSERT_TRUE(clickLabelled("Finish"));
    EXPECT_TRUE(program.waitFor([](const Ui& now) { return !now.topOfType(kWizard); }, seconds(60)))
        << "Finish did not close the wizard\n"
        << program.lastSeen();

    // ---- Again, uploading nothing after the pre-clear: the defaults ----
    ASSERT_TRUE(chooseMenu({"ECU", "Program Firmware..."}));
    ui = waitForWindow(kWizard, seconds(60));
    ASSERT_TRUE(ui) << "the command showed no wizard\n" << program.lastSeen();
    focusWindow(*ui->topOfType(kWizard));
    // The image chosen last is offered again.
    ASSERT_TRUE(nextEnabled());
    ASSERT_TRUE(turn("Next >"));
    ASSERT_TRUE(clickLabelled("Don't upload a calibration"));
    ASSERT_TRUE(turn("Next >"));
    ui = program.ask();
    ASSERT_TRUE(ui);
    EXPECT_TRUE(wizardShows(*ui, "Reset Calibration to Defaults")) << pageTexts(*ui);
    pictureWizard("firmware-10-reset-steps");
    ui = runToTheEnd("firmware-11-working");
    ASSERT_TRUE(ui);
    pictureWizard("firmware-12-success");
    ASSERT_TRUE(wizardShows(*ui, "In System Programming was a success.")) << pageTexts(*ui);
    // Every cell of the map holds its default: one value throughout.
    ui = program.waitFor(
        [&](const Ui& now) {
            const std::vector<int> cells = fuelCells(now);
            return cells.size() == base.size() &&
                   std::all_of(cells.begin(), cells.end(),
                               [&](int cell) { return cell == cells.front(); }) &&
                   cells[std::size_t(typed.front().first)] != typed.front().second;
        },
        seconds(60));
    EXPECT_TRUE(ui) << "the defaults did not come back\n" << program.lastSeen();
    ASSERT_TRUE(clickLabelled("Finish"));
    ASSERT_TRUE(
        program.waitFor([](const Ui& now) { return !now.topOfType(kWizard); }, seconds(60)));

    // ---- Once more with the demo's calibration file: its values return ----
    const fs::path calibration = home / "DEMO16-base.cal";
    fs::copy_file(fs::path(korr::testing::inBuildTree(KORR_DEMO_FOLDER)) / "DEMO16.cal",
                  calibration, fs::copy_options::overwrite_existing);
    ASSERT_TRUE(chooseMenu({"ECU", "Program Firmware..."}));
    ui = waitForWindow(kWizard, seconds(60));
    ASSERT_TRUE(ui) << "the command showed no wizard\n" << program.lastSeen();
    focusWindow(*ui->topOfType(kWizard));
    ASSERT_TRUE(nextEnabled());
    ASSERT_TRUE(turn("Next >"));
    ASSERT_TRUE(clickLabelled("Program Calibration File"));
    // The file field follows the choice.
    ASSERT_TRUE(program.waitFor(
        [](const Ui& now) {
            const JsonValue* top = now.topOfType(kWizard);
            for (const Found& f : now.windows())
                if (top && f.top == top && isType(*f.window, "TextEdit") &&
                    !rectOf(*f.window).empty())
                    return flagOf(*f.window, "enabled");
            return false;
        },
        seconds(20)))
        << program.lastSeen();
    ASSERT_TRUE(typeFirmware(calibration));
    ASSERT_TRUE(nextEnabled());
    pictureWizard("firmware-13-calibration-file");
    ASSERT_TRUE(turn("Next >"));
    ui = program.ask();
    ASSERT_TRUE(ui);
    EXPECT_TRUE(wizardShows(*ui, "Program Calibration")) << pageTexts(*ui);
    ui = runToTheEnd("firmware-14-working");
    ASSERT_TRUE(ui);
    pictureWizard("firmware-15-success");
    ASSERT_TRUE(wizardShows(*ui, "In System Programming was a success.")) << pageTexts(*ui);
    ui = program.waitFor([&](const Ui& now) { return fuelCells(now) == base; }, seconds(60));
    EXPECT_TRUE(ui) << "the file's values are not in the unit\n" << program.lastSeen();
    ASSERT_TRUE(clickLabelled("Finish"));
}

class FirmwareLightWalkTest : public FirmwareWalkTest
{
protected:
    FirmwareLightWalkTest() { light = true; }
};

TEST_F(FirmwareWalkTest, aFirmwareUpdateKeepsTheCalibrationThroughRealInput)
{
    walkTheUpdates();
}

TEST_F(FirmwareLightWalkTest, TheSameInTheLightTheme)
{
    walkTheUpdates();
}

// File > Package > Install Package... with a package that carries the
// DEMO16 image: "Upgrade firmware" (ticked) hands it to the wizard, which
// opens on its automatic page and programs the unit, converting its
// calibration.
void FirmwareWalkTest::walkThePackage()
{
    const fs::path home = program.home();
    const fs::path image = home / "DEMO16-update.fin";
    korr::testing::writeFile(image, std::string(64, '\x5A') +
                                        R"({"Name":"DEMO16","Version":"1.00"})" +
                                        std::string(64, '\xA5'));
    const fs::path packageFile = home / "demo-firmware.txpkg";
    {
        txcore::Package package;
        package.addFirmware(korr::String(image.string().c_str()));
        package.setConvertCal(true);
        package.create(korr::String(packageFile.string().c_str()));
    }
    std::optional<Ui> ui = connect("package-0-");
    ASSERT_TRUE(ui);

    ASSERT_TRUE(chooseMenu({"File", "Package", "Install Package..."}));
    ui = program.waitFor([](const Ui& now) { return !now.nativeWindows().empty(); }, seconds(60));
    ASSERT_TRUE(ui) << "Install Package... showed no file chooser\n" << program.lastSeen();
    if (const Window window = program.windowAt(rectOf(ui->nativeWindows().front())))
        program.focus(window);
    ASSERT_TRUE(program.input().key("ctrl+l"));
    ASSERT_TRUE(program.input().type(packageFile.string()));
    ASSERT_TRUE(program.input().key("Return"));
    // The chooser's completion may take the first Return, as it takes a
    // user's: a second one opens the file.
    ui = waitForWindow("TxPackageInstallDialog", seconds(10));
    if (!ui) {
        ASSERT_TRUE(program.input().key("Return"));
        ui = waitForWindow("TxPackageInstallDialog", seconds(60));
    }
    ASSERT_TRUE(ui) << "no Install Package\n" << program.lastSeen();
    focusWindow(*ui->topOfType("TxPackageInstallDialog"));
    {
        const JsonValue& dialog = *ui->topOfType("TxPackageInstallDialog");
        const std::optional<Found> upgrade = ui->findIn(dialog, "CheckBox", "Upgrade firmware");
        ASSERT_TRUE(upgrade) << "the package offers no firmware upgrade\n" << program.lastSeen();
        EXPECT_TRUE(flagOf(*upgrade->window, "checked"));
        picture("package-1-install");
        const std::optional<Found> install = ui->findIn(dialog, "Button", "Install");
        ASSERT_TRUE(install) << program.lastSeen();
        ASSERT_TRUE(clickOn(*install, "Install"));
    }
    ui = waitForWindow(kWizard, seconds(60));
    ASSERT_TRUE(ui) << "the package started no firmware wizard\n" << program.lastSeen();
    focusWindow(*ui->topOfType(kWizard));
    EXPECT_TRUE(wizardShows(*ui, "This will program new firmware to the ECU.")) << pageTexts(*ui);
    EXPECT_TRUE(wizardShows(*ui, "The existing calibration in the ECU will be converted"))
        << pageTexts(*ui);
    pictureWizard("package-2-automatic");
    ui = runToTheEnd("package-3-working");
    ASSERT_TRUE(ui);
    pictureWizard("package-4-success");
    ASSERT_TRUE(wizardShows(*ui, "In System Programming was a success.")) << pageTexts(*ui);
    ASSERT_TRUE(clickLabelled("Finish"));
}

TEST_F(FirmwareWalkTest, aPackagesFirmwareUpgradesTheUnitThroughRealInput)
{
    walkThePackage();
}

TEST_F(FirmwareLightWalkTest, aPackageInTheLightTheme)
{
    walkThePackage();
}

} // namespace
} // namespace userwalk
