/*
 * Writes each byte as two lowercase digits, high half first, and reads pairs of digits back into
 * bytes; the container overload forwards to the pointer one.
 */
#pragma once
// Hexadecimal text of byte strings, for comparing with published test vectors.
#include <cstdint>
#include <string>
#include <vector>

namespace korr::testing {

inline std::string toHex(const void* data, std::size_t length)
{
    static const char digits[] = "0123456789abcdef";
    const auto* p = static_cast<const std::uint8_t*>(data);
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
        text += digits[p[i] >> 4];
        text += digits[p[i] & 15];
    }
    return text;
}

template <class Container>
std::string toHex(const Container& bytes)
{
    return toHex(bytes.data(), bytes.size());
}

inline std::vector<std::uint8_t> fromHex(const std::string& text)
{
    std::vector<std::uint8_t> bytes;
    // Stops before an unpaired last digit: "0aff1" gives 0x0a and 0xff.
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
    return bytes;
}

} // namespace korr::testing
