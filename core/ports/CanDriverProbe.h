#pragma once
// The start-up probe of the CAN adapters' vendor libraries (Kvaser's CANlib,
// Vector's XL driver). Each library is loaded and started once per process,
// on its first use (a function-local static, never a static initialiser);
// start-up calls probeCanDrivers before anything asks for ports, so that the
// probe runs at a known point, after the trace log is open, and writes one
// trace line per library. What it finds never changes afterwards. A library
// that is missing, or an XL driver that does not open, leaves its ports
// absent; nothing else is reported. Main thread.
namespace korr {

struct CanDriverState
{
    // CANlib was loaded and initialised.
    bool canLib = false;
    // The XL driver answered its open with success.
    bool xlDriver = false;
};

// Probes both libraries (the first call loads them), traces what it found.
CanDriverState probeCanDrivers();

} // namespace korr
