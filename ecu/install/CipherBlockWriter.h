#pragma once
// vellora::CipherBlockWriter: enciphers bytes with AES (a key schedule and
// chaining value set up by the caller) into an output stream, one whole
// 16-byte block at a time. A partial last block stays in the buffer until
// finish(), which pads it the way the definition archive stores its items:
// n bytes of value n (1 to 16) complete the last block, a full block of 16
// when the data end on a block boundary. One thread at a time.
#include "core/foundation/streams/Stream.h"
#include "core/runtime/crypto/Aes.h"

#include <cstdint>

namespace vellora {

class CipherBlockWriter
{
public:
    CipherBlockWriter(korr::TStream& output, korr::aes::Context& key) : output_(output), key_(key)
    {}

    void write(const void* bytes, std::size_t count);
    // The whole input stream from its position, in reads of 8192 bytes.
    void writeAll(korr::TStream& input);
    // Pads and writes the last block; the writer then takes nothing more.
    void finish();

    std::size_t pending() const { return fill_; }
    std::uint64_t written() const { return written_; }

private:
    void flushBlock();

    korr::TStream& output_;
    korr::aes::Context& key_;
    std::uint8_t block_[korr::aes::kBlockSize] = {};
    std::size_t fill_ = 0;
    std::uint64_t written_ = 0;
};

} // namespace vellora
