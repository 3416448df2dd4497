// The demo's serial telemetry, with real input alone, after the connect
// through the safety warning:
//   1. Online, the frame's calibration declares serial telemetry.
//   2. Channel 1 as the simulated ECU holds it, exported to a setup file and
//      imported into a fresh calibration of the demo's definition: the same
//      slots and settings.
//   3. Layout > New Tab..., View > Other > Add Option Editor..., "Fuel Type"
//      picked and Ok; "E85" chosen in the editor's drop-down reaches the ECU;
//      "E85" chosen again writes nothing, so one Edit > Undo, chosen from the
//      menu, gives "Petrol" back.
#include "app/simulator/DemoUnit.h"
#include "app/telemetry/model/SerialTeleChannel.h"
#include "ecu/definition/Vdf.h"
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

// The demo unit's "Fuel Type": a u8 at 0x4325, 0 "Petrol", 1 "E85".
constexpr std::uint32_t kFuelType = 0x4325;

// The demo's definition over a calibration of its own: the base values, then
// the given bytes of the simulated ECU over its serial telemetry options.
struct DemoCopy
{
    explicit DemoCopy(const txcore::DemoUnitSource& s) : source(s)
    {
        vdf->attachCalibration(&cal);
        txcore::writeDemoBaseValues(source, cal);
    }
    ~DemoCopy() { vdf->attachCalibration(nullptr); }
    // The first and one past the last byte of the channel's options.
    std::pair<std::uint32_t, std::uint32_t> telemetryBytes() const
    {
        const txcore::DemoSerialTelemetrySpec& t = source.serialTelemetry.at(0);
        const std::uint32_t first =
            t.settings.empty() ? t.slots.at(0).address : t.settings.front().address;
        return {first, t.slots.back().address + t.slots.back().size()};
    }
    std::vector<std::uint64_t> slots()
    {
        korr::SerialTeleChannel channel(1, *vdf);
        std::vector<std::uint64_t> raws;
        for (unsigned i = 0; i < channel.slotCount(); ++i)
            raws.push_back(channel.slotRawValue(i).payload());
        return raws;
    }
    const txcore::DemoUnitSource& source;
    std::shared_ptr<vellora::Vdf> vdf = txcore::buildDemoDefinition(source);
    vellora::test::MemoryCalibration cal{0x4000, 0x2100, vdf.get()};
};

class SerialTelemetryWalkTest : public UserWalkFixture
{
protected:
    static int fuelType(const Ui& ui)
    {
        const std::vector<std::uint8_t> bytes = ui.ecuBytes(kFuelType, 1);
        return bytes.empty() ? -1 : bytes[0];
    }
    static bool declaresSerialTelemetry(const Ui& ui)
    {
        const JsonValue* image = memberOf(ui.root(), "image");
        return image && flagOf(*image, "serialTelemetry");
    }
    // The drop-down of the option editor that lists the fuel types.
    static std::optional<Found> fuelCombo(const Ui& ui)
    {
        return ui.find([](const JsonValue& w) {
            for (const JsonValue& item : arrayOf(w, "items"))
                if (item.isString() && item.string() == "E85")
                    return true;
            return false;
        });
    }
    static std::optional<Rect> pickerRow(const Ui& now, const std::string& text)
    {
        const JsonValue* picker = now.topOfType("VdfObjectSelectDialog");
        if (!picker)
            return std::nullopt;
        for (const Found& f : now.findAll([](const JsonValue& w) { return memberOf(w, "cells"); }))
            if (f.top == picker)
                for (const JsonValue& cell : arrayOf(*f.window, "cells"))
                    if (textOf(cell, "text") == text)
                        return rectOf(cell);
        return std::nullopt;
    }
    // Opens the drop-down and clicks its second row, "E85".
    AssertionResult chooseE85(const Ui& ui, const std::string& shot)
    {
        const Found combo = *fuelCombo(ui);
        const Rect at = rectOf(*combo.window);
        if (AssertionResult clicked = clickOn(combo, "the fuel type drop-down"); !clicked)
            return clicked;
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        screenshot(shot);
        const int x = at.x + 12;
        const int y = at.y + at.height + at.height * 4 / 3;
        return clickAt(x, y, program.topWindowAt(x, y), "\"E85\" in the list", 1, false);
    }
};

TEST_F(SerialTelemetryWalkTest, theDemosChannelRoundTripsAndAnUnchangedChoiceLeavesNoUndoStep)
{
    std::optional<Ui> ui = connect("serialtele-");
    ASSERT_TRUE(ui);

    // ---- 1. The frame's calibration declares serial telemetry ----
    ui = program.waitFor(declaresSerialTelemetry, seconds(30));
    ASSERT_TRUE(ui) << "the connected frame's calibration has no serial telemetry\n"
                    << program.lastSeen();
    screenshot("serialtele-1-online");

    // ---- 2. Channel 1 as the ECU holds it, exported and imported ----
    const txcore::DemoUnitSource source = txcore::readDemoUnitSource(
        korr::testing::readFile(korr::testing::inBuildTree(KORR_DEMO_UNIT_SOURCE)));
    ASSERT_FALSE(source.serialTelemetry.empty()) << "the demo unit has no serial telemetry";
    DemoCopy unit(source);
    const auto [first, end] = unit.telemetryBytes();
    const std::vector<std::uint8_t> held = ui->ecuBytes(first, end - first);
    ASSERT_EQ(held.size(), end - first) << "the account shows no telemetry options";
    unit.cal.poke(first, held);
    const korr::testing::TempDir dir;
    const korr::String path((dir / "demo.sts").string());
    korr::SerialTeleChannel(1, *unit.vdf).exportSetup(path);

    DemoCopy fresh(source);
    fresh.cal.poke(first, std::vector<std::uint8_t>(end - first, 0));
    ASSERT_EQ(fresh.slots(), std::vector<std::uint64_t>(unit.slots().size(), 0));
    std::vector<korr::String> missing;
    korr::SerialTeleChannel channel(1, *fresh.vdf);
    channel.importSetup(path, missing, *fresh.vdf);
    EXPECT_TRUE(missing.empty());
    EXPECT_EQ(fresh.slots(), unit.slots());
    EXPECT_EQ(channel.byteCount(), korr::SerialTeleChannel(1, *unit.vdf).byteCount());
    EXPECT_EQ(channel.baudOption()->valueText({}), korr::String("19200"));

    // ---- 3. An option editor's choice, once, and Edit > Undo ----
    ASSERT_EQ(fuelType(*ui), 0) << "the demo starts on petrol";
    ASSERT_TRUE(chooseMenu({"Layout", "New Tab..."}));
    ui = waitForWindow("NewTabDialog", seconds(60));
    ASSERT_TRUE(ui) << "New Tab... showed no dialog\n" << program.lastSeen();
    focusWindow(*ui->topOfType("NewTabDialog"));
    ASSERT_TRUE(program.input().key("ctrl+a"));
    ASSERT_TRUE(program.input().type("Telemetry"));
    {
        const std::optional<Found> ok = ui->findIn(*ui->topOfType("NewTabDialog"), "Button", "OK");
        ASSERT_TRUE(ok) << ui->seen();
        ASSERT_TRUE(clickOn(*ok, "the new tab's OK"));
    }
    ui = program.waitFor(
        [](const Ui& now) { return !now.topOfType("NewTabDialog") && !now.findType("MetaGrid2"); },
        seconds(60));
    ASSERT_TRUE(ui) << "the new tab is not shown\n" << program.lastSeen();
    ASSERT_TRUE(chooseMenu({"View", "Other", "Add Option Editor..."}));
    // The demo's options fill more than the list shows: the picker's filter
    // (which has the focus) narrows them down.
    ui = waitForWindow("VdfObjectSelectDialog", seconds(60));
    ASSERT_TRUE(ui) << "Add Option Editor... opened no picker\n" << program.lastSeen();
    focusWindow(*ui->topOfType("VdfObjectSelectDialog"));
    ASSERT_TRUE(program.input().type("Fuel Type"));
    ui = program.waitFor([&](const Ui& now) { return bool(pickerRow(now, "Fuel Type")); },
                         seconds(60));
    ASSERT_TRUE(ui) << "Add Option Editor... offered no \"Fuel Type\"\n" << program.lastSeen();
    {
        const JsonValue& picker = *ui->topOfType("VdfObjectSelectDialog");
        focusWindow(picker);
        const Rect place = *pickerRow(*ui, "Fuel Type");
        ASSERT_TRUE(clickAt(place.centreX(), place.centreY(),
                            program.windowAt(rectOf(picker), textOf(picker, "title")),
                            "the row \"Fuel Type\""));
        screenshot("serialtele-3-option-picked");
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
    ui = program.waitFor(
        [](const Ui& now) { return fuelCombo(now) && !now.topOfType("VdfObjectSelectDialog"); },
        seconds(60));
    ASSERT_TRUE(ui) << "Ok put no fuel type drop-down on the page\n" << program.lastSeen();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    screenshot("serialtele-3-option-editor");
    EXPECT_EQ(textOf(*fuelCombo(*ui)->window, "value"), "Petrol");

    for (const char* shot : {"serialtele-3-list", "serialtele-3-list-again"}) {
        ASSERT_TRUE(chooseE85(*ui, shot));
        ui = program.waitFor(
            [](const Ui& now) {
                const std::optional<Found> combo = fuelCombo(now);
                return combo && textOf(*combo->window, "value") == "E85" && fuelType(now) == 1;
            },
            seconds(30));
        ASSERT_TRUE(ui) << "choosing \"E85\" did not reach the simulated ECU (it holds "
                        << fuelType(*program.ask()) << ")\n"
                        << program.lastSeen();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        screenshot(std::string(shot) + "-e85");
    }

    ASSERT_TRUE(chooseMenu({"Edit", "Undo"}));
    ui = program.waitFor(
        [](const Ui& now) {
            const std::optional<Found> combo = fuelCombo(now);
            return fuelType(now) == 0 && combo && textOf(*combo->window, "value") == "Petrol";
        },
        seconds(30));
    ASSERT_TRUE(ui) << "one Undo did not give petrol back (the ECU holds "
                    << fuelType(*program.ask()) << "): the unchanged choice left a step\n"
                    << program.lastSeen();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    screenshot("serialtele-3-undone");
}

} // namespace
} // namespace userwalk
