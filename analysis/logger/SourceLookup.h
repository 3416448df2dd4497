#pragma once
// lumo::logger::SourceLookup: finds, for every record channel of a
// processor, the item of the logger setup that describes its source, and
// reads the channel's name, rate, byte mask and multiplexing from it.
//
// Classification says where to look: the source item's type id, whether all
// logger items (type id 9) of the store root are searched or only the
// processor's own (the root's child of the logger type), and whether the id
// is matched as 16 bits (value 1029) or as the low byte of the record id
// (value 6006). Most processors look every channel up as a TID_SOURCE (100)
// of their own logger item by its 16-bit id; the display loggers classify by
// record type:
//   0x10-0x2F  100, all logger items, 8-bit     1     161, own, 16-bit
//   2          205, own, 16-bit                 3     100, all, 8-bit
//   5          100, all, 16-bit                 8, 9  235, own, 16-bit
//   0x30-0x3F  239 (TID_UBLOX_GPS_SOURCE), own, 16-bit; any other: no lookup.
//
// Errors of the setup raise korr::Exception and end its processing:
//   "Invalid VID_BYTE_LENGTH for TID_UBLOX_GPS_SOURCE "%0""
//   "Invalid VID_BYTE_MASK (0) for TID_SOURCE "%0""
//   "Invalid VID_BYTE_MASK for TID_MULTIPLEX "%0""
// and, for a byte mask that names positions beyond the eight of a sample,
//   "Invalid VID_BYTE_MASK (0x%1) for TID_SOURCE "%0": more than 8 byte positions"
//   "Invalid VID_BYTE_MASK (0x%1) for TID_MULTIPLEX "%0": more than 8 byte positions"
// A channel with no matching item keeps its defaults.
//
// The processors of the logger images derive from it or hold one; the
// operations are virtual so that a processor can change one step. One
// thread, like the store session.
#include "analysis/logger/RecordChannel.h"
#include "analysis/logs/StfFormat.h"
#include "core/foundation/values/Rational.h"
#include "platform/zephrin5/Zephrin5Item.h"

#include <cstdint>
#include <vector>

namespace lumo::logger {

// The item kinds and values beyond those of the STF tree (StfFormat.h,
// StfChannels.h), which names TID_SOURCE, TID_MULTIPLEX, VID_BYTE_MASK,
// VID_BYTE_LENGTH and the others used here.
inline constexpr std::uint16_t TID_UBLOX_GPS_SOURCE = stf::TID_DISPLAY_SOURCE_4; // 239
inline constexpr std::uint16_t VID_SOURCE_ID_8 = 6006;                           // u8
inline constexpr std::uint16_t VID_MUX_START_BIT = 6077;                         // u8
inline constexpr std::uint16_t VID_MUX_WIDTH = 6078;                             // u8
inline constexpr std::uint16_t VID_MUX_VALUE = 10034;                            // u32
inline constexpr std::uint16_t VID_MUX_VALUE_2 = 10039; // u32, preferred when present

class SourceLookup
{
public:
    enum class Classification
    {
        Standard,
        DisplayLogger,
    };

    // `root` the store root, `loggerType` the type id of the processor's own
    // logger item, `tickPeriod` the time unit of the items' rates.
    SourceLookup(Zephrin5::Item root, std::uint16_t loggerType, korr::RationalU64 tickPeriod,
                 Classification classification = Classification::Standard);
    virtual ~SourceLookup() = default;

    // The lookup settings of the channel.
    virtual void classify(RecordChannel& channel) const;
    // Finds the channel's source item and reads it; false when none matches
    // (the channel keeps its defaults) or the channel has no lookup.
    bool lookUp(RecordChannel& channel) const;
    // Reads the matched source item into the channel, its TID_MULTIPLEX
    // children included.
    virtual void readSourceItem(const Zephrin5::Item& logger, const Zephrin5::Item& item,
                                RecordChannel& channel) const;
    virtual bool matchesId(const Zephrin5::Item& item, const RecordChannel& channel) const;
    // Types 8 and 9: value 1125 (default 255) is 0 for type 8, 1 for type 9.
    virtual bool matchesType(const Zephrin5::Item& item, const RecordChannel& channel) const;
    // GPS types: the item has a byte length. Others: with a byte mask the
    // channel is a data record or of type 6, without one it is no data
    // record.
    virtual bool matchesMask(const Zephrin5::Item& item, const RecordChannel& channel) const;

    // Adds a TID_MULTIPLEX item to the channel: the multiplexer of its start
    // bit, width and byte order, and the sub-channel of its multiplex value
    // with its name and byte mask. An item without a byte mask (or with 0)
    // gets the channel's, written into the item.
    void addMultiplexItem(const Zephrin5::Item& item, RecordChannel& channel) const;

    // The output list: the channels in ascending record id, each one not yet
    // collected marked, classified and looked up, and put after the
    // sub-channels of its multiplexers (in value order within each).
    std::vector<RecordChannel*> collectChannels(RecordChannelMap& channels) const;

    // The (tid, item) pairs from the root down to the item (stf::itemLineage).
    static std::vector<RecordChannel::PathStep> pathTo(const Zephrin5::Item& item);

    const Zephrin5::Item& root() const { return root_; }
    std::uint16_t loggerType() const { return loggerType_; }

private:
    bool loggerItemQualifies(const Zephrin5::Item& logger, const RecordChannel& channel) const;

    Zephrin5::Item root_;
    std::uint16_t loggerType_;
    korr::RationalU64 tickPeriod_;
    Classification classification_;
};

} // namespace lumo::logger
