// Calibration and blob transfers through the engine against the fake ECU.
#include "ecu/comms/CalibrationRequests.h"
#include "ecu/comms/tests/RequestTestFixture.h"
#include "ecu/definition/Region.h"

using namespace vellora;
using namespace vellora::comms;
using namespace vellora::commstest;

namespace {

class Transfers : public EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        calibration = std::make_unique<MemoryCalibration>(0, 0x10000, vdf);
    }

    void region(std::uint32_t start, std::uint32_t size, int kind = 0, bool present = true)
    {
        Region* r = vdf->createRegion();
        r->setRange(start, size);
        r->setKind(kind);
        r->setPresent(present);
    }

    void readLength(std::uint32_t length)
    {
        ProtocolSpec protocol = vdf->defaultProtocol();
        protocol.readLength = protocol.writeLength = length;
        vdf->setDefaultProtocol(protocol);
    }

    // Sizes of the extended memory frames the ECU took, reads or writes.
    std::vector<std::uint32_t> extendedSizes(bool reads)
    {
        std::vector<std::uint32_t> out;
        std::lock_guard g(port->lock);
        for (const Bytes& f : port->ecu.received)
            if ((f[0] & 0xE0) == 0x20 && bool(f[0] & 0x10) == reads)
                out.push_back(1u << (f[0] & 0x0F));
        return out;
    }

    bool hasMessage(RequestId id, const korr::String& text)
    {
        for (const korr::String& m : messagesOf(id))
            if (m == text)
                return true;
        return false;
    }

    std::unique_ptr<MemoryCalibration> calibration;
};

} // namespace

TEST_F(Transfers, CalibrationReadCutsARegionIntoPowersOfTwo)
{
    region(0x1000, 3000);
    region(0x4000, 16, 5); // live data: not part of the image
    region(0x5000, 16, 0, false);
    readLength(1024);
    withEcu([](FakeEcu& ecu) {
        for (std::uint32_t i = 0; i < 3000; ++i)
            ecu.memory[0x1000 + i] = std::uint8_t(i * 7);
        return 0;
    });
    start();
    const RequestId id = engine->readCalibration(calibration.get());
    ASSERT_EQ(waitFor(id), 0);
    EXPECT_EQ(extendedSizes(true),
              (std::vector<std::uint32_t>{1024, 1024, 512, 256, 128, 32, 16, 8}));
    const std::vector<korr::String> messages = messagesOf(id);
    EXPECT_TRUE(hasMessage(id, "Reading calibration..."));
    EXPECT_TRUE(hasMessage(id, "3000 of 3000 bytes"));
    EXPECT_EQ(messages.back(), "Read calibration completed.");
    for (std::uint32_t i = 0; i < 3000; ++i)
        ASSERT_EQ(calibration->byteAt(0x1000 + i), std::uint8_t(i * 7)) << i;
    EXPECT_EQ(calibration->stateAt(0x1000), ICalibration::kTransferState);
}

TEST_F(Transfers, CalibrationWriteAndClearSendTheImage)
{
    for (auto mode : {XferCalRequest::Write, XferCalRequest::Clear}) {
        SetUp();
        region(0x2000, 100);
        Bytes image(100);
        for (std::uint32_t i = 0; i < 100; ++i)
            image[i] = std::uint8_t(i + 1);
        calibration->poke(0x2000, image);
        start();
        const RequestId id =
            mode == XferCalRequest::Write ? engine->writeCalibration(calibration.get(), false)
                                          : engine->clearCalibration(calibration.get());
        ASSERT_EQ(waitFor(id), 0);
        EXPECT_EQ(extendedSizes(false), (std::vector<std::uint32_t>{64, 32, 4}));
        withEcu([&](FakeEcu& ecu) {
            for (std::uint32_t i = 0; i < 100; ++i)
                EXPECT_EQ(ecu.memory[0x2000 + i], i + 1);
            return 0;
        });
        EXPECT_EQ(messagesOf(id).back(), mode == XferCalRequest::Write
                                             ? "Write calibration completed."
                                             : "Clear calibration completed.");
        TearDown();
    }
}

TEST_F(Transfers, LostAndCorruptedRepliesAreSentAgain)
{
    tick = steppingTick(50); // the idle polls between retries come at once
    region(0x1000, 256);
    withEcu([](FakeEcu& ecu) {
        ecu.memory[0x10FF] = 0x5A;
        ecu.faultFilter = [](std::span<const std::uint8_t> f) { return (f[0] & 0xF0) == 0x30; };
        ecu.injectFaults({FakeEcu::Fault::Lost, FakeEcu::Fault::BadChecksum,
                          FakeEcu::Fault::WrongTag});
        return 0;
    });
    start();
    ASSERT_EQ(waitFor(engine->readCalibration(calibration.get())), 0);
    EXPECT_EQ(calibration->byteAt(0x10FF), 0x5A);
}

TEST_F(Transfers, AnUnansweredCalibrationReadEndsWithItsError)
{
    tick = steppingTick(50); // the idle polls between retries come at once
    region(0x1000, 64);
    withEcu([](FakeEcu& ecu) {
        ecu.faultFilter = [](std::span<const std::uint8_t> f) { return (f[0] & 0xF0) == 0x30; };
        ecu.standingFault = FakeEcu::Fault::Lost;
        return 0;
    });
    start();
    const RequestId id = engine->readCalibration(calibration.get());
    EXPECT_EQ(waitFor(id), ecuerror::kRx | ecuerror::kTimeout);
    EXPECT_EQ(messagesOf(id).back(), "Read calibration completed with error code 04002000.");
    EXPECT_EQ(extendedSizes(true).size(), 1u + XferCalRequest::kMaxRetries);
}

TEST_F(Transfers, AnEmptyCalibrationCompletesAtOnce)
{
    start();
    EXPECT_EQ(waitFor(engine->readCalibration(calibration.get())), 0);
}

TEST_F(Transfers, BlobWriteThenReadBack)
{
    Bytes data(40);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = std::uint8_t(0xA0 + i);
    start();
    BlobEntry blob{"cfg", 100, 3};
    auto out = std::make_shared<VectorStream>(data);
    const RequestId w = engine->writeBlob(blob, out);
    ASSERT_EQ(waitFor(w), 0);
    EXPECT_TRUE(out->closed);
    EXPECT_EQ(messagesOf(w).back(), "Blob write completed.");
    withEcu([&](FakeEcu& ecu) {
        const Bytes& area = ecu.blob(3);
        EXPECT_EQ(Bytes(area.begin(), area.begin() + 4), (Bytes{0, 0, 0, 44}));
        EXPECT_EQ(Bytes(area.begin() + 4, area.begin() + 44), data);
        return 0;
    });
    auto in = std::make_shared<VectorStream>();
    const RequestId r = engine->readBlob(blob, in);
    ASSERT_EQ(waitFor(r), 0);
    EXPECT_EQ(in->bytes, data);
    EXPECT_EQ(messagesOf(r).back(), "Blob read completed.");
}

TEST_F(Transfers, BlobFailures)
{
    struct Case
    {
        const char* what;
        bool write;
        std::uint32_t capacity;
        Bytes stored; // the blob area before
        std::size_t streamBytes;
        std::optional<std::uint64_t> claimed;
        std::optional<std::size_t> writeLimit;
        std::int64_t code;
        const char* message;
        bool silent = false;
    } cases[] = {
        {"too large", true, 100, {}, 97, {}, {}, ecuerror::kAborted,
         "Attempting to write more data than will fit into the blob."},
        {"stream runs short", true, 100, {}, 20, 40, {}, ecuerror::kFileRead, nullptr},
        {"erased", false, 100, {0xFF, 0xFF, 0xFF, 0xFF}, 0, {}, {}, ecuerror::kNothingToDownload,
         "Nothing to download"},
        {"header past the capacity", false, 100, {0, 0, 1, 0}, 0, {}, {},
         BlobRequest::kLengthOverflow, nullptr},
        {"sink full", false, 100, {0, 0, 0, 44}, 0, {}, 8, ecuerror::kFailedWritingFile, nullptr},
        {"ECU silent", false, 100, {}, 0, {}, {}, ecuerror::kRx | ecuerror::kTimeout, nullptr, true},
    };
    tick = steppingTick(50); // the idle polls between retries come at once
    for (const Case& c : cases) {
        SetUp();
        withEcu([&](FakeEcu& ecu) {
            Bytes& area = ecu.blob(5, 64);
            std::copy(c.stored.begin(), c.stored.end(), area.begin());
            if (c.silent) {
                ecu.faultFilter = [](std::span<const std::uint8_t> f) { return f[0] == 0x03; };
                ecu.standingFault = FakeEcu::Fault::Lost;
            }
            return 0;
        });
        start();
        auto stream = std::make_shared<VectorStream>(Bytes(c.streamBytes, 0x11));
        stream->sizeLimit = c.claimed;
        stream->writeLimit = c.writeLimit;
        BlobEntry blob{"b", c.capacity, 5};
        const RequestId id = c.write ? engine->writeBlob(blob, stream) : engine->readBlob(blob, stream);
        EXPECT_EQ(waitFor(id), c.code) << c.what;
        if (c.message) {
            EXPECT_TRUE(hasMessage(id, c.message)) << c.what;
        }
        if (c.silent) {
            // The first send and its bounded resends, then the request ends.
            int sends = 0;
            std::lock_guard g(port->lock);
            for (const Bytes& f : port->ecu.received)
                sends += f[0] == 0x03;
            EXPECT_EQ(sends, int(1 + BlobRequest::kMaxResends)) << c.what;
        }
        TearDown();
    }
}
