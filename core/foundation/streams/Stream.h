#pragma once
// korr::TStream: the one interface for a seekable sequence of bytes. Every
// read or write completes in full or throws a stream exception; there are no
// partial transfers at this interface.
#include "core/foundation/base/Exception.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace korr {

// A stream failure with the Windows error code behind it.
class EStreamError : public Exception
{
public:
    EStreamError(const String& message, std::int32_t code) : Exception(message), code_(code) {}
    EStreamError(const EStreamError&) = default;
    std::int32_t code() const { return code_; }

private:
    std::int32_t code_;
};

class EReadError : public EStreamError
{
public:
    using EStreamError::EStreamError;
    EReadError(const EReadError&) = default;
};

class EWriteError : public EStreamError
{
public:
    using EStreamError::EStreamError;
    EWriteError(const EWriteError&) = default;
};

class TStream
{
public:
    enum Origin : int
    {
        FromStart = 0,
        FromCurrent = 1,
        FromEnd = 2
    };

    virtual ~TStream() = default;
    virtual bool seek(std::int64_t offset, int origin) = 0;
    virtual void read(void* buffer, std::uint32_t count) = 0;
    virtual void write(const void* buffer, std::uint32_t count) = 0;
    virtual std::uint64_t size() const = 0;
    virtual std::uint64_t position() const = 0;
    virtual void flush() {}
    virtual bool isOpen() const { return true; }
    virtual void close() {}
    // A new stream over the same data, owned by the caller.
    virtual std::unique_ptr<TStream> clone() const;

    std::uint64_t remaining() const { return size() - position(); }
    // Copies `count` bytes from the source's position, 8192 bytes at a time.
    void copyFrom(TStream& source, std::uint32_t count);
    // Exactly `count` bytes; throws EReadError (code 38) when fewer remain.
    std::string readString(std::uint32_t count);
    void writeUInt16BE(std::uint16_t value);
    void writeCString(const char* text);

    // Values as stored: little-endian, 1, 2, 4 or 8 bytes.
    template <class T>
    T readValue()
    {
        static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8);
        T value;
        read(&value, sizeof(T));
        return value;
    }
    template <class T>
    void writeValue(T value)
    {
        static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8);
        write(&value, sizeof(T));
    }
};

// The descriptor of an open file, and the two calls that never throw.
class FileHandle
{
public:
    FileHandle() = default;
    explicit FileHandle(int fd) : fd_(fd) {}
    int fd() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Sets the end of the file at `size`, leaving the position there.
    bool setSize(std::uint64_t size);
    // One transfer; the number of bytes moved, or -1 on failure.
    long readSome(void* buffer, std::uint32_t count);
    long writeSome(const void* buffer, std::uint32_t count);

private:
    friend class TFileStream;
    int fd_ = -1;
};

class TFileStream : public TStream
{
public:
    enum Mode : std::uint32_t
    {
        ModeRead = 0x00000001,
        ModeWrite = 0x00000002,
        ModeShare = 0x00000004,
        ModeCreate = 0x00000008,
        ModeOpenRead = 0x00000010,
        ModeNoShareDelete = 0x00000020,
        ModeTemporary = 0x00000040,
        ModeDeleteOnClose = 0x00000080,
        ModeShareReadOnly = 0x00000100,
        ModeSequential = 0x08000000,
    };

    TFileStream() = default;
    // Opens at once; throws WinApiException "Failed to open file '%0'".
    TFileStream(const String& path, std::uint32_t mode);
    // Opens the same file again with the same mode.
    TFileStream(const TFileStream& other);
    TFileStream& operator=(const TFileStream&) = delete;
    ~TFileStream() override;

    void open(const String& path, std::uint32_t mode);
    bool tryOpen(const String& path, std::uint32_t mode);

    bool seek(std::int64_t offset, int origin) override;
    void read(void* buffer, std::uint32_t count) override;
    void write(const void* buffer, std::uint32_t count) override;
    std::uint64_t size() const override;
    std::uint64_t position() const override;
    void flush() override;
    bool isOpen() const override { return handle_.valid(); }
    void close() override;
    std::unique_ptr<TStream> clone() const override;

    FileHandle& handle() { return handle_; }
    std::uint32_t mode() const { return mode_; }
    const std::wstring& path() const { return widePath_; }

protected:
    void openHandle(const String& path, std::uint32_t mode);

private:
    FileHandle handle_;
    bool ownsHandle_ = false;
    std::uint32_t mode_ = 0;
    std::string narrowPath_;
    std::wstring widePath_;
    // Where a delete-on-close file lies; removed when this handle closes.
    std::string deleteOnClosePath_;
};

// A temporary file opened read/write, deleted when the stream goes.
class TempFileStream : public TFileStream
{
public:
    static constexpr std::uint32_t kTempMode = 0xED;
    // The file of kTempMode opened without truncating it.
    static constexpr std::uint32_t kFreshMode = (kTempMode & ~ModeCreate) | ModeWrite;
    // How the file at `path` is opened.
    enum class Open
    {
        // Created anew, or truncated when it exists.
        Truncate,
        // Taken as it is (created when missing): for the empty file that
        // newTempFileName has just made. Truncating a file, even an empty
        // one, makes ext4 write out what was written to it when it is
        // closed, even after it was deleted (40-110 ms for a value cache of
        // 90 MB here); opened as it is, a deleted file's pages are dropped.
        AsItIs,
    };
    explicit TempFileStream(const String& path, Open open = Open::Truncate);
    ~TempFileStream() override;
    std::unique_ptr<TStream> clone() const override;

private:
    std::wstring tempPath_;
};

// A window [start, end) of another stream; seeks are relative to its start.
class TStreamSlice : public TStream
{
public:
    TStreamSlice(TStream& underlying, std::uint64_t length);
    TStreamSlice(TStream& underlying, std::uint64_t start, std::uint64_t length);

    bool seek(std::int64_t offset, int origin) override;
    void read(void* buffer, std::uint32_t count) override;
    void write(const void* buffer, std::uint32_t count) override;
    std::uint64_t size() const override { return end_ - start_; }
    std::uint64_t position() const override;

private:
    TStream* underlying_;
    std::uint64_t start_;
    std::uint64_t end_;
};

// A growable owned buffer, at most 0xFFFFFF bytes.
class TDynamicMemStream : public TStream
{
public:
    static constexpr std::uint32_t kSizeLimit = 0xFFFFFF;
    TDynamicMemStream() = default;

    bool seek(std::int64_t offset, int origin) override;
    void read(void* buffer, std::uint32_t count) override;
    void write(const void* buffer, std::uint32_t count) override;
    std::uint64_t size() const override { return size_; }
    std::uint64_t position() const override { return position_; }
    std::unique_ptr<TStream> clone() const override;

    const std::uint8_t* data() const { return buffer_.get(); }
    std::uint32_t capacity() const { return capacity_; }

private:
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::uint32_t size_ = 0;
    std::uint32_t capacity_ = 0;
    std::uint32_t position_ = 0;
};

// A caller-owned block, read and written in place; never grows.
class TMemRefStream : public TStream
{
public:
    TMemRefStream(void* block, std::uint32_t size)
        : block_(static_cast<std::uint8_t*>(block)), size_(size)
    {}

    bool seek(std::int64_t offset, int origin) override;
    void read(void* buffer, std::uint32_t count) override;
    void write(const void* buffer, std::uint32_t count) override;
    std::uint64_t size() const override { return size_; }
    std::uint64_t position() const override { return position_; }
    std::unique_ptr<TStream> clone() const override;

private:
    std::uint8_t* block_;
    std::uint32_t size_;
    std::uint32_t position_ = 0;
};

// A caller-owned block, read only.
class TConstMemRefStream : public TStream
{
public:
    TConstMemRefStream(const void* block, std::uint32_t size)
        : block_(static_cast<const std::uint8_t*>(block)), size_(size)
    {}

    bool seek(std::int64_t offset, int origin) override;
    void read(void* buffer, std::uint32_t count) override;
    void write(const void* buffer, std::uint32_t count) override;
    std::uint64_t size() const override { return size_; }
    std::uint64_t position() const override { return position_; }
    std::unique_ptr<TStream> clone() const override;

private:
    const std::uint8_t* block_;
    std::uint32_t size_;
    std::uint32_t position_ = 0;
};

// An owned std::string, usually written and then taken by the caller.
class TStdStringStream : public TStream
{
public:
    TStdStringStream() = default;
    explicit TStdStringStream(std::string text) : text_(std::move(text)) {}

    bool seek(std::int64_t offset, int origin) override;
    void read(void* buffer, std::uint32_t count) override;
    void write(const void* buffer, std::uint32_t count) override;
    std::uint64_t size() const override { return text_.size(); }
    std::uint64_t position() const override { return position_; }
    std::unique_ptr<TStream> clone() const override;

    const std::string& str() const { return text_; }
    std::string take() { return std::move(text_); }

private:
    std::string text_;
    std::uint32_t position_ = 0;
};

} // namespace korr
