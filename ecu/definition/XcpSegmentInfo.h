#pragma once
// vellora::XcpSegmentInfo and vellora::XcpPageInfo: the XCP description of one
// memory segment of an ECU (segment number, page count, address extension,
// compression and encryption methods, checksum type, address mapping and its
// pages), as an A2L file gives it in a MEMORY_SEGMENT's IF_DATA "XCP". The
// XCP master uses them for page switching and checksums.
//
// A definition file keeps a fixed 36-byte image of a segment's description:
// bytes 0 to 4 the five 8-bit fields, 8-11 the checksum type, 12-15 the
// mapping source, 16-19 the mapping destination, 20-23 the mapping length
// (little-endian), the rest zero; the pages have no place in it. Plain value
// types; any thread.
#include <array>
#include <cstdint>
#include <vector>

namespace vellora {

struct XcpPageInfo
{
    std::uint8_t pageNumber = 0;
    // Access codes 0 not allowed, 1 without XCP only, 2 with XCP only, 3 don't
    // care.
    std::uint32_t ecuAccess = 3;
    std::uint32_t xcpReadAccess = 3;
    std::uint32_t xcpWriteAccess = 3;
    std::int32_t initSegment = -1;

    bool operator==(const XcpPageInfo&) const = default;
};

struct XcpSegmentInfo
{
    std::uint8_t segmentNumber = 0;
    std::uint8_t pageCount = 0;
    std::uint8_t addressExtension = 0;
    std::uint8_t compressionMethod = 0;
    std::uint8_t encryptionMethod = 0;
    // The BUILD_CHECKSUM code of the XCP standard (1 XCP_ADD_11 ... 9
    // XCP_CRC_32, 255 user defined); 0 none given.
    std::uint32_t checksumType = 0;
    std::uint32_t mappingSource = 0;
    std::uint32_t mappingDestination = 0;
    std::uint32_t mappingLength = 0;
    std::vector<XcpPageInfo> pages;

    bool operator==(const XcpSegmentInfo&) const = default;

    using Image = std::array<std::uint8_t, 36>;
    // The fixed image of a definition file (pages are not kept).
    Image toImage() const;
    // The fields of an image; no pages.
    static XcpSegmentInfo fromImage(const Image& image);
};

} // namespace vellora
