#include "ecu/calibration/EngineHistoryLog.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/compression/Compression.h"
#include "core/foundation/streams/Stream.h"
#include "core/runtime/crypto/Blowfish.h"
#include "core/runtime/crypto/Gost3411.h"
#include "core/runtime/files/ReplacingFile.h"
#include "core/runtime/settings/Settings.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/calibration/CalibrationFile.h"
#include "ecu/calibration/CalibrationFileIO.h"
#include "ecu/definition/Vdf.h"

#include <cstring>
#include <utility>

namespace vellora {

namespace engine_history_file {

[[noreturn]] void fail(const char* message)
{
    throw korr::Exception(korr::translate(message));
}

korr::Blowfish cipher(const std::string& key)
{
    korr::Blowfish blowfish;
    blowfish.setKey(key.data(), key.size());
    return blowfish;
}

void putUint32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(value >> (8 * i)));
}

std::uint32_t getUint32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

// The file image of a calibration; false when it has none or it does not
// serialise.
bool calibrationImage(ICalibration& source, std::vector<std::uint8_t>& image)
{
    Calibration* file = fileCalibration(source);
    if (!file)
        return false;
    std::vector<korr::String> warnings;
    return file->saveToBuffer(image, warnings) == 0;
}

} // namespace engine_history_file

using namespace engine_history_file;

EngineHistoryLog::EngineHistoryLog(EcuServicesPtr services)
    : services_(servicesOrDefaults(services))
{}

EngineHistoryLog::~EngineHistoryLog() = default;

void EngineHistoryLog::setData(const void* bytes, int length)
{
    if (length <= 0) {
        data_.clear();
        return;
    }
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    data_.assign(p, p + length);
}

void EngineHistoryLog::setCalibration(korr::GuardedPtr<ICalibration> calibration)
{
    // A calibration the log loaded itself stays alive while it is the one
    // stored.
    if (ownedCalibration_ && calibration.get() != ownedCalibration_.get())
        ownedCalibration_.reset();
    calibration_ = std::move(calibration);
}

std::string EngineHistoryLog::cipherKey() const
{
    const std::string& key = services_->engineHistoryLogKey;
    return key.empty() ? std::string(kDefaultCipherKey) : key;
}

const wchar_t* const EngineHistoryLog::kCipherKeySetting = L"ehl/cipher_key";

void EngineHistoryLog::applyKeySetting(const korr::ISettings& settings, EcuServices& services)
{
    services.engineHistoryLogKey = settings.value(kCipherKeySetting).toString().toUtf8();
}

void EngineHistoryLog::save(const korr::String& path, unsigned options)
{
    std::vector<std::uint8_t> image;
    ICalibration* calibration = calibration_.get();
    if (!(options & kDataOnly) && calibration && !calibrationImage(*calibration, image))
        fail("Failed to generate file");

    const std::uint64_t payloadSize = 8ull + data_.size() + image.size();
    if (data_.size() > 0xFFFFFFFFu || image.size() > 0xFFFFFFFFu || payloadSize > kMaxPayload)
        fail("Failed to generate file");
    std::vector<std::uint8_t> payload;
    payload.reserve(std::size_t(payloadSize));
    putUint32(payload, std::uint32_t(data_.size()));
    payload.insert(payload.end(), data_.begin(), data_.end());
    putUint32(payload, std::uint32_t(image.size()));
    payload.insert(payload.end(), image.begin(), image.end());

    std::vector<std::uint8_t> body;
    if (!korr::zlibCompress(payload.data(), payload.size(), body))
        fail("Failed to generate file");
    // Zero bytes after the stream: whole blocks, and never a body below the
    // reader's minimum of 64 bytes.
    std::size_t padded = (body.size() + 7) / 8 * 8;
    if (padded < 64 - kDigestSize)
        padded = 64 - kDigestSize;
    body.resize(padded, 0);
    body.resize(padded + kDigestSize);
    korr::Gost3411 digest;
    digest.update(body.data(), padded);
    digest.final(body.data() + padded);
    if (kSignatureSize + body.size() > kMaxFileSize)
        fail("Failed to generate file");

    cipher(cipherKey()).encryptInPlace(body.data(), body.size());

    korr::ReplacingFileStream out;
    out.openFor(path, korr::TFileStream::ModeCreate);
    out.write(kSignature, std::uint32_t(kSignatureSize));
    out.write(body.data(), std::uint32_t(body.size()));
    out.commit();
}

void EngineHistoryLog::load(const korr::String& path, unsigned options)
{
    std::vector<std::uint8_t> body;
    {
        korr::TFileStream in(path, korr::TFileStream::ModeRead | korr::TFileStream::ModeOpenRead);
        const std::uint64_t size = in.size();
        if (size < kMinFileSize || size >= 0x100000000ull || size > kMaxFileSize)
            fail("Invalid file size");
        char signature[kSignatureSize];
        in.read(signature, std::uint32_t(kSignatureSize));
        if (std::memcmp(signature, kSignature, kSignatureSize) != 0)
            fail("Invalid file type");
        body.resize(std::size_t(size - kSignatureSize));
        in.read(body.data(), std::uint32_t(body.size()));
    }

    // A body of partial blocks cannot be deciphered.
    if (body.size() % 8 != 0)
        fail("Invalid file");
    cipher(cipherKey()).decryptInPlace(body.data(), body.size());

    const std::size_t hashed = body.size() - kDigestSize;
    std::uint8_t expected[kDigestSize];
    korr::Gost3411 digest;
    digest.update(body.data(), hashed);
    digest.final(expected);
    if (std::memcmp(expected, body.data() + hashed, kDigestSize) != 0)
        fail("Invalid file");

    // The stream ends before the padding and the digest. A stream that does
    // not inflate gives no payload, which the length check refuses.
    std::vector<std::uint8_t> payload;
    if (!korr::zlibDecompress(body.data(), body.size(), payload, std::size_t(kMaxPayload)))
        payload.clear();

    const std::uint64_t available = payload.size();
    const std::uint64_t dataLength = available >= 4 ? getUint32(payload.data()) : 0;
    if (available < 4 + dataLength)
        fail("Invalid file (1)");

    std::unique_ptr<Calibration> loaded;
    if (!(options & kDataOnly)) {
        std::uint64_t imageLength = 0;
        if (available >= 8 + dataLength)
            imageLength = getUint32(payload.data() + 4 + dataLength);
        if (available < 8 + dataLength + imageLength)
            fail("Invalid file (2)");
        if (imageLength > 0) {
            std::vector<korr::String> warnings;
            loaded = loadCalibrationBufferAnyDefinition(
                payload.data() + 8 + dataLength, std::size_t(imageLength), warnings, services_);
            if (!loaded)
                fail("Failed to load cal data");
        }
    }

    // Nothing of the object changes before here.
    if (loaded)
        loaded->vdf()->attachCalibration(loaded.get());
    data_.assign(payload.begin() + 4, payload.begin() + 4 + std::ptrdiff_t(dataLength));
    calibration_ = loaded.get();
    ownedCalibration_ = std::move(loaded);
}

} // namespace vellora
