#include "core/runtime/watch/DeviceNotifier.h"

#include "core/foundation/base/Logger.h"
#include "core/foundation/base/WinApiException.h"
#include "platform/errors/WinError.h"
#include "platform/udev/DeviceMonitor.h"

namespace korr {
namespace {

namespace udev = platform::udev;

// 1 to 4 hexadecimal digits, nothing else.
std::optional<std::uint16_t> hex16(std::string_view text)
{
    if (text.empty() || text.size() > 4)
        return std::nullopt;
    unsigned value = 0;
    for (char c : text) {
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = unsigned(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = unsigned(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = unsigned(c - 'A' + 10);
        else
            return std::nullopt;
        value = value * 16 + digit;
    }
    return static_cast<std::uint16_t>(value);
}

} // namespace

std::optional<UsbDeviceData> usbDeviceFromProduct(std::string_view product, const String& instance)
{
    const std::size_t first = product.find('/');
    if (first == std::string_view::npos)
        return std::nullopt;
    const std::size_t second = product.find('/', first + 1);
    if (second == std::string_view::npos)
        return std::nullopt;
    const auto vendor = hex16(product.substr(0, first));
    const auto model = hex16(product.substr(first + 1, second - first - 1));
    if (!vendor || !model || !hex16(product.substr(second + 1)))
        return std::nullopt;
    return UsbDeviceData{*vendor, *model, instance};
}

DeviceNotifier::DeviceNotifier() : removed(std::make_shared<Signal<std::intptr_t>>()) {}

DeviceNotifier::~DeviceNotifier()
{
    reset();
}

void DeviceNotifier::reset()
{
    handle_.reset();
    handleDevNum_ = 0;
    allInterfaces_ = false;
    monitor_.reset();
    created_ = false;
}

void DeviceNotifier::create()
{
    reset();
    monitor_ = udev::openDeviceMonitor();
    if (!monitor_)
        logging::logInfo("DeviceNotifier: no device monitor can be opened here; device "
                         "changes are not reported");
    created_ = true;
}

bool DeviceNotifier::registerNotifyAllInterfaces()
{
    if (created_)
        allInterfaces_ = true;
    return allInterfaces_;
}

bool DeviceNotifier::registerNotifyHandle(int descriptor)
{
    if (!created_ || handle_)
        return handle_.has_value();
    std::uint64_t devNum = 0;
    if (!udev::deviceNumberOf(descriptor, devNum)) {
        logging::logError("registerNotifyHandle: RegisterDeviceNotification failed: ",
                          winErrorText(platform::lastError()));
        return false;
    }
    handle_ = descriptor;
    handleDevNum_ = devNum;
    return true;
}

bool DeviceNotifier::pumpMessages()
{
    if (!monitor_)
        return false;
    udev::DeviceEvent event;
    if (!monitor_->receive(event))
        return false;
    dispatch(event);
    return true;
}

void DeviceNotifier::dispatch(const udev::DeviceEvent& event)
{
    using udev::DeviceKind;
    if (event.action == udev::DeviceAction::Other)
        return;
    nodesChanged();

    // Volumes and serial lines are announced to everyone; other devices only
    // to a notifier registered for all of them.
    const bool broadcast =
        allInterfaces_ || event.kind == DeviceKind::Volume || event.kind == DeviceKind::Port;
    std::optional<UsbDeviceData> usb;
    if (allInterfaces_ && event.kind == DeviceKind::UsbDevice)
        usb = usbDeviceFromProduct(
            event.usbProduct,
            String::fromUtf8(event.serial.empty() ? event.sysName : event.serial));
    const String node = String::fromUtf8(event.devNode);
    if (allInterfaces_ && event.kind == DeviceKind::Sound)
        soundChanged();

    if (event.action == udev::DeviceAction::Add) {
        if (event.kind == DeviceKind::Volume)
            volumeArrived(node);
        if (usb)
            usbArrived(*usb);
        if (broadcast)
            arrived();
        return;
    }

    if (usb)
        usbRemoved(*usb);
    if (event.kind == DeviceKind::Volume)
        volumeRemoved(node);
    if (broadcast)
        removed->emit(-1);
    if (handle_ && event.devNum != 0 && event.devNum == handleDevNum_)
        removed->emit(*handle_);
}

} // namespace korr
