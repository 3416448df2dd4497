#include "ecu/calibration/EngineHistoryLog.h"
#include "core/runtime/settings/Settings.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/compression/Compression.h"
#include "core/runtime/crypto/Blowfish.h"
#include "core/runtime/crypto/Gost3411.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine_history_log_test {

using vellora::EngineHistoryLog;
using Bytes = std::vector<std::uint8_t>;
using korr::testing::pathText;

// The text of the exception the call raises (korr::Exception or the
// cipher's length error), or nothing.
std::string message(const std::function<void()>& call)
{
    try {
        call();
    } catch (const korr::Exception& error) {
        return error.message().toUtf8();
    } catch (const std::length_error& error) {
        return std::string("length_error: ") + error.what();
    }
    return std::string();
}

void putUint32(Bytes& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(value >> (8 * i)));
}

// The payload as the file stores it: D, data, K, image.
Bytes payloadOf(const Bytes& data, const Bytes& image)
{
    Bytes payload;
    putUint32(payload, std::uint32_t(data.size()));
    payload.insert(payload.end(), data.begin(), data.end());
    putUint32(payload, std::uint32_t(image.size()));
    payload.insert(payload.end(), image.begin(), image.end());
    return payload;
}

// A file built here from the core's zlib, GOST and Blowfish, independent of
// the writer: the stream (or the given body bytes), zero padding to `pad`
// (a multiple of 8), the digest, enciphered with the default key.
std::string fileOf(Bytes stream, std::size_t minimumPadded = 0)
{
    std::size_t padded = (stream.size() + 7) / 8 * 8;
    if (padded < minimumPadded)
        padded = minimumPadded;
    stream.resize(padded, 0);
    stream.resize(padded + 32);
    korr::Gost3411 digest;
    digest.update(stream.data(), padded);
    digest.final(stream.data() + padded);
    korr::Blowfish cipher;
    const std::string key = EngineHistoryLog::kDefaultCipherKey;
    cipher.setKey(key.data(), key.size());
    cipher.encryptInPlace(stream.data(), stream.size());
    return std::string("KORR EHL 01v00") + std::string(stream.begin(), stream.end());
}

std::string fileOfPayload(const Bytes& payload, std::size_t minimumPadded = 32)
{
    Bytes stream;
    EXPECT_TRUE(korr::zlibCompress(payload.data(), payload.size(), stream));
    return fileOf(stream, minimumPadded);
}

Bytes pattern(std::size_t size)
{
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = std::uint8_t((i * 7) ^ (i >> 8));
    return bytes;
}

TEST(EngineHistoryLogTest, WritesTheFileByteForByteAndReadsItBack)
{
    korr::testing::TempDir dir;
    const Bytes data = pattern(5000);
    auto log = std::make_unique<EngineHistoryLog>();
    EXPECT_TRUE(log->data().empty());
    EXPECT_EQ(log->calibration(), nullptr);
    log->setData(data.data(), int(data.size()));
    log->save(pathText(dir / "a.ehl"), EngineHistoryLog::kDataOnly);

    const std::string written = korr::testing::readFile(dir / "a.ehl");
    EXPECT_EQ(written, fileOfPayload(payloadOf(data, {})));
    EXPECT_EQ((written.size() - 14) % 8, 0u);

    EngineHistoryLog other;
    other.load(pathText(dir / "a.ehl"));
    EXPECT_EQ(other.data(), data);
    EXPECT_EQ(other.calibration(), nullptr);
}

TEST(EngineHistoryLogTest, SetDataCopiesOrEmpties)
{
    EngineHistoryLog log;
    const Bytes data = pattern(10);
    log.setData(data.data(), 10);
    EXPECT_EQ(log.data(), data);
    log.setData(data.data(), 0);
    EXPECT_TRUE(log.data().empty());
    log.setData(data.data(), 4);
    log.setData(data.data(), -1);
    EXPECT_TRUE(log.data().empty());
}

// A tiny payload would give a body below the reader's 64 bytes; the writer
// pads it so that every file it writes reads again.
TEST(EngineHistoryLogTest, SmallLogsArePaddedToAReadableFile)
{
    korr::testing::TempDir dir;
    for (std::size_t size : {0u, 1u, 20u}) {
        SCOPED_TRACE(size);
        const Bytes data = pattern(size);
        EngineHistoryLog log;
        log.setData(data.data(), int(data.size()));
        log.save(pathText(dir / "small.ehl"), EngineHistoryLog::kDataOnly);
        const std::string written = korr::testing::readFile(dir / "small.ehl");
        EXPECT_EQ(written.size(), 78u);
        EXPECT_EQ(written, fileOfPayload(payloadOf(data, {}), 32));

        EngineHistoryLog other;
        other.load(pathText(dir / "small.ehl"));
        EXPECT_EQ(other.data(), data);
    }
}

TEST(EngineHistoryLogTest, RefusesBadFilesAndKeepsWhatItHad)
{
    korr::testing::TempDir dir;
    const Bytes kept = pattern(300);
    const std::string good = fileOfPayload(payloadOf(kept, {}));

    Bytes truncatedLength; // D larger than the data that follows
    putUint32(truncatedLength, 1000);
    truncatedLength.resize(100, 0x11);
    Bytes hugeLength; // D near 4 GiB: 4 + D must not wrap
    putUint32(hugeLength, 0xFFFFFFFFu);
    hugeLength.resize(40, 0);
    Bytes noImage = payloadOf(pattern(50), {});
    noImage[54] = 0x20; // K = 32 with no image after it
    Bytes hugeImage = payloadOf(pattern(50), {});
    hugeImage[54] = hugeImage[55] = hugeImage[56] = hugeImage[57] = 0xFF;

    std::string flipped = good;
    flipped[30] = char(flipped[30] ^ 0x01);
    std::string otherMagic = good;
    otherMagic[9] = '2';
    std::string big(std::size_t(EngineHistoryLog::kMaxFileSize) + 8, '\0');
    big.replace(0, good.size(), good);
    std::string oddBody = good + std::string(3, 'x');
    std::string wrongKey = good;
    {
        Bytes stream;
        ASSERT_TRUE(korr::zlibCompress(kept.data(), kept.size(), stream));
        stream.resize((stream.size() + 7) / 8 * 8 + 32);
        korr::Blowfish cipher;
        const std::string key = "{00000000-0000-0000-0000-000000000000}";
        cipher.setKey(key.data(), key.size());
        cipher.encryptInPlace(stream.data(), stream.size());
        wrongKey = "KORR EHL 01v00" + std::string(stream.begin(), stream.end());
    }
    const Bytes garbage = pattern(64);

    struct Case
    {
        const char* name;
        std::string file;
        unsigned options;
        const char* error;
    };
    const Case cases[] = {
        {"empty", std::string(), 0, "Invalid file size"},
        {"cut to 77", good.substr(0, 77), 0, "Invalid file size"},
        {"above 16 MiB", big, 0, "Invalid file size"},
        {"other magic", otherMagic, 0, "Invalid file type"},
        {"one byte changed", flipped, 0, "Invalid file"},
        {"other key", wrongKey, 0, "Invalid file"},
        {"not whole blocks", oddBody, 0, "Invalid file"},
        {"no zlib stream", fileOf(garbage), 0, "Invalid file (1)"},
        {"payload below 4", fileOfPayload(Bytes{1, 2}), 0, "Invalid file (1)"},
        {"data cut short", fileOfPayload(truncatedLength), 0, "Invalid file (1)"},
        {"data length near 4 GiB", fileOfPayload(hugeLength), 0, "Invalid file (1)"},
        {"image cut short", fileOfPayload(noImage), 0, "Invalid file (2)"},
        {"image length near 4 GiB", fileOfPayload(hugeImage), 0, "Invalid file (2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineHistoryLog log;
        korr::testing::writeFile(dir / "good.ehl", good);
        log.load(pathText(dir / "good.ehl"));
        ASSERT_EQ(log.data(), kept);
        korr::testing::writeFile(dir / "bad.ehl", c.file);
        EXPECT_EQ(message([&] { log.load(pathText(dir / "bad.ehl"), c.options); }), c.error);
        EXPECT_EQ(log.data(), kept);
    }
}

TEST(EngineHistoryLogTest, DataOnlyLoadIgnoresTheCalibrationPart)
{
    korr::testing::TempDir dir;
    const Bytes data = pattern(64);
    struct Case
    {
        const char* name;
        Bytes payload;
    };
    Bytes withoutLength = payloadOf(data, {});
    withoutLength.resize(4 + data.size());
    Bytes badImage = payloadOf(data, pattern(40));
    const Case cases[] = {{"no image length", withoutLength},
                          {"image not a calibration", badImage}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        korr::testing::writeFile(dir / "d.ehl", fileOfPayload(c.payload));
        EngineHistoryLog log;
        log.load(pathText(dir / "d.ehl"), EngineHistoryLog::kDataOnly);
        EXPECT_EQ(log.data(), data);
        EXPECT_EQ(log.calibration(), nullptr);
    }
    // Without the option the missing length is an error.
    EngineHistoryLog log;
    korr::testing::writeFile(dir / "d.ehl", fileOfPayload(withoutLength));
    EXPECT_EQ(message([&] { log.load(pathText(dir / "d.ehl")); }), "Invalid file (2)");
}

// One data region at 0x4000, 0x40 bytes.
std::shared_ptr<vellora::Vdf> historyDefinition()
{
    auto vdf = std::make_shared<vellora::Vdf>();
    vdf->setName("EHLTEST");
    vdf->setIdentity(vellora::EcuIdentity::legacy("EHLTEST", "1.00"));
    vellora::Region* region = vdf->createRegion();
    region->setName("CAL");
    region->setRange(0x4000, 0x40);
    region->setKind(0);
    region->setPresent(true);
    vdf->finishLoading();
    return vdf;
}

TEST(EngineHistoryLogTest, StoresAndRestoresTheCalibration)
{
    korr::testing::TempDir dir;
    vellora::Calibration source(historyDefinition());
    const Bytes block = pattern(0x40);
    ASSERT_TRUE(source.writeBytes({0x4000, 0x40, 0}, block.data(), 0, 0));
    const Bytes data = pattern(2000);

    EngineHistoryLog log;
    log.setData(data.data(), int(data.size()));
    log.setCalibration(korr::GuardedPtr<vellora::ICalibration>(&source));
    log.save(pathText(dir / "c.ehl"));
    // The image the file carries is the calibration's own.
    EXPECT_EQ(korr::testing::readFile(dir / "c.ehl"),
              fileOfPayload(payloadOf(data, source.saveToBuffer())));

    {
        // No installed definition for the image.
        EngineHistoryLog other;
        EXPECT_EQ(message([&] { other.load(pathText(dir / "c.ehl")); }), "Failed to load cal data");
        EXPECT_TRUE(other.data().empty());
    }

    auto installed = historyDefinition();
    auto services = std::make_shared<vellora::EcuServices>();
    services->findDefinition = [&](const vellora::EcuIdentityList&) { return installed; };
    EngineHistoryLog other(services);
    other.load(pathText(dir / "c.ehl"));
    EXPECT_EQ(other.data(), data);
    ASSERT_NE(other.calibration(), nullptr);
    EXPECT_EQ(installed->calibration(), other.calibration());
    Bytes read(0x40);
    ASSERT_TRUE(other.calibration()->readBytes({0x4000, 0x40, 0}, read.data()));
    EXPECT_EQ(read, block);

    // Option bit 0 leaves the calibration out of the file.
    log.save(pathText(dir / "c.ehl"), EngineHistoryLog::kDataOnly);
    other.load(pathText(dir / "c.ehl"));
    EXPECT_EQ(other.calibration(), nullptr);
    EXPECT_EQ(installed->calibration(), nullptr);
}

// A payload the reader would not inflate is not written at all.
TEST(EngineHistoryLogTest, RefusesToWriteWhatWouldNotReadAgain)
{
    korr::testing::TempDir dir;
    korr::testing::writeFile(dir / "keep.ehl", "old");
    EngineHistoryLog log;
    const Bytes data(std::size_t(EngineHistoryLog::kMaxPayload) - 7, 0);
    log.setData(data.data(), int(data.size()));
    EXPECT_EQ(message([&] { log.save(pathText(dir / "keep.ehl")); }), "Failed to generate file");
    EXPECT_EQ(korr::testing::readFile(dir / "keep.ehl"), "old");
}

// A save that cannot replace its target leaves no temporary file behind.
TEST(EngineHistoryLogTest, FailedSaveLeavesNothingBehind)
{
    korr::testing::TempDir dir;
    korr::testing::writeFile(dir / "busy.ehl" / "inside", "x");
    EngineHistoryLog log;
    const Bytes data = pattern(100);
    log.setData(data.data(), int(data.size()));
    EXPECT_THROW(log.save(pathText(dir / "busy.ehl")), korr::Exception);
    std::size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        EXPECT_EQ(entry.path().filename(), "busy.ehl");
        ++entries;
    }
    EXPECT_EQ(entries, 1u);
    EXPECT_EQ(korr::testing::readFile(dir / "busy.ehl" / "inside"), "x");
}

TEST(EngineHistoryLogTest, FilesOfAnotherKeyDoNotRead)
{
    korr::testing::TempDir dir;
    const Bytes data = pattern(500);
    // The key comes from its setting; an empty setting keeps the default.
    korr::Settings settings;
    const std::string key = "{11111111-2222-3333-4444-555555555555}";
    settings.setValue(EngineHistoryLog::kCipherKeySetting,
                      korr::Variant(korr::String::fromUtf8(key)));
    auto keyed = std::make_shared<vellora::EcuServices>();
    EngineHistoryLog::applyKeySetting(settings, *keyed);
    EngineHistoryLog log(keyed);
    EXPECT_EQ(log.cipherKey(), key);
    log.setData(data.data(), int(data.size()));
    log.save(pathText(dir / "k.ehl"));
    settings.setValue(EngineHistoryLog::kCipherKeySetting, korr::Variant(korr::String()));
    auto plain = std::make_shared<vellora::EcuServices>();
    plain->engineHistoryLogKey = "{left over}";
    EngineHistoryLog::applyKeySetting(settings, *plain);
    EngineHistoryLog other(plain);
    EXPECT_EQ(other.cipherKey(), EngineHistoryLog::kDefaultCipherKey);
    EXPECT_EQ(message([&] { other.load(pathText(dir / "k.ehl")); }), "Invalid file");
    EngineHistoryLog same(keyed);
    same.load(pathText(dir / "k.ehl"));
    EXPECT_EQ(same.data(), data);
}

} // namespace engine_history_log_test
