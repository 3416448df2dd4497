#pragma once
// A serial (COM) port: opened by device name, set up from the serial setup
// record, with reads and writes bounded by the record's time-outs.
#include "core/ports/PortBase.h"
#include "core/ports/SerialSettings.h"

#include <memory>

namespace korr::platform::serial {
class Device;
} // namespace korr::platform::serial

namespace korr {

class SerialPort : public PortBase, public SerialPortBase
{
public:
    explicit SerialPort(const Settings& settings = Settings());
    ~SerialPort() override;

    // 0, or: ErrorInvalidPort (no such device), ErrorPortInUse (held by
    // another user), ErrorInvalidSettings (baud rate 0 or a setting refused),
    // ErrorUnsupportedSettings (parity the device cannot make). A port whose
    // setup fails is closed again.
    unsigned open(const String& name);
    bool isOpen() const override;
    void close() override;
    const String& name() const { return name_; }

    // Keeps the record when it differs from the one held and, when open,
    // applies it at once (the status of that; 0 otherwise).
    unsigned setSettings(const Settings& settings);
    Settings settings() const;

    // Waits up to the read time-out (constant + multiplier per byte) for n
    // bytes; line errors found meanwhile are added to the status. The bytes
    // received go to the monitor; a read that received none records nothing.
    unsigned read(void* buffer, std::size_t n, std::size_t& count,
                  PortCanRunChecker& checker) override;
    unsigned write(const void* data, std::size_t n, std::size_t& count) override;
    using PortBase::write;
    unsigned purge() override;
    std::size_t bytesPending() override;
    // The read time-out's constant.
    void setTimeout(unsigned milliseconds) override;
    unsigned timeout() const override;

protected:
    // The read time-out of n bytes, which readExact keeps for the whole
    // answer.
    std::uint32_t readTimeoutFor(std::size_t n) const override;
    unsigned readWithin(void* buffer, std::size_t n, std::size_t& count, PortCanRunChecker& checker,
                        std::uint32_t limitMs) override;

private:
    // Behind a pointer so that callers need not see the platform's device;
    // made with the port, never null.
    std::unique_ptr<platform::serial::Device> device_;
    Settings settings_;
    String name_;
};

} // namespace korr
