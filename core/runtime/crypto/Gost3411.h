#pragma once
// The GOST R 34.11-94 hash with the start vector 0 and the S-boxes of the test
// parameter set (id-GostR3411-94-TestParamSet, RFC 4357). The digest is eight
// 32-bit words, each written little-endian.
#include "core/foundation/base/String.h"

#include <cstddef>
#include <cstdint>

namespace korr {

class Gost3411
{
public:
    static constexpr std::size_t kDigestSize = 32;

    Gost3411();
    void reset();
    void update(const void* bytes, std::size_t length);
    // Writes the digest and leaves the context to be reset.
    void final(std::uint8_t* out32);

    // The eight words as upper-case hexadecimal numbers without leading
    // zeros, separated by single spaces.
    static String digestText(const std::uint32_t* words8);

private:
    void processBlock(const std::uint8_t* block);
    void step(const std::uint32_t* m);

    std::uint32_t hash_[8];
    std::uint32_t sum_[8];
    std::uint64_t lengthBits_;
    std::uint8_t buffer_[32];
    std::size_t fill_;
};

} // namespace korr
