#pragma once
// vellora::comms::PortAdapterHID: an ECU interface that appears as a USB HID
// device, driven through korr::HidPort (which owns report sizes, report ids
// and buffering). The adapter chooses the device, opens and closes it,
// forwards reads and writes and maps the device port's status bits to
// EcuError words (mapHidStatus). "HID", kind 5.
//
// The device: the path given at construction (the "port/hidusb/path"
// setting), or, when that is empty, the first device of the maker's vendor
// id (any product) that opens and whose product text holds "[TX]"; none
// answers Invalid port (2).
//
// Used by the comms engine's thread; the device port locks itself.
#include "core/foundation/base/GuardedObject.h"
#include "core/ports/HidDeviceHandle.h"
#include "ecu/comms/KorrCommsFactory.h"
#include "ecu/comms/Port.h"

namespace korr {
class HidPort;
class ISettings;
} // namespace korr

namespace vellora::comms {

// The device port's status word as an EcuError word. `direction` is kRx for
// reads, kTx for writes, 0 for opening. Line bits map one to one, zero bytes
// to Timeout, the aborted bit (0x800000) passes through as 0x1000000, a
// partial transfer to Partial read and a failed device to 0x10000000;
// unsupported settings give 3, a refused setting keeps the low bits and
// adds 3, a missing or closed device 2, a device in use 4 (both: 6).
EcuError mapHidStatus(unsigned status, EcuError direction);

class PortAdapterHID : public Port
{
public:
    // The maker's USB vendor id that the device search looks for (0x1B5E).
    static constexpr std::uint16_t kSearchVendorId = korr::kOwnUsbVendorId;
    static constexpr const char* kSearchMarker = "[TX]";

    explicit PortAdapterHID(const korr::String& path);
    ~PortAdapterHID() override;

    EcuError open() override;
    EcuError reopen() override { return open(); }
    EcuError close() override;
    EcuError read(std::uint8_t* buffer, std::size_t count, std::size_t& got,
                  korr::PortCanRunChecker& checker) override;
    EcuError readAppend(std::vector<std::uint8_t>& bytes, std::size_t count,
                        korr::PortCanRunChecker& checker) override;
    EcuError write(const std::vector<std::uint8_t>& bytes) override;
    EcuError writeBlock(const std::uint8_t* data, std::size_t length,
                        std::size_t& written) override;
    void purge() override;
    // Purges; then with `onlyIfPending` the device port's conditional wait,
    // else its plain wait for the given time (monitor channel 10).
    void wait(unsigned milliseconds, bool onlyIfPending, korr::PortCanRunChecker& checker) override;
    void setMonitor(std::shared_ptr<korr::qcap::Sink> monitor) override;
    // Open, and its device path still present.
    bool isPresent() override;
    void setTimeout(unsigned milliseconds) override;
    unsigned timeout() override;
    std::uint32_t baudRate() override { return 0; }
    void setBaudRate(std::uint32_t) override {}
    // A device value of 0: nothing of the device that callers could use.
    PortTraits traits() const override
    {
        return {.typeName = "HID",
                .kind = PortKind::Hid,
                .usbDevice = true,
                .batching = true,
                .fastBlockTransfer = true};
    }
    // The device port's monitor channel.
    void setMonitorChannel(std::uint16_t channel) override;

    // The path in use: the given one, or the one the last search chose.
    const korr::String& path() const { return path_; }

private:
    // The first device of the maker that opens and names itself "[TX]";
    // empty when none does.
    korr::String searchDevice();

    korr::String givenPath_;
    korr::String path_;
    korr::RefCountedGuardedPtr<korr::HidPort> port_;
    std::shared_ptr<korr::qcap::Sink> monitor_;
};

// The comms factory of a HID interface: `path` from "port/hidusb/path",
// empty to search.
class HidPortFactory : public KorrCommsFactory
{
public:
    // `baudRate`: reported as the factory's rate (the interface itself has none).
    explicit HidPortFactory(const korr::String& path, double timeoutMultiplier = 1.0,
                            std::uint32_t baudRate = 0);
    // The factory of the "port/hidusb/path" setting (empty by default).
    static std::shared_ptr<HidPortFactory> fromSettings(const korr::ISettings& settings,
                                                        double timeoutMultiplier = 1.0);
    std::unique_ptr<Port> createPort() override;

private:
    korr::String path_;
};

} // namespace vellora::comms
