#pragma once
// vellora::XcpSegmentInfo and vellora::XcpPageInfo: the XCP description of one
// memory segment of an ECU (segment number, page count, address extension,
// compression and encryption methods, checksum type, address mapping and its
// pages), as an A2L file gives it in a MEMORY_SEGMENT's IF_DATA "XCP". The
// XCP master uses them for page switching and checksums.
//
// A definition file keeps a fixed 36-byte image of a segment's description:
// bytes 0 to 4 the five 8-bit fields, 8-11 the checksum type (its number,
// kept as read), 12-15 the mapping source, 16-19 the mapping destination,
// 20-23 the mapping length (little-endian), the rest zero; the pages have no place in it. Plain
// value types; any thread.
#include <array>
#include <cstdint>
#include <vector>

namespace vellora {

// Who may access a page: the ECU (ECU_ACCESS_...), or the XCP master reading
// or writing (XCP_READ_ACCESS_..., XCP_WRITE_ACCESS_...).
enum class XcpPageAccess : std::uint32_t
{
    NotAllowed = 0,
    WithoutXcpOnly = 1,
    WithXcpOnly = 2,
    DontCare = 3,
};

// The BUILD_CHECKSUM types of the XCP standard (XCP_ADD_11 ... XCP_CRC_32,
// XCP_USER_DEFINED); None when the segment gives none.
enum class XcpChecksumType : std::uint32_t
{
    None = 0,
    Add11 = 1,
    Add12 = 2,
    Add14 = 3,
    Add22 = 4,
    Add24 = 5,
    Add44 = 6,
    Crc16 = 7,
    Crc16Ccitt = 8,
    Crc32 = 9,
    UserDefined = 255,
};

struct XcpPageInfo
{
    std::uint8_t pageNumber = 0;
    XcpPageAccess ecuAccess = XcpPageAccess::DontCare;
    XcpPageAccess xcpReadAccess = XcpPageAccess::DontCare;
    XcpPageAccess xcpWriteAccess = XcpPageAccess::DontCare;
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
    XcpChecksumType checksumType = XcpChecksumType::None;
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
