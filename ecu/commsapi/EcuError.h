#pragma once
// vellora::EcuError: the 32-bit result word of every protocol-layer
// operation. 0 is success; the low byte names what went wrong (1 "No command
// executed" to 58), bits 8-15 are line conditions, bits 24-28 say in which
// direction or phase it failed. Ports, the gateway and the requests report
// failures only as these words, never by exception. Plain values; any thread.
#include <cstdint>

namespace vellora {

using EcuError = std::uint32_t;

namespace ecuerror {

// Error kinds (low byte).
constexpr EcuError kSuccess = 0;
constexpr EcuError kNoCommandExecuted = 1;
constexpr EcuError kInvalidPort = 2;
constexpr EcuError kPortSettings = 3;
constexpr EcuError kPortInUse = 4;
constexpr EcuError kDefinitionFileError = 5;
constexpr EcuError kIncorrectEcuType = 6;
constexpr EcuError kAbortedByUser = 8;
constexpr EcuError kSecured = 9;
constexpr EcuError kNotRunningFlagSet = 11;
constexpr EcuError kNothingToDownload = 12;
constexpr EcuError kFailedWritingFile = 13;
constexpr EcuError kException = 14;
constexpr EcuError kRequestNotCreated = 15;
constexpr EcuError kNotSupported = 16;
constexpr EcuError kOperationFailed = 17;
constexpr EcuError kWriteFailed = 18;
constexpr EcuError kDisconnected = 21;
constexpr EcuError kReadFailed = 23;
constexpr EcuError kIspRestricted = 24;
constexpr EcuError kInvalidResponse = 25;
constexpr EcuError kFileRead = 26;
constexpr EcuError kEraseFailed = 27;
constexpr EcuError kBusy = 28;
constexpr EcuError kPortChanged = 31;
constexpr EcuError kParameterOutOfRange = 36; // command parameter(s) out of range
constexpr EcuError kGenericError = 45;
constexpr EcuError kUnitNotCommissioned = 53;
constexpr EcuError kClosedConnection = 55;
constexpr EcuError kKindMask = 0xFF;

// Line conditions (bits 8-15).
constexpr EcuError kParity = 0x100;
constexpr EcuError kFraming = 0x200;
constexpr EcuError kBreak = 0x400;
constexpr EcuError kIo = 0x800;
constexpr EcuError kOverrun = 0x1000;
constexpr EcuError kTimeout = 0x2000;
constexpr EcuError kPartialRead = 0x4000;
constexpr EcuError kMode = 0x8000;

// Direction and phase (bits 24-28).
constexpr EcuError kAborted = 0x1000000;
constexpr EcuError kTx = 0x2000000;
constexpr EcuError kRx = 0x4000000;
constexpr EcuError kVerify = 0x8000000;
constexpr EcuError kUnspecified = 0x10000000;

} // namespace ecuerror

// Levels of the messages of requests and of the engine.
enum CommsMsgLevel : int
{
    CommsMsgInfo = 0,
    CommsMsgDetail = 1, // not written to the comms monitor
    CommsMsgWarning = 2,
    CommsMsgError = 3,
};

} // namespace vellora
