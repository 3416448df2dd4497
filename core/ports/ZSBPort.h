#pragma once
// korr::ZSBPort: a port on the pot-box bus, shared by reference count between
// the users of one bus (see ZSBPortRegistry). Every operation holds the port's
// own lock.
#include "core/foundation/CriticalSection.h"
#include "core/foundation/GuardedObject.h"
#include "core/foundation/String.h"
#include "core/ports/SerialLineSettings.h"

#include <memory>

namespace korr {

class ZSBDevice;

class ZSBPort : public RefCountedGuardedObject
{
public:
    // The settings a port gets when its user gives none: 38400 baud.
    static SerialLineSettings defaultSettings();

    explicit ZSBPort(const SerialLineSettings& settings = defaultSettings());
    ~ZSBPort() override;
    ZSBPort(const ZSBPort&) = delete;
    ZSBPort& operator=(const ZSBPort&) = delete;

    // Opens the named bus with the held settings, closing any earlier device:
    // 0, or a status word (kZSBStatusNotOpen when no device could be made).
    // The name is kept even when the open fails, for reopen().
    int open(const String& name);
    // Opens again under the name last given to open().
    int reopen();
    // Stores new settings and applies them to an open device, when they differ
    // from the held ones.
    void setSettings(const SerialLineSettings& settings);
    // Whether a device is attached and reports itself connected.
    bool isOpen() const;
    // The name last given to open().
    String name() const;

private:
    mutable CriticalSection lock_;
    SerialLineSettings settings_;
    String name_;
    std::unique_ptr<ZSBDevice> device_;
};

} // namespace korr
