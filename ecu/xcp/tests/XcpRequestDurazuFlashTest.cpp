// The external flash library request: identifiers and state names, loading
// the library from the trusted folder only, and whole runs of the fake
// library (its script is the "firmware" file) on the XCP worker over a
// scripted CAN link: messages, progress, final states, frames both ways,
// cancel, a library that never reports its end, and recovery.
#include "ecu/xcp/XcpRequestDurazuFlash.h"

#include "core/foundation/base/Logger.h"
#include "core/runtime/settings/testsupport/MemorySettings.h"
#include "ecu/xcp/XcpAsync.h"
#include "ecu/xcp/XcpMasterCore.h"
#include "ecu/xcp/XcpSeedAndKeyDLL.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace durazu_tests {

using namespace std::chrono_literals;
using vellora::DurazuFlashDll;
using vellora::EcuError;
using vellora::EcuIdentity;
using vellora::XcpRequestDurazuFlash;
namespace xcpevent = vellora::xcpevent;
using Bytes = std::vector<std::uint8_t>;

// A fake flash library, driven by script lines in the firmware file, runs inside a real XcpAsync
// worker whose CAN link is replaced by DurazuCanTransport. The fixture's run() posts the request,
// polls its events into a DurazuOutcome and stops at the completion or the time limit. Test thread
// and worker share the link and the trace log, so both lock their data. install() must come before
// run() whenever the library is meant to load, since the folder made by SetUp() is empty. Frames,
// messages, progress and trace lines are then compared with what the script asked for.
constexpr std::uint32_t kCommandId = 0x200;
// Without direct delivery, this is the one identifier that receive() lets through.
constexpr std::uint32_t kResponseId = 0x300;

// A frame as the link carried it.
struct LinkFrame
{
    std::uint32_t id = 0;
    Bytes data;
    bool noReply = false;
};

// A CAN link for the worker thread: records every frame sent (with the slot's
// own identifier, else the command identifier), lets a responder answer, and
// delivers queued frames (direct delivery: any identifier; otherwise only the
// response identifier).
class DurazuCanTransport : public vellora::XcpTransport
{
public:
    using Responder = std::function<void(const LinkFrame& sent, DurazuCanTransport& link)>;

    Kind kind() const override { return Kind::Can; }
    void setMonitor(std::shared_ptr<korr::CaptureSink>) override {}
    bool isOpen() const override { return true; }
    EcuError open() override { return 0; }
    EcuError close() override { return 0; }
    EcuError send(const vellora::XcpCommandSlot& slot) override
    {
        // A slot without its own identifier goes out on the command identifier, which is how the
        // closing DISCONNECT can be told from the library's frames.
        LinkFrame frame{slot.canId ? *slot.canId : kCommandId, slot.packet.toVector(),
                        slot.expectsNoReply};
        Responder responder;
        {
            // The responder is copied under the lock and called after it is released. It usually
            // calls deliver(), which locks the same mutex, and a std::mutex locked twice by one
            // thread would hang.
            std::lock_guard<std::mutex> lock(mutex_);
            sent_.push_back(frame);
            responder = responder_;
        }
        if (responder)
            responder(frame, *this);
        return 0;
    }
    EcuError receive(vellora::XcpReceiveRecord& record) override
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // Sleeps only if nothing is queued and the caller allows waiting. The predicate covers a
        // frame or a wake() that arrived before the wait began.
        if (incoming_.empty() && !record.doNotWait)
            ready_.wait_for(lock, std::chrono::milliseconds(record.waitMs),
                            [&] { return !incoming_.empty() || woken_; });
        // Cleared on each receive, so one wake() ends at most one wait.
        woken_ = false;
        record.packet.clear();
        if (incoming_.empty())
            return 1;
        const LinkFrame frame = incoming_.front();
        incoming_.pop_front();
        // The frame has already left the queue, so a foreign identifier is dropped for good and
        // reported like an empty link.
        if (!record.directDelivery && frame.id != kResponseId)
            return 1;
        record.packet = frame.data;
        record.canId = frame.id;
        return 0;
    }
    void wake() override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        woken_ = true;
        ready_.notify_all();
    }
    bool blockModeAllowed() const override { return false; }
    void flush() override {}
    void setFrameKind(std::uint16_t) override {}

    // Called from the responder on the sending thread or from a test; the frame is queued and a
    // waiting receive() is released.
    void deliver(std::uint32_t id, Bytes data)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        incoming_.push_back({id, std::move(data), false});
        ready_.notify_all();
    }
    void setResponder(Responder responder)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        responder_ = std::move(responder);
    }
    std::vector<LinkFrame> sent()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Returns a copy, because the worker may append while the test is reading.
        return sent_;
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<LinkFrame> incoming_;
    std::vector<LinkFrame> sent_;
    Responder responder_;
    bool woken_ = false;
};

class DurazuCallback : public vellora::XcpThreadCallback
{
public:
    // Does nothing, because run() polls deliverEvents() instead of waiting for a notification.
    void notify() override {}
    vellora::XcpTransactionId nextTransactionId() override { return ++lastId_; }

private:
    // The first id given out is 101, well away from the id 7 that the tests use for their own
    // request.
    std::atomic<vellora::XcpTransactionId> lastId_{100};
};

// Keeps the trace lines in memory; the mutex is needed because the worker writes while the test
// searches.
class DurazuTraceLog : public korr::logging::LoggerPolicy
{
public:
    void write(const std::string& line) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        lines.push_back(line);
    }
    void flush() override {}
    // Looks for the text anywhere in a line, so prefixes added by the logger do not matter.
    bool has(const std::string& text)
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (const std::string& line : lines)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
    std::mutex mutex;
    std::vector<std::string> lines;
};

// What a run of the request reported.
struct DurazuOutcome
{
    // Stays empty if the time limit passed without a completion, so the tests assert it before
    // reading the value.
    std::optional<EcuError> code;
    std::vector<std::pair<int, std::string>> messages; // level, text
    std::vector<double> progress;

    std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        for (const auto& m : messages)
            out.push_back(m.second);
        return out;
    }
    int count(const std::string& text) const
    {
        int n = 0;
        for (const auto& m : messages)
            n += m.second == text;
        return n;
    }
};

class DurazuFlashTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto policy = std::make_unique<DurazuTraceLog>();
        // The raw pointer is taken before the policy moves into the logger. It is valid until
        // TearDown() resets the logger.
        trace = policy.get();
        logger.emplace(std::make_unique<korr::logging::Logger>(std::move(policy)));
        std::filesystem::create_directory(dir / "vendor");
        folder = korr::String::fromUtf8((dir / "vendor").string());
        auto owned = std::make_unique<DurazuCanTransport>();
        link = owned.get();
        // The worker is created last, when logger and folder exist. It owns the link from here on,
        // so the link pointer must not be used after async.reset().
        async = std::make_unique<vellora::XcpAsync>(std::move(owned), callback);
    }
    void TearDown() override
    {
        // The worker has to end before the logger goes, since it and the library may still write
        // trace lines while stopping.
        async.reset();
        logger.reset();
    }

    // Puts a fake library under the library's name into a fresh trusted
    // folder (the loader keeps a library it loaded once by its path).
    void install(const char* library = korr::testing::inBuildTree(XCP_TEST_DURAZU_LIBRARY))
    {
        // The counter gives vendor1, vendor2 and so on, so a second install() in one test really
        // loads the new file.
        const std::filesystem::path vendor = dir / ("vendor" + std::to_string(++installs));
        std::filesystem::create_directory(vendor);
        // The copy gets the expected name whatever the source is called, which lets the faulty
        // test libraries stand in for the real name.
        std::filesystem::copy_file(library, vendor / "DurazuFlash.so");
        folder = korr::String::fromUtf8(vendor.string());
    }
    korr::String script(const std::vector<std::string>& lines)
    {
        const std::filesystem::path path = dir / "firmware.rpg";
        // Opening truncates the file, so each script replaces the one before. The stream is closed
        // on return, before the caller can post the request.
        std::ofstream out(path);
        for (const std::string& line : lines)
            out << line << "\n";
        return korr::String::fromUtf8(path.string());
    }
    // Posts a request and collects its events until it completes (at most
    // `limit`).
    DurazuOutcome run(const korr::String& firmware, const EcuIdentity& identity = EcuIdentity(),
                      std::uint32_t mode = XcpRequestDurazuFlash::kModeFlash,
                      XcpRequestDurazuFlash::Timing timing = {2000, 5000},
                      const std::function<void(vellora::XcpTransactionId)>& whileRunning = {},
                      std::chrono::milliseconds limit = 20s)
    {
        constexpr vellora::XcpTransactionId kId = 7;
        auto request = std::make_unique<XcpRequestDurazuFlash>(async->core(), kId, firmware,
                                                               identity, mode, folder);
        // The timing holds the length of a recovery burst and the grace time after the library has
        // returned, both in milliseconds. It is set before posting, because the worker owns the
        // request afterwards.
        request->setTiming(timing);
        async->postRequest(std::move(request));
        DurazuOutcome outcome;
        bool prodded = false;
        korr::testing::waitUntil(
            [&] {
                // The completion is noticed on the next poll, after the events delivered together
                // with it have been collected.
                if (outcome.code)
                    return true;
                async->deliverEvents([&](vellora::XcpEvent& event) {
                    // Events of other requests are skipped by id, so only this run enters the
                    // outcome.
                    if (const auto* m = event.get<xcpevent::Message>(); m && m->id == kId)
                        outcome.messages.emplace_back(int(m->level), m->text.toUtf8());
                    if (const auto* p = event.get<xcpevent::Progress>(); p && p->id == kId)
                        outcome.progress.push_back(p->fraction);
                    if (const auto* c = event.get<xcpevent::Completion>(); c && c->id == kId)
                        outcome.code = c->code;
                });
                // Runs the hook once, after the first message has shown that the request is at
                // work. A script used with a hook therefore starts with a "log" line.
                if (whileRunning && !prodded && !outcome.messages.empty()) {
                    prodded = true;
                    whileRunning(kId);
                }
                return false;
            },
            limit);
        return outcome;
    }

    korr::testing::TempDir dir;
    korr::String folder;
    int installs = 0;
    DurazuTraceLog* trace = nullptr;
    std::optional<korr::logging::ScopedGlobalLogger> logger;
    DurazuCallback callback;
    DurazuCanTransport* link = nullptr;
    std::unique_ptr<vellora::XcpAsync> async;
};

// --- names and identifiers ---

TEST(DurazuFlashNames, StatesAndLibraryImages)
{
    const char* const names[] = {"None",         "Initializing", "Begin",       "Connecting",
                                 "SoftBoot",     "Erasing",      "Application", "Verification",
                                 "ShuttingDown", "Finished",     "Cancelled",   "Error"};
    // The array index is the state number, the same one that the "status" script lines use: 9 is
    // Finished, 10 Cancelled, 11 Error.
    for (int state = 0; state < 12; ++state)
        EXPECT_EQ(XcpRequestDurazuFlash::stateName(state).toUtf8(), names[state]);
    // Numbers outside 0 to 11 give an empty name and must not index past the table.
    EXPECT_TRUE(XcpRequestDurazuFlash::stateName(12).empty());
    EXPECT_TRUE(XcpRequestDurazuFlash::stateName(-1).empty());

    // The extension decides, in either case; a bare "rpg" without a dot is a name, not an
    // extension.
    EXPECT_TRUE(XcpRequestDurazuFlash::isLibraryImage(korr::String("/a/unit.rpg")));
    EXPECT_TRUE(XcpRequestDurazuFlash::isLibraryImage(korr::String("UNIT.RPG")));
    EXPECT_FALSE(XcpRequestDurazuFlash::isLibraryImage(korr::String("unit.finx")));
    EXPECT_FALSE(XcpRequestDurazuFlash::isLibraryImage(korr::String("rpg")));
}

TEST(DurazuFlashNames, IdentifiersFromTheIdentityAndMode)
{
    struct Case
    {
        const char* json;
        std::uint32_t mode;
        std::uint32_t toolId;
        std::uint32_t ecuId;
        bool recovery;
    };
    // Without usable members the pair is F9/FC. A name that starts with RIV275 picks another pair
    // for each mode, while "XRIV275" does not match. Explicit members beat the name. They may be
    // written as 0x7E0, $7E8, 7E8h or decimal, where 2016 equals 0x7E0, and an empty string counts
    // as absent.
    const Case cases[] = {
        {"{}", 0, 0xF9, 0xFC, false},
        {"{}", 1, 0xF9, 0xFC, false},
        {R"({"Name":"RIV275 VCU"})", 0, 0x653, 0x603, false},
        {R"({"Name":"RIV275 VCU"})", 1, 0x65C, 0x60C, true},
        {R"({"Name":"XRIV275"})", 1, 0xF9, 0xFC, false},
        {R"({"DurazuToolID":"0x7E0","DurazuEcuID":"$7E8"})", 0, 0x7E0, 0x7E8, false},
        {R"({"DurazuToolID":"2016","DurazuEcuID":"7E8h"})", 0, 2016, 0x7E8, false},
        // In flash mode the recovery members are not read.
        {R"({"DurazuRecoveryToolID":"0x10","DurazuRecoveryEcuID":"0x11"})", 0, 0xF9, 0xFC, false},
        // In recovery mode they override and switch recovery on.
        {R"({"DurazuToolID":"0x7E0","DurazuRecoveryToolID":"0x10","DurazuRecoveryEcuID":"0x11"})",
         1, 0x10, 0x11, true},
        // The ECU id taken last decides recovery: here the flash one.
        {R"({"DurazuEcuID":"0x7E8"})", 1, 0xF9, 0x7E8, true},
        {R"({"DurazuEcuID":""})", 1, 0xF9, 0xFC, false},
        {R"({"Name":"RIV275","DurazuToolID":"0x1","DurazuEcuID":"0x2"})", 0, 0x1, 0x2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.json) + " mode " + std::to_string(c.mode));
        const auto ids =
            XcpRequestDurazuFlash::chooseIdentifiers(EcuIdentity::fromJson(c.json), c.mode);
        // All three results are compared, because recovery can change while the identifiers stay
        // the same.
        EXPECT_EQ(ids.toolId, c.toolId);
        EXPECT_EQ(ids.ecuId, c.ecuId);
        EXPECT_EQ(ids.recovery, c.recovery);
    }
}

// --- loading ---

TEST(DurazuFlashLibrary, LoadsOnlyFromTheTrustedFolderWithBothExports)
{
    korr::testing::TempDir dir;
    const korr::String folder = korr::String::fromUtf8(dir.path().string());
    // An empty folder must give an empty path. A bare file name would send the system loader
    // through its own search path, outside the configured folder.
    EXPECT_EQ(DurazuFlashDll::libraryPath(folder).toUtf8(), (dir / "DurazuFlash.so").string());
    EXPECT_TRUE(DurazuFlashDll::libraryPath(korr::String()).empty());

    DurazuFlashDll missing;
    EXPECT_FALSE(missing.loadFrom(folder));
    // A failed load leaves no handle and a text that says why.
    EXPECT_EQ(missing.handle(), nullptr);
    EXPECT_FALSE(missing.errorText().empty());

    // (Each library in its own folder: the loader keeps a library it loaded
    // once by its path.)
    std::filesystem::create_directory(dir / "partial");
    std::filesystem::copy_file(korr::testing::inBuildTree(XCP_TEST_DURAZU_NODESTROY_LIBRARY),
                               dir / "partial" / "DurazuFlash.so");
    DurazuFlashDll partial;
    EXPECT_FALSE(partial.loadFrom(korr::String::fromUtf8((dir / "partial").string())));
    // The file itself can be opened, but one export is missing. The load then fails as a whole: no
    // handle and no create function remain, and the error names the missing export.
    EXPECT_EQ(partial.handle(), nullptr);
    EXPECT_EQ(partial.createFunction(), nullptr);
    EXPECT_NE(partial.errorText().toUtf8().find("DestroyDurazuFlash"), std::string::npos);

    std::filesystem::copy_file(korr::testing::inBuildTree(XCP_TEST_DURAZU_LIBRARY),
                               dir / "DurazuFlash.so",
                               std::filesystem::copy_options::overwrite_existing);
    DurazuFlashDll complete;
    ASSERT_TRUE(complete.loadFrom(folder));
    EXPECT_NE(complete.createFunction(), nullptr);
    EXPECT_NE(complete.destroyFunction(), nullptr);
}

TEST(DurazuFlashLibrary, TheFolderFollowsTheSeedAndKeySetting)
{
    vellora::EcuServices services;
    const korr::String before = DurazuFlashDll::folder(services);
    EXPECT_FALSE(before.empty());
    EXPECT_EQ(before, vellora::XcpSeedAndKeyDLL::defaultFolder());
    korr::MemorySettings settings;
    // With no value stored, applying the settings keeps the default folder.
    DurazuFlashDll::applyFolderSetting(settings, services);
    EXPECT_EQ(DurazuFlashDll::folder(services), before);
    // This is the key of the seed-and-key folder; both kinds of library follow the one setting.
    settings.setValue(korr::String(L"xcp/seed_and_key_folder"),
                      korr::Variant(korr::String("/opt/vendor")));
    DurazuFlashDll::applyFolderSetting(settings, services);
    EXPECT_EQ(DurazuFlashDll::folder(services).toUtf8(), "/opt/vendor");
}

// --- runs ---

TEST_F(DurazuFlashTest, AFlashReportsOnceEachTextProgressAndItsFrames)
{
    install();
    // The "ids" line makes the library report the identifiers it was given. "trace" goes to the
    // trace log and not to the messages, and the last status ends the run.
    const DurazuOutcome outcome = run(script({
        "ids",
        "log 0 Src hello",
        "log 5 Src bad",
        "status 5 40 0 ReflashEvent",
        "status 5 40 1 ReflashEvent",
        "status 6 -1 0 Block",
        "send 7E0 01 02 03",
        "trace hello there",
        "status 9 100 0 ReflashEvent",
    }));
    ASSERT_TRUE(outcome.code);
    EXPECT_EQ(*outcome.code, 0u);
    // Script level 5 arrives as message level 3. State 5 is reported twice but "Erasing" appears
    // once. The detail "Block" is appended to the state name, while "ReflashEvent" is not.
    const std::vector<std::pair<int, std::string>> expected = {
        {0, "Fake: ids F9 FC"}, {0, "Src: hello"},         {3, "Src: bad"},
        {0, "Erasing"},         {0, "Application: Block"}, {0, "Finished"},
    };
    EXPECT_EQ(outcome.messages, expected);
    // Percentages become fractions, 40 to 0.4. A repeated status still reports progress, and -1
    // reports none, so four status lines give three values.
    EXPECT_EQ(outcome.progress, (std::vector<double>{0.4, 0.4, 1.0}));

    const std::vector<LinkFrame> sent = link->sent();
    // One frame from the library and one DISCONNECT; anything else on the link would be unexpected
    // traffic.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].id, 0x7E0u);
    EXPECT_EQ(sent[0].data, (Bytes{1, 2, 3}));
    // The library's frames are sent without expecting a reply, so the XCP core does not wait for
    // an answer to them.
    EXPECT_TRUE(sent[0].noReply);
    // The ownerless DISCONNECT at the end, on the command identifier.
    EXPECT_EQ(sent[1].id, kCommandId);
    EXPECT_EQ(sent[1].data, (Bytes{0xFE}));
    EXPECT_TRUE(sent[1].noReply);

    // The library's trace lines get the prefix "Assembly: ", and the loaded modules are listed as
    // well.
    EXPECT_TRUE(trace->has("Assembly: hello there"));
    EXPECT_TRUE(trace->has("Assembly: finished"));
    EXPECT_TRUE(trace->has("Listing currently loaded modules..."));
    EXPECT_TRUE(trace->has("DurazuFlash.so"));
}

TEST_F(DurazuFlashTest, TheFinalStateGivesTheCode)
{
    install();
    struct Case
    {
        const char* line;
        EcuError code;
    };
    const Case cases[] = {
        {"status 9 100 0 ReflashEvent", 0},
        {"status 10 -1 0 ReflashEvent", 0x1000000},
        {"status 11 -1 3 Failure", 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // State 5 comes first to show that a state which is not final does not end the run.
        const DurazuOutcome outcome = run(script({"status 5 10 0 ReflashEvent", c.line}));
        ASSERT_TRUE(outcome.code);
        EXPECT_EQ(*outcome.code, c.code);
    }
}

TEST_F(DurazuFlashTest, ReceivedFramesReachTheLibraryUpToEightBytes)
{
    install();
    link->setResponder([](const LinkFrame& sent, DurazuCanTransport& self) {
        // Answers only the library's own frame, not the DISCONNECT at the end.
        if (sent.id != 0x7E0)
            return;
        // Too long for a CAN frame: never given to the library.
        self.deliver(0x7E8, Bytes(12, 0xEE));
        // The identifier 7E8 is not the response identifier, so this frame gets through only by
        // direct delivery. The count "received 1" proves that the 12-byte frame before it was left
        // out.
        self.deliver(0x7E8, Bytes{0x05, 0x06});
    });
    const DurazuOutcome outcome = run(script({
        "send 7E0 01",
        "expect 7E8 05 06",
        "received",
        "status 9 100 0 ReflashEvent",
    }));
    ASSERT_TRUE(outcome.code);
    EXPECT_EQ(*outcome.code, 0u);
    EXPECT_EQ(outcome.count("Fake: received 1"), 1);
}

TEST_F(DurazuFlashTest, CancelGoesToTheLibrary)
{
    install();
    // "log" gives run() the message it waits for before posting the cancel; "wait-cancel" then
    // holds the library until the cancel reaches it.
    const DurazuOutcome outcome =
        run(script({"log 0 Fake waiting", "wait-cancel"}), EcuIdentity(),
            XcpRequestDurazuFlash::kModeFlash, {2000, 5000},
            [this](vellora::XcpTransactionId id) { async->postCancel(id); });
    ASSERT_TRUE(outcome.code);
    EXPECT_EQ(*outcome.code, 0x1000000u);
    // The text comes from the library's own final state, so the request waited for it and did not
    // simply stop.
    EXPECT_EQ(outcome.count("Cancelled"), 1);
    EXPECT_TRUE(trace->has("Assembly: cancelled"));
}

TEST_F(DurazuFlashTest, AWorkerThatEndsStopsTheLibraryStillRunning)
{
    install();
    // Posted directly, since run() would wait for a completion that this script does not reach by
    // itself.
    auto request = std::make_unique<XcpRequestDurazuFlash>(
        async->core(), 7, script({"log 0 Fake waiting", "wait-cancel"}), EcuIdentity(),
        XcpRequestDurazuFlash::kModeFlash, folder);
    async->postRequest(std::move(request));
    bool running = false;
    // Waits until the library has spoken; resetting earlier might end the worker before the
    // library had started.
    ASSERT_TRUE(korr::testing::waitUntil([&] {
        async->deliverEvents([&](vellora::XcpEvent& event) {
            running = running || event.get<xcpevent::Message>() != nullptr;
        });
        return running;
    }));
    // The request goes with the worker: the library is cancelled, not
    // waited for.
    async.reset();
    // The trace tells whether the library saw the cancel and ended in order. It can still be read
    // because the logger lives until TearDown().
    EXPECT_TRUE(trace->has("Assembly: cancelled"));
    EXPECT_FALSE(trace->has("Assembly: not cancelled"));
    EXPECT_TRUE(trace->has("Assembly: finished"));
}

TEST_F(DurazuFlashTest, ALibraryThatEndsWithoutAFinalStateFailsAfterTheGraceTime)
{
    install();
    // The library returns without a final state, so after 150 ms of grace the request fails with
    // 45 and its own message.
    const DurazuOutcome silent = run(script({"log 0 Fake working", "return"}), EcuIdentity(),
                                     XcpRequestDurazuFlash::kModeFlash, {2000, 150});
    ASSERT_TRUE(silent.code);
    EXPECT_EQ(*silent.code, 45u);
    EXPECT_EQ(silent.count("The flash library ended without reporting a final state."), 1);

    // A report that comes from another thread after run returned still
    // counts within the grace time.
    const DurazuOutcome late = run(script({"late 100 9", "return"}), EcuIdentity(),
                                   XcpRequestDurazuFlash::kModeFlash, {2000, 3000});
    ASSERT_TRUE(late.code);
    EXPECT_EQ(*late.code, 0u);
    EXPECT_EQ(late.count("Finished"), 1);
}

TEST_F(DurazuFlashTest, ALibraryThatCannotRunFails)
{
    struct Case
    {
        const char* library; // null: none installed
    };
    // The null row has to stay first: it relies on the empty folder from SetUp(), which install()
    // replaces in the later rows.
    const Case cases[] = {{nullptr},
                          {korr::testing::inBuildTree(XCP_TEST_DURAZU_NOCREATE_LIBRARY)},
                          {korr::testing::inBuildTree(XCP_TEST_DURAZU_NODESTROY_LIBRARY)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.library ? c.library : "none");
        if (c.library)
            install(c.library);
        const DurazuOutcome outcome = run(script({"status 9 100 0 ReflashEvent"}));
        ASSERT_TRUE(outcome.code);
        EXPECT_EQ(*outcome.code, 45u);
        ASSERT_FALSE(outcome.messages.empty());
        // The first message must already be an error, level 3, so the user learns why nothing was
        // flashed.
        EXPECT_EQ(outcome.messages.front().first, 3);
    }
    // Covers all three rows: without a running library not even the closing DISCONNECT is sent.
    EXPECT_TRUE(link->sent().empty());
}

TEST_F(DurazuFlashTest, RecoveryWakesTheUnitUntilItAnswersOnTheToolId)
{
    install();
    struct Case
    {
        std::uint32_t answerId;
        bool counts;
    };
    const Case cases[] = {
        {0x65C, true},
        // Another identifier, or the same one as an extended frame, does not
        // count.
        {0x65D, false},
        {0x2000065C, false},
    };
    // In recovery mode this name gives tool id 65C and ECU id 60C: the wake frames go to 60C and
    // the answer must come on 65C.
    const EcuIdentity unit = EcuIdentity::fromJson(R"({"Name":"RIV275 VCU"})");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answerId);
        int wakes = 0;
        link->setResponder([&wakes, c](const LinkFrame& sent, DurazuCanTransport& self) {
            // The counter moves only on a complete wake frame, and the answer is delivered once,
            // at the third. Bytes 02 10 02 are a UDS request for the programming session, and 02
            // 50 02 accepts it.
            if (sent.id == 0x60C && sent.data == Bytes{0x02, 0x10, 0x02, 0, 0, 0, 0, 0} &&
                ++wakes == 3)
                self.deliver(c.answerId, Bytes{0x02, 0x50, 0x02});
        });
        // An answer ends the first burst, which is long enough for three
        // wakes however slowly the machine runs; without one, every short
        // burst passes.
        const std::uint32_t burstMs = c.counts ? 5000 : 40;
        const DurazuOutcome outcome = run(script({"ids", "status 9 100 0 ReflashEvent"}), unit,
                                          XcpRequestDurazuFlash::kModeRecover, {burstMs, 5000});
        ASSERT_TRUE(outcome.code);
        EXPECT_EQ(*outcome.code, 0u);
        std::vector<std::string> expected;
        // Without a valid answer six bursts run, announced as 12, 10, 8, 6, 4 and 2 seconds. The
        // announced times do not follow the shortened test timing. With an answer the first burst
        // is also the last.
        const int bursts = c.counts ? 1 : 6;
        for (int i = 0; i < bursts; ++i)
            expected.push_back("Sending the recovery command for " + std::to_string(12 - 2 * i) +
                               " seconds, please turn on the WakeSwitch and wait for the VCU to "
                               "connect.");
        if (c.counts)
            expected.push_back("Connected.  Please leave the WakeSwitch on and wait for the "
                               "flash process to complete.");
        // The library runs either way, with the recovery identifiers.
        expected.push_back("Fake: ids 65C 60C");
        expected.push_back("Finished");
        // Compares the whole list, so an extra burst or a "Connected" text after a wrong
        // identifier fails the row.
        EXPECT_EQ(outcome.texts(), expected);
    }
}

} // namespace durazu_tests
