#include "ecu/transactions/EcuStoreTransactions.h"

#include "core/runtime/files/Files.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/calibration/CalibrationFileIO.h"
#include "ecu/transactions/EcuLogTransfer.h"
#include "ecu/transactions/EcuTextFunctions.h"
#include "ecu/transactions/tests/CalXferFixture.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vellora::txntest {
namespace {

using Strings = std::vector<std::string>;
using Bytes = std::vector<std::uint8_t>;

class StoreTxnTest : public ::testing::Test, public CalXferFixture
{};

TEST_F(StoreTxnTest, AStoreReadsTheChecksumsAfterwardsWithTheSameClient)
{
    Calibration pc(*definition);
    host.ecu()->setCalibration(&pc);
    auto t = make<EcuProgramChecksum>();
    host.runImmediately(t.get(), client.signals);
    ASSERT_EQ(engine().count("programControl"), 1);
    engine().script("programControl", {Reply(0)});
    engine().script("read", {Reply(0, {0x0A, 0x0B})});
    engine().pump();
    EXPECT_EQ(t->resultCode(), 0u);
    // The follow-up read the region checksum into the PC image.
    ASSERT_EQ(engine().count("read"), 1);
    EXPECT_EQ(byteAt(pc, 0x403E), 0x0A);
    EXPECT_EQ(client.only("log"),
              (Strings{"log 0 Requesting store Calibration...", "log 0 Stored Calibration.",
                       "log 0 Reading checksums...", "log 0 Read checksums."}));
    EXPECT_EQ(client.only("completed"), Strings{"completed 0x0"});
}

TEST_F(StoreTxnTest, AFailedStoreSaysWhetherItWasAborted)
{
    const std::pair<EcuError, const char*> cases[] = {
        {ecuerror::kWriteFailed, "log 0 Store Calibration fail."},
        {ecuerror::kAborted | ecuerror::kWriteFailed, "log 0 Store Calibration aborted."},
    };
    for (const auto& [code, line] : cases) {
        CalXferFixture f;
        auto t = f.make<EcuProgramChecksum>();
        f.host.runImmediately(t.get(), f.client.signals);
        f.engine().script("programControl", {Reply(code)});
        f.engine().pump();
        EXPECT_EQ(t->resultCode(), code);
        EXPECT_EQ(f.client.only("log").back(), line);
        EXPECT_EQ(f.engine().count("read"), 0);
    }
}

TEST_F(StoreTxnTest, WriteValuesWritesEachValueInTurn)
{
    Calibration pc(*definition);
    host.ecu()->setCalibration(&pc);
    Parameter* idle = definition->findParameter("Idle");
    auto t = make<EcuWriteValues>(idle, std::vector<Var>{Var::ofDouble(1000), Var::ofDouble(258)});
    host.runImmediately(t.get(), client.signals);
    ASSERT_EQ(engine().count("write"), 1);
    EXPECT_EQ(engine().requests[0].command.address, 0x4000u);
    EXPECT_EQ(
        Bytes(engine().requests[0].command.data.begin(), engine().requests[0].command.data.end()),
        (Bytes{0xE8, 0x03}));
    EXPECT_EQ(byteAt(pc, 0x4000), 0xE8);
    engine().script("write", {Reply(0), Reply(0)});
    engine().pump();
    EXPECT_EQ(engine().count("write"), 2);
    EXPECT_EQ(byteAt(pc, 0x4000), 0x02);
    EXPECT_EQ(byteAt(pc, 0x4001), 0x01);
    EXPECT_EQ(t->resultCode(), 0u);
    EXPECT_TRUE(t->values.empty());

    auto failing = make<EcuWriteValues>(idle, std::vector<Var>{Var::ofDouble(1), Var::ofDouble(2)});
    host.runImmediately(failing.get(), client.signals);
    engine().script("write", {Reply(ecuerror::kWriteFailed)});
    engine().pump();
    EXPECT_EQ(failing->resultCode(), ecuerror::kWriteFailed);
    EXPECT_EQ(failing->values.size(), 1u);

    auto empty = make<EcuWriteValues>(idle, std::vector<Var>{});
    host.runImmediately(empty.get(), client.signals);
    EXPECT_EQ(empty->resultCode(), ecuerror::kNoCommandExecuted);
}

TEST_F(StoreTxnTest, WritingABitObjectKeepsTheOtherBitsOfItsByte)
{
    Parameter* low = definition->createParameter();
    low->setName(korr::String("Low nibble"));
    low->setAddress(0x4011, 1);
    low->setDataType(11);
    low->setMask(0x0F);
    low->buildRawField();
    Calibration pc(*definition);
    const std::uint8_t before = 0xA3;
    pc.writeBytes(EcuDataRef{0x4011, 1, 0}, &before, 0, 0);
    host.ecu()->setCalibration(&pc);
    auto t = make<EcuWriteValues>(low, std::vector<Var>{Var::ofDouble(5)});
    host.runImmediately(t.get(), client.signals);
    ASSERT_EQ(engine().count("write"), 1);
    EXPECT_EQ(engine().requests[0].command.data[0], 0xA5);
    EXPECT_EQ(byteAt(pc, 0x4011), 0xA5);
}

TEST_F(StoreTxnTest, StressTestWithoutIterationsDoesNothing)
{
    auto t = make<EcuWriteStressTest>(0u);
    host.runImmediately(t.get(), client.signals);
    EXPECT_EQ(t->resultCode(), 0u);
    EXPECT_EQ(client.only("log"), Strings{"log 0 Iteration count is 0."});
    EXPECT_TRUE(engine().requests.empty());
}

TEST_F(StoreTxnTest, StressTestImagesAreRepeatableAndInRange)
{
    EcuWriteStressTest a(3), b(3);
    EXPECT_EQ(a.seeds, b.seeds);
    ASSERT_EQ(a.seeds.size(), 3u);
    EXPECT_NE(a.seeds[0], a.seeds[1]);

    auto first = EcuWriteStressTest::generate(*definition, a.seeds[0]);
    auto again = EcuWriteStressTest::generate(*definition, b.seeds[0]);
    auto other = EcuWriteStressTest::generate(*definition, a.seeds[1]);
    EXPECT_TRUE(first->sameData(*again));
    EXPECT_FALSE(first->sameData(*other));

    // Every byte up to the trailer is drawn (0 to 254); the trailer stays 0;
    // the password characters are 0 and "Limit" holds its default.
    std::uint8_t bytes[0x40] = {};
    ASSERT_TRUE(first->readBytes(EcuDataRef{0x4000, 0x40, 0}, bytes));
    bool someNonZero = false;
    for (int i = 0; i < 0x3C; ++i) {
        EXPECT_LE(bytes[i], 254) << i;
        someNonZero = someNonZero || bytes[i] != 0;
    }
    EXPECT_TRUE(someNonZero);
    for (int i = 0x3C; i < 0x40; ++i)
        EXPECT_EQ(bytes[i], 0) << i;
    for (int i = 0x20; i < 0x26; ++i)
        EXPECT_EQ(bytes[i], 0) << i;
    EXPECT_EQ(bytes[0x10], 5);
    EXPECT_FALSE(Ecu::hasPassword(*first, *definition));
}

TEST_F(StoreTxnTest, StressTestIterationsWriteStoreReadSaveAndVerify)
{
    korr::testing::TempDir dir;
    const korr::RoamingDataOverrideScope roaming(korr::testing::pathText(dir.path()));
    auto t = make<EcuWriteStressTest>(2u);
    host.runImmediately(t.get(), client.signals);
    for (std::uint32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(engine().count("writeCal"), int(i + 1));
        engine().script("writeCal", {Reply(0)});
        engine().script("programControl", {Reply(0)});
        engine().pump();
        ASSERT_EQ(engine().count("readCal"), int(i + 1));
        ASSERT_TRUE(t->readBack && t->generated);
        // The ECU gives back what was written.
        ASSERT_TRUE(t->readBack->copyFrom(*t->generated));
        engine().script("readCal", {Reply(0)});
        engine().pump();
    }
    EXPECT_EQ(t->resultCode(), 0u);
    EXPECT_EQ(host.rangeVerifies, 2);
    EXPECT_EQ(client.only("log 0 [1]").size(), 7u);

    // Each iteration's images lie in the run's own folder and load again.
    const std::filesystem::path run(t->runFolder().toUtf8());
    EXPECT_TRUE(run.string().find("stress_test") != std::string::npos);
    EXPECT_EQ(run.parent_path().parent_path().parent_path().parent_path(), dir.path());
    for (const char* name : {"iteration_0/uploaded.cal", "iteration_1/downloaded.cal"}) {
        std::vector<korr::String> warnings;
        auto loaded =
            loadCalibrationFile(korr::testing::pathText(run / name), *definition, warnings);
        ASSERT_TRUE(loaded) << name;
    }
}

TEST_F(StoreTxnTest, StressTestStopsAtTheFirstFailure)
{
    korr::testing::TempDir dir;
    const korr::RoamingDataOverrideScope roaming(korr::testing::pathText(dir.path()));
    struct Case
    {
        const char* name;
        EcuError write, program, read;
        EcuError expected;
    };
    const Case cases[] = {
        {"write", ecuerror::kWriteFailed, 0, 0, ecuerror::kWriteFailed},
        {"program", 0, ecuerror::kTimeout, 0, ecuerror::kTimeout},
        {"read", 0, 0, ecuerror::kReadFailed, ecuerror::kReadFailed},
        {"differs", 0, 0, 0, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CalXferFixture f;
        auto t = f.make<EcuWriteStressTest>(3u);
        f.host.runImmediately(t.get(), f.client.signals);
        f.engine().script("writeCal", {Reply(c.write)});
        f.engine().script("programControl", {Reply(c.program)});
        f.engine().script("readCal", {Reply(c.read)});
        f.engine().pump();
        EXPECT_EQ(t->resultCode(), c.expected);
        EXPECT_EQ(t->iteration, 0u);
        EXPECT_EQ(f.engine().count("writeCal"), 1);
    }
}

TEST_F(StoreTxnTest, EraseLogUsesTheFileEraseForQlsUnitsAndDisconnects)
{
    for (const bool qls : {false, true}) {
        SCOPED_TRACE(qls);
        CalXferFixture f;
        if (qls) {
            EcuIdentity identity = f.definition->identity();
            identity.setString("QlsVersion", "2");
            f.definition->setIdentity(identity);
        }
        auto t = f.make<EcuEraseLog>();
        f.host.runImmediately(t.get(), f.client.signals);
        ASSERT_EQ(f.engine().count("block"), 1);
        EXPECT_EQ(f.engine().erasedFiles, qls ? std::vector<int>{11} : std::vector<int>{});
        f.engine().script("block", {Reply(0)});
        f.engine().pump();
        EXPECT_EQ(t->resultCode(), 0u);
        EXPECT_EQ(f.engine().disconnects, 1);
    }
}

TEST_F(StoreTxnTest, SecureAndDisconnectWritesSecstatOnlyWithAPassword)
{
    for (const bool password : {false, true}) {
        SCOPED_TRACE(password);
        CalXferFixture f;
        Calibration pc(*f.definition);
        const std::uint8_t character = password ? 'x' : 0xFF;
        pc.writeBytes(EcuDataRef{0x4025, 1, 0}, &character, 0, 0);
        f.host.ecu()->setCalibration(&pc);
        auto t = f.make<EcuSecureAndDisconnect>();
        EXPECT_TRUE(f.host.runImmediately(t.get(), f.client.signals));
        EXPECT_EQ(f.engine().count("write"), password ? 1 : 0);
        f.engine().script("write", {Reply(0)});
        f.engine().pump();
        EXPECT_EQ(t->resultCode(), 0u);
        EXPECT_EQ(f.engine().disconnects, 1);
    }

    engine().setStatus(0);
    auto idle = make<EcuSecureAndDisconnect>();
    EXPECT_FALSE(host.runImmediately(idle.get(), client.signals));
    EXPECT_TRUE(engine().requests.empty());
}

// A log download as the download transaction sets it up: the transfer is a
// "block" request whose completion runs the steps after it.
class TestLogDownload : public EcuLogTransfer
{
public:
    TestLogDownload() : EcuLogTransfer(korr::String("Read Log")) {}
    bool run() override
    {
        requestStep([this] { return ecu()->commsApi().downloadLog(korr::String("log"), false); },
                    [this](EcuError code) { onLogDownloadComplete(code); });
        return true;
    }
};

TEST_F(StoreTxnTest, LogDownloadStepsRevertTheRateAndAskAboutErasing)
{
    struct Case
    {
        const char* name;
        EcuError download;
        bool switched;
        int answer;
        EcuError expected;
        int baudRequests;  // the revert, queued once
        int blockRequests; // download, then the erase
    };
    const Case cases[] = {
        {"keep", 0, true, 0, 0, 1, 1},
        {"erase", 0, true, 1, 0, 1, 2},
        {"abort", 0, true, 2, ecuerror::kAbortedByUser, 1, 1},
        {"failed download", ecuerror::kReadFailed, true, 1, ecuerror::kReadFailed, 1, 1},
        {"same rate", 0, false, 1, 0, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CalXferFixture f;
        auto t = f.make<TestLogDownload>();
        t->rateSwitched = c.switched;
        t->previousRate = 19200;
        int asked = 0;
        t->erasePrompt = [&] {
            ++asked;
            return c.answer;
        };
        f.host.runImmediately(t.get(), f.client.signals);
        f.engine().script("block", {Reply(c.download), Reply(0)});
        f.engine().script("baud", {Reply(0)});
        f.engine().pump();
        EXPECT_EQ(t->resultCode(), c.expected);
        EXPECT_EQ(f.engine().count("baud"), c.baudRequests);
        EXPECT_EQ(f.engine().count("block"), c.blockRequests);
        EXPECT_EQ(asked, c.download == 0 ? 1 : 0);
        if (c.switched) {
            EXPECT_EQ(f.client.only("log 0 Reverting").front(),
                      "log 0 Reverting transfer rate to 19200...");
        }
    }
}

TEST_F(StoreTxnTest, LogDownloadReportsItsSummaryInPlaceOfTheSeconds)
{
    auto t = make<TestLogDownload>();
    t->summaryText = korr::String("1.50 KiB at 12 KiB/s");
    host.runImmediately(t.get(), client.signals);
    engine().script("block", {Reply(0)});
    engine().pump();
    EXPECT_EQ(client.only("log 0 Read log"),
              Strings{"log 0 Read log in 1.50 KiB at 12 KiB/s seconds."});
}

TEST(EcuTextFunctions, CoProcessorVersionOrder)
{
    struct Case
    {
        const char* a;
        const char* b;
        bool notLower;
    };
    const Case cases[] = {
        {"02S12", "02S12", true}, {"02S13", "02S12", true},  {"02S11", "02S12", false},
        {"03A00", "02Z99", true}, {"01Z99", "02A00", false}, {"02A12", "02Z12", true},
        {"02X00", "00X35", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(coProVersionNotLower(korr::String(c.a), korr::String(c.b)), c.notLower)
            << c.a << " " << c.b;
    for (const char* bad : {"2S12", "02S123", "0AS12", "02S1x", ""}) {
        EXPECT_THROW(coProVersionNotLower(korr::String(bad), korr::String("02S12")),
                     VersionParseException)
            << bad;
        EXPECT_THROW(coProVersionNotLower(korr::String("02S12"), korr::String(bad)),
                     korr::Exception)
            << bad;
    }
    try {
        coProVersionNotLower(korr::String("x"), korr::String("02S12"));
    } catch (const korr::Exception& e) {
        EXPECT_EQ(e.message(), "Invalid version string");
    }
}

} // namespace
} // namespace vellora::txntest
