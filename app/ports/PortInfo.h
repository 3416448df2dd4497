#pragma once
// txcore::PortInfo: one port the user can pick (a COM port, a pot-box bus, a
// libusb, HID or FTDI device, a CAN adapter channel, an announced Ethernet
// ECU or the ECU simulator). Each kind writes itself into the "port/" keys as
// the selected port, tells whether those keys select it, and whether the
// user's hide filters let it show. Shared by reference counting; built on the
// enumerating thread and only read afterwards.
#include "app/ports/PortSettings.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/ports/CanPortID.h"
#include "core/ports/PortType.h"
#include "ecu/ethernet/ZEthernetBroadcast.h"

#include <cstdint>
#include <string>

namespace txcore {

class PortInfoEthernet;

class PortInfo : public korr::RCObject
{
public:
    korr::String name;
    PortType type = korr::PortNone;
    // Not empty when something is wrong with the port (shown as a warning).
    korr::String note;
    // Shown in the "Type" column in place of the type's stored name.
    korr::String typeText;

    virtual void apply(PortSettings& settings) const = 0;
    virtual bool isSelected(PortSettings& settings) const = 0;
    virtual bool isVisible(PortSettings&) const { return true; }
    virtual const PortInfoEthernet* asEthernet() const { return nullptr; }
    // The CAN channel entry of an adapter channel; an empty entry otherwise.
    virtual korr::CanPortID canPortEntry() const { return {}; }

    // PCAN, Pellmar, VectorCAN-style adapters and Kvaser; not CAN over UDP.
    bool isCanPort() const { return isCanPortType(type); }
    static bool isCanPortType(int type);

protected:
    PortInfo(korr::String shownName, PortType kind) : name(std::move(shownName)), type(kind) {}
};

class PortInfoCOM : public PortInfo
{
public:
    // `devicePath` is what "port/com/name" holds ("/dev/ttyUSB0"); the shown
    // name is the port followed by the device's description in brackets.
    PortInfoCOM(korr::String devicePath, const korr::String& description);
    void apply(PortSettings& settings) const override;
    bool isSelected(PortSettings& settings) const override;
    korr::String devicePath;
};

class PortInfoZSB : public PortInfo
{
public:
    explicit PortInfoZSB(korr::String serialNumber);
    void apply(PortSettings& settings) const override;
    bool isSelected(PortSettings& settings) const override;
    korr::String serial;
};

class PortInfoLibUsb : public PortInfo
{
public:
    explicit PortInfoLibUsb(korr::String deviceName);
    void apply(PortSettings& settings) const override;
    bool isSelected(PortSettings& settings) const override;
};

class PortInfoSimulator : public PortInfo
{
public:
    PortInfoSimulator();
    void apply(PortSettings& settings) const override;
    bool isSelected(PortSettings& settings) const override;
};

class PortInfoFTDI : public PortInfo
{
public:
    PortInfoFTDI(const korr::String& description, korr::String serialNumber);
    void apply(PortSettings& settings) const override;
    bool isSelected(PortSettings& settings) const override;
    korr::String serial;
    // The driver's description of the device.
    korr::String description;
};

class PortInfoHID : public PortInfo
{
public:
    PortInfoHID(korr::String productText, korr::String path);
    void apply(PortSettings& settings) const override;
    bool isSelected(PortSettings& settings) const override;
    korr::String path;
};

// The CAN adapter channels: PCAN (handle), Pellmar (identifier), Kvaser
// (channel) and Vector (channel identifier) share the same keys, each with
// its own channel key.
class PortInfoCanChannel : public PortInfo
{
public:
    PortInfoCanChannel(korr::String channelName, PortType kind, std::int64_t id,
                       bool isVirtual = false);
    void apply(PortSettings& settings) const override;
    bool isSelected(PortSettings& settings) const override;
    bool isVisible(PortSettings& settings) const override;
    korr::CanPortID canPortEntry() const override { return {name, type, channel}; }
    std::int64_t channel;
    // A virtual Kvaser or Vector channel.
    bool isVirtual;
};

class PortInfoPCAN : public PortInfoCanChannel
{
public:
    PortInfoPCAN(korr::String channelName, std::uint8_t handle)
        : PortInfoCanChannel(std::move(channelName), korr::PortPCAN, handle)
    {}
};

class PortInfoPellmarCAN : public PortInfoCanChannel
{
public:
    PortInfoPellmarCAN(korr::String channelName, std::uint32_t identifier)
        : PortInfoCanChannel(std::move(channelName), korr::PortPellmarCAN, identifier)
    {}
};

class PortInfoKvaserCAN : public PortInfoCanChannel
{
public:
    PortInfoKvaserCAN(korr::String channelName, int channelNumber, bool isVirtualChannel)
        : PortInfoCanChannel(std::move(channelName), korr::PortKvaserCAN, channelNumber,
                             isVirtualChannel)
    {}
};

class PortInfoVectorCAN : public PortInfoCanChannel
{
public:
    PortInfoVectorCAN(korr::String channelName, std::uint32_t channelId, bool isVirtualChannel)
        : PortInfoCanChannel(std::move(channelName), korr::PortVectorCAN, channelId,
                             isVirtualChannel)
    {}
};

class PortInfoEthernet : public PortInfo
{
public:
    // The announced ECU, reached at its announced address and the Ethernet
    // protocol's port.
    explicit PortInfoEthernet(const vellora::ZEthernetBroadcast& announcement,
                              std::uint16_t port = kPort);
    void apply(PortSettings& settings) const override;
    bool isSelected(PortSettings& settings) const override;
    const PortInfoEthernet* asEthernet() const override { return this; }

    static constexpr std::uint16_t kPort = 37373;
    vellora::ZEthernetBroadcast announcement;
    korr::String address;
    std::uint16_t port;
};

// The rows of the port lists: "Name" and "Type"; the note as tool tip and
// "warning.png" in the first column when there is one.
struct PortInfoTraits
{
    static constexpr int kColumns = 2;
    static korr::String columnTitle(int column);
    static korr::String text(const PortInfo& port, int column);
    static korr::String toolTip(const PortInfo& port) { return port.note; }
    // The icon's resource name, or empty text.
    static korr::String iconName(const PortInfo& port, int column);
};

} // namespace txcore
