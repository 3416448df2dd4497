#include "ecu/a2l/import/XcpTransportReaders.h"

#include "ecu/a2l/File.h"
#include "ecu/a2l/References.h"
#include "ecu/a2l/import/IfDataReaders.h"

namespace A2L {
namespace {

const IF_DATA* firstModuleXcp(const File& file)
{
    if (!file.PROJECT || file.PROJECT->MODULE.empty())
        return nullptr;
    return findIfData(file.PROJECT->MODULE[0], "XCP");
}

bool readEthernet(XcpEthernetSettings& settings, const IF_DATA& ifData, std::string_view name)
{
    const DynamicBlock* block = ifData.content.findBlock(name);
    if (!block)
        return false;
    itemU16(block->item(0), settings.version);
    itemU16(block->item(1), settings.port);
    settings.hostName = readText(*block, "HOST_NAME");
    settings.address = readText(*block, "ADDRESS");
    settings.ipv6 = readText(*block, "IPV6");
    settings.maxBusLoad = readU32(*block, "MAX_BUS_LOAD");
    settings.maxBitRate = readU32(*block, "MAX_BIT_RATE");
    if (const auto alignment = readChoice(
            *block, "PACKET_ALIGNMENT",
            {{"PACKET_ALIGNMENT_8", 0}, {"PACKET_ALIGNMENT_16", 1}, {"PACKET_ALIGNMENT_32", 2}}))
        settings.packetAlignment = XcpEthernetSettings::PacketAlignment(*alignment);
    return true;
}

} // namespace

bool readCan(XcpCanSettings& settings, const IF_DATA& ifData)
{
    const DynamicBlock* block = ifData.content.findBlock("XCP_ON_CAN");
    if (!block)
        return false;
    settings.masterId = readU32(*block, "CAN_ID_MASTER");
    settings.slaveId = readU32(*block, "CAN_ID_SLAVE");
    settings.broadcastId = readU32(*block, "CAN_ID_BROADCAST");
    settings.baudRate = readU32(*block, "BAUDRATE");
    settings.samplePoint = readU8(*block, "SAMPLE_POINT");
    settings.btlCycles = readU8(*block, "BTL_CYCLES");
    settings.sjw = readU8(*block, "SJW");
    if (const auto rate = readChoice(*block, "SAMPLE_RATE", {{"SINGLE", 1}, {"TRIPLE", 3}}))
        settings.sampleRate = XcpCanSettings::SampleRate(*rate);
    if (const auto edge = readChoice(*block, "SYNC_EDGE", {{"SINGLE", 1}, {"DUAL", 2}}))
        settings.syncEdge = XcpCanSettings::SyncEdge(*edge);
    settings.maxDlcRequired = block->hasIdentifier("MAX_DLC_REQUIRED");
    BlockIterator daqLists{block, -1, "DAQ_LIST_CAN_ID"};
    while (const DynamicBlock* daq = nextBlock(daqLists)) {
        XcpDaqListCanId entry;
        itemU16(daq->item(0), entry.daqListNumber);
        entry.variable = daq->hasIdentifier("VARIABLE");
        entry.fixedId = readU32(*daq, "FIXED");
        settings.daqListCanIds.push_back(entry);
    }
    return true;
}

bool readTcp(XcpEthernetSettings& settings, const IF_DATA& ifData)
{
    return readEthernet(settings, ifData, "XCP_ON_TCP_IP");
}

bool readUdp(XcpEthernetSettings& settings, const IF_DATA& ifData)
{
    return readEthernet(settings, ifData, "XCP_ON_UDP_IP");
}

bool readCanFromModule(XcpCanSettings& settings, const MODULE& module)
{
    const IF_DATA* xcp = findIfData(module, "XCP");
    return xcp && readCan(settings, *xcp);
}

bool readCanFromFile(XcpCanSettings& settings, const File& file)
{
    const IF_DATA* xcp = firstModuleXcp(file);
    return xcp && readCan(settings, *xcp);
}

bool readTcpFromFile(XcpEthernetSettings& settings, const File& file)
{
    const IF_DATA* xcp = firstModuleXcp(file);
    return xcp && readTcp(settings, *xcp);
}

bool readUdpFromFile(XcpEthernetSettings& settings, const File& file)
{
    const IF_DATA* xcp = firstModuleXcp(file);
    return xcp && readUdp(settings, *xcp);
}

} // namespace A2L
