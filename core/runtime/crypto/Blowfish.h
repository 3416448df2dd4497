#pragma once
// Blowfish (Schneier, with the standard constants from the digits of pi) in
// electronic code book: every 8-byte block on its own, read and written as
// two big-endian 32-bit halves, left half first. Stored values use the padded
// form of seal/open.
#include "core/foundation/base/String.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace korr {

class Blowfish
{
public:
    using Bytes = std::vector<std::uint8_t>;
    static constexpr std::size_t kBlockSize = 8;
    static constexpr std::size_t kMaxKeyLength = 56;

    // Unkeyed: the standard constants alone.
    Blowfish();
    ~Blowfish();

    // Keys of 1 to 56 bytes; a longer key counts with its first 56. Length 0
    // throws std::length_error "Incorrect key length". The IV is kept for
    // callers; no operation here chains with it.
    void setKey(const void* key, std::size_t keyLength, const void* iv8 = nullptr);
    const std::uint8_t* iv() const { return iv_; }

    // `length` must be a non-zero multiple of 8, else std::length_error
    // "Incorrect buffer length".
    void encrypt(const void* in, void* out, std::size_t length) const;
    void decrypt(const void* in, void* out, std::size_t length) const;
    void encryptInPlace(void* buffer, std::size_t length) const;
    void decryptInPlace(void* buffer, std::size_t length) const;

    // The data, 32 pseudo-random bytes and padding to whole blocks whose last
    // byte says how many bytes it added (0 when none were needed), encrypted.
    Bytes seal(const Bytes& data) const;
    // The data of a sealed block; empty for an empty input or when the
    // padding claims more bytes than there are.
    Bytes open(const Bytes& sealed) const;
    // The text's UTF-8 bytes and a terminating zero, sealed; and back.
    Bytes sealText(const String& text) const;
    String openText(const Bytes& sealed) const;

private:
    void encryptBlock(std::uint32_t& left, std::uint32_t& right) const;
    void decryptBlock(std::uint32_t& left, std::uint32_t& right) const;
    std::uint32_t round(std::uint32_t x) const;

    std::uint8_t iv_[kBlockSize] = {};
    std::uint32_t p_[18];
    std::uint32_t s_[4][256];
};

} // namespace korr
