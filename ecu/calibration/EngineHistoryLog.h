#pragma once
// vellora::EngineHistoryLog: an engine history log (EHL) as read out of an
// ECU, kept together with the calibration the ECU held at that moment, and
// the reader and writer of its file.
//
// File (integers little-endian): the 14 ASCII bytes "KORR EHL 01v00", then
// a body enciphered with Blowfish in ECB mode under the services' key. The body
// is the payload as one zlib stream (level 9), zero bytes up to a multiple
// of 8 (and to at least 32 bytes, so the body is never shorter than the 64
// bytes the reader asks for), and the 32-byte GOST R 34.11-94 digest of
// everything before it. The payload is the data length D, the D data bytes,
// the calibration image length K (0 for none) and the K bytes of the
// calibration written as a calibration file. Files of 78 bytes to 16 MiB
// are read; inflating stops at kMaxPayload bytes.
//
// save and load throw korr::Exception with the messages "Failed to generate
// file", "Invalid file size", "Invalid file type", "Invalid file", "Invalid
// file (1)", "Invalid file (2)" and "Failed to load cal data"; a body whose
// length is not a multiple of 8 is "Invalid file", a stream that does not
// inflate "Invalid file (1)"; file and calibration errors pass through. A
// failed load leaves the data and the calibration as they were; a save
// reaches its target only whole (temporary file renamed over it).
//
// Main thread only. The cipher key and the lookup of the definition of a
// stored calibration are the ECU services' the log was made with.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "ecu/services/EcuServices.h"

namespace korr {
class ISettings;
}

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vellora {

class ICalibration;

class EngineHistoryLog : public korr::RCObject
{
public:
    // Option bit 0 of save and load: leave the calibration out.
    static constexpr unsigned kDataOnly = 1;
    static constexpr char kSignature[] = "KORR EHL 01v00";
    static constexpr std::size_t kSignatureSize = 14;
    static constexpr std::size_t kDigestSize = 32;
    static constexpr std::uint64_t kMinFileSize = kSignatureSize + 64;
    static constexpr std::uint64_t kMaxFileSize = 16777216;
    // The most a payload may inflate to; a save of a larger payload fails,
    // so every file written reads again.
    static constexpr std::uint64_t kMaxPayload = 64ull * 1024 * 1024;
    // The key files are enciphered with unless another is set: a GUID text
    // in braces, 38 characters.
    static constexpr char kDefaultCipherKey[] = "{5D0B7E3A-1C94-4F26-A8B3-E6172C09D45F}";

    // `services`: the cipher key and the definition lookup of the files it
    // reads and writes (null: the defaults).
    explicit EngineHistoryLog(EcuServicesPtr services = nullptr);
    ~EngineHistoryLog() override;
    EngineHistoryLog(const EngineHistoryLog&) = delete;
    EngineHistoryLog& operator=(const EngineHistoryLog&) = delete;

    // The log bytes exactly as the ECU delivers and takes them.
    const std::vector<std::uint8_t>& data() const { return data_; }
    // Replaces the data by a copy of the bytes; a length of 0 or less
    // leaves an empty buffer.
    void setData(const void* bytes, int length);

    // The calibration stored with the log; null when none.
    ICalibration* calibration() const { return calibration_.get(); }
    const korr::GuardedPtr<ICalibration>& calibrationPtr() const { return calibration_; }
    // The calibration to save with the data; the log does not own it.
    void setCalibration(korr::GuardedPtr<ICalibration> calibration);

    void save(const korr::String& path, unsigned options = 0);
    void load(const korr::String& path, unsigned options = 0);

    // The key of every file the log reads and writes: the services' key, or
    // kDefaultCipherKey when that is empty. Files are exchanged only between
    // programs that use the same key.
    std::string cipherKey() const;
    // The setting that holds the key ("ehl/cipher_key"); an empty or absent
    // value keeps the default. applyKeySetting makes it the services' key.
    // The key is never logged.
    static const wchar_t* const kCipherKeySetting;
    static void applyKeySetting(const korr::ISettings& settings, EcuServices& services);

protected:
    void onLastRelease() override {}

private:
    EcuServicesPtr services_;
    std::vector<std::uint8_t> data_;
    korr::GuardedPtr<ICalibration> calibration_;
    // The calibration a load made; the log keeps it alive.
    std::unique_ptr<ICalibration> ownedCalibration_;
};

} // namespace vellora
