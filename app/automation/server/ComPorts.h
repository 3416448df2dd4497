#pragma once
// The port list of the automation object (ITXv4Ports): the ports through
// which the program can reach an ECU, with each one's name, type number,
// device identifier and memento, and the selection and settings of the
// port the next connect uses (the "port/" keys of the user settings).
//
// Refresh lists, synchronously and in this order, the kinds its comma list
// names exactly ("COM", "USB", "HID", "FTDI", "ZSB", "PCAN", "Simulator",
// "Ethernet"; none or empty: all): serial ports (type 0, dev the device),
// libusb devices when the library is there (2), the maker's HID devices
// whose product text holds "[TX]" (5), FTDI devices when the driver is there
// (4, dev the serial), pot boxes ("PotBox (<serial>)", 1), PCAN channels
// when the driver is there (6, dev the handle in decimal), the simulator in
// help generation only (3, "sim"), and the Ethernet ECUs the main frame's
// discovery found ("%0 %1, #%2 on %3", dev "host;port;serial", 7).
//
// A memento is the XML of one element "port" with the attributes "type"
// (the number), "name" and "dev". Selecting writes "port/selected_type",
// "port/selected_name", then the type's own key (an Ethernet dev's host,
// port and serial; a port that reads 0 becomes 37373); the store saves
// itself when it changed. Baudrate is the selected type's baud or bit rate
// key (COM, ZSB, FTDI, PCAN) and reads 0 for every other type; a put on
// those writes nothing. The CAN identifiers keep their extended flag in
// bit 29.
//
// Main thread.
#include "app/automation/ComDispatchObject.h"
#include "app/ports/PortEnumeration.h"
#include "app/ports/PortMemento.h"
#include "ecu/ethernet/ZEthernetBroadcast.h"

#include <functional>
#include <memory>
#include <vector>

namespace korr {

class Settings;

class ITXv4Ports : public ComDispatch
{
public:
    static constexpr const Guid& iid = IID_ITXv4Ports;

protected:
    ~ITXv4Ports() = default;
};

struct PortListEntry
{
    std::int32_t type = -1;
    String name;
    String dev;
    String memento;
};

using txcore::portMemento;

// Where the list comes from.
struct ComPortSources
{
    // The devices; null: the system's drivers.
    std::shared_ptr<const txcore::PortEnumSources> devices;
    // The Ethernet ECUs found; none without it.
    std::function<std::vector<vellora::ZEthernetBroadcast>()> ethernet;
    bool helpGeneration = false;
};

class ComPorts final : public ComDispatchObject<ITXv4Ports>
{
public:
    // Reads and writes `store` (which outlives the object).
    ComPorts(Settings& store, ComPortSources sources);

    HRESULT QueryInterface(const Guid& iid, void** result) override;

    HRESULT Refresh(const String* typeList);
    HRESULT get_Length(std::uint32_t* count);
    HRESULT GetPortName(std::uint32_t index, String* name);
    HRESULT GetPortType(std::uint32_t index, std::int32_t* type);
    HRESULT GetPortMemento(std::uint32_t index, String* memento);
    HRESULT GetPortDevice(std::uint32_t index, String* device);
    HRESULT get_SelectedPortMemento(String* memento);
    HRESULT put_SelectedPortMemento(const String* memento);
    HRESULT SelectPort(std::int32_t type, const String* device, std::int32_t* found);
    HRESULT get_Baudrate(std::uint32_t* rate);
    HRESULT put_Baudrate(std::uint32_t rate);
    HRESULT get_CanRXID(std::uint32_t* id);
    HRESULT put_CanRXID(std::uint32_t id);
    HRESULT get_CanTXID(std::uint32_t* id);
    HRESULT put_CanTXID(std::uint32_t id);
    HRESULT get_CanExtendedIDs(std::int32_t* on);
    HRESULT put_CanExtendedIDs(std::int32_t on);
    HRESULT get_EthernetTimeoutAdjust(std::uint32_t* value);
    HRESULT put_EthernetTimeoutAdjust(std::uint32_t value);

    const std::vector<PortListEntry>& entries() const { return entries_; }

private:
    HRESULT invokeMember(automation::MemberCall& call) override;
    void add(std::int32_t type, const String& name, const String& dev);
    void select(const PortListEntry& entry);
    void saveIfChanged();

    Settings& store_;
    ComPortSources sources_;
    std::vector<PortListEntry> entries_;
};

} // namespace korr
