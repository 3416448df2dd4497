#pragma once
// The byte-stream device ports (serial, FTDI, libusb, HID, pot-box bus):
// reads and writes that answer a status word of CommsError bits (0 for
// success), purge, the bytes waiting and the read time-out. Every call holds
// the port's recursive lock.
#include "core/ports/MonitoredPort.h"
#include "core/ports/PortCanRunChecker.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace korr {

class PortBase : public MonitoredPort
{
public:
    virtual bool isOpen() const = 0;
    virtual void close() = 0;

    // One transfer of up to n bytes within the read time-out; `count` gets
    // the bytes read. Fewer than n with status 0 is a short read; nothing at
    // all is ErrorTimeout (zero bytes).
    virtual unsigned read(void* buffer, std::size_t n, std::size_t& count,
                          PortCanRunChecker& checker) = 0;
    // Writes the bytes within the write time-out; a short write sets ErrorPartial.
    virtual unsigned write(const void* data, std::size_t n, std::size_t& count) = 0;
    unsigned write(const std::vector<std::uint8_t>& bytes);
    // Drops what was received and not yet read, the device's buffers included.
    virtual unsigned purge() = 0;
    virtual std::size_t bytesPending() = 0;
    virtual void setTimeout(unsigned milliseconds) = 0;
    virtual unsigned timeout() const = 0;

    // Reads until n bytes arrived: short reads are repeated after a pause of
    // pauseMs. Stops early, answering 0, when the checker says stop, and at
    // the first non-zero status, which gains ErrorPartial when some bytes
    // arrived before it. A port with a read time-out for the whole transfer
    // (readTimeoutFor) gets that one time-out in all: the repeats share what
    // the earlier reads left of it, and when it has run out the answer is
    // ErrorTimeout (with ErrorPartial when some bytes arrived).
    unsigned readExact(void* buffer, std::size_t n, std::size_t& count, PortCanRunChecker& checker,
                       unsigned pauseMs = 1);
    // The same, appending the bytes read to `buffer`.
    unsigned readExact(std::vector<std::uint8_t>& buffer, std::size_t n, PortCanRunChecker& checker,
                       unsigned pauseMs = 1);

protected:
    PortBase() = default;

    // The milliseconds one read of n bytes may wait in all, which readExact
    // keeps across its repeats; 0 (the default): the port has no such bound,
    // and every repeat waits the port's own time-out.
    virtual std::uint32_t readTimeoutFor(std::size_t n) const;
    // A read as read() that waits at most limitMs in all. The default is
    // read() itself, for ports that give readTimeoutFor no bound.
    virtual unsigned readWithin(void* buffer, std::size_t n, std::size_t& count,
                                PortCanRunChecker& checker, std::uint32_t limitMs);
};

} // namespace korr
