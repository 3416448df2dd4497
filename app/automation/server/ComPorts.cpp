#include "app/automation/server/ComPorts.h"

#include "app/automation/AutomationArguments.h"
#include "app/automation/AutomationCall.h"
#include "app/ports/PortKeys.h"
#include "app/ports/PortSettings.h"
#include "core/runtime/settings/Settings.h"

#include <string>

namespace korr {
namespace {

using txcore::PortSettings;
namespace portkey = txcore::portkey;

constexpr std::uint32_t kExtendedFlag = 1u << 29;
constexpr std::uint16_t kEthernetPort = 37373;

// The kinds of a type list, in the list's order of the Part's names; all
// for none or an empty list.
struct Kinds
{
    bool com = false, usb = false, hid = false, ftdi = false, zsb = false, pcan = false,
         simulator = false, ethernet = false;
};

Kinds kindsOf(const String* list)
{
    Kinds k;
    if (!list || list->empty()) {
        k = {true, true, true, true, true, true, true, true};
        return k;
    }
    const std::wstring text = list->ToStdWstring();
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t comma = text.find(L',', start);
        const std::wstring name =
            text.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start);
        k.com |= name == L"COM";
        k.usb |= name == L"USB";
        k.hid |= name == L"HID";
        k.ftdi |= name == L"FTDI";
        k.zsb |= name == L"ZSB";
        k.pcan |= name == L"PCAN";
        k.simulator |= name == L"Simulator";
        k.ethernet |= name == L"Ethernet";
        if (comma == std::wstring::npos)
            break;
        start = comma + 1;
    }
    return k;
}

String decimal(std::int64_t value)
{
    return String(std::to_wstring(value));
}

// A decimal text's value, or `fallback` for anything else.
std::int64_t decimalOf(const String& text, std::int64_t fallback)
{
    long long value = 0;
    return text.ToLongLong(&value) ? value : fallback;
}

} // namespace

ComPorts::ComPorts(Settings& store, ComPortSources sources)
    : store_(store), sources_(std::move(sources))
{
    if (!sources_.devices)
        sources_.devices =
            std::make_shared<const txcore::PortEnumSources>(txcore::PortEnumSources::system());
}

HRESULT ComPorts::QueryInterface(const Guid& iid, void** result)
{
    return answerQuery(iid, result, ITXv4Ports::iid);
}

void ComPorts::add(std::int32_t type, const String& name, const String& dev)
{
    entries_.push_back({type, name, dev, portMemento(type, name, dev)});
}

HRESULT ComPorts::Refresh(const String* typeList)
{
    return automation::automationCall(nullptr, [&] {
        entries_.clear();
        const Kinds k = kindsOf(typeList);
        const txcore::PortEnumSources& from = *sources_.devices;
        if (k.com && from.comPorts)
            for (const txcore::ComPortEntry& port : from.comPorts())
                add(PortCOM, port.description.empty() ? port.devicePath : port.description,
                    port.devicePath);
        if (k.usb && from.libUsbPresent && from.libUsbPresent() && from.libUsbDevices)
            for (const LibUsbDeviceEntry& device : from.libUsbDevices())
                add(PortUSB, device.name, device.name);
        if (k.hid && from.hidDevices)
            for (const auto& [product, path] : from.hidDevices(from.hidVendorId))
                if (product.Contains(L"[TX]"))
                    add(PortHID, product, path);
        if (k.ftdi && from.ftdiPresent && from.ftdiPresent() && from.ftdiDevices)
            for (const FtdiDeviceEntry& device : from.ftdiDevices())
                add(PortFTDI, device.description, String::FromUTF8(device.serialNumber.c_str()));
        if (k.zsb && from.zsbSerials)
            for (const String& serial : from.zsbSerials())
                add(PortZSB, String(L"PotBox (") + serial + L")", serial);
        if (k.pcan && from.pcanChannels)
            for (const PcanChannelEntry& channel : from.pcanChannels())
                add(PortPCAN, channel.name, decimal(channel.handle));
        if (k.simulator && sources_.helpGeneration)
            add(PortSimulator, String(L"Simulator"), String(L"sim"));
        if (k.ethernet && sources_.ethernet)
            for (const vellora::ZEthernetBroadcast& ecu : sources_.ethernet()) {
                const String host = ecu.deviceAddressText().trimmed();
                add(PortEthernet,
                    String(L"%0 %1, #%2 on %3")
                        .arg(ecu.name.trimmed())
                        .arg(ecu.version.trimmed())
                        .arg(static_cast<unsigned long long>(ecu.serial))
                        .arg(host),
                    // The port its beacons came from, as the notice of a
                    // found unit connects to it (0: the usual one, on selection).
                    String(L"%0;%1;%2")
                        .arg(host)
                        .arg(static_cast<unsigned long long>(ecu.senderPort))
                        .arg(static_cast<unsigned long long>(ecu.serial)));
            }
        return S_OK;
    });
}

HRESULT ComPorts::get_Length(std::uint32_t* count)
{
    if (!count)
        return E_INVALIDARG;
    *count = std::uint32_t(entries_.size());
    return S_OK;
}

HRESULT ComPorts::GetPortName(std::uint32_t index, String* name)
{
    if (!name || index >= entries_.size())
        return E_INVALIDARG;
    *name = entries_[index].name;
    return S_OK;
}

HRESULT ComPorts::GetPortType(std::uint32_t index, std::int32_t* type)
{
    if (!type || index >= entries_.size())
        return E_INVALIDARG;
    *type = entries_[index].type;
    return S_OK;
}

HRESULT ComPorts::GetPortMemento(std::uint32_t index, String* memento)
{
    if (!memento || index >= entries_.size())
        return E_INVALIDARG;
    *memento = entries_[index].memento;
    return S_OK;
}

HRESULT ComPorts::GetPortDevice(std::uint32_t index, String* device)
{
    if (!device || index >= entries_.size())
        return E_INVALIDARG;
    *device = entries_[index].dev;
    return S_OK;
}

void ComPorts::saveIfChanged()
{
    store_.saveIfDirty();
}

void ComPorts::select(const PortListEntry& entry)
{
    const PortSettings settings(store_);
    settings.selectedType().setValue(entry.type);
    settings.selectedName().setValue(entry.name);
    switch (entry.type) {
    case PortCOM:
        settings.comName().setValue(entry.dev);
        break;
    case PortZSB:
        settings.zsbSerial().setValue(entry.dev);
        break;
    case PortUSB:
        settings.text(portkey::LibusbName).setValue(entry.dev);
        break;
    case PortFTDI:
        settings.text(portkey::FtdiSerial).setValue(entry.dev);
        break;
    case PortHID:
        settings.text(portkey::HidusbPath).setValue(entry.dev);
        break;
    case PortPCAN:
        settings.integer(portkey::CanPcanId).setValue(decimalOf(entry.dev, 0));
        break;
    case PortEthernet: {
        const std::wstring dev = entry.dev.ToStdWstring();
        const std::size_t first = dev.find(L';');
        const std::size_t second =
            first == std::wstring::npos ? std::wstring::npos : dev.find(L';', first + 1);
        const String host(dev.substr(0, first));
        const String port(first == std::wstring::npos
                              ? std::wstring()
                              : dev.substr(first + 1, second == std::wstring::npos
                                                          ? std::wstring::npos
                                                          : second - first - 1));
        const String serial(second == std::wstring::npos ? std::wstring()
                                                         : dev.substr(second + 1));
        if (!host.empty())
            settings.zethernetHost().setValue(host);
        settings.integer(portkey::ZethernetPort)
            .setValue(std::uint16_t(decimalOf(port, 0) & 0xFFFF));
        settings.integer(portkey::ZethernetSerial).setValue(decimalOf(serial, 0));
        if (settings.integer(portkey::ZethernetPort).value() == 0)
            settings.integer(portkey::ZethernetPort).setValue(kEthernetPort);
        break;
    }
    default:
        break;
    }
    saveIfChanged();
}

HRESULT ComPorts::get_SelectedPortMemento(String* memento)
{
    return automation::automationCall(nullptr, [&] {
        if (!memento)
            return E_INVALIDARG;
        const PortSettings settings(store_);
        const int type = settings.selectedType().value();
        String dev;
        switch (type) {
        case PortCOM:
            dev = settings.comName().value();
            break;
        case PortZSB:
            dev = settings.zsbSerial().value();
            break;
        case PortUSB:
            dev = settings.text(portkey::LibusbName).value();
            break;
        case PortFTDI:
            dev = settings.text(portkey::FtdiSerial).value();
            break;
        case PortHID:
            dev = settings.text(portkey::HidusbPath).value();
            break;
        case PortPCAN:
            dev = decimal(settings.integer(portkey::CanPcanId).value());
            break;
        case PortEthernet:
            dev = String(L"%0;%1;%2")
                      .arg(settings.zethernetHost().value())
                      .arg(static_cast<long long>(settings.integer(portkey::ZethernetPort).value()))
                      .arg(static_cast<long long>(
                          settings.integer(portkey::ZethernetSerial).value()));
            break;
        default:
            break;
        }
        *memento = portMemento(type, settings.selectedName().value(), dev);
        return S_OK;
    });
}

HRESULT ComPorts::put_SelectedPortMemento(const String* memento)
{
    return automation::automationCall(nullptr, [&] {
        if (!memento)
            return E_INVALIDARG;
        txcore::PortMementoFields fields;
        if (!txcore::readPortMemento(*memento, fields))
            return E_INVALIDARG;
        select({fields.type, fields.name, fields.dev, String()});
        return S_OK;
    });
}

HRESULT ComPorts::SelectPort(std::int32_t type, const String* device, std::int32_t* found)
{
    return automation::automationCall(nullptr, [&] {
        if (!device || !found)
            return E_INVALIDARG;
        *found = 0;
        for (const PortListEntry& entry : entries_)
            if (entry.type == type && entry.dev == *device) {
                select(entry);
                *found = 1;
                break;
            }
        return S_OK;
    });
}

namespace {

// The selected type's baud or bit rate key; null for a type without one.
const wchar_t* rateKey(int type)
{
    switch (type) {
    case PortCOM:
        return portkey::ComBaud;
    case PortZSB:
        return portkey::ZsbBaud;
    case PortFTDI:
        return portkey::FtdiBaud;
    case PortPCAN:
        return portkey::CanBitrate;
    default:
        return nullptr;
    }
}

} // namespace

HRESULT ComPorts::get_Baudrate(std::uint32_t* rate)
{
    return automation::automationCall(nullptr, [&] {
        if (!rate)
            return E_INVALIDARG;
        const PortSettings settings(store_);
        const wchar_t* key = rateKey(settings.selectedType().value());
        // Every type without a rate reads 0.
        *rate = key ? std::uint32_t(settings.integer(key).value()) : 0;
        return S_OK;
    });
}

HRESULT ComPorts::put_Baudrate(std::uint32_t rate)
{
    return automation::automationCall(nullptr, [&] {
        const PortSettings settings(store_);
        if (const wchar_t* key = rateKey(settings.selectedType().value())) {
            settings.integer(key).setValue(rate);
            saveIfChanged();
        }
        return S_OK;
    });
}

HRESULT ComPorts::get_CanRXID(std::uint32_t* id)
{
    if (!id)
        return E_INVALIDARG;
    *id = PortSettings(store_).canId(portkey::CanRxId).value().value() & (kExtendedFlag - 1);
    return S_OK;
}

HRESULT ComPorts::put_CanRXID(std::uint32_t id)
{
    return automation::automationCall(nullptr, [&] {
        PortSettings(store_).canId(portkey::CanRxId).setValue(CanId(id));
        saveIfChanged();
        return S_OK;
    });
}

HRESULT ComPorts::get_CanTXID(std::uint32_t* id)
{
    if (!id)
        return E_INVALIDARG;
    *id = PortSettings(store_).canId(portkey::CanTxId).value().value() & (kExtendedFlag - 1);
    return S_OK;
}

HRESULT ComPorts::put_CanTXID(std::uint32_t id)
{
    return automation::automationCall(nullptr, [&] {
        PortSettings(store_).canId(portkey::CanTxId).setValue(CanId(id));
        saveIfChanged();
        return S_OK;
    });
}

HRESULT ComPorts::get_CanExtendedIDs(std::int32_t* on)
{
    if (!on)
        return E_INVALIDARG;
    *on = (PortSettings(store_).canId(portkey::CanTxId).value().value() & kExtendedFlag)
              ? 1
              : 0;
    return S_OK;
}

HRESULT ComPorts::put_CanExtendedIDs(std::int32_t on)
{
    return automation::automationCall(nullptr, [&] {
        const PortSettings settings(store_);
        for (const wchar_t* key : {portkey::CanTxId, portkey::CanRxId}) {
            // A stored -1 reads as 0.
            std::uint32_t word = settings.canId(key).value().value();
            word = on ? word | kExtendedFlag : word & (0x7FFu | 0xC0000000u);
            settings.canId(key).setValue(CanId(word));
        }
        saveIfChanged();
        return S_OK;
    });
}

HRESULT ComPorts::get_EthernetTimeoutAdjust(std::uint32_t* value)
{
    if (!value)
        return E_INVALIDARG;
    *value = std::uint32_t(PortSettings(store_).integer(portkey::ZethernetTimeoutAdjust).value());
    return S_OK;
}

HRESULT ComPorts::put_EthernetTimeoutAdjust(std::uint32_t value)
{
    return automation::automationCall(nullptr, [&] {
        PortSettings(store_).integer(portkey::ZethernetTimeoutAdjust).setValue(value);
        saveIfChanged();
        return S_OK;
    });
}

HRESULT ComPorts::invokeMember(automation::MemberCall& call)
{
    using automation::MemberKind;
    using automation::Variant;
    const bool put = call.member->kind == MemberKind::PropertyPut;
    Variant& out = call.result;
    const auto text = [&](std::size_t i) -> std::optional<String> {
        const Variant& v = call.args.at(i);
        if (v.vt == automation::VT_BSTR && v.bstrNull)
            return std::nullopt;
        return automation::textArgument(v);
    };
    const auto giveText = [&](HRESULT hr, String value) {
        if (succeeded(hr))
            out = Variant::ofBstr(std::move(value));
        return hr;
    };
    const auto giveUInt = [&](HRESULT hr, std::uint32_t value) {
        if (succeeded(hr))
            out = Variant::ofUI4(value);
        return hr;
    };
    const auto giveInt = [&](HRESULT hr, std::int32_t value) {
        if (succeeded(hr))
            out = Variant::ofI4(value);
        return hr;
    };
    String s;
    std::uint32_t u = 0;
    std::int32_t i = 0;
    switch (call.member->id) {
    case 1: {
        const std::optional<String> list = text(0);
        return Refresh(list ? &*list : nullptr);
    }
    case 2:
        return giveUInt(get_Length(&u), u);
    case 3:
        return giveText(GetPortName(call.args.at(0).uintVal, &s), s);
    case 4:
        return giveInt(GetPortType(call.args.at(0).uintVal, &i), i);
    case 5:
        return giveText(GetPortMemento(call.args.at(0).uintVal, &s), s);
    case 6:
        return giveText(GetPortDevice(call.args.at(0).uintVal, &s), s);
    case 7: {
        if (!put)
            return giveText(get_SelectedPortMemento(&s), s);
        const std::optional<String> memento = text(0);
        return put_SelectedPortMemento(memento ? &*memento : nullptr);
    }
    case 8: {
        const std::optional<String> device = text(1);
        return giveInt(SelectPort(call.args.at(0).intVal, device ? &*device : nullptr, &i), i);
    }
    case 9:
        return put ? put_Baudrate(call.args.at(0).uintVal) : giveUInt(get_Baudrate(&u), u);
    case 10:
        return put ? put_CanRXID(call.args.at(0).uintVal) : giveUInt(get_CanRXID(&u), u);
    case 11:
        return put ? put_CanTXID(call.args.at(0).uintVal) : giveUInt(get_CanTXID(&u), u);
    case 12:
        return put ? put_CanExtendedIDs(call.args.at(0).lVal)
                   : giveInt(get_CanExtendedIDs(&i), i);
    case 13:
        return put ? put_EthernetTimeoutAdjust(call.args.at(0).uintVal)
                   : giveUInt(get_EthernetTimeoutAdjust(&u), u);
    default:
        return DISP_E_MEMBERNOTFOUND;
    }
}

} // namespace korr
