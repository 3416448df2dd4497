#pragma once
// Copies packed samples of 1 to 8 bytes into the elements of a raw buffer at
// least as wide: each sample in the low bytes of its element, the bytes above
// it zero; with `reversed` each sample's bytes go in reverse order (a sample
// stored most significant byte first). widenSamples takes a loop of fixed
// sizes for the usual sample and element sizes on a little-endian machine
// and the plain byte copy otherwise; both give the same bytes.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lumo {

// One sample at a time: its bytes, then zeros up to the element's width.
inline void widenSamplesPlain(const std::uint8_t* in, unsigned size, std::uint8_t* out,
                              unsigned width, std::size_t count, bool reversed = false)
{
    for (std::size_t i = 0; i < count; ++i, out += width) {
        const std::uint8_t* sample = in + i * size;
        if (reversed)
            for (unsigned b = 0; b < size; ++b)
                out[b] = sample[size - 1 - b];
        else
            std::memcpy(out, sample, size);
        std::memset(out + size, 0, width - size);
    }
}

namespace widening {

template <unsigned Bytes>
using UnsignedOf = std::conditional_t<
    Bytes == 1, std::uint8_t,
    std::conditional_t<Bytes == 2, std::uint16_t,
                       std::conditional_t<Bytes == 4, std::uint32_t, std::uint64_t>>>;

#if defined(__SSE2__)
// The samples of Size bytes in a vector register with each one's bytes
// reversed.
template <unsigned Size>
__m128i reverseEach(__m128i v)
{
    if constexpr (Size == 1)
        return v;
    // The bytes of each 16-bit word swapped, then the words of each sample
    // reversed.
    v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
    if constexpr (Size == 4) {
        v = _mm_shufflelo_epi16(v, 0xB1);
        v = _mm_shufflehi_epi16(v, 0xB1);
    } else if constexpr (Size == 8) {
        v = _mm_shufflelo_epi16(v, 0x1B);
        v = _mm_shufflehi_epi16(v, 0x1B);
    }
    return v;
}

// The 16 / Size samples of a register, each zero-extended from Size to
// Width bytes, stored from `out` on (16 / Size × Width bytes).
template <unsigned Size, unsigned Width>
void storeWidened(__m128i v, std::uint8_t* out)
{
    if constexpr (Size == Width) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
    } else {
        const __m128i zero = _mm_setzero_si128();
        __m128i low, high;
        if constexpr (Size == 1) {
            low = _mm_unpacklo_epi8(v, zero);
            high = _mm_unpackhi_epi8(v, zero);
        } else if constexpr (Size == 2) {
            low = _mm_unpacklo_epi16(v, zero);
            high = _mm_unpackhi_epi16(v, zero);
        } else {
            low = _mm_unpacklo_epi32(v, zero);
            high = _mm_unpackhi_epi32(v, zero);
        }
        storeWidened<Size * 2, Width>(low, out);
        storeWidened<Size * 2, Width>(high, out + 8 * Width / Size);
    }
}
#endif

template <unsigned Size, unsigned Width, bool Reversed>
void widenFixed(const std::uint8_t* in, std::uint8_t* out, std::size_t count)
{
    static_assert(Size >= 1 && Size <= Width && Width <= 8);
    using Sample = UnsignedOf<Size>;
    using Element = UnsignedOf<Width>;
    static_assert(sizeof(Sample) == Size && sizeof(Element) == Width);
    std::size_t i = 0;
#if defined(__SSE2__)
    // Sixteen bytes of samples a step, widened in vector registers.
    if constexpr (Size < Width || Reversed) {
        constexpr std::size_t kStep = 16 / Size;
        for (; i + kStep <= count; i += kStep) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i * Size));
            storeWidened<Size, Width>(Reversed ? reverseEach<Size>(v) : v, out + i * Width);
        }
    }
#endif
    for (; i < count; ++i) {
        Sample value;
        std::memcpy(&value, in + i * Size, Size);
        if constexpr (Reversed && Size == 2)
            value = __builtin_bswap16(value);
        else if constexpr (Reversed && Size == 4)
            value = __builtin_bswap32(value);
        else if constexpr (Reversed && Size == 8)
            value = __builtin_bswap64(value);
        const Element element = value;
        std::memcpy(out + i * Width, &element, Width);
    }
}

template <unsigned Size, bool Reversed>
bool widenTo(const std::uint8_t* in, std::uint8_t* out, unsigned width, std::size_t count)
{
    switch (width) {
    case 1:
        if constexpr (Size <= 1) {
            widenFixed<Size, 1, Reversed>(in, out, count);
            return true;
        }
        break;
    case 2:
        if constexpr (Size <= 2) {
            widenFixed<Size, 2, Reversed>(in, out, count);
            return true;
        }
        break;
    case 4:
        if constexpr (Size <= 4) {
            widenFixed<Size, 4, Reversed>(in, out, count);
            return true;
        }
        break;
    case 8:
        widenFixed<Size, 8, Reversed>(in, out, count);
        return true;
    default:
        break;
    }
    return false;
}

template <bool Reversed>
bool widenSized(const std::uint8_t* in, unsigned size, std::uint8_t* out, unsigned width,
                std::size_t count)
{
    switch (size) {
    case 1:
        return widenTo<1, Reversed>(in, out, width, count);
    case 2:
        return widenTo<2, Reversed>(in, out, width, count);
    case 4:
        return widenTo<4, Reversed>(in, out, width, count);
    case 8:
        return widenTo<8, Reversed>(in, out, width, count);
    default:
        return false;
    }
}

} // namespace widening

// As widenSamplesPlain: `size` from 1 to 8, `width` at least `size`.
inline void widenSamples(const std::uint8_t* in, unsigned size, std::uint8_t* out, unsigned width,
                         std::size_t count, bool reversed = false)
{
    if (count == 0)
        return;
    if (!reversed && size == width) {
        std::memcpy(out, in, count * size);
        return;
    }
    if constexpr (std::endian::native == std::endian::little) {
        if (reversed ? widening::widenSized<true>(in, size, out, width, count)
                     : widening::widenSized<false>(in, size, out, width, count))
            return;
    }
    widenSamplesPlain(in, size, out, width, count, reversed);
}

} // namespace lumo
