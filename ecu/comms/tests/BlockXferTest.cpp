// The block transfer requests and their handlers, driven step by step
// without the engine's thread: a small block-protocol ECU answers each
// operation the way the gateway would hand it back.
#include "ecu/comms/BlockXferCustomIn.h"
#include "ecu/comms/BlockXferCustomOut.h"
#include "ecu/comms/BlockXferHandler.h"
#include "ecu/comms/BlockXferRequest.h"
#include "ecu/comms/KorrComms.h"
#include "ecu/comms/MemoryXferStream.h"
#include "ecu/comms/testsupport/ScriptedPort.h"
#include "ecu/commsapi/PortFileStreams.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <map>

using namespace vellora;
using namespace vellora::comms;
using namespace vellora::commstest;

namespace blockxfertest {

// What the ECU does with the block protocol's commands.
struct BlockEcu
{
    std::vector<std::uint8_t> image; // what downloads read
    std::uint32_t blockSize = 256;
    std::uint32_t announced = 0xFFFFFFFF; // block count the header answers (default: image)
    std::vector<Bytes> uploads;
    std::vector<std::uint16_t> codes;
    std::vector<Bytes> grants;
    std::uint32_t sent = 0;      // next block to send
    std::uint32_t lastSent = 0;  // for "f"
    char uploadAnswer = 'G';
    char lastUploadAnswer = 'Z';
    // Fault injection: called first; true means the operation already has its
    // (failed) result.
    std::function<bool(Operation&)> fault;
    // Blocks sent out of order: block index -> index actually sent.
    std::map<std::uint32_t, std::uint32_t> substitute;

    std::uint32_t blockCount() const
    {
        return announced != 0xFFFFFFFF ? announced
                                       : std::uint32_t((image.size() + blockSize - 1) / blockSize);
    }
    Bytes block(std::uint32_t index, std::uint8_t kind) const
    {
        Bytes b(blockSize, 0);
        for (std::uint32_t i = 0; i < blockSize; ++i) {
            const std::size_t at = std::size_t(index) * blockSize + i;
            b[i] = at < image.size() ? image[at] : 0;
        }
        std::uint8_t sum = 0;
        for (auto x : b)
            sum = std::uint8_t(sum + x);
        if (kind)
            b.push_back(sum);
        return b;
    }
    void answer(Operation& op)
    {
        codes.push_back(op.command.code);
        op.reply.clear();
        op.error = 0;
        if (fault && fault(op))
            return;
        const auto uploadCount = [&] { return std::uint32_t(uploads.size()); };
        switch (op.command.code) {
        case commscode::kRead:
            op.reply = {0xDF, 0x00, 0x00, 0x00};
            break;
        case 5:
        case 8:
        case 9:
        case 10: {
            const std::uint32_t n = blockCount();
            op.reply = {std::uint8_t(n >> 24), std::uint8_t(n >> 16), std::uint8_t(n >> 8),
                        std::uint8_t(n)};
            break;
        }
        case 6:
        case 7:
            op.reply = {'X', 0, 0, 0};
            break;
        case commscode::kCommandG:
            op.reply = {'G'};
            break;
        case commscode::kChecksummedPayload:
            uploads.push_back(op.command.data.toVector());
            op.reply = {std::uint8_t(uploadCount() >= op.command.size ? 'G' : uploadAnswer)};
            if (lastUploadAnswer && uploads.size() * 0 == 0) {
            }
            break;
        case commscode::kChecksummedG:
        case commscode::kListen: {
            std::uint32_t index = sent++;
            lastSent = index;
            auto s = substitute.find(index);
            op.reply = block(s != substitute.end() ? s->second : index, op.command.option);
            break;
        }
        case commscode::kChecksummedF:
            op.reply = block(lastSent, op.command.option);
            break;
        case commscode::kCommandS:
            grants.push_back(op.command.data.toVector());
            break;
        case commscode::kCommandZ:
            op.reply = {'Z'};
            break;
        case commscode::kCommandX:
            op.reply = {'X'};
            break;
        case commscode::kCommandY:
        case commscode::kCommandY2:
            op.reply = {'Y'};
            break;
        default:
            op.error = ecuerror::kNotSupported;
        }
    }
};

// Plays the engine: main-thread operations from fillOp, engine-thread ones
// from fillOpThread, each answered, judged by threadNotify, then delivered.
struct Driver
{
    Request& request;
    BlockEcu& ecu;
    std::function<void(Operation&)> local = {}; // code 24: the request's executeLocal

    void exchange(Operation& op)
    {
        for (;;) {
            if (op.command.code == commscode::kLocal)
                op.error = request.executeLocal(op);
            else
                ecu.answer(op);
            bool retry = false, drop = false;
            request.threadNotify(op, retry, drop);
            if (retry) {
                ++op.retryCount;
                continue;
            }
            bool again = false;
            request.onOpDone(op, again);
            if (!again)
                return;
            ++op.retryCount;
        }
    }
    void run(int limit = 100000)
    {
        for (int step = 0; step < limit; ++step) {
            bool moved = false;
            Operation op;
            op.init(&request, nullptr);
            if (request.hasWork() && request.fillOp(op)) {
                exchange(op);
                moved = true;
            }
            Operation data;
            data.init(&request, nullptr);
            if (request.hasThreadWork() && request.fillOpThread(data)) {
                exchange(data);
                moved = true;
            }
            if (request.isFinished() || !moved)
                return;
        }
    }
};

class BlockXferTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        state = std::make_shared<FakePortState>();
        factory = std::make_shared<FakePortFactory>(state);
        engine = std::make_unique<KorrComms>(CommsOwner{&client, nullptr}, factory);
    }
    void TearDown() override
    {
        engine.reset();
        korr::testing::pumpEvents();
    }
    // Identity bytes with a capability byte and a block-size code.
    void setHeader(std::uint8_t capability, std::uint8_t sizeCode)
    {
        std::vector<std::uint8_t> bytes(21, ' ');
        bytes[18] = sizeCode;
        bytes[20] = capability;
        engine->setIdentity(bytes, EcuIdentity(), EcuIdentity());
    }
    EcuError result(RequestId id) const
    {
        for (auto& s : client.statuses)
            if (s.first == id)
                return s.second;
        return 0xDEADBEEF;
    }
    std::vector<korr::String> texts(CommsMsgLevel level) const
    {
        std::vector<korr::String> out;
        for (auto& m : client.messages)
            if (m.level == level)
                out.push_back(m.text);
        return out;
    }
    int countText(const korr::String& text) const
    {
        int n = 0;
        for (auto& m : client.messages)
            n += m.text == text;
        return n;
    }
    std::unique_ptr<BlockXferRequest> request(XferKind kind, const std::string& name,
                                              int fileType = -1, int flags = 0)
    {
        const korr::String path =
            name.empty() ? korr::String() : korr::testing::pathText(dir / name);
        return std::make_unique<BlockXferRequest>(*engine, kind, path, fileType, flags);
    }

    korr::testing::TempDir dir;
    NullCommsClient client;
    std::shared_ptr<FakePortState> state;
    std::shared_ptr<FakePortFactory> factory;
    std::unique_ptr<KorrComms> engine;
    BlockEcu ecu;
};

} // namespace blockxfertest

using namespace blockxfertest;

TEST(BlockXferRequestTexts, CodesNamesAndCompletionTexts)
{
    const std::uint16_t codes[13] = {7, 8, 9, 10, 29, 28, 25, 27, 31, 32, 36, 35, 37};
    for (int kind = 0; kind < 13; ++kind)
        EXPECT_EQ(BlockXferRequest::commandCodeOf(XferKind(kind)), codes[kind]);
    EXPECT_EQ(BlockXferRequest::commandCodeOf(XferKind(13)), 0);
    EXPECT_EQ(BlockXferRequest::fileTypeName(10), korr::String("QLS"));
    EXPECT_EQ(BlockXferRequest::fileTypeName(14), korr::String("QLB"));
    EXPECT_EQ(BlockXferRequest::fileTypeName(20), korr::String("type 20"));
    EXPECT_TRUE(BlockXferRequest::fileTypeName(-1).empty());
    EXPECT_EQ(BlockXferRequest::startText(35, 10), korr::String("Reading File (type QLS)..."));
    EXPECT_EQ(BlockXferRequest::startText(35, 20), korr::String("Reading File (type type 20)..."));
    EXPECT_THROW(BlockXferRequest::startText(41, -1), korr::Exception);

    struct Case
    {
        std::uint16_t code;
        EcuError result;
        const char* text;
    };
    const Case cases[] = {
        {8, 12, "Nothing to download; the log is empty."},
        {27, 12, "Nothing to erase; the log is empty."},
        {35, 12, "File download failed with code 0x0000000C."},
        {7, 0, "Firmware programming (fin) completed."},
        {7, 0x1000000, "Firmware upload aborted."},
        {31, 0x1000019, "Engine History Log download aborted."},
        {32, 0x8004019, "Engine History Log upload failed with code 0x08004019."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(BlockXferRequest::completionText(c.code, c.result), korr::String(c.text));
    }
}

TEST_F(BlockXferTest, DownloadOfThreeBlocksWritesThemAndCountsProgress)
{
    ecu.image.resize(768);
    for (std::size_t i = 0; i < ecu.image.size(); ++i)
        ecu.image[i] = std::uint8_t(i * 7);
    auto r = request(XferKind::BootloaderCodeRead, "boot.fin"); // code 9: 64-byte blocks by default
    ecu.blockSize = 64;
    ecu.image.resize(3 * 64);
    Driver{*r, ecu}.run();
    ASSERT_TRUE(r->isFinished());
    EXPECT_EQ(result(r->id()), 0u);
    const std::string file = korr::testing::readFile(dir / "boot.fin");
    EXPECT_EQ(file, std::string(ecu.image.begin(), ecu.image.end()));
    EXPECT_EQ(countText("Block 1 of 3"), 1);
    EXPECT_EQ(countText("Block 3 of 3"), 1);
    EXPECT_EQ(ecu.codes.back(), commscode::kCommandZ);
    EXPECT_TRUE(client.hasMessage("Receiving Bootloader Code (fin)..."));
    EXPECT_TRUE(client.hasMessage("Bootloader Code (fin) download completed."));
}

TEST_F(BlockXferTest, BlockSizesFollowTheEcuHeader)
{
    struct Case
    {
        std::uint8_t capability;
        std::uint8_t sizeCode;
        std::uint32_t size;
        std::uint8_t checksum;
    };
    const Case cases[] = {
        {0x00, 3, 256, 2}, {0x94, 0, 256, 2}, {0x94, 1, 128, 2}, {0x96, 2, 64, 3},
        {0x94, 3, 512, 2}, {0x84, 3, 256, 2}, {0x92, 0, 256, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.capability) * 16 + c.sizeCode);
        setHeader(c.capability, c.sizeCode);
        BlockXferHandler handler;
        MemoryXferStream sink;
        handler.setFinishWithZ(true);
        handler.start(&sink, 31, BlockXferHandler::checksumKindFor(*engine), false, *engine);
        auto host = request(XferKind::HistoryLogRead, "h.log");
        Operation op;
        op.init(host.get(), nullptr);
        ASSERT_TRUE(handler.fillOp(op, *engine, *host));
        for (int i = 0; i < 6 && handler.state() < BlockXferHandler::State::Header; ++i) {
            op.error = 0;
            bool again = false;
            handler.onOpDone(op, *engine, again, *host); // five reads, sent again
        }
        op.init(host.get(), nullptr);
        ASSERT_TRUE(handler.fillOp(op, *engine, *host));
        EXPECT_EQ(handler.blockSize(), c.size);
        EXPECT_EQ(handler.checksumKind(), c.checksum);
    }
}

TEST_F(BlockXferTest, AnInvalidBlockSizeCodeFailsWith36)
{
    setHeader(0x94, 4);
    auto r = request(XferKind::LogRead, "log.bin");
    Driver{*r, ecu}.run();
    EXPECT_EQ(result(r->id()), 36u);
    EXPECT_TRUE(client.hasMessage("Invalid block size in ECU header"));
}

TEST_F(BlockXferTest, UploadAnnouncesBlocksAndPadsTheLast)
{
    struct Case
    {
        XferKind kind;
        std::uint16_t header;
        std::uint32_t blockSize;
        std::uint8_t pad;
    };
    // Firmware (fin): 64-byte blocks padded with 0xFF.
    const Case cases[] = {{XferKind::FirmwareWrite, 7, 64, 0xFF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        std::string content(300, 'a');
        korr::testing::writeFile(dir / "up.bin", content);
        ecu = BlockEcu{};
        ecu.uploadAnswer = 'G';
        auto r = request(c.kind, "up.bin");
        Driver{*r, ecu}.run();
        ASSERT_TRUE(r->isFinished());
        const std::uint32_t blocks = (300 + c.blockSize - 1) / c.blockSize;
        ASSERT_EQ(ecu.uploads.size(), blocks);
        Bytes last = ecu.uploads.back();
        ASSERT_EQ(last.size(), c.blockSize);
        EXPECT_EQ(last[300 % c.blockSize], c.pad);
        EXPECT_EQ(last.back(), c.pad);
        EXPECT_EQ(result(r->id()), 0u);
    }
}

TEST_F(BlockXferTest, TheEndByteOfAnUploadDecides)
{
    struct Case
    {
        char answer;
        EcuError code;
    };
    // "Z" on the last block completes, "X" aborts, anything else is 25; "Z"
    // before the last block aborts.
    const Case cases[] = {{'Z', 0}, {'X', 0x1000000}, {'?', 25}};
    {
        korr::testing::writeFile(dir / "up.bin", std::string(100, 'x'));
        ecu.fault = [](Operation& op) {
            if (op.command.code != commscode::kChecksummedPayload)
                return false;
            op.reply = {'Z'};
            return true;
        };
        auto early = request(XferKind::FirmwareWrite, "up.bin");
        Driver{*early, ecu}.run();
        EXPECT_EQ(result(early->id()), 0x1000000u);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        korr::testing::writeFile(dir / "up.bin", std::string(100, 'x'));
        ecu = BlockEcu{};
        ecu.fault = [&](Operation& op) {
            if (op.command.code != commscode::kChecksummedPayload)
                return false;
            // Two blocks of 64: the end byte comes with the last.
            op.reply = {std::uint8_t(op.privateA == 1 ? c.answer : 'G')};
            return true;
        };
        auto r = request(XferKind::FirmwareWrite, "up.bin");
        Driver{*r, ecu}.run();
        EXPECT_EQ(result(r->id()), c.code);
    }
}

TEST_F(BlockXferTest, EmptyDownloadsAndLogErase)
{
    ecu.announced = 0;
    auto log = request(XferKind::LogRead, "log.bin");
    Driver{*log, ecu}.run();
    EXPECT_EQ(result(log->id()), 12u);
    EXPECT_TRUE(client.hasMessage("Nothing to download"));
    EXPECT_TRUE(client.hasMessage("Nothing to download; the log is empty."));

    client.messages.clear();
    ecu.codes.clear();
    auto erase = request(XferKind::LogErase, "");
    Driver{*erase, ecu}.run();
    EXPECT_EQ(result(erase->id()), 0u);
    EXPECT_FALSE(client.hasMessage("Nothing to download"));
    EXPECT_TRUE(client.hasMessage("Erasing Log..."));
    ASSERT_FALSE(ecu.codes.empty());
    EXPECT_EQ(ecu.codes.back(), commscode::kCommandX);
    EXPECT_EQ(std::count(ecu.codes.begin(), ecu.codes.end(), commscode::kCommandH), 1);
}

TEST_F(BlockXferTest, RepeatedBlocksAreDroppedAndAGapEndsTheTransfer)
{
    ecu.image.assign(4 * 256, 0);
    for (std::size_t i = 0; i < ecu.image.size(); ++i)
        ecu.image[i] = std::uint8_t(i / 256 + 1);
    // The ECU sends block 0 twice: the repeat is not written again.
    {
        BlockXferHandler handler;
        MemoryXferStream sink;
        handler.start(&sink, 9, 2, false, *engine);
        auto host = request(XferKind::BootloaderCodeRead, "x.bin");
        Operation op;
        op.init(host.get(), nullptr);
        // Feed two data results with tag 0 straight to onOpDone in state 4.
        for (int i = 0; i < 5; ++i) {
            op.init(host.get(), nullptr);
            handler.fillOp(op, *engine, *host);
            op.error = 0;
            bool again = false;
            handler.onOpDone(op, *engine, again, *host);
        }
        op.init(host.get(), nullptr);
        ASSERT_TRUE(handler.fillOp(op, *engine, *host)); // header
        op.error = 0;
        op.reply = {0, 0, 0, 4};
        bool again = false;
        handler.onOpDone(op, *engine, again, *host);
        ASSERT_EQ(handler.state(), BlockXferHandler::State::DataBlocks);
        for (std::int32_t tag : {0, 0, 1}) {
            Operation data;
            data.init(host.get(), nullptr);
            data.error = 0;
            data.privateA = tag;
            data.reply = Bytes(65, std::uint8_t(tag + 1));
            handler.onOpDone(data, *engine, again, *host);
        }
        EXPECT_EQ(sink.memory().size(), 128u);
        // Block 3 after block 1: reported, not written, and the transfer ends with 25.
        Operation gap;
        gap.init(host.get(), nullptr);
        gap.error = 0;
        gap.privateA = 3;
        gap.reply = Bytes(65, 9);
        handler.onOpDone(gap, *engine, again, *host);
        EXPECT_EQ(sink.memory().size(), 128u);
        EXPECT_TRUE(client.hasMessage(
            "Block mismatch error.  Handling block 3, last block was 1."));
        EXPECT_EQ(handler.state(), BlockXferHandler::State::Abort);
    }
    // Through the whole request: the gap completes with 25 after the abort.
    ecu.sent = 0;
    auto r = request(XferKind::LogRead, "log.bin");
    ecu.fault = [](Operation& op) {
        // The block tags come from the handler: move the third one on.
        if (op.command.code == commscode::kChecksummedG && op.privateA == 2)
            op.privateA = 3;
        return false;
    };
    Driver{*r, ecu}.run();
    EXPECT_EQ(result(r->id()), 25u);
    EXPECT_EQ(korr::testing::readFile(dir / "log.bin").size(), 2u * 256u);
}

TEST_F(BlockXferTest, CancelBeforeTheUploadStartSendsNoZ)
{
    korr::testing::writeFile(dir / "up.bin", std::string(100, 'x'));
    auto r = request(XferKind::FirmwareWrite, "up.bin");
    Operation op;
    op.init(r.get(), nullptr);
    ASSERT_TRUE(r->fillOp(op)); // the first synchronisation read
    r->cancel();
    bool again = false;
    op.error = 0;
    r->onOpDone(op, again);
    Driver{*r, ecu}.run();
    EXPECT_EQ(result(r->id()), 0x1000000u);
    EXPECT_EQ(std::count(ecu.codes.begin(), ecu.codes.end(), commscode::kCommandZ), 0);

    // Cancelled before its first fillOp: the file is never opened.
    auto never = request(XferKind::LogRead, "never.bin");
    never->cancel();
    EXPECT_TRUE(never->isFinished());
    EXPECT_FALSE(std::filesystem::exists(dir / "never.bin"));
}

TEST_F(BlockXferTest, ControlStepsGiveUpAfterTheirBound)
{
    // The ECU never answers the synchronisation read.
    ecu.fault = [](Operation& op) {
        if (op.command.code != commscode::kRead)
            return false;
        op.error = ecuerror::kRx | ecuerror::kTimeout;
        return true;
    };
    auto r = request(XferKind::LogRead, "log.bin");
    Driver{*r, ecu}.run();
    ASSERT_TRUE(r->isFinished());
    EXPECT_EQ(result(r->id()), ecuerror::kRx | ecuerror::kTimeout);
    EXPECT_EQ(std::size_t(std::count(ecu.codes.begin(), ecu.codes.end(), commscode::kRead)),
              BlockXferHandler::kMaxControlResends + 1);
}

TEST_F(BlockXferTest, BadBlocksAreAskedAgainWithGOrF)
{
    ecu.image.assign(2 * 256, 5);
    int failures = 0;
    ecu.fault = [&](Operation& op) {
        if (op.command.code != commscode::kChecksummedG || failures >= 2)
            return false;
        ++failures;
        // First a plain time-out (asked again with "G"), then a bad
        // checksum (asked again with "f").
        op.error = failures == 1 ? (ecuerror::kRx | ecuerror::kTimeout)
                                 : (ecuerror::kRx | ecuerror::kVerify);
        if (failures == 2)
            ecu.sent++;
        return true;
    };
    auto r = request(XferKind::LogRead, "log.bin");
    Driver{*r, ecu}.run();
    EXPECT_EQ(result(r->id()), 0u);
    EXPECT_GE(std::count(ecu.codes.begin(), ecu.codes.end(), commscode::kChecksummedF), 1);
    EXPECT_EQ(korr::testing::readFile(dir / "log.bin").size(), 512u);
}

// ---- Port file transfers ----

namespace blockxfertest {

struct FakeFiles
{
    Bytes ecuFile;
    bool present = true;
    std::uint32_t accept = 1024; // bytes a write takes at most
    EcuError writeError = 0;
    Bytes received;
    std::vector<std::uint32_t> offered;
    int erased = 0;
    int opens = 0;
};

class FileIn : public PortCustomFileIStream
{
public:
    explicit FileIn(FakeFiles& f) : f_(f) {}
    EcuError open(std::uint64_t& size, korr::PortCanRunChecker&) override
    {
        ++f_.opens;
        if (!f_.present)
            return ecuerror::kNothingToDownload;
        size = f_.ecuFile.size();
        return 0;
    }
    EcuError seek(std::uint64_t offset, korr::PortCanRunChecker&) override
    {
        at_ = offset;
        return 0;
    }
    EcuError read(std::uint8_t* data, std::uint32_t length, std::uint32_t& got,
                  korr::PortCanRunChecker&) override
    {
        got = std::uint32_t(std::min<std::uint64_t>(length, f_.ecuFile.size() - at_));
        std::copy(f_.ecuFile.begin() + std::ptrdiff_t(at_),
                  f_.ecuFile.begin() + std::ptrdiff_t(at_ + got), data);
        at_ += got;
        return 0;
    }
    EcuError cancel(korr::PortCanRunChecker&) override { return 0; }
    EcuError close(korr::PortCanRunChecker&) override { return 0; }
    EcuError erase(std::int32_t& result, korr::PortCanRunChecker&) override
    {
        ++f_.erased;
        result = 0;
        return 0;
    }

private:
    FakeFiles& f_;
    std::uint64_t at_ = 0;
};

class FileOut : public PortCustomFileOStream
{
public:
    explicit FileOut(FakeFiles& f) : f_(f) {}
    EcuError open(std::uint64_t, std::uint32_t& chunk, korr::PortCanRunChecker&) override
    {
        ++f_.opens;
        chunk = 0;
        return 0;
    }
    EcuError write(const std::uint8_t* data, std::uint32_t length, std::uint32_t& written,
                   korr::PortCanRunChecker&) override
    {
        f_.offered.push_back(length);
        if (f_.writeError)
            return f_.writeError;
        written = std::min(length, f_.accept);
        f_.received.insert(f_.received.end(), data, data + written);
        return 0;
    }
    EcuError cancel(korr::PortCanRunChecker&) override { return 0; }
    EcuError close(korr::PortCanRunChecker&) override { return 0; }

private:
    FakeFiles& f_;
};

class FilePort : public FakePort
{
public:
    FilePort(std::shared_ptr<FakePortState> s, FakeFiles& f) : FakePort(std::move(s)), f_(f) {}
    bool canOpenInputStream(int) override { return true; }
    std::shared_ptr<PortCustomFileIStream> openInputStream(int) override
    {
        return std::make_shared<FileIn>(f_);
    }
    bool canOpenOutputStream(int) override { return true; }
    std::shared_ptr<PortCustomFileOStream> openOutputStream(int) override
    {
        return std::make_shared<FileOut>(f_);
    }

private:
    FakeFiles& f_;
};

class FilePortFactory : public FakePortFactory
{
public:
    FilePortFactory(std::shared_ptr<FakePortState> s, FakeFiles& f) : FakePortFactory(s), f_(f) {}
    std::unique_ptr<Port> createPort() override { return std::make_unique<FilePort>(state, f_); }

private:
    FakeFiles& f_;
};

class PortFileTest : public BlockXferTest
{
protected:
    void SetUp() override
    {
        state = std::make_shared<FakePortState>();
        auto f = std::make_shared<FilePortFactory>(state, files);
        factory = f;
        engine = std::make_unique<KorrComms>(CommsOwner{&client, nullptr}, factory);
        engine->gateway().setBaudSettleTime(0);
        ASSERT_EQ(engine->connect(), 0u);
        ASSERT_TRUE(pumpUntil([&] { return engine->isPortOpen(); }));
    }
    std::unique_ptr<BlockXferRequest> rangeRequest(std::uint64_t offset, std::uint64_t length)
    {
        return std::make_unique<BlockXferRequest>(*engine, XferKind::FileRead,
                                                  korr::testing::pathText(dir / "part.bin"), 3, 0,
                                                  offset, length);
    }
    FakeFiles files;
};

} // namespace blockxfertest

TEST_F(PortFileTest, ReadsAFileInChunksAndErasesItAfterwards)
{
    files.ecuFile.resize(2500);
    for (std::size_t i = 0; i < files.ecuFile.size(); ++i)
        files.ecuFile[i] = std::uint8_t(i);
    auto r = request(XferKind::LogRead, "log.bin", -1, 1); // log download, erase after
    Driver{*r, ecu}.run();
    EXPECT_EQ(result(r->id()), 0u);
    const std::string got = korr::testing::readFile(dir / "log.bin");
    EXPECT_EQ(got, std::string(files.ecuFile.begin(), files.ecuFile.end()));
    EXPECT_EQ(files.erased, 1);
    EXPECT_TRUE(client.hasMessage("2.44 of 2.44 KiB"));
}

TEST_F(PortFileTest, RangesAndEmptyFiles)
{
    files.ecuFile.assign(120, 7);
    auto beyond = rangeRequest(100, 50);
    Driver{*beyond, ecu}.run();
    EXPECT_EQ(result(beyond->id()), 36u);
    EXPECT_EQ(korr::testing::readFile(dir / "part.bin").size(), 0u);

    auto overflow = rangeRequest(~std::uint64_t(0) - 5, 10);
    Driver{*overflow, ecu}.run();
    EXPECT_EQ(result(overflow->id()), 36u);

    auto inside = rangeRequest(100, 20);
    Driver{*inside, ecu}.run();
    EXPECT_EQ(result(inside->id()), 0u);
    EXPECT_EQ(korr::testing::readFile(dir / "part.bin").size(), 20u);

    files.ecuFile.clear();
    auto empty = request(XferKind::FileRead, "empty.bin", 3);
    Driver{*empty, ecu}.run();
    EXPECT_EQ(result(empty->id()), 12u);
    EXPECT_TRUE(client.hasMessage("File download failed with code 0x0000000C."));
}

TEST_F(PortFileTest, WritesOfferTheBytesThePortDidNotTakeAgain)
{
    std::string content(1500, 'q');
    korr::testing::writeFile(dir / "up.bin", content);
    files.accept = 700;
    auto r = request(XferKind::FileWrite, "up.bin", 3);
    Driver{*r, ecu}.run();
    EXPECT_EQ(result(r->id()), 0u);
    ASSERT_GE(files.offered.size(), 2u);
    EXPECT_EQ(files.offered[0], 1024u);
    EXPECT_EQ(files.offered[1], 800u); // 324 again plus the remaining 476
    EXPECT_EQ(files.received.size(), 1500u);
}

TEST_F(PortFileTest, AHistoryLogRefusedAtOnceIsAWrongPassword)
{
    korr::testing::writeFile(dir / "hist.bin", std::string(10, 'h'));
    files.writeError = ecuerror::kWriteFailed;
    auto r = request(XferKind::HistoryLogWrite, "hist.bin");
    Driver{*r, ecu}.run();
    EXPECT_EQ(result(r->id()), 9u);
    EXPECT_TRUE(client.hasMessage("File transfer write failure - did you specify the correct "
                                  "password?  Aborting transfer..."));
    EXPECT_EQ(files.offered.size(), 1u);
}

TEST_F(BlockXferTest, PartialOrImpossibleTransfersOnAPortWithoutFiles)
{
    auto partial = std::make_unique<BlockXferRequest>(
        *engine, XferKind::FileRead, korr::testing::pathText(dir / "p.bin"), 3, 0, 10, 20);
    Operation op;
    op.init(partial.get(), nullptr);
    EXPECT_THROW(partial->fillOp(op), korr::InternalException);

    korr::testing::writeFile(dir / "fw.bin", std::string(10, 'f'));
    // Kinds whose transfers only a port file transfer carries: no operation
    // is ever built for them.
    struct Case
    {
        XferKind kind;
        const char* file;
        int fileType;
        EcuError code;
    };
    for (const Case& c :
         {Case{XferKind::FirmwareProgramming, "fw.bin", -1, 15},
          Case{XferKind::BootloaderImageRead, "down.bin", -1, 16},
          Case{XferKind::ApplicationImageRead, "down.bin", -1, 16},
          Case{XferKind::HistoryLogRead, "down.bin", -1, 16},
          Case{XferKind::HistoryLogWrite, "fw.bin", -1, 16},
          Case{XferKind::FileWrite, "fw.bin", 3, 16}, Case{XferKind::FileRead, "down.bin", 3, 16},
          Case{XferKind::FileErase, "", 3, 16}}) {
        SCOPED_TRACE(int(c.kind));
        auto r = request(c.kind, c.file, c.fileType);
        op.init(r.get(), nullptr);
        EXPECT_FALSE(r->fillOp(op));
        EXPECT_EQ(r->handler(), nullptr);
        EXPECT_FALSE(r->hasWork());
        EXPECT_EQ(result(r->id()), c.code);
    }

    auto missing = request(XferKind::FirmwareWrite, "missing.fin");
    op.init(missing.get(), nullptr);
    EXPECT_FALSE(missing->fillOp(op));
    EXPECT_EQ(result(missing->id()), 15u);
    EXPECT_TRUE(client.hasMessage("Firmware upload failed with code 0x0000000F."));
}

namespace blockxfertest {

// A source that fails to read: its bytes must never be sent.
struct FailingSource : MemoryXferStream
{
    std::uint64_t size() override { return 100; }
    std::int32_t readPadded(SmallBuffer& out, std::int32_t length, std::uint8_t fill) override
    {
        out.assign(std::vector<std::uint8_t>(std::size_t(length), fill));
        return -1;
    }
};

// Runs a bare handler as a request, the way the calibration transfer and
// identification embed one.
struct HandlerHost : KorrCommsRequest
{
    HandlerHost(KorrComms& engine, BlockXferHandler& h) : KorrCommsRequest(engine), handler(h) {}
    bool fillOp(Operation& op) override { return handler.fillOp(op, engine(), *this); }
    void onOpDone(Operation& op, bool& again) override
    {
        handler.onOpDone(op, engine(), again, *this);
    }
    bool hasWork() override { return handler.isActive(); }
    bool fillOpThread(Operation& op) override { return handler.fillDataOp(op, engine()); }
    void threadNotify(Operation& op, bool& retry, bool& drop) override
    {
        handler.threadNotify(op, engine(), retry, drop);
    }
    bool hasThreadWork() override { return handler.hasThreadWork(engine()); }
    BlockXferHandler& handler;
};

} // namespace blockxfertest

TEST_F(BlockXferTest, AnUnreadableSourceEndsTheUploadWithFileRead)
{
    FailingSource source;
    BlockXferHandler handler;
    handler.start(&source, 7, 2, false, *engine);
    HandlerHost host(*engine, handler);
    Driver{host, ecu}.run();
    EXPECT_EQ(result(host.id()), ecuerror::kFileRead);
    EXPECT_TRUE(ecu.uploads.empty());
    // The ECU was told: the transfer it had started is aborted.
    EXPECT_EQ(ecu.codes.back(), commscode::kCommandZ);
}
