// A pin-coded option of the demo with real input alone, after the connect
// through the safety warning: Layout > New Tab..., View > Other > Add Option
// Editor..., "Fan Output" picked and Ok: the option editor shows the output
// pin selector on "O3". Its "..." opens the pin selector dialog on O3; a
// click on the row "O5" puts 5 into the code field, the "Invert" switch
// makes it -5, and OK writes -5 into the simulated ECU's memory; the
// selector shows "!O5 (Inverted)".
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "app/startup/tests/walk/UserWalkFixture.h"

namespace userwalk {
namespace {

// The demo unit's "Fan Output": a signed byte at 0x4328 holding the code of
// an output pin, 3 in the base calibration.
constexpr std::uint32_t kFanOutput = 0x4328;

// The static helpers read one account of the screen (a Ui) and never touch the program, so a wait
// can call them again on each new account. A Found or JsonValue pointer belongs to the account it
// was looked up in, so after each step that assigns a new one the test looks its controls up
// again.
class PinSelectorWalkTest : public UserWalkFixture
{
protected:
    // The unit's byte read as a signed number: 0xFB is 251 unsigned and comes back as -5. When no
    // byte can be read the result is 1000, outside the -128 to 127 of a signed byte, so it can
    // equal neither the 3 nor the -5 the test compares with.
    static int fanOutput(const Ui& ui)
    {
        const std::vector<std::uint8_t> bytes = ui.ecuBytes(kFanOutput, 1);
        return bytes.empty() ? 1000 : int(std::int8_t(bytes[0]));
    }
    static std::optional<Found> selector(const Ui& ui) { return ui.findType("OutPinSelector"); }
    // The selector's browse button, "...".
    static std::optional<Found> browseButton(const Ui& ui)
    {
        const std::optional<Found> picker = selector(ui);
        if (!picker)
            return std::nullopt;
        const Rect around = rectOf(*picker->window);
        // The label "..." alone could match a button elsewhere on the screen, so the button must
        // also lie wholly inside the selector's rectangle. Shared edges count: in a selector from
        // x 100 to 300, a button at 280 with width 20 is accepted.
        return ui.find([&](const JsonValue& w) {
            const Rect at = rectOf(w);
            return textOf(w, "label") == "..." && at.x >= around.x && at.y >= around.y &&
                   at.x + at.width <= around.x + around.width &&
                   at.y + at.height <= around.y + around.height;
        });
    }
    // The row of a list in the top-level window of that type whose first
    // column shows the text.
    static std::optional<Rect> rowIn(const Ui& now, const char* type, const std::string& text,
                                     bool* selected = nullptr)
    {
        const JsonValue* top = now.topOfType(type);
        if (!top)
            return std::nullopt;
        // This goes through the lists of all top-level windows, so each one's owner is compared
        // with the wanted window by pointer. That works only because both come from the same
        // account.
        for (const Found& f : now.findAll([](const JsonValue& w) { return memberOf(w, "cells"); }))
            if (f.top == top)
                for (const JsonValue& cell : arrayOf(*f.window, "cells"))
                    if (numberOf(cell, "column") == 0 && textOf(cell, "text") == text) {
                        // Written only when the row is found. A caller must set its flag to false
                        // first and test the returned place before the flag.
                        if (selected)
                            *selected = flagOf(cell, "selected");
                        // The place of the first column's cell, not of the whole row; a click at
                        // its centre still lands on the row.
                        return rectOf(cell);
                    }
        return std::nullopt;
    }
    // The dialog's pin code field.
    static std::optional<Found> codeField(const Ui& ui)
    {
        const JsonValue* dialog = ui.topOfType("PinSelectorDialog");
        return dialog ? ui.findIn(*dialog, "IntEdit", "") : std::nullopt;
    }
    static std::string code(const Ui& ui)
    {
        const std::optional<Found> field = codeField(ui);
        return field ? textOf(*field->window, "value") : std::string("(no code field)");
    }
    // The selector's text field.
    static std::string shownPin(const Ui& ui)
    {
        const std::optional<Found> picker = selector(ui);
        if (!picker)
            return "(no selector)";
        const Rect around = rectOf(*picker->window);
        const std::optional<Found> field = ui.find([&](const JsonValue& w) {
            const Rect at = rectOf(w);
            return isType(w, "TextEdit") && at.x >= around.x && at.y >= around.y &&
                   at.x + at.width <= around.x + around.width;
        });
        return field ? textOf(*field->window, "value") : std::string("(no field)");
    }
    // The account once the dialog has come to rest where the screen shows
    // it, on top: a modeless dialog may still move and rise after it first
    // appears.
    std::optional<Ui> dialogAtRest(const std::function<bool(const Ui&)>& condition)
    {
        // The place at the latest look that found the dialog on top; empty until then, so the
        // first look can never return.
        std::optional<Rect> before;
        for (const auto until = Clock::now() + seconds(30); Clock::now() < until;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            std::optional<Ui> now = program.ask();
            const JsonValue* dialog = now ? now->topOfType("PinSelectorDialog") : nullptr;
            // Without the dialog there may be no account at all, so the null test must come before
            // the condition reads it. A look that ends here leaves the remembered place as it was.
            if (!dialog || !condition(*now))
                continue;
            const Rect place = rectOf(*dialog);
            const Window window = program.windowAt(place, textOf(*dialog, "title"));
            const bool onTop =
                window && program.topWindowAt(place.centreX(), place.centreY()) == window;
            // Two looks at least 300 ms apart must agree. With the dialog on top at x 200, then
            // 210, then 210 again, the third look returns; a click aimed at the second look's
            // place could have missed a dialog still moving.
            if (onTop && before && *before == place)
                return now;
            // A covered dialog forgets its place, so two further looks on top are needed.
            before = onTop ? std::optional<Rect>(place) : std::nullopt;
        }
        return std::nullopt;
    }
};

TEST_F(PinSelectorWalkTest, aPinChosenInTheSelectorsDialogReachesTheUnit)
{
    std::optional<Ui> ui = connect("pins-");
    ASSERT_TRUE(ui);
    ASSERT_EQ(fanOutput(*ui), 3) << "the demo drives its fan from output pin 3";

    // ---- The option editor on "Fan Output", on a new tab ----
    ASSERT_TRUE(chooseMenu({"Layout", "New Tab..."}));
    ui = waitForWindow("NewTabDialog", seconds(60));
    ASSERT_TRUE(ui) << "New Tab... showed no dialog\n" << program.lastSeen();
    focusWindow(*ui->topOfType("NewTabDialog"));
    // Selects the name already in the field, so that the typed one replaces it instead of being
    // added to it. Keys go to the focused window, hence the focus just before.
    ASSERT_TRUE(program.input().key("ctrl+a"));
    ASSERT_TRUE(program.input().type("Outputs"));
    {
        const std::optional<Found> ok = ui->findIn(*ui->topOfType("NewTabDialog"), "Button", "OK");
        ASSERT_TRUE(ok) << ui->seen();
        ASSERT_TRUE(clickOn(*ok, "the new tab's OK"));
    }
    // The dialog gone is not enough: the page from the connect must have given way too, which
    // shows by its grid no longer being there.
    ui = program.waitFor(
        [](const Ui& now) { return !now.topOfType("NewTabDialog") && !now.findType("MetaGrid2"); },
        seconds(60));
    ASSERT_TRUE(ui) << "the new tab is not shown\n" << program.lastSeen();
    ASSERT_TRUE(chooseMenu({"View", "Other", "Add Option Editor..."}));
    ui = waitForWindow("VdfObjectSelectDialog", seconds(60));
    ASSERT_TRUE(ui) << "Add Option Editor... opened no picker\n" << program.lastSeen();
    focusWindow(*ui->topOfType("VdfObjectSelectDialog"));
    ASSERT_TRUE(program.input().type("Fan"));
    ui = program.waitFor(
        [&](const Ui& now) { return bool(rowIn(now, "VdfObjectSelectDialog", "Fan Output")); },
        seconds(60));
    ASSERT_TRUE(ui) << "Add Option Editor... offered no \"Fan Output\"\n" << program.lastSeen();
    {
        const JsonValue& picker = *ui->topOfType("VdfObjectSelectDialog");
        focusWindow(picker);
        const Rect place = *rowIn(*ui, "VdfObjectSelectDialog", "Fan Output");
        ASSERT_TRUE(clickAt(place.centreX(), place.centreY(),
                            program.windowAt(rectOf(picker), textOf(picker, "title")),
                            "the row \"Fan Output\""));
        screenshot("pins-1-option-picked");
        // The picker's Ok is enabled only once a row is chosen, so a click on it right after the
        // row's click could come too early.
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
    // Both conditions are needed: while the picker is still open it may cover the selector's
    // button that is clicked next.
    ui = program.waitFor(
        [](const Ui& now) { return browseButton(now) && !now.topOfType("VdfObjectSelectDialog"); },
        seconds(60));
    ASSERT_TRUE(ui) << "Ok put no output pin selector on the page\n" << program.lastSeen();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    screenshot("pins-1-option-editor");
    EXPECT_EQ(shownPin(*ui), "O3");

    // ---- Its dialog: O5 clicked, inverted, OK ----
    ASSERT_TRUE(clickOn(*browseButton(*ui), "the pin selector's \"...\""));
    // The O5 row is required here as well, because the click below dereferences its place without
    // a further test.
    ui = dialogAtRest([](const Ui& now) {
        bool selected = false;
        return rowIn(now, "PinSelectorDialog", "O3", &selected) && selected &&
               rowIn(now, "PinSelectorDialog", "O5") && code(now) == "3";
    });
    ASSERT_TRUE(ui) << "\"...\" opened no pin selector dialog on O3\n" << program.lastSeen();
    // Points into the current account, so it is used only until the next wait replaces that
    // account.
    const JsonValue* dialog = ui->topOfType("PinSelectorDialog");
    EXPECT_EQ(textOf(*dialog, "title"), "Select Output Pin");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    screenshot("pins-2-dialog");
    {
        const Rect row = *rowIn(*ui, "PinSelectorDialog", "O5");
        ASSERT_TRUE(clickAt(row.centreX(), row.centreY(),
                            program.windowAt(rectOf(*dialog), textOf(*dialog, "title")),
                            "the row \"O5\""));
    }
    // The row's highlight and the code field must agree; either alone could show a click only half
    // handled.
    ui = program.waitFor(
        [](const Ui& now) {
            bool selected = false;
            return rowIn(now, "PinSelectorDialog", "O5", &selected) && selected &&
                   code(now) == "5";
        },
        seconds(30));
    // After a failed wait there is no account left to read, so the message asks for a new one. It
    // is evaluated only on failure.
    ASSERT_TRUE(ui) << "the click on O5 did not choose it (the code field holds "
                    << code(*program.ask()) << ")\n"
                    << program.lastSeen();
    EXPECT_EQ(fanOutput(*ui), 3) << "a row chosen in the dialog writes nothing before OK";
    screenshot("pins-2-o5");

    {
        const std::optional<Found> invert =
            ui->findIn(*ui->topOfType("PinSelectorDialog"), "wxToggleButton", "Invert");
        ASSERT_TRUE(invert) << ui->seen();
        ASSERT_TRUE(clickOn(*invert, "the dialog's \"Invert\""));
    }
    // The switch negates the code in the field, 5 to -5; the sign is what marks an inverted pin.
    ui = program.waitFor([](const Ui& now) { return code(now) == "-5"; }, seconds(30));
    ASSERT_TRUE(ui) << "\"Invert\" did not negate the code (the field holds "
                    << code(*program.ask()) << ")\n"
                    << program.lastSeen();
    screenshot("pins-2-inverted");

    {
        const std::optional<Found> ok =
            ui->findIn(*ui->topOfType("PinSelectorDialog"), "wxButton", "OK");
        ASSERT_TRUE(ok) << ui->seen();
        ASSERT_TRUE(clickOn(*ok, "the dialog's OK"));
    }
    // The closed dialog and the written byte are awaited together, since the write may reach the
    // unit after the window has gone.
    ui = program.waitFor(
        [](const Ui& now) { return !now.topOfType("PinSelectorDialog") && fanOutput(now) == -5; },
        seconds(30));
    ASSERT_TRUE(ui) << "OK did not write -5 into the simulated ECU (it holds "
                    << fanOutput(*program.ask()) << ")\n"
                    << program.lastSeen();
    // The selector may redraw later than the byte changes, so its text has a wait of its own. A
    // failure here does not stop the test, and the last picture is still taken.
    ui = program.waitFor([](const Ui& now) { return shownPin(now) == "!O5 (Inverted)"; },
                         seconds(30));
    EXPECT_TRUE(ui) << "the selector does not show the inverted pin (it shows \""
                    << shownPin(*program.ask()) << "\")\n"
                    << program.lastSeen();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    screenshot("pins-3-written");
}

} // namespace
} // namespace userwalk
