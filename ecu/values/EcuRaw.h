#pragma once
// vellora::EcuRaw: the raw bytes of one ECU element, at most 8, in ECU
// memory order; the bytes beyond the length are zero. Plain value type.
#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace vellora {

struct EcuRaw
{
    std::array<std::uint8_t, 8> data{};
    std::uint8_t length = 0;

    EcuRaw() = default;
    // Throws std::domain_error "Invalid size for vellora::EcuRaw" for more
    // than 8 bytes; nothing is copied then.
    EcuRaw(const std::uint8_t* bytes, std::size_t count)
    {
        if (count > 8)
            throw std::domain_error("Invalid size for vellora::EcuRaw");
        length = static_cast<std::uint8_t>(count);
        if (count)
            std::memcpy(data.data(), bytes, count);
    }

    // The 8 bytes as a little-endian word.
    std::uint64_t word() const
    {
        std::uint64_t value = 0;
        for (int i = 7; i >= 0; --i)
            value = (value << 8) | data[std::size_t(i)];
        return value;
    }
};

} // namespace vellora
