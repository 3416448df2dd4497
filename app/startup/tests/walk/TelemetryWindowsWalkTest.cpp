// The Telemetry menu's windows on the connected demo, with real input alone:
//   1. Telemetry > Serial Telemetry Setup... opens the setup with one tab
//      for the demo's channel 1 and its slots in the grid.
//   2. The last slot's channel cell, clicked and typed into, takes "engine
//      speed": the slot's option in the simulated ECU then names the
//      parameter "Engine Speed", and the cell shows the name as the
//      definition spells it.
//   3. "Close" closes the window.
// The CAN telemetry setup on the connected demo:
//   1. Telemetry > CAN Telemetry Setup... shows the demo's channel 1 ("CAN 1")
//      with message 1's settings and no problem.
//   2. Message 1's "CAN ID", typed as message 2's, reaches the unit and the
//      problem line names the duplicate.
//   3. The "Show Info" tool opens the channel's report; its Close closes it.
//   4. Unticking "Hex IDs" shows the identifier in decimal; "Close" closes.
//   5. View > Other > Add CAN Telemetry... puts the same view on the work
//      page, with the problem the unit's setup still has.
// The radio telemetry export, with a base-station receiver installed before
// the start:
//   1. The CAN setup's "Export Radio Telemetry..." tool opens the receiver
//      picker; the receiver's row and "Ok".
//   2. The definition file's path typed into the file chooser, the aspect
//      file proposed beside it taken with Return.
//   3. "Exported Radio Telemetry" reports both files, which are written;
//      its "Ok" closes it.
// The CAN receive setup on the connected demo:
//   1. Telemetry > CAN Rx Setup... shows a row per message with its
//      identifier, and the words the unit sends for the shown rows.
//   2. An identifier typed into the first row reaches the unit.
//   3. View > Other > Add CAN Rx... puts the same view on the work page,
//      where it outlives a visit to another page's tab.
#include "app/simulator/DemoUnit.h"
#include "app/telemetry/model/SerialTeleChannel.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/definition/VdfFile.h"
#include "ecu/install/EcuInstallHandler.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "app/startup/tests/walk/UserWalkFixture.h"

namespace userwalk {
namespace {

// The three names are window type names as the account of the user interface reports them,
// compared through topOfType, so they are neither titles nor menu captions. Each walk also uses
// the absence of its type as the sign that the window has closed.
constexpr const char* kSetup = "SerialTelemetrySetupDialog";
constexpr const char* kCanSetup = "CanTelemetrySetupDialog";
constexpr const char* kRxSetup = "CANRxSetupDialog";

// The lookup helpers are static and work on one account of the interface, a Ui, which they search
// afresh on each call. The pointers they return lead into that account, so look a node up again
// after ui is assigned a new one. waitFor hands back the account that met its condition, or
// nothing when the time ran out, which is why the walks assign its result to ui and test it before
// dereferencing.
class TelemetryWindowsWalkTest : public UserWalkFixture
{
protected:
    // The setup's stream grid.
    static std::optional<Found> streamGrid(const Ui& ui)
    {
        // The search starts at the setup window, so a stream grid shown elsewhere, such as on a
        // work page, is not picked up. A closed setup gives an empty result instead of a failure,
        // which lets wait conditions call this before the window exists.
        const JsonValue* setup = ui.topOfType(kSetup);
        if (!setup)
            return std::nullopt;
        return ui.findIn(*setup, "StreamGridSerial", "");
    }
    // Cells are matched by the row and column numbers they report, counted from 0, and not by
    // their place in the list. Null covers both a missing grid and a cell the account does not
    // list, so callers test the result before reading it.
    static const JsonValue* gridCell(const Ui& ui, int row, int column)
    {
        const std::optional<Found> grid = streamGrid(ui);
        if (!grid)
            return nullptr;
        for (const JsonValue& cell : arrayOf(*grid->window, "cells"))
            if (numberOf(cell, "row") == row && numberOf(cell, "column") == column)
                return &cell;
        return nullptr;
    }
    // Whether `inner` is `outer` or lies inside it in the account.
    static bool contains(const JsonValue& outer, const JsonValue& inner)
    {
        // Nodes are compared by address, not by content, so both must come from the same account.
        // Two equal looking labels are still told apart, but a node kept from an earlier account
        // would never match. The search goes down through "children" to any depth.
        if (&outer == &inner)
            return true;
        for (const JsonValue& child : arrayOf(outer, "children"))
            if (contains(child, inner))
                return true;
        return false;
    }
    // The cell in `column` of the CAN setup's property row named `name`.
    static const JsonValue* propertyCell(const Ui& ui, const std::string& name, int column)
    {
        const JsonValue* top = ui.topOfType(kCanSetup);
        if (!top)
            return nullptr;
        for (const Found& grid :
             ui.findAll([](const JsonValue& w) { return isType(w, "PropertyGrid"); })) {
            // A property grid in another top window, such as the same view on the work page, is
            // passed over, so that only the setup's own value is read.
            if (grid.top != top)
                continue;
            // Two passes are needed because a name and its value are separate cells that share
            // only a row number. The first pass finds the row whose column 0 reads the name, the
            // second takes the wanted column of that row. A grid without the name leaves row at
            // -1, matches nothing in the second pass, and the search goes on to the next grid.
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
    // Column 1 holds the value beside the name in column 0. The text is returned as displayed, so
    // the same identifier reads "0x101" or "257" depending on the "Hex IDs" box. An empty string
    // stands for a window or row that is not there yet.
    static std::string canIdShown(const Ui& ui)
    {
        const JsonValue* cell = propertyCell(ui, "CAN ID", 1);
        return cell ? textOf(*cell, "text") : std::string();
    }
    // Whether a label below the top window of the type reads `text`.
    static bool labelShown(const Ui& ui, const char* type, const std::string& text)
    {
        const JsonValue* top = ui.topOfType(type);
        return top && ui.findIn(*top, "Label", text);
    }
    // The text fields of the receive setup's rows, first row first.
    static std::vector<Found> rxIdEdits(const Ui& ui, const JsonValue* top)
    {
        // A field counts when some receive row encloses it, and, if top is given, when top in turn
        // encloses that row. The inner find calls serve only as existence tests over the whole
        // account. A null top drops the second condition and accepts rows of every window, so
        // callers that mean one window must check top themselves. First row first relies on the
        // order in which findAll lists windows.
        return ui.findAll([&](const JsonValue& w) {
            return isType(w, "TextEdit") && ui.find([&](const JsonValue& row) {
                return isType(row, "CANRxMessagePanel") && contains(row, w) &&
                       (!top ||
                        ui.find([&](const JsonValue& t) { return &t == top && contains(t, row); }));
            });
        });
    }
    // The received words a receive row shows (its monospaced label), or
    // empty.
    static std::string rxWords(const Ui& ui, const JsonValue& top)
    {
        for (const Found& row :
             ui.findAll([](const JsonValue& w) { return isType(w, "CANRxMessagePanel"); })) {
            if (!contains(top, *row.window))
                continue;
            // The words are expected in the row's last child, and only if that is a label. A row
            // that ends in something else is skipped, so the result is the text of the first row
            // below top that ends in a label, even when that text is empty.
            const JsonValue::Elements& parts = arrayOf(*row.window, "children");
            if (!parts.empty() && isType(parts.back(), "Label"))
                return textOf(parts.back(), "label");
        }
        return {};
    }
    // Clicks the main window's document tab whose caption holds `name`.
    AssertionResult clickPageTab(const Ui& ui, const std::string& name)
    {
        for (const Found& f :
             ui.findAll([](const JsonValue& w) { return isType(w, "TabControl"); })) {
            if (f.top != ui.mainFrame())
                continue;
            // Captions and places are parallel lists: entry i of "tabPlaces" is the rectangle of
            // the tab captioned by entry i of "tabs". The loop stops at the shorter list, so a tab
            // without a place is never indexed. The caption only has to contain the name, and the
            // first such tab wins, so the name must be distinctive among the page tabs.
            const JsonValue::Elements& captions = arrayOf(*f.window, "tabs");
            const JsonValue::Elements& places = arrayOf(*f.window, "tabPlaces");
            for (std::size_t i = 0; i < captions.size() && i < places.size(); ++i)
                if (captions[i].isString() &&
                    captions[i].string().find(name) != std::string::npos) {
                    const JsonValue::Elements& v = places[i].elements();
                    // A place is four numbers. With any other count this tab control is given up,
                    // since the break leaves only the inner loop, and the next control is tried.
                    if (v.size() != 4)
                        break;
                    const Rect place{int(v[0].number().asDouble()), int(v[1].number().asDouble()),
                                     int(v[2].number().asDouble()), int(v[3].number().asDouble())};
                    return clickInMain(place.centreX(), place.centreY(), "the " + name + " tab");
                }
        }
        return AssertionFailure() << "no page tab " << name << "\n" << ui.seen();
    }
    static int gridRows(const Ui& ui)
    {
        // The count is the highest row number reported plus one: cells in rows 0 to 3 give 4,
        // however many columns each row has. No grid or no cells gives 0, which keeps a wait for
        // at least two rows going until the grid is filled.
        const std::optional<Found> grid = streamGrid(ui);
        int rows = 0;
        if (grid)
            for (const JsonValue& cell : arrayOf(*grid->window, "cells"))
                rows = std::max(rows, int(numberOf(cell, "row")) + 1);
        return rows;
    }
};

TEST_F(TelemetryWindowsWalkTest, theSerialSetupTakesATypedChannelIntoTheEcu)
{
    std::optional<Ui> ui = connect("telewin-");
    ASSERT_TRUE(ui);

    // The same source text later builds a private copy of the demo's definition and base values,
    // against which the bytes of the simulated ECU are interpreted. Without serial telemetry in it
    // there would be no slot to check, hence the stop before any window is opened.
    const txcore::DemoUnitSource source = txcore::readDemoUnitSource(
        korr::testing::readFile(korr::testing::inBuildTree(KORR_DEMO_UNIT_SOURCE)));
    ASSERT_FALSE(source.serialTelemetry.empty()) << "the demo unit has no serial telemetry";

    // ---- 1. The setup window ----
    ASSERT_TRUE(chooseMenu({"Telemetry", "Serial Telemetry Setup..."}));
    // The window can show before its grid has rows, so the wait asks for both. With at least two
    // rows the last slot is not also the first one.
    ui = program.waitFor([&](const Ui& now) { return now.topOfType(kSetup) && gridRows(now) >= 2; },
                         seconds(60));
    ASSERT_TRUE(ui) << "Serial Telemetry Setup... showed no setup with its slots\n"
                    << program.lastSeen();
    focusWindow(*ui->topOfType(kSetup));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    screenshot("telewin-1-serial-setup");
    ui = program.ask();
    ASSERT_TRUE(ui);

    // ---- 2. A slot typed into ----
    const int row = gridRows(*ui) - 1;
    // The row counts from 0 and also serves as the slot index further down; only the failure
    // message adds 1 to it. Column 1 is the channel cell.
    const JsonValue* cell = gridCell(*ui, row, 1);
    ASSERT_TRUE(cell) << ui->seen();
    const Rect place = rectOf(*cell);
    const JsonValue& setup = *ui->topOfType(kSetup);
    ASSERT_TRUE(clickAt(place.centreX(), place.centreY(),
                        program.windowAt(rectOf(setup), textOf(setup, "title")),
                        "the last slot's channel cell"));
    // The next click opens the editor only on a cell that is already selected, so the selection is
    // confirmed in a new account first. Clicking on without this wait could just select the cell
    // and leave the typing without an editor.
    ASSERT_TRUE(program.waitFor(
        [&](const Ui& now) {
            const JsonValue* c = gridCell(now, row, 1);
            return c && flagOf(*c, "selected");
        },
        seconds(20)))
        << "the click did not select the cell\n"
        << program.lastSeen();
    // A second click on the selected cell opens its editor.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    program.input().click(place.centreX(), place.centreY());
    ASSERT_TRUE(program.waitFor(
        [&](const Ui& now) {
            const JsonValue* shown = now.topOfType(kSetup);
            return shown && now.findIn(*shown, "ComcodeSelector", "");
        },
        seconds(20)))
        << "the second click opened no editor in the cell\n"
        << program.lastSeen();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    {
        // Into the editor's field, as a user clicks where he types.
        ui = program.ask();
        ASSERT_TRUE(ui);
        const JsonValue& shown = *ui->topOfType(kSetup);
        // The setup may hold other text fields, so the field is taken only from inside the
        // ComcodeSelector. The click below goes 6 units in from its left edge, at mid height,
        // rather than to its centre.
        const std::optional<Found> field = ui->find([&](const JsonValue& w) {
            return isType(w, "TextEdit") && ui->find([&](const JsonValue& s) {
                return isType(s, "ComcodeSelector") && contains(s, w);
            });
        });
        ASSERT_TRUE(field) << "the editor shows no text field\n" << ui->seen();
        const Rect box = rectOf(*field->window);
        ASSERT_TRUE(clickAt(box.x + 6, box.centreY(),
                            program.windowAt(rectOf(shown), textOf(shown, "title")),
                            "the editor's text field"));
    }
    // Selecting everything first makes the typed text replace what the editor already holds;
    // otherwise the words would be added to the old channel name and match nothing.
    ASSERT_TRUE(program.input().key("ctrl+a"));
    ASSERT_TRUE(program.input().type("engine speed"));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    screenshot("telewin-2-typed");
    ASSERT_TRUE(program.input().key("Return"));

    // The slot's option in the ECU names the parameter: its bytes, read from
    // the simulated ECU into a copy of the demo's definition.
    std::shared_ptr<vellora::Vdf> vdf = txcore::buildDemoDefinition(source);
    // The copy is attached to the definition and given the demo's base values before the channel
    // is asked for its slots. That gives the lookup below a full set of values, of which only the
    // slot's own bytes are then replaced from the simulated ECU.
    vellora::test::MemoryCalibration copy{0x4000, 0x2100, vdf.get()};
    vdf->attachCalibration(&copy);
    txcore::writeDemoBaseValues(source, copy);
    const korr::SerialTeleChannel channel(1, *vdf);
    vellora::Option* option = channel.slotObject(unsigned(row));
    ASSERT_TRUE(option) << "the demo's channel has no slot " << row + 1;
    // The option's own address and size decide what is read from the ECU, so the check follows the
    // definition for whichever row came last instead of a fixed location.
    const vellora::EcuDataRef memory = option->address();
    // This turns the slot's raw bytes into a parameter name: read them from the simulated ECU,
    // write them at the same address in the copy, then let the channel resolve what the slot
    // refers to. A short read returns an empty string before the copy is touched, so an earlier
    // value cannot pass for a current one. Repeated calls are fine, as each overwrites the same
    // bytes.
    const auto names = [&](const Ui& now) {
        const std::vector<std::uint8_t> bytes = now.ecuBytes(memory.address, memory.size);
        if (bytes.size() != memory.size)
            return std::string();
        copy.poke(memory.address, bytes);
        vellora::EcuObject* object = channel.referencedObject(unsigned(row));
        return object ? object->name().toStdString() : std::string();
    };
    // The ECU and the cell must agree in one and the same account. The text was typed in lower
    // case, so "Engine Speed" in the cell shows that the entry was resolved to the parameter and
    // not merely echoed.
    ui = program.waitFor(
        [&](const Ui& now) {
            const JsonValue* c = gridCell(now, row, 1);
            return names(now) == "Engine Speed" && c && textOf(*c, "text") == "Engine Speed";
        },
        seconds(60));
    // A failure here is recorded without ending the test, so the window is still closed below. The
    // extra read of the ECU in the message is made only when the check fails. After a timeout ui
    // is empty, which is why it is asked for again before its next use.
    EXPECT_TRUE(ui) << "the typed name did not reach the simulated ECU (its slot names \""
                    << names(*program.ask()) << "\")\n"
                    << program.lastSeen();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    screenshot("telewin-2-engine-speed");
    // The copy is declared after the definition and is therefore destroyed before it. Detaching it
    // here keeps the definition from holding a pointer to a calibration that is gone.
    vdf->attachCalibration(nullptr);

    // ---- 3. Close ----
    ui = program.ask();
    ASSERT_TRUE(ui);
    std::optional<Found> close = ui->findIn(*ui->topOfType(kSetup), "Button", "Close");
    ASSERT_TRUE(close) << ui->seen();
    ASSERT_TRUE(clickOn(*close, "the setup's Close"));
    ASSERT_TRUE(program.waitFor([](const Ui& now) { return !now.topOfType(kSetup); }, seconds(30)))
        << "Close left the setup open\n"
        << program.lastSeen();
}

TEST_F(TelemetryWindowsWalkTest, aDuplicateCanIdShowsItsProblemAndReachesTheUnit)
{
    std::optional<Ui> ui = connect("telecan-");
    ASSERT_TRUE(ui);

    // ---- 1. The setup window ----
    ASSERT_TRUE(chooseMenu({"Telemetry", "CAN Telemetry Setup..."}));
    // The setup is ready once message 1's row shows its starting identifier, 0x100. Waiting for
    // the value and not just the window keeps the checks below from reading a half filled grid.
    ui = program.waitFor(
        [&](const Ui& now) { return now.topOfType(kCanSetup) && canIdShown(now) == "0x100"; },
        seconds(60));
    ASSERT_TRUE(ui) << "CAN Telemetry Setup... showed no setup with message 1's CAN ID\n"
                    << program.lastSeen();
    {
        const JsonValue& setup = *ui->topOfType(kCanSetup);
        const std::optional<Found> tabs = ui->findIn(setup, "TabControl", "");
        ASSERT_TRUE(tabs);
        const JsonValue::Elements& captions = arrayOf(*tabs->window, "tabs");
        ASSERT_EQ(captions.size(), 1u);
        EXPECT_EQ(captions[0].isString() ? captions[0].string() : std::string(), "CAN 1");
        // The problem line must be absent before the edit, otherwise its presence after the edit
        // would prove nothing.
        EXPECT_FALSE(labelShown(*ui, kCanSetup, "Message 1 uses the same CAN ID as Message 2."));
        focusWindow(setup);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    screenshot("telecan-1-setup");

    // ---- 2. Message 1 takes message 2's identifier ----
    {
        ui = program.ask();
        ASSERT_TRUE(ui);
        const JsonValue* value = propertyCell(*ui, "CAN ID", 1);
        ASSERT_TRUE(value) << ui->seen();
        const JsonValue& setup = *ui->topOfType(kCanSetup);
        const Window window = program.windowAt(rectOf(setup), textOf(setup, "title"));
        // The first click selects the row, a second on it opens the editor.
        for (int click = 0; click < 2; ++click) {
            // Both clicks use the position read before the first one, so the row must not move
            // when it is selected.
            ASSERT_TRUE(clickAt(rectOf(*value).centreX(), rectOf(*value).centreY(), window,
                                "the value of \"CAN ID\"", 1, false));
            std::this_thread::sleep_for(std::chrono::milliseconds(800));
        }
    }
    // The CAN setup's editor is recognised as a text field anywhere below the setup window. Keys
    // typed before it exists would go to whatever has the focus.
    ASSERT_TRUE(program.waitFor(
        [](const Ui& now) {
            const JsonValue* setup = now.topOfType(kCanSetup);
            return setup && now.findIn(*setup, "TextEdit", "");
        },
        seconds(20)))
        << "the CAN ID opened no editor\n"
        << program.lastSeen();
    ASSERT_TRUE(program.input().key("ctrl+a"));
    ASSERT_TRUE(program.input().type("0x101"));
    ASSERT_TRUE(program.input().key("Return"));
    // "ctele1 id01" holds the identifier in bits 15..5.
    ui = program.waitFor(
        [](const Ui& now) {
            // Worked through: 0x101 shifted left by 5 is 0x2020, so both bytes are 0x20. The
            // starting identifier 0x100 would give 0x2000, so the pair cannot be met before the
            // edit arrives. Since the two bytes are equal, this check says nothing about byte
            // order. The problem line has to show in the same account as the bytes.
            return now.ecuBytes(0x4410, 2) == std::vector<std::uint8_t>{0x20, 0x20} &&
                   labelShown(now, kCanSetup, "Message 1 uses the same CAN ID as Message 2.");
        },
        seconds(60));
    EXPECT_TRUE(ui) << "the typed identifier did not reach the unit or no problem showed\n"
                    << program.lastSeen();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    screenshot("telecan-2-duplicate");

    // ---- 3. The channel's report ----
    ui = program.ask();
    ASSERT_TRUE(ui);
    {
        const JsonValue& setup = *ui->topOfType(kCanSetup);
        // Tools are entries in the bar's "tools" list and not windows of their own, so findIn with
        // a label is not used for them. The bars of the setup window are searched by hand, and the
        // tool is clicked through the rectangle it reports under "screen".
        const JsonValue* info = nullptr;
        for (const Found& bar :
             ui->findAll([](const JsonValue& w) { return isType(w, "AuiToolBar"); }))
            if (bar.top == &setup)
                for (const JsonValue& tool : arrayOf(*bar.window, "tools"))
                    if (textOf(tool, "label") == "Show Info")
                        info = &tool;
        ASSERT_TRUE(info) << "the page's tool bar has no Show Info\n" << ui->seen();
        const Rect place = rectOf(*info, "screen");
        ASSERT_TRUE(clickAt(place.centreX(), place.centreY(),
                            program.windowAt(rectOf(setup), textOf(setup, "title")),
                            "the Show Info tool"));
    }
    const auto report = [](const Ui& now) -> const JsonValue* {
        // The report is recognised by how its title begins; rfind with position 0 matches only at
        // the very start, so whatever follows the dash does not matter. The pointer leads into the
        // account passed in, so a new account needs a new call.
        for (const JsonValue& top : now.topWindows())
            if (textOf(top, "title").rfind("CAN Telemetry Info - ", 0) == 0)
                return &top;
        return nullptr;
    };
    // The title alone is not enough, since the text could still be missing: some window below the
    // report must hold the heading for channel 1. As the condition needs a report to be present,
    // the account it returns can be dereferenced through report without another test.
    ui = program.waitFor(
        [&](const Ui& now) {
            const JsonValue* top = report(now);
            for (const Found& f : now.windows())
                if (top && f.top == top &&
                    textOf(*f.window, "text").find("Telemetry information for CAN channel 1") !=
                        std::string::npos)
                    return true;
            return false;
        },
        seconds(30));
    ASSERT_TRUE(ui) << "Show Info opened no report of channel 1\n" << program.lastSeen();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    screenshot("telecan-3-report");
    {
        const std::optional<Found> close = ui->findIn(*report(*ui), "Button", "Close");
        ASSERT_TRUE(close) << ui->seen();
        ASSERT_TRUE(clickOn(*close, "the report's Close"));
    }
    ASSERT_TRUE(program.waitFor([&](const Ui& now) { return !report(now); }, seconds(30)))
        << "Close left the report open\n"
        << program.lastSeen();

    // ---- 4. Hex IDs off, then Close ----
    ui = program.ask();
    ASSERT_TRUE(ui);
    {
        const std::optional<Found> hex =
            ui->findIn(*ui->topOfType(kCanSetup), "CheckBox", "Hex IDs");
        ASSERT_TRUE(hex) << ui->seen();
        ASSERT_TRUE(clickOn(*hex, "Hex IDs"));
    }
    // 257 is 0x101, the identifier typed in step 2, so this checks the change of notation and that
    // the value itself is unchanged.
    ui = program.waitFor([](const Ui& now) { return canIdShown(now) == "257"; }, seconds(30));
    EXPECT_TRUE(ui) << "the CAN ID did not turn decimal\n" << program.lastSeen();
    screenshot("telecan-4-decimal");
    ui = program.ask();
    ASSERT_TRUE(ui);
    std::optional<Found> close = ui->findIn(*ui->topOfType(kCanSetup), "Button", "Close");
    ASSERT_TRUE(close) << ui->seen();
    ASSERT_TRUE(clickOn(*close, "the CAN setup's Close"));
    ASSERT_TRUE(
        program.waitFor([](const Ui& now) { return !now.topOfType(kCanSetup); }, seconds(30)))
        << "Close left the setup open\n"
        << program.lastSeen();
    // ---- 5. The same view on the work page, the identifier as left ----
    ASSERT_TRUE(chooseMenu({"View", "Other", "Add CAN Telemetry..."}));
    // The label is looked up below the main window this time. The setup window is already closed,
    // so the problem line here comes from the view on the page and shows that the duplicate
    // outlived the window in which it was made.
    ui = program.waitFor(
        [](const Ui& now) {
            const JsonValue* main = now.mainFrame();
            return main && now.findIn(*main, "CanTelemetrySetupView", "") &&
                   now.findIn(*main, "PropertyGrid", "") &&
                   labelShown(now, "AppMainFrame", "Message 1 uses the same CAN ID as Message 2.");
        },
        seconds(60));
    EXPECT_TRUE(ui) << "Add CAN Telemetry... put no setup view with its problem on the page\n"
                    << program.lastSeen();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    screenshot("telecan-5-work-page");
}

TEST_F(TelemetryWindowsWalkTest, theReceiveSetupShowsTheWordsAndTakesATypedIdentifier)
{
    std::optional<Ui> ui = connect("telerx-");
    ASSERT_TRUE(ui);

    // ---- 1. The setup window with the words the unit sends ----
    ASSERT_TRUE(chooseMenu({"Telemetry", "CAN Rx Setup..."}));
    ui = program.waitFor(
        [&](const Ui& now) {
            const JsonValue* top = now.topOfType(kRxSetup);
            // The fields are gathered before top is tested, which is harmless because a null top
            // is accepted. The test on the next line must stay ahead of the dereference of top.
            const std::vector<Found> edits = rxIdEdits(now, top);
            if (!top || edits.size() != 2)
                return false;
            // Four words: three spaces between their digits.
            const std::string words = rxWords(now, *top);
            // Three spaces mean four words, and the length above 3 rules out a text made of the
            // spaces alone. The words themselves are not compared, only that they have arrived.
            return textOf(*edits[0].window, "value") == "0x200" &&
                   textOf(*edits[1].window, "value") == "0x201" &&
                   std::count(words.begin(), words.end(), ' ') == 3 && words.size() > 3;
        },
        seconds(60));
    ASSERT_TRUE(ui) << "CAN Rx Setup... showed no rows with identifiers and received words\n"
                    << program.lastSeen();
    focusWindow(*ui->topOfType(kRxSetup));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    screenshot("telerx-1-setup");

    // ---- 2. An identifier typed into the first row ----
    {
        ui = program.ask();
        ASSERT_TRUE(ui);
        const JsonValue& top = *ui->topOfType(kRxSetup);
        const std::vector<Found> edits = rxIdEdits(*ui, &top);
        ASSERT_EQ(edits.size(), 2u) << ui->seen();
        const Rect box = rectOf(*edits[0].window);
        const Window window = program.windowAt(rectOf(top), textOf(top, "title"));
        // The first click may only activate the tool window (which gives
        // the focus to its first control): a click until the field has it.
        bool focused = false;
        // Up to three clicks are made, each followed by at most 5 seconds of waiting for the field
        // to report the focus, and the loop ends as soon as it does. Typing without this
        // confirmation could send the keys to another control of the window.
        for (int click = 0; click < 3 && !focused; ++click) {
            ASSERT_TRUE(clickAt(box.x + 6, box.centreY(), window, "the first row's CAN ID"));
            focused = bool(program.waitFor(
                [](const Ui& now) {
                    const std::vector<Found> shown = rxIdEdits(now, now.topOfType(kRxSetup));
                    return !shown.empty() && flagOf(*shown[0].window, "focus");
                },
                seconds(5)));
        }
        ASSERT_TRUE(focused) << "the first row's CAN ID never took the focus\n"
                             << program.lastSeen();
    }
    ASSERT_TRUE(program.input().key("ctrl+a"));
    // The identifier is typed without a prefix and in lower case, while the row is expected to
    // show "0x2A0". The wait below therefore also checks that the field takes bare digits as
    // hexadecimal and rewrites them in its own form.
    ASSERT_TRUE(program.input().type("2a0"));
    ASSERT_TRUE(program.input().key("Return"));
    // "can1 rxid01" holds the identifier in bits 15..5.
    ui = program.waitFor(
        [](const Ui& now) {
            const JsonValue* top = now.topOfType(kRxSetup);
            const std::vector<Found> edits = rxIdEdits(now, top);
            // Worked through: 0x2A0 shifted left by 5 is 0x5400, and the expected bytes 0x00, 0x54
            // put the low byte first. The starting identifier 0x200 would give 0x4000, so the old
            // value cannot satisfy the check.
            return now.ecuBytes(0x4480, 2) == std::vector<std::uint8_t>{0x00, 0x54} &&
                   !edits.empty() && textOf(*edits[0].window, "value") == "0x2A0";
        },
        seconds(60));
    EXPECT_TRUE(ui) << "the typed identifier did not reach the unit\n" << program.lastSeen();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    screenshot("telerx-2-typed");
    ui = program.ask();
    ASSERT_TRUE(ui);
    {
        std::optional<Found> close = ui->findIn(*ui->topOfType(kRxSetup), "Button", "Close");
        ASSERT_TRUE(close) << ui->seen();
        ASSERT_TRUE(clickOn(*close, "the receive setup's Close"));
    }
    ASSERT_TRUE(
        program.waitFor([](const Ui& now) { return !now.topOfType(kRxSetup); }, seconds(30)))
        << "Close left the setup open\n"
        << program.lastSeen();

    // ---- 3. The same view on the work page ----
    ASSERT_TRUE(chooseMenu({"View", "Other", "Add CAN Rx..."}));
    ui = program.waitFor(
        [](const Ui& now) {
            const JsonValue* main = now.mainFrame();
            // With no main window the fields of all windows would be collected, but the test of
            // main comes first in the result and ends it there. The value must be the 0x2A0 typed
            // in the closed window, not the 0x200 the row began with.
            const std::vector<Found> edits = rxIdEdits(now, main);
            return main && now.findIn(*main, "CANRxSetupView", "") && edits.size() == 2 &&
                   textOf(*edits[0].window, "value") == "0x2A0";
        },
        seconds(60));
    ASSERT_TRUE(ui) << "Add CAN Rx... put no receive view on the page\n" << program.lastSeen();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    screenshot("telerx-3-work-page");
    // The view and both of its rows must be found below the main window. The same condition is
    // used in both directions: its negation shows that the other page is in front, and the
    // condition itself that the view is back.
    const auto onPage = [](const Ui& now) {
        const JsonValue* main = now.mainFrame();
        return main && now.findIn(*main, "CANRxSetupView", "") && rxIdEdits(now, main).size() == 2;
    };
    ASSERT_TRUE(clickPageTab(*ui, "PC Logging"));
    // The view has to be seen to disappear before the first page is chosen again. Otherwise the
    // last wait could be met by an account taken before the pages changed, and the return would
    // not be tested at all.
    ASSERT_TRUE(program.waitFor([&](const Ui& now) { return !onPage(now); }, seconds(30)))
        << "the other page still shows the receive view\n"
        << program.lastSeen();
    ui = program.ask();
    ASSERT_TRUE(ui);
    ASSERT_TRUE(clickPageTab(*ui, "Fuel"));
    ui = program.waitFor(onPage, seconds(30));
    EXPECT_TRUE(ui) << "the receive view did not come back with its page\n" << program.lastSeen();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    screenshot("telerx-4-page-again");
}

// The walk with a base-station receiver installed beside the demo: its
// definition has one CANDATA buffer.
class RadioExportWalkTest : public TelemetryWindowsWalkTest
{
protected:
    void prepareSettings(korr::UserSettings&) override
    {
        // The store is found by walking the program's home for a folder named "VDF", so its exact
        // location is not fixed here. The walk does not stop at the first hit: if there were
        // several, the last one visited would be used. An error during the walk ends it through
        // the error code, without an exception.
        fs::path store;
        std::error_code error;
        for (auto it = fs::recursive_directory_iterator(program.home(), error);
             !error && it != fs::recursive_directory_iterator(); it.increment(error))
            if (it->is_directory() && it->path().filename() == "VDF")
                store = it->path();
        // A fatal check leaves only this method. It keeps the installation below from running with
        // an empty store path and marks the test as failed.
        ASSERT_FALSE(store.empty()) << "no store of definitions under " << program.home();
        // The receiver is built in memory, saved as a file and then installed from that file,
        // because installation takes a path. The name "BASE" and the version "1.00" set here are
        // the texts the picker is later searched for, so change them together.
        vellora::Vdf receiver;
        receiver.setName(korr::String("BASE"));
        receiver.setIdentity(
            vellora::EcuIdentity::legacy(korr::String("BASE"), korr::String("1.00")));
        receiver.setVersion(korr::String("1.00"));
        vellora::Region* region = receiver.createRegion();
        region->setName(korr::String("CAL"));
        region->setRange(0, 0x10000);
        region->setPresent(true);
        vellora::Parameter* buffer = receiver.createParameter();
        // The single buffer sits at 0x200, inside the range given to the region above.
        buffer->setName("candata1_m01w1");
        buffer->setDataType(7);
        buffer->setAddress(0x200, 2);
        const fs::path file = program.home() / "BASE-1.00.vdf";
        vellora::saveVdfFile(receiver, korr::String(file.string().c_str()), 35);
        vellora::EcuInstallHandler handler(korr::String(store.string().c_str()));
        vellora::installEcuFromPath(handler, korr::String(file.string().c_str()));
    }
    // Types `path` into the file chooser titled `title` (empty: takes what
    // it proposes), and Return.
    AssertionResult saveThroughChooser(const std::string& title, const std::string& path,
                                       const std::string& shot)
    {
        // File choosers are looked up among the native windows, apart from the program's own top
        // windows, and by their exact title. The two choosers of the export differ in title, so
        // the second call cannot mistake the first chooser for its own.
        const auto chooser = [&](const Ui& now) -> const JsonValue* {
            for (const JsonValue& native : now.nativeWindows())
                if (textOf(native, "title") == title)
                    return &native;
            return nullptr;
        };
        const std::optional<Ui> ui =
            program.waitFor([&](const Ui& now) { return chooser(now) != nullptr; }, seconds(60));
        if (!ui)
            return AssertionFailure() << "no file chooser \"" << title << "\" showed\n"
                                      << program.lastSeen();
        if (const Window window = program.windowAt(rectOf(*chooser(*ui))))
            program.focus(window);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        // With an empty path nothing is typed and the proposed name stays as it is. Otherwise
        // everything is selected first, so the path replaces the proposal. The second input is
        // attempted only if the first succeeded.
        if (!path.empty() && !(program.input().key("ctrl+a") && program.input().type(path)))
            return AssertionFailure() << "the chooser took no path";
        screenshot(shot);
        if (!program.input().key("Return"))
            return AssertionFailure() << "the chooser took no Return";
        return chooserAccepted(title);
    }
};

TEST_F(RadioExportWalkTest, theCanTelemetryIsExportedForTheReceiver)
{
    std::optional<Ui> ui = connect("radio-");
    ASSERT_TRUE(ui);
    ASSERT_TRUE(chooseMenu({"Telemetry", "CAN Telemetry Setup..."}));
    ui = program.waitFor([&](const Ui& now) { return now.topOfType(kCanSetup) != nullptr; },
                         seconds(60));
    ASSERT_TRUE(ui) << program.lastSeen();
    focusWindow(*ui->topOfType(kCanSetup));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    // ---- 1. The receiver ----
    ui = program.ask();
    ASSERT_TRUE(ui);
    {
        const JsonValue& setup = *ui->topOfType(kCanSetup);
        const JsonValue* tool = nullptr;
        for (const Found& bar :
             ui->findAll([](const JsonValue& w) { return isType(w, "AuiToolBar"); }))
            if (bar.top == &setup)
                for (const JsonValue& t : arrayOf(*bar.window, "tools"))
                    if (textOf(t, "label") == "Export Radio Telemetry...")
                        tool = &t;
        ASSERT_TRUE(tool) << "the page's tool bar has no Export Radio Telemetry...\n" << ui->seen();
        const Rect place = rectOf(*tool, "screen");
        ASSERT_TRUE(clickAt(place.centreX(), place.centreY(),
                            program.windowAt(rectOf(setup), textOf(setup, "title")),
                            "the Export Radio Telemetry tool"));
    }
    constexpr const char* kPicker = "InstalledEcuPickerDlg";
    ui = waitForWindow(kPicker, seconds(60));
    ASSERT_TRUE(ui) << "the export showed no receiver picker\n" << program.lastSeen();
    EXPECT_EQ(textOf(*ui->topOfType(kPicker), "title"),
              "Pick Base Station Receiver ECU Definition");
    focusWindow(*ui->topOfType(kPicker));
    {
        // The receiver's name, then its installed version's row.
        const auto cellOf = [](const Ui& now, const std::function<bool(const std::string&)>& reads)
            -> std::optional<std::pair<Rect, Rect>> {
            // Any window of the picker that has "cells" is searched, whatever its type, because
            // the name and the version need not be in the same grid. Cells with an empty rectangle
            // are skipped, as they offer nothing to click. The rectangles are returned by value
            // and so stay valid when ui is replaced.
            const JsonValue* top = now.topOfType(kPicker);
            if (!top)
                return std::nullopt;
            for (const Found& grid :
                 now.findAll([](const JsonValue& w) { return memberOf(w, "cells"); }))
                if (grid.top == top)
                    for (const JsonValue& cell : arrayOf(*grid.window, "cells"))
                        if (reads(textOf(cell, "text")) && !rectOf(cell).empty())
                            return std::pair{rectOf(cell), rectOf(*top)};
            return std::nullopt;
        };
        // The name must match in full, while the version only has to occur in the cell's text,
        // which leaves room for other words beside it. Both are held as std::function so that they
        // share one type and can be looped over by pointer; two lambdas would have different
        // types.
        const std::function<bool(const std::string&)> name = [](const std::string& t) {
            return t == "BASE";
        };
        const std::function<bool(const std::string&)> version = [](const std::string& t) {
            return t.find("1.00") != std::string::npos;
        };
        // The order matters: the name is clicked first, and only then is the version waited for,
        // so its row may appear as a result of the first click. Each round takes the cell's
        // position from the account that its own wait returned.
        for (const auto* reads : {&name, &version}) {
            ui = program.waitFor([&](const Ui& now) { return cellOf(now, *reads).has_value(); },
                                 seconds(30));
            ASSERT_TRUE(ui) << "the picker lists no BASE 1.00\n" << program.lastSeen();
            const auto [cell, top] = *cellOf(*ui, *reads);
            ASSERT_TRUE(clickAt(cell.centreX(), cell.centreY(),
                                program.windowAt(top, textOf(*ui->topOfType(kPicker), "title")),
                                "the receiver's row"));
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    screenshot("radio-1-receiver");
    {
        ui = program.ask();
        ASSERT_TRUE(ui);
        const std::optional<Found> ok = ui->findIn(*ui->topOfType(kPicker), "Button", "Ok");
        ASSERT_TRUE(ok) << ui->seen();
        ASSERT_TRUE(clickOn(*ok, "the picker's Ok"));
    }

    // ---- 2. The two files ----
    const fs::path folder = program.home() / "radio";
    // The folder must exist before the path is typed, since the chooser is given a file inside it.
    fs::create_directories(folder);
    const fs::path definition = folder / "DEMO16-radio.vdf";
    // This path is never typed. It is what the second chooser is expected to propose from the
    // first file's name: DEMO16-radio.vdf gives DEMO16-radio.aspectx in the same folder. The check
    // for the file after the report is therefore also the check of that proposal.
    const fs::path aspect = folder / "DEMO16-radio.aspectx";
    ASSERT_TRUE(
        saveThroughChooser("Save ECU Definition File", definition.string(), "radio-2-definition"));
    ASSERT_TRUE(saveThroughChooser("Save Aspect File", std::string(), "radio-3-aspect"));

    // ---- 3. The report ----
    constexpr const char* kReport = "RadioTelExportedDialog";
    // The report is awaited before the files are looked for, so that the checks do not run while
    // the export is still writing. A missing file is recorded without ending the test, and the
    // report is still closed.
    ui = waitForWindow(kReport, seconds(60));
    ASSERT_TRUE(ui) << "no report of the exported files\n" << program.lastSeen();
    EXPECT_TRUE(fs::exists(definition)) << definition;
    EXPECT_TRUE(fs::exists(aspect)) << aspect;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    screenshot("radio-4-report");
    {
        const std::optional<Found> ok = ui->findIn(*ui->topOfType(kReport), "Button", "Ok");
        ASSERT_TRUE(ok) << ui->seen();
        ASSERT_TRUE(clickOn(*ok, "the report's Ok"));
    }
    EXPECT_TRUE(
        program.waitFor([&](const Ui& now) { return !now.topOfType(kReport); }, seconds(30)))
        << "Ok left the report open\n"
        << program.lastSeen();
}

} // namespace
} // namespace userwalk
