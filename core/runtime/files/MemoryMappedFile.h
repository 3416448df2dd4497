#pragma once
// Byte-addressed access to a file through views mapped into memory.
#include "core/foundation/streams/Stream.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace korr {

// Owns a file stream and the views mapped from it. No lock: the owner
// serialises calls; a view stays valid until unmapped, resized or closed.
class MemoryMappedFile
{
public:
    enum MapFlags : std::uint32_t
    {
        // A private view: writable, but writes never reach the file.
        MapCopyOnWrite = 0x1,
        // A view read at scattered places: a page touched is read in alone,
        // not with the pages after it that a walk from start to end wants.
        MapScattered = 0x2,
    };

    MemoryMappedFile() = default;
    // Opens the stream with the mode and creates the mapping; the stream's
    // open failure (WinApiException) passes through.
    MemoryMappedFile(const String& path, std::uint32_t mode);
    MemoryMappedFile(const MemoryMappedFile&) = delete;
    MemoryMappedFile& operator=(const MemoryMappedFile&) = delete;
    ~MemoryMappedFile();

    void open(const String& path, std::uint32_t mode);
    // Creates the mapping of the open stream; an empty file gets none (and
    // `map` refuses it).
    void init(std::uint32_t mode);

    // A view of `length` bytes (0: to the end) at `offset`, which must be a
    // multiple of allocationGranularity(); null when the system refuses it.
    void* map(std::uint64_t offset, std::size_t length, std::uint32_t flags = 0);
    void* mapAll(std::uint32_t flags = 0) { return map(0, 0, flags); }
    void unmap(void* address);
    // Sets the file's length and maps it anew; earlier views are gone.
    void resize(std::uint64_t size);

    std::uint64_t alignDown(std::uint64_t offset) const;
    static std::uint32_t allocationGranularity();
    // The file's size when the mapping was made; 0 without a mapping.
    std::uint64_t size() const { return size_; }
    const String& path() const { return path_; }
    bool isOpen() const { return stream_.isOpen(); }
    TFileStream& stream() { return stream_; }

    void closeMapping();
    void close();

    // Runs body(context) over the mapped bytes [base, base + length). False
    // when a byte there could not be read in (a disk error, or the file was
    // cut short): touching such a page would otherwise end the process. The
    // body must own nothing that needs destroying: on a fault it is
    // abandoned mid-way.
    static bool guardedAccess(const void* base, std::size_t length, void (*body)(void*),
                              void* context);

private:
    struct View
    {
        void* base;
        std::size_t length;
        bool shared; // a shared writable view: its writes are flushed first
    };
    void release(const View& view);

    String path_;
    TFileStream stream_;
    std::uint32_t mode_ = 0;
    bool mapped_ = false;
    int duplicate_ = -1;
    bool writable_ = false;
    std::vector<View> views_;
    std::uint64_t size_ = 0;
};

} // namespace korr
