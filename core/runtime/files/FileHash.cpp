/*
 * Computes SHA-256 and SHA-1 digests of streams and files. Streams are copied piece by piece
 * through a buffer, while files are hashed in place through mapped views, each read under a fault
 * guard. Every public function starts its own context, passes it to one of the two helpers and
 * takes the digest out at the end, so calls share no state.
 */
#include "core/runtime/files/FileHash.h"

#include "core/foundation/streams/Stream.h"
#include "core/runtime/crypto/Digest.h"
#include "core/runtime/files/MemoryMappedFile.h"
#include "platform/errors/WinError.h"

#include <algorithm>
#include <vector>

namespace korr {

// ---------------------------------------------------------------------------
// FileHash
// ---------------------------------------------------------------------------
namespace FileHash {

namespace {

constexpr std::uint32_t kStreamPiece = 8192;

// The update function is a parameter because each digest has its own, for its own context type. A
// count past the end of the stream is left to the stream's read to deal with.
template <class Context, class Update>
void hashStream(TStream& stream, std::uint64_t count, Context& ctx, Update update)
{
    std::vector<std::uint8_t> buffer(kStreamPiece);
    while (count > 0) {
        // The minimum is taken in 64 bits before narrowing, so a count above 4 GiB is not cut. A
        // count of 20000 goes in as 8192, 8192 and 3616.
        const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, kStreamPiece));
        stream.read(buffer.data(), n);
        update(ctx, buffer.data(), n);
        count -= n;
    }
}

// Carries the arguments through the guard's single void pointer. The pointers are borrowed: the
// view must stay mapped until the guarded call is over.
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

void hashFile(const String& path, std::uint64_t viewBytes, DigestContext& ctx)
{
    // With a view size of 0 the offset would never advance and the loop would not end.
    viewBytes = std::max<std::uint64_t>(viewBytes, 1);
    MemoryMappedFile file(path, TFileStream::ModeShare | TFileStream::ModeOpenRead);
    const std::uint64_t size = file.size();
    // With 64 MiB views a file of 150 MiB is mapped at 0, 64 and 128 MiB, the last view being 22
    // MiB. An empty file maps nothing and gives the digest of no data.
    for (std::uint64_t offset = 0; offset < size;) {
        const auto piece = static_cast<std::size_t>(std::min(size - offset, viewBytes));
        void* view = file.map(offset, piece);
        if (!view)
            throw EReadError(translate("FileHash: failed to map memory from file"),
                             static_cast<std::int32_t>(platform::lastError()));
        Piece p{&ctx, view, piece};
        if (!MemoryMappedFile::guardedAccess(view, piece, feedPiece, &p)) {
            // Read before unmap, which may change the last error.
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
    // Fed without an init call, so this relies on a newly declared context being ready for data.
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

Sha256Digest sha256File(const String& path, std::uint64_t viewBytes)
{
    sha256::Context ctx;
    hashFile(path, viewBytes, ctx);
    Sha256Digest digest;
    sha256::final(ctx, digest.data());
    return digest;
}

Sha1Digest sha1File(const String& path, std::uint64_t viewBytes)
{
    sha1::Context ctx;
    hashFile(path, viewBytes, ctx);
    Sha1Digest digest;
    sha1::final(ctx, digest.data());
    return digest;
}

} // namespace FileHash

} // namespace korr
