#include "platform/libusb/LibUsb.h"

#include <cerrno>
#include <cstring>
#include <mutex>
#include <usb.h>

namespace korr::platform::libusb {

static_assert(kUsbAccessDenied == -EACCES && kUsbBusy == -EBUSY && kUsbNoDevice == -ENODEV &&
              kUsbTimedOut == -ETIMEDOUT);

namespace {

void realInit()
{
    static std::once_flag once;
    std::call_once(once, [] { usb_init(); });
}

std::vector<UsbDevice> realDevices()
{
    return describeBusses(usb_get_busses());
}

void* realOpen(void* device)
{
    return usb_open(static_cast<struct usb_device*>(device));
}

int realClose(void* handle)
{
    return usb_close(static_cast<usb_dev_handle*>(handle));
}

int realSetConfiguration(void* handle, int configuration)
{
    return usb_set_configuration(static_cast<usb_dev_handle*>(handle), configuration);
}

int realClaim(void* handle, int interface)
{
    return usb_claim_interface(static_cast<usb_dev_handle*>(handle), interface);
}

int realRelease(void* handle, int interface)
{
    return usb_release_interface(static_cast<usb_dev_handle*>(handle), interface);
}

int realBulkWrite(void* handle, int endpoint, const char* bytes, int size, int timeoutMs)
{
    return usb_bulk_write(static_cast<usb_dev_handle*>(handle), endpoint, bytes, size, timeoutMs);
}

int realBulkRead(void* handle, int endpoint, char* bytes, int size, int timeoutMs)
{
    return usb_bulk_read(static_cast<usb_dev_handle*>(handle), endpoint, bytes, size, timeoutMs);
}

int realClearHalt(void* handle, unsigned endpoint)
{
    return usb_clear_halt(static_cast<usb_dev_handle*>(handle), endpoint);
}

const LibUsbFunctions kReal = {
    realInit,    usb_find_busses, usb_find_devices,     realDevices,
    realOpen,    realClose,       realSetConfiguration, realClaim,
    realRelease, realBulkWrite,   realBulkRead,         realClearHalt,
};

// The first interface setting with a bulk endpoint in each direction.
void findBulkEndpoints(const struct usb_device& d, UsbDevice& out)
{
    if (!d.config || d.descriptor.bNumConfigurations == 0)
        return;
    const usb_config_descriptor& config = d.config[0];
    out.configuration = config.bConfigurationValue;
    for (int i = 0; i < config.bNumInterfaces && config.interface; ++i) {
        const usb_interface& intf = config.interface[i];
        for (int a = 0; a < intf.num_altsetting && intf.altsetting; ++a) {
            const usb_interface_descriptor& alt = intf.altsetting[a];
            std::uint8_t in = 0, outEp = 0;
            for (int e = 0; e < alt.bNumEndpoints && alt.endpoint; ++e) {
                const usb_endpoint_descriptor& ep = alt.endpoint[e];
                if ((ep.bmAttributes & USB_ENDPOINT_TYPE_MASK) != USB_ENDPOINT_TYPE_BULK)
                    continue;
                if (ep.bEndpointAddress & USB_ENDPOINT_DIR_MASK) {
                    if (!in)
                        in = ep.bEndpointAddress;
                } else if (!outEp) {
                    outEp = ep.bEndpointAddress;
                }
            }
            if (in && outEp) {
                out.interface = alt.bInterfaceNumber;
                out.inEndpoint = in;
                out.outEndpoint = outEp;
                return;
            }
        }
    }
}

} // namespace

const LibUsbFunctions& libUsb()
{
    // libusb-0.1 is linked, so only tests install a table.
    const LibUsbFunctions* table = LibUsbHook::get();
    return table ? *table : kReal;
}

std::vector<UsbDevice> describeBusses(const usb_bus* busses)
{
    std::vector<UsbDevice> list;
    for (const usb_bus* bus = busses; bus; bus = bus->next)
        for (const struct usb_device* d = bus->devices; d; d = d->next) {
            UsbDevice entry;
            entry.name = std::string(bus->dirname, ::strnlen(bus->dirname, sizeof bus->dirname)) +
                         "/" + std::string(d->filename, ::strnlen(d->filename, sizeof d->filename));
            entry.vendorId = d->descriptor.idVendor;
            entry.productId = d->descriptor.idProduct;
            entry.device = const_cast<struct usb_device*>(d);
            findBulkEndpoints(*d, entry);
            list.push_back(std::move(entry));
        }
    return list;
}

} // namespace korr::platform::libusb
