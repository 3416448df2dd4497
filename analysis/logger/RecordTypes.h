#pragma once
// Record ids of logger data: 16 bits, the high byte the record type, the low
// byte an index. The rules the decoders and the record channels share.
#include <cstdint>

namespace lumo::logger {

inline constexpr std::uint8_t recordType(std::uint16_t recordId)
{
    return std::uint8_t(recordId >> 8);
}

// Types 0x10-0x3F carry sampled data.
inline constexpr bool isDataRecordType(std::uint8_t type)
{
    return type >= 0x10 && type <= 0x3F;
}

// Types 0x30-0x3F are the records of a GPS receiver.
inline constexpr bool isGpsRecordType(std::uint8_t type)
{
    return type >= 0x30 && type <= 0x3F;
}

// Types 0-9 and the data records.
inline constexpr bool isKnownRecordType(std::uint8_t type)
{
    return type <= 9 || isDataRecordType(type);
}

// Bytes per sample: (type AND 7) + 1 for data records, 2 for the others.
inline constexpr std::uint8_t recordDataLength(std::uint8_t type)
{
    return isDataRecordType(type) ? std::uint8_t((type & 7) + 1) : std::uint8_t(2);
}

// The table entries that separate ticks and end a record table.
inline constexpr std::uint16_t kTickSeparator = 0x00FF;
inline constexpr std::uint16_t kEndOfTable = 0xFFFF;

} // namespace lumo::logger
