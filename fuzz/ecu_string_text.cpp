// Untrusted bytes as what an ECU string holds and what a user types into it:
// the first byte picks the field's length (0 to 63 elements), the second its
// width and byte order; the rest is stored in the field as it came from an
// ECU, read, then typed as text and written back. A narrow field must hold
// whole UTF-8 characters of what was typed (never a split one), a wide one
// no half of a surrogate pair; nothing is written outside the field.
#include "ecu/definition/Vdf.h"
#include "ecu/objects/EcuString.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::uint32_t kAddress = 0x100;
constexpr std::uint32_t kGuard = 0x40;

// True when the bytes are whole UTF-8 sequences (a lead byte with all its
// continuation bytes).
bool wholeCharacters(const std::vector<std::uint8_t>& bytes, std::size_t end)
{
    std::size_t i = 0;
    while (i < end) {
        const std::uint8_t c = bytes[i];
        const std::size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 4;
        if (i + n > end)
            return false;
        i += n;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::uint16_t length = data[0] % 64;
    const bool wide = data[1] & 1;
    const bool bigEndian = data[1] & 2;
    const std::uint32_t bytes = std::uint32_t(length) * (wide ? 2 : 1);

    vellora::Vdf vdf;
    vellora::test::MemoryCalibration cal(0, 0x400, &vdf);
    vdf.attachCalibration(&cal);
    vellora::EcuString* string = vdf.createEcuString();
    string->setAddress(kAddress, wide ? 2 : 1);
    string->setLength(length);
    string->setEndianMode(bigEndian ? vellora::EndianMode::BigEndian
                                    : vellora::EndianMode::LittleEndian);

    // As stored by an ECU.
    std::vector<std::uint8_t> stored(data + 2, data + size);
    stored.resize(bytes, 0);
    if (bytes)
        cal.poke(kAddress, stored);
    const korr::String read = string->value();

    // As typed: the same bytes taken as UTF-8 text.
    const korr::String typed =
        korr::String::fromUtf8(std::string_view(reinterpret_cast<const char*>(data + 2), size - 2));
    const bool written = string->setValue(typed);
    if (written != (length > 0))
        std::abort();
    const std::vector<std::uint8_t> after = cal.peek(kAddress - kGuard, bytes + 2 * kGuard);
    for (std::uint32_t i = 0; i < kGuard; ++i)
        if (after[i] != 0 || after[kGuard + bytes + i] != 0)
            std::abort();
    const std::vector<std::uint8_t> field(after.begin() + kGuard, after.begin() + kGuard + bytes);
    if (!wide) {
        // The typed text's head, then the spaces.
        std::size_t end = field.size();
        while (end > 0 && field[end - 1] == ' ')
            --end;
        const std::string utf8 = typed.toUtf8();
        if (end > utf8.size() ||
            std::string(field.begin(), field.begin() + end) != utf8.substr(0, end))
            std::abort();
        if (!wholeCharacters(field, end))
            std::abort();
    } else if (length > 0) {
        // The last unit is never a lone high surrogate that the text's
        // next unit would have completed.
        const std::size_t last = field.size() - 2;
        const std::uint16_t unit = bigEndian ? std::uint16_t((field[last] << 8) | field[last + 1])
                                             : std::uint16_t(field[last] | (field[last + 1] << 8));
        const std::u16string units = typed.toUtf16();
        if (unit >= 0xD800 && unit <= 0xDBFF && units.size() > length)
            std::abort();
    }
    (void)read;
    (void)string->value();
    return 0;
}
