/*
 * Implements byte streams over files, memory blocks, strings and a window of another stream. The
 * TStream helpers use only the virtual read, write, size and position, so they work for each kind.
 * Memory and string streams share memorySeek, fits and grownEnd, which compute in 64 bits before
 * storing 32-bit positions, and they check bounds before copying, so a refused read leaves the
 * position alone. Files go through platform descriptor calls; openHandle overwrites the stored
 * descriptor, so an open file has to be closed before it is called.
 */
#include "core/foundation/streams/Stream.h"

#include "core/foundation/base/WinApiException.h"
#include "platform/errors/WinError.h"
#include "platform/fileio/FileIo.h"

#include <cstring>
#include <limits>
#include <stdexcept>

namespace korr {

using platform::ERROR_HANDLE_EOF;
using platform::ERROR_READ_FAULT;
using platform::ERROR_WRITE_FAULT;
using platform::ERROR_WRITE_PROTECT;

namespace {

// Used by the memory and string streams. Being noreturn, it lets callers go straight on to the
// copy after the bounds check.
[[noreturn]] void throwEndOfData()
{
    throw EReadError(translate("Failed to read from stream"), ERROR_HANDLE_EOF);
}

// Same error code as throwEndOfData but a different message; readString and TStreamSlice use it.
[[noreturn]] void throwEndOfStream()
{
    throw EReadError(translate("Failed to read from stream: End of stream"), ERROR_HANDLE_EOF);
}

// The target of a memory stream's seek: false for a target outside [0, size];
// origins other than 0..2 leave the position alone and succeed.
bool memorySeek(std::int64_t offset, int origin, std::uint32_t size, std::uint32_t& position)
{
    // Signed 64-bit, so a negative result is seen as such. With size 10 and position 4, origin 1
    // and offset -5 give -1 and fail; origin 2 and offset -3 give 7.
    std::int64_t target;
    switch (origin) {
    case 0:
        target = offset;
        break;
    case 1:
        target = static_cast<std::int64_t>(position) + offset;
        break;
    case 2:
        target = static_cast<std::int64_t>(size) + offset;
        break;
    default:
        return true;
    }
    // A target equal to size is accepted: that is the position after the last byte, where
    // appending starts.
    if (target < 0 || target > 0xFFFFFFFFll || target > static_cast<std::int64_t>(size))
        return false;
    position = static_cast<std::uint32_t>(target);
    return true;
}

// Whether [position, position + count) lies inside `size` bytes.
bool fits(std::uint32_t position, std::uint32_t count, std::uint32_t size)
{
    // Widened before adding: 0xFFFFFFFF + 2 in 32 bits would wrap to 1 and pass as inside.
    std::uint64_t end = std::uint64_t(position) + count;
    return end <= 0xFFFFFFFFull && end <= size;
}

// The new end of a growing write, or a domain_error past the size limit.
std::uint32_t grownEnd(std::uint32_t position, std::uint32_t count, std::uint32_t size)
{
    std::uint64_t end = std::uint64_t(position) + count;
    // The size limit applies only to growth. A write that stays within the present size passes
    // even when that size is already above the limit, which can happen for a string stream built
    // from a long text.
    if (end > 0xFFFFFFFFull || (end > size && end > TDynamicMemStream::kSizeLimit))
        throw std::domain_error("Resize of buffer exceeds size limit");
    return static_cast<std::uint32_t>(end);
}

// Maps mode bits to access and creation. Read alone (0x1) opens an existing file read-only; read
// with write (0x3) opens or creates it for both; read with create (0x9) creates it anew. Without a
// read bit the file is opened for writing, and unless create is set its contents are truncated.
// The sharing, temporary and delete-on-close bits have no effect here.
platform::FileOpenOptions openOptions(std::uint32_t mode)
{
    // ModeOpenRead counts as ModeRead, so 0x10 alone opens just as 0x1 does.
    if (mode & TFileStream::ModeOpenRead)
        mode |= TFileStream::ModeRead;
    platform::FileOpenOptions o;
    const bool r = mode & TFileStream::ModeRead;
    o.read = r;
    o.write = !r || (mode & (TFileStream::ModeWrite | TFileStream::ModeCreate));
    const bool w = (mode & (TFileStream::ModeCreate | TFileStream::ModeWrite)) || !r;
    // Create takes precedence over the other bits when choosing how to open.
    if (mode & TFileStream::ModeCreate)
        o.creation = platform::Creation::CreateAlways;
    else if (r)
        o.creation = w ? platform::Creation::OpenAlways : platform::Creation::OpenExisting;
    else
        o.creation = platform::Creation::TruncateExisting;
    o.sequential = mode & TFileStream::ModeSequential;
    return o;
}

} // namespace

// ---------------------------------------------------------------------------
// TStream
// ---------------------------------------------------------------------------
std::unique_ptr<TStream> TStream::clone() const
{
    // The default for streams without their own clone, TStreamSlice among them.
    throw Exception(translate("Stream clone not implemented"));
}

// Reads and writes in turn, so 20000 bytes go as 8192, 8192 and 3616. When either side throws, the
// chunks already written stay written and both positions have moved.
void TStream::copyFrom(TStream& source, std::uint32_t count)
{
    constexpr std::uint32_t kChunk = 8192;
    std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[kChunk]);
    while (count > 0) {
        std::uint32_t n = count < kChunk ? count : kChunk;
        source.read(buffer.get(), n);
        write(buffer.get(), n);
        count -= n;
    }
}

std::string TStream::readString(std::uint32_t count)
{
    // Checked before allocating, so an excessive count costs no memory and leaves the position
    // alone. At position 8 of 10 bytes, a count of 2 succeeds and 3 throws.
    if (position() + count > size())
        throwEndOfStream();
    std::string text(count, '\0');
    if (count)
        read(text.data(), count);
    return text;
}

// High byte first whatever the machine's order: 0x1234 is written as 12 34. writeValue, in
// contrast, writes the bytes as they lie in memory.
void TStream::writeUInt16BE(std::uint16_t value)
{
    std::uint8_t bytes[2] = {static_cast<std::uint8_t>(value >> 8),
                             static_cast<std::uint8_t>(value & 0xFF)};
    write(bytes, 2);
}

// Writes the characters without the terminating zero; null and an empty text both add nothing to
// the stream.
void TStream::writeCString(const char* text)
{
    if (text)
        write(text, static_cast<std::uint32_t>(std::strlen(text)));
}

// ---------------------------------------------------------------------------
// FileHandle and TFileStream
// ---------------------------------------------------------------------------
bool FileHandle::setSize(std::uint64_t size)
{
    return platform::setFileSize(fd_, size);
}

// May move fewer bytes than asked, unlike TFileStream::read, which treats a short count as an
// error.
long FileHandle::readSome(void* buffer, std::uint32_t count)
{
    return platform::readSome(fd_, buffer, count);
}

long FileHandle::writeSome(const void* buffer, std::uint32_t count)
{
    return platform::writeSome(fd_, buffer, count);
}

// Does not record the path, so path() stays empty and a copy of this stream finds its file through
// the descriptor instead.
TFileStream::TFileStream(const String& path, std::uint32_t mode)
{
    openHandle(path, mode);
    ownsHandle_ = true;
}

// Opens the file a second time instead of sharing the descriptor, and does not carry the position
// over. It reports no failure by exception when the file cannot be opened again: the copy is then
// closed, so the caller should check isOpen().
TFileStream::TFileStream(const TFileStream& other) : TStream(other)
{
    if (!other.handle_.valid())
        return;
    String path;
    if (!other.widePath_.empty())
        path = String(other.widePath_);
    else if (!other.narrowPath_.empty())
        path = String(other.narrowPath_);
    else
        path = String(platform::pathOfDescriptor(other.handle_.fd()));
    if (path.empty())
        return; // the file has no name to open again: the copy stays closed
    // A copy never truncates the file it shares.
    std::uint32_t mode = other.mode_;
    if (mode & ModeCreate)
        mode = (mode & ~std::uint32_t(ModeCreate)) | ModeWrite;
    int fd = platform::openFile(path.toStdString(), openOptions(mode));
    if (fd < 0)
        return;
    handle_.fd_ = fd;
    ownsHandle_ = true;
    // Keeps the mode the source was opened with, not the adjusted one used for this open.
    mode_ = other.mode_;
    widePath_ = other.widePath_;
    narrowPath_ = other.narrowPath_;
    if (mode_ & ModeDeleteOnClose)
        deleteOnClosePath_ = path.toStdString();
}

// Inside a destructor the call reaches this class's close(), whatever the derived type was. After
// an explicit close() it finds no valid handle and closes nothing twice.
TFileStream::~TFileStream()
{
    if (ownsHandle_)
        close();
}

// Members change only after the open succeeded. A failed open therefore leaves the handle and mode
// as they were.
void TFileStream::openHandle(const String& path, std::uint32_t mode)
{
    const std::string utf8 = path.toStdString();
    int fd = platform::openFile(utf8, openOptions(mode));
    if (fd < 0)
        throw WinApiException(String(translate("Failed to open file '%0'")).arg(path),
                              platform::lastError());
    handle_.fd_ = fd;
    mode_ = mode;
    if (mode & ModeDeleteOnClose)
        deleteOnClosePath_ = utf8;
}

// The old file is closed first, so a failed open leaves the stream closed rather than on its
// previous file.
void TFileStream::open(const String& path, std::uint32_t mode)
{
    close();
    openHandle(path, mode);
    ownsHandle_ = true;
    // Has to follow close(), which clears the stored path.
    widePath_ = path.toStdWString();
}

// False also means that the previously open file is gone, since open() closes it before trying.
// Exceptions not derived from Exception still pass through.
bool TFileStream::tryOpen(const String& path, std::uint32_t mode)
{
    try {
        open(path, mode);
        return true;
    } catch (const Exception&) {
        return false;
    }
}

bool TFileStream::seek(std::int64_t offset, int origin)
{
    return platform::seekFile(handle_.fd(), offset, origin, nullptr);
}

void TFileStream::read(void* buffer, std::uint32_t count)
{
    long n = platform::readFully(handle_.fd(), buffer, count);
    if (n < 0) {
        // The code is fetched before the message is built, since building it could run calls that
        // replace the last error.
        std::uint32_t code = platform::lastError();
        throw EReadError(String(translate("Failed to read from stream: ")) + winErrorText(code),
                         static_cast<std::int32_t>(code));
    }
    // A short count means the file ended first. The bytes that were there have been consumed, so
    // the position has moved, and the code is ERROR_READ_FAULT where the memory streams report
    // ERROR_HANDLE_EOF.
    if (static_cast<std::uint32_t>(n) != count)
        throw EReadError(translate("Failed to read from stream: End of stream"), ERROR_READ_FAULT);
}

void TFileStream::write(const void* buffer, std::uint32_t count)
{
    long n = platform::writeFully(handle_.fd(), buffer, count);
    if (n < 0) {
        std::uint32_t code = platform::lastError();
        throw EWriteError(String(translate("Failed to write to stream: ")) + winErrorText(code),
                          static_cast<std::int32_t>(code));
    }
    if (static_cast<std::uint32_t>(n) != count)
        throw EWriteError(translate("Failed to write to stream: Did not complete write."),
                          ERROR_WRITE_FAULT);
}

std::uint64_t TFileStream::size() const
{
    std::uint64_t size = 0;
    if (!platform::fileSize(handle_.fd(), size)) {
        std::uint32_t code = platform::lastError();
        throw EReadError(String(translate("Failed to get file size: ")) + winErrorText(code),
                         static_cast<std::int32_t>(code));
    }
    return size;
}

std::uint64_t TFileStream::position() const
{
    std::uint64_t pos = 0;
    // Moving by 0 from the current position only asks where it is. A failure yields 0 and not an
    // exception, unlike size().
    if (!platform::seekFile(handle_.fd(), 0, 1, &pos))
        return 0;
    return pos;
}

void TFileStream::flush()
{
    platform::flushFile(handle_.fd());
}

// Can be called repeatedly: a second call finds the handle at -1. The descriptor is closed before
// the delete-on-close file is removed.
void TFileStream::close()
{
    narrowPath_.clear();
    widePath_.clear();
    if (handle_.valid()) {
        platform::closeFile(handle_.fd());
        handle_.fd_ = -1;
        if (!deleteOnClosePath_.empty())
            platform::removeFile(deleteOnClosePath_);
    }
    // Forgotten here so that reopening the stream on another file cannot remove the earlier path
    // later.
    deleteOnClosePath_.clear();
}

std::unique_ptr<TStream> TFileStream::clone() const
{
    return std::make_unique<TFileStream>(*this);
}

// kTempMode contains the create bit and so starts from an empty file; kFreshMode swaps it for
// write, which openOptions turns into OpenAlways. Both contain ModeDeleteOnClose.
TempFileStream::TempFileStream(const String& path, Open open)
    : TFileStream(path, open == Open::AsItIs ? kFreshMode : kTempMode),
      tempPath_(path.toStdWString())
{}

TempFileStream::~TempFileStream()
{
    // tempPath_ is kept apart from the base's paths because close() clears those; the file can
    // still be found here after an earlier close.
    const std::string path = String(tempPath_).toStdString();
    if (platform::fileExists(path))
        platform::removeFile(path);
    close();
}

// Replaces the inherited clone, whose copy would take over the delete-on-close path and remove the
// file when it closed.
std::unique_ptr<TStream> TempFileStream::clone() const
{
    throw Exception(translate("Can't clone a temporary file stream"));
}

// ---------------------------------------------------------------------------
// TStreamSlice
// ---------------------------------------------------------------------------
TStreamSlice::TStreamSlice(TStream& underlying, std::uint64_t length)
    : underlying_(&underlying), start_(underlying.position()), end_(start_ + length)
{}

// Does not move the underlying stream; seek to the window before reading unless the position
// already lies in it.
TStreamSlice::TStreamSlice(TStream& underlying, std::uint64_t start, std::uint64_t length)
    : underlying_(&underlying), start_(start), end_(start + length)
{}

// For a window from 100 to 150, origin 0 with offset 20 goes to 120, and origin 2 with offset 10
// to 140. A negative offset with origin 2 lands beyond the end and fails, whereas memorySeek adds
// its offset. Other origins take the offset as a position in the underlying stream.
bool TStreamSlice::seek(std::int64_t offset, int origin)
{
    std::int64_t target;
    switch (origin) {
    case 0:
    case 1: // from the slice's start, not from the current position
        target = static_cast<std::int64_t>(start_) + offset;
        break;
    case 2: // the offset counts back from the end
        target = static_cast<std::int64_t>(end_) - offset;
        break;
    default:
        target = offset;
        break;
    }
    if (target < static_cast<std::int64_t>(start_) || target > static_cast<std::int64_t>(end_))
        return false;
    return underlying_->seek(target, 0);
}

void TStreamSlice::read(void* buffer, std::uint32_t count)
{
    // A position outside the window counts as nothing left.
    std::uint64_t pos = underlying_->position();
    // In a window from 100 to 150 with the position at 140, 10 bytes are left; asking for 11
    // throws before anything is read. The position is shared, so other users of the underlying
    // stream change this result.
    std::uint64_t left = (pos >= start_ && pos <= end_) ? end_ - pos : 0;
    if (left < count)
        throwEndOfStream();
    underlying_->read(buffer, count);
}

void TStreamSlice::write(const void* buffer, std::uint32_t count)
{
    underlying_->write(buffer, count);
}

std::uint64_t TStreamSlice::position() const
{
    return underlying_->position() - start_;
}

// ---------------------------------------------------------------------------
// Memory streams
// ---------------------------------------------------------------------------
bool TDynamicMemStream::seek(std::int64_t offset, int origin)
{
    return memorySeek(offset, origin, size_, position_);
}

void TDynamicMemStream::read(void* buffer, std::uint32_t count)
{
    if (!fits(position_, count, size_))
        throwEndOfData();
    // An empty stream has no buffer, and memcpy must not be given a null pointer even for zero
    // bytes.
    if (count)
        std::memcpy(buffer, buffer_.get() + position_, count);
    position_ += count;
}

void TDynamicMemStream::write(const void* buffer, std::uint32_t count)
{
    std::uint32_t end = grownEnd(position_, count, size_);
    if (end > size_) {
        if (end > capacity_) {
            // Doubling keeps repeated small writes from copying the buffer each time. Starting
            // empty, a write of 5 allocates 5, since twice zero is too small; one more byte needs
            // 6 and gets 10.
            std::uint64_t doubled = std::uint64_t(capacity_) * 2;
            std::uint32_t capacity = static_cast<std::uint32_t>(
                doubled > end ? std::min<std::uint64_t>(doubled, 0xFFFFFFFFull) : end);
            // Allocated before any member changes, so a failed allocation leaves the stream as it
            // was. Once replaced, pointers obtained from data() are no longer valid.
            std::unique_ptr<std::uint8_t[]> grown(new std::uint8_t[capacity]);
            if (size_)
                std::memcpy(grown.get(), buffer_.get(), size_);
            buffer_ = std::move(grown);
            capacity_ = capacity;
        }
        // A position past the old end cannot happen (seek stays within the
        // size), so the bytes between the old end and the position are none.
        size_ = end;
    }
    if (count)
        std::memcpy(buffer_.get() + position_, buffer, count);
    position_ += count;
}

// Copies the bytes, so the two streams are independent. The copy keeps the position, but its
// capacity is only the size, so its first growing write reallocates.
std::unique_ptr<TStream> TDynamicMemStream::clone() const
{
    auto copy = std::make_unique<TDynamicMemStream>();
    if (size_) {
        copy->buffer_.reset(new std::uint8_t[size_]);
        std::memcpy(copy->buffer_.get(), buffer_.get(), size_);
    }
    copy->size_ = size_;
    copy->capacity_ = size_;
    copy->position_ = position_;
    return copy;
}

bool TMemRefStream::seek(std::int64_t offset, int origin)
{
    return memorySeek(offset, origin, size_, position_);
}

void TMemRefStream::read(void* buffer, std::uint32_t count)
{
    if (!fits(position_, count, size_))
        throwEndOfData();
    if (count)
        std::memcpy(buffer, block_ + position_, count);
    position_ += count;
}

// The block cannot grow: a write that would pass its end throws and stores none of its bytes.
void TMemRefStream::write(const void* buffer, std::uint32_t count)
{
    if (!fits(position_, count, size_))
        throw EWriteError(translate("Failed to write to stream"), ERROR_HANDLE_EOF);
    if (count)
        std::memcpy(block_ + position_, buffer, count);
    position_ += count;
}

// The clone refers to the same block, so writes through one stream show in the other; only the
// positions are separate. The block must outlive both.
std::unique_ptr<TStream> TMemRefStream::clone() const
{
    auto copy = std::make_unique<TMemRefStream>(block_, size_);
    copy->position_ = position_;
    return copy;
}

bool TConstMemRefStream::seek(std::int64_t offset, int origin)
{
    return memorySeek(offset, origin, size_, position_);
}

void TConstMemRefStream::read(void* buffer, std::uint32_t count)
{
    if (!fits(position_, count, size_))
        throwEndOfData();
    if (count)
        std::memcpy(buffer, block_ + position_, count);
    position_ += count;
}

// Throws even for a count of zero.
void TConstMemRefStream::write(const void*, std::uint32_t)
{
    throw EWriteError(translate("Failed to write to read-only stream"), ERROR_WRITE_PROTECT);
}

// Shares the caller's block as well, with its own position.
std::unique_ptr<TStream> TConstMemRefStream::clone() const
{
    auto copy = std::make_unique<TConstMemRefStream>(block_, size_);
    copy->position_ = position_;
    return copy;
}

// Positions have 32 bits, so a text too long for them cannot be sought in at all.
bool TStdStringStream::seek(std::int64_t offset, int origin)
{
    if (text_.size() > 0xFFFFFFFFull)
        return false;
    return memorySeek(offset, origin, static_cast<std::uint32_t>(text_.size()), position_);
}

void TStdStringStream::read(void* buffer, std::uint32_t count)
{
    if (text_.size() > 0xFFFFFFFFull ||
        !fits(position_, count, static_cast<std::uint32_t>(text_.size())))
        throwEndOfData();
    if (count)
        std::memcpy(buffer, text_.data() + position_, count);
    position_ += count;
}

void TStdStringStream::write(const void* buffer, std::uint32_t count)
{
    // Capped so that the conversion to 32 bits cannot wrap to a small size; the resize below
    // compares with the real length.
    const auto size = static_cast<std::uint32_t>(std::min<std::size_t>(text_.size(), 0xFFFFFFFFu));
    std::uint32_t end = grownEnd(position_, count, size);
    if (end > text_.size())
        text_.resize(end, '\0');
    if (count)
        std::memcpy(text_.data() + position_, buffer, count);
    position_ += count;
}

// Duplicates the text, so later writes to either stream do not show in the other.
std::unique_ptr<TStream> TStdStringStream::clone() const
{
    auto copy = std::make_unique<TStdStringStream>(text_);
    copy->position_ = position_;
    return copy;
}

} // namespace korr
