#include "core/ports/HidDeviceEnumerator.h"

#include "core/foundation/base/String.h"
#include "platform/hid/HidDevice.h"

namespace korr {

HidDeviceEnumerator::HidDeviceEnumerator(std::uint16_t vendorId, int productId)
    : vendorId_(vendorId), productId_(productId)
{
    auto devices = std::make_shared<std::vector<Device>>();
    for (const platform::hid::DeviceInfo& info : platform::hid::presentDevices())
        devices->push_back(
            {String::fromUtf8(info.path).toStdWString(), info.vendorId, info.productId});
    devices_ = std::move(devices);
}

bool HidDeviceEnumerator::next()
{
    current_ = nullptr;
    while (next_ < devices_->size()) {
        const Device& d = (*devices_)[next_++];
        if (d.vendorId == vendorId_ && (productId_ < 0 || d.productId == productId_)) {
            current_ = &d;
            return true;
        }
    }
    return false;
}

const wchar_t* HidDeviceEnumerator::devicePath() const
{
    return current_ ? current_->path.c_str() : nullptr;
}

} // namespace korr
