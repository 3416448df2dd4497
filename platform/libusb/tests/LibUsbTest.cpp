#include "platform/libusb/LibUsb.h"

#include <cstring>
#include <gtest/gtest.h>
#include <usb.h>

using korr::platform::libusb::describeBusses;

namespace {

// One device with one configuration whose interfaces are given as lists of
// (endpoint address, attributes).
struct FakeDevice
{
    struct usb_device device
    {};
    usb_config_descriptor config{};
    std::vector<usb_interface> interfaces;
    std::vector<usb_interface_descriptor> settings;
    std::vector<std::vector<usb_endpoint_descriptor>> endpoints;

    FakeDevice(const char* file, std::uint16_t vendor, std::uint16_t product,
               std::vector<std::vector<std::pair<std::uint8_t, std::uint8_t>>> layout)
    {
        std::strcpy(device.filename, file);
        device.descriptor.idVendor = vendor;
        device.descriptor.idProduct = product;
        device.descriptor.bNumConfigurations = 1;
        endpoints.resize(layout.size());
        settings.resize(layout.size());
        interfaces.resize(layout.size());
        for (std::size_t i = 0; i < layout.size(); ++i) {
            for (auto [address, attributes] : layout[i]) {
                usb_endpoint_descriptor e{};
                e.bEndpointAddress = address;
                e.bmAttributes = attributes;
                endpoints[i].push_back(e);
            }
            settings[i].bInterfaceNumber = static_cast<std::uint8_t>(i);
            settings[i].bNumEndpoints = static_cast<std::uint8_t>(endpoints[i].size());
            settings[i].endpoint = endpoints[i].data();
            interfaces[i].altsetting = &settings[i];
            interfaces[i].num_altsetting = 1;
        }
        config.bConfigurationValue = 1;
        config.bNumInterfaces = static_cast<std::uint8_t>(interfaces.size());
        config.interface = interfaces.data();
        device.config = &config;
    }
};

} // namespace

TEST(LibUsb, BusListNamesDevicesAndFindsTheirBulkEndpoints)
{
    // Interface 0 has only an interrupt endpoint; interface 1 carries the bulk pair.
    FakeDevice a("005", 0x1B5E, 0x0001,
                 {{{0x83, USB_ENDPOINT_TYPE_INTERRUPT}},
                  {{0x02, USB_ENDPOINT_TYPE_BULK}, {0x81, USB_ENDPOINT_TYPE_BULK}}});
    FakeDevice b("007", 0x0403, 0x6001, {{{0x81, USB_ENDPOINT_TYPE_BULK}}}); // no OUT endpoint
    usb_bus bus1{}, bus2{};
    std::strcpy(bus1.dirname, "001");
    std::strcpy(bus2.dirname, "002");
    bus1.next = &bus2;
    bus1.devices = &a.device;
    bus2.devices = &b.device;

    const auto list = describeBusses(&bus1);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "001/005");
    EXPECT_EQ(list[0].vendorId, 0x1B5E);
    EXPECT_EQ(list[0].interface, 1);
    EXPECT_EQ(list[0].inEndpoint, 0x81);
    EXPECT_EQ(list[0].outEndpoint, 0x02);
    EXPECT_EQ(list[0].configuration, 1);
    EXPECT_EQ(list[0].device, &a.device);
    EXPECT_EQ(list[1].name, "002/007");
    EXPECT_EQ(list[1].interface, -1);
    EXPECT_TRUE(describeBusses(nullptr).empty());
}
