#pragma once
// The co-processor's engine log container: a 46-byte header signed
// "COPRO ELOG 00V00" whose little-endian 16-bit offsets locate the sections
// (0 = absent) that follow it in the same buffer:
//   16 entry count   one byte n
//   18 entry ids     n 16-bit ids, in entry order
//   20 value counts  n bytes, the number of values of each entry
//   22 values        each entry's values as 32-bit words, entry after entry
//   28 word          one 16-bit word
//   30 record list   4-byte records (byte a, byte b, 16-bit c), ended by a
//                    record whose a is 255 (not kept)
//   40 payload       the log's store image, up to the 32-bit end offset at 42
// (24, 26 and 32 to 38 are reserved). Every section must lie inside the
// buffer: a container that does not fit is refused like one with another
// signature, and a payload end at or before the payload's start leaves the
// payload empty.
//
// As the Ethernet ECU log processor's container (CoproEcuLogContainer), the
// co-processor's fields mean:
//   word         the tick period of the logging clock in microseconds
//   record list  the compact schedule in order: a = rate code, c = record
//                id (b is carried, unused)
//   payload      the setup's store bytes as they are (not compressed)
// The entries are carried only.
#include "analysis/logger/EthernetEcuLogContainer.h"

#include <cstdint>
#include <vector>

namespace korr {
class TStream;
}

namespace lumo {

class EthernetEcuLogHeader
{
public:
    static constexpr int kBadContainer = 17;
    static constexpr std::size_t kHeaderSize = 46;

    struct Entry
    {
        std::uint16_t id = 0;
        std::vector<std::uint32_t> values;

        bool operator==(const Entry&) const = default;
    };
    struct Record
    {
        std::uint8_t a = 0;
        std::uint8_t b = 0;
        std::uint16_t c = 0;

        bool operator==(const Record&) const = default;
    };

    // Reads the container from the stream's start: 0, or kBadContainer for
    // another signature or a container that does not fit the stream (the
    // fields are then left empty). Never throws for bad bytes.
    int read(korr::TStream& stream);

    std::vector<Entry> entries;
    std::uint16_t word = 0;
    std::vector<Record> records;
    std::vector<std::uint8_t> payload;
};

// The Ethernet ECU log processor's container over the co-processor's format
// (see above). decompressSetup reads the container from the stream and
// returns its payload; a refused container throws korr::Exception "Invalid
// Ethernet ECU log container (%0)." with the code. The tick period and the
// schedule are those of the container read last (none before).
class CoproEcuLogContainer : public logger::IEthernetEcuLogContainer
{
public:
    std::vector<std::uint8_t> decompressSetup(korr::TStream& compressed) override;
    korr::RationalS64 tickPeriod() const override;
    std::vector<logger::CompactScheduleEntry> scheduleEntries() const override;

    const EthernetEcuLogHeader& header() const { return header_; }

private:
    EthernetEcuLogHeader header_;
};

} // namespace lumo
