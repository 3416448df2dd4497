#pragma once
// Walks the present HID devices of one USB vendor and product.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace korr {

class HidDeviceEnumerator
{
public:
    // A negative product id matches every product of the vendor. The device
    // list is taken now and shared by copies of the enumerator.
    HidDeviceEnumerator(std::uint16_t vendorId, int productId);

    // Moves to the next matching device; false when there is none left.
    bool next();
    // The current device's path; null before the first next() and after the last.
    const wchar_t* devicePath() const;

private:
    struct Device
    {
        std::wstring path;
        std::uint16_t vendorId;
        std::uint16_t productId;
    };

    std::shared_ptr<const std::vector<Device>> devices_;
    std::uint16_t vendorId_;
    int productId_;
    std::size_t next_ = 0;
    const Device* current_ = nullptr;
};

} // namespace korr
