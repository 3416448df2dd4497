#pragma once
// vellora::PgmPackage: a PGM firmware package, a zip archive with
// "firmware.json" (its "firmware" sections, an optional "loader" and the
// "verify" entries), the section files it names and an optional
// "identity.json" naming the ECU it is for. open() reads the description
// and keeps the archive open for extract().
//
// Packages come from outside: "firmware.json" and "identity.json" are read
// only up to kMaxJsonBytes, and a section is extracted only up to
// kMaxSectionBytes (a section whose declared size is larger is refused with
// "File %0 in PGM file is larger than %1 bytes" before anything is read;
// flash programming plans refuse such sizes too); numbers go through the
// checked narrowing of PgmJsonReaders.h.
//
// Errors are korr::Exception with "Failed to open PGM file %0", "Failed to
// find firmware.json in PGM file %0", "Failed to parse firmware.json in PGM
// file %0; %1", "Failed to find file %0 in PGM file" and "Failed to extract
// file %0 from PGM file (unzip failed)"; a failed open leaves nothing of the
// package. One thread at a time.
#include "core/foundation/base/String.h"
#include "ecu/definition/EcuIdentity.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korr {
class ZipReader;
}

namespace vellora {

struct PgmSection
{
    std::string name;
    std::string file;
    bool ignore = false;
    bool clearOnly = false;
    std::optional<std::uint64_t> address;
    std::optional<std::uint64_t> fileAddressOffset;
    std::optional<std::uint16_t> sectorNumber;
    std::optional<std::uint64_t> entryPoint;
    std::optional<std::uint64_t> clearAddress;
    std::optional<std::uint32_t> clearSize;
    std::optional<std::uint8_t> compressionMethod;
    std::optional<std::uint8_t> encryptionMethod;
    std::optional<std::uint8_t> programMethod;
    std::optional<std::uint8_t> clearSequence;
    std::optional<std::uint8_t> programSequence;
    // Found when the package is opened.
    std::int64_t entryIndex = -1;
    std::uint64_t entrySize = 0;
};

struct PgmVerifyEntry
{
    std::string name;
    std::optional<std::uint16_t> type;
    std::optional<std::uint32_t> verifyValue;
};

class PgmPackage
{
public:
    static constexpr std::uint64_t kMaxJsonBytes = 4u << 20;
    static constexpr std::uint64_t kMaxSectionBytes = 256u << 20;

    PgmPackage();
    ~PgmPackage();
    PgmPackage(const PgmPackage&) = delete;
    PgmPackage& operator=(const PgmPackage&) = delete;

    void open(const korr::String& path);
    void extract(const PgmSection& section, std::vector<std::uint8_t>& out);

    const EcuIdentity& identity() const { return identity_; }
    const std::vector<PgmSection>& firmware() const { return firmware_; }
    const std::vector<PgmSection>& loader() const { return loader_; }
    const std::vector<PgmVerifyEntry>& verify() const { return verify_; }

private:
    EcuIdentity identity_;
    std::vector<PgmSection> firmware_;
    std::vector<PgmSection> loader_;
    std::vector<PgmVerifyEntry> verify_;
    std::unique_ptr<korr::ZipReader> archive_;
};

} // namespace vellora
