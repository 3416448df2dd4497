#pragma once
// vellora::RegionChecksumSequence: the checksum of a definition region over
// the calibration bytes of a run of regions. A region's checksum lives in its
// last bytes; the regions just before it whose checksum kind is 2 ("included
// in the next region's") hand their bytes on to it, so one checksum covers the
// whole run, lowest region first.
//
// Kinds: 0 a sum (by checksum size: 0 or 1 the 8-bit byte sum, 2 the 16-bit
// sum of 16-bit words, 4 the 32-bit sum of the same 16-bit words), 1 a CRC-16
// (polynomial 0x1021, MSB first, from 0xFFFF, no final XOR; checksum size 2
// only). Words are read most significant byte first when the byte order of
// the checksum's region (its own, else the definition's) is BigEndian.
//
// computeRegionChecksum drives a sequence over a calibration's blocks; it
// answers false (value -1) for an index outside the regions, a region without
// a computable checksum, or a block too short for its region. Main thread
// only, like the calibration.
#include "ecu/definition/Region.h"
#include "ecu/memory/EcuDataRef.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace vellora {

class ICalibration;
class Vdf;

class RegionChecksumSequence
{
public:
    // Positions before the first region of the run that ends at
    // `regionIndex`. Raises korr::Exception "RegionChecksumSequence: Invalid
    // region index", "RegionChecksumSequence: Region does not have a
    // checksum" or "RegionChecksumSequence: Checksum type not handled" (a
    // kind other than Sum and Crc).
    RegionChecksumSequence(const Vdf& definition, std::int64_t regionIndex);

    // Moves to the next region of the run; false after the last one.
    bool next();
    // The current region (null before the first next()) and its index.
    const Region* region() const;
    std::int64_t index() const { return current_; }
    // Folds one region's bytes into the running value; false when the
    // checksum's kind and size cannot be computed (then nothing is folded).
    bool update(const std::uint8_t* bytes, std::size_t length);
    // The running value.
    std::uint64_t value() const { return value_; }

    Region::ChecksumKind kind() const { return kind_; }
    std::uint32_t size() const { return size_; }
    EndianMode byteOrder() const { return byteOrder_; }
    std::int64_t firstIndex() const { return first_; }
    std::int64_t lastIndex() const { return last_; }

private:
    bool updateSum(const std::uint8_t* bytes, std::size_t length);
    bool updateCrc(const std::uint8_t* bytes, std::size_t length);

    const Vdf& definition_;
    std::int64_t last_ = 0;
    std::int64_t first_ = 0;
    std::int64_t current_ = 0; // first_ - 1 before the first next()
    Region::ChecksumKind kind_ = Region::ChecksumKind::Sum;
    std::uint32_t size_ = 0;
    EndianMode byteOrder_ = EndianMode::Unset;
    std::uint64_t value_ = 0;
};

// The checksum of region `regionIndex` over the calibration's region blocks:
// each region of the run contributes its bytes up to its own checksum field.
// False, with `value` -1, when it cannot be computed.
bool computeRegionChecksum(const ICalibration& calibration, std::int64_t regionIndex,
                           std::int64_t& value);

// Where a region's checksum is stored: its own address, else the region's
// last bytes; 1 to 4 bytes (a size of 0 counts as 1), most significant first
// when the checksum's byte order (its own, else the definition's) is
// BigEndian. None for a region without a checksum or too small to hold one.
struct RegionChecksumField
{
    EcuDataRef ref;
    bool msbFirst = false;
};
std::optional<RegionChecksumField> regionChecksumField(const Vdf& definition,
                                                       std::int64_t regionIndex);

} // namespace vellora
