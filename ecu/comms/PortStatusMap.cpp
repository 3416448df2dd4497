#include "ecu/comms/PortStatusMap.h"

namespace vellora::comms {

EcuError mapSerialStatus(unsigned status, EcuError direction, bool potBox)
{
    namespace e = ecuerror;
    if (status == 0)
        return 0;
    EcuError word = 0;
    if (status & 0x2000000) {
        // The device cannot do what the settings ask: nothing else counts.
        word = e::kPortSettings;
    } else {
        word = direction;
        if (status & (0x1 | 0x2 | 0x100))
            word |= e::kOverrun;
        if (status & 0x4)
            word |= e::kParity;
        if (status & 0x8)
            word |= e::kFraming;
        if (status & 0x10)
            word |= e::kBreak;
        if (status & 0x400)
            word |= e::kIo;
        if (status & 0x8000)
            word |= e::kMode;
        if (status & 0x1000000)
            word |= e::kTimeout;
        if (status & 0x80000000u)
            word |= e::kPartialRead;
        if (status & 0x40000000)
            word |= e::kUnspecified;
        if (potBox && (status & 0x800000))
            word |= e::kAborted;
    }
    // The masks are 32-bit: they keep only the low byte's remaining bits.
    if (status & (0x4000000 | 0x8000000))
        word = (word & 0xFC) | e::kPortSettings;
    if (status & 0x10000000)
        word = (word & 0xFD) | e::kInvalidPort;
    if (status & 0x20000000)
        word = (word & 0xFB) | e::kPortInUse;
    return word;
}

EcuError mapCanStatus(unsigned status, EcuError direction)
{
    namespace e = ecuerror;
    if (status == 0)
        return 0;
    EcuError word = direction;
    if (status & (0x1 | 0x4 | 0x8 | 0x10 | 0x20 | 0x80))
        word |= e::kIo;
    if (status & 0x2)
        word |= e::kOverrun;
    if (status & 0x100)
        word = e::kException;
    if (status & 0x200)
        word = (word & 0xFD) | e::kInvalidPort;
    if (status & (0x400 | 0x800))
        word = (word & 0xFB) | e::kPortInUse;
    if ((status & 0x1400) || (status & 0x1800))
        word |= e::kIo;
    if (status & (0x1C00 | 0x2000 | 0x4000 | 0x8000 | 0x10000 | 0x20000))
        word |= e::kUnspecified;
    if (status & 0x4000000)
        word = (word & 0xFD) | e::kInvalidPort;
    return word;
}

} // namespace vellora::comms
