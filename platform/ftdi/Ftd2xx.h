#pragma once
// Stands in for linking FTDI's D2XX driver library: the Linux library
// (libftd2xx.so) is loaded with dlopen on first use and its functions looked
// up by name into a table. Without the library there is no table and no FTDI
// device. Tests install a table of their own.
#include "platform/hooks/GlobalHook.h"

#include <cstdint>

namespace korr::platform::ftdi {

using FtStatus = std::uint32_t;
using FtHandle = void*;

// Driver results.
constexpr FtStatus FT_OK = 0;
constexpr FtStatus FT_INVALID_HANDLE = 1;
constexpr FtStatus FT_DEVICE_NOT_FOUND = 2;
constexpr FtStatus FT_DEVICE_NOT_OPENED = 3; // also: opened by someone else
constexpr FtStatus FT_IO_ERROR = 4;
constexpr FtStatus FT_INSUFFICIENT_RESOURCES = 5;
constexpr FtStatus FT_INVALID_PARAMETER = 6;
constexpr FtStatus FT_INVALID_BAUD_RATE = 7;

// Line settings in the driver's numbers.
constexpr std::uint8_t FT_BITS_7 = 7;
constexpr std::uint8_t FT_BITS_8 = 8;
constexpr std::uint8_t FT_STOP_BITS_1 = 0;
constexpr std::uint8_t FT_STOP_BITS_2 = 2;
constexpr std::uint16_t FT_FLOW_NONE = 0x0000;
constexpr std::uint16_t FT_FLOW_RTS_CTS = 0x0100;
constexpr std::uint16_t FT_FLOW_XON_XOFF = 0x0400;
constexpr std::uint32_t FT_PURGE_RX = 1;
constexpr std::uint32_t FT_PURGE_TX = 2;

// The line-status byte of FT_GetModemStatus (bits 8-15 of its word).
constexpr unsigned long kModemLineErrors = 0x1E00; // overrun, parity, framing, break

struct Ftd2xxFunctions
{
    FtStatus (*createDeviceInfoList)(std::uint32_t* count);
    // serialNumber: 16 bytes, description: 64 bytes, each NUL-terminated.
    FtStatus (*getDeviceInfoDetail)(std::uint32_t index, std::uint32_t* flags, std::uint32_t* type,
                                    std::uint32_t* id, std::uint32_t* locationId,
                                    void* serialNumber, void* description, FtHandle* handle);
    FtStatus (*open)(int index, FtHandle* handle);
    FtStatus (*close)(FtHandle handle);
    FtStatus (*setBaudRate)(FtHandle handle, unsigned long baud);
    FtStatus (*setDataCharacteristics)(FtHandle handle, std::uint8_t wordLength,
                                       std::uint8_t stopBits, std::uint8_t parity);
    FtStatus (*setFlowControl)(FtHandle handle, std::uint16_t flow, std::uint8_t xon,
                               std::uint8_t xoff);
    FtStatus (*setTimeouts)(FtHandle handle, unsigned long readMs, unsigned long writeMs);
    FtStatus (*read)(FtHandle handle, void* buffer, std::uint32_t size, std::uint32_t* done);
    FtStatus (*write)(FtHandle handle, const void* data, std::uint32_t size, std::uint32_t* done);
    FtStatus (*purge)(FtHandle handle, unsigned long mask);
    FtStatus (*getQueueStatus)(FtHandle handle, std::uint32_t* rxBytes);
    FtStatus (*getModemStatus)(FtHandle handle, unsigned long* status);
    FtStatus (*setRts)(FtHandle handle);
    FtStatus (*clrRts)(FtHandle handle);
};

// The loaded library's table, or null when the library or one of its
// functions is missing.
const Ftd2xxFunctions* ftd2xx();

// A table installed in place of the library's (tests), while its guard lives:
// an empty table stands for a missing library. Not owned.
struct Ftd2xxTag;
using Ftd2xxHook = korr::GlobalHook<Ftd2xxTag, const Ftd2xxFunctions*>;

} // namespace korr::platform::ftdi
