#include "core/foundation/values/BytePack.h"

#include <bit>
#include <optional>
#include <stdexcept>

namespace korr {
namespace {

constexpr int kMaxBytes = 8;
// Numbers are kept below this while they are read, so that no index, however
// long its text, overflows the arithmetic that follows.
constexpr std::uint64_t kNumberCap = 0xFFFFFFFFu;

int digitValue(wchar_t c, int base)
{
    int value = -1;
    if (c >= L'0' && c <= L'9')
        value = c - L'0';
    else if (c >= L'a' && c <= L'f')
        value = c - L'a' + 10;
    else if (c >= L'A' && c <= L'F')
        value = c - L'A' + 10;
    return value < base ? value : -1;
}

// A decimal number, or with allowHex a hexadecimal one after "0x", at pos;
// pos moves past it. None when no digit is there.
std::optional<std::uint64_t> readPackNumber(const String& text, std::size_t& pos, bool allowHex)
{
    std::size_t at = pos;
    int base = 10;
    if (allowHex && at + 2 < text.length() && text[at] == L'0' &&
        (text[at + 1] == L'x' || text[at + 1] == L'X') && digitValue(text[at + 2], 16) >= 0) {
        base = 16;
        at += 2;
    }
    std::uint64_t value = 0;
    const std::size_t first = at;
    for (; at < text.length(); ++at) {
        const int digit = digitValue(text[at], base);
        if (digit < 0)
            break;
        value = std::min<std::uint64_t>(value * base + digit, kNumberCap);
    }
    if (at == first)
        return std::nullopt;
    pos = at;
    return value;
}

// The bit of a byte index; nothing for an index beyond the eight bytes.
std::uint8_t bitOf(std::uint64_t index)
{
    return index < kMaxBytes ? static_cast<std::uint8_t>(1u << index) : 0;
}

// The bits from low to high inclusive, cut to the eight bytes.
std::uint8_t bitRange(std::uint64_t low, std::uint64_t high)
{
    if (low >= kMaxBytes)
        return 0;
    if (high >= kMaxBytes)
        high = kMaxBytes - 1;
    const unsigned run = static_cast<unsigned>(high - low + 1);
    return static_cast<std::uint8_t>(((1u << run) - 1) << low);
}

} // namespace

void BytePack::setSize(unsigned size)
{
    if (size > kMaxBytes)
        throw std::domain_error("korr::BytePack::setSize: size must be <= 8.");
    size_ = static_cast<std::uint8_t>(size);
}

std::uint8_t BytePack::usedBits() const
{
    return static_cast<std::uint8_t>(mask_ & ((1u << size_) - 1));
}

int BytePack::count() const
{
    return std::popcount(usedBits());
}

int BytePack::lowest() const
{
    const int index = mask_ ? std::countr_zero(mask_) : kMaxBytes;
    return std::min<int>(index, size_);
}

bool BytePack::isContiguous() const
{
    const unsigned bits = usedBits();
    if (bits == 0)
        return true;
    const unsigned run = bits >> std::countr_zero(bits);
    return (run & (run + 1)) == 0;
}

String BytePack::toString() const
{
    const std::uint8_t bits = usedBits();
    if (std::popcount(bits) == 1) {
        const int index = std::countr_zero(bits);
        if (index == 0)
            return String("LSB");
        if (index == size_ - 1)
            return String("MSB");
        return String("B%0").arg(index);
    }
    if (!isContiguous()) {
        String text("B{");
        bool first = true;
        for (int i = 0; i < size_; ++i) {
            if (!(bits & (1u << i)))
                continue;
            if (!first)
                text += L',';
            text += String("%0").arg(i);
            first = false;
        }
        text += L'}';
        return text;
    }
    return String("B%0-B%1").arg(lowest()).arg(lowest() + count() - 1);
}

void BytePack::parse(const String& text)
{
    if (text == L"LSB") {
        mask_ = 1;
        return;
    }
    if (text == L"MSB") {
        // A value of no bytes has no most significant one.
        if (size_ > 0)
            mask_ = bitOf(size_ - 1u);
        return;
    }
    if (text.empty() || text[0] != L'B')
        return;

    std::size_t pos = 1;
    if (pos < text.length() && text[pos] == L'{') {
        ++pos;
        while (auto index = readPackNumber(text, pos, false)) {
            mask_ |= bitOf(*index);
            if (pos >= text.length() || text[pos] != L',')
                break;
            ++pos;
        }
        return;
    }

    const auto first = readPackNumber(text, pos, true);
    if (!first)
        return;
    if (pos >= text.length() || text[pos] != L'-') {
        mask_ |= bitOf(*first);
        return;
    }
    ++pos;
    const auto second = readPackNumber(text, pos, true);
    if (!second)
        return;
    if (*first >= *second && *first - *second <= 31)
        mask_ = bitRange(*second, *first);
}

} // namespace korr
