// In-system programming of the simulated ECU: the host's firmware
// transaction programs an image through the block transfer in-process; the
// simulator keeps it, identifies it and restarts on the installed definition
// of that ECU. The co-processor reload is driven through the hook the
// Ethernet upload calls.
#include "app/simulator/testsupport/SimHostFixture.h"

#include "core/runtime/files/Files.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/commsapi/CommsFactory.h"
#include "ecu/commsapi/TransactionSignals.h"
#include "ecu/objects/EcuString.h"
#include "ecu/transactions/Ecu.h"
#include "ecu/transactions/EcuConnect.h"
#include "ecu/transactions/EcuTransaction.h"
#include "ecu/transactions/EcuUploadFirmware.h"
#include "ecu/transactions/IEcuMediator.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>

using namespace simtest;
using namespace vellora;

namespace simisptest {

// The images the simulator keeps go to a folder of the test run, for every
// test of this binary (the transfer tests program images too).
class UserDataFolderEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        dir_.emplace();
        roaming_.emplace(korr::testing::pathText(dir_->path()));
    }
    void TearDown() override
    {
        roaming_.reset();
        dir_.reset();
    }

private:
    std::optional<korr::testing::TempDir> dir_;
    std::optional<korr::RoamingDataOverrideScope> roaming_;
};

const auto* const userDataEnvironment =
    ::testing::AddGlobalTestEnvironment(new UserDataFolderEnvironment);

constexpr std::uint32_t kNextSerialAddress = 0x6220;

// A definition the host can connect to and program, named.
std::shared_ptr<Vdf> makeIspDefinition(const char* name, const char* version,
                                       std::uint32_t serialAddress)
{
    auto vdf = makeHostDefinition(serialAddress);
    vdf->setName(korr::String(name));
    vdf->setVersion(korr::String(version));
    return vdf;
}

// An image with the identity JSON embedded between filler bytes; no JSON:
// filler only. `marker` starts the image (the co-processor reader needs one).
std::string imageWith(const std::string& json, const std::string& marker = std::string())
{
    std::string image = marker;
    image += std::string(37, '\x5A');
    image += json;
    image += std::string(90, '\xA5');
    return image;
}

using Header = std::array<std::uint8_t, EcuSimulation::kIdentityHeaderSize>;

Header headerNamed(Header header, const std::string& name, const std::string& version)
{
    for (std::size_t i = 0; i < 8; ++i)
        header[i] = i < name.size() ? std::uint8_t(name[i]) : 0;
    for (std::size_t i = 0; i < 5; ++i)
        header[8 + i] = i < version.size() ? std::uint8_t(version[i]) : 0;
    return header;
}

class IspTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        current = makeIspDefinition("SIMTEST", "1.00", kSerialAddress);
        next = makeIspDefinition("SIMNEXT", "02X01", kNextSerialAddress);
        auto services = std::make_shared<vellora::EcuServices>();
        services->findDefinition =
            [this](const EcuIdentityList& identities) -> std::shared_ptr<Vdf> {
            ++lookups;
            for (const EcuIdentity& id : identities)
                for (const auto& vdf : {current, next})
                    if (id.name() == vdf->name().toUtf8() && id.version() == vdf->version().toUtf8())
                        return vdf;
            return nullptr;
        };
        sim.setServices(services);
        sim.setIspWaitMs(5);
        sim.setup(korr::String("COM"), current.get());
        host.factory = std::make_shared<SimPortFactory>(sim);
        host.installed = current;
        host.password = korr::String(kPassword);
        if (!countersConnected) {
            // After the simulator's own slots: counted once the reload is done.
            sim.ispSignal.connect([this] { ++reloads; });
            sim.coProIspSignal.connect([this] { ++reloads; });
            countersConnected = true;
        }
    }
    void TearDown() override
    {
        host.ecu()->setCalibration(nullptr);
        host.ecu()->commsApi().destroyProtocol();
        korr::testing::pumpEvents();
        sim.stop();
        korr::testing::pumpEvents();
    }
    void run()
    {
        sim.setHeader(makeHeader(0x90, 0));
        const std::string password = kPassword;
        poke(kPasswordAddress, Bytes(password.begin(), password.end()));
        poke(kCoProAddress, {'0', '3', 'X', '0', '5'});
        poke(kCalStart + 0x40, pattern(16, 3));
        sim.setSerialNumber(0x00123456, 0);
        sim.start();
    }
    void poke(std::uint32_t address, const Bytes& bytes) { pokeMemory(sim, address, bytes); }
    Bytes peek(std::uint32_t address, std::size_t size) { return peekMemory(sim, address, size); }
    EcuError complete(EcuTransaction* transaction) { return completeTransaction(host, transaction); }
    // Programs the image through the host's firmware transaction and waits
    // for the reload.
    void program(const std::string& image)
    {
        korr::testing::TempDir dir;
        korr::testing::writeFile(dir / "image.fin", image);
        ASSERT_EQ(complete(new EcuConnect(5)), 0u);
        auto* upload =
            new EcuUploadFirmware(korr::testing::pathText(dir / "image.fin"), EcuIdentity());
        upload->verifyAfter = false;
        ASSERT_EQ(complete(upload), 0u);
        ASSERT_TRUE(korr::testing::pumpUntil([&] { return reloads == 1; }));
    }

    std::shared_ptr<Vdf> current;
    std::shared_ptr<Vdf> next;
    EcuSimulation sim{EcuSimulation::Mode::Serial};
    SimEcuHost host;
    int reloads = 0;
    int lookups = 0;
    bool countersConnected = false;
};

const Bytes kSerialBytes{0x00, 0x12, 0x34, 0x56};


TEST_F(IspTest, AnotherVersionReloadsTheInstalledDefinition)
{
    run();
    const Header before = sim.header();
    program(imageWith(R"({"Name":"SIMNEXT","Version":"02X01"})"));

    EXPECT_EQ(sim.definition(), next.get());
    EXPECT_TRUE(sim.isRunning());
    EXPECT_EQ(sim.portKindName(), korr::String("COM"));
    // Memory laid out afresh: the calibration bytes are gone.
    EXPECT_EQ(peek(kCalStart + 0x40, 16), Bytes(16, 0));
    // The serial number stays, in the new definition's place for it.
    EXPECT_EQ(sim.serialNumber(), 0x00123456u);
    EXPECT_EQ(peek(kNextSerialAddress, 4), kSerialBytes);
    // The identity header: new name and version, zero-padded, the rest kept.
    const Header expected = headerNamed(before, "SIMNEXT", "02X01");
    EXPECT_EQ(sim.header(), expected);
    EXPECT_EQ(peek(EcuSimulation::kIdentityHeaderAddress, expected.size()),
              Bytes(expected.begin(), expected.end()));
    // The received image is kept, as the block transfer delivered it.
    const std::string kept = korr::testing::readFile(
        std::filesystem::path(EcuSimulation::ispImagePath().toUtf8()));
    EXPECT_EQ(Bytes(kept.begin(), kept.end()), sim.requests().firmwareImage());
    // Still answering after the restart.
    ASSERT_EQ(complete(new EcuConnect(5)), 0u);
}

TEST_F(IspTest, ImagesThatChangeNothingRestartTheSimulatorAsItWas)
{
    struct Case
    {
        const char* name;
        std::string image;
        int lookups;
    };
    const Case cases[] = {
        {"the same version", imageWith(R"({"Name":"SIMTEST","Version":"1.00"})"), 1},
        {"no identity", imageWith(""), 0},
        {"no installed definition", imageWith(R"({"Name":"OTHER","Version":"9.99"})"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        reloads = 0;
        lookups = 0;
        SetUp();
        run();
        const Header before = sim.header();
        program(c.image);
        EXPECT_EQ(lookups, c.lookups);
        EXPECT_EQ(sim.definition(), current.get());
        EXPECT_TRUE(sim.isRunning());
        EXPECT_EQ(peek(kCalStart + 0x40, 16), pattern(16, 3));
        EXPECT_EQ(peek(kSerialAddress, 4), kSerialBytes);
        EXPECT_EQ(sim.header(), headerNamed(before, "SIMTEST", "1.00"));
        ASSERT_EQ(complete(new EcuConnect(5)), 0u);
    }
}

TEST_F(IspTest, CoProcessorUploadReloadsFromTheKeptImage)
{
    run();
    const Header before = sim.header();
    korr::testing::writeFile(
        std::filesystem::path(EcuSimulation::coProImagePath().toUtf8()),
        imageWith(R"({"Name":"SIMNEXT","Version":"02X01"})", std::string("KORR FIRMWARE CoPro 02X01") + '\0'));
    // The Ethernet upload calls this on the simulator thread.
    std::thread uploader([this] { sim.coProImageUploaded(); });
    uploader.join();
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return reloads == 1; }));
    EXPECT_EQ(sim.definition(), next.get());
    EXPECT_TRUE(sim.isRunning());
    EXPECT_EQ(peek(kNextSerialAddress, 4), kSerialBytes);
    EXPECT_EQ(sim.header(), headerNamed(before, "SIMNEXT", "02X01"));
}

TEST_F(IspTest, CoProcessorImageWithoutAMarkerRestartsUnchanged)
{
    // The ".bin" reader wants a marked firmware image: the identity of an
    // unmarked file is not taken.
    run();
    korr::testing::writeFile(std::filesystem::path(EcuSimulation::coProImagePath().toUtf8()),
                             imageWith(R"({"Name":"SIMNEXT","Version":"02X01"})"));
    sim.coProImageUploaded();
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return reloads == 1; }));
    EXPECT_EQ(lookups, 0);
    EXPECT_EQ(sim.definition(), current.get());
    EXPECT_TRUE(sim.isRunning());
}

TEST(EcuSimulationIspPaths, KeptImagesLieInTheUserDataFolder)
{
    const korr::String folder = korr::specialFolderPath(1, false);
    EXPECT_EQ(EcuSimulation::ispImagePath(), korr::combinePath(folder, korr::String("SimISP.fin")));
    EXPECT_EQ(EcuSimulation::coProImagePath(),
              korr::combinePath(folder, korr::String("SimCoProISP.bin")));
    EXPECT_TRUE(korr::pathExists(folder));
}

} // namespace simisptest
