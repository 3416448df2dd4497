#include "ecu/definition/XcpTransportSettings.h"

#include <algorithm>
#include <tuple>

namespace A2L {
namespace {

// Image fields (see XcpTransportSettings.h).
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
    image[38] = std::uint8_t(sampleRate);
    image[39] = std::uint8_t(syncEdge);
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
    settings.sampleRate = SampleRate(image[38]);
    settings.syncEdge = SyncEdge(image[39]);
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
    settings.packetAlignment = PacketAlignment(wordAt(image, 20));
    settings.hostName = optionalTextAt(image, kHostNameFlag, kImageHostNameBytes);
    settings.address = optionalTextAt(image, kAddressFlag, kImageAddressBytes);
    settings.ipv6 = optionalTextAt(image, kIpv6Flag, kImageIpv6Bytes);
    return settings;
}

} // namespace A2L
