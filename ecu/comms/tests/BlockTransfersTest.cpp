// Block transfers through the engine's thread against the fake ECU with its
// block-transfer extension: downloads, uploads, streaming grants and the
// corrupted-log question.
#include "ecu/comms/testsupport/FakeEcuBlocks.h"
#include "ecu/comms/tests/RequestTestFixture.h"
#include "ecu/definition/Region.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <filesystem>
#include <functional>

using namespace vellora;
using namespace vellora::commstest;

namespace blocktransferstest {

class BlockTransfersTest : public EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        blocks = std::make_shared<FakeEcuBlocks>();
        std::lock_guard g(port->lock);
        port->ecu.addExtension(blocks);
    }
    korr::String path(const char* name) const { return korr::testing::pathText(dir / name); }
    bool said(RequestId id, const char* text) const
    {
        for (const auto& t : messagesOf(id))
            if (t == korr::String(text))
                return true;
        return false;
    }

    korr::testing::TempDir dir;
    std::shared_ptr<FakeEcuBlocks> blocks;
};

} // namespace blocktransferstest

using blocktransferstest::BlockTransfersTest;

TEST_F(BlockTransfersTest, LogDownloadOfThreeBlocks)
{
    blocks->image.resize(768);
    for (std::size_t i = 0; i < blocks->image.size(); ++i)
        blocks->image[i] = std::uint8_t(i * 13);
    start();
    const RequestId id = engine->downloadLog(path("log.bin"), false);
    ASSERT_EQ(waitFor(id), 0);
    EXPECT_EQ(korr::testing::readFile(dir / "log.bin"),
              std::string(blocks->image.begin(), blocks->image.end()));
    EXPECT_TRUE(said(id, "Block 1 of 3"));
    EXPECT_TRUE(said(id, "Block 3 of 3"));
    EXPECT_TRUE(said(id, "Log download completed."));
    std::lock_guard g(port->lock);
    EXPECT_EQ(blocks->letters.back(), 'Z');
}

TEST_F(BlockTransfersTest, FirmwareUploadIsPaddedWithFF)
{
    korr::testing::writeFile(dir / "fw.fin", std::string(300, 'w'));
    blocks->blockSize = 64; // firmware (fin) goes in 64-byte blocks
    start();
    const RequestId id = engine->uploadFirmwareFile(path("fw.fin"), FirmwareTarget::MainProcessor);
    ASSERT_EQ(waitFor(id), 0);
    std::lock_guard g(port->lock);
    ASSERT_EQ(blocks->uploaded.size(), 5u); // 64-byte blocks
    EXPECT_EQ(blocks->uploaded[4][300 - 256], 0xFF);
    EXPECT_EQ(blocks->uploaded[4][63], 0xFF);
    EXPECT_EQ(blocks->uploaded[0][0], 'w');
}

TEST_F(BlockTransfersTest, StreamingGrantsHalfTheWindow)
{
    blocks->image.assign(10 * 256, 0x42);
    {
        std::lock_guard g(port->lock);
        port->fastBlock = true;
        port->deviceValue = 8;
    }
    start();
    const RequestId id = engine->downloadLog(path("log.bin"), false);
    ASSERT_EQ(waitFor(id), 0);
    EXPECT_EQ(korr::testing::readFile(dir / "log.bin").size(), 10u * 256u);
    std::lock_guard g(port->lock);
    std::vector<Bytes> grants;
    for (const Bytes& w : port->writes)
        if (w.size() == 5 && w[0] == 'S')
            grants.push_back(w);
    ASSERT_GE(grants.size(), 3u);
    EXPECT_EQ(grants[0], (Bytes{'S', 0, 0, 0, 4}));
    EXPECT_EQ(grants.back(), (Bytes{'S', 0, 0, 0, 2}));
}

TEST_F(BlockTransfersTest, CorruptedLogBlocksAskTheUserAndAreRecorded)
{
    blocks->image.assign(3 * 256, 1);
    blocks->badBlocks[1] = 1000000; // bad until accepted as corrupt
    client.corruptedLogAnswer = IgnoreCorruptBlocks::Yes;
    start();
    const RequestId id = engine->downloadLog(path("log.bin"), false);
    ASSERT_EQ(waitFor(id, std::chrono::seconds(60)), 0);
    EXPECT_EQ(client.corruptedLogQuestions, 1);
    EXPECT_TRUE(said(id, "Ignoring corrupted log blocks"));
    EXPECT_EQ(korr::testing::readFile(dir / "log.bin").size(), 768u);
    const std::string corrupt = korr::testing::readFile(dir / "log.bin.corrupt");
    ASSERT_EQ(corrupt.size(), 8u);
    EXPECT_EQ(corrupt.substr(0, 4), std::string("\x00\x01\x00\x00", 4));
}

TEST_F(BlockTransfersTest, AnEmptyLogAndItsErase)
{
    start();
    const RequestId download = engine->downloadLog(path("log.bin"), false);
    EXPECT_EQ(waitFor(download), 12);
    EXPECT_TRUE(said(download, "Nothing to download; the log is empty."));
    const RequestId erase = engine->eraseLog();
    EXPECT_EQ(waitFor(erase), 0);
    EXPECT_TRUE(said(erase, "Log erase completed."));
}

// Transfers the ECU's block header cannot announce exist only as port file
// transfers: on a port without them each ends at once and says why.
TEST_F(BlockTransfersTest, TransfersOnlyAPortFileTransferCarriesFailWithoutTouchingTheEcu)
{
    korr::testing::writeFile(dir / "up.bin", std::string(300, 'u'));
    struct Case
    {
        const char* name;
        std::function<RequestId()> queue;
        EcuError code;
        const char* reason;
        const char* failed;
    };
    start();
    const Case cases[] = {
        {"firmware (bin)", [&] { return engine->uploadCoProcessorFile(path("up.bin")); },
         ecuerror::kRequestNotCreated,
         "Programming firmware (bin) needs a port that uploads firmware files",
         "Co-processor Firmware upload failed with code 0x0000000F."},
        {"application code (bin)", [&] { return engine->downloadBlock5(path("app.bin")); },
         ecuerror::kNotSupported,
         "This port cannot read the application code (bin) from the ECU; connect through a port "
         "that transfers files.",
         "Receiving Co-processor Application Code download failed with code 0x00000010."},
        {"bootloader code (bin)", [&] { return engine->downloadBlock4(path("boot.bin")); },
         ecuerror::kNotSupported,
         "This port cannot read the bootloader code (bin) from the ECU; connect through a port "
         "that transfers files.",
         "Co-processor Bootloader Code download failed with code 0x00000010."},
        {"engine history log download",
         [&] { return engine->readEngineHistoryLog(path("history.bin")); }, ecuerror::kNotSupported,
         "This port cannot read the engine history log from the ECU; connect through a port that "
         "transfers files.",
         "Engine History Log download failed with code 0x00000010."},
        {"engine history log upload", [&] { return engine->writeEngineHistoryLog(path("up.bin")); },
         ecuerror::kNotSupported,
         "This port cannot send the engine history log to the ECU; connect through a port that "
         "transfers files.",
         "Engine History Log upload failed with code 0x00000010."},
        {"file download", [&] { return engine->readEcuFile(EcuFileType::Qld, path("file.bin")); },
         ecuerror::kNotSupported,
         "This port cannot read files (type QLD) from the ECU; connect through a port that "
         "transfers files.",
         "File download failed with code 0x00000010."},
        {"file upload", [&] { return engine->writeEcuFile(EcuFileType::Qls, path("up.bin")); },
         ecuerror::kNotSupported,
         "This port cannot send files (type QLS) to the ECU; connect through a port that "
         "transfers files.",
         "File upload failed with code 0x00000010."},
        {"file erase", [&] { return engine->eraseEcuFile(EcuFileType::Qli); },
         ecuerror::kNotSupported,
         "This port cannot erase files (type QLI) on the ECU; connect through a port that "
         "transfers files.",
         "File erase failed with code 0x00000010."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RequestId id = c.queue();
        EXPECT_EQ(waitFor(id), c.code);
        EXPECT_TRUE(said(id, c.reason));
        EXPECT_TRUE(said(id, c.failed));
    }
    std::lock_guard g(port->lock);
    EXPECT_TRUE(blocks->letters.empty());
    EXPECT_TRUE(blocks->uploaded.empty());
}

TEST_F(BlockTransfersTest, CalibrationReadGoesInBlocksWhenTheEcuOffersThem)
{
    Region* r = vdf->createRegion();
    r->setRange(0x4000, 512);
    r->setKind(0);
    r->setPresent(true);
    MemoryCalibration calibration(0, 0x10000, vdf);
    blocks->image.resize(512);
    for (std::size_t i = 0; i < blocks->image.size(); ++i)
        blocks->image[i] = std::uint8_t(i ^ 0x33);
    start();
    // Capability byte: valid (0x9_), calibration blocks (bit 0).
    std::vector<std::uint8_t> identity(21, ' ');
    identity[20] = 0x91;
    engine->setIdentity(identity, EcuIdentity(), EcuIdentity());
    const RequestId id = engine->readCalibration(&calibration);
    ASSERT_EQ(waitFor(id), 0);
    std::uint8_t bytes[512] = {};
    ASSERT_TRUE(calibration.readBytes(EcuDataRef{0x4000, 512, 0}, bytes, nullptr));
    EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + 512), blocks->image);
    EXPECT_TRUE(said(id, "Block 2 of 2"));
    std::lock_guard g(port->lock);
    EXPECT_EQ(blocks->letters.front(), 'L');
    EXPECT_EQ(blocks->letters.back(), 'X'); // calibration transfers finish with "X"
}
