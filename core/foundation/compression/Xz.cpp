/*
 * Compresses and decompresses the xz format with liblzma, from one stream to another. Both
 * directions set up a coder in an LzmaStream and hand it to pump, which moves the data in small
 * buffers until the coder reports its end. Every failure that liblzma reports, and output beyond
 * the caller's limit, leaves as an LzmaException; output already written stays in the target.
 */
#include "core/foundation/compression/Xz.h"

#include <lzma.h>

#include <algorithm>

namespace korr {

namespace {

constexpr std::size_t kBufferSize = 4096;
// The largest dictionary of the standard presets is 64 MiB.
constexpr std::uint64_t kMinDecoderMemory = 128ull << 20;

// Frees the coder's memory on each way out, including the exceptions thrown by pump or the
// streams.
struct LzmaStream
{
    lzma_stream strm = LZMA_STREAM_INIT;
    ~LzmaStream() { lzma_end(&strm); }
};

// Feeds the source through the coder into the target. `maxOutput` bounds the
// bytes written.
void pump(lzma_stream& strm, TStream& source, TStream& target, std::uint64_t maxOutput)
{
    std::uint8_t in[kBufferSize];
    std::uint8_t out[kBufferSize];
    strm.next_in = in;
    strm.avail_in = 0;
    strm.next_out = out;
    strm.avail_out = kBufferSize;

    std::uint64_t written = 0;
    auto emit = [&] {
        const std::size_t produced = kBufferSize - strm.avail_out;
        // `written` never exceeds maxOutput, so the subtraction cannot wrap. With a limit of 5000,
        // the first 4096 bytes are written; a second full buffer exceeds the 904 left and throws
        // before any of it is written.
        if (produced > maxOutput - written)
            throw LzmaException(LzmaException::kOutputLimitExceeded);
        if (produced)
            target.write(out, static_cast<std::uint32_t>(produced));
        written += produced;
        strm.next_out = out;
        strm.avail_out = kBufferSize;
    };

    // An empty source is finished at once: the coder then still writes (or
    // expects) the stream's header and footer.
    lzma_action action = source.remaining() == 0 ? LZMA_FINISH : LZMA_RUN;
    lzma_ret ret;
    do {
        if (strm.avail_in == 0 && action == LZMA_RUN) {
            const std::uint64_t left = source.remaining();
            const std::size_t n =
                static_cast<std::size_t>(std::min<std::uint64_t>(left, kBufferSize));
            source.read(in, static_cast<std::uint32_t>(n));
            strm.next_in = in;
            strm.avail_in = n;
            // The last piece switches to LZMA_FINISH, and liblzma then allows no new input and no
            // other action. 10000 bytes are read as 4096, 4096 and 1808, the last with
            // LZMA_FINISH.
            if (n == left)
                action = LZMA_FINISH;
        }
        ret = lzma_code(&strm, action);
        if (strm.avail_out == 0 || ret == LZMA_STREAM_END)
            emit();
    } while (ret == LZMA_OK);
    // Truncated input ends up here: with nothing left to feed, the coder makes no progress and
    // returns LZMA_BUF_ERROR.
    if (ret != LZMA_STREAM_END)
        throw LzmaException(ret);
}

} // namespace

LzmaException::LzmaException(int code)
    : Exception(String(translate("LZMA Error: %0")).arg(codeText(code))), code_(code)
{}

// The numbered cases are liblzma's lzma_ret values. kOutputLimitExceeded is not one of them and
// must stay distinct, or the switch would not compile.
String LzmaException::codeText(int code)
{
    switch (code) {
    case kOutputLimitExceeded:
        return translate("Decompressed data exceeds the allowed size");
    case 0:
        return translate("Operation completed successfully");
    case 1:
        return translate("End of stream was reached");
    case 2:
        return translate("Input stream has no integrity check");
    case 3:
        return translate("Cannot calculate the integrity check");
    case 4:
        return translate("Integrity check type is now available");
    case 5:
        return translate("Cannot allocate memory");
    case 6:
        return translate("Memory usage limit was reached");
    case 7:
        return translate("File format not recognized");
    case 8:
        return translate("Invalid or unsupported options");
    case 9:
        return translate("Data is corrupt");
    case 10:
        return translate("No progress is possible (buffer error)");
    case 11:
        return translate("Programming error");
    default:
        return translate("Unknown Error");
    }
}

void xzDecompress(TStream& source, TStream& target, std::uint64_t maxOutput)
{
    LzmaStream s;
    // The decoder's memory limit grows with the allowed output but has a floor: a maxOutput of 1
    // MiB still permits 128 MiB, since the dictionary size depends on the preset used, not on the
    // data's length.
    const std::uint64_t memory = std::max(maxOutput, kMinDecoderMemory);
    // LZMA_CONCATENATED decodes several xz streams in a row as one; maxOutput then bounds their
    // total.
    lzma_ret ret = lzma_stream_decoder(&s.strm, memory, LZMA_CONCATENATED);
    if (ret != LZMA_OK)
        throw LzmaException(ret);
    pump(s.strm, source, target, maxOutput);
}

void XzCompressor::compress(TStream& source, TStream& target) const
{
    LzmaStream s;
    // An invalid preset is refused here, before anything is read or written.
    lzma_ret ret = lzma_easy_encoder(&s.strm, preset_, LZMA_CHECK_CRC64);
    if (ret != LZMA_OK)
        throw LzmaException(ret);
    pump(s.strm, source, target, UINT64_MAX);
}

} // namespace korr
