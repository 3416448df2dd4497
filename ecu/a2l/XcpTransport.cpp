/*
 * Reads XCP transport settings out of the generic IF_DATA tree. Each reader finds its block
 * through xcpTransportBlock(), resets the result, and then looks most items up by the keyword that
 * stands before them. An absent keyword leaves its optional empty, while the leading values are
 * taken by position. When the block is not found, `out` is left untouched.
 */
#include "ecu/a2l/XcpTransport.h"

#include "ecu/a2l/File.h"
#include "ecu/a2l/References.h"

namespace A2L {
namespace {

// The generic content of the first module's IF_DATA XCP, then its block.
const DynamicBlock* xcpTransportBlock(const File& file, std::string_view name)
{
    if (!file.PROJECT || file.PROJECT->MODULE.empty())
        return nullptr;
    const IF_DATA* xcp = findIfData(file.PROJECT->MODULE[0], "XCP");
    return xcp ? xcp->content.findBlock(name) : nullptr;
}

// Absent and unfitting values differ: no SAMPLE_POINT gives nullopt, but SAMPLE_POINT 300 does not
// fit std::uint8_t and raises the cast error.
template <class T>
std::optional<T> xcpItem(const DynamicBlock& block, std::string_view name)
{
    if (const Dynamic::Impl* value = block.valueAfter(name))
        return Dynamic::integerValue<T>(*value);
    return std::nullopt;
}

// A value that is not a String counts as absent.
std::optional<std::string> xcpText(const DynamicBlock& block, std::string_view name)
{
    if (const Dynamic::Impl* value = block.valueAfter(name))
        if (const auto* s = value->as<String>())
            return std::string(s->value());
    return std::nullopt;
}

// An enumeration item: the identifier after `name`, as the index of its text
// in `choices`.
std::optional<int> xcpChoice(const DynamicBlock& block, std::string_view name,
                             std::initializer_list<std::string_view> choices)
{
    const Dynamic::Impl* value = block.valueAfter(name);
    const auto* id = value ? value->as<Identifier>() : nullptr;
    if (!id)
        return std::nullopt;
    // The position in the list is the result, so the order of `choices` must match the numbers
    // documented in the header: with {"SINGLE", "TRIPLE"}, TRIPLE gives 1. A word outside the list
    // gives nullopt, just like a missing item.
    int index = 0;
    for (std::string_view choice : choices) {
        if (id->value() == choice)
            return index;
        ++index;
    }
    return std::nullopt;
}

bool readXcpOnIp(const File& file, std::string_view name, XcpOnIp& out)
{
    const DynamicBlock* block = xcpTransportBlock(file, name);
    if (!block)
        return false;
    // Clears what an earlier read left in `out`. An exception from a conversion below leaves it
    // partly filled.
    out = XcpOnIp();
    // The version and the port are the block's first two values.
    const auto& values = block->items;
    // Each position is checked by itself, so a block with one value sets the version and leaves
    // the port at 0.
    if (values.size() > 0)
        out.version = Dynamic::integerValue<std::uint16_t>(*values[0]);
    if (values.size() > 1)
        out.port = Dynamic::integerValue<std::uint16_t>(*values[1]);
    out.hostName = xcpText(*block, "HOST_NAME");
    out.address = xcpText(*block, "ADDRESS");
    out.ipv6 = xcpText(*block, "IPV6");
    out.maxBusLoad = xcpItem<std::uint16_t>(*block, "MAX_BUS_LOAD");
    out.maxBitRate = xcpItem<std::uint32_t>(*block, "MAX_BIT_RATE");
    out.packetAlignment =
        xcpChoice(*block, "PACKET_ALIGNMENT",
                  {"PACKET_ALIGNMENT_8", "PACKET_ALIGNMENT_16", "PACKET_ALIGNMENT_32"});
    return true;
}

} // namespace

bool readXcpOnCan(const File& file, XcpOnCan& out)
{
    const DynamicBlock* block = xcpTransportBlock(file, "XCP_ON_CAN");
    if (!block)
        return false;
    out = XcpOnCan();
    const auto& values = block->items;
    // The version may be left out, and the first item is then a keyword, a text or a child block.
    // Testing its kind keeps such an item from being converted as a number.
    if (!values.empty() && !values[0]->as<Identifier>() && !values[0]->as<String>() &&
        !values[0]->as<DynamicBlock>())
        out.version = Dynamic::integerValue<std::uint16_t>(*values[0]);
    out.canIdBroadcast = xcpItem<std::uint32_t>(*block, "CAN_ID_BROADCAST");
    out.canIdMaster = xcpItem<std::uint32_t>(*block, "CAN_ID_MASTER");
    out.canIdSlave = xcpItem<std::uint32_t>(*block, "CAN_ID_SLAVE");
    out.baudrate = xcpItem<std::uint32_t>(*block, "BAUDRATE");
    out.samplePoint = xcpItem<std::uint8_t>(*block, "SAMPLE_POINT");
    out.sampleRate = xcpChoice(*block, "SAMPLE_RATE", {"SINGLE", "TRIPLE"});
    out.btlCycles = xcpItem<std::uint8_t>(*block, "BTL_CYCLES");
    out.sjw = xcpItem<std::uint8_t>(*block, "SJW");
    out.syncEdge = xcpChoice(*block, "SYNC_EDGE", {"SINGLE", "DUAL"});
    // A bare keyword with no value after it: its presence is the setting.
    out.maxDlcRequired = block->hasIdentifier("MAX_DLC_REQUIRED");
    // The block may hold several DAQ_LIST_CAN_ID children, so all items are walked instead of
    // looking up one by name. Entries keep the file's order.
    for (const auto& value : values) {
        const auto* daq = value->as<DynamicBlock>();
        // The check for empty items also guards the items[0] access below.
        if (!daq || daq->name.value() != "DAQ_LIST_CAN_ID" || daq->items.empty())
            continue;
        XcpOnCan::DaqListCanId entry;
        entry.daqList = Dynamic::integerValue<std::uint16_t>(*daq->items[0]);
        // Without FIXED the entry keeps `fixed` false and canId 0, so canId means something only
        // when `fixed` is set.
        if (auto fixed = xcpItem<std::uint32_t>(*daq, "FIXED")) {
            entry.fixed = true;
            entry.canId = *fixed;
        }
        out.daqListCanIds.push_back(entry);
    }
    return true;
}

bool readXcpOnTcpIp(const File& file, XcpOnIp& out)
{
    return readXcpOnIp(file, "XCP_ON_TCP_IP", out);
}

bool readXcpOnUdpIp(const File& file, XcpOnIp& out)
{
    return readXcpOnIp(file, "XCP_ON_UDP_IP", out);
}

} // namespace A2L
