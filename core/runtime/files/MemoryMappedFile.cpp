#include "core/runtime/files/MemoryMappedFile.h"

#include "core/foundation/base/WinApiException.h"
#include "platform/errors/WinError.h"
#include "platform/fileio/FileIo.h"
#include "platform/mmap/MappedMemory.h"

#include <algorithm>

namespace korr {

namespace {

constexpr std::uint32_t kWritableModes = TFileStream::ModeWrite | TFileStream::ModeCreate;

} // namespace

MemoryMappedFile::MemoryMappedFile(const String& path, std::uint32_t mode)
{
    open(path, mode);
}

MemoryMappedFile::~MemoryMappedFile()
{
    try {
        close();
    } catch (...) {
    }
}

void MemoryMappedFile::open(const String& path, std::uint32_t mode)
{
    close();
    stream_.open(path, mode);
    path_ = path;
    mode_ = mode;
    init(mode);
}

void MemoryMappedFile::init(std::uint32_t mode)
{
    if (!stream_.isOpen())
        throw InternalException("MemoryMappedFile::init: File is not open");
    const std::uint64_t size = stream_.size();
    if (size == 0)
        return;
    if (mapped_)
        throw InternalException("MemoryMappedFile::init: Mapping already open");
    writable_ = (mode & kWritableModes) != 0;
    duplicate_ = platform::duplicateDescriptor(stream_.handle().fd());
    if (duplicate_ < 0)
        throw WinApiException(translate("Could not duplicate file handle:"), platform::lastError());
    if (!platform::createMapping(duplicate_, writable_)) {
        const std::uint32_t code = platform::lastError();
        platform::closeFile(duplicate_);
        duplicate_ = -1;
        stream_.close();
        throw WinApiException(translate("Could not create file mapping object:"), code);
    }
    mapped_ = true;
    size_ = size;
}

void* MemoryMappedFile::map(std::uint64_t offset, std::size_t length, std::uint32_t flags)
{
    if (!stream_.isOpen())
        throw InternalException("MemoryMappedFile::map: File is not open");
    if (!mapped_)
        throw Exception("MemoryMappedFile::map: File is zero size");
    if (offset % allocationGranularity() != 0)
        throw InternalException("MemoryMappedFile::map: Invalid offset alignment");
    platform::ViewAccess access = platform::ViewAccess::Read;
    if (flags & MapCopyOnWrite)
        access = platform::ViewAccess::CopyOnWrite;
    else if (writable_)
        access = platform::ViewAccess::Write;
    if (length == 0 && offset < size_)
        length = static_cast<std::size_t>(size_ - offset);
    void* view = platform::mapView(duplicate_, offset, length, size_, access);
    if (view && (flags & MapScattered))
        platform::adviseRandomAccess(view, length); // advice only
    if (view && std::none_of(views_.begin(), views_.end(),
                             [view](const View& v) { return v.base == view; }))
        views_.push_back({view, length, access == platform::ViewAccess::Write});
    return view;
}

void MemoryMappedFile::release(const View& view)
{
    platform::unmapView(view.base, view.length, view.shared);
}

void MemoryMappedFile::unmap(void* address)
{
    auto it = std::find_if(views_.begin(), views_.end(),
                           [address](const View& v) { return v.base == address; });
    if (it == views_.end())
        throw InternalException("Address is not mapped");
    View view = *it;
    views_.erase(it);
    release(view);
}

void MemoryMappedFile::resize(std::uint64_t size)
{
    closeMapping();
    stream_.flush();
    if (!stream_.handle().setSize(size))
        throw WinApiException(translate("Could not set the file size:"), platform::lastError());
    init(mode_);
}

std::uint64_t MemoryMappedFile::alignDown(std::uint64_t offset) const
{
    return offset - offset % allocationGranularity();
}

std::uint32_t MemoryMappedFile::allocationGranularity()
{
    return platform::mappingGranularity();
}

void MemoryMappedFile::closeMapping()
{
    if (!stream_.isOpen())
        return;
    for (const View& view : views_)
        release(view);
    views_.clear();
    // The descriptor belongs to the mapping: a new mapping takes its own.
    if (duplicate_ >= 0)
        platform::closeFile(duplicate_);
    duplicate_ = -1;
    mapped_ = false;
    size_ = 0;
}

void MemoryMappedFile::close()
{
    if (!stream_.isOpen())
        return;
    closeMapping();
    stream_.close();
    writable_ = false;
    size_ = 0;
}

bool MemoryMappedFile::guardedAccess(const void* base, std::size_t length, void (*body)(void*),
                                     void* context)
{
    return platform::guardMappedAccess(base, length, body, context);
}

} // namespace korr
