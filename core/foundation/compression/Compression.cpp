/*
 * Packs and unpacks memory blocks with zlib, and builds and reads zip archives through minizip.
 * The two block functions take their input through feed, gather output in one fixed buffer and
 * leave `out` empty on failure. The writer works on a temporary file: each add method opens an
 * entry, copies the data and closes the entry again, and close() puts the finished file in the
 * target's place, with abandon() as the common clean-up. The reader moves minizip from entry to
 * entry and keeps current_ in step with it, since entryInfo and the extract methods work on
 * whatever entry minizip stands at.
 */
#include "core/foundation/compression/Compression.h"

#include "core/foundation/paths/Paths.h"
#include "platform/fileio/FileIo.h"
#include "platform/files/FileSystem.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <zlib.h>

#include <chrono>
#include <climits>
#include <fstream>
#include <memory>

namespace korr {

namespace {

constexpr std::size_t kChunk = 0x20000;    // one output buffer per call
constexpr unsigned kZipChunk = 2048;       // zip entries are copied in these
constexpr std::size_t kMaxFeed = UINT_MAX; // zlib counts input in uInt

// Hands zlib the next piece of input when it has used up the last.
void feed(z_stream& s, const std::uint8_t*& next, std::size_t& left)
{
    // `next` and `left` describe what zlib has not been handed yet, not what it has consumed, so
    // callers must look at avail_in as well to know whether input remains. With `left` at 0
    // nothing changes, and zlib sees an empty input.
    if (s.avail_in == 0 && left > 0) {
        const std::size_t n = left < kMaxFeed ? left : kMaxFeed;
        s.next_in = const_cast<Bytef*>(next);
        s.avail_in = static_cast<uInt>(n);
        next += n;
        left -= n;
    }
}

// The class keeps its handle as void*, which spares users of the header the minizip types; the
// cast back is made here.
zipFile asZip(void* handle)
{
    return static_cast<zipFile>(handle);
}

unzFile asUnz(void* handle)
{
    return static_cast<unzFile>(handle);
}

ZipFileTime timeFromSystem(std::chrono::system_clock::time_point when)
{
    using namespace std::chrono;
    // floor rounds towards the past, also before 1970, so the time of day cannot be negative: one
    // second before 1970 gives 31 December 1969, 23:59:59. Fractions of a second are dropped, and
    // the result is in UTC.
    const auto day = floor<days>(when);
    const year_month_day date(day);
    const hh_mm_ss clock(floor<seconds>(when - day));
    ZipFileTime t;
    t.year = static_cast<int>(date.year());
    t.month = static_cast<int>(static_cast<unsigned>(date.month()));
    t.day = static_cast<int>(static_cast<unsigned>(date.day()));
    t.hours = static_cast<int>(clock.hours().count());
    t.minutes = static_cast<int>(clock.minutes().count());
    t.seconds = static_cast<int>(clock.seconds().count());
    return t;
}

// A FILETIME (100 ns units since 1601, UTC) as a time point.
std::chrono::system_clock::time_point timeFromFileTime(std::uint64_t fileTime)
{
    constexpr std::uint64_t kUnixEpoch = 116444736000000000ull;
    // A time before 1970 wraps in the unsigned subtraction, and the cast turns it into the
    // negative count it stands for. A value 10000000 above kUnixEpoch is one second into 1970.
    const auto since1970 = static_cast<std::int64_t>(fileTime - kUnixEpoch);
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>(since1970)));
}

} // namespace

// ---------------------------------------------------------------------------
// zlib blocks
// ---------------------------------------------------------------------------
bool zlibCompress(const void* data, std::size_t length, std::vector<std::uint8_t>& out)
{
    out.clear();
    z_stream s = {};
    if (deflateInit(&s, 9) != Z_OK)
        return false;
    std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[kChunk]);
    const auto* next = static_cast<const std::uint8_t*>(data);
    std::size_t left = length;
    // Moves what the buffer holds to `out` and hands zlib the whole buffer again. The count comes
    // from avail_out, so it serves a full buffer and the partly filled last one alike.
    auto drain = [&] {
        out.insert(out.end(), buffer.get(), buffer.get() + (kChunk - s.avail_out));
        s.next_out = buffer.get();
        s.avail_out = kChunk;
    };
    s.next_out = buffer.get();
    s.avail_out = kChunk;
    bool ok = true;
    while (ok && (left > 0 || s.avail_in > 0)) {
        feed(s, next, left);
        // Each call has input from feed and free output space from drain, so deflate can make
        // progress; without either it would return Z_BUF_ERROR and end the loop as a failure.
        ok = deflate(&s, Z_NO_FLUSH) == Z_OK;
        if (s.avail_out == 0)
            drain();
    }
    int rc = Z_OK;
    // Z_FINISH returns Z_OK while output is still waiting for space and Z_STREAM_END once the
    // trailer is out, so it is repeated until then. An empty block skips the loop above and gets
    // its header and trailer here.
    while (ok && rc == Z_OK) {
        rc = deflate(&s, Z_FINISH);
        if (s.avail_out == 0 || rc == Z_STREAM_END)
            drain();
        ok = rc == Z_OK || rc == Z_STREAM_END;
    }
    deflateEnd(&s);
    if (!ok)
        out.clear();
    return ok;
}

bool zlibDecompress(const void* data, std::size_t length, std::vector<std::uint8_t>& out,
                    std::size_t maxOutput)
{
    out.clear();
    if (length == 0)
        return false;
    z_stream s = {};
    if (inflateInit(&s) != Z_OK)
        return false;
    std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[kChunk]);
    const auto* next = static_cast<const std::uint8_t*>(data);
    std::size_t left = length;
    bool ok = false;
    for (;;) {
        feed(s, next, left);
        s.next_out = buffer.get();
        s.avail_out = kChunk;
        const int rc = inflate(&s, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END)
            break; // damaged, or the input ended before the data did
        const std::size_t produced = kChunk - s.avail_out;
        // out.size() never passes maxOutput, so the subtraction cannot wrap. With maxOutput
        // 200000, a first full buffer of 131072 bytes fits and leaves 68928; a second full one is
        // refused before it is appended.
        if (produced > maxOutput - out.size())
            break;
        out.insert(out.end(), buffer.get(), buffer.get() + produced);
        // Success needs the stream's own end mark, which zlib reports after checking the Adler-32
        // sum. Running out of input earlier ends in Z_BUF_ERROR above.
        if (rc == Z_STREAM_END) {
            ok = true;
            break;
        }
    }
    inflateEnd(&s);
    if (!ok)
        out.clear();
    return ok;
}

// ---------------------------------------------------------------------------
// ZipWriter
// ---------------------------------------------------------------------------
ZipWriter::~ZipWriter()
{
    abandon();
}

// Brings the writer back to its unopened state from any point. minizip must let go of the
// temporary file before it is removed. After a successful close() both zip_ and temp_ are already
// empty, and only the fields are reset.
void ZipWriter::abandon()
{
    if (zip_)
        zipClose(asZip(zip_), nullptr);
    zip_ = nullptr;
    entries_ = 0;
    if (!temp_.empty())
        platform::removeFile(temp_);
    temp_.clear();
    target_.clear();
}

bool ZipWriter::open(const String& path)
{
    // An archive still open is finished and put in place here, not given up; call discard() first
    // to drop it.
    close();
    if (path.empty())
        return false;
    target_ = path.toStdString();
    // The temporary file is made in the target's own directory, so the final move need not cross
    // file systems.
    if (!platform::createTemporaryFile(parentPath(path).toStdString(), "zip", temp_)) {
        // Cleared before abandon(), which would otherwise remove whatever path was left in temp_.
        temp_.clear();
        abandon();
        return false;
    }
    zip_ = zipOpen64(temp_.c_str(), APPEND_STATUS_CREATE);
    if (!zip_) {
        abandon();
        return false;
    }
    entries_ = 0;
    return true;
}

// Starts an entry and leaves it open: the caller must end it with zipCloseFileInZip before the
// next one. `large` reserves room for zip64 sizes, and has to be decided now because the local
// header is written before the data. Callers set it from 0xFFFFFFFF bytes on, the value that
// 32-bit size fields reserve as the zip64 mark.
bool ZipWriter::openEntry(const String& name, const ZipFileTime& time, bool large)
{
    zip_fileinfo info = {};
    info.tmz_date.tm_sec = static_cast<uInt>(time.seconds);
    info.tmz_date.tm_min = static_cast<uInt>(time.minutes);
    info.tmz_date.tm_hour = static_cast<uInt>(time.hours);
    info.tmz_date.tm_mday = static_cast<uInt>(time.day);
    // The month must be at least 1, as 0 would wrap to a huge unsigned value. June goes in as 6
    // and is passed on as 5.
    info.tmz_date.tm_mon = static_cast<uInt>(time.month - 1); // the zip layer counts from 0
    info.tmz_date.tm_year = static_cast<uInt>(time.year);
    // A value other than 0 takes precedence in minizip over the tmz_date fields set above.
    info.dosDate = time.dosDate;
    info.internal_fa = time.internalAttributes;
    info.external_fa = time.externalAttributes;
    const std::string narrow = name.toStdString();
    if (zipOpenNewFileInZip64(asZip(zip_), narrow.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                              Z_DEFLATED, Z_DEFAULT_COMPRESSION, large ? 1 : 0) != ZIP_OK)
        return false;
    // Counted as soon as it is opened, so an entry whose data fails later is included; it stays in
    // the archive.
    ++entries_;
    return true;
}

bool ZipWriter::addFile(const String& path)
{
    if (!zip_)
        return false;
    FileInfo info;
    if (!getFileInfo(path, info) || (info.attributes & fileAttributeDirectory))
        return false;
    std::ifstream in(path.toStdString(), std::ios::binary);
    if (!in)
        return false;
    // The last write as the file system keeps it: UTC.
    ZipFileTime time = timeFromSystem(timeFromFileTime(info.lastWrite));
    time.externalAttributes = info.attributes;
    // The source is opened before the entry, so a file that cannot be opened adds nothing to the
    // archive.
    if (!openEntry(fileName(path), time, info.size >= 0xFFFFFFFFull))
        return false;
    bool ok = true;
    char chunk[kZipChunk];
    while (ok) {
        in.read(chunk, kZipChunk);
        // The last read usually comes up short and sets the fail state, yet its bytes count, so
        // they are written before the stream is tested. A file of 5000 bytes gives 2048, 2048 and
        // 904.
        const auto n = static_cast<unsigned>(in.gcount());
        if (n > 0)
            ok = zipWriteInFileInZip(asZip(zip_), chunk, n) == ZIP_OK;
        if (!in)
            break;
    }
    // Reaching the end sets eof and fail but not bad, which tells a read error from a normal end.
    if (in.bad())
        ok = false;
    // An empty file is an empty entry, and a success: the entry was written,
    // and a caller told otherwise would give up on a sound archive.
    return zipCloseFileInZip(asZip(zip_)) == ZIP_OK && ok;
}

bool ZipWriter::addFileAs(const String& path, const String& entryName, const ZipFileTime& time)
{
    if (!zip_)
        return false;
    platform::FileOpenOptions options;
    options.read = true;
    options.sequential = true;
    options.regularOnly = true;
    const int fd = platform::openFile(path.toStdString(), options);
    if (fd < 0)
        return false;
    std::uint64_t size = 0;
    // The size read here decides the zip64 question and nothing more; the loop below copies until
    // the data ends.
    if (!platform::fileSize(fd, size) || !openEntry(entryName, time, size >= 0xFFFFFFFFull)) {
        platform::closeFile(fd);
        return false;
    }
    constexpr std::uint32_t kBlock = 256 * 1024;
    const std::unique_ptr<char[]> block(new char[kBlock]);
    bool ok = true;
    for (;;) {
        const long n = platform::readFully(fd, block.get(), kBlock);
        if (n < 0) {
            ok = false;
            break;
        }
        if (n > 0)
            ok = zipWriteInFileInZip(asZip(zip_), block.get(), static_cast<unsigned>(n)) == ZIP_OK;
        // A block that is not full marks the end: 600 KiB arrive as 256, 256 and 88 KiB. A file of
        // exactly 256 KiB takes a second read that returns 0. n cannot be negative here, so the
        // cast keeps its value.
        if (!ok || static_cast<std::uint32_t>(n) < kBlock)
            break;
    }
    platform::closeFile(fd);
    // A failed read still closes the entry, so that the archive stays
    // well-formed; the caller learns that the entry is not whole.
    return zipCloseFileInZip(asZip(zip_)) == ZIP_OK && ok;
}

bool ZipWriter::addBuffer(const void* data, std::size_t length, const String& entryName,
                          const ZipFileTime& time)
{
    if (!zip_ || !openEntry(entryName, time, length >= 0xFFFFFFFFull))
        return false;
    bool ok = true;
    const auto* next = static_cast<const char*>(data);
    for (std::size_t left = length; ok && left > 0;) {
        // minizip takes the length as unsigned, so a large buffer goes in pieces of at most 1 GiB:
        // 2.5 GiB are written as 1, 1 and 0.5. With length 0 the loop is skipped, `data` is not
        // touched and the entry is empty.
        const auto n = static_cast<unsigned>(left < 0x40000000u ? left : 0x40000000u);
        ok = zipWriteInFileInZip(asZip(zip_), next, n) == ZIP_OK;
        next += n;
        left -= n;
    }
    // The close stands first so that it runs after a failed write too; the other way round, &&
    // would skip it and leave the entry open.
    return zipCloseFileInZip(asZip(zip_)) == ZIP_OK && ok;
}

bool ZipWriter::addBufferNow(const void* data, std::size_t length, const String& entryName)
{
    return addBuffer(data, length, entryName, timeFromSystem(std::chrono::system_clock::now()));
}

bool ZipWriter::close()
{
    // Nothing open counts as success, so a second close(), or one after discard(), does no harm.
    if (!zip_)
        return true;
    // This writes the central directory, without which the file is no readable archive. The handle
    // is gone whatever the result, so zip_ is cleared at once to keep abandon() from closing it
    // again. entries_ restarts too: ask entryCount() before closing.
    bool ok = zipClose(asZip(zip_), nullptr) == ZIP_OK;
    zip_ = nullptr;
    entries_ = 0;
    if (ok) {
        // On disk before it replaces the target.
        platform::FileOpenOptions options;
        options.read = true;
        options.write = true;
        const int fd = platform::openFile(temp_, options);
        ok = fd >= 0 && platform::flushFile(fd);
        platform::closeFile(fd);
    }
    // The temporary file was made private; the archive gets a new file's rights.
    ok =
        ok && platform::resetPermissionsToDefault(temp_) && platform::moveReplacing(temp_, target_);
    // After the move the temporary name belongs to no file of ours. If any step failed, the name
    // is kept so that abandon() removes the file, and the target has not been replaced.
    if (ok)
        temp_.clear();
    abandon();
    return ok;
}

// ---------------------------------------------------------------------------
// ZipReader
// ---------------------------------------------------------------------------
ZipReader::~ZipReader()
{
    close();
}

bool ZipReader::open(const String& path)
{
    close();
    if (path.empty())
        return false;
    const std::string narrow = path.toStdString();
    // minizip itself stands at the first entry after opening, but the position counts as unknown
    // until goTo has set it.
    current_ = -1;
    zip_ = unzOpen64(narrow.c_str());
    return zip_ != nullptr;
}

std::int64_t ZipReader::entryCount() const
{
    unz_global_info64 info = {};
    if (!zip_ || unzGetGlobalInfo64(asUnz(zip_), &info) != UNZ_OK)
        return 0;
    // This is the number the archive states about itself, so goTo must still be ready for a step
    // that fails before reaching it.
    return static_cast<std::int64_t>(info.number_entry);
}

bool ZipReader::goTo(std::int64_t index)
{
    if (!zip_ || index < 0 || index >= entryCount())
        return false;
    // Forward from the current entry when it lies before the target, so
    // that visiting the entries in order takes one step each.
    std::int64_t at = current_;
    // minizip can only step forward or return to the start. From entry 3, entry 5 takes two steps,
    // while entry 2 means going back to the first and taking two. current_ is reset before the
    // jump, so that a failure leaves no stale position.
    if (at < 0 || at > index) {
        current_ = -1;
        if (unzGoToFirstFile(asUnz(zip_)) != UNZ_OK)
            return false;
        at = 0;
    }
    for (; at < index; ++at)
        if (unzGoToNextFile(asUnz(zip_)) != UNZ_OK) {
            current_ = -1;
            return false;
        }
    current_ = index;
    return true;
}

bool ZipReader::entryInfo(ZipEntryInfo& out)
{
    if (!zip_)
        return false;
    unz_file_info64 info = {};
    // Holds 260 bytes of name and a terminator. minizip adds no terminator when the name fills the
    // space it is given, hence the size less one in the call and the zero set afterwards.
    char name[261] = {};
    char comment[256] = {};
    if (unzGetCurrentFileInfo64(asUnz(zip_), &info, name, sizeof name - 1, nullptr, 0, comment,
                                sizeof comment - 1) != UNZ_OK)
        return false;
    name[sizeof name - 1] = '\0';
    // A comment longer than 255 bytes is cut here, unlike a name.
    comment[sizeof comment - 1] = '\0';
    // A longer name is read whole rather than cut: a cut name would stand
    // for another file.
    std::string longName;
    // A name of 260 bytes still fits the array; one of 261 takes the second call. The extra byte
    // there is room for a terminator and is dropped again afterwards.
    if (info.size_filename >= sizeof name) {
        longName.resize(info.size_filename + 1);
        if (unzGetCurrentFileInfo64(asUnz(zip_), nullptr, longName.data(), longName.size(), nullptr,
                                    0, nullptr, 0) != UNZ_OK)
            return false;
        longName.resize(info.size_filename);
    } else {
        longName = name;
    }
    out.name = String(longName);
    out.comment = String(std::string(comment));
    out.versionMadeBy = static_cast<std::uint32_t>(info.version);
    out.versionNeeded = static_cast<std::uint32_t>(info.version_needed);
    out.flags = static_cast<std::uint32_t>(info.flag);
    out.compressionMethod = static_cast<std::uint32_t>(info.compression_method);
    out.dosDate = static_cast<std::uint32_t>(info.dosDate);
    out.crc32 = static_cast<std::uint32_t>(info.crc);
    out.compressedSize = info.compressed_size;
    out.uncompressedSize = info.uncompressed_size;
    out.internalAttributes = static_cast<std::uint32_t>(info.internal_fa);
    out.externalAttributes = static_cast<std::uint32_t>(info.external_fa);
    return true;
}

// `buffer` must have room for `size` bytes. On failure it may already hold part of the entry, so
// its contents count only when the result is true.
bool ZipReader::extract(std::int64_t index, void* buffer, std::size_t size)
{
    if (size == 0 || !goTo(index) || unzOpenCurrentFile(asUnz(zip_)) != UNZ_OK)
        return false;
    bool ok = true;
    auto* next = static_cast<char*>(buffer);
    for (std::size_t left = size; ok && left > 0;) {
        // The limit of 1 GiB also keeps n within int, the type in which minizip returns the count.
        // A smaller count means that the entry is shorter than `size`, or damaged.
        const auto n = static_cast<unsigned>(left < 0x40000000u ? left : 0x40000000u);
        ok = unzReadCurrentFile(asUnz(zip_), next, n) == static_cast<int>(n);
        next += n;
        left -= n;
    }
    // Exactly `size`: nothing may follow.
    char more;
    if (ok)
        ok = unzReadCurrentFile(asUnz(zip_), &more, 1) == 0;
    // Closing after the whole entry was read checks its CRC.
    const bool checked = unzCloseCurrentFile(asUnz(zip_)) == UNZ_OK;
    return ok && checked;
}

bool ZipReader::extractTo(std::int64_t index, std::ostream& stream, std::uint64_t maxBytes)
{
    if (!goTo(index) || unzOpenCurrentFile(asUnz(zip_)) != UNZ_OK)
        return false;
    char chunk[kZipChunk];
    std::uint64_t total = 0;
    bool ok = true;
    for (;;) {
        const int n = unzReadCurrentFile(asUnz(zip_), chunk, kZipChunk);
        if (n == 0)
            break;
        // `total` stays at or below maxBytes, so the subtraction cannot wrap. With maxBytes 3000,
        // after a chunk of 2048 bytes another 952 still fit; a chunk of 953 fails and is not
        // written.
        if (n < 0 || static_cast<std::uint64_t>(n) > maxBytes - total) {
            ok = false;
            break;
        }
        total += static_cast<std::uint64_t>(n);
        if (!stream.write(chunk, n)) {
            ok = false;
            break;
        }
    }
    // The checksum is known only now, after the data went out, so on a false result the caller
    // must discard what the stream received.
    const bool checked = unzCloseCurrentFile(asUnz(zip_)) == UNZ_OK;
    return ok && checked;
}

std::int64_t ZipReader::findEntry(const Predicate& predicate, ZipEntryInfo& out, std::int64_t start)
{
    if (!goTo(start))
        return -1;
    for (std::int64_t index = start;; ++index) {
        // Keeps current_ in step with the direct move below, so that extracting the entry found
        // takes no further step. To search on, start again from the returned index plus 1.
        current_ = index;
        if (!entryInfo(out))
            return -1;
        if (predicate(out))
            return index;
        // Past the last entry the position is unknown again. `out` then still describes the last
        // entry looked at, though the result is -1.
        if (unzGoToNextFile(asUnz(zip_)) != UNZ_OK) {
            current_ = -1;
            return -1;
        }
    }
}

bool ZipReader::close()
{
    if (zip_) {
        // No entry need be open at this point, so the result is ignored.
        unzCloseCurrentFile(asUnz(zip_));
        unzClose(asUnz(zip_));
    }
    zip_ = nullptr;
    current_ = -1;
    return true;
}

} // namespace korr
