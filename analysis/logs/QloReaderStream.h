#pragma once
// Reading one channel of a PC log: positioning by tick, time or byte, and
// walking its samples across block boundaries into caller arrays of any
// element width from 1 to 8 bytes, optionally with each sample's time in
// microseconds.
//
// A stream is a TQloReaderStream<OffsetTraits<N>, ValueTraits<M>> for offset
// width N (0, 1, 2, 3, 4, 8) and value type code M (the twelve codes of
// QloValueType): 72 classes. Members whose codes have the same data size
// behave alike (value bytes are copied, never converted) and share their code
// paths; the code only tells the value type from the stream object.
//
// Ticks and positions from the file are checked: a tick whose time or byte
// position does not fit in 64 bits saturates instead of wrapping, so a huge
// tick cannot land on a valid position.
#include "analysis/logs/QloChannelHeader.h"
#include "analysis/logs/QloEntryReader.h"
#include "core/foundation/values/Rational.h"
#include "core/foundation/values/TypedNumber.h"

#include <cstdint>
#include <memory>
#include <string>

namespace korr {
class CompoundFile;
class CompoundFileReader;
} // namespace korr

namespace lumo {

class QloReaderStream
{
public:
    QloReaderStream(const QloReaderStream&) = delete;
    QloReaderStream& operator=(const QloReaderStream&) = delete;
    // Closes the data entry.
    virtual ~QloReaderStream();

    // Puts the cursor on the sample at `tick`, or the last one before it
    // within the block found for it (the first sample when the block starts
    // later). Fixed rate: block start + (tick - block tick) × data size, or the
    // block start when that lies beyond the data entry.
    virtual void seekTick(std::uint64_t tick) = 0;
    // Reads the next sample's time (streams with offsets); false when none
    // is left.
    virtual bool nextSampleTime(std::uint64_t& microseconds) = 0;
    // The tick of the last sample (fixed rate: the sample count); 0 without
    // records. The cursor stays where it is.
    virtual std::uint64_t lastTick() = 0;
    // Up to `count` samples from the cursor into elements of K bytes (the
    // sample's bytes little-endian, zero-extended or cut to the low K bytes),
    // with their times in microseconds when `times` is given; the number
    // read.
    virtual std::uint32_t readSamples8(void* values, std::uint64_t* times, std::uint32_t count) = 0;
    virtual std::uint32_t readSamples7(void* values, std::uint64_t* times, std::uint32_t count) = 0;
    virtual std::uint32_t readSamples6(void* values, std::uint64_t* times, std::uint32_t count) = 0;
    virtual std::uint32_t readSamples5(void* values, std::uint64_t* times, std::uint32_t count) = 0;
    virtual std::uint32_t readSamples4(void* values, std::uint64_t* times, std::uint32_t count) = 0;
    virtual std::uint32_t readSamples3(void* values, std::uint64_t* times, std::uint32_t count) = 0;
    virtual std::uint32_t readSamples2(void* values, std::uint64_t* times, std::uint32_t count) = 0;
    virtual std::uint32_t readSamples1(void* values, std::uint64_t* times, std::uint32_t count) = 0;
    // readSamplesK for K = `width` (1 to 8; any other reads nothing) with
    // each time in microseconds times `factor`, scaled as it is written and,
    // for a factor above 1, clamped to the largest signed 64-bit number (0 or
    // 1 give the microseconds as readSamplesK does).
    virtual std::uint32_t readSamplesScaled(unsigned width, void* values, std::int64_t* times,
                                            std::uint32_t count, std::uint64_t factor) = 0;

    // Opens the named entry of `file` as the samples (closing any open
    // one); false when there is none. The cursor restarts at 0 with no
    // block, and the sample count becomes the entry's length / record size.
    bool openDataEntry(korr::CompoundFile& file, const std::string& name);
    void closeDataEntry();

    // Moves the cursor to a byte position of the data entry; false, leaving
    // the cursor, when no block holds it.
    bool seekByte(std::uint64_t position);
    // seekTick at the tick of a time in microseconds.
    void seekTime(std::uint64_t microseconds);
    // The position of the data entry that the first endTick() reads at (the
    // start of the entry reader's page that holds the last sample's
    // offset); false when it reads nothing there (fixed rate, no records,
    // no whole record, no data entry, or the tick known already).
    bool endTickReadPosition(std::uint64_t& position) const;
    korr::CompoundFileReader* dataEntry() const { return dataEntry_; }
    // The last tick (computed once), and its time in microseconds.
    std::uint64_t endTick();
    std::uint64_t endTime();

    // The next sample: its time, its bytes as an unsigned number typed with
    // the data size, or with the raw type of the description's first output
    // when it has one (whose value `value` then receives); false when no
    // sample is left.
    bool readValue(std::uint64_t& time, korr::TypedNumber& raw, double& value);

    const QloChannelHeader& header() const { return *header_; }
    unsigned recordSize() const { return recordSize_; }
    bool fixedRate() const { return fixedRate_; }
    std::uint64_t microsecondsPerTick() const { return microsecondsPerTick_; }
    std::uint64_t bytePosition() const { return reader_.position(); }
    std::uint64_t ticksToMicroseconds(std::uint64_t tick) const;

protected:
    QloReaderStream(std::unique_ptr<QloChannelHeader> header, unsigned width, unsigned size);

    // The block of `record` with the cursor at its start.
    void attach(const QloPositionRecord* record);
    // A current block with the cursor inside it (seekTick(0) when there is
    // none; the next non-empty block when the cursor has passed its end).
    bool ensureRecord();
    bool cursorInBlock() const { return reader_.position() - blockStart_ < blockLength_; }
    std::uint64_t blockTick() const { return current_->tick; }
    // The tick of the sample whose offset is `offset`, saturating.
    std::uint64_t tickAt(std::uint64_t offset) const;
    // Restores the cursor and block after a look elsewhere.
    struct Cursor
    {
        const QloPositionRecord* record;
        std::uint64_t position;
    };
    Cursor saveCursor() const { return {current_, reader_.position()}; }
    void restoreCursor(const Cursor& cursor);

    std::unique_ptr<QloChannelHeader> header_;
    korr::CompoundFile* file_ = nullptr;
    korr::CompoundFileReader* dataEntry_ = nullptr;
    QloEntryReader reader_;
    const QloPositionRecord* current_ = nullptr;
    std::uint64_t blockStart_ = 0;
    std::uint64_t blockLength_ = 0;
    std::uint64_t nextBlockTick_ = 0;
    unsigned width_;
    unsigned size_;
    unsigned recordSize_;
    korr::RationalU64 microsecondRate_;
    // The rate reduced, for the conversions of sample after sample (the
    // same results).
    std::uint64_t rateNumerator_ = 0;
    std::uint64_t rateDenominator_ = 0;
    // The block positions do not go back, so a byte position's block is
    // found by halving.
    bool positionsSorted_ = false;
    korr::RationalU64 inverseRate_;
    bool fixedRate_;
    std::uint64_t microsecondsPerTick_;
    std::uint64_t cachedEndTick_ = 0;
};

template <unsigned N>
struct OffsetTraits
{
    static constexpr unsigned kWidth = N;
};

template <std::uint32_t M>
struct ValueTraits
{
    static constexpr std::uint32_t kCode = M;
    static constexpr unsigned kSize = M & 15;
};

namespace qlodetail {
// The code paths of offset width N and data size S.
template <unsigned N, unsigned S>
class SampleStream;
} // namespace qlodetail

template <class Offset, class Value>
class TQloReaderStream;

// One factory per offset width: the stream for the header's value type
// code, or none for a code outside the table (the header is then dropped).
std::unique_ptr<QloReaderStream> makeQloReaderStream0(std::unique_ptr<QloChannelHeader> header);
std::unique_ptr<QloReaderStream> makeQloReaderStream1(std::unique_ptr<QloChannelHeader> header);
std::unique_ptr<QloReaderStream> makeQloReaderStream2(std::unique_ptr<QloChannelHeader> header);
std::unique_ptr<QloReaderStream> makeQloReaderStream3(std::unique_ptr<QloChannelHeader> header);
std::unique_ptr<QloReaderStream> makeQloReaderStream4(std::unique_ptr<QloChannelHeader> header);
std::unique_ptr<QloReaderStream> makeQloReaderStream8(std::unique_ptr<QloChannelHeader> header);
// By the header's offset width; korr::Exception "Invalid offset size" for a
// width without a factory.
std::unique_ptr<QloReaderStream> makeQloReaderStream(std::unique_ptr<QloChannelHeader> header);

} // namespace lumo
