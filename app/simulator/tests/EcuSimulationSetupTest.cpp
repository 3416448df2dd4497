#include "app/simulator/EcuSimCal.h"
#include "app/simulator/EcuSimulation.h"
#include "app/simulator/tests/EcuSimulationTestAccess.h"

#include "ecu/calibration/Calibration.h"
#include "ecu/calibration/CalibrationFileIO.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/EcuRegister.h"
#include "ecu/objects/Enumeration.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/SecurityChar.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace sim_setup_test {

// A definition of a simulated unit: one calibration region 0x4000..0x40FF
// with a 16-bit sum in its last two bytes, and the objects the simulator
// looks for (named as the host's definitions name them, in upper case where
// the host asks so).
std::unique_ptr<vellora::Vdf> unitDefinition(const char* version = "1.00", bool withObjects = true)
{
    auto vdf = std::make_unique<vellora::Vdf>();
    vdf->setName("SIMECU");
    vdf->setIdentity(vellora::EcuIdentity::legacy("SIMECU", version));
    vellora::Region* region = vdf->createRegion();
    region->setName("CAL");
    region->setRange(0x4000, 0x100);
    vellora::Region::Checksum checksum;
    checksum.kind = vellora::Region::ChecksumKind::Sum;
    checksum.size = 2;
    checksum.byteOrder = vellora::EndianMode::LittleEndian;
    region->setChecksum(checksum);
    if (withObjects) {
        const auto add = [&](const char* name, std::uint32_t address, std::uint32_t size) {
            vellora::Parameter* p = vdf->createParameter();
            p->setName(name);
            p->setAddress(address, size);
            return p;
        };
        add("SECSTAT", 0x1F30, 1);
        add("COMOK", 0x1F31, 1);
        add("FTR_ACK", 0x1F32, 1);
        add("EHL Edit Enable", 0x1F33, 1);
        vellora::Parameter* runTime = add("Run Time", 0x1F34, 4);
        runTime->setFactor(0.25);
        runTime->setOffsetValue(2.0);
        vellora::Parameter* baud = add("TxBaudEx", 0x1F38, 1);
        vellora::Enumeration* rates = vdf->createEnumeration();
        rates->setName("Rates");
        rates->addEntry("9600", vellora::Var::ofUInt32(0));
        rates->addEntry("115200", vellora::Var::ofUInt32(1));
        rates->addEntry("fast", vellora::Var::ofUInt32(2));
        baud->setEnumeration(rates->vdfIndex());
        vellora::Option* isp = vdf->createOption();
        isp->setName("ISP Enable Code");
        isp->setAddress(0x1F39, 1);
        add("SERIAL_OEM", 0x1F40, 4);
        vdf->registerAt(0)->setAddress(0x1F50, 1);
        vdf->registerAt(1)->setAddress(0x1F51, 2);
        for (int i = 0; i < 6; ++i)
            vdf->securityCharAt(i)->setAddress(0x1F60 + std::uint32_t(i), 1);
        // Blobs: the record name, the blob name, the size and the number,
        // each in a 32-character field.
        const auto field = [](const std::string& text) {
            return text + std::string(32 - text.size(), ' ');
        };
        vdf->addTextRecord(
            korr::String::fromUtf8(field("BLOB") + field("Map A") + field("300") + field("2")));
        vdf->addTextRecord(korr::String::fromUtf8(field("BLOB") + field("Unreachable") +
                                                  field("10") + field("20")));
    }
    vdf->finishLoading();
    return vdf;
}

std::vector<std::uint8_t> memoryBytes(EcuSimulation& sim, std::uint32_t address, std::size_t size)
{
    std::vector<std::uint8_t> bytes(size, 0xEE);
    sim.readMemory(address, 0, bytes.data(), size);
    return bytes;
}

} // namespace sim_setup_test

using namespace sim_setup_test;

TEST(EcuSimulationSetup, TheSameDefinitionKeepsMemoryAnotherStartsEmpty)
{
    auto first = unitDefinition();
    auto second = unitDefinition("1.01");
    EcuSimulation sim(EcuSimulation::Mode::Serial);
    sim.setup("COM", first.get());
    EXPECT_EQ(first->calibration(), sim.memory());
    EXPECT_EQ(sim.definition(), first.get());
    const std::uint8_t byte = 0x42;
    sim.writeMemory(0x4010, 0, &byte, 1);

    sim.setup("COM", first.get());
    EXPECT_EQ(memoryBytes(sim, 0x4010, 1), std::vector<std::uint8_t>{0x42});

    sim.setup("COM", second.get());
    EXPECT_EQ(memoryBytes(sim, 0x4010, 1), std::vector<std::uint8_t>{0});
    EXPECT_EQ(second->calibration(), sim.memory());
    EXPECT_EQ(first->calibration(), nullptr);
    EXPECT_EQ(sim.memory()->pageCount(), 0u);

    // The definition's own objects read the simulated memory.
    sim.writeMemory(0x4010, 0, &byte, 1);
    EXPECT_EQ(second->calibration()->readValue({0x4010, 1, 0}), 0x42u);
    EXPECT_TRUE(sim.takeMemoryChanged());
    EXPECT_FALSE(sim.takeMemoryChanged());
    sim.clearMemory();
    EXPECT_EQ(memoryBytes(sim, 0x4010, 1), std::vector<std::uint8_t>{0});
    korr::testing::pumpEvents();
}

TEST(EcuSimulationSetup, FindsTheObjectsItDrives)
{
    auto vdf = unitDefinition();
    EcuSimulation sim(EcuSimulation::Mode::Serial);
    sim.setup("COM", vdf.get());
    struct Case
    {
        const char* name;
        const SimChannelRef& ref;
        std::uint32_t address;
    };
    const Case cases[] = {
        {"secstat", sim.layout().secstat, 0x1F30},
        {"comok", sim.layout().comok, 0x1F31},
        {"FTR_ACK", sim.layout().ftrAck, 0x1F32},
        {"EHL Edit Enable", sim.layout().ehlEditEnable, 0x1F33},
        {"Run Time", sim.layout().runTime, 0x1F34},
        {"TxBaudEx", sim.layout().txBaudEx, 0x1F38},
        {"ISP Enable Code", sim.layout().ispEnableCode, 0x1F39},
        {"system 0", sim.layout().systemObject0, 0x1F50},
        {"system 1", sim.layout().systemObject1, 0x1F51},
        {"serial", sim.layout().serialNumberRef, 0x1F40},
        {"security 5", sim.layout().securityTable[5], 0x1F65},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.ref.isPresent());
        EXPECT_EQ(c.ref.address, c.address);
    }
    EXPECT_EQ(sim.layout().systemObject1.size, 2u);
    EXPECT_DOUBLE_EQ(sim.layout().runTimeScale, 0.25);
    EXPECT_DOUBLE_EQ(sim.layout().runTimeOffset, 2.0);
    EXPECT_EQ(sim.layout().baudTable,
              (std::map<std::uint32_t, std::uint32_t>{{0, 9600}, {1, 115200}}));
    EXPECT_FALSE(sim.layout().txBaudExConversion);
    // Blob 2 of 300 bytes; the number 20 is beyond what a blob frame can
    // address.
    ASSERT_EQ(sim.requests().blobs().size(), 3u);
    EXPECT_EQ(sim.requests().blobs()[2].declaredSize, 300u);
    EXPECT_TRUE(sim.requests().blobs()[2].bytes.empty());
    ASSERT_EQ(sim.layout().regions.size(), 1u);
    EXPECT_EQ(sim.layout().regions[0].start(), 0x4000u);
    EXPECT_EQ(sim.portKindName(), korr::String("COM"));
    EXPECT_FALSE(sim.layout().extendedCodec);
    EXPECT_NE(sim.layout().codec, nullptr);
}

TEST(EcuSimulationSetup, ADefinitionWithoutTheObjectsLeavesThemAbsent)
{
    auto full = unitDefinition();
    auto bare = unitDefinition("1.00", false);
    EcuSimulation sim(EcuSimulation::Mode::Serial);
    sim.setup("COM", full.get());
    sim.setup("COM", bare.get());
    for (const SimChannelRef* ref :
         {&sim.layout().secstat, &sim.layout().comok, &sim.layout().txBaudEx, &sim.layout().ftrAck,
          &sim.layout().runTime, &sim.layout().ispEnableCode, &sim.layout().serialNumberRef,
          &sim.layout().systemObject0, &sim.layout().securityTable[0]})
        EXPECT_FALSE(ref->isPresent());
    EXPECT_TRUE(sim.layout().baudTable.empty());
    EXPECT_TRUE(sim.requests().blobs().empty());
    EXPECT_DOUBLE_EQ(sim.layout().runTimeScale, 1.0);
    EXPECT_DOUBLE_EQ(sim.layout().runTimeOffset, 0.0);
    EXPECT_EQ(sim.layout().logCodeCount, 0u);

    sim.setup("COM", nullptr);
    EXPECT_EQ(sim.definition(), nullptr);
    EXPECT_EQ(bare->calibration(), nullptr);
}

TEST(EcuSimulationSetup, TheSerialNumberIsWrittenMostSignificantFirst)
{
    auto vdf = unitDefinition();
    EcuSimulation sim(EcuSimulation::Mode::Serial);
    sim.setSerialNumber(0x11223344, 0x55667788);
    EXPECT_EQ(sim.serialNumber(), 0x5566778811223344u);
    sim.setup("COM", vdf.get());
    // The object holds four bytes: the low four of the number.
    EXPECT_EQ(memoryBytes(sim, 0x1F40, 4), (std::vector<std::uint8_t>{0x11, 0x22, 0x33, 0x44}));
    sim.setSerialNumber(0x00ABCDEF, 0);
    EXPECT_EQ(memoryBytes(sim, 0x1F40, 4), (std::vector<std::uint8_t>{0x00, 0xAB, 0xCD, 0xEF}));
    korr::testing::pumpEvents();
}

TEST(EcuSimulationSetup, TheHeaderIsWrittenAtItsAddressAndKept)
{
    auto vdf = unitDefinition();
    EcuSimulation sim(EcuSimulation::Mode::Serial);
    sim.setup("COM", vdf.get());
    std::array<std::uint8_t, EcuSimulation::kIdentityHeaderSize> header{};
    const std::string name = "SIMECU", version = "1.00";
    std::copy(name.begin(), name.end(), header.begin());
    std::copy(version.begin(), version.end(), header.begin() + 8);
    header[18] = 2;
    header[20] = 0x96;
    sim.setHeader(header);
    EXPECT_EQ(sim.header(), header);
    EXPECT_EQ(memoryBytes(sim, 0x1F00, header.size()),
              std::vector<std::uint8_t>(header.begin(), header.end()));
    korr::testing::pumpEvents();
}

TEST(EcuSimulationSetup, CalibrationFilesLoadOnlyForTheSameUnit)
{
    korr::testing::TempDir dir;
    auto vdf = unitDefinition();
    const auto saveFile = [&](const vellora::Vdf& definition, const std::string& name,
                              std::uint8_t fill) {
        vellora::Calibration cal(definition);
        std::vector<std::uint8_t> data(0x100, fill);
        cal.writeBytes({0x4000, 0x100, 0}, data.data(), vellora::ICalibration::kTransferState, 0);
        const korr::String path = korr::String::fromUtf8((dir / name).string());
        cal.save(path);
        return path;
    };
    const korr::String same = saveFile(*vdf, "same.cal", 0x11);
    auto otherVersion = unitDefinition("1.01");
    const korr::String other = saveFile(*otherVersion, "other.cal", 0x22);

    EcuSimulation sim(EcuSimulation::Mode::Serial);
    sim.setup("COM", vdf.get());
    sim.loadCalibration(other);
    EXPECT_EQ(memoryBytes(sim, 0x4000, 2), (std::vector<std::uint8_t>{0, 0}));
    sim.loadCalibration(korr::String::fromUtf8((dir / "missing.cal").string()));
    korr::testing::writeFile(dir / "junk.cal", "not a calibration");
    sim.loadCalibration(korr::String::fromUtf8((dir / "junk.cal").string()));
    EXPECT_EQ(memoryBytes(sim, 0x4000, 2), (std::vector<std::uint8_t>{0, 0}));

    sim.loadCalibration(same);
    // (The file's checksum field holds what saving it made.)
    EXPECT_EQ(memoryBytes(sim, 0x4000, 0xFE), std::vector<std::uint8_t>(0xFE, 0x11));

    // Saved from the image, read back as a file of the same unit.
    const std::uint8_t changed[] = {0xAB, 0xCD};
    sim.writeMemory(0x4020, 0, changed, 2);
    const korr::String saved = korr::String::fromUtf8((dir / "saved.cal").string());
    sim.saveCalibration(saved);
    std::vector<korr::String> warnings;
    std::unique_ptr<vellora::Calibration> back =
        vellora::loadCalibrationFile(saved, *vdf, warnings);
    ASSERT_TRUE(back);
    std::vector<std::uint8_t> bytes(4);
    ASSERT_TRUE(back->readBytes({0x401F, 4, 0}, bytes.data()));
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0x11, 0xAB, 0xCD, 0x11}));
    korr::testing::pumpEvents();
}

TEST(EcuSimulationSetup, RegionChecksumsFollowTheData)
{
    auto vdf = unitDefinition();
    EcuSimulation sim(EcuSimulation::Mode::Serial);
    sim.setup("COM", vdf.get());
    const std::uint8_t data[] = {0x10, 0x00, 0x20, 0x00};
    sim.writeMemory(0x4000, 0, data, 4);
    sim.updateRegionChecksums();
    EXPECT_EQ(memoryBytes(sim, 0x40FE, 2), (std::vector<std::uint8_t>{0x30, 0x00}));
    korr::testing::pumpEvents();
}

namespace sim_setup_test {

// Records what the simulator asks of its device-side transport.
class RecordingTransport : public ISimDeviceTransport
{
public:
    explicit RecordingTransport(std::vector<std::string>* calls) : calls_(calls) {}
    void start() override { calls_->push_back("start"); }
    void read(std::vector<std::uint8_t>&, std::size_t, const std::function<bool()>&) override {}
    void write(const std::vector<std::uint8_t>&) override {}
    void purge() override {}
    void stopEventLoop() override { calls_->push_back("stop"); }
    void clearStopped() override { calls_->push_back("clear"); }
    void setListenAddress(const korr::String& address) override
    {
        calls_->push_back("listen " + address.toUtf8());
    }
    void refreshBeacon(EcuSimulation& simulation) override
    {
        calls_->push_back("beacon " + std::to_string(simulation.serialNumber()));
    }

private:
    std::vector<std::string>* calls_;
};

} // namespace sim_setup_test

TEST(EcuSimulationSetup, ANewSerialNumberRefreshesTheEthernetTransport)
{
    EcuSimulation sim(EcuSimulation::Mode::Ethernet);
    std::vector<std::string> calls;
    sim.setListenAddress("192.168.1.20");
    EcuSimulationTestAccess::ethernet(sim) = std::make_unique<RecordingTransport>(&calls);
    sim.setSerialNumber(1234, 0);
    EXPECT_EQ(calls,
              (std::vector<std::string>{"listen 192.168.1.20", "beacon 1234", "stop", "clear"}));
    EcuSimulationTestAccess::ethernet(sim).reset();
}
