#include "core/runtime/files/MemoryMappedFile.h"

#include "core/runtime/crypto/Digest.h"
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

// ---------------------------------------------------------------------------
// FileHash
// ---------------------------------------------------------------------------
namespace FileHash {

namespace {

constexpr std::uint32_t kStreamPiece = 8192;
constexpr std::uint64_t kFilePiece = 64ull << 20;

template <class Context, class Update>
void hashStream(TStream& stream, std::uint64_t count, Context& ctx, Update update)
{
    std::vector<std::uint8_t> buffer(kStreamPiece);
    while (count > 0) {
        const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, kStreamPiece));
        stream.read(buffer.data(), n);
        update(ctx, buffer.data(), n);
        count -= n;
    }
}

struct Piece
{
    DigestContext* ctx;
    const void* data;
    std::size_t length;
};

// Runs inside the fault guard: nothing here owns anything.
void feedPiece(void* context)
{
    auto* piece = static_cast<Piece*>(context);
    piece->ctx->update(piece->data, piece->length);
}

void hashFile(const String& path, DigestContext& ctx)
{
    MemoryMappedFile file(path, TFileStream::ModeShare | TFileStream::ModeOpenRead);
    const std::uint64_t size = file.size();
    for (std::uint64_t offset = 0; offset < size;) {
        const auto piece = static_cast<std::size_t>(std::min(size - offset, kFilePiece));
        void* view = file.map(offset, piece);
        if (!view)
            throw EReadError(translate("FileHash: failed to map memory from file"),
                             static_cast<std::int32_t>(platform::lastError()));
        Piece p{&ctx, view, piece};
        if (!MemoryMappedFile::guardedAccess(view, piece, feedPiece, &p)) {
            const std::uint32_t code = platform::lastError();
            file.unmap(view);
            throw EReadError(translate("Mapped memory access violation."),
                             static_cast<std::int32_t>(code));
        }
        file.unmap(view);
        offset += piece;
    }
}

} // namespace

Sha256Digest sha256(TStream& stream, std::uint64_t count)
{
    sha256::Context ctx;
    hashStream(stream, count, ctx, sha256::update);
    Sha256Digest digest;
    sha256::final(ctx, digest.data());
    return digest;
}

Sha256Digest sha256(TStream& stream)
{
    return sha256(stream, stream.remaining());
}

Sha1Digest sha1(TStream& stream, std::uint64_t count)
{
    sha1::Context ctx;
    hashStream(stream, count, ctx, sha1::update);
    Sha1Digest digest;
    sha1::final(ctx, digest.data());
    return digest;
}

Sha1Digest sha1(TStream& stream)
{
    return sha1(stream, stream.remaining());
}

Sha256Digest sha256File(const String& path)
{
    sha256::Context ctx;
    hashFile(path, ctx);
    Sha256Digest digest;
    sha256::final(ctx, digest.data());
    return digest;
}

Sha1Digest sha1File(const String& path)
{
    sha1::Context ctx;
    hashFile(path, ctx);
    Sha1Digest digest;
    sha1::final(ctx, digest.data());
    return digest;
}

} // namespace FileHash

} // namespace korr
