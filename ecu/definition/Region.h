#pragma once
// vellora::Region: a memory region of the ECU that a definition describes:
// its kind, start address, size and address extension, whether a
// calibration keeps its bytes, its layout, its checksum and the XCP address
// mapping. Kinds 0 to 4, 6 and 7 hold calibration data; 5 and 8 are live
// memory. Main thread only.
#include "core/foundation/archive/ArchiveException.h"
#include "ecu/definition/XcpSegmentInfo.h"
#include "ecu/objects/VdfItem.h"
#include "ecu/values/EndianMode.h"

#include <array>
#include <cstdint>

namespace vellora {

class Region : public VdfItem
{
public:
    Region() = default;
    Region(const korr::String& name, Vdf* vdf) : VdfItem(name, vdf) {}
    Region(const Region&) = default;

    bool accept(korr::Visitor& visitor) override
    {
        return acceptAs<Region, VdfItem>(this, visitor);
    }
    std::unique_ptr<MetaObject> clone() const override { return std::make_unique<Region>(*this); }
    Region* asRegion() override { return this; }
    VdfObjectId objectId() const override { return VdfObjectId::Undefined; }
    const char* className() const override { return "vellora::Region"; }

    std::int32_t kind() const { return kind_; }
    void setKind(std::int32_t kind) { kind_ = kind; }
    bool isPresent() const { return present_; }
    // Whether a calibration keeps the region's bytes.
    void setPresent(bool on) { present_ = on; }
    std::uint32_t start() const { return start_; }
    std::uint32_t size() const { return size_; }
    void setRange(std::uint32_t start, std::uint32_t size)
    {
        start_ = start;
        size_ = size;
    }
    std::uint16_t addressExtension() const { return extension_; }
    void setAddressExtension(std::uint16_t extension) { extension_ = extension; }
    // The second address word of the start (the page; 1 for regions an A2L
    // import builds from its characteristics). Not kept in definition files.
    std::uint32_t page() const { return page_; }
    void setPage(std::uint32_t page) { page_ = page; }

    // The layout code and the trailer length after the data.
    std::int32_t layoutKind() const { return layout_; }
    void setLayoutKind(std::int32_t layout) { layout_ = layout; }
    std::uint32_t tailLength() const { return tail_; }
    void setTailLength(std::uint32_t length) { tail_ = length; }
    // The checksum: its kind, its size in bytes, byte order (Unset: the
    // definition's) and the address where it is stored.
    enum class ChecksumKind : std::int32_t
    {
        None = -1,
        Sum = 0,
        Crc = 1,
        InNextRegion = 2, // included in the next region's
    };
    struct Checksum
    {
        ChecksumKind kind = ChecksumKind::None;
        std::uint32_t size = 0;
        EndianMode byteOrder = EndianMode::Unset;
        std::uint32_t address = 0xFFFFFFFFu;
        bool operator==(const Checksum&) const = default;
    };
    const Checksum& checksum() const { return checksum_; }
    void setChecksum(const Checksum& checksum) { checksum_ = checksum; }
    bool hasChecksum() const { return checksum_.kind >= ChecksumKind::Sum; }
    // The 36-byte XCP address-mapping block (byte 2 the address extension,
    // bytes 12-15 the source address, 16-19 the mapped address, 20-23 the
    // length).
    using XcpMapping = XcpSegmentInfo::Image;
    const XcpMapping& xcpMapping() const { return xcp_; }
    // Sets the block and the segment description it holds (without pages).
    void setXcpMapping(const XcpMapping& block)
    {
        xcp_ = block;
        xcpSegment_ = XcpSegmentInfo::fromImage(block);
    }
    // The segment's XCP description; setting it also sets the block.
    const XcpSegmentInfo& xcpSegment() const { return xcpSegment_; }
    void setXcpSegment(const XcpSegmentInfo& info)
    {
        xcpSegment_ = info;
        xcp_ = info.toImage();
    }

    // Up to V3.34: the name (fixed text of 32 before V3.23), kind, present
    // flag, start, size, extension, layout, trailer length, the checksum,
    // from V3.30 the XCP block, then the VdfItem part. V4.00: the same with
    // the name as a text.
    void serializeRecord(VdfArchive& ar) override;
    void serialize(VdfArchive& ar) override { serializeRecord(ar); }

    // Present and of kind 0 to 4, 6 or 7.
    bool isCalibrationData() const;
    // Kind 5 or 8.
    bool isLiveKind() const { return kind_ == 5 || kind_ == 8; }
    // Size not 0 and start <= address < start + size.
    bool contains(std::uint32_t address) const
    {
        return size_ != 0 && address >= start_ &&
               std::uint64_t(address) < std::uint64_t(start_) + size_;
    }

private:
    std::int32_t kind_ = 0;
    bool present_ = true;
    std::uint32_t start_ = 0;
    std::uint32_t size_ = 0;
    std::uint16_t extension_ = 0;
    std::uint32_t page_ = 0;
    std::int32_t layout_ = 0;
    std::uint32_t tail_ = 0;
    Checksum checksum_;
    XcpMapping xcp_{};
    XcpSegmentInfo xcpSegment_;
};

// The most bytes a calibration keeps for the present regions of one
// definition, for any one region and for all of them together: 256 MiB.
// A calibration holds each present region three times over (data, baseline,
// states). The whole memory of the largest engine units, code included, is
// a few tens of MiB, and their calibration data far less; a definition
// asking for more comes from a damaged or hostile file, and honouring it
// would have every calibration made for it allocate gigabytes.
inline constexpr std::uint64_t kMaxKeptRegionBytes = std::uint64_t(256) << 20;

// A definition whose present regions are beyond kMaxKeptRegionBytes.
class VdfRegionTooLargeException : public korr::ArchiveException
{
public:
    using korr::ArchiveException::ArchiveException;
    VdfRegionTooLargeException(const VdfRegionTooLargeException&) = default;
};

class Vdf;

// Refuses a definition whose present regions (the bytes its calibrations
// keep) are beyond kMaxKeptRegionBytes, one region or their sum: raises
// VdfRegionTooLargeException "Region <name> is too large (<size> bytes; at
// most 268435456)" for the first such region, else "The regions of the
// definition are too large together (<sum> bytes; at most 268435456)".
// Regions that are not present cost a calibration nothing and pass.
void checkRegionSizes(const Vdf& definition);

} // namespace vellora
