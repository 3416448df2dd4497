// Reads untrusted bytes as hexadecimal digits and as a number's text: digits
// that read write back to the same text in either case, hexToBytes fills
// exactly what readHex reads, and the base of a text comes with digits that
// are part of it.
#include "core/foundation/base/HexText.h"
#include "core/foundation/base/StringToNumber.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char* chars = reinterpret_cast<const char*>(data);
    std::vector<std::uint8_t> bytes(size / 2 + 1, 0);
    const bool read = korr::readHex(chars, size, bytes.data());
    const std::vector<std::uint8_t> filled = korr::hexToBytes(std::string_view(chars, size));
    if (filled.size() != (size + 1) / 2)
        std::abort();
    if (read) {
        std::string lower(size + 1, 'x');
        korr::writeHexLower(bytes.data(), size / 2, lower.data());
        if (lower[size] != '\0')
            std::abort();
        for (std::size_t i = 0; i < size; ++i)
            if (lower[i] != std::tolower(static_cast<unsigned char>(chars[i])))
                std::abort();
        if (!std::equal(filled.begin(), filled.end(), bytes.begin()))
            std::abort();
        const std::string upper = korr::toHexUpper(bytes.data(), size / 2);
        for (std::size_t i = 0; i < size; ++i)
            if (upper[i] != std::toupper(static_cast<unsigned char>(chars[i])))
                std::abort();
    }

    const korr::String text = korr::String::fromUtf8(chars, chars + size);
    korr::String digits;
    const int base = korr::detectNumberBase(text, &digits);
    if (base != 0 && base != 2 && base != 10 && base != 16)
        std::abort();
    if (base == 0 ? !digits.empty() : text.find(digits) == korr::String::npos)
        std::abort();
    if (korr::numberBaseOf(text) != base)
        std::abort();
    return 0;
}
