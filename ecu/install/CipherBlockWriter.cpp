/*
 * Collects bytes in a one-block buffer and passes each full block through AES in CBC mode to the
 * output. The caller sets the key before the first write and calls finish() once at the end.
 */
#include "ecu/install/CipherBlockWriter.h"

#include <algorithm>
#include <cstring>

namespace vellora {

void CipherBlockWriter::flushBlock()
{
    std::uint8_t out[korr::aes::kBlockSize];
    if (!korr::aes::encryptCbc(key_, block_, out, sizeof out))
        throw korr::Exception(korr::translate("No key set for the cipher"));
    output_.write(out, sizeof out);
    written_ += sizeof out;
    fill_ = 0;
}

void CipherBlockWriter::write(const void* bytes, std::size_t count)
{
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    while (count > 0) {
        // With 10 bytes pending and 20 given, 6 complete the block and 14 stay for later.
        const std::size_t n = std::min(count, sizeof block_ - fill_);
        std::memcpy(block_ + fill_, p, n);
        fill_ += n;
        p += n;
        count -= n;
        if (fill_ == sizeof block_)
            flushBlock();
    }
}

void CipherBlockWriter::writeAll(korr::TStream& input)
{
    std::uint8_t chunk[8192];
    while (input.remaining() > 0) {
        const std::uint32_t n =
            std::uint32_t(std::min<std::uint64_t>(input.remaining(), sizeof chunk));
        input.read(chunk, n);
        write(chunk, n);
    }
}

void CipherBlockWriter::finish()
{
    // write() empties a full block at once, so fill_ is 0 to 15 here and the pad 16 to 1.
    const std::uint8_t pad = std::uint8_t(sizeof block_ - fill_);
    std::memset(block_ + fill_, pad, pad);
    fill_ = sizeof block_;
    flushBlock();
}

} // namespace vellora
