#include "core/ports/ZSBPort.h"

#include "core/ports/ZSBDevice.h"

namespace korr {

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

bool ZSBPort::isOpen() const
{
    CriticalSection::ScopedLock guard(lock_);
    return device_ && device_->isConnected();
}

String ZSBPort::name() const
{
    CriticalSection::ScopedLock guard(lock_);
    return name_;
}

} // namespace korr
