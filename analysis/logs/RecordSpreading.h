#pragma once
// Records of a 2-byte offset and a 2-byte value, both little-endian, as a
// PC log channel stores them: their values and times spread into arrays in
// vector registers (SSE2, and AVX2 and AVX-512 where the processor has
// them), shared by the log's reader and the benchmarks' floor of it.
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace lumo {

#if defined(__SSE2__)
// Records of a 2-byte offset and a 2-byte value, both little-endian: the
// values of the first n - n % 8 records into `values` and, when `times` is
// not null, their times baseTime + offset * rate (rate below 2^32), eight
// records a step in vector registers. The count done; the caller does the
// rest.
inline std::uint32_t spreadOffsetAndValue2Sse2(const std::uint8_t* records, std::uint32_t n,
                                               std::uint8_t* values, std::uint64_t* times,
                                               std::uint64_t baseTime, std::uint64_t rate)
{
    const std::uint32_t done = n - n % 8;
    const __m128i offsetMask = _mm_set1_epi32(0xffff);
    const __m128i factor = _mm_set1_epi64x(static_cast<long long>(rate));
    const __m128i base = _mm_set1_epi64x(static_cast<long long>(baseTime));
    for (std::uint32_t k = 0; k < done; k += 8, records += 32, values += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(records));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(records + 16));
        // The values sign-extended to 32 bits pack back without saturating.
        const __m128i packed = _mm_packs_epi32(_mm_srai_epi32(a, 16), _mm_srai_epi32(b, 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(values), packed);
        if (!times)
            continue;
        // The offsets of four records, the even and the odd ones multiplied
        // apart (32 by 32 bits into 64), then put back in order.
        const auto fourTimes = [&](__m128i four) {
            const __m128i offsets = _mm_and_si128(four, offsetMask);
            const __m128i even = _mm_mul_epu32(offsets, factor);
            const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(offsets, 32), factor);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(times),
                             _mm_add_epi64(_mm_unpacklo_epi64(even, odd), base));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(times + 2),
                             _mm_add_epi64(_mm_unpackhi_epi64(even, odd), base));
            times += 4;
        };
        fourTimes(a);
        fourTimes(b);
    }
    return done;
}

#if defined(__x86_64__)
// The same, sixteen records a step in 256-bit registers.
[[gnu::target("avx2")]] inline std::uint32_t
spreadOffsetAndValue2Avx2(const std::uint8_t* records, std::uint32_t n, std::uint8_t* values,
                          std::uint64_t* times, std::uint64_t baseTime, std::uint64_t rate)
{
    const std::uint32_t done = n - n % 16;
    const __m256i offsetMask = _mm256_set1_epi32(0xffff);
    const __m256i factor = _mm256_set1_epi64x(static_cast<long long>(rate));
    const __m256i base = _mm256_set1_epi64x(static_cast<long long>(baseTime));
    for (std::uint32_t k = 0; k < done; k += 16, records += 64, values += 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(records));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(records + 32));
        // The packs work within each 128-bit lane: the quarters put back in
        // order after.
        const __m256i packed =
            _mm256_packs_epi32(_mm256_srai_epi32(a, 16), _mm256_srai_epi32(b, 16));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(values),
                            _mm256_permute4x64_epi64(packed, 0xD8));
        if (!times)
            continue;
        // Eight records of each register (no lambda: it would not share
        // the function's target).
        for (const __m256i eight : {a, b}) {
            const __m256i offsets = _mm256_and_si256(eight, offsetMask);
            const __m256i even = _mm256_mul_epu32(offsets, factor);
            const __m256i odd = _mm256_mul_epu32(_mm256_srli_epi64(offsets, 32), factor);
            // Records 0 1 | 4 5 and 2 3 | 6 7, then the lanes in order.
            const __m256i low = _mm256_unpacklo_epi64(even, odd);
            const __m256i high = _mm256_unpackhi_epi64(even, odd);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(times),
                                _mm256_add_epi64(_mm256_permute2x128_si256(low, high, 0x20), base));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(times + 4),
                                _mm256_add_epi64(_mm256_permute2x128_si256(low, high, 0x31), base));
            times += 8;
        }
    }
    return done;
}

// The same, thirty-two records a step in 512-bit registers. Each time is
// its record widened to 64 bits, the value masked off, one product and one
// sum: no shuffles on the way to the store.
[[gnu::target("avx512f,avx512bw")]] inline std::uint32_t
spreadOffsetAndValue2Avx512(const std::uint8_t* records, std::uint32_t n, std::uint8_t* values,
                            std::uint64_t* times, std::uint64_t baseTime, std::uint64_t rate)
{
    const std::uint32_t done = n - n % 32;
    const __m512i offsetMask = _mm512_set1_epi64(0xffff);
    const __m512i factor = _mm512_set1_epi64(static_cast<long long>(rate));
    const __m512i base = _mm512_set1_epi64(static_cast<long long>(baseTime));
    // The packs work within each 128-bit lane: a's and b's quarters in turn.
    const __m512i order = _mm512_setr_epi64(0, 2, 4, 6, 1, 3, 5, 7);
    for (std::uint32_t k = 0; k < done; k += 32, records += 128, values += 64) {
        const __m512i a = _mm512_loadu_si512(records);
        const __m512i b = _mm512_loadu_si512(records + 64);
        const __m512i packed =
            _mm512_packs_epi32(_mm512_srai_epi32(a, 16), _mm512_srai_epi32(b, 16));
        _mm512_storeu_si512(values, _mm512_permutexvar_epi64(order, packed));
        if (!times)
            continue;
        for (int q = 0; q < 4; ++q, times += 8) {
            const __m512i eight = _mm512_cvtepu32_epi64(
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(records + 32 * q)));
            const __m512i product = _mm512_mul_epu32(_mm512_and_si512(eight, offsetMask), factor);
            _mm512_storeu_si512(times, _mm512_add_epi64(product, base));
        }
    }
    return done;
}
#endif

// The widest the processor has, then the narrower for the rest.
inline std::uint32_t spreadOffsetAndValue2(const std::uint8_t* records, std::uint32_t n,
                                           std::uint8_t* values, std::uint64_t* times,
                                           std::uint64_t baseTime, std::uint64_t rate)
{
    std::uint32_t done = 0;
#if defined(__x86_64__)
    static const bool widest =
        __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    static const bool wide = __builtin_cpu_supports("avx2");
    if (widest)
        done = spreadOffsetAndValue2Avx512(records, n, values, times, baseTime, rate);
    if (wide)
        done += spreadOffsetAndValue2Avx2(records + std::size_t(done) * 4, n - done,
                                          values + std::size_t(done) * 2,
                                          times ? times + done : nullptr, baseTime, rate);
#endif
    return done + spreadOffsetAndValue2Sse2(records + std::size_t(done) * 4, n - done,
                                            values + std::size_t(done) * 2,
                                            times ? times + done : nullptr, baseTime, rate);
}
#endif

} // namespace lumo
