#include "ecu/a2l/XcpTransport.h"

#include "ecu/a2l/File.h"
#include "ecu/a2l/IfDataReaders.h"
#include "ecu/a2l/References.h"

#include <algorithm>
#include <tuple>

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
        settings.packetAlignment = std::int32_t(*alignment);
    return true;
}

// Image fields (see XcpTransport.h).
template <std::size_t N>
void putWord(std::array<std::uint8_t, N>& image, std::size_t at, std::uint32_t value)
{
    for (std::size_t i = 0; i < 4; ++i)
        image[at + i] = std::uint8_t(value >> (8 * i));
}

template <std::size_t N>
std::uint32_t wordAt(const std::array<std::uint8_t, N>& image, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value |= std::uint32_t(image[at + i]) << (8 * i);
    return value;
}

template <std::size_t N>
void putOptionalWord(std::array<std::uint8_t, N>& image, std::size_t flag,
                     const std::optional<std::uint32_t>& value)
{
    if (!value)
        return;
    image[flag] = 1;
    putWord(image, flag + 4, *value);
}

template <std::size_t N>
std::optional<std::uint32_t> optionalWordAt(const std::array<std::uint8_t, N>& image,
                                            std::size_t flag)
{
    if (!image[flag])
        return std::nullopt;
    return wordAt(image, flag + 4);
}

void putOptionalByte(XcpCanSettings::Image& image, std::size_t flag,
                     const std::optional<std::uint8_t>& value)
{
    if (!value)
        return;
    image[flag] = 1;
    image[flag + 1] = *value;
}

std::optional<std::uint8_t> optionalByteAt(const XcpCanSettings::Image& image, std::size_t flag)
{
    if (!image[flag])
        return std::nullopt;
    return image[flag + 1];
}

// The flag at `flag`, the text in the `width` bytes after it, cut at a UTF-8
// character boundary when it is longer.
void putOptionalText(XcpEthernetSettings::Image& image, std::size_t flag, std::size_t width,
                     const std::optional<std::string>& text)
{
    if (!text)
        return;
    image[flag] = 1;
    std::size_t length = std::min(text->size(), width);
    if (length < text->size())
        while (length > 0 && (static_cast<unsigned char>((*text)[length]) & 0xC0) == 0x80)
            --length;
    std::copy_n(text->begin(), length, image.begin() + std::ptrdiff_t(flag + 1));
}

std::optional<std::string> optionalTextAt(const XcpEthernetSettings::Image& image, std::size_t flag,
                                          std::size_t width)
{
    if (!image[flag])
        return std::nullopt;
    const auto begin = image.begin() + std::ptrdiff_t(flag + 1);
    const auto end = std::find(begin, begin + std::ptrdiff_t(width), std::uint8_t(0));
    return std::string(begin, end);
}

constexpr std::size_t kHostNameFlag = 24;
constexpr std::size_t kAddressFlag = kHostNameFlag + 1 + XcpEthernetSettings::kImageHostNameBytes;
constexpr std::size_t kIpv6Flag = kAddressFlag + 1 + XcpEthernetSettings::kImageAddressBytes;
static_assert(kIpv6Flag + 1 + XcpEthernetSettings::kImageIpv6Bytes ==
              std::tuple_size_v<XcpEthernetSettings::Image>);

} // namespace

XcpCanSettings::Image XcpCanSettings::toImage() const
{
    Image image{};
    putOptionalWord(image, 0, masterId);
    putOptionalWord(image, 8, slaveId);
    putOptionalWord(image, 16, broadcastId);
    putOptionalWord(image, 24, baudRate);
    putOptionalByte(image, 32, samplePoint);
    putOptionalByte(image, 34, btlCycles);
    putOptionalByte(image, 36, sjw);
    image[38] = sampleRate;
    image[39] = syncEdge;
    image[kImageMaxDlcRequired] = maxDlcRequired ? 1 : 0;
    return image;
}

XcpCanSettings XcpCanSettings::fromImage(const Image& image)
{
    XcpCanSettings settings;
    settings.masterId = optionalWordAt(image, 0);
    settings.slaveId = optionalWordAt(image, 8);
    settings.broadcastId = optionalWordAt(image, 16);
    settings.baudRate = optionalWordAt(image, 24);
    settings.samplePoint = optionalByteAt(image, 32);
    settings.btlCycles = optionalByteAt(image, 34);
    settings.sjw = optionalByteAt(image, 36);
    settings.sampleRate = image[38];
    settings.syncEdge = image[39];
    settings.maxDlcRequired = image[kImageMaxDlcRequired] != 0;
    return settings;
}

XcpEthernetSettings::Image XcpEthernetSettings::toImage() const
{
    Image image{};
    image[0] = std::uint8_t(version);
    image[1] = std::uint8_t(version >> 8);
    image[2] = std::uint8_t(port);
    image[3] = std::uint8_t(port >> 8);
    putOptionalWord(image, 4, maxBusLoad);
    putOptionalWord(image, 12, maxBitRate);
    putWord(image, 20, std::uint32_t(packetAlignment));
    putOptionalText(image, kHostNameFlag, kImageHostNameBytes, hostName);
    putOptionalText(image, kAddressFlag, kImageAddressBytes, address);
    putOptionalText(image, kIpv6Flag, kImageIpv6Bytes, ipv6);
    return image;
}

XcpEthernetSettings XcpEthernetSettings::fromImage(const Image& image)
{
    XcpEthernetSettings settings;
    settings.version = std::uint16_t(image[0] | image[1] << 8);
    settings.port = std::uint16_t(image[2] | image[3] << 8);
    settings.maxBusLoad = optionalWordAt(image, 4);
    settings.maxBitRate = optionalWordAt(image, 12);
    settings.packetAlignment = std::int32_t(wordAt(image, 20));
    settings.hostName = optionalTextAt(image, kHostNameFlag, kImageHostNameBytes);
    settings.address = optionalTextAt(image, kAddressFlag, kImageAddressBytes);
    settings.ipv6 = optionalTextAt(image, kIpv6Flag, kImageIpv6Bytes);
    return settings;
}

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
        settings.sampleRate = std::uint8_t(*rate);
    if (const auto edge = readChoice(*block, "SYNC_EDGE", {{"SINGLE", 1}, {"DUAL", 2}}))
        settings.syncEdge = std::uint8_t(*edge);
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
