// Flash programming from PGM packages: the steps' golden frames, texts and
// time-outs on a scripted slave, the retry rule and the refusals; then whole
// runs against the test slave's flash memory on loopback UDP (sectors or
// none, a loader, master blocks, a locked PGM resource unlocked with the
// project's seed-and-key library).
#include "ecu/xcp/XcpRequestPGM.h"
#include "core/foundation/base/String.h"
#include "ecu/xcp/XcpCommands.h"
#include "ecu/xcp/XcpMasterCore.h"
#include "ecu/xcp/XcpRequestConnect.h"
#include "ecu/xcp/XcpRequestUnlock.h"
#include "ecu/xcp/XcpSeedAndKeyDLL.h"
#include "ecu/xcp/XcpTransportUdp.h"
#include "ecu/xcp/tests/XcpRequestHarness.h"
#include "ecu/xcp/testsupport/XcpPgmTestPackage.h"
#include "ecu/xcp/testsupport/XcpTestSlave.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <numeric>

using namespace vellora;
using xcp_request_harness::Answer;
using xcp_request_harness::Bytes;
using xcp_request_harness::Harness;

namespace xcp_request_pgm_tests {

Bytes counting(std::size_t n, std::uint8_t first = 0)
{
    Bytes bytes(n);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

Bytes le32(std::uint32_t v)
{
    return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
}

Bytes cat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A scripted PGM slave (Intel, AG 1): sectors, PROGRAM_START's answer,
// errors to give to the next sends of a command, a silent PROGRAM_RESET.
struct PgmScript
{
    struct Sector
    {
        std::uint32_t address, size;
        std::uint8_t clear, program;
    };
    std::vector<Sector> sectors;
    bool processorInfo = true;
    std::uint8_t commModePgm = 0;
    std::uint8_t maxCtoPgm = 8;
    std::uint8_t maxBs = 0;
    bool resetSilent = false;
    // Command code -> error codes for its next sends (0: answer normally).
    std::map<std::uint8_t, std::vector<std::uint8_t>> errors;
    // Clock time of every command sent, per code.
    std::map<std::uint8_t, std::vector<std::uint64_t>> sendTimes;
    xcp_request_harness::ManualClock* clock = nullptr;

    Answer operator()(const Bytes& p)
    {
        const std::uint8_t code = p[0];
        if (clock)
            sendTimes[code].push_back(clock->us);
        auto& queued = errors[code];
        if (!queued.empty()) {
            const std::uint8_t e = queued.front();
            queued.erase(queued.begin());
            if (e != 0)
                return xcp_request_harness::error(e);
        }
        switch (code) {
        case 0xFC:
            return xcp_request_harness::error(0x00);
        case 0xCE:
            if (!processorInfo)
                return xcp_request_harness::error(0x20);
            return xcp_request_harness::reply({0xFF, 0x01, std::uint8_t(sectors.size())});
        case 0xCD: {
            const Sector& s = sectors.at(p[2]);
            return xcp_request_harness::reply(
                cat({0xFF, s.clear, s.program, 0}, le32(p[1] == 0 ? s.address : s.size)));
        }
        case 0xD2:
            return xcp_request_harness::reply({0xFF, 0, commModePgm, maxCtoPgm, maxBs, 0, 0});
        case 0xD0:
        case 0xCA:
            // Inside a master block only the last command is answered.
            if (p[1] > maxCtoPgm - 2)
                return xcp_request_harness::silence();
            return xcp_request_harness::reply({0xFF});
        case 0xCF:
            return resetSilent ? xcp_request_harness::silence()
                               : xcp_request_harness::reply({0xFF});
        default:
            return xcp_request_harness::reply({0xFF});
        }
    }
};

// A fake unlock: one GET_SEED, then done.
class FakeUnlock : public XcpRequest
{
public:
    explicit FakeUnlock(XcpMasterCore& core) : XcpRequest(core, 0) {}
    bool issue() override
    {
        if (sent_)
            return false;
        XcpCommandSlot* slot = core().allocateSlot(this);
        if (!slot)
            return false;
        slot->packet = XcpPacket(Bytes{0xF8, 0x00, 0x10});
        sent_ = true;
        return true;
    }
    void onSlotDone(XcpCommandSlot&) override { setCompletion(0); }

private:
    bool sent_ = false;
};

class PgmRequestTest : public ::testing::Test
{
protected:
    // Two files (a by address, b by sector number with PROGRAM_FORMAT), two
    // verification entries.
    std::filesystem::path standardPackage()
    {
        const auto path = dir / "standard.pgm";
        test::writePgmTestPackage(path,
                                  R"({"firmware":[{"name":"a","file":"a.bin","address":4096},
                            {"name":"b","file":"b.bin","sector_number":1,"compression_method":1}],
                "verify":[{"name":"crc","type":2,"verify_value":287454020},{"name":"sum"}]})",
                                  {{"a.bin", counting(10, 0xA0)}, {"b.bin", counting(3, 0xB0)}});
        return path;
    }

    // Runs the request on the scripted slave; the completion code.
    EcuError run(Harness& h, PgmScript& script, const std::filesystem::path& package)
    {
        script.clock = &h.clock;
        h.transport->slave = [&script](const Bytes& p) { return script(p); };
        h.core->setUnlockFactory([this](XcpMasterCore& core, std::uint8_t resources) {
            unlocks.push_back(resources);
            return std::unique_ptr<XcpRequest>(std::make_unique<FakeUnlock>(core));
        });
        h.core->addRequest(
            std::make_unique<XcpRequestPGM>(*h.core, 5, korr::String::fromUtf8(package.string())));
        EXPECT_TRUE(h.run(20000));
        return h.completion();
    }

    static PgmScript twoSectors()
    {
        PgmScript script;
        script.sectors = {{0x1000, 0x100, 0, 2}, {0x2000, 0x80, 1, 3}};
        return script;
    }

    korr::testing::TempDir dir;
    std::vector<std::uint8_t> unlocks;
};

} // namespace xcp_request_pgm_tests

using namespace xcp_request_pgm_tests;

TEST_F(PgmRequestTest, StepsGoldenFramesAndTexts)
{
    Harness h;
    PgmScript script = twoSectors();
    ASSERT_EQ(run(h, script, standardPackage()), 0u);

    const std::vector<Bytes> expected = {
        {0xCE},
        {0xCD, 0, 0},
        {0xCD, 1, 0},
        {0xCD, 0, 1},
        {0xCD, 1, 1},
        {0xD2},
        // Erase a's sector, then b's (clear numbers 0 and 1).
        {0xF6, 0, 0, 0, 0x00, 0x10, 0, 0},
        {0xD1, 0, 0, 0, 0x00, 0x01, 0, 0},
        {0xF6, 0, 0, 0, 0x00, 0x20, 0, 0},
        {0xD1, 0, 0, 0, 0x80, 0x00, 0, 0},
        // Program a: 10 bytes as PROGRAM_MAX (7) and PROGRAM (3).
        {0xF6, 0, 0, 0, 0x00, 0x10, 0, 0},
        {0xC9, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6},
        {0xD0, 3, 0xA7, 0xA8, 0xA9},
        // Program b after PROGRAM_FORMAT.
        {0xCB, 1, 0, 0, 0},
        {0xF6, 0, 0, 0, 0x00, 0x20, 0, 0},
        {0xD0, 3, 0xB0, 0xB1, 0xB2},
        {0xC8, 1, 2, 0, 0x44, 0x33, 0x22, 0x11},
        {0xC8, 0, 4, 0, 0, 0, 0, 0},
        {0xCF},
    };
    EXPECT_EQ(h.transport->sent, expected);

    const auto info = h.log.messages(CommsMsgInfo);
    const std::vector<std::string> steps(info.begin(), info.begin() + 4);
    EXPECT_EQ(steps, (std::vector<std::string>{
                         "Step 1 of 10: Get PGM Processor Information",
                         "Step 2 of 10: Get Sector Information",
                         "Step 3 of 10: Start PGM",
                         "Step 4 of 10: Erase a",
                     }));
    EXPECT_EQ(info.back(), "Step 10 of 10: Reset");
    for (const char* text :
         {"PGM Processor Info: 2 sectors, properties: 0x01",
          "Sector 1, clear 1 / program 3 / method: 0x00", "Sector 1, address: 0x00002000",
          "Sector 1, size: 0x00000080",
          "PGM Start: mode=00, max_cto=8, max_bs=0, min_st=0, queue_size=0",
          "GET_SECTOR_INFO (address)", "GET_SECTOR_INFO (size)", "Set Erase Address 0x00002000",
          "PROGRAM_CLEAR", "PROGRAM_FORMAT", "Program a...", "Program Succeeded",
          "Verify crc (2, 287454020)", "Verify OK: 1", "PROGRAM_RESET"})
        EXPECT_TRUE(h.log.hasMessage(text)) << text;

    // The end: link state 0, progress 1.0 last.
    const auto states = h.log.all<xcpevent::ConnectionState>();
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.back().linkState, XcpLinkState::Disconnected);
    const auto progress = h.log.all<xcpevent::Progress>();
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back().fraction, 1.0);
    EXPECT_TRUE(unlocks.empty());
}

TEST_F(PgmRequestTest, RetryRuleAndRefusals)
{
    struct Case
    {
        const char* what;
        std::uint8_t command;
        std::vector<std::uint8_t> errors;
        EcuError completion;
        std::size_t sends; // of `command`
        const char* message;
    };
    const Case cases[] = {
        {"busy four times, then accepted", 0xD2, {0x10, 0x10, 0x10, 0x10}, 0, 5, nullptr},
        {"refused five times", 0xD2, {0x10, 0x31, 0x10, 0x29, 0x10}, 45, 5, nullptr},
        {"unknown command ends with 16", 0xD1, {0x20}, 16, 1, nullptr},
        {"locked: unlock, then once more", 0xD2, {0x25}, 0, 2, nullptr},
        {"locked twice ends with 9", 0xD2, {0x25, 0x25}, 9, 2, nullptr},
        {"a failed verification is sent again", 0xC8, {0x32, 0x32}, 0, 4, "Verify Error 0x32"},
        {"a refused reset ends with its status", 0xCF, {0x31}, 45, 1, nullptr},
        {"a refused program write ends with its status", 0xC9, {0x22}, 36, 1, "Program Failed"},
        {"GET_SECTOR_INFO unknown: sectors from the package", 0xCD, {0x20}, 0, 1, nullptr},
        {"PROGRAM_FORMAT busy once", 0xCB, {0x10}, 0, 2, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        unlocks.clear();
        Harness h;
        PgmScript script = twoSectors();
        script.errors[c.command] = c.errors;
        EXPECT_EQ(run(h, script, standardPackage()), c.completion);
        EXPECT_EQ(h.sentWith(c.command).size(), c.sends);
        if (c.message) {
            EXPECT_TRUE(h.log.hasMessage(c.message));
        }
        const bool locked = std::count(c.errors.begin(), c.errors.end(), 0x25) > 0;
        EXPECT_EQ(unlocks, locked ? std::vector<std::uint8_t>{0x10} : std::vector<std::uint8_t>{});
        if (locked) {
            // The command goes again only after the unlock's exchange.
            const auto& sent = h.transport->sent;
            const auto seed = std::find(sent.begin(), sent.end(), Bytes{0xF8, 0x00, 0x10});
            ASSERT_NE(seed, sent.end());
            EXPECT_EQ(std::count(seed, sent.end(), Bytes{0xD2}), 1);
        }
    }
}

TEST_F(PgmRequestTest, CancelStopsTheRun)
{
    Harness h;
    PgmScript script = twoSectors();
    h.transport->slave = [&script, &h](const Bytes& p) {
        if (p[0] == 0xD2)
            h.core->cancelRequest(5);
        return script(p);
    };
    h.core->addRequest(std::make_unique<XcpRequestPGM>(
        *h.core, 5, korr::String::fromUtf8(standardPackage().string())));
    ASSERT_TRUE(h.run(2000));
    EXPECT_EQ(h.completion(), XcpRequest::kCancelled);
    EXPECT_EQ(h.transport->sent.back(), Bytes{0xD2});
    EXPECT_EQ(h.core->mtaOwner(), nullptr);
}

TEST_F(PgmRequestTest, WithoutProcessorInfoTheSectorsComeFromThePackage)
{
    Harness h;
    PgmScript script;
    script.processorInfo = false;
    ASSERT_EQ(run(h, script, standardPackage()), 0u);
    EXPECT_TRUE(h.sentWith(0xCD).empty());
    // Derived sector i is file i: a at 0x1000 erased with its own size; b
    // (no address) at 0.
    EXPECT_EQ(h.sentWith(0xD1),
              (std::vector<Bytes>{{0xD1, 0, 0, 0, 10, 0, 0, 0}, {0xD1, 0, 0, 0, 3, 0, 0, 0}}));
    EXPECT_EQ(h.sentWith(0xF6).size(), 4u);
}

TEST_F(PgmRequestTest, RepeatedSequenceNumbersStopBeforeProgramStart)
{
    Harness h;
    PgmScript script;
    script.sectors = {{0x1000, 0x100, 1, 2}, {0x2000, 0x80, 3, 1}};
    EXPECT_EQ(run(h, script, standardPackage()), 45u);
    EXPECT_TRUE(h.sentWith(0xD2).empty());
    EXPECT_TRUE(h.log.hasMessage("Sector clear sequence 1 used more than once"));
}

TEST_F(PgmRequestTest, PackageProblemsEndWith45)
{
    struct Case
    {
        const char* what;
        std::string json;
        std::vector<test::PgmTestMember> members;
        const char* message;
        bool sendsStart;
    };
    const Case cases[] = {
        {"not a .bin file",
         R"({"firmware":[{"name":"h","file":"a.hex","address":4096}]})",
         {{"a.hex", Bytes(4)}},
         "Only .bin format files supported today",
         false},
        {"a range past the address space",
         R"({"firmware":[{"name":"x","file":"x.bin","sector_number":0,"address":4294967295}]})",
         {{"x.bin", Bytes(4)}},
         "PGM File x (x.bin): range 0xFFFFFFFF + 0x00000100 does not fit the 32-bit address space",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto path = dir / "bad.pgm";
        test::writePgmTestPackage(path, c.json, c.members);
        Harness h;
        PgmScript script;
        script.sectors = {{0x1000, 0x100, 0, 1}};
        EXPECT_EQ(run(h, script, path), 45u);
        EXPECT_TRUE(h.log.hasMessage(c.message));
        EXPECT_EQ(h.sentWith(0xD2).empty(), !c.sendsStart);
    }

    // A package that cannot be opened: its text at level 3, nothing sent.
    Harness h;
    PgmScript script;
    const auto missing = dir / "missing.pgm";
    EXPECT_EQ(run(h, script, missing), 45u);
    EXPECT_TRUE(h.transport->sent.empty());
    const auto errors = h.log.messages(CommsMsgError);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Failed to open PGM file " + missing.string());
}

TEST_F(PgmRequestTest, TimeOutsOfTheSteps)
{
    Harness h;
    auto settings = std::make_unique<XcpSettings>();
    settings->timeouts = {100, 200, 300, 400, 600, 700, 800};
    h.core->setSettings(std::move(settings));
    PgmScript script = twoSectors();
    // Each of these goes unanswered once; a silent PROGRAM_RESET still
    // completes the request (the slave resets).
    script.resetSilent = true;
    std::map<std::uint8_t, bool> silenced;
    PgmScript* s = &script;
    script.clock = &h.clock;
    h.transport->slave = [s, &silenced](const Bytes& p) {
        const std::uint8_t code = p[0];
        if ((code == 0xCE || code == 0xD2 || code == 0xD1 || code == 0xC8) && !silenced[code]) {
            silenced[code] = true;
            s->sendTimes[code].push_back(s->clock->us);
            return xcp_request_harness::silence();
        }
        return (*s)(p);
    };
    h.core->addRequest(std::make_unique<XcpRequestPGM>(
        *h.core, 5, korr::String::fromUtf8(standardPackage().string())));
    ASSERT_TRUE(h.run(20000));
    EXPECT_EQ(h.completion(), 0u);
    EXPECT_TRUE(h.log.hasMessage("Reset"));

    // The resend follows the time-out (plus the SYNCH exchange).
    const std::map<std::uint8_t, std::uint64_t> timeoutMs = {
        {0xCE, 100}, {0xD2, 300}, {0xD1, 400}, {0xC8, 300}};
    for (const auto& [code, ms] : timeoutMs) {
        SCOPED_TRACE(int(code));
        const auto& times = script.sendTimes[code];
        ASSERT_GE(times.size(), 2u);
        const std::uint64_t gapMs = (times[1] - times[0]) / 1000;
        EXPECT_GE(gapMs, ms);
        EXPECT_LT(gapMs, ms + 100);
    }
    // PROGRAM_RESET waits T5 before the request ends.
    const auto& reset = script.sendTimes[0xCF];
    ASSERT_EQ(reset.size(), 1u);
    EXPECT_GE((h.clock.us - reset[0]) / 1000, 600u);
}

// --- on the test slave ---

namespace xcp_request_pgm_tests {

class PgmOnSlave : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::copy_file(korr::testing::inBuildTree(XCP_TEST_SEEDKEY_LIBRARY),
                                   dir / "SeedNKey.so");
    }

    std::unique_ptr<XcpMasterCore> connect(test::XcpTestSlave& slave)
    {
        XcpEthernetSettings ethernet;
        ethernet.host = "127.0.0.1";
        ethernet.remotePort = slave.port();
        auto core =
            std::make_unique<XcpMasterCore>(std::make_unique<XcpTransportUdp>(ethernet), &log);
        auto settings = std::make_unique<XcpSettings>();
        const korr::String where = korr::String::fromUtf8(dir.path().string());
        settings->seedAndKeyProvider = [where] {
            std::vector<std::unique_ptr<XcpSeedAndKey>> handlers;
            handlers.push_back(std::make_unique<XcpSeedAndKeyDLL>(L"SeedNKey.dll", where));
            return handlers;
        };
        core->setSettings(std::move(settings));
        core->setUnlockFactory(&XcpRequestUnlock::create);
        core->addRequest(std::make_unique<XcpRequestConnect>(*core, 1));
        EXPECT_TRUE(runAll(*core));
        return core;
    }

    static bool runAll(XcpMasterCore& core)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (core.requestCount() > 0) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            core.step();
        }
        return true;
    }

    EcuError completion(XcpTransactionId id) const
    {
        for (const auto& c : log.all<xcpevent::Completion>())
            if (c.id == id)
                return c.code;
        return 1;
    }

    korr::testing::TempDir dir;
    xcp_request_harness::EventLog log;
};

Bytes libraryKey(const Bytes& seed, std::uint8_t resource)
{
    Bytes key(seed.size());
    for (std::size_t i = 0; i < seed.size(); ++i)
        key[i] = std::uint8_t(seed[i] ^ resource ^ i);
    return key;
}

} // namespace xcp_request_pgm_tests

TEST_F(PgmOnSlave, ProgramsTheFlashWithLoaderAndMasterBlocks)
{
    test::XcpTestSlaveOptions options;
    options.medium = test::XcpSlaveMedium::Udp;
    options.maxCto = 8;
    options.sectors = {{0x10000, 0x400, 0, 2, 0}, {0x20000, 0x400, 1, 3, 0}};
    options.pgmMasterBlockMode = true;
    options.maxCtoPgm = 8;
    options.maxBsPgm = 4;
    options.loaderAddress = 0x9000;
    options.protection = xcp::kResourcePgm;
    test::XcpTestSlave slave(options);
    ASSERT_TRUE(slave.isRunning());
    slave.setSeed(xcp::kResourcePgm, {1, 2, 3, 4});
    slave.setKeyFunction(&libraryKey);
    // Old flash content: programming without an erase would keep zeros.
    slave.setMemory(0x10000, Bytes(0x400, 0x00));

    const Bytes app = counting(1000, 7);
    const Bytes cal = counting(333, 100);
    const Bytes loader = counting(40, 50);
    const auto path = dir / "flash.pgm";
    test::writePgmTestPackage(path,
                              R"({"loader":{"name":"ldr","file":"ldr.bin","entry_point":36864},
            "firmware":[{"name":"app","file":"app.bin","address":65536},
                        {"name":"cal","file":"cal.bin","sector_number":1}],
            "verify":[{"name":"crc","verify_value":1}]})",
                              {{"ldr.bin", loader}, {"app.bin", app}, {"cal.bin", cal}});

    auto core = connect(slave);
    ASSERT_EQ(core->linkState(), XcpLinkState::Connected);
    core->addRequest(
        std::make_unique<XcpRequestPGM>(*core, 9, korr::String::fromUtf8(path.string())));
    ASSERT_TRUE(runAll(*core));
    EXPECT_EQ(completion(9), 0u);
    EXPECT_EQ(completion(0), 0u); // the unlock of PGM after PROGRAM_START was refused
    EXPECT_EQ(slave.protection(), 0);

    // PROGRAM_PREPARE with the loader's size, SET_MTA to its entry point.
    std::vector<Bytes> prepare, entry;
    for (const test::XcpSlaveCommand& command : slave.commands()) {
        if (command.packet[0] == 0xCC)
            prepare.push_back(command.packet);
        if (command.packet == Bytes{0xF6, 0, 0, 0, 0x00, 0x90, 0, 0})
            entry.push_back(command.packet);
    }
    EXPECT_EQ(prepare, (std::vector<Bytes>{{0xCC, 0, 40, 0}}));
    EXPECT_EQ(entry.size(), 1u);
    EXPECT_EQ(slave.memory(0x9000, loader.size()), loader);
    EXPECT_EQ(slave.memory(0x10000, app.size()), app);
    EXPECT_EQ(slave.memory(0x20000, cal.size()), cal);
    // Erased, not programmed.
    EXPECT_EQ(slave.memory(0x10000 + app.size(), 0x400 - app.size()),
              Bytes(0x400 - app.size(), 0xFF));
    // Blocks of 24 bytes (PROGRAM and three PROGRAM_NEXT), then the rests:
    // 16 bytes (two PROGRAM_NEXT) and 21 bytes (three).
    EXPECT_EQ(slave.count(0xCA), 41 * 3 + 2 + 13 * 3 + 3u);
    EXPECT_EQ(slave.count(0xC8), 1u);
    EXPECT_EQ(slave.count(0xCF), 1u);
    EXPECT_FALSE(slave.isConnected());
    EXPECT_EQ(core->linkState(), XcpLinkState::Disconnected);
    EXPECT_TRUE(log.hasMessage("Step 3 of 11: Program ldr"));
}

TEST_F(PgmOnSlave, WithoutSectorsTheFilesProgramWhereTheyAre)
{
    test::XcpTestSlaveOptions options;
    options.medium = test::XcpSlaveMedium::Udp;
    options.maxCto = 64;
    options.pgmProcessorInfo = false;
    test::XcpTestSlave slave(options);
    ASSERT_TRUE(slave.isRunning());
    const Bytes app = counting(5000, 3);
    // A loader with its own address goes with SET_MTA and DOWNLOAD.
    const Bytes loader = counting(300, 9);
    const auto path = dir / "flash.pgm";
    test::writePgmTestPackage(path,
                              R"({"loader":{"file":"l.bin","address":40960},
            "firmware":[{"name":"app","file":"app.bin","address":8192}]})",
                              {{"app.bin", app}, {"l.bin", loader}});
    auto core = connect(slave);
    core->addRequest(
        std::make_unique<XcpRequestPGM>(*core, 9, korr::String::fromUtf8(path.string())));
    ASSERT_TRUE(runAll(*core));
    EXPECT_EQ(completion(9), 0u);
    EXPECT_EQ(slave.memory(0x2000, app.size()), app);
    EXPECT_EQ(slave.memory(0xA000, loader.size()), loader);
    EXPECT_EQ(slave.count(0xCD), 0u);
    EXPECT_TRUE(log.hasMessage("Step 3 of 8: Program Loader Application"));
}
