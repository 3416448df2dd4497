#pragma once
// The status bits of the device ports. Every byte-port operation answers a
// word of these bits, 0 for success; the comms side maps them one by one, so
// each bit means exactly one thing.
#include "core/foundation/base/Flags.h"

namespace korr {

enum CommsError : unsigned
{
    ErrorNone = 0,
    // Line errors, as the serial driver reports them.
    ErrorRxOver = 0x1, // the receive buffer overflowed
    ErrorOverrun = 0x2,
    ErrorRxParity = 0x4,
    ErrorFrame = 0x8,
    ErrorBreak = 0x10,
    ErrorTxFull = 0x100,
    ErrorIo = 0x400,
    ErrorMode = 0x8000,
    // A pot-box bus transfer given up because its run checker said stop.
    ErrorAborted = 0x800000,
    // Nothing was transferred in the time allowed.
    ErrorTimeout = 0x1000000,
    // The device does not do what the settings ask (parity it cannot make).
    ErrorUnsupportedSettings = 0x2000000,
    // A setting was refused (baud rate 0, an unknown rate, ...).
    ErrorInvalidSettings = 0x4000000,
    ErrorInvalidTimeouts = 0x8000000,
    // The device is missing, or the port is not open.
    ErrorInvalidPort = 0x10000000,
    // Another user holds the device (access denied).
    ErrorPortInUse = 0x20000000,
    // The device or its driver failed, or a transfer of it timed out.
    ErrorFailed = 0x40000000,
    // Fewer bytes than asked were transferred.
    ErrorPartial = 0x80000000,

    // The same bits under the names the port code uses for them.
    ErrorZeroBytes = ErrorTimeout,
    ErrorDeviceTimeout = ErrorFailed,
    ErrorNotOpen = ErrorInvalidPort,
    ErrorConfigFailed = ErrorInvalidSettings,
};

// Bits that end a connection rather than one transfer.
constexpr unsigned kFatalCommsErrors = 0x7E000000;

using CommsErrors = Flags<CommsError, unsigned>;
// What the asynchronous serial port reports with each written buffer.
using SerialPortError = CommsErrors;

enum class CommsDirection : unsigned
{
    Transmit = 0,
    Receive = 1,
};

} // namespace korr
