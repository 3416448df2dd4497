// View > Other > Add Signal Generator... on the demo, with real input alone,
// after the connect through the safety warning: the output "[TX] Value" on
// "Idle Target", a waveform of two cells typed into its grid at 1 Hz, and
// "Enable output": the simulated unit's memory holds each cell's value in
// turn.
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>

#include "app/startup/tests/walk/UserWalkFixture.h"

namespace userwalk {
namespace {

// Drives the running program with mouse and keyboard and checks each effect in the account the
// program gives of its windows, polled through program.waitFor. The static lookups search one such
// account (a Ui) and hand back pointers into it, so the test takes a fresh account after a change
// and looks things up again. The steps build on each other: the tab, the generator, its output and
// object, the waveform's size, and then the cells that this size creates. The helpers that type
// assert inside void functions, so their callers wrap them in ASSERT_NO_FATAL_FAILURE to stop at
// the first failure.
constexpr std::uint32_t kIdleTarget = 0x4320;

class SignalGenWalkTest : public UserWalkFixture
{
protected:
    static int word(const Ui& ui, std::uint32_t address)
    {
        // The low byte comes first: 0x84 then 0x03 gives 0x84 | 0x03 << 8 = 900, as the shift
        // binds tighter than the or. A read that does not give two bytes yields -1, which no pair
        // of bytes can produce, so it never passes for a cell's value.
        const std::vector<std::uint8_t> bytes = ui.ecuBytes(address, 2);
        return bytes.size() == 2 ? bytes[0] | bytes[1] << 8 : -1;
    }
    static std::optional<Found> generator(const Ui& ui) { return ui.findType("SignalGenView"); }
    // The first window of the type inside `window` (depth first).
    static const JsonValue* inside(const JsonValue& window, std::string_view type)
    {
        // The window itself is not tested, only what lies below it, and each child is tested
        // before its own children. The result points into the tree passed in and is null when
        // nothing matches.
        for (const JsonValue& child : arrayOf(window, "children")) {
            if (isType(child, type))
                return &child;
            if (const JsonValue* found = inside(child, type))
                return found;
        }
        return nullptr;
    }
    // The value cell `index` of the waveform's grid.
    static const JsonValue* cell(const Ui& ui, int index)
    {
        // Adding row and column gives the index whether the waveform lies along a row or down a
        // column, as the other number is then 0: cell 1 is found at row 0, column 1 or at row 1,
        // column 0. Cells outside the "values" area are skipped, since their row and column could
        // add up to the same index.
        const std::optional<Found> shown = generator(ui);
        const JsonValue* grid = shown ? inside(*shown->window, "MetaGrid2") : nullptr;
        if (!grid)
            return nullptr;
        for (const JsonValue& c : arrayOf(*grid, "cells"))
            if (textOf(c, "area") == "values" &&
                numberOf(c, "row") + numberOf(c, "column") == index)
                return &c;
        return nullptr;
    }
    static std::vector<int> waveform(const Ui& ui)
    {
        // Without a generator the list stays empty, so a poll for two cells just goes on.
        // Fractions are cut off by the cast to int.
        std::vector<int> cells;
        if (const std::optional<Found> shown = generator(ui))
            for (const JsonValue& c : arrayOf(*shown->window, "waveform"))
                cells.push_back(int(c.number().asDouble()));
        return cells;
    }
    static void pause(int milliseconds = 500)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
    // Clicks the window and types the text over what it holds, then Return.
    void typeInto(const JsonValue& window, const std::string& text, const std::string& what)
    {
        // Selecting all first makes the typed text replace the old value instead of being added to
        // it. Nothing here waits for the result: the caller polls for the value it expects.
        const Rect at = rectOf(window);
        ASSERT_TRUE(clickInMain(at.centreX(), at.centreY(), what));
        pause(300);
        ASSERT_TRUE(program.input().key("ctrl+a"));
        ASSERT_TRUE(program.input().type(text));
        ASSERT_TRUE(program.input().key("Return"));
    }
    // Layout > New Tab... with the name typed and OK.
    void addTab(const std::string& name)
    {
        ASSERT_TRUE(chooseMenu({"Layout", "New Tab..."}));
        std::optional<Ui> ui = waitForWindow("NewTabDialog", seconds(60));
        ASSERT_TRUE(ui) << "New Tab... showed no dialog\n" << program.lastSeen();
        focusWindow(*ui->topOfType("NewTabDialog"));
        ASSERT_TRUE(program.input().key("ctrl+a"));
        ASSERT_TRUE(program.input().type(name));
        // The button is looked up in the account taken before the name was typed, which relies on
        // the dialog not moving meanwhile.
        const std::optional<Found> ok = ui->findIn(*ui->topOfType("NewTabDialog"), "Button", "OK");
        ASSERT_TRUE(ok) << ui->seen();
        ASSERT_TRUE(clickOn(*ok, "the new tab's OK"));
        ui = program.waitFor(
            [](const Ui& now) {
                // The dialog being gone is not enough: the page before may still be showing. A new
                // tab is empty, so no MetaGrid2 anywhere means that it has taken over.
                return !now.topOfType("NewTabDialog") && !now.findType("MetaGrid2");
            },
            seconds(60));
        ASSERT_TRUE(ui) << "the new tab is not shown\n" << program.lastSeen();
    }
    // Types the value into the waveform's cell through its set-value box.
    void typeCell(int index, const std::string& value)
    {
        // The cell's place is read from a fresh account, since the steps before may have changed
        // the grid.
        std::optional<Ui> ui = program.ask();
        ASSERT_TRUE(ui);
        const JsonValue* c = cell(*ui, index);
        ASSERT_TRUE(c) << "the waveform's grid shows no cell " << index << "\n"
                       << program.lastSeen();
        const Rect at = rectOf(*c);
        ASSERT_TRUE(clickInMain(at.centreX(), at.centreY(), "a waveform cell"));
        // The text goes to the selected cell, so the selection must be confirmed before typing
        // starts.
        ui = program.waitFor(
            [&](const Ui& now) {
                const JsonValue* shown = cell(now, index);
                return shown && flagOf(*shown, "selected");
            },
            seconds(20));
        ASSERT_TRUE(ui) << "the click did not select the cell\n" << program.lastSeen();
        ASSERT_TRUE(program.input().type(value));
        ui = program.waitFor([](const Ui& now) { return bool(now.findType("SetValuePopupWindow")); },
                             seconds(20));
        ASSERT_TRUE(ui) << "typing on the cell opened no set-value box\n" << program.lastSeen();
        ASSERT_TRUE(program.input().key("Return"));
        ui = program.waitFor(
            [&](const Ui& now) {
                // The size is compared before the subscript, which keeps a shorter waveform from
                // being read past its end. For cell 1 and "1000" the wait ends once the box is
                // gone, there are at least two cells and cells[1] is 1000. The value must be a
                // whole number for std::stoi to match it.
                const std::vector<int> cells = waveform(now);
                return !now.findType("SetValuePopupWindow") && int(cells.size()) > index &&
                       cells[std::size_t(index)] == std::stoi(value);
            },
            seconds(30));
        ASSERT_TRUE(ui) << "the typed value did not reach the waveform\n" << program.lastSeen();
    }
};

TEST_F(SignalGenWalkTest, theValueOutputWritesBothCellsIntoTheUnit)
{
    std::optional<Ui> ui = connect("siggen-");
    ASSERT_TRUE(ui);
    // The starting value differs from both 800 and 1000, so either one seen later was written
    // during the test.
    ASSERT_EQ(word(*ui, kIdleTarget), 900) << "the demo's idle target";

    ASSERT_NO_FATAL_FAILURE(addTab("Generator"));
    ASSERT_TRUE(chooseMenu({"View", "Other", "Add Signal Generator..."}));
    ui = program.waitFor([](const Ui& now) { return bool(generator(now)); }, seconds(60));
    ASSERT_TRUE(ui) << "Add Signal Generator... put no generator on the page\n"
                    << program.lastSeen();
    pause();
    screenshot("siggen-1-added");

    // ---- The output: "[TX] Value", chosen from the device list ----
    {
        // The temporary returned by generator() may go at the end of the line, as the window it
        // points to belongs to *ui. The pointer must not be used once ui is assigned again.
        const JsonValue* devices = inside(*generator(*ui)->window, "DataBoundComboBox<int>");
        ASSERT_TRUE(devices) << program.lastSeen();
        // The list's first entry is clicked from this same rectangle, half a box height below its
        // lower edge: a box at y 100 and 20 high gives y 130. That click's result is not asserted;
        // the wait for the device name shows whether it hit.
        const Rect at = rectOf(*devices);
        ASSERT_TRUE(clickInMain(at.centreX(), at.centreY(), "the output device list"));
        pause(500);
        screenshot("siggen-2-devices");
        // The list drops down under the box with "[TX] Value" first.
        program.input().click(at.x + at.width / 3, at.y + at.height + at.height / 2);
    }
    ui = program.waitFor(
        [](const Ui& now) {
            const std::optional<Found> shown = generator(now);
            return shown && textOf(*shown->window, "device") == "[TX] Value" &&
                   numberOf(*shown->window, "sampleRate") == 100;
        },
        seconds(30));
    ASSERT_TRUE(ui) << "the value output was not chosen\n" << program.lastSeen();

    // ---- Its object: "Idle Target", typed into the selector ----
    {
        const JsonValue* field = inside(*generator(*ui)->window, "TextEdit");
        ASSERT_TRUE(field) << "the generator shows no object selector\n" << program.lastSeen();
        const Rect at = rectOf(*field);
        ASSERT_TRUE(clickInMain(at.centreX(), at.centreY(), "the object selector"));
        ASSERT_TRUE(program.input().type("Idle Target"));
        ASSERT_TRUE(program.input().key("Return"));
    }
    ui = program.waitFor(
        [](const Ui& now) {
            const std::optional<Found> shown = generator(now);
            return shown && textOf(*shown->window, "object") == "Idle Target";
        },
        seconds(30));
    ASSERT_TRUE(ui) << "the selector did not tie the output to \"Idle Target\"\n"
                    << program.lastSeen();

    // ---- Two cells, 1 Hz ----
    {
        const JsonValue* size = inside(*generator(*ui)->window, "SpinBox");
        ASSERT_TRUE(size) << "the generator shows no waveform size\n" << program.lastSeen();
        // The number field inside the spin box is preferred; without one the spin box itself is
        // clicked.
        const JsonValue* text = inside(*size, "IntEdit");
        ASSERT_NO_FATAL_FAILURE(typeInto(text ? *text : *size, "2", "the waveform size"));
    }
    ui = program.waitFor([](const Ui& now) { return waveform(now).size() == 2; }, seconds(30));
    ASSERT_TRUE(ui) << "the waveform did not take two cells\n" << program.lastSeen();
    {
        const JsonValue* frequency = inside(*generator(*ui)->window, "DoubleEdit");
        ASSERT_TRUE(frequency) << program.lastSeen();
        ASSERT_NO_FATAL_FAILURE(typeInto(*frequency, "1", "the frequency"));
    }
    ui = program.waitFor(
        [](const Ui& now) {
            const std::optional<Found> shown = generator(now);
            // Compared as a number, so "1" and "1.00" both pass.
            return shown && std::stod(textOf(*shown->window, "frequency")) == 1.0;
        },
        seconds(30));
    ASSERT_TRUE(ui) << "the frequency did not become 1 Hz\n" << program.lastSeen();
    ASSERT_NO_FATAL_FAILURE(typeCell(0, "800"));
    ASSERT_NO_FATAL_FAILURE(typeCell(1, "1000"));
    pause();
    screenshot("siggen-3-waveform");

    // ---- Enable output: the unit holds one cell, then the other ----
    ui = program.ask();
    ASSERT_TRUE(ui);
    {
        // The search starts at the generator's top window, which is wider than the generator view
        // itself.
        const std::optional<Found> enable = ui->findIn(*generator(*ui)->top, "CheckBox",
                                                       "Enable output");
        ASSERT_TRUE(enable) << program.lastSeen();
        ASSERT_TRUE(clickOn(*enable, "\"Enable output\""));
    }
    // Collects the values over all polls, because one account can show just one of the two cells.
    // Other values, such as the starting 900 or a -1 from a failed read, may land in the set
    // without harm, and the failure message prints them.
    std::set<int> seen;
    ui = program.waitFor(
        [&](const Ui& now) {
            seen.insert(word(now, kIdleTarget));
            const std::optional<Found> shown = generator(now);
            return shown && flagOf(*shown->window, "valueOutputRunning") && seen.count(800) &&
                   seen.count(1000);
        },
        seconds(30));
    ASSERT_TRUE(ui) << "the unit did not hold both cells in turn (seen "
                    << testing::PrintToString(seen) << ")\n"
                    << program.lastSeen();
    screenshot("siggen-4-playing");
}

} // namespace
} // namespace userwalk
