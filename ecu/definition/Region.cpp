/*
 * Reads and writes a region's record through one member function for both directions, and checks a
 * definition's present regions against the size limit. The check throws on the first breach and
 * alters no region.
 */
#include "ecu/definition/Region.h"

#include "ecu/definition/Vdf.h"
#include "ecu/objects/VdfArchive.h"

namespace vellora {

bool Region::isCalibrationData() const
{
    return present_ && ((kind_ >= 0 && kind_ <= 4) || kind_ == 6 || kind_ == 7);
}

void Region::serializeRecord(VdfArchive& ar)
{
    if (ar.version() >= vdfversion::kCurrent)
        ar.text(name_);
    else
        ar.fixedText(name_, 32);
    ar.int32(kind_);
    ar.flag(present_);
    ar.uint32(start_);
    ar.uint32(size_);
    ar.uint16(extension_);
    ar.int32(layout_);
    ar.uint32(tail_);
    // The archive takes a plain integer, so each enum goes through a local and back; when writing,
    // the assignment restores the same value.
    auto checksumKind = std::int32_t(checksum_.kind);
    ar.int32(checksumKind);
    checksum_.kind = ChecksumKind(checksumKind);
    ar.uint32(checksum_.size);
    auto checksumOrder = std::int32_t(checksum_.byteOrder);
    ar.int32(checksumOrder);
    checksum_.byteOrder = EndianMode(checksumOrder);
    ar.uint32(checksum_.address);
    // Records of V3.29 and before hold no XCP block, so loading one leaves both XCP members as
    // they were.
    if (ar.version() > vdfversion::v3(29)) {
        ar.bytes(xcp_.data(), xcp_.size());
        if (ar.loading())
            xcpSegment_ = XcpSegmentInfo::fromImage(xcp_);
    }
    serializeVdfItemPart(ar);
    if (ar.loading())
        nameLoaded();
}

void checkRegionSizes(const Vdf& definition)
{
    const std::uint64_t bound = kMaxKeptRegionBytes;
    // Sums in 64 bits: sixteen regions of 256 MiB already make 2^32, which 32 bits would hold as
    // 0.
    std::uint64_t total = 0;
    for (int i = 0; i < definition.regionCount(); ++i) {
        const Region* region = definition.regionAt(i);
        if (!region || !region->isPresent())
            continue;
        // A size of exactly 268435456 passes.
        if (region->size() > kMaxKeptRegionBytes)
            throw VdfRegionTooLargeException(
                korr::String(korr::translate("Region %0 is too large (%1 bytes; at most %2)"))
                    .arg(region->name())
                    .arg(region->size())
                    .arg(bound));
        total += region->size();
    }
    if (total > kMaxKeptRegionBytes)
        throw VdfRegionTooLargeException(
            korr::String(
                korr::translate("The regions of the definition are too large together (%0 bytes; "
                                "at most %1)"))
                .arg(total)
                .arg(bound));
}

} // namespace vellora
