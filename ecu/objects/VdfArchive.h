#pragma once
// vellora::VdfArchive: the one archive through which an ECU definition and
// each of its objects read and write their records, as a reader or as a
// writer. It holds the whole file in memory, knows the file version (which
// decides how texts are stored and which fields exist), checks the file's
// keyed digest and carries the reports of the version rules.
//
// Every primitive reads in reading mode and writes otherwise, so that one
// routine per record serves both directions. Numbers are little-endian.
//
// Errors, all korr::ArchiveException:
// - reading past the end: korr::ArchiveReadFailException;
// - a text length or a count that the bytes left cannot hold (or a text
//   length above 2^27): VdfArchiveCorruptedException "Archive appears to be
//   corrupted"; nothing is allocated for it first;
// - a signed version whose digest differs: VdfArchiveSignatureException
//   "VDF verification failed" (unless mode bit 2 asks for no check);
// - headers of the old container or of no known version: the exceptions of
//   VdfVersion.h.
// Writing to disk is explicit: save() writes a temporary file beside the
// target, flushes it and renames it over the target; a failure raises
// korr::ArchiveWriteFailException and leaves the old file as it was. Nothing
// is written when an archive is destroyed.
//
// Reports (texts of properties that an older version cannot store) go to
// the warnings signal, on the calling thread; a report never stops a save.
// One archive belongs to one thread at a time.
#include "core/foundation/signals/Signal.h"
#include "ecu/objects/MetaObject.h"
#include "ecu/objects/VdfVersion.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace vellora {

class FunctionTable;

class VdfArchive
{
public:
    enum ModeBits : std::int32_t
    {
        kReading = 0x1,
        kWriting = 0x2,
        kNoVerify = 0x4,
    };
    using Bytes = std::vector<std::uint8_t>;
    using WarningSignal = korr::Signal<const korr::String&>;

    static constexpr std::size_t kHeaderSize = 64;
    static constexpr std::size_t kSignatureSize = 32;
    // The longest text a file may hold: 2^27 bytes.
    static constexpr std::uint32_t kMaxTextLength = 0x8000000;

    // A writer into memory in the given version.
    explicit VdfArchive(std::int32_t version = vdfversion::kLatest);
    // With kReading in mode the whole file is read (ArchiveInvalidFileException
    // when it cannot be); otherwise a writer whose save() goes to `path`.
    VdfArchive(const korr::String& path, std::int32_t mode,
               std::int32_t version = vdfversion::kLatest);
    VdfArchive(const VdfArchive&) = delete;
    VdfArchive& operator=(const VdfArchive&) = delete;
    ~VdfArchive();

    // Writing mode at position 0 with an empty buffer and no path.
    void resetForWriting(std::int32_t version);
    // Reading mode over bytes the caller keeps alive, position 0, no path.
    void resetForReading(const std::uint8_t* data, std::size_t size, std::int32_t mode = kReading);
    // Deciphers the image (whole 8-byte blocks; a trailing partial block is
    // ignored) with Blowfish under the key and reads from the plain bytes.
    void openEnciphered(const Bytes& image, const Bytes& key, std::int32_t mode = kReading);
    // The written bytes zero-padded to whole 8-byte blocks, sign(), then
    // enciphered with Blowfish under the key (the digest covers the padding,
    // so that the deciphered image verifies).
    Bytes encipheredImage(const Bytes& key);
    // sign(), then the written bytes to `path` (or the path given at
    // construction) through a temporary file that is flushed and renamed.
    void save(const korr::String& path = korr::String());

    bool loading() const { return (mode_ & kReading) != 0; }
    std::int32_t mode() const { return mode_; }
    std::int32_t version() const { return version_; }
    // Sets the version and the text encoding: from V3.23 UTF-8 (65001);
    // below it the code page keeps its value (28591 in a new archive).
    void setVersion(std::int32_t version);
    bool utf8Strings() const { return utf8Strings_; }
    std::int32_t codePage() const { return codePage_; }
    const korr::String& path() const { return path_; }

    // The written bytes when there are any, else the bytes being read.
    const std::uint8_t* data() const;
    std::size_t size() const;
    std::uint32_t position() const { return position_; }
    void setPosition(std::uint32_t offset) { position_ = offset; }
    // Bytes left to read (0 while writing).
    std::size_t remaining() const;

    // ---- Record bookkeeping of the version rules ----
    // Set by a writer that reports what an older version loses.
    bool reportDowngrade() const { return reportDowngrade_; }
    void setReportDowngrade(bool on) { reportDowngrade_ = on; }
    // Marks the current position as the start of a record.
    void beginRecord() { recordStart_ = position_; }
    std::uint32_t recordStart() const { return recordStart_; }
    // The fixed size of records before V3.16, set by the definition reader
    // and writer per kind; padLegacyRecord fills (or skips) zero bytes up to
    // it, measured from the record's start.
    void setLegacyRecordSize(std::uint32_t size) { legacySize_ = size; }
    std::uint32_t legacyRecordSize() const { return legacySize_; }
    void padLegacyRecord();

    WarningSignal& warnings() { return *warnings_; }
    // Emits the text on the warnings signal.
    void warn(const korr::String& text);

    // Room for that many written bytes.
    void reserve(std::size_t bytes);

    // ---- Primitives ----
    void bytes(void* buffer, std::size_t count);
    void byte(std::uint8_t& value) { number(value); }
    void flag(bool& value)
    {
        std::uint8_t b = value ? 1 : 0;
        number(b);
        value = b != 0;
    }
    void int16(std::int16_t& value) { number(value); }
    void uint16(std::uint16_t& value) { number(value); }
    void int32(std::int32_t& value) { number(value); }
    void uint32(std::uint32_t& value) { number(value); }
    void int64(std::int64_t& value) { number(value); }
    void uint64(std::uint64_t& value) { number(value); }
    void float32(float& value) { number(value); }
    void float64(double& value) { number(value); }
    // Two bytes into an int32: zero-extended, or sign-extended, on reading;
    // the low 16 bits on writing.
    void unsigned16(std::int32_t& value);
    void signed16(std::int32_t& value);
    // A 4-byte single held as a double (widened on reading, narrowed on
    // writing); an int32 stored as a 4-byte single (truncated on reading).
    void floatAsDouble(double& value);
    void int32AsFloat(std::int32_t& value);
    // The text primitive: from V3.23 a byte count and UTF-8 bytes; before
    // it a character count, a flag byte and either Latin-1 bytes (flag 0)
    // or UTF-16 units (flag 1). Writing uses flag 0 unless the text holds a
    // character beyond Latin-1, which only the UTF-16 form keeps.
    void text(korr::String& value);
    // Before V3.23 exactly n bytes of Latin-1 text (cut, zero-filled, not
    // necessarily terminated; reading ends at the first zero byte); from
    // V3.23 the text primitive. Nothing for n of 0 or less.
    void fixedText(korr::String& value, int n);
    // A typed Var: its 16-bit type code, then the bytes of its size nibble;
    // reading sign-extends signed integers. A size nibble above 8 is
    // corrupted.
    void typedVar(Var& value);
    // Before V3.30 an 8-byte double (reading gives a double Var); from V3.30
    // a typed Var.
    void versionedVar(Var& value);
    // A units record: from V3.24 two texts (units and identifying text);
    // before it a fixed text of 6 (reading clears the second text).
    void units(UnitsRecord& value);
    // n zero bytes written, or n bytes skipped.
    void zeroFill(std::size_t n);
    // A count of items each taking at least `minimumItemBytes`: refused as
    // corrupted when the bytes left cannot hold them.
    void count(std::uint32_t& value, std::size_t minimumItemBytes);
    // Counted vectors: a 4-byte count, then each element; reading empties
    // the vector and sizes it to the count, which must fit the bytes left.
    void indexList(std::vector<std::int32_t>& values);
    void uint32List(std::vector<std::uint32_t>& values);
    void byteList(std::vector<std::uint8_t>& values);
    void textList(std::vector<korr::String>& values);
    // Each record through `each(archive, record)`; every record takes at
    // least `minimumRecordBytes` (counted as 1 when given 0).
    template <class T, class Each>
    void recordList(std::vector<T>& values, std::size_t minimumRecordBytes, Each each)
    {
        std::uint32_t n = std::uint32_t(values.size());
        count(n, minimumRecordBytes > 0 ? minimumRecordBytes : 1);
        if (loading()) {
            values.clear();
            values.resize(n);
        }
        for (T& value : values)
            each(*this, value);
    }
    // A count, then each key and its value as texts in key order; reading
    // empties the map and keeps the value read last for a repeated key.
    void attributeMap(std::map<korr::String, korr::String>& values);
    // Two 8-byte values, first then second.
    void uint64Pair(std::pair<std::uint64_t, std::uint64_t>& value);

    // ---- Header and digest ----
    // Reads 64 bytes at 0, takes the version of the header text, sets the
    // encoding, checks the digest and leaves the position at 64.
    void readHeader();
    // readHeader() without the digest check, for a reader that makes the
    // check itself (checksSignature(), signatureMatches()).
    void readHeaderUnchecked();
    // Whether verifySignature() checks a digest: V3.31 and later, without
    // mode bit 2.
    bool checksSignature() const;
    // 64 bytes: the version's header text, then blanks; no terminator.
    void writeHeader();
    // The first 64 bytes (fewer when there are fewer); position unchanged.
    Bytes peekHeader() const;
    // From V3.31 unless mode bit 2 is set: the 32 bytes at 64 must equal
    // digest(); VdfArchiveSignatureException otherwise.
    void verifySignature() const;
    // Writes digest() into bytes 64 to 95 when the data holds at least 96
    // bytes and its header names V3.31 or later.
    void sign();
    // HMAC-SHA-256 of bytes 0 to 63 and 96 to the end under the definition
    // key; empty for data of fewer than 96 bytes.
    Bytes digest() const;
    static Bytes digestOf(const std::uint8_t* data, std::size_t size);
    // Whether the data holds at least 96 bytes and bytes 64 to 95 are the
    // digest of the others: the test of verifySignature(). It only reads the
    // bytes, so that another thread may make it while this archive reads them.
    static bool signatureMatches(const std::uint8_t* data, std::size_t size);
    // The 16-byte key of the digest (the fixed seed after the mixing step).
    static std::array<std::uint8_t, 16> signatureKey();

    [[noreturn]] static void corrupted();

private:
    // A number read in place when the bytes left hold it (records are mostly
    // numbers: this keeps a call and the mode tests out of each); bytes()
    // writes, and raises for a read past the end.
    template <class T>
    void number(T& value)
    {
        if (loading() && position_ <= readSize_ && readSize_ - position_ >= sizeof(T)) {
            std::memcpy(&value, readData_ + position_, sizeof(T));
            position_ += std::uint32_t(sizeof(T));
            return;
        }
        std::uint8_t raw[sizeof(T)];
        std::memcpy(raw, &value, sizeof(T));
        bytes(raw, sizeof(T));
        if (loading())
            std::memcpy(&value, raw, sizeof(T));
    }
    void need(std::size_t count) const;
    std::uint8_t* grow(std::size_t count);

    std::int32_t version_ = vdfversion::kLatest;
    std::int32_t mode_ = kWriting;
    bool utf8Strings_ = false;
    std::int32_t codePage_ = 28591;
    korr::String path_;
    std::shared_ptr<WarningSignal> warnings_;
    Bytes writeBuffer_;
    Bytes ownedData_;
    const std::uint8_t* readData_ = nullptr;
    std::size_t readSize_ = 0;
    std::uint32_t position_ = 0;
    bool reportDowngrade_ = false;
    std::uint32_t recordStart_ = 0;
    std::uint32_t legacySize_ = 0;
};

// The function table's record in a definition file: u32 count, byte
// interpolate, then count pairs of typed Vars (raw, real); a count the file
// cannot hold is refused as corrupted.
void transferFunctionTableRecord(VdfArchive& ar, FunctionTable& table);

} // namespace vellora
