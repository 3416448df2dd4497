#pragma once
// The SHA-256 / SHA-1 digests of streams and of whole files.
#include "core/foundation/base/String.h"

#include <array>
#include <cstdint>

namespace korr {

class TStream;

// Digests of streams (read in pieces of 8192 bytes) and of whole files (read
// through mapped views of at most 64 MiB, so no read buffer is needed).
namespace FileHash {

using Sha256Digest = std::array<std::uint8_t, 32>;
using Sha1Digest = std::array<std::uint8_t, 20>;

// The largest view of a file, in bytes; another size (a multiple of 64 KiB,
// the granularity of view offsets) may be given.
constexpr std::uint64_t kFileView = 64ull << 20;

// The next `count` bytes of the stream (default: up to its end).
Sha256Digest sha256(TStream& stream, std::uint64_t count);
Sha256Digest sha256(TStream& stream);
Sha1Digest sha1(TStream& stream, std::uint64_t count);
Sha1Digest sha1(TStream& stream);

// A whole file. Throws EReadError when a view cannot be made or the file's
// data cannot be read in.
Sha256Digest sha256File(const String& path, std::uint64_t viewBytes = kFileView);
Sha1Digest sha1File(const String& path, std::uint64_t viewBytes = kFileView);

} // namespace FileHash

} // namespace korr
