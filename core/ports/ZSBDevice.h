#pragma once
// The pot-box bus device behind a korr::ZSBPort: a pot box of the maker (a
// HID device, product 6, found by its serial number) that carries a serial
// line to the ECU besides its rotary encoders. Ports reach it only through
// this interface, made by a process-wide factory: the HID driver below
// unless a test installs another.
//
// The box speaks in HID reports (report id 0 first, then):
//   to the box    0x01 n bytes...   serial bytes for the line (n <= length - 3)
//                 0x02 block        the 40-byte line setup (SerialLineSettings,
//                                   little-endian fields)
//                 0x03              drop what the box holds for the line
//   from the box  0x01 n bytes...   serial bytes from the line
//                 0x02 n bytes...   the encoder bytes, one per encoder
//                 0x03 flags        bit 0: the line is connected
// A count larger than the report holds is cut to what it holds.
#include "platform/hooks/GlobalHook.h"
#include "core/foundation/base/String.h"
#include "core/ports/SerialLineSettings.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace korr {

// Port status bit: the port is not open, or could not be opened.
inline constexpr int kZSBStatusNotOpen = 0x10000000;

inline constexpr std::uint16_t kPotBoxProductId = 0x0006;

class ZSBDevice
{
public:
    virtual ~ZSBDevice() = default;
    // Opens the named bus: 0, or a port status word.
    virtual int open(const String& name, const SerialLineSettings& settings) = 0;
    // Applies new line settings to the open bus.
    virtual void applySettings(const SerialLineSettings& settings) = 0;
    // Whether the bus is attached and reports itself connected.
    virtual bool isConnected() const = 0;

    // Sends bytes down the line; `sent` gets what the box took. False when
    // the box failed.
    virtual bool write(const std::uint8_t* data, std::size_t n, std::size_t& sent) = 0;
    // Up to n received bytes, waiting at most timeoutMs for the first; -1
    // when the box is gone.
    virtual long read(std::uint8_t* buffer, std::size_t n, unsigned timeoutMs) = 0;
    // Drops what was received, here and in the box.
    virtual void purge() = 0;
    virtual std::size_t pending() const = 0;
    // CommsError line bits since the last call (ErrorRxOver when received
    // bytes had to be dropped).
    virtual unsigned takeLineErrors() = 0;
};

// Makes a device for each open; may give none. A guard of the hook installs
// one (a fake in tests); without one, or with an empty one, the HID driver.
struct ZSBDeviceFactoryTag;
using ZSBDeviceFactoryHook = GlobalHook<ZSBDeviceFactoryTag, std::unique_ptr<ZSBDevice>()>;
using ZSBDeviceFactory = ZSBDeviceFactoryHook::Value;
std::unique_ptr<ZSBDevice> makeZSBDevice();

// One report from the box, read as the table above says.
struct ZSBReport
{
    enum Kind : std::uint8_t
    {
        Unknown = 0,
        SerialData = 1,
        Encoders = 2,
        Status = 3,
    };
    Kind kind = Unknown;
    const std::uint8_t* data = nullptr; // serial or encoder bytes
    std::size_t size = 0;
    bool connected = false; // of a status report
};
ZSBReport parseZSBReport(const std::uint8_t* report, std::size_t length);

// The serial numbers of the present pot boxes (the ZSB device list), in
// enumeration order; boxes that give none are left out.
std::vector<String> potBoxSerials();

} // namespace korr
