#include "ecu/definition/XcpSegmentInfo.h"

namespace vellora {
namespace {

void putSegmentWord(XcpSegmentInfo::Image& image, std::size_t at, std::uint32_t value)
{
    for (std::size_t i = 0; i < 4; ++i)
        image[at + i] = std::uint8_t(value >> (8 * i));
}

std::uint32_t segmentWord(const XcpSegmentInfo::Image& image, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value |= std::uint32_t(image[at + i]) << (8 * i);
    return value;
}

} // namespace

XcpSegmentInfo::Image XcpSegmentInfo::toImage() const
{
    Image image{};
    image[0] = segmentNumber;
    image[1] = pageCount;
    image[2] = addressExtension;
    image[3] = compressionMethod;
    image[4] = encryptionMethod;
    putSegmentWord(image, 8, std::uint32_t(checksumType));
    putSegmentWord(image, 12, mappingSource);
    putSegmentWord(image, 16, mappingDestination);
    putSegmentWord(image, 20, mappingLength);
    return image;
}

XcpSegmentInfo XcpSegmentInfo::fromImage(const Image& image)
{
    XcpSegmentInfo info;
    info.segmentNumber = image[0];
    info.pageCount = image[1];
    info.addressExtension = image[2];
    info.compressionMethod = image[3];
    info.encryptionMethod = image[4];
    info.checksumType = XcpChecksumType(segmentWord(image, 8));
    info.mappingSource = segmentWord(image, 12);
    info.mappingDestination = segmentWord(image, 16);
    info.mappingLength = segmentWord(image, 20);
    return info;
}

} // namespace vellora
