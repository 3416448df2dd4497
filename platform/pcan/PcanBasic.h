#pragma once
// Stands in for linking PEAK's PCAN-Basic driver library: the Linux library
// (libpcanbasic.so) is loaded with dlopen on first use and its functions
// looked up by name into a table. Without the library there is no table and
// no PCAN channel. Tests install a table of their own.
#include "platform/hooks/GlobalHook.h"

#include <cstdint>

namespace korr::platform::pcan {

// The driver's status is a set of bits; the CAN ports pass them on as their
// own status word.
using PcanStatus = std::uint32_t;
using PcanHandle = std::uint16_t;

constexpr PcanStatus PCAN_ERROR_OK = 0x00000;
constexpr PcanStatus PCAN_ERROR_XMTFULL = 0x00001;
constexpr PcanStatus PCAN_ERROR_QRCVEMPTY = 0x00020;
constexpr PcanStatus PCAN_ERROR_QXMTFULL = 0x00080;
constexpr PcanStatus PCAN_ERROR_NODRIVER = 0x00200;
constexpr PcanStatus PCAN_ERROR_HWINUSE = 0x00400;
constexpr PcanStatus PCAN_ERROR_ILLHW = 0x01400;
constexpr PcanStatus PCAN_ERROR_ILLPARAMVAL = 0x08000;
constexpr PcanStatus PCAN_ERROR_INITIALIZE = 0x4000000;

// Message types (bits).
constexpr std::uint8_t PCAN_MESSAGE_STANDARD = 0x00;
constexpr std::uint8_t PCAN_MESSAGE_RTR = 0x01;
constexpr std::uint8_t PCAN_MESSAGE_EXTENDED = 0x02;
constexpr std::uint8_t PCAN_MESSAGE_STATUS = 0x80;

// Parameters of getValue and setValue.
constexpr std::uint8_t PCAN_LISTEN_ONLY = 0x08;
constexpr std::uint8_t PCAN_CHANNEL_CONDITION = 0x0D;
constexpr std::uint32_t PCAN_CHANNEL_AVAILABLE = 0x01;
constexpr std::uint32_t PCAN_CHANNEL_OCCUPIED = 0x02;
constexpr std::uint32_t PCAN_PARAMETER_ON = 0x01;

struct PcanMessage
{
    std::uint32_t id;
    std::uint8_t type;
    std::uint8_t length;
    std::uint8_t data[8];
};

struct PcanTimestamp
{
    std::uint32_t millis;
    std::uint16_t millisOverflow;
    std::uint16_t micros;
};

struct PcanBasicFunctions
{
    PcanStatus (*initialize)(PcanHandle channel, std::uint16_t btr0btr1, std::uint8_t hwType,
                             std::uint32_t ioPort, std::uint16_t interrupt);
    PcanStatus (*uninitialize)(PcanHandle channel);
    PcanStatus (*reset)(PcanHandle channel);
    PcanStatus (*getStatus)(PcanHandle channel);
    PcanStatus (*read)(PcanHandle channel, PcanMessage* message, PcanTimestamp* time);
    PcanStatus (*write)(PcanHandle channel, PcanMessage* message);
    PcanStatus (*getValue)(PcanHandle channel, std::uint8_t parameter, void* buffer,
                           std::uint32_t length);
    PcanStatus (*setValue)(PcanHandle channel, std::uint8_t parameter, void* buffer,
                           std::uint32_t length);
};

// The loaded library's table, or null when it is missing.
const PcanBasicFunctions* pcanBasic();

// A table installed in place of the library's (tests), while its guard lives:
// an empty table stands for a missing library. Not owned.
struct PcanBasicTag;
using PcanBasicHook = korr::GlobalHook<PcanBasicTag, const PcanBasicFunctions*>;

} // namespace korr::platform::pcan
