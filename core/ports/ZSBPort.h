#pragma once
// korr::ZSBPort: the serial line of a pot box on the pot-box bus, shared by
// reference count between the users of one bus (see ZSBPortRegistry). Every
// operation holds the port's own lock.
#include "core/ports/PortBase.h"
#include "core/ports/SerialLineSettings.h"

#include <memory>

namespace korr {

class ZSBDevice;

class ZSBPort : public PortBase
{
public:
    // The settings a port gets when its user gives none: 38400 baud.
    static SerialLineSettings defaultSettings();

    explicit ZSBPort(const SerialLineSettings& settings = defaultSettings());
    ~ZSBPort() override;

    // Opens the named bus (a pot box's serial number) with the held
    // settings, closing any earlier device: 0, or a status word
    // (kZSBStatusNotOpen when no such box is there). The name is kept even
    // when the open fails, for reopen().
    int open(const String& name);
    // Opens again under the name last given to open().
    int reopen();
    // Stores new settings and applies them to an open device, when they differ
    // from the held ones.
    void setSettings(const SerialLineSettings& settings);
    SerialLineSettings settings() const;
    // Whether a device is attached and reports itself connected.
    bool isOpen() const override;
    void close() override;
    // The name last given to open().
    String name() const;

    // Waits up to the read time-out (constant + multiplier per byte). A read
    // the checker stops answers ErrorAborted.
    unsigned read(void* buffer, std::size_t n, std::size_t& count,
                  PortCanRunChecker& checker) override;
    // ErrorFailed when the box fails.
    unsigned write(const void* data, std::size_t n, std::size_t& count) override;
    using PortBase::write;
    unsigned purge() override;
    std::size_t bytesPending() override;
    // The read time-out's constant.
    void setTimeout(unsigned milliseconds) override;
    unsigned timeout() const override;

protected:
    // One read's whole time-out, which readExact keeps across its repeats.
    std::uint32_t readTimeoutFor(std::size_t n) const override;
    unsigned readWithin(void* buffer, std::size_t n, std::size_t& count, PortCanRunChecker& checker,
                        std::uint32_t limitMs) override;

public:
    // Purges, then drops whatever arrives for the given time; what it drops
    // is recorded in the monitor as received on `channel`.
    void wait(std::uint16_t channel, unsigned milliseconds, PortCanRunChecker& checker);
    // Sleeps 10 ms, then drops input only while some is waiting.
    void waitIfPending(unsigned milliseconds, PortCanRunChecker& checker);

private:
    SerialLineSettings settings_;
    String name_;
    std::unique_ptr<ZSBDevice> device_;
};

} // namespace korr
