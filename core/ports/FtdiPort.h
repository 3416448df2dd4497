#pragma once
// FTDI USB-serial cables through FTDI's D2XX driver library, loaded at run
// time: without the library there are no devices and no port opens.
#include "core/ports/PortBase.h"
#include "core/ports/SerialSettings.h"

#include <string>
#include <vector>

namespace korr {

struct FtdiDeviceEntry
{
    String description;
    std::string serialNumber;
    std::uint32_t index = 0;      // position in the driver's list
    std::uint32_t locationId = 0; // where the device is plugged in
};

// Whether the FTDI driver library is there.
bool ftdiLibraryPresent();

// The driver's device list, built afresh (a rescan), in its order; empty
// without the library.
std::vector<FtdiDeviceEntry> ftdiDeviceList();

// An FTDI device that is really a Pellmar CAN interface: its description
// contains both "Pellmar" and "CAN".
bool isPellmarCanDevice(const FtdiDeviceEntry& entry);

class FtdiPort : public PortBase, public SerialPortBase
{
public:
    FtdiPort();
    ~FtdiPort() override;

    static std::vector<FtdiDeviceEntry> deviceList() { return ftdiDeviceList(); }
    // Has the driver build its device list again.
    static void rescan();

    // Opens the device at `index` of the list and sets it up: the baud rate,
    // 7 data bits for data-bits code 2 and 8 otherwise, two stop bits for
    // code 2 and one otherwise, the parity number as it is, the flow control,
    // and the read and write time-out constants. 0, or ErrorInvalidPort (no
    // such device, no driver), ErrorPortInUse, ErrorInvalidSettings,
    // ErrorUnsupportedSettings (the data format), ErrorInvalidTimeouts.
    unsigned open(std::uint32_t index, const Settings& settings);
    bool isOpen() const override;
    void close() override;
    // Keeps the record when it differs and applies it at once when open.
    unsigned setSettings(const Settings& settings);
    Settings settings() const;

    // The device still answers.
    bool isPresent();
    // The bytes the driver holds for reading; 0 when not open.
    std::uint32_t pendingCount();
    // The line reports an overrun, parity, framing or break condition.
    bool hasPendingError();

    unsigned read(void* buffer, std::size_t n, std::size_t& count,
                  PortCanRunChecker& checker) override;
    unsigned write(const void* data, std::size_t n, std::size_t& count) override;
    using PortBase::write;
    unsigned purge() override;
    std::size_t bytesPending() override { return pendingCount(); }
    void setTimeout(unsigned milliseconds) override;
    unsigned timeout() const override;

protected:
    // One read's whole time-out, which readExact keeps across its repeats:
    // a repeat has the driver wait only what is left of it.
    std::uint32_t readTimeoutFor(std::size_t n) const override;
    unsigned readWithin(void* buffer, std::size_t n, std::size_t& count, PortCanRunChecker& checker,
                        std::uint32_t limitMs) override;

private:
    unsigned configure();
    unsigned lineErrors();

    void* handle_ = nullptr;
    Settings settings_;
};

} // namespace korr
