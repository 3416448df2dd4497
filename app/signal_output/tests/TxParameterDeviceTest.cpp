/*
 * Runs a TxParameterDevice against a pinned tick and a calibration in memory, and reads back the
 * byte it writes. play sets the target, waveform, rate and frequency; valueAt then moves the tick
 * and triggers one write by hand, so no test waits for real time.
 */
#include "app/signal_output/TxParameterDevice.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"
#include "platform/clock/Clock.h"

#include <gtest/gtest.h>

namespace txcore {
namespace {

constexpr std::uint32_t kAddress = 0x40;

class TxParameterDeviceTest : public ::testing::Test
{
protected:
    TxParameterDeviceTest()
    {
        vdf.attachCalibration(&cal);
        target = vdf.createParameter();
        target->setName("Idle Target");
        target->setDataType(11);
        target->setScale(vellora::Var::ofDouble(1.0));
        target->setAddress(kAddress, 1);
        // The byte starts at 0xEE, a value no test waveform holds, so an untouched byte can be
        // told from a written 0.
        cal.poke(kAddress, {0xEE});
        tick.set(5000);
    }
    // The tick at `ms` after the start, then the byte it wrote.
    int valueAt(std::uint32_t ms)
    {
        tick.set(5000 + ms);
        device.tick();
        return cal.peek(kAddress, 1).at(0);
    }
    void play(std::vector<float> cells, double hertz)
    {
        device.setTarget(target, [this] { return &cal; });
        device.setWaveform(GeneratorWaveform{false, std::move(cells)});
        device.start(100);
        device.setFrequency(hertz);
    }

    // The order of these members matters: cal takes the address of vdf, and device comes last so
    // that it is destroyed first, while the memory its callback returns still exists.
    korr::platform::PinnedTick tick;
    vellora::Vdf vdf;
    vellora::test::MemoryCalibration cal{0, 0x100, &vdf};
    vellora::Parameter* target = nullptr;
    TxParameterDevice device;
};

// At 1 Hz a period is 1000 ms and each of the two cells lasts 500 ms. 2250 ms lies 250 ms into the
// third period, so cell 0 is due again.
TEST_F(TxParameterDeviceTest, TwoCellsAtOneHertzHoldEachForHalfASecond)
{
    play({0, 1}, 1.0);
    const std::vector<std::pair<std::uint32_t, int>> expected = {
        {0, 0}, {10, 0}, {490, 0}, {500, 1}, {990, 1}, {1000, 0}, {1500, 1}, {2250, 0}};
    for (const auto& [ms, value] : expected)
        EXPECT_EQ(valueAt(ms), value) << ms << " ms";
}

TEST_F(TxParameterDeviceTest, ThePhaseRunsOnWithoutAJumpPastTheReanchoring)
{
    play({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 1.0);
    // Steps of 50 ms from 99,025 stay 25 ms away from the cell edges, so rounding cannot tip a
    // sample into its neighbour. At 99,375 ms the phase is 0.375, which is cell 3.
    for (std::uint32_t ms = 99'025; ms <= 102'000; ms += 50)
        EXPECT_EQ(valueAt(ms), int(ms % 1000 / 100)) << ms << " ms";
    // A new frequency continues from the phase reached.
    tick.set(5000 + 102'250);
    device.setFrequency(2.0);
    // The phase is 0.25 at the change. At 2 Hz, 50 ms add 0.1 and reach 0.35, cell 3; 250 ms add
    // 0.5 and reach 0.75, cell 7.
    EXPECT_EQ(valueAt(102'250), 2);
    EXPECT_EQ(valueAt(102'300), 3);
    EXPECT_EQ(valueAt(102'500), 7);
}

TEST_F(TxParameterDeviceTest, WritesNothingWithoutATargetOrAWaveform)
{
    // First a waveform without a target, then a second device with a target but no waveform.
    device.setWaveform(GeneratorWaveform{false, {3}});
    EXPECT_EQ(valueAt(100), 0xEE);
    TxParameterDevice other;
    other.setTarget(target, [this] { return &cal; });
    other.tick();
    EXPECT_EQ(cal.peek(kAddress, 1).at(0), 0xEE);
}

TEST_F(TxParameterDeviceTest, TheRateIsHeldToOneToAThousand)
{
    const std::vector<std::pair<double, double>> rates = {
        {100, 100}, {0, 1}, {-5, 1}, {5000, 1000}, {std::nan(""), 100}};
    // start is called again while the device runs and takes the new rate each time. A rate that is
    // not a number falls back to 100 instead of to one of the limits.
    for (const auto& [asked, held] : rates) {
        device.start(asked);
        EXPECT_EQ(device.rate(), held) << asked;
        EXPECT_TRUE(device.isRunning());
    }
    EXPECT_EQ(TxParameterDevice::intervalFor(100), 10);
    EXPECT_EQ(TxParameterDevice::intervalFor(1), 1000);
    EXPECT_EQ(TxParameterDevice::intervalFor(1000), 1);
    device.stop();
    EXPECT_FALSE(device.isRunning());
}

} // namespace
} // namespace txcore
