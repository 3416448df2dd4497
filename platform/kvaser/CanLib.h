#pragma once
// Stands in for linking the Kvaser CANlib driver library: the Linux library
// (libcanlib.so.1) is loaded with dlopen on first use, its functions looked up
// by name into a table, and the library initialised once. Without the library
// there is no table, and callers see no Kvaser channels. Tests install a table
// of their own.
#include "platform/hooks/GlobalHook.h"

#include <cstddef>

namespace korr::platform::kvaser {

// CANlib's status: 0 (canOK) or a negative error.
using CanStatus = int;
constexpr CanStatus canOK = 0;

constexpr CanStatus canERR_PARAM = -1;
constexpr CanStatus canERR_NOMSG = -2;
constexpr CanStatus canERR_NOTFOUND = -3;
constexpr CanStatus canERR_NOCHANNELS = -5;
constexpr CanStatus canERR_TIMEOUT = -7;
constexpr CanStatus canERR_NOTINITIALIZED = -8;
constexpr CanStatus canERR_INVHANDLE = -10;
constexpr CanStatus canERR_DRIVER = -12;
constexpr CanStatus canERR_TXBUFOFL = -13;
constexpr CanStatus canERR_HARDWARE = -15;
constexpr CanStatus canERR_DRIVERLOAD = -23;
constexpr CanStatus canERR_DRIVERFAILED = -24;

// Channel data items used here.
constexpr int canCHANNELDATA_CARD_TYPE = 4;
constexpr int canCHANNELDATA_DEVDESCR_UNICODE = 25;
constexpr unsigned canHWTYPE_VIRTUAL = 1;

// Message flags.
constexpr unsigned canMSG_RTR = 0x1;
constexpr unsigned canMSG_STD = 0x2;
constexpr unsigned canMSG_EXT = 0x4;
constexpr unsigned canFDMSG_FDF = 0x010000;
constexpr unsigned canFDMSG_BRS = 0x020000;
constexpr unsigned canFDMSG_ESI = 0x040000;

// Open flags, bus output control and status bits.
constexpr int canOPEN_EXCLUSIVE = 0x0008;
constexpr int canOPEN_ACCEPT_VIRTUAL = 0x0020;
constexpr unsigned canDRIVER_SILENT = 1;
constexpr unsigned canDRIVER_NORMAL = 4;
constexpr unsigned long canSTAT_BUS_OFF = 0x4;

struct CanLibFunctions
{
    void (*canInitializeLibrary)();
    CanStatus (*canGetNumberOfChannels)(int* count);
    CanStatus (*canGetChannelData)(int channel, int item, void* buffer, std::size_t size);
};

// The loaded library's table, or null when the library or one of its
// functions is missing.
const CanLibFunctions* canLib();

// A table installed in place of the library's (tests), while its guard lives:
// an empty table stands for a missing library. Not owned.
struct CanLibTag;
using CanLibHook = korr::GlobalHook<CanLibTag, const CanLibFunctions*>;

// The calls through which a CAN port uses one channel, from the same library.
struct CanLibIoFunctions
{
    int (*canOpenChannel)(int channel, int flags); // a handle, or a negative status
    CanStatus (*canClose)(int handle);
    CanStatus (*canSetBusParams)(int handle, long frequency, unsigned tseg1, unsigned tseg2,
                                 unsigned sjw, unsigned samples, unsigned syncMode);
    CanStatus (*canBusOn)(int handle);
    CanStatus (*canBusOff)(int handle);
    CanStatus (*canReadWait)(int handle, long* id, void* data, unsigned* dlc, unsigned* flags,
                             unsigned long* timeMs, unsigned long timeoutMs);
    CanStatus (*canWrite)(int handle, long id, void* data, unsigned dlc, unsigned flags);
    CanStatus (*canFlushReceiveQueue)(int handle);
    CanStatus (*canFlushTransmitQueue)(int handle);
    CanStatus (*canReadStatus)(int handle, unsigned long* flags);
    CanStatus (*canSetBusOutputControl)(int handle, unsigned driverType);
};

// The table, or null when the library is missing or canLib() is.
const CanLibIoFunctions* canLibIo();

// A table installed in place of the library's (tests), while its guard lives:
// an empty table stands for a missing library. Not owned.
struct CanLibIoTag;
using CanLibIoHook = korr::GlobalHook<CanLibIoTag, const CanLibIoFunctions*>;

} // namespace korr::platform::kvaser
