#include "app/sequencer/SeqPortProperties.h"

#include "app/ports/PortEnumeration.h"
#include "app/ports/PortSettings.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/ports/PortType.h"

namespace korr {

void registerEnum(EnumRegistry<SerialPortBase::Parity>& registry)
{
    registry.add(SerialPortBase::ParityNone, String("None"));
    registry.add(SerialPortBase::ParityEven, String("Even"));
    registry.add(SerialPortBase::ParityOdd, String("Odd"));
    registry.setDefault(SerialPortBase::ParityNone);
}

void registerEnum(EnumRegistry<SerialPortBase::DataBits>& registry)
{
    registry.add(SerialPortBase::DataBits8, String("8"));
    registry.add(SerialPortBase::DataBits7, String("7"));
    registry.add(SerialPortBase::DataBits6, String("6"));
    registry.add(SerialPortBase::DataBits5, String("5"));
    registry.setDefault(SerialPortBase::DataBits8);
}

void registerEnum(EnumRegistry<SerialPortBase::StopBits>& registry)
{
    registry.add(SerialPortBase::StopBitsOne, String("1"));
    registry.add(SerialPortBase::StopBitsOneAndHalf, String("1.5"));
    registry.add(SerialPortBase::StopBitsTwo, String("2"));
    registry.setDefault(SerialPortBase::StopBitsOne);
}

void registerEnum(EnumRegistry<SerialPortBase::FlowControl>& registry)
{
    registry.add(SerialPortBase::FlowNone, String("None"));
    registry.add(SerialPortBase::FlowSoftware, String("Software"));
    registry.add(SerialPortBase::FlowHardware, String("Hardware"));
    registry.setDefault(SerialPortBase::FlowNone);
}

void registerEnum(EnumRegistry<CanMsgType>& registry)
{
    registry.add(CanMsgStandard, String("Standard"));
    registry.add(CanMsgExtended, String("Extended"));
    registry.add(CanMsgRemote, String("RTR"));
    registry.add(CanMsgStatus, String("Status"));
    registry.setDefault(CanMsgStandard);
}

} // namespace korr

namespace txcore {

using korr::CanPortID;
using korr::String;

std::vector<CanPortID> SeqPortServices::canPorts()
{
    const PortEnumSources sources = PortEnumSources::system();
    std::vector<CanPortID> list;
    for (const auto& c : sources.pcanChannels())
        list.push_back({c.name, korr::PortPCAN, c.handle});
    for (const auto& c : sources.kvaserChannels())
        list.push_back({c.name, korr::PortKvaserCAN, c.channel});
    for (const auto& c : sources.vectorChannels())
        list.push_back({c.name, korr::PortVectorCAN, c.channel});
    for (const auto& c : sources.pellmarInterfaces())
        list.push_back({c.name, korr::PortPellmarCAN, c.identifier});
    list.push_back({korr::translate(L"CAN over UDP"), korr::PortZCanUdp, 0});
    return list;
}

korr::RefCountedGuardedPtr<korr::CanPort> SeqPortServices::createCanPort(const CanPortID& id)
{
    return PortSettings::canPortMaker(id)();
}

CanPortID canPortNamed(const std::vector<CanPortID>& ports, const String& name)
{
    if (name.empty())
        return {};
    for (const CanPortID& port : ports)
        if (port.name == name)
            return port;
    return {};
}

// ---- bit rate ---------------------------------------------------------------

CanBaudPropertyPolicy::CanBaudPropertyPolicy()
    : rates_(std::make_shared<const std::vector<CanBitRate>>(canBitRateTable(korr::PortNone)))
{}

String CanBaudPropertyPolicy::toText(std::uint32_t rate) const
{
    for (const CanBitRate& entry : *rates_)
        if (entry.rate == rate)
            return entry.label;
    return String();
}

bool CanBaudPropertyPolicy::fromText(const String& text, std::uint32_t& out) const
{
    out = 0;
    for (const CanBitRate& entry : *rates_) {
        if (entry.label == text) {
            out = entry.rate;
            break;
        }
    }
    return true;
}

// ---- CAN adapter ------------------------------------------------------------

namespace {

// Inside the `port` element; a type name not in the table reads as no kind.
CanPortID readPortAttributes(korr::Archive& archive)
{
    CanPortID read;
    String type;
    std::int32_t dev = -1;
    korr::transferAttribute(archive, L"name", read.name);
    korr::transferAttribute(archive, L"type", type);
    korr::transferAttribute(archive, L"dev", dev);
    int kind = korr::PortNone;
    read.type = korr::portTypeFromName(type, kind) ? kind : korr::PortNone;
    read.id = dev;
    return read;
}

} // namespace

bool CanPortPropertyPolicy::fromText(const String&, CanPortID&)
{
    throw korr::Exception(String("CanPortPropertyPolicy::setStringValue Not expected"));
}

korr::Variant CanPortPropertyPolicy::toVariant(const CanPortID& id)
{
    return korr::Variant(toXml(id));
}

bool CanPortPropertyPolicy::fromVariant(const korr::Variant& v, CanPortID& out) const
{
    bool ok = false;
    const String text = v.toString(&ok);
    return ok && fromXml(text, out);
}

void CanPortPropertyPolicy::transfer(korr::Archive& archive, CanPortID& id) const
{
    if (archive.binary()) {
        std::int32_t type = id.type;
        std::int32_t dev = static_cast<std::int32_t>(id.id);
        korr::transferContent(archive, id.name);
        korr::transferContent(archive, type);
        korr::transferContent(archive, dev);
        if (archive.loading()) {
            id.type = type;
            id.id = dev;
        }
        return;
    }
    if (!archive.loading()) {
        korr::ArchiveElement port(L"port", archive);
        if (!port)
            return;
        String type = korr::portTypeName(id.type);
        std::int32_t dev = static_cast<std::int32_t>(id.id);
        korr::transferAttribute(archive, L"name", id.name);
        korr::transferAttribute(archive, L"type", type);
        korr::transferAttribute(archive, L"dev", dev);
        return;
    }
    {
        korr::ArchiveElement port(L"port", archive);
        if (port) {
            id = readPortAttributes(archive);
            return;
        }
    }
    // The older form: the adapter's name alone.
    String name;
    korr::transferAttribute(archive, L"value", name);
    SeqPortServices* s = services ? services() : nullptr;
    if (name.empty() || !s) {
        id = CanPortID();
        return;
    }
    id = canPortNamed(s->canPorts(), name);
}

String CanPortPropertyPolicy::toXml(const CanPortID& id)
{
    korr::ArchiveXml archive(korr::ArchiveWrite);
    CanPortID copy = id;
    CanPortPropertyPolicy().transfer(archive, copy);
    String text;
    archive.writeToString(text, false);
    return text;
}

bool CanPortPropertyPolicy::fromXml(const String& text, CanPortID& out) const
{
    try {
        korr::ArchiveXml archive(korr::ArchiveRead);
        archive.readFromString(text);
        korr::ArchiveElement port(L"port", archive);
        if (!port)
            return false;
        out = readPortAttributes(archive);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace txcore
