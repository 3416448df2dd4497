// The simulator's raw log creation: the snapshot taken at the call, the task
// that builds from it alone, and the result handed to the main thread.
#include "app/simulator/EcuSimulation.h"

#include "core/foundation/base/Exception.h"
#include "core/runtime/threads/MessageDelegate.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/ICalibration.h"
#include "ecu/objects/Option.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace sim_createlog_test {

using txcore::CreateRawLogResult;

constexpr std::uint32_t kLevelAddress = 0x4010;

// One calibration region with a 16-bit option "level" in it.
std::unique_ptr<vellora::Vdf> loggingDefinition()
{
    auto vdf = std::make_unique<vellora::Vdf>();
    vdf->setName("SIMLOG");
    vdf->setIdentity(vellora::EcuIdentity::legacy("SIMLOG", "1.00"));
    vellora::Region* region = vdf->createRegion();
    region->setName("CAL");
    region->setRange(0x4000, 0x100);
    vellora::Option* level = vdf->createOption();
    level->setName("level");
    level->setDataType(7);
    level->setAddress(kLevelAddress, 2);
    vdf->finishLoading();
    return vdf;
}

void writeLevel(EcuSimulation& sim, std::uint16_t value)
{
    const std::uint8_t bytes[2] = {std::uint8_t(value), std::uint8_t(value >> 8)};
    sim.writeMemory(kLevelAddress, 0, bytes, 2);
}

// Builders that wait, per duration, until the test opens their gate; each
// records what it saw of its snapshot. Gates are waited for at most a
// minute, so a broken test fails instead of hanging.
struct GatedBuilder
{
    struct Seen
    {
        std::uint64_t level = 0;
        bool ownDefinition = false;
        bool ownCalibration = false;
        std::thread::id thread;
        // The gate was opened (not given up on after a minute).
        bool gateOpened = true;
    };

    std::mutex mutex;
    std::map<std::uint32_t, std::shared_future<void>> gates;
    std::map<std::uint32_t, std::promise<void>> openers;
    std::map<std::uint32_t, Seen> seen;
    const vellora::Vdf* live = nullptr;
    const vellora::ICalibration* liveMemory = nullptr;

    void addGate(std::uint32_t duration)
    {
        std::lock_guard guard(mutex);
        gates[duration] = openers[duration].get_future().share();
    }
    void open(std::uint32_t duration)
    {
        std::lock_guard guard(mutex);
        openers[duration].set_value();
    }

    EcuSimulation::LogBuilder builder()
    {
        return [this](vellora::ICalibration& snapshot, std::uint32_t duration) {
            std::shared_future<void> gate;
            {
                std::lock_guard guard(mutex);
                gate = gates[duration];
            }
            Seen s;
            if (gate.valid())
                s.gateOpened =
                    gate.wait_for(std::chrono::minutes(1)) == std::future_status::ready;
            vellora::Vdf* vdf = snapshot.vdf();
            s.ownDefinition = vdf && vdf != live;
            s.ownCalibration = &snapshot != liveMemory && vdf && vdf->calibration() == &snapshot;
            if (vdf)
                if (vellora::Option* level = vdf->findOption("level"))
                    s.level = level->getRaw(0, nullptr, &snapshot).payload();
            s.thread = std::this_thread::get_id();
            {
                std::lock_guard guard(mutex);
                seen[duration] = s;
            }
            CreateRawLogResult result;
            result.success = true;
            result.rawLogPath = korr::String(std::to_string(duration));
            return result;
        };
    }
};

// The results in the order their callbacks ran, with the callbacks' threads.
struct Results
{
    std::vector<CreateRawLogResult> results;
    std::vector<std::thread::id> threads;

    CreateRawLogRequest request(std::uint32_t duration)
    {
        CreateRawLogRequest r;
        r.duration = duration;
        r.callback = [this](const CreateRawLogResult& result) {
            results.push_back(result);
            threads.push_back(std::this_thread::get_id());
        };
        return r;
    }
    bool waitFor(std::size_t count)
    {
        return korr::testing::pumpUntil([&] { return results.size() >= count; },
                                        std::chrono::seconds(60));
    }
};

std::size_t pendingDelegates()
{
    return korr::MessageDelegateServer::instance().pendingCount();
}

} // namespace sim_createlog_test

using namespace sim_createlog_test;

TEST(EcuSimulationCreateLog, BuildsFromTheSnapshotOfTheCallOnAWorker)
{
    auto vdf = loggingDefinition();
    EcuSimulation sim(EcuSimulation::Mode::Serial);
    sim.setup("COM", vdf.get());
    writeLevel(sim, 0x1234);

    GatedBuilder gated;
    gated.live = vdf.get();
    gated.liveMemory = sim.memory();
    gated.addGate(7);
    sim.setLogBuilder(gated.builder());
    Results results;
    sim.createLog(results.request(7));
    // createLog has returned while the build waits; memory changed now is not
    // in this log.
    writeLevel(sim, 0x5678);
    gated.open(7);
    ASSERT_TRUE(results.waitFor(1));

    const GatedBuilder::Seen& seen = gated.seen[7];
    EXPECT_TRUE(seen.gateOpened) << "createLog waited for its task";
    EXPECT_EQ(seen.level, 0x1234u);
    EXPECT_TRUE(seen.ownDefinition);
    EXPECT_TRUE(seen.ownCalibration);
    EXPECT_NE(seen.thread, std::this_thread::get_id());
    ASSERT_EQ(results.results.size(), 1u);
    EXPECT_TRUE(results.results[0].success);
    EXPECT_EQ(results.results[0].rawLogPath, korr::String("7"));
    EXPECT_EQ(results.threads[0], std::this_thread::get_id());

    // The next request sees the memory as it is then.
    sim.createLog(results.request(8));
    ASSERT_TRUE(results.waitFor(2));
    EXPECT_EQ(gated.seen[8].level, 0x5678u);
    korr::testing::pumpEvents();
    EXPECT_EQ(results.results.size(), 2u) << "one callback a request";
    EXPECT_EQ(sim.pendingLogTasks(), 0u);
}

TEST(EcuSimulationCreateLog, CallbacksRunInTheOrderTheTasksFinish)
{
    auto vdf = loggingDefinition();
    EcuSimulation sim(EcuSimulation::Mode::Serial);
    sim.setup("COM", vdf.get());
    GatedBuilder gated;
    gated.addGate(1);
    gated.addGate(2);
    sim.setLogBuilder(gated.builder());
    Results results;
    const std::size_t before = pendingDelegates();
    sim.createLog(results.request(1));
    sim.createLog(results.request(2));
    EXPECT_EQ(sim.pendingLogTasks(), 2u);

    // The second finishes first: its result is posted before the first's.
    gated.open(2);
    while (pendingDelegates() < before + 1)
        std::this_thread::yield();
    gated.open(1);
    while (pendingDelegates() < before + 2)
        std::this_thread::yield();
    ASSERT_TRUE(results.waitFor(2));
    ASSERT_EQ(results.results.size(), 2u);
    EXPECT_EQ(results.results[0].rawLogPath, korr::String("2"));
    EXPECT_EQ(results.results[1].rawLogPath, korr::String("1"));
}

TEST(EcuSimulationCreateLog, FailuresAreTheResultsErrorText)
{
    const struct
    {
        const char* what;
        std::function<void()> fail;
        const char* error;
    } cases[] = {
        {"temporary name",
         [] { throw korr::Exception(korr::String("Failed to generate temporary file name")); },
         "Failed to generate temporary file name"},
        {"standard exception", [] { throw std::runtime_error("disk full"); }, "disk full"},
        {"anything else", [] { throw 42; }, "Unknown exception"},
    };
    auto vdf = loggingDefinition();
    EcuSimulation sim(EcuSimulation::Mode::Serial);
    sim.setup("COM", vdf.get());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim.setLogBuilder([&c](vellora::ICalibration&, std::uint32_t) -> CreateRawLogResult {
            c.fail();
            return {};
        });
        Results results;
        sim.createLog(results.request(20000));
        ASSERT_TRUE(results.waitFor(1));
        EXPECT_FALSE(results.results[0].success);
        EXPECT_EQ(results.results[0].error, korr::String(c.error));
        EXPECT_TRUE(results.results[0].rawLogPath.empty());
    }

    // A throwing build without a callback ends quietly.
    sim.createLog(CreateRawLogRequest{});
    while (sim.pendingLogTasks() != 0)
        std::this_thread::yield();
    korr::testing::pumpEvents();
}

TEST(EcuSimulationCreateLog, WithoutADefinitionThereIsNoInternalLogging)
{
    EcuSimulation sim(EcuSimulation::Mode::Serial);
    bool built = false;
    sim.setLogBuilder([&](vellora::ICalibration&, std::uint32_t) {
        built = true;
        return CreateRawLogResult{};
    });
    Results results;
    sim.createLog(results.request(20000));
    ASSERT_TRUE(results.waitFor(1));
    EXPECT_FALSE(built);
    EXPECT_FALSE(results.results[0].success);
    EXPECT_EQ(results.results[0].error, korr::String("ECU does not support internal logging"));

    // The writer itself (no builder set) on a definition without log codes.
    auto vdf = loggingDefinition();
    EcuSimulation plain(EcuSimulation::Mode::Serial);
    plain.setup("COM", vdf.get());
    plain.createLog(results.request(20000));
    ASSERT_TRUE(results.waitFor(2));
    EXPECT_FALSE(results.results[1].success);
    EXPECT_EQ(results.results[1].error, korr::String("ECU does not support internal logging"));
}
