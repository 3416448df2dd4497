#include "ecu/calibration/RegionChecksumSequence.h"

#include "core/foundation/base/Crc16.h"
#include "core/foundation/base/Exception.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/ICalibration.h"

#include <algorithm>
#include <vector>

namespace vellora {

namespace region_checksum_detail {

std::uint64_t lowBitsMask(std::uint32_t size)
{
    const std::uint32_t bits = size == 0 ? 8 : 8 * size;
    return bits >= 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << bits) - 1;
}

} // namespace region_checksum_detail

RegionChecksumSequence::RegionChecksumSequence(const Vdf& definition, std::int64_t regionIndex)
    : definition_(definition), last_(regionIndex)
{
    const Region* last = definition.regionAt(regionIndex);
    if (regionIndex < 0 || regionIndex >= definition.regionCount() || !last)
        throw korr::Exception("RegionChecksumSequence: Invalid region index");
    if (!last->hasChecksum())
        throw korr::Exception("RegionChecksumSequence: Region does not have a checksum");
    const Region::Checksum& checksum = last->checksum();
    if (checksum.kind != Region::ChecksumKind::Sum && checksum.kind != Region::ChecksumKind::Crc)
        throw korr::Exception("RegionChecksumSequence: Checksum type not handled");
    kind_ = checksum.kind;
    size_ = checksum.size;
    byteOrder_ =
        checksum.byteOrder != EndianMode::Unset ? checksum.byteOrder : definition.endianMode();
    value_ = kind_ == Region::ChecksumKind::Crc ? 0xFFFF : 0;

    first_ = last_;
    while (first_ > 0) {
        const Region* previous = definition.regionAt(first_ - 1);
        if (!previous || previous->checksum().kind != Region::ChecksumKind::InNextRegion)
            break;
        --first_;
    }
    current_ = first_ - 1;
}

bool RegionChecksumSequence::next()
{
    if (current_ >= last_)
        return false;
    ++current_;
    return true;
}

const Region* RegionChecksumSequence::region() const
{
    return current_ < first_ ? nullptr : definition_.regionAt(current_);
}

bool RegionChecksumSequence::update(const std::uint8_t* bytes, std::size_t length)
{
    return kind_ == Region::ChecksumKind::Sum ? updateSum(bytes, length) : updateCrc(bytes, length);
}

bool RegionChecksumSequence::updateSum(const std::uint8_t* bytes, std::size_t length)
{
    using namespace region_checksum_detail;
    std::uint64_t sum = 0;
    switch (size_) {
    case 0:
    case 1: {
        std::uint8_t byteSum = 0;
        for (std::size_t i = 0; i < length; ++i)
            byteSum = std::uint8_t(byteSum + bytes[i]);
        sum = byteSum;
        break;
    }
    case 2:
    case 4: {
        // 16-bit words either way; a 4-byte checksum only keeps the carries.
        std::uint32_t wordSum = 0;
        const bool msbFirst = byteOrder_ == EndianMode::BigEndian;
        for (std::size_t i = 0; i + 1 < length; i += 2) {
            const std::uint32_t word = msbFirst ? (std::uint32_t(bytes[i]) << 8) | bytes[i + 1]
                                                : (std::uint32_t(bytes[i + 1]) << 8) | bytes[i];
            wordSum += word;
        }
        sum = size_ == 2 ? (wordSum & 0xFFFFu) : wordSum;
        break;
    }
    default:
        // A sum of another width cannot be computed: storing a value of the
        // wrong width into the checksum field would corrupt the image.
        return false;
    }
    value_ = (value_ + sum) & lowBitsMask(size_);
    return true;
}

bool RegionChecksumSequence::updateCrc(const std::uint8_t* bytes, std::size_t length)
{
    if (size_ != 2)
        return false;
    value_ = korr::crc16CcittFalse(bytes, length, std::uint16_t(value_));
    return true;
}

bool computeRegionChecksum(const ICalibration& calibration, std::int64_t regionIndex,
                           std::int64_t& value)
{
    value = -1;
    const Vdf* definition = calibration.vdf();
    if (!definition)
        return false;
    try {
        RegionChecksumSequence sequence(*definition, regionIndex);
        std::vector<std::uint8_t> bytes;
        while (sequence.next()) {
            const Region* region = sequence.region();
            const std::uint32_t checksumSize = region->checksum().size;
            const std::uint32_t length =
                checksumSize < region->size() ? region->size() - checksumSize : 0;
            if (calibration.regionBlockSize(int(sequence.index())) < length)
                return false;
            bytes.resize(length);
            if (length != 0 &&
                !calibration.readBytes({region->start(), length, region->addressExtension()},
                                       bytes.data()))
                return false;
            if (!sequence.update(bytes.data(), length))
                return false;
        }
        value = std::int64_t(sequence.value());
        return true;
    } catch (const korr::Exception&) {
        return false;
    }
}

std::optional<RegionChecksumField> regionChecksumField(const Vdf& definition,
                                                       std::int64_t regionIndex)
{
    const Region* region = definition.regionAt(regionIndex);
    if (!region || !region->hasChecksum())
        return std::nullopt;
    const Region::Checksum& checksum = region->checksum();
    const std::uint32_t size = std::min<std::uint32_t>(checksum.size == 0 ? 1 : checksum.size, 4);
    // Without an address of its own the field is the region's last bytes.
    std::uint32_t address = checksum.address;
    if (address == EcuDataRef::kNoAddress) {
        if (region->size() < size)
            return std::nullopt;
        address = region->start() + region->size() - size;
    }
    const EndianMode order =
        checksum.byteOrder != EndianMode::Unset ? checksum.byteOrder : definition.endianMode();
    return RegionChecksumField{{address, size, region->addressExtension()},
                               order == EndianMode::BigEndian};
}

} // namespace vellora
