#include "ecu/values/RawField.h"

#include "core/foundation/values/RawValueLayout.h"

namespace vellora {

std::uint64_t RawField::shuffle(std::uint64_t word, const Shuffle& order)
{
    std::uint64_t out = 0;
    for (unsigned i = 0; i < 8; ++i) {
        const std::uint8_t from = order[i];
        if (from & 0x80 || from >= 8)
            continue;
        out |= ((word >> (8 * from)) & 0xFF) << (8 * i);
    }
    return out;
}

std::uint64_t RawField::extract(const EcuRaw& raw) const
{
    std::uint64_t value = shuffle(raw.word(), extractShuffle);
    value = leftShift >= 64 ? 0 : value << leftShift;
    value = rightShift >= 64 ? 0 : value >> rightShift;
    return fit(value);
}

namespace {

// The `size` bytes at `bytes` as a little-endian word, the rest zero: what
// EcuRaw(bytes, size).word() gives.
[[gnu::always_inline]] inline std::uint64_t loadWord(const std::uint8_t* bytes, unsigned size)
{
    std::uint64_t word = 0;
    for (unsigned i = size; i-- > 0;)
        word = (word << 8) | bytes[i];
    return word;
}

} // namespace

void RawField::extractRun(const std::uint8_t* bytes, std::size_t stride, unsigned size,
                          std::size_t count, std::uint64_t* out) const
{
    if (size > 8)
        size = 8;
    // Every shuffle entry that names a byte beyond the element's gives a
    // zero byte, as the zero bytes of a short EcuRaw do; the common layouts
    // are the plain order and the reversed order of the element's bytes.
    bool plain = true;
    bool reversed = size > 0;
    for (unsigned i = 0; i < 8; ++i) {
        const std::uint8_t from = extractShuffle[i];
        const bool zero = (from & 0x80) || from >= size;
        if (i < size) {
            plain = plain && !zero && from == i;
            reversed = reversed && !zero && from == size - 1 - i;
        } else {
            plain = plain && (zero || from == i);
            reversed = reversed && zero;
        }
    }
    const bool unshifted = leftShift == 0 && rightShift == 0;
    if (plain && unshifted) {
        switch (size) {
        case 1:
            for (std::size_t n = 0; n < count; ++n, bytes += stride)
                out[n] = fit(bytes[0]);
            return;
        case 2:
            for (std::size_t n = 0; n < count; ++n, bytes += stride)
                out[n] = fit(loadWord(bytes, 2));
            return;
        case 4:
            for (std::size_t n = 0; n < count; ++n, bytes += stride)
                out[n] = fit(loadWord(bytes, 4));
            return;
        default:
            for (std::size_t n = 0; n < count; ++n, bytes += stride)
                out[n] = fit(loadWord(bytes, size));
            return;
        }
    }
    if (reversed && unshifted) {
        for (std::size_t n = 0; n < count; ++n, bytes += stride) {
            std::uint64_t word = 0;
            for (unsigned i = 0; i < size; ++i)
                word = (word << 8) | bytes[i];
            out[n] = fit(word);
        }
        return;
    }
    for (std::size_t n = 0; n < count; ++n, bytes += stride)
        out[n] = extract(EcuRaw(bytes, size));
}

std::uint64_t RawField::insert(std::uint64_t value) const
{
    value &= valueMask;
    value = rightShift >= 64 ? 0 : value << rightShift;
    value = leftShift >= 64 ? 0 : value >> leftShift;
    return shuffle(value, insertShuffle);
}

RawField RawField::build(unsigned byteCount, EndianMode endianMode, const korr::String& swizzle,
                         unsigned bitCount, std::uint64_t mask, int shift, bool isSigned)
{
    RawField field;
    if (byteCount > 8)
        byteCount = 8;
    if (!swizzle.empty()) {
        const std::size_t length = swizzle.length();
        // A definition's text names the input byte of output byte 0 first:
        // the parsed swizzle read from its last character back.
        const std::uint64_t parsed =
            korr::RawValueLayout::parseSwizzle(korr::toUtf8String(swizzle));
        Shuffle extract;
        extract.fill(0x80);
        for (std::size_t i = 0; i < length; ++i) {
            const auto from = std::uint8_t(parsed >> (8 * (length - 1 - i)));
            extract[i] = (from & 0x80) ? std::uint8_t(0x80) : from;
        }
        Shuffle insert;
        insert.fill(0x80);
        for (unsigned i = 0; i < 8; ++i)
            if (!(extract[i] & 0x80))
                insert[extract[i]] = static_cast<std::uint8_t>(i);
        field.extractShuffle = extract;
        field.insertShuffle = insert;
    } else if (endianMode == EndianMode::BigEndian && byteCount > 0) {
        Shuffle reversed;
        reversed.fill(0x80);
        for (unsigned i = 0; i < byteCount; ++i)
            reversed[i] = static_cast<std::uint8_t>(byteCount - 1 - i);
        field.extractShuffle = reversed;
        field.insertShuffle = reversed;
    }
    if (mask != 0) {
        field.valueMask = mask;
    } else {
        const unsigned bits = bitCount ? bitCount : byteCount * 8;
        field.valueMask =
            bits == 0 || bits >= 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << bits) - 1;
    }
    if (shift > 0)
        field.leftShift = static_cast<std::uint8_t>(shift > 255 ? 255 : shift);
    else if (shift < 0)
        field.rightShift = static_cast<std::uint8_t>(-shift > 255 ? 255 : -shift);
    if (isSigned) {
        std::uint64_t top = field.valueMask;
        while (top & (top - 1))
            top &= top - 1;
        field.signMask = top;
    }
    return field;
}

} // namespace vellora
