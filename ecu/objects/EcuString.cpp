/*
 * Moves text between a korr::String and a fixed-size field of ECU memory through a calibration.
 * Reading fetches the whole field in one call and decodes up to the first zero element; writing
 * builds the complete field image, cut or padded, before a single write. Both directions share the
 * byte-order choice for two-byte elements and refuse other element sizes.
 */
#include "ecu/objects/EcuString.h"

#include "ecu/objects/ICalibration.h"

#include <vector>

namespace vellora {

namespace {

// The longest head of `utf8` of at most `limit` bytes that ends on a
// character boundary: a character that does not fit whole is left out.
std::size_t utf8Fit(const std::string& utf8, std::size_t limit)
{
    if (utf8.size() <= limit)
        return utf8.size();
    // Indexing at the limit is in range because the text is longer than it. With limit 2, the
    // bytes 61 C3 A9 step back from A9 to C3, so only 61 is kept.
    std::size_t end = limit;
    // Back over the continuation bytes of the character the limit cuts.
    while (end > 0 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
        --end;
    return end;
}

} // namespace

// On failure `text` and `state` are left as they were. Padding is not stripped: "AB" written to a
// field of four elements reads back with two trailing spaces.
bool EcuString::readText(korr::String& text, std::uint8_t* state, ICalibration* calibration) const
{
    ICalibration* cal = resolve(calibration);
    if (!cal || base_ == EcuDataRef::kNoAddress || length_ == 0)
        return false;
    if (elementSize_ != 1 && elementSize_ != 2)
        return false;
    const std::uint32_t bytes = std::uint32_t(length_) * elementSize_;
    std::vector<std::uint8_t> data(bytes);
    std::vector<std::uint8_t> states(bytes);
    if (!cal->readBytes(EcuDataRef{base_, bytes, page_}, data.data(), states.data()))
        return false;
    if (state)
        *state = states[0];
    if (elementSize_ == 1) {
        std::size_t end = 0;
        while (end < data.size() && data[end] != 0)
            ++end;
        text = korr::String::fromUtf8(reinterpret_cast<const char*>(data.data()),
                                      reinterpret_cast<const char*>(data.data()) + end);
        return true;
    }
    const bool swap = endianMode() == EndianMode::BigEndian;
    std::u16string units;
    // A field without a zero unit is taken to its full length. Bytes 00 41 give unit 0x0041 in
    // big-endian order.
    for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
        const std::uint16_t unit = swap ? std::uint16_t((data[i] << 8) | data[i + 1])
                                        : std::uint16_t(data[i] | (data[i + 1] << 8));
        if (unit == 0)
            break;
        units.push_back(char16_t(unit));
    }
    text = korr::String::fromUtf16(units.data(), units.size());
    return true;
}

bool EcuString::writeText(const korr::String& text, ICalibration* calibration)
{
    ICalibration* cal = resolve(calibration);
    if (!cal || base_ == EcuDataRef::kNoAddress || length_ == 0)
        return false;
    std::vector<std::uint8_t> data;
    if (elementSize_ == 1) {
        const std::string utf8 = text.toUtf8();
        data.assign(utf8.begin(), utf8.begin() + std::ptrdiff_t(utf8Fit(utf8, length_)));
        data.resize(length_, 0x20);
    } else if (elementSize_ == 2) {
        std::u16string units = text.toUtf16();
        // A surrogate pair that does not fit whole is left out.
        if (units.size() > length_ && length_ > 0 && units[length_ - 1] >= 0xD800 &&
            units[length_ - 1] <= 0xDBFF)
            units.resize(length_ - 1);
        // Fills the place of a dropped surrogate half as well, so the write covers the whole field
        // and no old text remains behind.
        units.resize(length_, u' ');
        const bool swap = endianMode() == EndianMode::BigEndian;
        for (char16_t unit : units) {
            const std::uint8_t low = std::uint8_t(unit & 0xFF);
            const std::uint8_t high = std::uint8_t(unit >> 8);
            data.push_back(swap ? high : low);
            data.push_back(swap ? low : high);
        }
    } else {
        return false;
    }
    const EcuDataRef ref{base_, std::uint32_t(data.size()), page_};
    return cal->writeBytes(ref, data.data(), ICalibration::kTransferState, 0);
}

// A failed read gives an empty text, which callers cannot tell from an empty field; readText
// reports the difference.
korr::String EcuString::value(ICalibration* calibration) const
{
    korr::String text;
    readText(text, nullptr, calibration);
    return text;
}

} // namespace vellora
