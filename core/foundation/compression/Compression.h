#pragma once
// One-shot zlib compression of memory blocks, and zip archives written and
// read through zlib's minizip layer.
#include "core/foundation/base/String.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <vector>

namespace korr {

// Compresses a block in the zlib format (RFC 1950) at level 9; `out` is
// replaced. An empty block compresses too.
bool zlibCompress(const void* data, std::size_t length, std::vector<std::uint8_t>& out);

// Inflates a zlib-format block into `out` (replaced). False for an empty,
// truncated or damaged block, and when the result would pass `maxOutput`
// bytes: the caller bounds what a small hostile block may expand to.
bool zlibDecompress(const void* data, std::size_t length, std::vector<std::uint8_t>& out,
                    std::size_t maxOutput);

// The date of a zip entry; `month` counts 1 to 12.
struct ZipFileTime
{
    int seconds = 0;
    int minutes = 0;
    int hours = 0;
    int day = 1;
    int month = 1;
    int year = 1980;
    std::uint32_t dosDate = 0; // 0: computed from the fields above
    std::uint32_t internalAttributes = 0;
    std::uint32_t externalAttributes = 0; // the source file's attributes, or 0
};

// What the reader reports for an entry.
struct ZipEntryInfo
{
    String name;
    String comment;
    std::uint32_t versionMadeBy = 0;
    std::uint32_t versionNeeded = 0;
    std::uint32_t flags = 0;
    std::uint32_t compressionMethod = 0;
    std::uint32_t dosDate = 0;
    std::uint32_t crc32 = 0;
    std::uint64_t compressedSize = 0;
    std::uint64_t uncompressedSize = 0;
    std::uint32_t internalAttributes = 0;
    std::uint32_t externalAttributes = 0;
};

// Writes a new archive. The archive is built in a temporary file beside the
// target and only replaces the target when `close` succeeds; a writer
// destroyed without `close` leaves the target as it was.
class ZipWriter
{
public:
    ZipWriter() = default;
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;
    ~ZipWriter();

    bool open(const String& path);
    bool isOpen() const { return zip_ != nullptr; }
    // An entry named by the file's name alone, dated with its last write.
    bool addFile(const String& path);
    // The file's bytes as the named entry, with the given date and
    // attributes, read in large blocks; false when it cannot be read whole.
    bool addFileAs(const String& path, const String& entryName, const ZipFileTime& time);
    bool addBuffer(const void* data, std::size_t length, const String& entryName,
                   const ZipFileTime& time);
    bool addBufferNow(const void* data, std::size_t length, const String& entryName);
    // Finishes the archive and moves it over the target.
    bool close();
    // Gives the archive up: the target stays as it was.
    void discard() { abandon(); }
    int entryCount() const { return entries_; }

private:
    bool openEntry(const String& name, const ZipFileTime& time, bool large);
    void abandon();

    void* zip_ = nullptr;
    int entries_ = 0;
    std::string target_;
    std::string temp_;
};

class ZipReader
{
public:
    using Predicate = std::function<bool(const ZipEntryInfo&)>;

    ZipReader() = default;
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;
    ~ZipReader();

    bool open(const String& path);
    bool isOpen() const { return zip_ != nullptr; }
    std::int64_t entryCount() const;
    bool goTo(std::int64_t index);
    // The current entry's information.
    bool entryInfo(ZipEntryInfo& out);
    // True only when the entry holds exactly `size` bytes (more than 0) and
    // they pass its checksum.
    bool extract(std::int64_t index, void* buffer, std::size_t size);
    // Writes the entry to the stream; false when it is damaged, the stream
    // fails or it holds more than `maxBytes` bytes.
    bool extractTo(std::int64_t index, std::ostream& stream, std::uint64_t maxBytes);
    // The first entry from `start` on that the predicate accepts (its
    // information left in `out`); -1 when none does.
    std::int64_t findEntry(const Predicate& predicate, ZipEntryInfo& out, std::int64_t start = 0);
    bool close();

private:
    void* zip_ = nullptr;
    // The entry minizip stands at; -1 when not known.
    std::int64_t current_ = -1;
};

} // namespace korr
