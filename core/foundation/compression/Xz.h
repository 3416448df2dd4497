#pragma once
// Whole-stream XZ compression and decompression with liblzma.
#include "core/foundation/streams/Stream.h"

#include <cstdint>

namespace korr {

// A liblzma result code as "LZMA Error: <text>".
class LzmaException : public Exception
{
public:
    // Not a liblzma code: the decompressed data passed the caller's limit.
    static constexpr int kOutputLimitExceeded = -1;

    explicit LzmaException(int code);
    LzmaException(const LzmaException&) = default;
    int code() const { return code_; }

    // The text of a liblzma result code ("Unknown Error" for others).
    static String codeText(int code);

private:
    int code_;
};

// Decompresses the source from its position to its end into the target;
// concatenated .xz streams decode as one. Throws LzmaException when the data
// is not XZ or is damaged, and before the output passes `maxOutput` bytes
// (a small hostile file can otherwise expand without end). The decoder's
// memory is bounded by the same limit, but never below what the standard
// presets need.
void xzDecompress(TStream& source, TStream& target, std::uint64_t maxOutput);

// Compresses the rest of a stream with a liblzma preset (0 to 9, optionally
// with the extreme flag) and a CRC64 check. An empty source gives an empty
// but valid .xz stream.
class XzCompressor
{
public:
    explicit XzCompressor(std::uint32_t preset = 6) : preset_(preset) {}
    void compress(TStream& source, TStream& target) const;

private:
    std::uint32_t preset_;
};

} // namespace korr
