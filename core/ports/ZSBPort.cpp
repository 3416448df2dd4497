#include "core/ports/ZSBPort.h"

#include "core/ports/SerialSettings.h"
#include "core/ports/ZSBDevice.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace korr {
namespace {

// Waits are cut into slices so that the run checker is asked now and then.
constexpr long long kPotBoxSliceMs = 20;

long long msLeft(std::chrono::steady_clock::time_point end)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(end -
                                                                 std::chrono::steady_clock::now())
        .count();
}

} // namespace

SerialLineSettings ZSBPort::defaultSettings()
{
    SerialLineSettings settings;
    settings.baudRate = 38400;
    return settings;
}

ZSBPort::ZSBPort(const SerialLineSettings& settings) : settings_(settings) {}

ZSBPort::~ZSBPort()
{
    CriticalSection::ScopedLock guard(lock_);
    device_.reset();
}

int ZSBPort::open(const String& name)
{
    CriticalSection::ScopedLock guard(lock_);
    device_.reset();
    name_ = name;
    std::unique_ptr<ZSBDevice> device = makeZSBDevice();
    if (!device)
        return kZSBStatusNotOpen;
    const int status = device->open(name, settings_);
    if (status == 0)
        device_ = std::move(device);
    return status;
}

int ZSBPort::reopen()
{
    CriticalSection::ScopedLock guard(lock_);
    return open(String(name_));
}

void ZSBPort::setSettings(const SerialLineSettings& settings)
{
    CriticalSection::ScopedLock guard(lock_);
    if (settings == settings_)
        return;
    if (device_)
        device_->applySettings(settings);
    settings_ = settings;
}

SerialLineSettings ZSBPort::settings() const
{
    CriticalSection::ScopedLock guard(lock_);
    return settings_;
}

bool ZSBPort::isOpen() const
{
    CriticalSection::ScopedLock guard(lock_);
    return device_ && device_->isConnected();
}

void ZSBPort::close()
{
    CriticalSection::ScopedLock guard(lock_);
    device_.reset();
}

String ZSBPort::name() const
{
    CriticalSection::ScopedLock guard(lock_);
    return name_;
}

unsigned ZSBPort::read(void* buffer, std::size_t n, std::size_t& count, PortCanRunChecker& checker)
{
    return readWithin(buffer, n, count, checker, readTimeoutFor(n));
}

std::uint32_t ZSBPort::readTimeoutFor(std::size_t n) const
{
    CriticalSection::ScopedLock guard(lock_);
    return SerialPortBase::readTimeout(settings_, n);
}

unsigned ZSBPort::readWithin(void* buffer, std::size_t n, std::size_t& count,
                             PortCanRunChecker& checker, std::uint32_t limitMs)
{
    CriticalSection::ScopedLock guard(lock_);
    count = 0;
    if (!device_)
        return ErrorNotOpen;
    if (n == 0)
        return ErrorNone;
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    unsigned status = ErrorNone;
    while (count < n) {
        if (!checker.canRun()) {
            status = ErrorAborted;
            break;
        }
        const long long left = msLeft(end);
        if (left <= 0)
            break;
        const long got = device_->read(bytes + count, n - count,
                                       static_cast<unsigned>(std::min(left, kPotBoxSliceMs)));
        if (got < 0) {
            status = ErrorIo;
            break;
        }
        count += static_cast<std::size_t>(got);
    }
    status |= device_->takeLineErrors();
    if (count == 0 && status == ErrorNone)
        status = ErrorTimeout;
    traceData(CommsDirection::Receive, bytes, count);
    return status;
}

unsigned ZSBPort::write(const void* data, std::size_t n, std::size_t& count)
{
    CriticalSection::ScopedLock guard(lock_);
    count = 0;
    if (!device_)
        return ErrorNotOpen;
    if (n == 0)
        return ErrorNone;
    const bool ok = device_->write(static_cast<const std::uint8_t*>(data), n, count);
    count = std::min(count, n);
    unsigned status = ok ? ErrorNone : ErrorFailed;
    if (count < n && (ok || count > 0))
        status |= ErrorPartial;
    traceData(CommsDirection::Transmit, data, count);
    return status;
}

unsigned ZSBPort::purge()
{
    CriticalSection::ScopedLock guard(lock_);
    if (!device_)
        return ErrorNotOpen;
    device_->purge();
    return ErrorNone;
}

std::size_t ZSBPort::bytesPending()
{
    CriticalSection::ScopedLock guard(lock_);
    return device_ ? device_->pending() : 0;
}

void ZSBPort::setTimeout(unsigned milliseconds)
{
    CriticalSection::ScopedLock guard(lock_);
    settings_.readTimeoutConstant = milliseconds;
}

unsigned ZSBPort::timeout() const
{
    CriticalSection::ScopedLock guard(lock_);
    return settings_.readTimeoutConstant;
}

void ZSBPort::wait(std::uint16_t channel, unsigned milliseconds, PortCanRunChecker& checker)
{
    CriticalSection::ScopedLock guard(lock_);
    if (!device_)
        return;
    device_->purge();
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    std::uint8_t scratch[256];
    for (long long left; checker.canRun() && (left = msLeft(end)) > 0;) {
        const long n = device_->read(scratch, sizeof scratch,
                                     static_cast<unsigned>(std::min(left, kPotBoxSliceMs)));
        if (n < 0)
            break;
        if (n > 0)
            portMonitor().traceData(channel, CommsDirection::Receive, scratch,
                                    static_cast<std::size_t>(n));
    }
}

void ZSBPort::waitIfPending(unsigned milliseconds, PortCanRunChecker& checker)
{
    CriticalSection::ScopedLock guard(lock_);
    if (!device_)
        return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    std::uint8_t scratch[256];
    while (checker.canRun() && device_->pending() > 0 && msLeft(end) > 0)
        device_->read(scratch, sizeof scratch, 0);
}

} // namespace korr
