#include "core/foundation/paths/Paths.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/calibration/EngineHistoryLog.h"
#include "ecu/comms/KorrCommsFactory.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/EcuRegister.h"
#include "ecu/objects/Parameter.h"
#include "ecu/transactions/Ecu.h"
#include "ecu/transactions/EcuDownloadLog.h"
#include "ecu/transactions/EcuEngineHistoryLogTransactions.h"
#include "ecu/transactions/EcuFileTransactions.h"
#include "ecu/transactions/EcuSynchroniseStep.h"
#include "ecu/transactions/tests/TransactionFakes.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <regex>

namespace vellora::txntest::logfile_test {

using Strings = std::vector<std::string>;
using Bytes = std::vector<std::uint8_t>;
using korr::testing::pathText;

// Stands in for the synchronise transaction: one identify request, and on
// its success the ECU is marked synchronised (when `marks` is set).
class FakeSynchronise : public EcuTransaction
{
public:
    FakeSynchronise(std::int32_t reason, bool marks)
        : EcuTransaction("Synchronize Calibration"), reason(reason), marks(marks)
    {}
    bool run() override
    {
        return requestStep([this] { return ecu()->commsApi().identify(); },
                           [this](EcuError code) {
                               if (code == 0 && marks)
                                   ecu()->setSynchronised(true);
                               complete(code);
                           });
    }
    std::int32_t reason;
    bool marks;
};

// A port of the given kind whose engines are fake ones.
class KindPortFactory : public KorrCommsFactory
{
public:
    explicit KindPortFactory(PortKind kind) : KorrCommsFactory("port", kind, 57600, 1.0, 0) {}
    std::unique_ptr<Comms> createComms(const CommsOwner&) override
    {
        auto engine = std::make_unique<FakeComms>();
        last = engine.get();
        return engine;
    }
    std::unique_ptr<comms::Port> createPort() override { return nullptr; }
    FakeComms* last = nullptr;
};

// A definition with a calibration region, "TXBaudEx", "EHL Edit Enable"
// (one byte at 0x300) and the named system constants.
std::shared_ptr<Vdf> makeDefinition(const std::vector<const char*>& constants,
                                    bool editEnable = false, bool baud = true)
{
    auto definition = std::make_shared<Vdf>();
    definition->setName("LOGTEST");
    definition->setIdentity(EcuIdentity::legacy("LOGTEST", "1.00"));
    Region* region = definition->createRegion();
    region->setName("CAL");
    region->setRange(0x4000, 0x20);
    region->setKind(0);
    region->setPresent(true);
    if (baud) {
        Parameter* rate = definition->createParameter();
        rate->setName("TXBaudEx");
        rate->setDataType(11);
        rate->setAddress(0x200, 1);
    }
    if (editEnable) {
        Parameter* lock = definition->createParameter();
        lock->setName("ehl edit ENABLE");
        lock->setDataType(11);
        lock->setAddress(0x300, 1);
    }
    for (const char* name : constants)
        definition->addSystemConstant({korr::String(name), korr::String("1")});
    definition->finishLoading();
    return definition;
}

// A ready ECU on a port of the kind, with a definition and a synchronised
// calibration; the synchronise step is the fake one.
struct Bench
{
    explicit Bench(std::shared_ptr<Vdf> vdf, PortKind portKind = PortKind::Ethernet)
        : definition(std::move(vdf))
    {
        auto factory = std::make_shared<KindPortFactory>(portKind);
        host.ecu()->open(&host, factory);
        engine = factory->last;
        engine->setStatus(0x03);
        calibration = std::make_unique<Calibration>(definition);
        host.ecu()->setDefinition(definition.get());
        host.ecu()->setCalibration(calibration.get());
        host.ecu()->setSynchronised(true);
        host.ecu()->synchroniseMaker = [this](std::int32_t reason) {
            syncReasons.push_back(reason);
            return new FakeSynchronise(reason, syncMarks);
        };
    }

    bool start(EcuTransaction* transaction)
    {
        kept = transaction;
        return host.runImmediately(transaction, client.signals);
    }
    Strings logs() const { return client.only("log "); }

    std::shared_ptr<Vdf> definition;
    std::unique_ptr<Calibration> calibration;
    FakeHost host;
    FakeComms* engine = nullptr;
    ClientRecorder client;
    EcuTransactionPtr kept;
    std::vector<std::int32_t> syncReasons;
    bool syncMarks = true;
};

bool matches(const std::string& text, const char* pattern)
{
    return std::regex_match(text, std::regex(pattern));
}

// ---------------------------------------------------------------------------
// File requests and the GPS start line
// ---------------------------------------------------------------------------

struct FileCase
{
    const char* name;
    std::function<EcuTransaction*()> make;
    const char* kind;    // the engine's request kind
    const char* success; // the success line, as a pattern
};

std::vector<FileCase> fileCases()
{
    GpsBeaconStartLine line{0.1, 0.2, 0.3, 0.4, 1.5};
    return {
        {"read", [] { return new EcuReadEcuFile(3, "/tmp/x"); }, "block",
         R"(log 0 Read file in [0-9.e+-]+ seconds\.)"},
        {"write", [] { return new EcuWriteEcuFile(3, "/tmp/x"); }, "block",
         R"(log 0 Wrote file in [0-9.e+-]+ seconds\.)"},
        {"erase", [] { return new EcuEraseEcuFile(11); }, "block",
         R"(log 0 Erased file in [0-9.e+-]+ seconds\.)"},
        {"gps", [line] { return new EcuProgramGpsBeaconStartLine(line); }, "write",
         R"(log 0 Programmed GPS beacon in [0-9.e+-]+ seconds\.)"},
    };
}

TEST(EcuFileTransactionsTest, OneRequestCompletesWithItsCode)
{
    for (const FileCase& c : fileCases()) {
        SCOPED_TRACE(c.name);
        for (EcuError code : {EcuError(0), EcuError(0x2000 | 23)}) {
            Bench b(makeDefinition({}));
            b.engine->script(c.kind, {Reply(code)});
            ASSERT_TRUE(b.start(c.make()));
            EXPECT_EQ(b.engine->count(c.kind), 1);
            b.engine->pump();
            EXPECT_EQ(b.host.completions.size(), 1u);
            EXPECT_EQ(b.kept->resultCode(), code);
            const Strings logs = b.logs();
            if (code == 0) {
                ASSERT_EQ(logs.size(), 1u);
                EXPECT_TRUE(matches(logs[0], c.success)) << logs[0];
            } else {
                EXPECT_TRUE(logs.empty());
            }
            EXPECT_TRUE(b.syncReasons.empty());
        }
    }
}

TEST(EcuFileTransactionsTest, RefusedRequest)
{
    for (const FileCase& c : fileCases()) {
        SCOPED_TRACE(c.name);
        Bench b(makeDefinition({}));
        b.engine->refuseRequests = true;
        EXPECT_FALSE(b.start(c.make()));
        if (std::string(c.name) == "gps") {
            // The host reports the failed start; the transaction itself
            // never completes.
            EXPECT_TRUE(b.kept->isPending());
            EXPECT_EQ(b.client.only("completed"), Strings{"completed 0x11"});
        } else {
            EXPECT_EQ(b.kept->resultCode(), ecuerror::kRequestNotCreated);
        }
    }
}

TEST(EcuFileTransactionsTest, SynchronisesFirstWhenTheImageDoesNotMatch)
{
    for (const FileCase& c : fileCases()) {
        SCOPED_TRACE(c.name);
        Bench b(makeDefinition({}));
        b.host.ecu()->setSynchronised(false);
        b.engine->script("identify", {Reply(0)});
        b.engine->script(c.kind, {Reply(0)});
        ASSERT_TRUE(b.start(c.make()));
        EXPECT_EQ(b.syncReasons, std::vector<std::int32_t>{0});
        EXPECT_EQ(b.engine->count(c.kind), 0);
        b.engine->pump();
        EXPECT_EQ(b.engine->count(c.kind), 1);
        EXPECT_EQ(b.kept->resultCode(), 0u);

        // A failed synchronise is what the client hears; the request is
        // never queued.
        Bench failing(makeDefinition({}));
        failing.host.ecu()->setSynchronised(false);
        failing.engine->script("identify", {Reply(0x2000)});
        failing.start(c.make());
        failing.engine->pump();
        EXPECT_EQ(failing.engine->count(c.kind), 0);
        EXPECT_EQ(failing.client.only("completed"), Strings{"completed 0x2000"});
    }
}

TEST(EcuFileTransactionsTest, GpsLineIsTheRequestPayload)
{
    Bench b(makeDefinition({}));
    const GpsBeaconStartLine line{-0.5, 0.25, 1e-7, 3.0, 6.25};
    ASSERT_TRUE(b.start(new EcuProgramGpsBeaconStartLine(line)));
    ASSERT_EQ(b.engine->requests.size(), 1u);
    const CommsCommand& command = b.engine->requests[0].command;
    EXPECT_EQ(command.code, commscode::kPortCommand2);
    EXPECT_EQ(command.address, 0xFFFFFFFFu);
    EXPECT_EQ(command.size, 1u);
    ASSERT_EQ(command.data.size(), GpsBeaconStartLine::kBytes);
    std::uint8_t expected[GpsBeaconStartLine::kBytes];
    line.toBytes(expected);
    EXPECT_EQ(std::memcmp(command.data.data(), expected, sizeof expected), 0);
}

TEST(EcuFileTransactionsTest, SecondsAreInTheShortestGeneralForm)
{
    EXPECT_EQ(secondsTextOf(2.5).toUtf8(), "2.5");
    EXPECT_EQ(secondsTextOf(0.0).toUtf8(), "0");
    EXPECT_EQ(secondsTextOf(12.125).toUtf8(), "12.125");
}

// ---------------------------------------------------------------------------
// Log download
// ---------------------------------------------------------------------------

TEST(EcuDownloadLogTest, RateIsRaisedOnlyOnSerialSimulatorAndFtdiPorts)
{
    struct Case
    {
        PortKind portKind;
        bool asked;
    };
    for (const Case c :
         {Case{PortKind::Com, true}, Case{PortKind::Simulator, true}, Case{PortKind::Ftdi, true},
          Case{PortKind::Zsb, false}, Case{PortKind::Ethernet, false}}) {
        SCOPED_TRACE(int(c.portKind));
        Bench b(makeDefinition({"NO_LOG_DOWNLOAD_NRF_CHECK"}), c.portKind);
        auto* download = new EcuDownloadLog("/tmp/none.log");
        int asked = 0;
        download->setChooseTransferRate([&](EcuDownloadLog::RateChoice& choice) {
            ++asked;
            EXPECT_NE(choice.baudObject, nullptr);
            choice.rate = 921600;
            return true;
        });
        b.engine->script("baud", {Reply(0), Reply(0)});
        b.engine->script("block", {Reply(0)});
        ASSERT_TRUE(b.start(download));
        b.engine->pump();
        EXPECT_EQ(asked, c.asked ? 1 : 0);
        EXPECT_EQ(b.kept->resultCode(), 0u);
        const Strings logs = b.logs();
        if (c.asked) {
            // Switched, downloaded, switched back once.
            EXPECT_EQ(b.engine->count("baud"), 2);
            ASSERT_EQ(logs.size(), 5u);
            EXPECT_EQ(logs[0], "log 0 Switching transfer rate to 921600...");
            EXPECT_EQ(logs[1], "log 0 Transfer rate switched to 921600.");
            EXPECT_TRUE(matches(logs[2], R"(log 0 Read log in [0-9.e+-]+ seconds\.)"));
            EXPECT_EQ(logs[3], "log 0 Reverting transfer rate to 0...");
            EXPECT_EQ(logs[4], "log 0 Reverted transfer rate.");
        } else {
            EXPECT_EQ(b.engine->count("baud"), 0);
            ASSERT_EQ(logs.size(), 1u);
        }
    }
}

TEST(EcuDownloadLogTest, ChooserIsNotAskedWithoutTheRateObject)
{
    Bench b(makeDefinition({"NO_LOG_DOWNLOAD_NRF_CHECK"}, false, false), PortKind::Com);
    auto* download = new EcuDownloadLog("/tmp/none.log");
    int asked = 0;
    download->setChooseTransferRate([&](EcuDownloadLog::RateChoice&) { return ++asked, true; });
    b.engine->script("block", {Reply(0)});
    b.start(download);
    b.engine->pump();
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(b.kept->resultCode(), 0u);
}

TEST(EcuDownloadLogTest, RateSwitchFailures)
{
    {
        // The switch itself fails: nothing is downloaded.
        Bench b(makeDefinition({"NO_LOG_DOWNLOAD_NRF_CHECK"}), PortKind::Com);
        auto* download = new EcuDownloadLog("/tmp/none.log");
        download->setChooseTransferRate([](EcuDownloadLog::RateChoice&) { return true; });
        b.engine->script("baud", {Reply(0x2000)});
        b.start(download);
        b.engine->pump();
        EXPECT_EQ(b.kept->resultCode(), 0x2000u);
        EXPECT_EQ(b.engine->count("block"), 0);
        EXPECT_EQ(b.logs().back(), "log 2 Failed to switch transfer rate.");
    }
    {
        // The download fails: the rate goes back without waiting.
        Bench b(makeDefinition({"NO_LOG_DOWNLOAD_NRF_CHECK"}), PortKind::Com);
        auto* download = new EcuDownloadLog("/tmp/none.log");
        download->setChooseTransferRate([](EcuDownloadLog::RateChoice&) { return true; });
        b.engine->script("baud", {Reply(0)});
        b.engine->script("block", {Reply(23)});
        b.start(download);
        b.engine->pump();
        EXPECT_EQ(b.kept->resultCode(), 23u);
        EXPECT_EQ(b.engine->count("baud"), 2);
        EXPECT_EQ(b.logs().back(), "log 0 Reverting transfer rate to 0...");
    }
}

TEST(EcuDownloadLogTest, NotRunningCheckRunsOnceUnlessTheDefinitionSkipsIt)
{
    for (bool skip : {false, true}) {
        SCOPED_TRACE(skip);
        auto definition =
            skip ? makeDefinition({"NO_LOG_DOWNLOAD_NRF_CHECK"}) : makeDefinition({});
        definition->registerAt(2)->setAddress(0x1F8, 1); // STAT1
        Bench b(definition);
        b.engine->script("read", {Reply(0, {0x00})});
        b.engine->script("block", {Reply(0)});
        b.start(new EcuDownloadLog("/tmp/none.log"));
        b.engine->pump();
        EXPECT_EQ(b.kept->resultCode(), 0u);
        // The check reads STAT1 once.
        EXPECT_EQ(b.engine->count("read"), skip ? 0 : 1);
        EXPECT_EQ(b.engine->count("block"), 1);
    }
}

TEST(EcuDownloadLogTest, SynchronisesOnceWithConnectReasonOne)
{
    Bench b(makeDefinition({"NO_LOG_DOWNLOAD_NRF_CHECK"}));
    b.host.ecu()->setSynchronised(false);
    // The image stays unmatched: the download goes on after one attempt.
    b.syncMarks = false;
    b.engine->script("identify", {Reply(0)});
    b.engine->script("block", {Reply(0)});
    b.start(new EcuDownloadLog("/tmp/none.log"));
    b.engine->pump();
    EXPECT_EQ(b.syncReasons, std::vector<std::int32_t>{1});
    EXPECT_EQ(b.kept->resultCode(), 0u);
}

TEST(EcuDownloadLogTest, LoggingListIsValidatedOnlyOnAnUnsecuredEcu)
{
    for (bool secured : {false, true}) {
        SCOPED_TRACE(secured);
        Bench b(makeDefinition({"NO_LOG_DOWNLOAD_NRF_CHECK"}));
        b.engine->setStatus(secured ? 0x07 : 0x03);
        b.host.logListValid = false;
        b.engine->script("block", {Reply(0)});
        const bool started = b.start(new EcuDownloadLog("/tmp/none.log"));
        b.engine->pump();
        EXPECT_EQ(b.host.logListValidations, secured ? 0 : 1);
        EXPECT_EQ(started, secured);
        EXPECT_EQ(b.kept->resultCode(), secured ? 0u : ecuerror::kAbortedByUser);
        if (!secured) {
            EXPECT_EQ(b.logs(), Strings{"log 3 Internal logging setup is not valid."});
        }
    }
}

TEST(EcuDownloadLogTest, EraseQuestionAfterTheTransfer)
{
    struct Case
    {
        int answer;
        EcuError result;
        int blocks; // download, and the erase when asked for
    };
    for (const Case c : {Case{1, 0, 2}, Case{2, ecuerror::kAbortedByUser, 1}, Case{0, 0, 1}}) {
        SCOPED_TRACE(c.answer);
        Bench b(makeDefinition({"NO_LOG_DOWNLOAD_NRF_CHECK"}), PortKind::Com);
        auto* download = new EcuDownloadLog("/tmp/none.log");
        download->setChooseTransferRate([](EcuDownloadLog::RateChoice&) { return true; });
        int asked = 0;
        download->setAskEraseLog([&] { return ++asked, c.answer; });
        b.engine->script("baud", {Reply(0), Reply(0)});
        b.engine->script("block", {Reply(0), Reply(0)});
        b.start(download);
        b.engine->pump();
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(b.kept->resultCode(), c.result);
        EXPECT_EQ(b.engine->count("block"), c.blocks);
        // Reverted once, before the question.
        EXPECT_EQ(b.engine->count("baud"), 2);
    }
    {
        // A failed erase is the result.
        Bench b(makeDefinition({"NO_LOG_DOWNLOAD_NRF_CHECK"}));
        auto* download = new EcuDownloadLog("/tmp/none.log");
        download->setAskEraseLog([] { return 1; });
        b.engine->script("block", {Reply(0), Reply(27)});
        b.start(download);
        b.engine->pump();
        EXPECT_EQ(b.kept->resultCode(), 27u);
    }
}

TEST(EcuDownloadLogTest, DurationTextReplacesTheSeconds)
{
    Bench b(makeDefinition({"NO_LOG_DOWNLOAD_NRF_CHECK"}));
    auto* download = new EcuDownloadLog("/tmp/none.log");
    download->setDurationText("1 min 3 s");
    b.engine->script("block", {Reply(0)});
    b.start(download);
    b.engine->pump();
    EXPECT_EQ(b.logs(), Strings{"log 0 Read log in 1 min 3 s seconds."});
}

TEST(EcuDownloadLogTest, BeforeDownloadOwnerGoneCancels)
{
    Bench b(makeDefinition({"NO_LOG_DOWNLOAD_NRF_CHECK"}));
    struct Owner : korr::GuardedObject
    {};
    auto owner = std::make_unique<Owner>();
    auto* download = new EcuDownloadLog("/tmp/none.log");
    int calls = 0;
    download->setBeforeDownload([&](korr::String&) { ++calls; }, owner.get());
    owner.reset();
    b.start(download);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(b.engine->count("block"), 0);
    EXPECT_EQ(b.kept->resultCode(), ecuerror::kAborted);
}

TEST(EcuDownloadLogTest, HasNewDataOnlyForANewNonEmptyTarget)
{
    korr::testing::TempDir dir;
    const korr::String target = pathText(dir / "log.bin");
    Bench b(makeDefinition({"NO_LOG_DOWNLOAD_NRF_CHECK"}));
    auto* download = new EcuDownloadLog(target);
    korr::String seen;
    download->setBeforeDownload([&](korr::String& path) { seen = path; });
    EcuTransactionPtr keep(download);
    EXPECT_FALSE(download->hasNewData());
    b.engine->script("block", {Reply(0)});
    b.start(download);
    EXPECT_EQ(seen, target);
    korr::testing::writeFile(dir / "log.bin", "");
    EXPECT_FALSE(download->hasNewData()); // empty
    korr::testing::writeFile(dir / "log.bin", "records");
    b.engine->pump();
    EXPECT_TRUE(download->hasNewData());
}

// ---------------------------------------------------------------------------
// Engine history log
// ---------------------------------------------------------------------------

Bytes pattern(std::size_t size)
{
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = std::uint8_t(i * 7 + (i >> 8));
    return bytes;
}

TEST(EcuEngineHistoryLogTest, DownloadWrapsUpToOneMebibyte)
{
    for (std::size_t size : {std::size_t(0), std::size_t(1000), std::size_t(1048576),
                             std::size_t(1048577)}) {
        SCOPED_TRACE(size);
        korr::testing::TempDir dir;
        Bench b(makeDefinition({"HAS_EHL"}));
        const Bytes raw = pattern(size);
        korr::testing::writeFile(dir / "e.ehl", std::string(raw.begin(), raw.end()));
        b.engine->script("block", {Reply(0)});
        ASSERT_TRUE(b.start(new EcuDownloadEngineHistoryLog(pathText(dir / "e.ehl"))));
        b.engine->pump();
        if (size > EcuDownloadEngineHistoryLog::kMaxLogBytes) {
            EXPECT_EQ(b.kept->resultCode(), ecuerror::kInvalidResponse);
            EXPECT_EQ(korr::testing::readFile(dir / "e.ehl").size(), size);
            continue;
        }
        EXPECT_EQ(b.kept->resultCode(), 0u);
        EngineHistoryLog log;
        log.load(pathText(dir / "e.ehl"), EngineHistoryLog::kDataOnly);
        EXPECT_EQ(log.data(), raw);
        EXPECT_TRUE(matches(b.logs().at(0),
                            R"(log 0 Read engine history log in [0-9.e+-]+ seconds\.)"));
    }
}

TEST(EcuEngineHistoryLogTest, DownloadCarriesTheEcuCalibration)
{
    korr::testing::TempDir dir;
    Bench b(makeDefinition({"HAS_EHL"}));
    const Bytes block = pattern(0x20);
    ASSERT_TRUE(b.calibration->writeBytes({0x4000, 0x20, 0}, block.data(), 0, 0));
    korr::testing::writeFile(dir / "e.ehl", "history");
    b.engine->script("block", {Reply(0)});
    b.start(new EcuDownloadEngineHistoryLog(pathText(dir / "e.ehl")));
    b.engine->pump();
    ASSERT_EQ(b.kept->resultCode(), 0u);

    // The file's image is a calibration of the ECU's definition.
    auto installed = makeDefinition({"HAS_EHL"});
    auto services = std::make_shared<EcuServices>();
    services->findDefinition = [&](const EcuIdentityList&) { return installed; };
    EngineHistoryLog log(services);
    log.load(pathText(dir / "e.ehl"));
    ASSERT_NE(log.calibration(), nullptr);
    Bytes read(0x20);
    ASSERT_TRUE(log.calibration()->readBytes({0x4000, 0x20, 0}, read.data()));
    EXPECT_EQ(read, block);
}

TEST(EcuEngineHistoryLogTest, FailedDownloadLeavesTheFileAsTheEngineLeftIt)
{
    korr::testing::TempDir dir;
    Bench b(makeDefinition({"HAS_EHL"}));
    korr::testing::writeFile(dir / "e.ehl", "part");
    b.engine->script("block", {Reply(0x4000 | 23)});
    b.start(new EcuDownloadEngineHistoryLog(pathText(dir / "e.ehl")));
    b.engine->pump();
    EXPECT_EQ(b.kept->resultCode(), EcuError(0x4000 | 23));
    EXPECT_EQ(korr::testing::readFile(dir / "e.ehl"), "part");
    EXPECT_TRUE(b.logs().empty());
}

TEST(EcuEngineHistoryLogTest, BothKindsNeedEhlSupport)
{
    const std::function<EcuTransaction*()> makers[] = {
        [] { return new EcuDownloadEngineHistoryLog("/tmp/none.ehl"); },
        [] { return new EcuWriteEngineHistoryLog("/tmp/none.ehl", 1); },
    };
    for (const auto& make : makers) {
        Bench b(makeDefinition({}, true));
        EXPECT_FALSE(b.start(make()));
        EXPECT_EQ(b.kept->resultCode(), ecuerror::kNotSupported);
        EXPECT_EQ(b.logs(),
                  Strings{"log 3 ECU definition file does not report that EHL is supported."});
        EXPECT_TRUE(b.engine->requests.empty());
    }
}

// Saves an engine history log file with the data and no calibration.
korr::String historyFile(const korr::testing::TempDir& dir, const Bytes& data)
{
    EngineHistoryLog log;
    log.setData(data.data(), int(data.size()));
    const korr::String path = pathText(dir / "source.ehl");
    log.save(path);
    return path;
}

TEST(EcuEngineHistoryLogTest, WriteOpensAndClosesTheEditLock)
{
    struct Case
    {
        bool lock;
        EcuError writeCode;
        EcuError closeCode;
    };
    for (const Case c : {Case{false, 0, 0}, Case{false, 18, 0}, Case{true, 0, 0},
                         Case{true, 18, 0}, Case{true, 0, 18}}) {
        SCOPED_TRACE(testing::Message() << c.lock << " " << c.writeCode << " " << c.closeCode);
        korr::testing::TempDir dir;
        Bench b(makeDefinition({"HAS_EHL"}, c.lock));
        const Bytes data = pattern(3000);
        auto* write = new EcuWriteEngineHistoryLog(historyFile(dir, data), 0x5A);
        EcuTransactionPtr keep(write);
        b.engine->script("write", {Reply(0), Reply(c.closeCode)});
        ASSERT_TRUE(b.start(write));
        if (c.lock) {
            ASSERT_EQ(b.engine->requests.size(), 1u);
            EXPECT_EQ(b.engine->requests[0].command.address, 0x300u);
            EXPECT_EQ(b.engine->requests[0].command.data, comms::SmallBuffer({0x5A}));
            b.engine->pump();
        }
        ASSERT_EQ(b.engine->count("block"), 1);
        // The engine gets the raw history bytes in a temporary file.
        const korr::String temp = write->tempPath();
        EXPECT_EQ(korr::testing::readFile(temp.toStdString()), std::string(data.begin(), data.end()));
        b.engine->finish(b.engine->requests.back().id, c.writeCode);
        b.engine->pump();
        EXPECT_EQ(b.engine->count("write"), c.lock ? 2 : 0);
        if (c.lock) {
            EXPECT_EQ(b.engine->requests.back().command.data, comms::SmallBuffer({0}));
        }
        EXPECT_EQ(write->resultCode(), c.writeCode);
        EXPECT_EQ(write->writeResult(), c.writeCode);
        if (c.writeCode == 0) {
            EXPECT_TRUE(matches(b.logs().at(0),
                                R"(log 0 Wrote engine history log in [0-9.e+-]+ seconds\.)"));
        }
        b.kept = nullptr;
        keep = nullptr;
        EXPECT_FALSE(korr::pathExists(temp));
    }
}

TEST(EcuEngineHistoryLogTest, WriteFailures)
{
    {
        // Opening the lock fails: no data is written.
        korr::testing::TempDir dir;
        Bench b(makeDefinition({"HAS_EHL"}, true));
        b.engine->script("write", {Reply(18)});
        b.start(new EcuWriteEngineHistoryLog(historyFile(dir, pattern(10)), 1));
        b.engine->pump();
        EXPECT_EQ(b.kept->resultCode(), 18u);
        EXPECT_EQ(b.engine->count("block"), 0);
    }
    {
        // A source that is no engine history log.
        korr::testing::TempDir dir;
        korr::testing::writeFile(dir / "bad.ehl", std::string(200, 'x'));
        Bench b(makeDefinition({"HAS_EHL"}));
        b.start(new EcuWriteEngineHistoryLog(pathText(dir / "bad.ehl"), 1));
        EXPECT_EQ(b.kept->resultCode(), ecuerror::kException);
        EXPECT_EQ(b.logs(), Strings{"log 3 Invalid file type"});
        EXPECT_EQ(b.engine->count("block"), 0);
    }
    {
        // Without a matching image it synchronises first.
        korr::testing::TempDir dir;
        Bench b(makeDefinition({"HAS_EHL"}));
        b.host.ecu()->setCalibration(nullptr);
        b.start(new EcuWriteEngineHistoryLog(historyFile(dir, pattern(10)), 1));
        EXPECT_EQ(b.syncReasons, std::vector<std::int32_t>{0});
    }
}

} // namespace vellora::txntest::logfile_test
