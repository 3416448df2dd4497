#pragma once
// The binary interface of the external flash library "DurazuFlash.dll" (on
// Linux "DurazuFlash.so"), which runs a vendor's flash protocol over the CAN
// link the XCP master lends it. The library exports two C functions:
//   "CreateDurazuFlash"(client)  -> the flash object, or null;
//   "DestroyDurazuFlash"(flash)  -> ends the flash object.
// Both sides talk through interfaces of virtual operations whose positions
// are fixed (no virtual destructors, so operation 0 is the first below).
// Texts are wide, zero-terminated; a null text reads as empty.
//
// IClient (implemented by the program) may be called from any of the
// library's threads; IFlash is called by the program from the XCP worker
// (receive) and from its flash thread (run, finished) or the worker (cancel).
#include <cstdint>

namespace Durazu {

// A CAN frame as both sides exchange it (16 bytes): the identifier word
// (bits 0-28 the identifier, bits 29-31 flags: 29 extended, 30 remote), the
// data length and up to 8 data bytes.
struct CanFrame
{
    std::uint32_t id = 0;
    std::uint8_t length = 0;
    std::uint8_t data[8] = {};
    std::uint8_t padding[3] = {};
};
static_assert(sizeof(CanFrame) == 16, "the library's frame record is 16 bytes");

// The library's states, as status reports carry them.
enum State : std::int32_t
{
    StateNone = 0,
    StateInitializing = 1,
    StateBegin = 2,
    StateConnecting = 3,
    StateSoftBoot = 4,
    StateErasing = 5,
    StateApplication = 6,
    StateVerification = 7,
    StateShuttingDown = 8,
    StateFinished = 9,
    StateCancelled = 10,
    StateError = 11,
};

class IClient
{
public:
    // 0: a frame for the ECU.
    virtual void send(const CanFrame& frame) = 0;
    // 1: a log line (level 0 or 1 informs, higher levels report errors).
    virtual void log(std::int32_t level, const wchar_t* source, const wchar_t* message) = 0;
    // 2: progress (percent -1: none) and the state the process reached.
    virtual void status(std::int32_t state, std::int32_t percent, std::int32_t level,
                        const wchar_t* eventName) = 0;
    // 3: a line for the application's trace log.
    virtual void trace(const wchar_t* text) = 0;

protected:
    ~IClient() = default;
};

class IFlash
{
public:
    // 0: a CAN frame that arrived for the library.
    virtual void receive(const CanFrame& frame) = 0;
    // 1: not used by the program.
    virtual void reserved() = 0;
    // 2: asks the running process to stop; the library reports state 10.
    virtual void cancel() = 0;
    // 3: runs the whole flash process; returns when it is over.
    virtual void run(std::uint32_t toolId, std::uint32_t ecuId, const wchar_t* firmwarePath) = 0;
    // 4: called once after run returned.
    virtual void finished() = 0;

protected:
    ~IFlash() = default;
};

using CreateFunction = IFlash* (*)(IClient* client);
using DestroyFunction = void (*)(IFlash* flash);

constexpr const char* kCreateExport = "CreateDurazuFlash";
constexpr const char* kDestroyExport = "DestroyDurazuFlash";

} // namespace Durazu
