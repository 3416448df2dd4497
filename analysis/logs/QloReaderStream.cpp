/*
 * Reads the samples of one log channel from an entry of a compound file. The entry is a run of
 * packed records, an N-byte little-endian tick offset followed by an S-byte value, divided into
 * blocks by the header's position records. A seek picks a block through `attach`, which sets the
 * block bounds and the cursor together, and the read methods call `ensureRecord` to stay inside a
 * block or go on to the next. Ticks become microseconds through a rate set up in the constructor,
 * with saturation on overflow. The factories at the end turn the header's run-time width and type
 * code into template arguments, so the inner loops work with constant sizes. An entry has to be
 * opened before samples can be read.
 */
#include "analysis/logs/QloReaderStream.h"

#include "analysis/logs/RecordSpreading.h"
#include "analysis/logs/TimeScaling.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/compression/CompoundFile.h"
#include "ecu/values/Var.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <type_traits>

namespace lumo {

namespace {

// Doubles as the mark for "does not fit": `seekTick` for fixed rate tests for it after the
// saturating arithmetic and then leaves the cursor at the block start.
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

// a × n / d in 128 bits, saturating at the largest 64-bit value; a zero
// divisor gives 0 for a zero product and saturates otherwise.
std::uint64_t mulDiv(std::uint64_t a, std::uint64_t n, std::uint64_t d)
{
    // Two 64-bit factors give less than 2^128, so the product cannot wrap; only the quotient may
    // be too large for the result.
    const unsigned __int128 product = static_cast<unsigned __int128>(a) * n;
    if (d == 0)
        return product == 0 ? 0 : kMax;
    const unsigned __int128 quotient = product / d;
    return quotient > kMax ? kMax : static_cast<std::uint64_t>(quotient);
}

std::uint64_t addSaturating(std::uint64_t a, std::uint64_t b)
{
    // Compares before adding, because the sum itself would wrap: with a = kMax - 1 and b = 3, a
    // exceeds kMax - 3 and the result is kMax rather than 1.
    return a > kMax - b ? kMax : a + b;
}

// Assembles the number byte by byte, lowest first: the bytes 34 12 (hex) with size 2 give 0x1234.
// `size` may be at most 8, since a shift by 64 is undefined; size 0 gives 0.
std::uint64_t loadLittle(const std::uint8_t* bytes, unsigned size)
{
    std::uint64_t v = 0;
    for (unsigned i = 0; i < size; ++i)
        v |= std::uint64_t(bytes[i]) << (8 * i);
    return v;
}

} // namespace

// ---------------------------------------------------------------------------
// QloReaderStream
// ---------------------------------------------------------------------------
QloReaderStream::QloReaderStream(std::unique_ptr<QloChannelHeader> header, unsigned width,
                                 unsigned size)
    : header_(std::move(header)), width_(width), size_(size), recordSize_(width + size),
      fixedRate_(width == 0)
{
    // Goes through `header_`, as the parameter `header` was emptied by the move in the initialiser
    // list. The header must not be null.
    const korr::RationalU64& base = header_->timeBase();
    microsecondRate_ = base * korr::RationalU64{1000000, 1};
    // Ticks per microsecond, by swapping the two parts. A zero rate puts 0 in the denominator,
    // which `mulDiv` handles when `seekTime` uses it.
    inverseRate_ = korr::RationalU64{microsecondRate_.denominator, microsecondRate_.numerator};
    // Rounded down to whole microseconds: a time base of 1/1000 s gives 1000, one of 1/3000000 s
    // gives 0. Conversions of sample times therefore use the exact rate instead.
    microsecondsPerTick_ = mulDiv(base.numerator, 1000000, base.denominator);
    // A rate with a zero denominator is not reduced; the 0 is kept so that `ticksToMicroseconds`
    // sees it and leaves the division to `mulDiv`.
    const korr::RationalU64 reduced =
        microsecondRate_.denominator == 0 ? microsecondRate_ : microsecondRate_.normalised();
    rateNumerator_ = reduced.numerator;
    rateDenominator_ = reduced.denominator;
    const auto& records = header_->positionRecords();
    // Equal neighbouring positions still count as sorted. A single step back turns off the binary
    // search in `seekByte`, which would otherwise pick wrong blocks.
    positionsSorted_ =
        std::is_sorted(records.begin(), records.end(),
                       [](const auto& a, const auto& b) { return a.position < b.position; });
}

QloReaderStream::~QloReaderStream()
{
    // Closing goes through `file_`, which the stream does not own, so the compound file has to
    // live until the entry is closed.
    closeDataEntry();
}

bool QloReaderStream::openDataEntry(korr::CompoundFile& file, const std::string& name)
{
    // The old entry goes first, so a failed open leaves the stream with no entry at all and not
    // with the previous one.
    closeDataEntry();
    korr::CompoundFileReader* entry = file.openStream(korr::String::fromUtf8(name));
    if (!entry)
        return false;
    file_ = &file;
    dataEntry_ = entry;
    reader_.attach(entry);
    // The position records belong to the header and outlast a change of entry, but the cursor does
    // not: with no current block, the next read starts over with `seekTick(0)`.
    current_ = nullptr;
    blockStart_ = blockLength_ = nextBlockTick_ = 0;
    // 0 stands for "not computed yet"; the last tick found in an earlier entry must not survive
    // into this one.
    cachedEndTick_ = 0;
    // Whole records only: 1003 bytes at 4 bytes a record count as 250 samples. For fixed rate
    // `lastTick` returns this count, so it has to be set on each open.
    header_->setSampleCount(entry->length() / recordSize_);
    return true;
}

void QloReaderStream::closeDataEntry()
{
    if (dataEntry_)
        file_->closeStream(dataEntry_);
    // Cleared so that a second call, such as the one from the destructor, does not close the
    // stream twice.
    dataEntry_ = nullptr;
    file_ = nullptr;
    reader_.attach(nullptr);
    current_ = nullptr;
}

std::uint64_t QloReaderStream::ticksToMicroseconds(std::uint64_t tick) const
{
    // floor(tick × n / d) is the same for the rate and its reduced form.
    std::uint64_t product;
    // The common case, with no 128-bit division: at 5/2 microseconds per tick, tick 3 gives 15 / 2
    // = 7. A denominator of 1 saves the division too.
    if (rateDenominator_ != 0 && !__builtin_mul_overflow(tick, rateNumerator_, &product))
        return rateDenominator_ == 1 ? product : product / rateDenominator_;
    // Taken for a zero denominator or a product beyond 64 bits; the wide product may still give a
    // quotient that fits.
    return mulDiv(tick, microsecondRate_.numerator, microsecondRate_.denominator);
}

void QloReaderStream::attach(const QloPositionRecord* record)
{
    // With a null record the block start and length keep their old values, so they mean something
    // only while `current_` is set.
    current_ = record;
    if (!record)
        return;
    blockStart_ = record->position;
    const QloPositionRecord* next = header_->nextRecord(record);
    // Positions come from the file: one that goes back makes an empty block.
    const std::uint64_t end = next ? next->position : reader_.length();
    // The comparison keeps the subtraction from wrapping: a block at 400 followed by one at 300
    // gets length 0, and `ensureRecord` passes over it.
    blockLength_ = end > blockStart_ ? end - blockStart_ : 0;
    nextBlockTick_ = next ? next->tick : 0;
    if (!reader_.seek(blockStart_))
        reader_.seek(reader_.length()); // a block beyond the data: nothing to read
}

bool QloReaderStream::ensureRecord()
{
    // A stream just opened has no block yet. If there is still none after the seek, the header has
    // no record to offer and nothing can be read.
    if (!current_) {
        seekTick(0);
        if (!current_)
            return false;
    }
    // Skips blocks that are used up, empty or beyond the data. Each pass moves one record on, so
    // the loop ends. When the last block is used up it stays current, and further calls return
    // false until a seek.
    while (reader_.position() < blockStart_ || !cursorInBlock()) {
        const QloPositionRecord* next = header_->nextRecord(current_);
        if (!next)
            return false;
        attach(next);
    }
    return true;
}

std::uint64_t QloReaderStream::tickAt(std::uint64_t offset) const
{
    // Offsets count from the tick of the current block: block tick 1000 and offset 25 give 1025.
    // `current_` must be set, and `attach` must have chosen the block the offset was read from.
    return addSaturating(current_->tick, offset);
}

void QloReaderStream::restoreCursor(const Cursor& cursor)
{
    // `attach` puts the cursor at the block start, so the saved position has to be set after it.
    // Without a saved block the position is not restored, as the next read seeks afresh.
    attach(cursor.record);
    if (cursor.record)
        reader_.seek(cursor.position);
}

// The cursor goes to the exact byte and is not moved to a record boundary, so samples read
// afterwards come out whole only if the position is the start of a record.
bool QloReaderStream::seekByte(std::uint64_t position)
{
    if (position >= reader_.length())
        return false; // no block holds it
    const auto& records = header_->positionRecords();
    if (positionsSorted_ && !records.empty()) {
        // The last block starting at or before the position holds it: the
        // blocks before it end where the next one starts.
        auto after = std::upper_bound(
            records.begin(), records.end(), position,
            [](std::uint64_t p, const QloPositionRecord& r) { return p < r.position; });
        // The position lies before the first block, and stepping back from `begin()` would leave
        // the array.
        if (after == records.begin())
            return false;
        // With starts 0, 400, 400, 900 and position 500, the search stops at 900 and the step back
        // takes the second 400. The first 400 is empty, since it ends where the second starts.
        attach(&*(after - 1));
        return reader_.seek(position);
    }
    const QloPositionRecord* r = nullptr;
    // With unsorted positions the blocks are walked in record order, from the current one if the
    // position is not before it, which shortens forward seeks, and otherwise from the first.
    if (current_ && position >= blockStart_)
        r = current_;
    else if (!header_->positionRecords().empty())
        r = &header_->positionRecords().front();
    if (!r || position < r->position)
        return false;
    for (; r; r = header_->nextRecord(r)) {
        const QloPositionRecord* next = header_->nextRecord(r);
        const std::uint64_t end = next ? next->position : reader_.length();
        // A block whose successor starts at or before it has no position that meets both
        // conditions, so empty blocks drop out here.
        if (position >= r->position && position < end) {
            attach(r);
            return reader_.seek(position);
        }
    }
    return false;
}

void QloReaderStream::seekTime(std::uint64_t microseconds)
{
    // Rounds down to a whole tick: at 1000 microseconds per tick, 2500 leads to tick 2.
    seekTick(mulDiv(microseconds, inverseRate_.numerator, inverseRate_.denominator));
}

bool QloReaderStream::endTickReadPosition(std::uint64_t& position) const
{
    if (cachedEndTick_ != 0 || fixedRate_ || !dataEntry_ || header_->positionRecords().empty() ||
        reader_.length() < recordSize_)
        return false;
    // Clearing the low bits rounds down to a page start, which requires a page size that is a
    // power of two. With pages of 4096 bytes, a last record at 10000 would give 8192.
    position = (reader_.length() - recordSize_) & ~std::uint64_t(QloEntryReader::kPageSize - 1);
    return true;
}

std::uint64_t QloReaderStream::endTick()
{
    // Because 0 also means "not computed", a last tick that really is 0 is looked up again at each
    // call.
    if (cachedEndTick_ == 0)
        cachedEndTick_ = lastTick();
    return cachedEndTick_;
}

std::uint64_t QloReaderStream::endTime()
{
    return ticksToMicroseconds(endTick());
}

bool QloReaderStream::readValue(std::uint64_t& time, korr::TypedNumber& raw, double& value)
{
    std::uint8_t bytes[8] = {};
    std::uint32_t n = 0;
    // Picks the element width equal to the data size, so nothing is cut or extended. The sizes
    // without a case of their own go to the 8-byte read.
    switch (size_) {
    case 1:
        n = readSamples1(bytes, &time, 1);
        break;
    case 2:
        n = readSamples2(bytes, &time, 1);
        break;
    case 3:
        n = readSamples3(bytes, &time, 1);
        break;
    case 4:
        n = readSamples4(bytes, &time, 1);
        break;
    default:
        n = readSamples8(bytes, &time, 1);
        break;
    }
    if (n != 1)
        return false;
    // At this point the bytes are a plain unsigned pattern, also for signed and floating-point
    // samples; the raw type set below is what gives them their meaning.
    raw = korr::TypedNumber(loadLittle(bytes, size_), size_);
    const auto& outputs = header_->channelInfo().outputs;
    // Without an output that has a raw type, `value` is left untouched although the call returns
    // true, so the caller should give it a starting value.
    if (!outputs.empty() && outputs.front().rawType != 0) {
        raw.type = outputs.front().rawType;
        value = outputs.front().toValue(vellora::Var(raw.value, raw.type));
    }
    return true;
}

// ---------------------------------------------------------------------------
// The code paths of one offset width and data size
// ---------------------------------------------------------------------------
namespace qlodetail {

// Depends on the data size S and not on the type code, so codes of equal size share one
// instantiation. Everything that varies with N is settled by `if constexpr`, which leaves no test
// of the width in the sample loops.
template <unsigned N, unsigned S>
class SampleStream : public QloReaderStream
{
protected:
    // Bytes from one record to the next, without padding: N = 2 and S = 4 make 6, with the value
    // at byte 2.
    static constexpr unsigned kRecord = N + S;

    explicit SampleStream(std::unique_ptr<QloChannelHeader> header)
        : QloReaderStream(std::move(header), N, S)
    {}

    // One sample at the cursor: its tick and value bytes.
    bool readSample(std::uint64_t* tick, std::uint8_t* value)
    {
        // May move the cursor to another block, so it has to come before anything that uses the
        // cursor or `current_`.
        if (!ensureRecord())
            return false;
        if constexpr (N == 0) {
            // Fixed-rate records hold no offset; the index in the block takes its place. With
            // block tick 100 and the cursor 12 bytes in, S = 4 gives tick 103. This is worked out
            // before the read moves the cursor.
            if (tick)
                *tick = tickAt((reader_.position() - blockStart_) / S);
            return reader_.read(value, S);
        } else {
            std::uint8_t bytes[kRecord];
            // Offset and value are fetched in one read, so a record cut off at the end of the data
            // yields neither of them.
            if (!reader_.read(bytes, kRecord))
                return false;
            if (tick)
                *tick = tickAt(loadLittle(bytes, N));
            std::memcpy(value, bytes + N, S);
            return true;
        }
    }

    // Times in microseconds times `factor`; a factor above 1 clamps each to
    // the largest signed 64-bit number, 1 leaves the microseconds as they are.
    template <unsigned K>
    std::uint32_t readSamplesOf(void* values, std::uint64_t* times, std::uint32_t count,
                                std::uint64_t factor = 1)
    {
        auto* out = static_cast<std::uint8_t*>(values);
        std::uint32_t i = 0;
        // Each pass either stores at least one sample or returns, so the loop ends. A return
        // inside it gives the number stored so far, which is less than `count` when the data runs
        // out.
        while (i < count) {
            // The samples wholly inside both the block and the entry reader's
            // page are taken from the page as they lie.
            if (!ensureRecord())
                return i;
            const std::uint8_t* page = nullptr;
            // Cannot wrap, because `ensureRecord` has just placed the cursor inside the block.
            const std::uint64_t inBlock =
                (blockStart_ + blockLength_ - reader_.position()) / kRecord;
            const std::uint64_t inPage = reader_.peek(page) / kRecord;
            // With 40 bytes left in the block, 100 in the page and 50 samples wanted, 6-byte
            // records give 6 and 16, so the run is 6. The cast loses nothing, as `count - i`
            // bounds the result.
            const auto run =
                static_cast<std::uint32_t>(std::min<std::uint64_t>({count - i, inBlock, inPage}));
            if (run > 0) {
                const std::uint64_t index = (reader_.position() - blockStart_) / kRecord;
                // A rate of 0 means that the values are still to be copied; `plainTimes` sets
                // another rate only when it accepts the run.
                std::uint64_t base = 0, rate = 0;
                if (times && plainTimes(index, run, page, factor, base, rate)) {
                    valuesAndTimes<K>(out + std::size_t(i) * K, times + i, page, index, run, base,
                                      rate);
                } else if (times) {
                    // Writes plain microseconds first, then scales them in place. The signed view
                    // of the same memory is allowed, as the two types differ only in sign.
                    sampleTimes(times + i, page, index, run);
                    if (factor > 1)
                        scaleTimes(times + i, reinterpret_cast<std::int64_t*>(times + i), run,
                                   factor);
                }
                // `valuesAndTimes` has already written the values of a run with a rate, so they
                // are copied here for the other runs only.
                if (!times || rate == 0)
                    copyValues<K>(out + std::size_t(i) * K, page, run);
                // Comes last, since `page` and the index both refer to the cursor position before
                // the run.
                reader_.skip(std::size_t(run) * kRecord);
                i += run;
                continue;
            }
            // A sample across a page or block end, or none left.
            std::uint8_t value[8] = {};
            std::uint64_t tick = 0;
            // Reads a single record through the reader, which can join bytes from two pages.
            // Without `times` no tick is worked out.
            if (!readSample(times ? &tick : nullptr, value))
                return i;
            std::memcpy(out + std::size_t(i) * K, value, K); // zero-extended or cut
            if (times) {
                times[i] = ticksToMicroseconds(tick);
                if (factor > 1)
                    times[i] = static_cast<std::uint64_t>(scaleTimePlain(times[i], factor));
            }
            ++i;
        }
        return count;
    }

    // The little-endian offset at the start of a record.
    static std::uint64_t loadOffset(const std::uint8_t* record)
    {
        // Records are packed, so an offset may lie at an odd address; `memcpy` is valid there
        // where a cast pointer would not be. A width of 3 has no matching integer type and is put
        // together bytewise.
        if constexpr (N == 1 || N == 2 || N == 4 || N == 8) {
            using Word = std::conditional_t<
                N == 1, std::uint8_t,
                std::conditional_t<N == 2, std::uint16_t,
                                   std::conditional_t<N == 4, std::uint32_t, std::uint64_t>>>;
            Word word;
            std::memcpy(&word, record, N);
            return word; // the hosts are little-endian
        } else {
            return loadLittle(record, N);
        }
    }

    // Whether the times of `n` records of the current block from sample
    // `index` on (the records at `records`) are each (base + offset) * rate,
    // the microseconds times `factor` with no clamp: whole microseconds per
    // tick, and no tick of the run can overflow (the largest offset the
    // width holds, or where that could, the largest of the run; fixed rate
    // the last index of the run), nor, for a factor above 1, pass the
    // largest signed 64-bit number. Gives the base and the rate (not 0) then.
    bool plainTimes(std::uint64_t index, std::uint32_t n, const std::uint8_t* records,
                    std::uint64_t factor, std::uint64_t& base, std::uint64_t& rate) const
    {
        base = current_->tick;
        std::uint64_t scaled;
        // A rate of 0 is refused because the caller reads 0 as "values not copied yet". Accepted,
        // for example: 1000 microseconds per tick with factor 1000 gives a scaled rate of 1000000.
        if (rateDenominator_ != 1 || rateNumerator_ == 0 ||
            __builtin_mul_overflow(rateNumerator_, factor, &scaled))
            return false;
        const std::uint64_t limit =
            factor > 1 ? static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                       : kMax;
        // Time grows with the offset, so if the largest one fits, the smaller ones do too. The sum
        // is tested before it is formed, and the product after that.
        const auto fits = [&](std::uint64_t top) {
            std::uint64_t product;
            return base <= kMax - top && !__builtin_mul_overflow(base + top, scaled, &product) &&
                   product <= limit;
        };
        // Usually settles the run without looking at the records: two-byte offsets end at 65535,
        // which at rate 1000 and block tick 0 gives 65535000. For fixed rate, `index + n` is one
        // past the last index, a slightly stricter bound.
        if (!fits(N == 0 ? index + n : qloLargestOffset(N))) {
            if constexpr (N == 0) {
                return false;
            } else {
                // Wide offsets fail the test above for nearly every block tick and rate, though
                // the offsets present are often small. Scanning the run for its real maximum keeps
                // such runs on the quick path.
                std::uint64_t top = 0;
                for (std::uint32_t k = 0; k < n; ++k)
                    top = std::max(top, loadOffset(records + std::size_t(k) * kRecord));
                if (!fits(top))
                    return false;
            }
        }
        rate = scaled;
        return true;
    }

    // The value bytes of `n` records into elements of K bytes and their
    // times by plainTimes' base and rate, in one pass over the records:
    // eight records a step, unrolled, so that the step's loads, products
    // and stores are issued side by side.
    template <unsigned K>
    static void valuesAndTimes(std::uint8_t* out, std::uint64_t* times, const std::uint8_t* records,
                               std::uint64_t index, std::uint32_t n, std::uint64_t base,
                               std::uint64_t rate)
    {
        // Plain 64-bit arithmetic, valid only after `plainTimes` has accepted this run: base 1000,
        // offset 5 and rate 10 give 10050.
        const auto one = [&](std::uint32_t k) {
            const std::uint8_t* record = records + std::size_t(k) * kRecord;
            if constexpr (N == 0)
                times[k] = (base + index + k) * rate;
            else
                times[k] = (base + loadOffset(record)) * rate;
            copyValue<K>(out + std::size_t(k) * K, record);
        };
        std::uint32_t k = 0;
#if defined(__SSE2__)
        if constexpr (N == 2 && S == 2 && K == 2) {
            // The vector helper is used only for a rate that fits in 32 bits. `base * rate` cannot
            // overflow, being no larger than the top time already checked. The helper returns how
            // many records it did, and the loops below go on from there.
            if (rate <= 0xffffffffu)
                k = spreadOffsetAndValue2(records, n, out, times, base * rate, rate);
        }
#endif
        for (; k + 8 <= n; k += 8) {
#pragma GCC unroll 8
            for (std::uint32_t j = 0; j < 8; ++j)
                one(k + j);
        }
        // The rest of fewer than eight: 19 records make two steps of eight and three single ones.
        for (; k < n; ++k)
            one(k);
    }

    // The value bytes of one record into an element of K bytes,
    // zero-extended or cut.
    template <unsigned K>
    static void copyValue(std::uint8_t* out, const std::uint8_t* record)
    {
        // The low bytes come first, so cutting means copying the first K. Widening fills with
        // zeros and does not carry the sign: a one-byte -1 becomes 0x00ff in a two-byte element.
        if constexpr (K <= S) {
            std::memcpy(out, record + N, K);
        } else {
            std::uint8_t value[8] = {};
            std::memcpy(value, record + N, S);
            std::memcpy(out, value, K);
        }
    }

    // The times of `n` records of the current block, the first of them
    // sample `index` of the block, each converted on its own: the way of the
    // runs plainTimes refuses (a fractional rate, or ticks whose scaled
    // times could overflow and are clamped).
    void sampleTimes(std::uint64_t* times, const std::uint8_t* records, std::uint64_t index,
                     std::uint32_t n) const
    {
        // `tickAt` saturates before the conversion, so a tick that would overflow gives a very
        // late time and not a small one. For fixed rate the records are not read.
        for (std::uint32_t k = 0; k < n; ++k, records += kRecord) {
            if constexpr (N == 0)
                times[k] = ticksToMicroseconds(tickAt(index + k));
            else
                times[k] = ticksToMicroseconds(tickAt(loadLittle(records, N)));
        }
    }

    // The value bytes of `n` records into elements of K bytes, zero-extended
    // or cut.
    // Eight records a step, unrolled, as valuesAndTimes.
    template <unsigned K>
    static void copyValues(std::uint8_t* out, const std::uint8_t* records, std::uint32_t n)
    {
        std::uint32_t k = 0;
#if defined(__SSE2__)
        if constexpr (N == 2 && S == 2 && K == 2)
            k = spreadOffsetAndValue2(records, n, out, nullptr, 0, 0);
#endif
        for (; k + 8 <= n; k += 8) {
#pragma GCC unroll 8
            for (std::uint32_t j = 0; j < 8; ++j)
                copyValue<K>(out + std::size_t(k + j) * K, records + std::size_t(k + j) * kRecord);
        }
        for (; k < n; ++k)
            copyValue<K>(out + std::size_t(k) * K, records + std::size_t(k) * kRecord);
    }

public:
    void seekTick(std::uint64_t tick) override
    {
        // Chooses the block and puts the cursor at its start, the position that stands whenever
        // the fixed-rate branch below does not move it.
        attach(header_->findRecord(tick));
        if (!current_)
            return;
        if constexpr (N == 0) {
            // A tick before the block gets kMax as well, which the test below treats like an
            // overflow.
            const std::uint64_t steps = tick >= blockTick() ? tick - blockTick() : kMax;
            // Used as a saturating multiplication. With block tick 100, block start 400 and S = 4,
            // tick 103 goes 12 bytes in, to position 412.
            const std::uint64_t into = mulDiv(steps, S, 1);
            // The block start is compared with the length first, so the subtraction cannot wrap.
            // The block's end is not tested: a tick in the gap after it puts the cursor past the
            // block, and the next read moves on to the following one.
            if (steps != kMax && into != kMax && blockStart_ <= reader_.length() &&
                into <= reader_.length() - blockStart_)
                reader_.seek(blockStart_ + into);
        } else {
            std::uint8_t offset[N > 0 ? N : 1];
            // Settles two cases without a walk: the first sample is the one wanted, or no offset
            // can be read. The read has moved the cursor, hence the seek back.
            if (!reader_.read(offset, N) || tickAt(loadLittle(offset, N)) == tick) {
                reader_.seek(blockStart_);
                return;
            }
            std::uint64_t at = blockStart_, last = blockStart_;
            // Walks record by record with `last` trailing behind, and stops at the first later
            // tick, so it relies on offsets that rise within the block. For ticks 100, 110, 120
            // and a target of 115 it stops at 120 and settles on 110.
            while (at - blockStart_ < blockLength_) {
                if (!reader_.seek(at) || !reader_.read(offset, N))
                    break;
                const std::uint64_t t = tickAt(loadLittle(offset, N));
                if (t == tick) {
                    last = at;
                    break;
                }
                if (t > tick) {
                    // If even the first sample is later than the target there is none before it,
                    // and the block start is used.
                    last = at - blockStart_ >= kRecord ? at - kRecord : blockStart_;
                    break;
                }
                last = at;
                at += kRecord;
            }
            // Needed in every case, because reading the offsets has left the cursor behind the
            // record wanted.
            reader_.seek(last);
        }
    }

    bool nextSampleTime(std::uint64_t& microseconds) override
    {
        std::uint8_t value[8];
        std::uint64_t tick = 0;
        // Reads the value only to discard it: the cursor moves past the whole record, so a
        // following read gives the sample after this one.
        if (!readSample(&tick, value))
            return false;
        microseconds = ticksToMicroseconds(tick);
        return true;
    }

    std::uint64_t lastTick() override
    {
        const auto& records = header_->positionRecords();
        if (records.empty())
            return 0;
        if constexpr (N == 0) {
            return header_->sampleCount();
        } else {
            // The search below moves both block and cursor, which the caller expects to find
            // unchanged.
            const Cursor saved = saveCursor();
            // The last record's offset counts from the last block's tick, so that block has to be
            // current when `tickAt` is called.
            attach(&records.back());
            // The answer if the entry holds no whole record or the read fails.
            std::uint64_t result = records.back().tick;
            std::uint8_t offset[N];
            // Reads the offset of the record that ends with the entry: with 1000 bytes and 6-byte
            // records, at 994.
            if (reader_.length() >= kRecord && reader_.seek(reader_.length() - kRecord) &&
                reader_.read(offset, N))
                result = tickAt(loadLittle(offset, N));
            restoreCursor(saved);
            return result;
        }
    }

    // In this and the seven methods below, elements lie K bytes apart without padding, so the
    // caller's array needs n × K bytes; with K = 3, the second element starts at byte 3.
    std::uint32_t readSamples8(void* v, std::uint64_t* t, std::uint32_t n) override
    {
        return readSamplesOf<8>(v, t, n);
    }
    std::uint32_t readSamples7(void* v, std::uint64_t* t, std::uint32_t n) override
    {
        return readSamplesOf<7>(v, t, n);
    }
    std::uint32_t readSamples6(void* v, std::uint64_t* t, std::uint32_t n) override
    {
        return readSamplesOf<6>(v, t, n);
    }
    std::uint32_t readSamples5(void* v, std::uint64_t* t, std::uint32_t n) override
    {
        return readSamplesOf<5>(v, t, n);
    }
    std::uint32_t readSamples4(void* v, std::uint64_t* t, std::uint32_t n) override
    {
        return readSamplesOf<4>(v, t, n);
    }
    std::uint32_t readSamples3(void* v, std::uint64_t* t, std::uint32_t n) override
    {
        return readSamplesOf<3>(v, t, n);
    }
    std::uint32_t readSamples2(void* v, std::uint64_t* t, std::uint32_t n) override
    {
        return readSamplesOf<2>(v, t, n);
    }
    std::uint32_t readSamples1(void* v, std::uint64_t* t, std::uint32_t n) override
    {
        return readSamplesOf<1>(v, t, n);
    }
    std::uint32_t readSamplesScaled(unsigned width, void* v, std::int64_t* t, std::uint32_t n,
                                    std::uint64_t factor) override
    {
        auto* times = reinterpret_cast<std::uint64_t*>(t);
        // Factor 0 would otherwise make the scaled rate 0, which stands for a refused run; 1 gives
        // plain microseconds.
        factor = std::max<std::uint64_t>(factor, 1);
        // Turns the run-time width into a template argument once per call, outside the sample
        // loop.
        switch (width) {
        case 1:
            return readSamplesOf<1>(v, times, n, factor);
        case 2:
            return readSamplesOf<2>(v, times, n, factor);
        case 3:
            return readSamplesOf<3>(v, times, n, factor);
        case 4:
            return readSamplesOf<4>(v, times, n, factor);
        case 5:
            return readSamplesOf<5>(v, times, n, factor);
        case 6:
            return readSamplesOf<6>(v, times, n, factor);
        case 7:
            return readSamplesOf<7>(v, times, n, factor);
        case 8:
            return readSamplesOf<8>(v, times, n, factor);
        default:
            return 0;
        }
    }
};

} // namespace qlodetail

// Adds only the type code to the shared code paths, so that streams of equal data size but
// different value types remain distinct classes.
template <unsigned N, std::uint32_t M>
class TQloReaderStream<OffsetTraits<N>, ValueTraits<M>> final
    : public qlodetail::SampleStream<N, ValueTraits<M>::kSize>
{
public:
    static constexpr std::uint32_t kValueTypeCode = M;
    explicit TQloReaderStream(std::unique_ptr<QloChannelHeader> header)
        : qlodetail::SampleStream<N, ValueTraits<M>::kSize>(std::move(header))
    {}
};

namespace {

// Picks the class for the header's value type code at a given width. Instantiating it creates the
// classes of all twelve codes.
template <unsigned N>
std::unique_ptr<QloReaderStream> makeForWidth(std::unique_ptr<QloChannelHeader> header)
{
    // A generic lambda with an explicit template argument, hence the `.template operator()` calls
    // below. It empties `header`, so it may run only once, after the code has been read.
    auto make = [&header]<std::uint32_t M>() -> std::unique_ptr<QloReaderStream> {
        return std::make_unique<TQloReaderStream<OffsetTraits<N>, ValueTraits<M>>>(
            std::move(header));
    };
    switch (header->valueTypeCode()) {
    case QloUInt8:
        return make.template operator()<QloUInt8>();
    case QloUInt16:
        return make.template operator()<QloUInt16>();
    case QloUInt24:
        return make.template operator()<QloUInt24>();
    case QloUInt32:
        return make.template operator()<QloUInt32>();
    case QloUInt64:
        return make.template operator()<QloUInt64>();
    case QloFloat:
        return make.template operator()<QloFloat>();
    case QloDouble:
        return make.template operator()<QloDouble>();
    case QloInt8:
        return make.template operator()<QloInt8>();
    case QloInt16:
        return make.template operator()<QloInt16>();
    case QloInt24:
        return make.template operator()<QloInt24>();
    case QloInt32:
        return make.template operator()<QloInt32>();
    case QloInt64:
        return make.template operator()<QloInt64>();
    default:
        // An unknown code gives null and not an exception, so callers have to test the result.
        return nullptr;
    }
}

} // namespace

// This and the next five functions each fix one offset width; there is none for 5, 6 or 7.
std::unique_ptr<QloReaderStream> makeQloReaderStream0(std::unique_ptr<QloChannelHeader> header)
{
    return makeForWidth<0>(std::move(header));
}
std::unique_ptr<QloReaderStream> makeQloReaderStream1(std::unique_ptr<QloChannelHeader> header)
{
    return makeForWidth<1>(std::move(header));
}
std::unique_ptr<QloReaderStream> makeQloReaderStream2(std::unique_ptr<QloChannelHeader> header)
{
    return makeForWidth<2>(std::move(header));
}
std::unique_ptr<QloReaderStream> makeQloReaderStream3(std::unique_ptr<QloChannelHeader> header)
{
    return makeForWidth<3>(std::move(header));
}
std::unique_ptr<QloReaderStream> makeQloReaderStream4(std::unique_ptr<QloChannelHeader> header)
{
    return makeForWidth<4>(std::move(header));
}
std::unique_ptr<QloReaderStream> makeQloReaderStream8(std::unique_ptr<QloChannelHeader> header)
{
    return makeForWidth<8>(std::move(header));
}

std::unique_ptr<QloReaderStream> makeQloReaderStream(std::unique_ptr<QloChannelHeader> header)
{
    // The width is read before a case moves the header away. The two kinds of failure differ: an
    // unsupported width throws, while an unknown value type code comes back as null from the
    // factory called.
    switch (header->offsetWidth()) {
    case 0:
        return makeQloReaderStream0(std::move(header));
    case 1:
        return makeQloReaderStream1(std::move(header));
    case 2:
        return makeQloReaderStream2(std::move(header));
    case 3:
        return makeQloReaderStream3(std::move(header));
    case 4:
        return makeQloReaderStream4(std::move(header));
    case 8:
        return makeQloReaderStream8(std::move(header));
    default:
        throw korr::Exception(korr::translate("Invalid offset size"));
    }
}

} // namespace lumo
