#include "ecu/transactions/EcuCalXfer.h"

#include "core/foundation/paths/Paths.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/calibration/CalibrationFileIO.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/EcuRegister.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/SecurityChar.h"
#include "ecu/transactions/Ecu.h"
#include "ecu/transactions/tests/CalXferFixture.h"
#include "platform/clock/Clock.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

namespace vellora::txntest {
namespace {

using Strings = std::vector<std::string>;
using Bytes = std::vector<std::uint8_t>;

class CalXferTest : public ::testing::Test, public CalXferFixture
{
protected:
    korr::platform::PinnedTick pinnedTick;
    ~CalXferTest() override { pinnedTick.release(); }
};

TEST_F(CalXferTest, ReadAttachesTheImageAndReportsTheSeconds)
{
    pinnedTick.set(1000);
    auto t = make<EcuDownloadCal>();
    ASSERT_TRUE(host.runImmediately(t.get(), client.signals));
    ASSERT_EQ(engine().count("readCal"), 1);
    ASSERT_TRUE(t->target);
    const std::uint8_t value = 0x5A;
    t->target->writeBytes(EcuDataRef{0x4005, 1, 0}, &value, 0, 0);
    pinnedTick.set(3500);
    engine().script("readCal", {Reply(0)});
    engine().pump();

    EXPECT_EQ(t->resultCode(), 0u);
    EXPECT_EQ(client.only("log"), Strings{"log 0 Read calibration in 2.5 seconds."});
    EXPECT_FALSE(t->target);
    ASSERT_TRUE(t->result());
    EXPECT_EQ(host.ecu()->calibration(), t->result().get());
    EXPECT_TRUE(host.ecu()->synchronised());
    EXPECT_EQ(byteAt(*host.ecu()->calibration(), 0x4005), 0x5A);
}

TEST_F(CalXferTest, ReadOutcomesForTheEcusCalibration)
{
    struct Case
    {
        const char* name;
        std::uint32_t options;
        EcuError code;
        bool attached; // the image read becomes the Ecu's
    };
    const Case cases[] = {
        {"success", 0, 0, true},
        {"keep away", EcuDownloadCal::kDoNotAttach, 0, false},
        // A failed read leaves the image the user had, with its edits.
        {"failure keeps the image", 0, ecuerror::kReadFailed, false},
        {"failure kept away", EcuDownloadCal::kDoNotAttach, ecuerror::kReadFailed, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CalXferFixture f;
        Calibration earlier(*f.definition);
        const std::uint8_t edit = 0x33;
        earlier.writeBytes(EcuDataRef{0x4005, 1, 0}, &edit, 0, 0);
        f.host.ecu()->setCalibration(&earlier);
        f.host.ecu()->setSynchronised(false);
        auto t = f.make<EcuDownloadCal>(c.options);
        f.host.runImmediately(t.get(), f.client.signals);
        f.engine().script("readCal", {Reply(c.code)});
        f.engine().pump();
        EXPECT_EQ(t->resultCode(), c.code);
        if (c.attached) {
            EXPECT_EQ(f.host.ecu()->calibration(), t->result().get());
        } else {
            ASSERT_EQ(f.host.ecu()->calibration(), &earlier);
            EXPECT_EQ(byteAt(*f.host.ecu()->calibration(), 0x4005), edit);
        }
        EXPECT_EQ(f.host.ecu()->synchronised(), c.attached);
    }
}

TEST_F(CalXferTest, ReadSavesTheFileWithTheExtraBytes)
{
    korr::testing::TempDir dir;
    const korr::String path = korr::testing::pathText(dir / "read.cal");
    auto t = make<EcuDownloadCal>(path, 0u);
    t->extraBytes = {0xDE, 0xAD};
    host.runImmediately(t.get(), client.signals);
    const std::uint8_t value = 0x33;
    t->target->writeBytes(EcuDataRef{0x4001, 1, 0}, &value, 0, 0);
    engine().script("readCal", {Reply(0)});
    engine().pump();
    ASSERT_EQ(t->resultCode(), 0u);
    const std::string bytes = korr::testing::readFile(dir / "read.cal");
    ASSERT_GT(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\xDE\xAD");

    // Without extra bytes the file loads again.
    auto plain = make<EcuDownloadCal>(korr::testing::pathText(dir / "plain.cal"), 0u);
    host.runImmediately(plain.get(), client.signals);
    plain->target->writeBytes(EcuDataRef{0x4001, 1, 0}, &value, 0, 0);
    engine().script("readCal", {Reply(0)});
    engine().pump();
    std::vector<korr::String> warnings;
    auto loaded =
        loadCalibrationFile(korr::testing::pathText(dir / "plain.cal"), *definition, warnings);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(byteAt(*loaded, 0x4001), 0x33);
}

TEST_F(CalXferTest, ReadWhoseFileCannotBeWrittenFails)
{
    korr::testing::TempDir dir;
    auto t = make<EcuDownloadCal>(korr::testing::pathText(dir / "missing" / "read.cal"), 0u);
    host.runImmediately(t.get(), client.signals);
    engine().script("readCal", {Reply(0)});
    engine().pump();
    EXPECT_EQ(t->resultCode(), ecuerror::kFailedWritingFile);
}

TEST_F(CalXferTest, ReadThatCannotBeQueuedOrAlreadyRunsFails)
{
    engine().refuseRequests = true;
    auto refused = make<EcuDownloadCal>();
    host.runImmediately(refused.get(), client.signals);
    EXPECT_EQ(refused->resultCode(), ecuerror::kRequestNotCreated);
    EXPECT_FALSE(refused->target);

    engine().refuseRequests = false;
    auto busy = make<EcuDownloadCal>();
    busy->target = std::shared_ptr<Calibration>(newCalibration(*definition));
    host.runImmediately(busy.get(), client.signals);
    EXPECT_EQ(busy->resultCode(), 10u);
    EXPECT_EQ(engine().count("readCal"), 0);
}

TEST_F(CalXferTest, BlockTransferUnitsCheckTheNotRunningFlagOnce)
{
    EcuIdentity identity = definition->identity();
    identity.setBool("HasCalBlockTransfer", true);
    engine().setIdentity(identity);
    engine().setStatus(0x03);
    definition->registerAt(2)->setAddress(0x1F8, 1); // STAT1
    auto t = make<EcuDownloadCal>();
    host.runImmediately(t.get(), client.signals);
    ASSERT_EQ(engine().count("read"), 1);
    EXPECT_EQ(engine().count("readCal"), 0);
    engine().script("read", {Reply(0, {0x00})});
    engine().pump();
    EXPECT_TRUE(t->notRunningChecked);
    ASSERT_EQ(engine().count("readCal"), 1);
    engine().script("readCal", {Reply(0)});
    engine().pump();
    EXPECT_EQ(t->resultCode(), 0u);
    EXPECT_EQ(engine().count("read"), 1);
}

TEST_F(CalXferTest, SynchroniseReadsChecksumsThenTheCalibration)
{
    pinnedTick.set(1000);
    auto t = make<EcuSynchronizeCal>(0);
    host.runImmediately(t.get(), client.signals);
    // Region 0 has a checksum field; region 1 has none.
    ASSERT_EQ(engine().count("read"), 1);
    EXPECT_EQ(engine().requests[0].command.address, 0x403Eu);
    engine().script("read", {Reply(0, {0x12, 0x34})});
    engine().pump();
    EXPECT_EQ(t->regionChecksums, (std::vector<std::uint32_t>{0x1234, 0}));
    ASSERT_EQ(engine().count("readCal"), 1);
    engine().script("readCal", {Reply(0)});
    engine().pump();
    EXPECT_EQ(t->resultCode(), 0u);
    EXPECT_EQ(host.connected, std::vector<EcuError>{0});
    EXPECT_TRUE(host.ecu()->synchronised());
    EXPECT_EQ(client.only("log"),
              (Strings{"log 0 Reading checksums...", "log 0 Reading Calibration...",
                       "log 0 Read calibration in 0 seconds."}));
}

TEST_F(CalXferTest, SynchroniseGoesOnWhenAChecksumReadFails)
{
    auto t = make<EcuSynchronizeCal>(0);
    host.runImmediately(t.get(), client.signals);
    engine().script("read", {Reply(ecuerror::kReadFailed)});
    engine().pump();
    EXPECT_EQ(client.only("log 3"), Strings{"log 3 Reading checksums failed."});
    ASSERT_EQ(engine().count("readCal"), 1);
    engine().script("readCal", {Reply(ecuerror::kReadFailed)});
    engine().pump();
    EXPECT_EQ(t->resultCode(), ecuerror::kReadFailed);
    EXPECT_EQ(host.connected, std::vector<EcuError>{ecuerror::kReadFailed});
}

TEST_F(CalXferTest, SynchroniseReadsUnsecureDataForReasonFourOrWithoutUnlocking)
{
    struct Case
    {
        std::int32_t reason;
        bool withoutUnlocking;
        EcuError code;
        const char* lastLog;
    };
    const Case cases[] = {
        {4, false, 0, "log 0 Read unsecure data"},
        {0, true, 0, "log 0 Read unsecure data"},
        {4, false, ecuerror::kReadFailed, "log 3 Failed to read unsecure data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        CalXferFixture f;
        f.host.ecu()->setContinueWithoutUnlocking(c.withoutUnlocking);
        auto t = f.make<EcuSynchronizeCal>(c.reason);
        f.host.runImmediately(t.get(), f.client.signals);
        f.engine().script("read", {Reply(0, {0, 1})});
        f.engine().script("unsecure", {Reply(c.code)});
        f.engine().pump();
        EXPECT_EQ(f.engine().count("unsecure"), 1);
        EXPECT_EQ(f.engine().count("readCal"), 0);
        EXPECT_EQ(t->resultCode(), c.code);
        EXPECT_EQ(f.client.only("log").back(), c.lastLog);
    }
}

TEST_F(CalXferTest, SynchroniseWithoutDefinitionFails)
{
    host.ecu()->setDefinition(nullptr);
    auto t = make<EcuSynchronizeCal>(0);
    host.runImmediately(t.get(), client.signals);
    EXPECT_EQ(t->resultCode(), ecuerror::kDefinitionFileError);
}

TEST_F(CalXferTest, WriteReportsTheSecondsAndProgramsEe)
{
    auto source = std::shared_ptr<Calibration>(newCalibration(*definition));
    pinnedTick.set(1000);
    auto t = make<EcuUploadCal>(source);
    host.runImmediately(t.get(), client.signals);
    ASSERT_EQ(engine().count("writeCal"), 1);
    pinnedTick.set(3500);
    engine().script("writeCal", {Reply(0)});
    engine().script("programControl", {Reply(0)});
    engine().pump();
    EXPECT_EQ(t->resultCode(), 0u);
    EXPECT_EQ(t->writeResult, 0u);
    EXPECT_EQ(engine().count("programControl"), 1);
    EXPECT_EQ(client.only("log 0 W"), Strings{"log 0 Wrote calibration in 2.5 seconds."});
    EXPECT_TRUE(host.ecu()->synchronised());
}

TEST_F(CalXferTest, AFailedWriteIsReportedAfterTheEeProgramming)
{
    auto t = make<EcuUploadCal>(std::shared_ptr<Calibration>(newCalibration(*definition)));
    host.runImmediately(t.get(), client.signals);
    engine().script("writeCal", {Reply(ecuerror::kWriteFailed)});
    engine().script("programControl", {Reply(0)});
    engine().pump();
    EXPECT_EQ(engine().count("programControl"), 1);
    EXPECT_EQ(t->resultCode(), ecuerror::kWriteFailed);
}

TEST_F(CalXferTest, WriteSecuresAUnitWhoseCalibrationCarriesAPassword)
{
    for (const std::uint8_t character : {std::uint8_t(0), std::uint8_t(0xFF), std::uint8_t('A')}) {
        SCOPED_TRACE(int(character));
        CalXferFixture f;
        auto source = std::shared_ptr<Calibration>(newCalibration(*f.definition));
        source->writeBytes(EcuDataRef{0x4022, 1, 0}, &character, 0, 0);
        auto t = f.make<EcuUploadCal>(source);
        t->secureAfterWrite = true;
        f.host.runImmediately(t.get(), f.client.signals);
        f.engine().script("writeCal", {Reply(0)});
        f.engine().script("write", {Reply(0)});
        f.engine().script("programControl", {Reply(0)});
        f.engine().pump();
        const bool secured = character == 'A';
        ASSERT_EQ(f.engine().count("write"), secured ? 1 : 0);
        if (secured) {
            EXPECT_EQ(f.engine().requests[1].command.address, 0x4030u);
            EXPECT_EQ(f.engine().requests[1].command.data[0], 0x80);
        }
        EXPECT_EQ(f.engine().count("programControl"), 1);
        EXPECT_EQ(t->resultCode(), 0u);
    }
}

TEST_F(CalXferTest, WritingAnOlderVersionToAnUnsynchronisedUnitSynchronisesThenConverts)
{
    auto older = makeDefinition("0.90");
    // The older version kept "Idle" two bytes further on.
    older->findParameter("Idle")->setAddress(0x4002, 2);
    auto source = std::shared_ptr<Calibration>(newCalibration(*older));
    const std::uint8_t idle[2] = {0x34, 0x12};
    source->writeBytes(EcuDataRef{0x4002, 2, 0}, idle, 0, 0);
    host.ecu()->setSynchronised(false);

    auto t = make<EcuUploadCal>(source);
    host.runImmediately(t.get(), client.signals);
    ASSERT_EQ(host.started.size(), 1u);
    EXPECT_EQ(host.started[0]->title(), "Synchronize Calibration");
    EXPECT_EQ(engine().count("writeCal"), 0);
    engine().script("read", {Reply(0, {0, 0})});
    engine().script("readCal", {Reply(0)});
    engine().pump();
    ASSERT_EQ(engine().count("writeCal"), 1);
    EXPECT_EQ(client.only("log 0 Conv"),
              (Strings{"log 0 Converting calibration data from KX9 0.90 to KX9 1.00...",
                       "log 0 Conversion completed."}));
    ASSERT_TRUE(t->source);
    EXPECT_EQ(byteAt(*t->source, 0x4000), 0x34);
    EXPECT_EQ(byteAt(*t->source, 0x4001), 0x12);
    engine().script("writeCal", {Reply(0)});
    engine().script("programControl", {Reply(0)});
    engine().pump();
    EXPECT_EQ(t->resultCode(), 0u);
}

TEST_F(CalXferTest, AFailedConversionCompletesWithItsCode)
{
    auto t =
        make<EcuUploadCal>(std::shared_ptr<Calibration>(newCalibration(*makeDefinition("0.90"))));
    t->converter = [](const Calibration&, const Vdf&, std::shared_ptr<Calibration>&) {
        return ecuerror::kIncorrectEcuType;
    };
    host.runImmediately(t.get(), client.signals);
    EXPECT_EQ(t->resultCode(), ecuerror::kIncorrectEcuType);
    EXPECT_EQ(client.only("log 3"),
              Strings{"log 3 Can not program calibration: could not convert calibration for "
                      "this ECU."});
    EXPECT_EQ(engine().count("writeCal"), 0);
}

TEST_F(CalXferTest, WriteLoadsItsFile)
{
    korr::testing::TempDir dir;
    const korr::String path = korr::testing::pathText(dir / "source.cal");
    auto image = newCalibration(*definition);
    const std::uint8_t value = 0x77;
    image->writeBytes(EcuDataRef{0x4003, 1, 0}, &value, 0, 0);
    std::vector<korr::String> warnings;
    ASSERT_EQ(image->saveToPath(path, warnings), 0);
    auto t = make<EcuUploadCal>(path);
    host.runImmediately(t.get(), client.signals);
    ASSERT_EQ(engine().count("writeCal"), 1);
    EXPECT_EQ(byteAt(*t->source, 0x4003), 0x77);

    auto missing = make<EcuUploadCal>(korr::testing::pathText(dir / "none.cal"));
    host.runImmediately(missing.get(), client.signals);
    EXPECT_NE(missing->resultCode(), 0u);
    EXPECT_FALSE(missing->isPending());
}

TEST_F(CalXferTest, VerifyComparesTheReadBackWithThePcCopy)
{
    struct Case
    {
        const char* name;
        bool differ;
        bool noPrompt;
        EcuError expected;
    };
    const Case cases[] = {
        {"equal", false, false, 0},
        {"different", true, false, 19},
        {"silent", true, true, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CalXferFixture f;
        Calibration pc(*f.definition);
        f.host.ecu()->setCalibration(&pc);
        auto t = f.make<EcuVerifyCal>();
        t->setNoPrompt(c.noPrompt);
        f.host.runImmediately(t.get(), f.client.signals);
        ASSERT_TRUE(t->readBack);
        if (c.differ) {
            const std::uint8_t value = 1;
            t->readBack->writeBytes(EcuDataRef{0x4004, 1, 0}, &value, 0, 0);
        }
        f.engine().script("readCal", {Reply(0)});
        f.engine().pump();
        EXPECT_EQ(t->resultCode(), c.expected);
        EXPECT_EQ(f.host.verifySilent, std::vector<bool>{c.noPrompt});
        EXPECT_EQ(f.client.only("log 0 [Verify]").size(), 1u);
    }
}

TEST_F(CalXferTest, VerifyWhileDisconnectedFailsWithoutConnecting)
{
    engine().setStatus(0);
    auto t = make<EcuVerifyCal>();
    host.runImmediately(t.get(), client.signals);
    EXPECT_EQ(t->resultCode(), ecuerror::kOperationFailed);
    EXPECT_EQ(client.only("log"), Strings{"log 3 Cannot verify when disconnected."});
    EXPECT_TRUE(engine().requests.empty());
    EXPECT_TRUE(host.removed.empty()); // no connect ran
}

TEST(CalXferClearTest, ClearToDefaultsWritesAFullImageAndTheEcuHoldsItAfterwards)
{
    struct Case
    {
        const char* name;
        EcuError code;
    };
    const Case cases[] = {{"success", 0}, {"failed write", ecuerror::kWriteFailed}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CalXferFixture f;
        // The PC's image holds an edit the defaults do not.
        Calibration earlier(*f.definition);
        const std::uint8_t edit = 0x33;
        earlier.writeBytes(EcuDataRef{0x4000, 1, 0}, &edit, 0, 0);
        f.host.ecu()->setCalibration(&earlier);
        f.host.ecu()->setSynchronised(false);
        auto t = f.make<EcuClearCal>(true, 0);
        f.host.runImmediately(t.get(), f.client.signals);
        ASSERT_EQ(f.engine().count("writeCal"), 1);
        EXPECT_EQ(f.engine().count("clearCal"), 0);
        f.engine().script("writeCal", {Reply(c.code)});
        f.engine().script("programControl", {Reply(0)});
        f.engine().pump();
        EXPECT_EQ(t->resultCode(), c.code);
        ICalibration* held = f.host.ecu()->calibration();
        ASSERT_NE(held, nullptr);
        if (c.code == 0) {
            EXPECT_EQ(f.engine().count("programControl"), 1);
            EXPECT_EQ(f.client.only("log 0 Cleared").size(), 1u);
            // What the unit was given (900 in "Idle") is what the PC holds.
            EXPECT_NE(held, &earlier);
            EXPECT_EQ(byteAt(*held, 0x4000) | byteAt(*held, 0x4001) << 8, 900);
            EXPECT_TRUE(f.host.ecu()->synchronised());
        } else {
            // A write that failed leaves the image the user had.
            EXPECT_EQ(held, &earlier);
            EXPECT_EQ(byteAt(*held, 0x4000), edit);
            EXPECT_FALSE(f.host.ecu()->synchronised());
        }
        f.host.ecu()->setCalibration(nullptr);
    }
}

TEST_F(CalXferTest, PlainClearSendsOnlyTheClearRequestAndOffersAReset)
{
    auto t = make<EcuClearCal>(false, ecuerror::kSecured);
    host.runImmediately(t.get(), client.signals);
    EXPECT_EQ(engine().count("clearCal"), 1);
    EXPECT_EQ(engine().count("writeCal"), 0);
    engine().script("clearCal", {Reply(0)});
    engine().script("programControl", {Reply(0)});
    engine().script("read", {Reply(0, {0})}); // "Stat Prog EE" reads 0
    definition->createParameter()->setName("Stat Prog EE");
    definition->findParameter("Stat Prog EE")->setAddress(0x5008, 1);
    definition->findParameter("Stat Prog EE")->setDataType(11);
    engine().pump();
    EXPECT_EQ(t->resultCode(), 0u);
    EXPECT_EQ(host.resetPrompts, std::vector<int>{9});
}

TEST_F(CalXferTest, ReadChecksumsFillsThePcImage)
{
    Calibration pc(*definition);
    host.ecu()->setCalibration(&pc);
    auto t = make<EcuReadChecksums>();
    host.runImmediately(t.get(), client.signals);
    engine().script("read", {Reply(0, {0xAB, 0xCD})});
    engine().pump();
    EXPECT_EQ(t->resultCode(), 0u);
    ASSERT_EQ(t->checksums.size(), 2u);
    EXPECT_EQ(t->checksums[0].payload(), 0xABCDu);
    EXPECT_TRUE(t->checksums[1].isUndefined());
    EXPECT_EQ(byteAt(pc, 0x403E), 0xAB);
    EXPECT_EQ(byteAt(pc, 0x403F), 0xCD);
    EXPECT_EQ(client.only("log"), (Strings{"log 0 Reading checksums...", "log 0 Read checksums."}));
}

TEST_F(CalXferTest, ReadArrayReadsElementByElement)
{
    Calibration pc(*definition);
    host.ecu()->setCalibration(&pc);
    auto t = make<EcuReadArray>(korr::String("Read Table"), EcuArrayLocation{0x4008, 2, 0}, 3u);
    host.runImmediately(t.get(), client.signals);
    engine().script("read", {Reply(0, {1, 2}), Reply(0, {3, 4}), Reply(0, {5, 6})});
    engine().pump();
    EXPECT_EQ(t->resultCode(), 0u);
    EXPECT_EQ(t->bytes, (Bytes{1, 2, 3, 4, 5, 6}));
    ASSERT_EQ(engine().count("read"), 3);
    EXPECT_EQ(engine().requests[2].command.address, 0x400Cu);
    EXPECT_EQ(engine().requests[2].command.size, 2u);
    EXPECT_EQ(byteAt(pc, 0x400D), 6);

    auto failing = make<EcuReadArray>(korr::String("Read"), EcuArrayLocation{0x4008, 2, 0}, 2u);
    host.runImmediately(failing.get(), client.signals);
    engine().script("read", {Reply(ecuerror::kReadFailed)});
    engine().pump();
    EXPECT_EQ(failing->resultCode(), ecuerror::kReadFailed);
    EXPECT_EQ(failing->index, 0u);
}

TEST_F(CalXferTest, ClearArrayWritesTheValueIntoEveryElement)
{
    Calibration pc(*definition);
    host.ecu()->setCalibration(&pc);
    auto t = make<EcuClearArray>(korr::String("Clear Table"), EcuArrayLocation{0x4008, 2, 0}, 3u,
                                 Bytes{0xEE});
    host.runImmediately(t.get(), client.signals);
    engine().script("write", {Reply(0), Reply(0), Reply(0)});
    engine().pump();
    EXPECT_EQ(t->resultCode(), 0u);
    ASSERT_EQ(engine().count("write"), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(engine().requests[i].command.address, 0x4008u + 2u * i);
        EXPECT_EQ(engine().requests[i].command.data.size(), 2u);
        EXPECT_EQ(byteAt(pc, 0x4008 + 2 * i), 0xEE);
        EXPECT_EQ(byteAt(pc, 0x4009 + 2 * i), 0x00);
    }
}

TEST_F(CalXferTest, NotReadyTransfersConnectFirst)
{
    engine().setStatus(0);
    auto t = make<EcuDownloadCal>();
    host.runImmediately(t.get(), client.signals);
    EXPECT_EQ(host.removed, std::vector<EcuTransaction*>{t.get()});
    EXPECT_EQ(engine().count("readCal"), 0);
}

} // namespace
} // namespace vellora::txntest
