/*
 * Searches for ports on a worker thread and hands them to the main thread as PortInfo objects.
 * PortEnumController::start queues a PortEnumRequest, whose run() asks the PortEnumSources
 * function of each wanted kind and passes what it gets to the listener. PortInfoEnumListener wraps
 * each report in the matching PortInfo class and emits it through a signal proxy. The cancellation
 * token is shared by controller and request: one side sets it, the other polls it between reports.
 */
#include "app/ports/PortEnumeration.h"

#include "core/ports/HidDeviceEnumerator.h"
#include "core/ports/HidDeviceHandle.h"
#include "core/ports/KvaserChannels.h"
#include "core/ports/ZSBDevice.h"
#include "core/runtime/threads/MessageDelegate.h"
#include "core/runtime/threads/SignalProxy.h"
#include "platform/serial/TtyDevices.h"

#include <utility>

namespace txcore {

namespace {

std::vector<ComPortEntry> ttyPorts()
{
    std::vector<korr::platform::TtyDevice> devices;
    std::vector<ComPortEntry> ports;
    // A failed listing gives the same empty result as a machine without ports; the caller can't
    // tell the two apart.
    if (korr::platform::listTtyDevices(devices) != korr::platform::TtyListResult::Ok)
        return ports;
    for (const auto& device : devices)
        ports.push_back({korr::String::fromUtf8(device.path),
                         korr::String::fromUtf8(device.description)});
    return ports;
}

// Every device of the vendor that opens and calls itself a "[TX]" device.
std::vector<std::pair<korr::String, korr::String>> hidPorts(std::uint16_t vendorId)
{
    std::vector<std::pair<korr::String, korr::String>> ports;
    korr::HidDeviceEnumerator devices(vendorId, -1);
    while (devices.next()) {
        korr::HidDeviceHandle handle;
        // A device that can't be opened is skipped and the search goes on, so one busy or
        // forbidden device doesn't hide the others.
        if (handle.openCurrent(devices) != 0)
            continue;
        // The product text is taken while the handle is still open; the path comes from the
        // enumerator, which still stands on this device until the next call of next().
        const korr::String product(handle.productString());
        handle.close();
        if (!product.Contains(L"[TX]"))
            continue;
        ports.emplace_back(product, korr::String(devices.devicePath()));
    }
    return ports;
}

// The loop index is the channel number that ends up in the settings, so channels are listed from 0
// to count - 1 without gaps. A count of zero or less gives an empty list.
std::vector<KvaserChannelEntry> kvaserPorts()
{
    std::vector<KvaserChannelEntry> channels;
    const int count = korr::kvaserChannelCount();
    for (int channel = 0; channel < count; ++channel)
        channels.push_back(
            {channel, korr::kvaserChannelName(channel), korr::kvaserChannelIsVirtual(channel)});
    return channels;
}

std::shared_ptr<const PortEnumSources> systemSources()
{
    // Built at the first call and then shared by the requests that bring no sources of their own.
    // The language makes this initialisation safe when several threads arrive at once.
    static const auto sources = std::make_shared<const PortEnumSources>(PortEnumSources::system());
    return sources;
}

} // namespace

// Only binds the functions; no driver is asked for devices until a request calls them.
PortEnumSources PortEnumSources::system()
{
    PortEnumSources sources;
    sources.hidVendorId = korr::kOwnUsbVendorId;
    sources.ftdiPresent = korr::ftdiLibraryPresent;
    sources.ftdiDevices = korr::ftdiDeviceList;
    sources.comPorts = ttyPorts;
    sources.hidDevices = hidPorts;
    // Without libusb the device list is empty.
    sources.libUsbPresent = [] { return true; };
    sources.libUsbDevices = korr::libUsbDeviceList;
    sources.zsbSerials = korr::potBoxSerials;
    sources.pcanChannels = korr::pcanChannelList;
    sources.kvaserChannels = kvaserPorts;
    sources.vectorChannels = korr::vectorChannelList;
    sources.pellmarInterfaces = korr::pellmarInterfaceList;
    return sources;
}

PortInfoEnumListener::PortInfoEnumListener()
    : portFound_(std::make_unique<korr::Signal<korr::RCPtr<PortInfo>>>()),
      finished_(std::make_unique<korr::Signal<bool>>())
{}

PortInfoEnumListener::~PortInfoEnumListener()
{
    // The last reference may go on the enumerating thread: the signals (and
    // the slots they hold) are released on the main thread.
    std::shared_ptr<korr::Signal<korr::RCPtr<PortInfo>>> found(std::move(portFound_));
    std::shared_ptr<korr::Signal<bool>> finished(std::move(finished_));
    korr::MessageDelegateServer::instance().post(
        korr::makeMessageDelegate([found, finished]() mutable {
            found.reset();
            finished.reset();
        }));
}

// Takes over a newly made object: callers pass the result of new and keep no pointer, and the
// RCPtr built here holds it from then on.
void PortInfoEnumListener::found(PortInfo* port)
{
    const korr::SignalProxy<korr::RCPtr<PortInfo>> proxy(*portFound_);
    proxy(korr::RCPtr<PortInfo>(port));
}

void PortInfoEnumListener::onCom(const ComPortEntry& entry)
{
    found(new PortInfoCOM(entry.devicePath, entry.description));
}

void PortInfoEnumListener::onLibUsb(const korr::LibUsbDeviceEntry& entry)
{
    found(new PortInfoLibUsb(entry.name));
}

void PortInfoEnumListener::onZsb(const korr::String& serial)
{
    found(new PortInfoZSB(serial));
}

void PortInfoEnumListener::onFtdi(const korr::FtdiDeviceEntry& entry)
{
    found(new PortInfoFTDI(entry.description, korr::String::fromUtf8(entry.serialNumber)));
}

void PortInfoEnumListener::onHid(const korr::String& productText, const korr::String& path)
{
    found(new PortInfoHID(productText, path));
}

void PortInfoEnumListener::onPcan(const korr::PcanChannelEntry& entry)
{
    found(new PortInfoPCAN(entry.name, entry.handle));
}

void PortInfoEnumListener::onPellmar(const korr::PellmarInterfaceEntry& entry)
{
    found(new PortInfoPellmarCAN(entry.name, entry.identifier));
}

void PortInfoEnumListener::onKvaser(const KvaserChannelEntry& entry)
{
    found(new PortInfoKvaserCAN(entry.name, entry.channel, entry.isVirtual));
}

void PortInfoEnumListener::onVector(const korr::VectorChannelEntry& entry)
{
    found(new PortInfoVectorCAN(entry.name, entry.channel, entry.isVirtual));
}

void PortInfoEnumListener::finished(bool cancelled)
{
    const korr::SignalProxy<bool> proxy(*finished_);
    proxy(cancelled);
}

// A null `sources` is replaced by the shared system sources here, so run() can dereference
// sources_ without a test. The other two pointers get no such default and must not be null.
PortEnumRequest::PortEnumRequest(korr::RCPtr<PortEnumListener> listener, std::set<int> types,
                                 korr::RCPtr<Cancellation> token,
                                 std::shared_ptr<const PortEnumSources> sources)
    : listener_(std::move(listener)), types_(std::move(types)), token_(std::move(token)),
      sources_(sources ? std::move(sources) : systemSources())
{}

void PortEnumRequest::run()
{
    const PortEnumSources& s = *sources_;
    PortEnumListener& to = *listener_;
    // Reports each item, stopping at the first cancelled test; false when
    // the run stops.
    auto each = [this](const auto& items, auto report) {
        // The report comes before the test. If a cancel arrives while a source is still collecting
        // three ports, the first is still reported and the other two are dropped. The test after
        // the loop covers empty lists, which would otherwise let the run go on to the next kind.
        for (const auto& item : items) {
            report(item);
            if (token_->isCancelled())
                return false;
        }
        return !token_->isCancelled();
    };
    auto wanted = [this](int type) { return types_.count(type) != 0; };

    // Called on the spot, so that each return inside leaves only the search and control still
    // reaches the finished() call below.
    [&] {
        if (token_->isCancelled())
            return;
        if (wanted(korr::PortFTDI)) {
            std::vector<korr::FtdiDeviceEntry> devices;
            // Pellmar adapters also turn up in the FTDI listing. They are left out here because
            // they are reported as a kind of their own at the end of the run.
            if (s.ftdiPresent())
                for (auto& device : s.ftdiDevices())
                    if (!korr::isPellmarCanDevice(device))
                        devices.push_back(std::move(device));
            if (!each(devices, [&](const auto& d) { to.onFtdi(d); }))
                return;
        }
        // The order of the operands matters: the source is called only for a wanted kind, so an
        // unwanted one costs no driver call.
        if (wanted(korr::PortCOM) && !each(s.comPorts(), [&](const auto& p) { to.onCom(p); }))
            return;
        if (wanted(korr::PortHID)
            && !each(s.hidDevices(s.hidVendorId),
                     [&](const auto& d) { to.onHid(d.first, d.second); }))
            return;
        if (wanted(korr::PortUSB)
            && !each(s.libUsbPresent() ? s.libUsbDevices()
                                       : std::vector<korr::LibUsbDeviceEntry>(),
                     [&](const auto& d) { to.onLibUsb(d); }))
            return;
        if (wanted(korr::PortZSB) && !each(s.zsbSerials(), [&](const auto& z) { to.onZsb(z); }))
            return;
        if (wanted(korr::PortPCAN)
            && !each(s.pcanChannels(), [&](const auto& c) { to.onPcan(c); }))
            return;
        if (wanted(korr::PortKvaserCAN)
            && !each(s.kvaserChannels(), [&](const auto& c) { to.onKvaser(c); }))
            return;
        if (wanted(korr::PortVectorCAN)
            && !each(s.vectorChannels(), [&](const auto& c) { to.onVector(c); }))
            return;
        // The result of each() is not needed, as no kind follows and the token is read again
        // below.
        if (wanted(korr::PortPellmarCAN))
            each(s.pellmarInterfaces(), [&](const auto& c) { to.onPellmar(c); });
    }();
    // Reads the token afresh, so a cancel that comes after the last report still gives
    // finished(true), although every port was delivered.
    to.finished(token_->isCancelled());
}

PortEnumController::PortEnumController(std::shared_ptr<const PortEnumSources> sources)
    : listener_(new PortInfoEnumListener), sources_(std::move(sources))
{}

PortEnumController::~PortEnumController()
{
    // Doesn't wait for the thread. The request holds its own references to listener, token and
    // sources, so it can finish after the controller is gone.
    cancel();
}

void PortEnumController::start(const std::set<int>& types, korr::RunnableThread& thread)
{
    cancel();
    // Each request needs its own token: clearing the old one would revive the request just
    // cancelled. As the listener is shared, the old run's finished(true), and perhaps one more
    // port, can still reach the slots after this start.
    token_ = new Cancellation;
    auto request = std::make_unique<PortEnumRequest>(korr::RCPtr<PortEnumListener>(listener_.get()),
                                                     types, token_, sources_);
    thread.enqueue(std::move(request));
}

void PortEnumController::cancel()
{
    // There is no token before the first start, and then this does nothing. Cancelling twice is
    // harmless, as the flag only ever goes from false to true.
    if (token_)
        token_->cancel();
}

} // namespace txcore
