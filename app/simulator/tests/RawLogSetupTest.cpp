// The simulated internal log as the analysis side opens it: the raw log the
// simulator writes from its definition's internal-logging setup, processed
// into a store with or without the calibration copy, opened as an STF log
// with the logger setup content installed as start-up installs it. The log
// hands out its logger setup; as an ECU logger log (type 32) it builds that
// setup from the calibration it carries, and has none without one.
#include "app/simulator/EcuSimCal.h"
#include "app/simulator/RawLogWriter.h"
#include "app/simulator/testsupport/SimHostFixture.h"

#include "analysis/logdata/LogDataSourceStf.h"
#include "analysis/logger/LogProcessor.h"
#include "analysis/logger/setup/LoggerSetupContentBuilder.h"
#include "analysis/logs/LoggerSetupStu.h"
#include "analysis/logs/StfFile.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/definition/Region.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace rawlogsetuptest {

using namespace simtest;
using namespace vellora;

constexpr std::uint32_t kLogCodeItems = 0x7000;
constexpr std::uint32_t kRateItem = 0x7800;
constexpr std::uint32_t kObjects = 0x0100;
constexpr std::uint32_t kSlots = 9;

std::uint16_t logCodeOf(std::uint32_t slot)
{
    return std::uint16_t(kObjects + 4 * slot);
}

// The content start-up installs, which also notes the calibration a new
// ECU logger setup is built from and the first log code read through it.
class NotingContent : public lumo::LoggerSetupContent
{
public:
    void fill(lumo::LoggerSetupStu& setup, std::uint16_t type) override
    {
        if (type == lumo::setuptype::EcuLogger) {
            ++ecuBuilds;
            attached = setup.ecuCalibration();
            if (attached && attached->vdf())
                if (Option* code = attached->vdf()->findOption("log code 1"))
                    firstCode = code->getRaw(0, nullptr, attached).payload();
        }
        installed->fill(setup, type);
    }

    std::shared_ptr<lumo::LoggerSetupContent> installed;
    int ecuBuilds = 0;
    ICalibration* attached = nullptr;
    std::optional<std::uint64_t> firstCode;
};

class RawLogSetup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        vdf = makeHostDefinition();
        for (auto [name, start, size] : {std::tuple{"LOGGED", kObjects, 0x100u},
                                         std::tuple{"LOGSETUP", kLogCodeItems, 0x900u}}) {
            Region* region = vdf->createRegion();
            region->setName(korr::String(name));
            region->setRange(start, size);
            region->setPresent(true);
        }
        sim.setup(korr::String("COM"), vdf.get());
        // "normal" logs: one-byte values in the slots, the codes in the setup.
        vdf->addSystemConstant({korr::String("LOG_TYPE"), korr::String("normal")});
        option("log rate", kRateItem, 1, 2);
        for (std::uint32_t slot = 1; slot <= kSlots; ++slot) {
            addParameter(*vdf, ("value " + std::to_string(slot)).c_str(), logCodeOf(slot), 1);
            pokeMemory(sim, logCodeOf(slot), {std::uint8_t(0x10 + slot)});
            option(("log code " + std::to_string(slot)).c_str(), kLogCodeItems + 2 * slot, 2,
                   logCodeOf(slot));
        }

        content->installed = lumo::loggerSetupContent();
        defaultContent.emplace(content);
    }
    void TearDown() override { defaultContent.reset(); }

    void option(const char* name, std::uint32_t address, std::uint32_t size, std::uint16_t value)
    {
        Option* o = vdf->createOption();
        o->setName(korr::String(name));
        o->setDataType(size == 1 ? 11 : 7);
        o->setAddress(address, size);
        if (size == 1)
            pokeMemory(sim, address, {std::uint8_t(value)});
        else
            pokeMemory(sim, address, {std::uint8_t(value), std::uint8_t(value >> 8)});
    }

    // The simulator's raw log processed with `calibration` into a store,
    // its logger root retyped to `loggerType` when that is not 0.
    korr::String processedLog(ICalibration& calibration, std::uint16_t loggerType)
    {
        const txcore::CreateRawLogResult written = txcore::writeRawLog(*sim.memory(), 400);
        EXPECT_TRUE(written.success) << written.error.toStdString();
        const korr::String path =
            korr::testing::pathText(dir / ("log" + std::to_string(++logs) + ".stf"));
        processLogFile(written.rawLogPath, path, calibration, nullptr);
        if (loggerType != 0) {
            lumo::stf::File file;
            EXPECT_TRUE(file.openForUpdate(path)) << file.lastError().toStdString();
            file.setLoggerType(loggerType);
            EXPECT_TRUE(file.save(path)) << file.lastError().toStdString();
        }
        return path;
    }

    // The log opened where the definition of its ECU is installed, or not.
    korr::RCPtr<lumo::LogDataSourceStf> open(const korr::String& path, bool installed)
    {
        korr::RCPtr<lumo::LogDataSourceStf> source(new lumo::LogDataSourceStf(nullptr, nullptr));
        source->file().setEcuDefinitionFinder(
            [this, installed](const EcuIdentity& identity) -> std::shared_ptr<Vdf> {
                return installed && identity == vdf->identity() ? vdf : nullptr;
            });
        korr::String error;
        EXPECT_TRUE(source->openFile(path, &error)) << error.toStdString();
        return source;
    }

    std::shared_ptr<Vdf> vdf;
    EcuSimulation sim{EcuSimulation::Mode::Serial};
    std::shared_ptr<NotingContent> content = std::make_shared<NotingContent>();
    std::optional<lumo::LoggerSetupStu::DefaultContentScope> defaultContent;
    korr::testing::TempDir dir;
    int logs = 0;
};

TEST_F(RawLogSetup, TheLogHandsOutItsSetupWithAndWithoutItsCalibration)
{
    // A calibration holder without a definition: the log carries no copy
    // and names no ECU.
    test::MemoryCalibration bare(0, 0x10000, nullptr);
    struct Case
    {
        const char* name;
        bool withCalibration;
        bool installed;
        // 0: as the processing writes it (type 3).
        std::uint16_t loggerType;
        // The setup type handed out, 0 for none.
        std::uint16_t setupType;
    };
    const Case cases[] = {
        {"as written, with its calibration", true, true, 0, 3},
        {"as written, without a calibration", false, true, 0, 3},
        {"ECU logger log, with its calibration", true, true, 32, 32},
        {"ECU logger log, without a calibration", false, true, 32, 0},
        // Without the definition the copy cannot be read.
        {"ECU logger log of an ECU not installed", true, false, 32, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        content->ecuBuilds = 0;
        content->attached = nullptr;
        content->firstCode.reset();
        const korr::String path = processedLog(
            c.withCalibration ? static_cast<ICalibration&>(*sim.memory()) : bare, c.loggerType);
        if (HasFailure())
            return;
        korr::RCPtr<lumo::LogDataSourceStf> source = open(path, c.installed);
        ASSERT_TRUE(source->isEcuLog());
        ASSERT_EQ(source->file().loggerType(), c.loggerType == 0 ? 3 : c.loggerType);

        const std::unique_ptr<Calibration> carried = source->carriedCalibration();
        EXPECT_EQ(carried != nullptr, c.withCalibration && c.installed);
        if (carried) {
            Option* code = carried->vdf()->findOption("log code 3");
            ASSERT_NE(code, nullptr);
            EXPECT_EQ(code->getRaw(0, nullptr, carried.get()).payload(), logCodeOf(3));
        }

        korr::RCPtr<lumo::LoggerSetup> setup;
        ASSERT_NO_THROW(source->loggerSetup(setup));
        EXPECT_EQ(setup ? setup->setupType() : 0, c.setupType);
        // Only an ECU logger setup is built from a calibration, and only
        // from the one the log carries.
        EXPECT_EQ(content->ecuBuilds, c.setupType == 32 ? 1 : 0);
        if (c.setupType == 32) {
            EXPECT_NE(content->attached, nullptr);
            EXPECT_EQ(content->firstCode, std::optional<std::uint64_t>(logCodeOf(1)));
        }
        if (auto* stu = dynamic_cast<lumo::LoggerSetupStu*>(setup.get())) {
            // The store is the log's setup: its inputs are the log's sources.
            EXPECT_EQ(stu->inputCount(), source->file().sourceCount());
            EXPECT_GT(stu->inputCount(), 0u);
            EXPECT_EQ(stu->ecuCalibration(), nullptr) << "no reference to a calibration gone";
        }
        source->closeFile();
    }
}

} // namespace rawlogsetuptest
