// CRC-32 (the IEEE 802.3 polynomial, reflected): zlib's.
#include "platform/zephrin5/Store.h"

#include <zlib.h>

namespace zephrin5 {

std::uint32_t crc32(const void* data, std::size_t size, std::uint32_t crc)
{
    // zlib answers its initial value for a null buffer; no bytes leave the
    // running value as it is.
    if (size == 0)
        return crc;
    return std::uint32_t(::crc32_z(crc, static_cast<const Bytef*>(data), size));
}

} // namespace zephrin5
