// The ECU operations end to end: the program's comms engine and its
// transactions against the simulated ECU in-process, through a PortProxy
// on the simulator's port adapter. Connect (identify, unlock, serial
// number), calibration read, write and verify in memory mode and in block
// mode, log download and firmware programming.
#include "app/simulator/testsupport/SimHostFixture.h"

#include "ecu/calibration/Calibration.h"
#include "ecu/commsapi/CommsFactory.h"
#include "ecu/commsapi/TransactionSignals.h"
#include "ecu/objects/EcuString.h"
#include "ecu/transactions/Ecu.h"
#include "ecu/transactions/EcuCalXfer.h"
#include "ecu/transactions/EcuConnect.h"
#include "ecu/transactions/EcuDownloadLog.h"
#include "ecu/transactions/EcuTransaction.h"
#include "ecu/transactions/EcuUploadFirmware.h"
#include "ecu/transactions/IEcuMediator.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace simtest;
using namespace vellora;

namespace simendtoendtest {

class EndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        vdf = makeHostDefinition();
        sim.setup(korr::String("COM"), vdf.get());
        // A refused read ends once the simulator waits for the next request
        // instead of waiting out its time-out.
        sim.setEndReadsWhenDeviceIdle(true);
        host.factory = std::make_shared<SimPortFactory>(sim);
        host.installed = vdf;
        host.password = korr::String(kPassword);
    }
    void TearDown() override
    {
        host.ecu()->setCalibration(nullptr);
        host.ecu()->commsApi().destroyProtocol();
        korr::testing::pumpEvents();
        sim.stop();
        korr::testing::pumpEvents();
    }
    // Identity header flags: bit 0 calibration block transfers, bit 1 CRC
    // check bytes, bit 2 the block-size code in byte 18.
    void run(std::uint8_t flags, std::uint8_t sizeCode = 0)
    {
        sim.setHeader(makeHeader(flags, sizeCode));
        const std::string password = kPassword;
        poke(kPasswordAddress, Bytes(password.begin(), password.end()));
        poke(kSerialAddress, {0x00, 0x12, 0x34, 0x56});
        poke(kCoProAddress, {'0', '3', 'X', '0', '5'});
        sim.start();
    }
    void poke(std::uint32_t address, const Bytes& bytes) { pokeMemory(sim, address, bytes); }
    Bytes peek(std::uint32_t address, std::size_t size) { return peekMemory(sim, address, size); }
    // Runs a transaction to its end: its completion code (0xDEAD when it
    // never completes).
    EcuError complete(EcuTransaction* transaction) { return completeTransaction(host, transaction); }
    EcuError connect()
    {
        auto* c = new EcuConnect(5);
        return complete(c);
    }
    // An image of the definition holding the simulator's region bytes.
    std::shared_ptr<Calibration> imageWith(const Bytes& cal, const Bytes& data = Bytes(kDataSize))
    {
        auto image = std::make_shared<Calibration>(vdf);
        image->writeBytes(EcuDataRef{kCalStart, std::uint32_t(cal.size()), 0}, cal.data(), 0, 31);
        image->writeBytes(EcuDataRef{kDataStart, std::uint32_t(data.size()), 0}, data.data(), 0, 31);
        return image;
    }

    std::shared_ptr<Vdf> vdf;
    EcuSimulation sim{EcuSimulation::Mode::Serial};
    SimEcuHost host;
};

} // namespace simendtoendtest

using namespace simendtoendtest;

TEST_F(EndToEnd, ConnectIdentifiesUnlocksAndReadsTheSerialNumber)
{
    poke(kSecstat, {0x80});
    run(0x90);
    ASSERT_TRUE(sim.isSecured());
    EXPECT_EQ(connect(), 0u);
    EXPECT_FALSE(sim.isSecured());
    EXPECT_EQ(host.ecu()->serialNumber(), (Bytes{0x00, 0x12, 0x34, 0x56}));
    EXPECT_EQ(host.ecu()->coProVersion(), korr::String("03X05"));
    EXPECT_TRUE(host.passwordPrompts.empty());
    // The connect wrote the programming-enable value.
    EXPECT_EQ(peek(kIspEnable, 1), Bytes{EcuSimulation::kIspEnableValue});
}

TEST_F(EndToEnd, ConnectWithAWrongPasswordLeavesTheUnitSecured)
{
    poke(kSecstat, {0x80});
    host.password = korr::String("WRONG1");
    run(0x90);
    // The stored and the default password fail; the user cancels.
    EXPECT_EQ(connect(), ecuerror::kAbortedByUser);
    EXPECT_TRUE(sim.isSecured());
    EXPECT_EQ(host.passwordPrompts.size(), 1u);
}

TEST_F(EndToEnd, CalibrationReadWriteAndVerify)
{
    // Flags without bit 0: the calibration moves in memory reads and writes.
    // With bit 0 it moves in blocks (a 256-byte region: one 256-byte block,
    // or four of 64 with the size code 2), with sum or CRC check bytes.
    struct Case
    {
        const char* name;
        std::uint8_t flags;
        std::uint8_t sizeCode;
    };
    const Case cases[] = {{"memory requests", 0x90, 0},
                          {"blocks of 256, sum", 0x91, 0},
                          {"blocks of 64, CRC", 0x97, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        poke(kCalStart, pattern(kCalSize, 1));
        poke(kDataStart, pattern(kDataSize, 9));
        run(c.flags, c.sizeCode);
        const Bytes inEcu = peek(kCalStart, kCalSize); // with the password
        const Bytes dataInEcu = peek(kDataStart, kDataSize);
        ASSERT_EQ(connect(), 0u);

        // Read.
        auto* read = new EcuDownloadCal();
        EcuTransactionPtr keepRead(read);
        ASSERT_EQ(complete(read), 0u);
        ASSERT_TRUE(read->result());
        Bytes got(kCalSize);
        read->result()->readBytes(EcuDataRef{kCalStart, kCalSize, 0}, got.data());
        EXPECT_EQ(got, inEcu);
        // What was read is the reference of the session's changes.
        bool inRegion = false;
        const std::uint64_t first =
            read->result()->readBaselineValue(EcuDataRef{kCalStart, 2, 0}, &inRegion);
        EXPECT_TRUE(inRegion);
        EXPECT_EQ(first, std::uint64_t(inEcu[0] | inEcu[1] << 8));
        Bytes gotData(kDataSize);
        read->result()->readBytes(EcuDataRef{kDataStart, kDataSize, 0}, gotData.data());
        EXPECT_EQ(gotData, dataInEcu);

        // Write another image.
        const Bytes fromPc = pattern(kCalSize, 77);
        const Bytes dataFromPc = pattern(kDataSize, 33);
        auto* write = new EcuUploadCal(imageWith(fromPc, dataFromPc));
        EcuTransactionPtr keepWrite(write);
        EXPECT_EQ(complete(write), 0u);
        EXPECT_EQ(peek(kCalStart, kCalSize - 2), Bytes(fromPc.begin(), fromPc.end() - 2));
        EXPECT_EQ(peek(kDataStart, kDataSize), dataFromPc);

        // Verify against the PC's copy.
        host.ecu()->attachCalibration(
            imageWith(peek(kCalStart, kCalSize), peek(kDataStart, kDataSize)));
        EXPECT_EQ(complete(new EcuVerifyCal()), 0u);
        poke(kCalStart + 5, {0xEE});
        EXPECT_EQ(complete(new EcuVerifyCal()), 19u);
        host.ecu()->setCalibration(nullptr);
    }
}

TEST_F(EndToEnd, LogDownload)
{
    korr::testing::TempDir dir;
    const Bytes log = pattern(1000, 9);
    korr::testing::writeFile(dir / "raw.log", std::string(log.begin(), log.end()));
    sim.setRawLogPath(korr::testing::pathText(dir / "raw.log"));
    run(0x90);
    ASSERT_EQ(connect(), 0u);
    host.ecu()->setSynchronised(true);
    const korr::String target = korr::testing::pathText(dir / "downloaded.log");
    auto* download = new EcuDownloadLog(target);
    download->setAskEraseLog([] { return 0; });
    EXPECT_EQ(complete(download), 0u);
    // Whole blocks: the file padded with zeros to 1024 bytes.
    const std::string got = korr::testing::readFile(dir / "downloaded.log");
    ASSERT_GE(got.size(), log.size());
    EXPECT_EQ(Bytes(got.begin(), got.begin() + std::ptrdiff_t(log.size())), log);
}

TEST_F(EndToEnd, FirmwareProgramming)
{
    korr::testing::TempDir dir;
    const Bytes image = pattern(200, 4);
    korr::testing::writeFile(dir / "new.bin", std::string(image.begin(), image.end()));
    int reloads = 0;
    sim.ispSignal.connect([&] { ++reloads; });
    run(0x90);
    ASSERT_EQ(connect(), 0u);
    auto* program = new EcuUploadFirmware(korr::testing::pathText(dir / "new.bin"), EcuIdentity());
    program->verifyAfter = false;
    EXPECT_EQ(complete(program), 0u);
    EXPECT_TRUE(korr::testing::pumpUntil([&] { return reloads == 1; }));
    // 64-byte blocks, the last one padded with 0xFF by the host.
    Bytes expected = image;
    expected.resize(256, 0xFF);
    EXPECT_EQ(sim.requests().firmwareImage(), expected);
}
