/*
 * Maps ports to the "port/" keys and back. For each kind, apply() stores the type and the keys
 * that identify the port, and isSelected() compares the type and identifying keys, so the two must
 * change together. The type has to be part of the comparison because apply() leaves the keys of
 * other kinds as they were. PortInfoTraits turns the same objects into the texts and icons of a
 * list.
 */
#include "app/ports/PortInfo.h"

namespace txcore {

namespace {

void selectType(PortSettings& settings, PortType type)
{
    settings.selectedType().setValue(type);
}

bool typeIs(PortSettings& settings, PortType type)
{
    return settings.selectedType().value() == type;
}

bool isPcanIsaOrDongle(std::int64_t handle)
{
    // Both ends of the range count: 0x28 matches and 0x29 doesn't; outside the range only 0x31
    // does.
    return (handle >= 0x21 && handle <= 0x28) || handle == 0x31;
}

} // namespace

bool PortInfo::isCanPortType(int type)
{
    switch (type) {
    case korr::PortPCAN:
    case korr::PortPellmarCAN:
    case korr::PortDebugCAN:
    case korr::PortKvaserCAN:
    case korr::PortVectorCAN:
        return true;
    default:
        return false;
    }
}

// Without a description the path stands alone, with no empty brackets. The base class is
// initialised before the members, so `path` is still whole when the name is built and is moved
// away only afterwards.
PortInfoCOM::PortInfoCOM(korr::String path, const korr::String& description)
    : PortInfo(description.empty()
                   ? path
                   : korr::String(korr::String(L"%0 (%1)").arg(path).arg(description)),
               korr::PortCOM),
      devicePath(std::move(path))
{}

void PortInfoCOM::apply(PortSettings& settings) const
{
    selectType(settings, type);
    settings.comName().setValue(devicePath);
}

bool PortInfoCOM::isSelected(PortSettings& settings) const
{
    return typeIs(settings, type) && settings.comName().value() == devicePath;
}

// The base gets a copy and the member takes the original. Moving into the base instead would leave
// `serial` with a moved-from text.
PortInfoZSB::PortInfoZSB(korr::String serialNumber)
    : PortInfo(serialNumber, korr::PortZSB), serial(std::move(serialNumber))
{}

void PortInfoZSB::apply(PortSettings& settings) const
{
    selectType(settings, type);
    settings.zsbSerial().setValue(serial);
}

bool PortInfoZSB::isSelected(PortSettings& settings) const
{
    return typeIs(settings, type) && settings.zsbSerial().value() == serial;
}

PortInfoLibUsb::PortInfoLibUsb(korr::String deviceName)
    : PortInfo(std::move(deviceName), korr::PortUSB)
{}

void PortInfoLibUsb::apply(PortSettings& settings) const
{
    selectType(settings, type);
    // The shown name is also the stored identity here, so altering it for display would break the
    // match in isSelected().
    settings.text(portkey::LibusbName).setValue(name);
}

bool PortInfoLibUsb::isSelected(PortSettings& settings) const
{
    return typeIs(settings, type) && settings.text(portkey::LibusbName).value() == name;
}

PortInfoSimulator::PortInfoSimulator()
    : PortInfo(korr::translate(L"ECU Simulator"), korr::PortSimulator)
{}

void PortInfoSimulator::apply(PortSettings& settings) const
{
    selectType(settings, type);
    settings.selectedName().setValue(name);
}

bool PortInfoSimulator::isSelected(PortSettings& settings) const
{
    // The type alone decides. The name that apply() stores is translated text and is not compared.
    return typeIs(settings, type);
}

// In `description(description)` the outer name is the member and the inner one the parameter. Only
// the serial is stored and compared, so two devices with the same description stay distinct.
PortInfoFTDI::PortInfoFTDI(const korr::String& description, korr::String serialNumber)
    : PortInfo(korr::String(L"%1 (%2)").arg(description).arg(serialNumber), korr::PortFTDI),
      serial(std::move(serialNumber)), description(description)
{}

void PortInfoFTDI::apply(PortSettings& settings) const
{
    selectType(settings, type);
    settings.text(portkey::FtdiSerial).setValue(serial);
}

bool PortInfoFTDI::isSelected(PortSettings& settings) const
{
    return typeIs(settings, type) && settings.text(portkey::FtdiSerial).value() == serial;
}

PortInfoHID::PortInfoHID(korr::String productText, korr::String devicePath)
    : PortInfo(std::move(productText), korr::PortHID), path(std::move(devicePath))
{}

void PortInfoHID::apply(PortSettings& settings) const
{
    selectType(settings, type);
    settings.text(portkey::HidusbPath).setValue(path);
}

bool PortInfoHID::isSelected(PortSettings& settings) const
{
    // The path is compared and not the product text, which can be the same for two devices.
    return typeIs(settings, type) && settings.text(portkey::HidusbPath).value() == path;
}

PortInfoCanChannel::PortInfoCanChannel(korr::String channelName, PortType kind, std::int64_t id,
                                       bool isVirtualChannel)
    : PortInfo(std::move(channelName), kind), channel(id), isVirtual(isVirtualChannel)
{}

// The type goes into two keys, the selected port type and the CAN type. The channel goes into the
// key of this adapter kind only, so the channels remembered for other kinds survive.
void PortInfoCanChannel::apply(PortSettings& settings) const
{
    selectType(settings, type);
    settings.portType(portkey::CanType).setValue(type);
    settings.selectedName().setValue(name);
    settings.canIdKeyOf(type).setValue(channel);
}

bool PortInfoCanChannel::isSelected(PortSettings& settings) const
{
    // Name and channel must both match: a channel with the stored number but another name does not
    // count as selected.
    return typeIs(settings, type) && settings.selectedName().value() == name &&
           settings.canIdKeyOf(type).value() == channel;
}

bool PortInfoCanChannel::isVisible(PortSettings& settings) const
{
    // The flags are read at every call, so a changed filter takes effect without a new search.
    // With pcanIsa set, handle 0x25 is hidden and 0x29 still shows; kinds without a case are
    // always visible.
    const HideFlags hide = settings.hideFlags();
    switch (type) {
    case korr::PortPCAN:
        return !(hide.pcanIsa && isPcanIsaOrDongle(channel));
    case korr::PortKvaserCAN:
        return !(hide.kvaserVirtual && isVirtual);
    case korr::PortVectorCAN:
        return !(hide.vectorVirtual && isVirtual);
    default:
        return true;
    }
}

// The address is kept trimmed, the same text that apply() stores, so that the comparison in
// isSelected() holds.
PortInfoEthernet::PortInfoEthernet(const vellora::ZEthernetBroadcast& ecu, std::uint16_t ecuPort)
    : PortInfo(korr::String(L"%0 %1, #%2 on %3")
                   .arg(ecu.name.trimmed())
                   .arg(ecu.version.trimmed())
                   .arg(static_cast<unsigned long long>(ecu.serial))
                   .arg(ecu.deviceAddressText().trimmed()),
               korr::PortEthernet),
      announcement(ecu), address(ecu.deviceAddressText().trimmed()), port(ecuPort)
{
    const korr::String ecuName = ecu.name.trimmed();
    // The ECU announces this fault in place of its name. The port stays in the list and can be
    // picked; the note only adds the warning.
    if (ecuName == korr::String(L"ERROR IPC") || ecuName == korr::String(L"ERROR IP"))
        note = korr::translate(L"ECU has an internal error (ERROR IPC)");
}

void PortInfoEthernet::apply(PortSettings& settings) const
{
    selectType(settings, type);
    settings.zethernetHost().setValue(address);
    settings.integer(portkey::ZethernetPort).setValue(port);
    settings.integer(portkey::ZethernetSerial).setValue(announcement.serial);
}

bool PortInfoEthernet::isSelected(PortSettings& settings) const
{
    if (!typeIs(settings, type))
        return false;
    const std::int64_t serial = settings.integer(portkey::ZethernetSerial).value();
    // A stored serial decides alone: with 1234 stored, the ECU announcing 1234 stays selected even
    // at a new address. With 0 stored, host and port must match and the ECU must announce 0 too,
    // so one announcing 1234 at the stored address is not selected.
    if (serial != 0)
        return serial == static_cast<std::int64_t>(announcement.serial);
    return settings.zethernetHost().value() == address &&
           settings.integer(portkey::ZethernetPort).value() == port && announcement.serial == 0;
}

korr::String PortInfoTraits::columnTitle(int column)
{
    switch (column) {
    case 0:
        return korr::translate(L"Name");
    case 1:
        return korr::translate(L"Type");
    default:
        return {};
    }
}

korr::String PortInfoTraits::text(const PortInfo& port, int column)
{
    switch (column) {
    case 0:
        return port.name;
    case 1:
        // A typeText set on the port wins over the stored name of its type.
        return port.typeText.empty() ? korr::portTypeName(port.type) : port.typeText;
    default:
        return {};
    }
}

korr::String PortInfoTraits::iconName(const PortInfo& port, int column)
{
    // The icon belongs to the first column only, while the tool tip ignores the column.
    return column == 0 && !port.note.empty() ? korr::String(L"warning.png") : korr::String();
}

} // namespace txcore
