// The external controllers' windows on the demo, with real input alone,
// after the connect through the safety warning:
//   1. EC&U > Live Trim Control opens the live trim window with its info
//      line over the demo's modifier "Fuel Trim"; its ">" steps the trim in
//      the simulator's memory.
//   2. Configure > Linked Controllers... opens the list of linked targets;
//      its "Close" closes it.
//   3. Configure > PotBox... opens the pot-box configuration; its OK closes
//      it.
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

// The demo's "Fuel Trim", the live trim of its "Fuel Map".
constexpr std::uint32_t kFuelTrim = 0x4326;

class ControllersWalkTest : public UserWalkFixture
{
protected:
    static std::optional<Found> inTop(const Ui& ui, std::string_view topType, std::string_view type,
                                      std::string_view label = {})
    {
        const JsonValue* top = ui.topOfType(topType);
        return top ? ui.findIn(*top, type, label) : std::nullopt;
    }
    void drawnScreenshot(const std::string& name)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        screenshot(name);
    }
    // The window of the type is gone from the screen.
    bool gone(std::string_view type)
    {
        return program
            .waitFor([&](const Ui& ui) { return ui.topOfType(type) == nullptr; }, seconds(30))
            .has_value();
    }
};

TEST_F(ControllersWalkTest, LiveTrimLinkedControllersAndPotBox)
{
    ASSERT_TRUE(connect("controllers-connect-"));

    // ---- 1. Live Trim Control ----
    ASSERT_TRUE(chooseMenu({"ECU", "Live Trim Control"}));
    std::optional<Ui> ui = waitForWindow("LiveTrimControlFrame", seconds(60));
    ASSERT_TRUE(ui) << "EC&U > Live Trim Control showed no window\n" << program.lastSeen();
    EXPECT_TRUE(ui->shows("Trim values are not permanently stored until applied to their base map"))
        << program.lastSeen();
    ASSERT_TRUE(ui->findType("VirtualPotBoxChannel")) << program.lastSeen();
    EXPECT_TRUE(ui->shows("Fuel Trim")) << program.lastSeen();
    // ">" steps the trim by one raw step in the simulator's memory.
    const std::vector<std::uint8_t> before = ui->ecuBytes(kFuelTrim, 2);
    ASSERT_EQ(before.size(), 2u) << "the account holds no \"Fuel Trim\"";
    const std::optional<Found> up = inTop(*ui, "LiveTrimControlFrame", "wxButton", ">");
    ASSERT_TRUE(up) << program.lastSeen();
    ASSERT_TRUE(clickOn(*up, "the trim's \">\""));
    ui = program.waitFor(
        [&](const Ui& now) {
            const std::vector<std::uint8_t> bytes = now.ecuBytes(kFuelTrim, 2);
            return bytes.size() == 2 && bytes != before;
        },
        seconds(30));
    ASSERT_TRUE(ui) << "\">\" left the trim in the simulator's memory\n" << program.lastSeen();
    const std::vector<std::uint8_t> after = ui->ecuBytes(kFuelTrim, 2);
    EXPECT_EQ(std::int16_t(after[0] | after[1] << 8), std::int16_t(before[0] | before[1] << 8) + 1);
    drawnScreenshot("controllers-1-live-trim");

    // ---- 2. Linked Controllers ----
    ASSERT_TRUE(chooseMenu({"Configure", "Linked Controllers..."}));
    ui = waitForWindow("LinkedControllersDialog", seconds(60));
    ASSERT_TRUE(ui) << "Configure > Linked Controllers... showed no window\n" << program.lastSeen();
    focusWindow(*ui->topOfType("LinkedControllersDialog"));
    drawnScreenshot("controllers-2-linked");
    const std::optional<Found> close = inTop(*ui, "LinkedControllersDialog", "wxButton", "Close");
    ASSERT_TRUE(close) << program.lastSeen();
    ASSERT_TRUE(clickOn(*close, "Close"));
    EXPECT_TRUE(gone("LinkedControllersDialog")) << program.lastSeen();

    // ---- 3. Potbox Configuration ----
    ASSERT_TRUE(chooseMenu({"Configure", "PotBox..."}));
    ui = waitForWindow("PotBoxConfigDialog", seconds(60));
    ASSERT_TRUE(ui) << "Configure > PotBox... showed no window\n" << program.lastSeen();
    focusWindow(*ui->topOfType("PotBoxConfigDialog"));
    drawnScreenshot("controllers-3-potbox");
    const std::optional<Found> ok = inTop(*ui, "PotBoxConfigDialog", "wxButton", "OK");
    ASSERT_TRUE(ok) << program.lastSeen();
    ASSERT_TRUE(clickOn(*ok, "OK"));
    EXPECT_TRUE(gone("PotBoxConfigDialog")) << program.lastSeen();
}

} // namespace
} // namespace userwalk
