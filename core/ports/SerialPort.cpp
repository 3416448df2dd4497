/*
 * Runs a serial device under the port's lock and turns its results into status bits. open sets the
 * device up from the held record, and later reads and writes compute their time-outs from that
 * same record on every call. read only works out the limit; readWithin does the waiting and is
 * also what readExact calls with the time it has left. Bytes moved in either direction are passed
 * to traceData.
 */
#include "core/ports/SerialPort.h"

#include "core/ports/SerialLine.h"
#include "platform/serial/SerialDevice.h"

#include <algorithm>
#include <chrono>

namespace korr {
namespace {

namespace ps = platform::serial;
using Clock = std::chrono::steady_clock;

// Waits are cut into slices so that the run checker is asked now and then.
constexpr int kSliceMs = 50;

} // namespace

SerialPort::SerialPort(const Settings& settings)
    : device_(std::make_unique<ps::Device>()), settings_(settings)
{}

SerialPort::~SerialPort()
{
    close();
}

unsigned SerialPort::open(const String& name)
{
    CriticalSection::ScopedLock guard(lock_);
    // Lets open be called on an open port: the old device is let go first, even if the new one
    // then fails to open.
    device_->close();
    name_ = name;
    switch (device_->open(name.toUtf8())) {
    case ps::OpenResult::Ok:
        break;
    case ps::OpenResult::InUse:
        return ErrorPortInUse;
    case ps::OpenResult::NotFound:
    case ps::OpenResult::Failed:
        return ErrorInvalidPort;
    }
    const unsigned status = serialline::configure(*device_, settings_);
    if (status != ErrorNone) {
        device_->close();
        return status;
    }
    // Comes after the setup, so that bytes received before it took effect do not reach the first
    // read.
    device_->purge();
    return ErrorNone;
}

bool SerialPort::isOpen() const
{
    CriticalSection::ScopedLock guard(lock_);
    return device_->isOpen();
}

void SerialPort::close()
{
    CriticalSection::ScopedLock guard(lock_);
    device_->close();
}

unsigned SerialPort::setSettings(const Settings& settings)
{
    CriticalSection::ScopedLock guard(lock_);
    // The comparison is with the record as setTimeout may have changed it, so an unchanged record
    // costs no device setup.
    if (settings == settings_)
        return ErrorNone;
    settings_ = settings;
    return device_->isOpen() ? serialline::configure(*device_, settings_) : ErrorNone;
}

SerialPortBase::Settings SerialPort::settings() const
{
    CriticalSection::ScopedLock guard(lock_);
    return settings_;
}

unsigned SerialPort::read(void* buffer, std::size_t n, std::size_t& count,
                          PortCanRunChecker& checker)
{
    CriticalSection::ScopedLock guard(lock_);
    // readWithin takes the lock again, which works because it is recursive. With the default
    // record a read of 10 bytes waits up to 40 + 3 * 10 = 70 ms.
    return readWithin(buffer, n, count, checker, readTimeout(settings_, n));
}

std::uint32_t SerialPort::readTimeoutFor(std::size_t n) const
{
    CriticalSection::ScopedLock guard(lock_);
    return readTimeout(settings_, n);
}

unsigned SerialPort::readWithin(void* buffer, std::size_t n, std::size_t& count,
                                PortCanRunChecker& checker, std::uint32_t limitMs)
{
    CriticalSection::ScopedLock guard(lock_);
    count = 0;
    if (!device_->isOpen())
        return ErrorInvalidPort;
    if (n == 0)
        return ErrorNone;
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    // Fixed once, so bytes trickling in do not extend the wait.
    const auto deadline = Clock::now() + std::chrono::milliseconds(limitMs);
    unsigned status = ErrorNone;
    while (count < n) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            break;
        // Each wait is the smaller of the time left and one slice: a limit of 120 ms with a silent
        // line gives waits of about 50, 50 and 20 ms.
        const long got = device_->read(bytes + count, n - count,
                                       static_cast<int>(std::min<long long>(left, kSliceMs)));
        if (got < 0) {
            status |= ErrorIo;
            break;
        }
        count += static_cast<std::size_t>(got);
        // The checker is asked only after a slice that brought nothing; while bytes keep coming,
        // the loop ends by count or deadline.
        if (got == 0 && !checker.canRun())
            break;
    }
    // Line errors are added even when bytes arrived, so a non-zero status can come with a count
    // above 0.
    status |= device_->takeLineErrors();
    if (count == 0 && status == ErrorNone)
        status = ErrorTimeout;
    traceData(CommsDirection::Receive, bytes, count);
    return status;
}

unsigned SerialPort::write(const void* data, std::size_t n, std::size_t& count)
{
    CriticalSection::ScopedLock guard(lock_);
    count = 0;
    if (!device_->isOpen())
        return ErrorInvalidPort;
    if (n == 0)
        return ErrorNone;
    const std::uint32_t limit = writeTimeout(settings_, n);
    // Capped at the largest int, since a larger limit would turn negative in the cast.
    const long done =
        device_->write(data, n, static_cast<int>(std::min<std::uint32_t>(limit, 0x7FFFFFFF)));
    unsigned status = ErrorNone;
    if (done < 0)
        status = ErrorIo;
    else
        count = static_cast<std::size_t>(done);
    // Of 10 bytes, 0 written is ErrorTimeout and 4 written is ErrorPartial.
    if (status == ErrorNone && count == 0)
        status = ErrorTimeout;
    else if (count < n)
        status |= ErrorPartial;
    traceData(CommsDirection::Transmit, data, count);
    if (settings_.pulseRts && settings_.flowControl != FlowHardware &&
        settings_.flowControl != FlowSoftware) {
        device_->setRts(true);
        device_->setRts(false);
    }
    return status;
}

unsigned SerialPort::purge()
{
    CriticalSection::ScopedLock guard(lock_);
    if (!device_->isOpen())
        return ErrorInvalidPort;
    return device_->purge() ? ErrorNone : ErrorIo;
}

std::size_t SerialPort::bytesPending()
{
    CriticalSection::ScopedLock guard(lock_);
    return device_->bytesPending();
}

void SerialPort::setTimeout(unsigned milliseconds)
{
    CriticalSection::ScopedLock guard(lock_);
    // Changes just the constant, and the device needs no new setup because time-outs are worked
    // out per call. After setTimeout(200) with multiplier 3, a 10-byte read waits up to 230 ms.
    settings_.readTimeoutConstant = milliseconds;
}

unsigned SerialPort::timeout() const
{
    CriticalSection::ScopedLock guard(lock_);
    return settings_.readTimeoutConstant;
}

} // namespace korr
