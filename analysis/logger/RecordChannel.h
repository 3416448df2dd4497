#pragma once
// lumo::logger::RecordChannel: the raw samples of one record id of a
// logger's data, in arrival order at the record's fixed rate, with what the
// logger setup says of the record (name, byte mask, rate, source item).
// lumo::logger::RecordMultiplexer splits each sample of a record into
// sub-channels, by byte mask alone or by a multiplex field whose value
// selects the sub-channel the sample belongs to.
//
// The decoders hand a channel its bytes with offerBytes, as many as the
// unfinished sample still needs: a sample may begin on one page and end on
// the next. Status records and multiplexers store whole samples with
// setSample; repeatSample stores the current value again (sample and hold).
// rollback undoes the most recent sample.
//
// Completing a sample: with the reverse flag set and a byte mask of 0 its
// bytes are reversed (logger words are stored the other way round); each
// multiplexer splits it; it is appended to the samples, which stay in memory
// up to 0xFFFFF bytes and then move to a temporary file with the prefix
// "Channel" (vellora::DiskBufferedChannel); it stays the channel's current
// value.
//
// One thread, the processing thread; nothing is locked.
#include "analysis/logs/LogRate.h"
#include "core/foundation/base/String.h"
#include "core/foundation/values/Uuid.h"
#include "ecu/logfiles/DiskBufferedChannel.h"
#include "platform/zephrin5/Zephrin5Item.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace lumo::logger {

class DataReader;
class RecordChannel;

// Byte positions a multiplexer spreads a sample over; a byte mask names
// positions 0-7 in its low 8 bits.
inline constexpr unsigned kBytePositions = 8;

class RecordMultiplexer
{
public:
    // `startBit` and `lowByteFirst` as the setup gives them; `width` 0 means
    // no multiplex field (every sample goes to the sub-channel of value 0).
    RecordMultiplexer(std::uint8_t recordMask, std::uint8_t startBit, std::uint8_t width,
                      bool lowByteFirst);
    ~RecordMultiplexer();
    RecordMultiplexer(const RecordMultiplexer&) = delete;
    RecordMultiplexer& operator=(const RecordMultiplexer&) = delete;

    // The right shift of the multiplex field: the start bit when the low
    // byte comes first; otherwise the bit the start bit names in big-endian
    // byte order, 8 * (7 - b / 8) + b % 8. A start bit of 64 or more gives
    // 64 (the field then reads 0).
    static unsigned shiftFor(std::uint8_t startBit, bool lowByteFirst);

    // The sample's bytes spread over the eight positions: each position
    // whose bit is set in the record mask takes the next byte, the others
    // (and those beyond the sample) hold 0.
    std::array<std::uint8_t, kBytePositions> spread(const std::uint8_t* sample,
                                                    std::size_t length) const;
    // The multiplex value of a sample: the positions read as a 64-bit number
    // (position 0 least significant when the low byte comes first, most
    // significant otherwise), shifted right and cut to `width` bits (every
    // bit for a width of 64 or more).
    std::uint64_t multiplexValue(const std::uint8_t* sample, std::size_t length) const;

    // Hands the sample to the sub-channel its value selects; every other
    // sub-channel repeats its value.
    void split(const std::uint8_t* sample, std::size_t length);
    void rollback();

    bool isFor(std::uint8_t startBit, std::uint8_t width, bool lowByteFirst) const
    {
        return startBit == setupStartBit_ && width == width_ && lowByteFirst == lowByteFirst_;
    }
    std::uint8_t recordMask() const { return recordMask_; }
    std::uint8_t setupStartBit() const { return setupStartBit_; }
    unsigned shift() const { return shift_; }
    std::uint8_t width() const { return width_; }
    bool lowByteFirst() const { return lowByteFirst_; }

    // The sub-channels by multiplex value, in ascending order.
    const std::map<std::uint32_t, std::unique_ptr<RecordChannel>>& subChannels() const
    {
        return subChannels_;
    }
    RecordChannel* subChannel(std::uint32_t value) const;
    // The sub-channel of the value (of value 0 without a multiplex field),
    // made when missing with `mask`, as many bytes per sample as the mask
    // has bits, and the parent's record id and rate. A mask without bits
    // throws korr::InternalException.
    RecordChannel& subChannelOrAdd(std::uint32_t value, std::uint8_t mask,
                                   const RecordChannel& parent);

private:
    void deliver(RecordChannel& channel, const std::uint8_t* sample, std::size_t length,
                 const std::array<std::uint8_t, kBytePositions>& positions) const;

    std::uint8_t recordMask_;
    std::uint8_t setupStartBit_;
    unsigned shift_;
    std::uint8_t width_;
    bool lowByteFirst_;
    std::map<std::uint32_t, std::unique_ptr<RecordChannel>> subChannels_;
};

class RecordChannel
{
public:
    static constexpr std::size_t kMaxSampleLength = 32;
    // The prefix of spill file names.
    static constexpr const char* kSpillFilePrefix = "Channel";

    // A channel of the record id: recordDataLength bytes per sample, the
    // data-record flag from the type, reverse flag set, byte mask 0.
    explicit RecordChannel(std::uint16_t recordId);
    // A channel of `sampleLength` bytes (1 to 32; anything else throws
    // korr::InternalException), for sub-channels.
    RecordChannel(std::uint16_t recordId, std::size_t sampleLength);
    ~RecordChannel();
    RecordChannel(const RecordChannel&) = delete;
    RecordChannel& operator=(const RecordChannel&) = delete;

    // Takes from the reader as many bytes as the unfinished sample needs, or
    // all that remain; true when that completed a sample.
    bool offerBytes(DataReader& reader);
    // `count` whole samples at once, the first at `first` and each further
    // one `stride` bytes on: what as many offerBytes of whole samples give,
    // for a channel without a partial sample and without multiplexers (the
    // decoders' whole frames); false, taking nothing, for any other channel.
    bool takeSamples(const std::uint8_t* first, std::size_t stride, std::size_t count);
    // Replaces the current value by `length` bytes (cut or filled with 0 to
    // the sample length) and stores it as a sample.
    void setSample(const std::uint8_t* bytes, std::size_t length);
    // Stores the current value again; the sub-channels of its multiplexers
    // repeat theirs, so they keep the record's rate.
    void repeatSample();
    // A pending partial sample is dropped alone. Otherwise the last sample
    // goes (from memory or the spill file), the sub-channels of every
    // multiplexer roll back, and the current value becomes the sample now
    // last (read back from the file when it is there; zeros when none is
    // left). Nothing happens without samples.
    void rollback();
    // Writes what memory holds to the spill file, when there is one, and
    // closes it for reading back.
    void finish();
    // Finishes the channel and its multiplexers' sub-channels and stores the
    // samples as the item's data block (1063, its length in 1066): from the
    // spill file by its name and byte count when there is one, else from
    // memory. The library's status (ZP5_OK on success).
    int writeTo(const Zephrin5::Item& item);

    // ---- Samples ----
    std::size_t sampleLength() const { return sampleLength_; }
    // Changes the bytes per sample (1 to 32, else korr::InternalException),
    // for a channel that holds no sample yet.
    void setSampleLength(std::size_t length);
    // The last complete sample (zeros before the first).
    const std::uint8_t* value() const { return value_.data(); }
    std::size_t fillCount() const { return fill_; }
    std::uint64_t sampleCount() const { return samples_.recordCount(); }
    const vellora::DiskBufferedChannel& samples() const { return samples_; }
    vellora::DiskBufferedChannel& samples() { return samples_; }

    // ---- Multiplexers ----
    const std::vector<std::unique_ptr<RecordMultiplexer>>& multiplexers() const
    {
        return multiplexers_;
    }
    // The multiplexer made for the setup's start bit, width and byte order,
    // added (record mask = the channel's byte mask) when missing. The byte
    // mask names none of the positions beyond the eighth: the source lookup
    // refuses such a setup before it asks for a multiplexer.
    RecordMultiplexer& multiplexerFor(std::uint8_t startBit, std::uint8_t width, bool lowByteFirst);

    // ---- What the setup says ----
    const korr::String& name() const { return name_; }
    void setName(const korr::String& name) { name_ = name; }
    std::uint16_t recordId() const { return recordId_; }
    std::uint8_t type() const { return std::uint8_t(recordId_ >> 8); }
    std::uint32_t byteMask() const { return byteMask_; }
    void setByteMask(std::uint32_t mask) { byteMask_ = mask; }
    std::uint8_t byteLength() const { return byteLength_; }
    void setByteLength(std::uint8_t length) { byteLength_ = length; }
    std::uint32_t byteOffset() const { return byteOffset_; }
    void setByteOffset(std::uint32_t offset) { byteOffset_ = offset; }
    const LogRate& rate() const { return rate_; }
    void setRate(const LogRate& rate) { rate_ = rate; }
    // Written with the channel's data; always 0.
    std::uint64_t vid13522Value() const { return vid13522Value_; }
    bool reverse() const { return reverse_; }
    void setReverse(bool on) { reverse_ = on; }
    bool isDataRecord() const { return dataRecord_; }
    bool isCollected() const { return collected_; }
    void setCollected(bool on) { collected_ = on; }

    // How the source item is found (set by the classification).
    bool searchAll() const { return searchAll_; }
    bool eightBitId() const { return eightBitId_; }
    // 0: no lookup.
    std::uint16_t sourceTid() const { return sourceTid_; }
    void setLookup(std::uint16_t sourceTid, bool searchAll, bool eightBitId)
    {
        sourceTid_ = sourceTid;
        searchAll_ = searchAll;
        eightBitId_ = eightBitId;
    }

    // The (tid, item) pairs from the store root down to the source item.
    struct PathStep
    {
        std::uint16_t tid = 0;
        Zephrin5::Item item;
    };
    const std::vector<PathStep>& sourceItemPath() const { return sourceItemPath_; }
    void setSourceItemPath(std::vector<PathStep> path) { sourceItemPath_ = std::move(path); }
    // Store bookmarks of the source item and of a second item (-1: none),
    // used when the channel is written.
    std::int32_t sourceBookmark() const { return sourceBookmark_; }
    std::int32_t secondBookmark() const { return secondBookmark_; }
    void setBookmarks(std::int32_t source, std::int32_t second)
    {
        sourceBookmark_ = source;
        secondBookmark_ = second;
    }
    const korr::Uuid& identifier() const { return identifier_; }

private:
    void completeSample();

    korr::String name_;
    std::uint16_t recordId_;
    std::size_t sampleLength_;
    std::uint32_t byteMask_ = 0;
    std::uint8_t byteLength_ = 0;
    std::uint32_t byteOffset_ = 0;
    LogRate rate_;
    std::uint64_t vid13522Value_ = 0;
    bool reverse_ = true;
    bool dataRecord_;
    bool collected_ = false;
    bool searchAll_ = false;
    bool eightBitId_ = false;
    std::uint16_t sourceTid_ = 0;
    // The last complete sample, and the one being filled.
    std::array<std::uint8_t, kMaxSampleLength> value_{};
    std::array<std::uint8_t, kMaxSampleLength> pending_{};
    std::size_t fill_ = 0;
    vellora::DiskBufferedChannel samples_;
    std::vector<PathStep> sourceItemPath_;
    std::int32_t sourceBookmark_ = -1;
    std::int32_t secondBookmark_ = -1;
    korr::Uuid identifier_;
    std::vector<std::unique_ptr<RecordMultiplexer>> multiplexers_;
    // The samples takeSamples gathers, kept for the next call.
    std::vector<std::uint8_t> gathered_;
};

// The channels of a processor by record id, in ascending order.
using RecordChannelMap = std::map<std::uint16_t, std::unique_ptr<RecordChannel>>;

} // namespace lumo::logger
