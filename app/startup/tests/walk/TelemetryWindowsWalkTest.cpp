// The Telemetry menu's windows on the connected demo, with real input alone:
//   1. Telemetry > Serial Telemetry Setup... opens the setup with one tab
//      for the demo's channel 1 and its slots in the grid.
//   2. The last slot's channel cell, clicked and typed into, takes "engine
//      speed": the slot's option in the simulated ECU then names the
//      parameter "Engine Speed", and the cell shows the name as the
//      definition spells it.
//   3. "Close" closes the window.
#include "app/simulator/DemoUnit.h"
#include "app/telemetry/model/SerialTeleChannel.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "app/startup/tests/walk/UserWalkFixture.h"

namespace userwalk {
namespace {

constexpr const char* kSetup = "SerialTelemetrySetupDialog";

class TelemetryWindowsWalkTest : public UserWalkFixture
{
protected:
    // The setup's stream grid.
    static std::optional<Found> streamGrid(const Ui& ui)
    {
        const JsonValue* setup = ui.topOfType(kSetup);
        if (!setup)
            return std::nullopt;
        return ui.findIn(*setup, "StreamGridSerial", "");
    }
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
        if (&outer == &inner)
            return true;
        for (const JsonValue& child : arrayOf(outer, "children"))
            if (contains(child, inner))
                return true;
        return false;
    }
    static int gridRows(const Ui& ui)
    {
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

    const txcore::DemoUnitSource source = txcore::readDemoUnitSource(
        korr::testing::readFile(korr::testing::inBuildTree(KORR_DEMO_UNIT_SOURCE)));
    ASSERT_FALSE(source.serialTelemetry.empty()) << "the demo unit has no serial telemetry";

    // ---- 1. The setup window ----
    ASSERT_TRUE(chooseMenu({"Telemetry", "Serial Telemetry Setup..."}));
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
    const JsonValue* cell = gridCell(*ui, row, 1);
    ASSERT_TRUE(cell) << ui->seen();
    const Rect place = rectOf(*cell);
    const JsonValue& setup = *ui->topOfType(kSetup);
    ASSERT_TRUE(clickAt(place.centreX(), place.centreY(),
                        program.windowAt(rectOf(setup), textOf(setup, "title")),
                        "the last slot's channel cell"));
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
    ASSERT_TRUE(program.input().key("ctrl+a"));
    ASSERT_TRUE(program.input().type("engine speed"));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    screenshot("telewin-2-typed");
    ASSERT_TRUE(program.input().key("Return"));

    // The slot's option in the ECU names the parameter: its bytes, read from
    // the simulated ECU into a copy of the demo's definition.
    std::shared_ptr<vellora::Vdf> vdf = txcore::buildDemoDefinition(source);
    vellora::test::MemoryCalibration copy{0x4000, 0x2100, vdf.get()};
    vdf->attachCalibration(&copy);
    txcore::writeDemoBaseValues(source, copy);
    const korr::SerialTeleChannel channel(1, *vdf);
    vellora::Option* option = channel.slotObject(unsigned(row));
    ASSERT_TRUE(option) << "the demo's channel has no slot " << row + 1;
    const vellora::EcuDataRef memory = option->address();
    const auto names = [&](const Ui& now) {
        const std::vector<std::uint8_t> bytes = now.ecuBytes(memory.address, memory.size);
        if (bytes.size() != memory.size)
            return std::string();
        copy.poke(memory.address, bytes);
        vellora::EcuObject* object = channel.referencedObject(unsigned(row));
        return object ? object->name().toStdString() : std::string();
    };
    ui = program.waitFor(
        [&](const Ui& now) {
            const JsonValue* c = gridCell(now, row, 1);
            return names(now) == "Engine Speed" && c && textOf(*c, "text") == "Engine Speed";
        },
        seconds(60));
    EXPECT_TRUE(ui) << "the typed name did not reach the simulated ECU (its slot names \""
                    << names(*program.ask()) << "\")\n"
                    << program.lastSeen();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    screenshot("telewin-2-engine-speed");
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

} // namespace
} // namespace userwalk
