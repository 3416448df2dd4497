/*
 * Moves over the records of an open log through a window of mapped memory and decodes their words
 * into sample blocks. attach ties a view to one opening of a reader, seek and seekTime place it on
 * a record, and readSamples and readColumns decode from there and leave it after the last record
 * read. Mapped bytes are touched only inside guardedAccess, and a failed access becomes an
 * exception. While a view stands on a record, record_ and currentIndex_ must name the same one.
 * ITLogViewCache lends views out and takes them back.
 */
#include "analysis/logs/ITLogView.h"

#include "analysis/logs/ITLogFileReader.h"
#include "core/foundation/base/WinApiException.h"
#include "core/runtime/files/MemoryMappedFile.h"
#include "platform/errors/WinError.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace lumo {

namespace {

[[noreturn]] void throwMapFailure()
{
    // Takes the last error, so this belongs right after the failure, before another call can
    // replace the code.
    throw korr::WinApiException(korr::translate("Failed to map view of the log file."),
                                korr::platform::lastError());
}

// What a guarded read of a run of records takes and gives. Only plain
// values: a fault leaves the body by a long jump.
struct RunRead
{
    // The records of the run lie end to end from here, recordSize bytes apart; the offsets below
    // count bytes inside a record.
    const std::uint8_t* record;
    std::uint64_t records;
    std::uint32_t recordSize;
    std::uint32_t valueOffset;
    std::uint32_t highOffset;
    std::uint32_t lowOffset;
    std::int64_t firstTime;
    bool swap;
    // A null array is not filled, and raw serves unsigned words only.
    std::int64_t* times;
    PackedValue* values;
    std::uint8_t* raw;
    // The time of the record after the run, when the window holds it.
    bool readNext;
    std::int64_t nextTime;
};

inline std::uint32_t loadWord(const std::uint8_t* at, bool swap)
{
    std::uint32_t word;
    // A copy, not a cast: the header before the records can have any length, so a word need not be
    // aligned.
    std::memcpy(&word, at, 4);
    return swap ? __builtin_bswap32(word) : word;
}

inline std::int64_t recordTime(const RunRead& run, const std::uint8_t* record)
{
    // The same sum as ITLogFileReader::timeOfWords. seek takes its times from there and the block
    // reads take theirs from here, so the two must agree. Unsigned arithmetic lets the result wrap
    // without undefined behaviour.
    const std::uint64_t ticks = (std::uint64_t(loadWord(record + run.highOffset, run.swap)) << 32) |
                                loadWord(record + run.lowOffset, run.swap);
    return static_cast<std::int64_t>(ticks * 100 - static_cast<std::uint64_t>(run.firstTime));
}

template <bool Swap>
inline std::uint32_t loadWordAs(const std::uint8_t* at)
{
    std::uint32_t word;
    std::memcpy(&word, at, 4);
    if constexpr (Swap)
        word = __builtin_bswap32(word);
    return word;
}

// The records of a run with the byte order and the arrays filled known at
// compile time: the loop carries no test per record but the raw copy's.
template <bool Floats, bool Swap, bool Values, bool Times>
void readRecords(RunRead& run)
{
    // Local copies: a store through a std::uint8_t pointer may alias the fields of run, so the
    // compiler might have to load them again for each record.
    const std::uint8_t* record = run.record;
    const std::uint32_t recordSize = run.recordSize;
    const std::uint32_t valueOffset = run.valueOffset;
    const std::uint32_t highOffset = run.highOffset;
    const std::uint32_t lowOffset = run.lowOffset;
    const auto firstTime = static_cast<std::uint64_t>(run.firstTime);
    PackedValue* values = run.values;
    std::int64_t* times = run.times;
    std::uint8_t* raw = Floats ? nullptr : run.raw;
    for (std::uint64_t j = 0; j < run.records; ++j, record += recordSize) {
        const std::uint32_t word = loadWordAs<Swap>(record + valueOffset);
        if constexpr (Values) {
            // Fills bytes 0 to 8 of the entry: one byte that tells the kind of value, then the
            // value in eight bytes, lowest first. The float 1.5 widens to the double
            // 0x3FF8000000000000 and gives 72, six zero bytes, 0xF8 and 0x3F; the unsigned 258
            // gives 8, then 2, 1 and six zero bytes.
            std::uint8_t* entry = values[j].data();
            std::uint64_t bits;
            if constexpr (Floats) {
                float value;
                std::memcpy(&value, &word, 4);
                const double wide = value;
                std::memcpy(&bits, &wide, 8);
                entry[0] = 72;
            } else {
                bits = word;
                entry[0] = 8;
            }
            if constexpr (std::endian::native == std::endian::little) {
                std::memcpy(entry + 1, &bits, 8);
            } else {
                for (int b = 0; b < 8; ++b)
                    entry[1 + b] = static_cast<std::uint8_t>(bits >> (8 * b));
            }
        }
        if constexpr (!Floats) {
            if (raw)
                std::memcpy(raw + j * 4, &word, 4);
        }
        if constexpr (Times) {
            const std::uint64_t ticks =
                (std::uint64_t(loadWordAs<Swap>(record + highOffset)) << 32) |
                loadWordAs<Swap>(record + lowOffset);
            times[j] = static_cast<std::int64_t>(ticks * 100 - firstTime);
        }
    }
}

template <bool Floats, bool Swap, bool Values>
void readRecordsTimed(RunRead& run)
{
    // Each layer turns one run-time choice into a template argument: readRun the byte order, then
    // the values, then the times. Together with Floats this makes 16 loops, and the choice is made
    // once per run instead of once per record.
    if (run.times)
        readRecords<Floats, Swap, Values, true>(run);
    else
        readRecords<Floats, Swap, Values, false>(run);
}

template <bool Floats, bool Swap>
void readRecordsOrdered(RunRead& run)
{
    if (run.values)
        readRecordsTimed<Floats, Swap, true>(run);
    else
        readRecordsTimed<Floats, Swap, false>(run);
}

template <bool Floats>
void readRun(void* context)
{
    RunRead& run = *static_cast<RunRead*>(context);
    if (run.swap)
        readRecordsOrdered<Floats, true>(run);
    else
        readRecordsOrdered<Floats, false>(run);
    if (run.readNext)
        run.nextTime = recordTime(run, run.record + run.records * run.recordSize);
}

// One record at a time with every choice made per record: what readRun
// gives, kept as the reference the tests hold it to.
template <bool Floats>
void readRunPlain(void* context)
{
    RunRead& run = *static_cast<RunRead*>(context);
    const std::uint8_t* record = run.record;
    for (std::uint64_t j = 0; j < run.records; ++j, record += run.recordSize) {
        const std::uint32_t word = loadWord(record + run.valueOffset, run.swap);
        if (run.values) {
            PackedValue& entry = run.values[j];
            std::uint64_t bits;
            if constexpr (Floats) {
                float value;
                std::memcpy(&value, &word, 4);
                const double wide = value;
                std::memcpy(&bits, &wide, 8);
                entry[0] = 72;
            } else {
                bits = word;
                entry[0] = 8;
            }
            for (int b = 0; b < 8; ++b)
                entry[1 + b] = static_cast<std::uint8_t>(bits >> (8 * b));
        }
        if constexpr (!Floats) {
            if (run.raw)
                std::memcpy(run.raw + j * 4, &word, 4);
        }
        if (run.times)
            run.times[j] = recordTime(run, record);
    }
    if (run.readNext)
        run.nextTime = recordTime(run, record);
}

// A piece of records read for several columns under one guard.
struct PieceRead
{
    RunRead* runs;
    const std::uint8_t* floats;
    std::size_t count;
};

void readPiece(void* context)
{
    const PieceRead& piece = *static_cast<const PieceRead*>(context);
    for (std::size_t i = 0; i < piece.count; ++i) {
        // A column that is skipped or has reached its limit takes part with zero records, and the
        // other fields of its run may not be filled in.
        if (piece.runs[i].records == 0)
            continue;
        if (piece.floats[i])
            readRun<true>(&piece.runs[i]);
        else
            readRun<false>(&piece.runs[i]);
    }
}

// Records a piece of a read of several columns: 512 records of 20 channels
// (40 KiB) stay in the first level cache while every column takes its
// values from them.
constexpr std::uint64_t kPieceBytes = 40 * 1024;

struct TimeRead
{
    const std::uint8_t* record;
    // The words as stored: timeOfWords swaps them, so swapping here as well would undo it.
    std::uint32_t high;
    std::uint32_t low;
    std::uint32_t highOffset;
    std::uint32_t lowOffset;
};

void readTimeWords(void* context)
{
    TimeRead& read = *static_cast<TimeRead*>(context);
    std::memcpy(&read.high, read.record + read.highOffset, 4);
    std::memcpy(&read.low, read.record + read.lowOffset, 4);
}

} // namespace

// ---- View ----

ITLogView::~ITLogView()
{
    unmap();
}

void ITLogView::unmap()
{
    // The window is a part of the reader's view of the file: it goes with
    // the reader's close.
    viewBase_ = nullptr;
    record_ = nullptr;
    mappedLength_ = 0;
}

void ITLogView::attach(ITLogFileReader& reader)
{
    if (reader_ == &reader && generation_ == reader.generation())
        return;
    unmap();
    reader_ = &reader;
    generation_ = reader.generation();
    dataLength_ = reader.fileSize() - reader.dataStart();
    std::uint64_t window = dataLength_ >= kMaxWindow ? kMaxWindow : dataLength_;
    const std::uint32_t recordSize = reader.recordSize();
    if (recordSize) {
        // Cut to whole records: 1000 bytes of data with 80-byte records give a window of 960. A
        // record longer than the largest window still gets a window of its own size.
        window -= window % recordSize;
        if (window < recordSize)
            window = recordSize;
    }
    windowLength_ = static_cast<std::uint32_t>(window);
    windowOffset_ = 0;
    // A newly attached view stands at the end, so the reads give nothing until a seek.
    currentTime_ = reader.lastTime();
    currentIndex_ = reader.recordCount();
}

void ITLogView::standAtEnd()
{
    currentIndex_ = reader_ ? reader_->recordCount() : 0;
    currentTime_ = reader_ ? reader_->lastTime() : 0;
}

void ITLogView::cover(std::uint64_t position)
{
    const std::uint32_t recordSize = reader_->recordSize();
    // A window of an earlier opening of the file is gone with it.
    if (viewBase_ && generation_ == reader_->generation() && position >= windowOffset_ &&
        position + recordSize <= windowOffset_ + mappedLength_)
        return;
    std::uint64_t start = position;
    const std::uint64_t fileSize = reader_->fileSize();
    // A window that would pass the end of the file is moved back and keeps its length: with 10000
    // bytes, a window of 4000 and position 8000 it starts at 6000 and still holds the record.
    if (start + windowLength_ > fileSize)
        start = fileSize - windowLength_;
    const std::uint64_t granularity = reader_->allocationGranularity();
    // mapView takes offsets that are multiples of the granularity. With 65536, a start of 100000
    // becomes offset 65536 and the length grows by 34464, so the window still reaches as far.
    const std::uint64_t offset = start - start % granularity;
    const std::size_t length = static_cast<std::size_t>(windowLength_ + (start - offset));
    const std::uint8_t* old = generation_ == reader_->generation() ? viewBase_ : nullptr;
    generation_ = reader_->generation();
    // Forgotten before the call, so that a throw or a null from mapView leaves no pointer into an
    // old window.
    viewBase_ = nullptr;
    record_ = nullptr;
    mappedLength_ = 0;
    const std::uint8_t* base = reader_->mapView(old, offset, length);
    if (!base)
        throwMapFailure();
    viewBase_ = base;
    windowOffset_ = offset;
    mappedLength_ = length;
    ++mapCount_;
}

std::uint64_t ITLogView::recordsInWindow() const
{
    // Turns record_ back into a file position. A record cut by the window's end is not counted:
    // with 80-byte records, 4050 bytes left give 50 records.
    const std::uint64_t position = windowOffset_ + std::uint64_t(record_ - viewBase_);
    return (windowOffset_ + mappedLength_ - position) / reader_->recordSize();
}

bool ITLogView::seek(std::uint64_t index)
{
    if (!reader_ || index >= reader_->recordCount()) {
        standAtEnd();
        return false;
    }
    const std::uint64_t position = reader_->dataStart() + index * reader_->recordSize();
    cover(position);
    record_ = viewBase_ + (position - windowOffset_);
    TimeRead read{record_, 0, 0, reader_->timeHighOffset(), reader_->timeLowOffset()};
    // Mapped pages are read from the file when first touched, so a file that shrank or a failed
    // disk read shows up as a fault here and not when the mapping is made.
    if (!korr::MemoryMappedFile::guardedAccess(record_, reader_->recordSize(), readTimeWords,
                                               &read))
        throwMapFailure();
    currentTime_ = reader_->timeOfWords(read.high, read.low);
    currentIndex_ = index;
    return true;
}

// Stands on a record whose time equals the wanted one, else on the last record before it, else on
// the first record. With times 0, 100 and 200, time 150 lands on record 1, 200 on record 2 and -5
// on record 0. The index or the current position narrows the range, then a binary search seeks
// from record to record. The result relies on times that do not go backwards.
void ITLogView::seekTime(std::int64_t time)
{
    if (!reader_)
        return;
    const std::uint64_t count = reader_->recordCount();
    // At the end the view stands on no record, though its time is the last
    // record's.
    if (time == currentTime_ && currentIndex_ < count)
        return;
    if (count <= 1) {
        seek(0);
        return;
    }

    std::uint64_t first = 0;
    std::uint64_t last = count; // the records [first, last) are searched
    const std::vector<std::int64_t>& index = reader_->timeIndex();
    if (!index.empty()) {
        const std::uint64_t step = reader_->indexStep();
        const std::uint64_t entries = index.size();
        // The entry at or before the current record. Past the last sample it leaves the index:
        // with 20000 records, step 2 and 8192 entries, record 19000 gives 9500, hence the clamps
        // below.
        const std::uint64_t e = currentIndex_ / step;
        std::uint64_t from, to; // the entries [from, to) are searched
        if (time < currentTime_) {
            from = 0;
            to = e < entries ? e + 1 : entries;
        } else {
            from = e < entries ? e : entries - 1;
            to = entries;
        }
        // Needs ascending entries, which buildTimeIndex ensures by emptying the index otherwise.
        const auto found = std::lower_bound(index.begin() + from, index.begin() + to, time);
        if (found == index.begin() + to) {
            // Every searched entry lies below t: the record lies after the
            // last of them.
            first = (to - 1) * step;
            last = count;
        } else {
            // The wanted record lies no later than the found entry and not before the one ahead of
            // it, so two steps cover it. With step 2 and position 10 the records 18 to 21 are
            // searched, entry 10 being record 20.
            const std::uint64_t position = std::uint64_t(found - index.begin());
            const std::uint64_t j = position == 0 ? 0 : position - 1;
            first = j * step;
            last = std::min(first + 2 * step, count);
        }
    } else if (time < currentTime_) {
        // Without an index the current record is the only bound known: earlier times lie before
        // it, later ones from it on.
        last = std::min(currentIndex_, count);
    } else {
        first = currentIndex_;
    }
    if (first >= count)
        first = count - 1;
    if (last <= first)
        last = first + 1;

    // The first record of the range whose time is not below t.
    std::uint64_t low = first, high = last;
    while (low < high) {
        const std::uint64_t middle = low + (high - low) / 2;
        seek(middle);
        if (currentTime_ < time)
            low = middle + 1;
        else
            high = middle;
    }
    // Past every record of the range: its last record is the one before t.
    if (low == last)
        low = last - 1;
    // The last probe may have been another record, so the view is placed again before its time is
    // compared.
    seek(low);
    if (currentTime_ > time && low != first)
        seek(low - 1);
}

std::uint32_t ITLogView::readSamples(std::uint32_t channel, SampleBlock& block)
{
    if (!reader_ || currentIndex_ >= reader_->recordCount() || channel >= reader_->channelCount())
        return 0;
    const bool floats = block.layout().valueType == 0;
    RunRead run{};
    run.recordSize = reader_->recordSize();
    run.valueOffset = channel * 4;
    run.highOffset = reader_->timeHighOffset();
    run.lowOffset = reader_->timeLowOffset();
    run.firstTime = reader_->firstTime();
    run.swap = reader_->swapsWords();
    std::int64_t* times = block.times.empty() ? nullptr : block.times.data();
    PackedValue* values = block.decoded.empty() ? nullptr : block.decoded.data();
    std::uint8_t* raw =
        !floats && !block.raw.empty() && block.recordSize() == 4 ? block.raw.data() : nullptr;

    // The count and the arrays in use all limit the read: a count of 1000 with 800 decoded entries
    // reads 800. The cap lets the 32-bit return value hold the result.
    std::uint64_t n =
        std::min<std::uint64_t>(block.count(), std::numeric_limits<std::uint32_t>::max());
    if (times)
        n = std::min<std::uint64_t>(n, block.times.size());
    if (values)
        n = std::min<std::uint64_t>(n, block.decoded.size());
    if (raw)
        n = std::min<std::uint64_t>(n, block.raw.size() / 4);
    std::uint64_t k = 0;
    // The view stands on a record of its window: read the run of records
    // the window holds from there, then move on to the next window.
    if (!record_ && !seek(currentIndex_))
        return 0;
    while (k < n) {
        const std::uint64_t inWindow = recordsInWindow();
        const std::uint64_t left = reader_->recordCount() - currentIndex_;
        // At least 1, since seek and the step below leave record_ on a whole record of the window;
        // this is what makes the loop advance.
        const std::uint64_t records = std::min({n - k, inWindow, left});
        run.record = record_;
        run.records = records;
        run.times = times ? times + k : nullptr;
        run.values = values ? values + k : nullptr;
        run.raw = raw ? raw + k * 4 : nullptr;
        // The record after the run is read with it when the window holds it:
        // one guarded pass per run.
        run.readNext = records < inWindow && records < left;
        const std::size_t guarded =
            static_cast<std::size_t>((records + (run.readNext ? 1 : 0)) * run.recordSize);
        if (!korr::MemoryMappedFile::guardedAccess(
                record_, guarded,
                referenceReads_ ? (floats ? readRunPlain<true> : readRunPlain<false>)
                                : (floats ? readRun<true> : readRun<false>),
                &run))
            throwMapFailure();
        k += records;
        // Inside the window the step needs no seek, as nextTime is known. With 100 records wanted
        // and 60 left in the window, the first pass reads 60 and seeks, and the second reads 40.
        if (run.readNext) {
            record_ += records * run.recordSize;
            currentIndex_ += records;
            currentTime_ = run.nextTime;
        } else if (!seek(currentIndex_ + records)) {
            break;
        }
    }
    return static_cast<std::uint32_t>(k);
}

// Reads several channels from one common start, column after column within each small piece of
// records. The view ends after the longest column, and a column with a null block or a channel out
// of range reports 0 records.
void ITLogView::readColumns(ColumnRead* columns, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        columns[i].read = 0;
    if (!reader_ || count == 0 || currentIndex_ >= reader_->recordCount())
        return;
    const std::uint64_t start = currentIndex_;
    if (referenceReads_) {
        std::uint64_t end = start;
        for (std::size_t i = 0; i < count; ++i) {
            if (!columns[i].block)
                continue;
            seek(start);
            columns[i].read = readSamples(columns[i].channel, *columns[i].block);
            end = std::max(end, currentIndex_);
        }
        seek(end);
        return;
    }

    struct Column
    {
        std::int64_t* times = nullptr;
        PackedValue* values = nullptr;
        std::uint8_t* raw = nullptr;
        // Stays 0 for a skipped column, which gives it no records in any piece.
        std::uint64_t limit = 0;
        bool copiesTimes = false;
    };
    std::vector<Column> state(count);
    std::vector<RunRead> runs(count);
    std::vector<std::uint8_t> floats(count, 0);
    std::uint64_t most = 0;
    for (std::size_t i = 0; i < count; ++i) {
        RunRead& run = runs[i];
        run.recordSize = reader_->recordSize();
        run.highOffset = reader_->timeHighOffset();
        run.lowOffset = reader_->timeLowOffset();
        run.firstTime = reader_->firstTime();
        run.swap = reader_->swapsWords();
        if (columns[i].channel >= reader_->channelCount() || !columns[i].block)
            continue;
        SampleBlock& block = *columns[i].block;
        run.valueOffset = columns[i].channel * 4;
        floats[i] = block.layout().valueType == 0;
        Column& column = state[i];
        column.times = block.times.empty() ? nullptr : block.times.data();
        column.values = block.decoded.empty() ? nullptr : block.decoded.data();
        column.raw = !floats[i] && !block.raw.empty() && block.recordSize() == 4 ? block.raw.data()
                                                                                 : nullptr;
        std::uint64_t n =
            std::min<std::uint64_t>(block.count(), std::numeric_limits<std::uint32_t>::max());
        if (column.times)
            n = std::min<std::uint64_t>(n, block.times.size());
        if (column.values)
            n = std::min<std::uint64_t>(n, block.decoded.size());
        if (column.raw)
            n = std::min<std::uint64_t>(n, block.raw.size() / 4);
        column.limit = n;
        most = std::max(most, n);
    }
    if (most == 0)
        return;
    if (!record_ && !seek(currentIndex_))
        return;

    const std::uint32_t recordSize = reader_->recordSize();
    // 80-byte records give 512 to a piece; a record over 40 KiB still gives 1, so the loop
    // advances.
    const std::uint64_t piece = std::max<std::uint64_t>(kPieceBytes / recordSize, 1);
    std::uint64_t k = 0;
    while (k < most) {
        const std::uint64_t inWindow = recordsInWindow();
        const std::uint64_t left = reader_->recordCount() - currentIndex_;
        const std::uint64_t records = std::min({most - k, inWindow, left, piece});
        const std::int64_t* shared = nullptr;
        for (std::size_t i = 0; i < count; ++i) {
            Column& column = state[i];
            RunRead& run = runs[i];
            run.record = record_;
            // A shorter column ends inside a piece: with limit 700, the piece from 512 gives it
            // 188 records and later pieces none.
            run.records = column.limit > k ? std::min(records, column.limit - k) : 0;
            run.values = column.values ? column.values + k : nullptr;
            run.raw = column.raw ? column.raw + k * 4 : nullptr;
            run.times = column.times && run.records ? column.times + k : nullptr;
            run.readNext = false;
            // Every column that reads the whole piece has the same times:
            // the first computes them, the others copy.
            column.copiesTimes = false;
            if (run.times && run.records == records) {
                if (!shared) {
                    shared = run.times;
                } else {
                    column.copiesTimes = true;
                    run.times = nullptr;
                }
            }
        }
        PieceRead read{runs.data(), floats.data(), count};
        if (!korr::MemoryMappedFile::guardedAccess(
                record_, static_cast<std::size_t>(records * recordSize), readPiece, &read))
            throwMapFailure();
        for (std::size_t i = 0; i < count; ++i)
            if (state[i].copiesTimes)
                std::memcpy(state[i].times + k, shared, records * sizeof(std::int64_t));
        k += records;
        if (records < inWindow && records < left) {
            // currentTime_ is not kept up here; the seek after the loop sets it.
            record_ += records * recordSize;
            currentIndex_ += records;
        } else if (!seek(start + k)) {
            break;
        }
    }
    // Stands after the last record read, with its time.
    seek(start + k);
    for (std::size_t i = 0; i < count; ++i)
        columns[i].read = static_cast<std::uint32_t>(std::min(k, state[i].limit));
}

// ---- Cache ----

ITLogViewCache::~ITLogViewCache()
{
    free_.clear();
    used_.clear();
}

// The cache keeps ownership, and the pointer is the caller's to use until release. Null means that
// the limit on lent views is reached; a limit of 0 sets none.
ITLogView* ITLogViewCache::acquire(korr::CriticalSection& lock)
{
    {
        korr::CriticalSection::ScopedLock hold(lock);
        if (!free_.empty()) {
            // splice moves the list node, so the view keeps its address and nothing is allocated.
            // release puts views at the front, so the one given back last is lent first, with its
            // reader and position still set.
            used_.splice(used_.begin(), free_, free_.begin());
            --freeCount_;
            ++usedCount_;
            return used_.front().get();
        }
        if (limit_ != 0 && usedCount_ >= limit_)
            return nullptr;
    }
    // A new view is made outside the lock; a limit reached meanwhile frees
    // it again after the lock is left.
    Views made;
    made.push_back(std::make_unique<ITLogView>());
    korr::CriticalSection::ScopedLock hold(lock);
    // Tested again, as other threads may have taken the last places while no lock was held.
    if (limit_ != 0 && usedCount_ >= limit_)
        return nullptr;
    used_.splice(used_.begin(), made, made.begin());
    ++usedCount_;
    return used_.front().get();
}

void ITLogViewCache::release(ITLogView* view, korr::CriticalSection& lock)
{
    if (!view)
        return;
    korr::CriticalSection::ScopedLock hold(lock);
    const auto found = std::find_if(used_.begin(), used_.end(),
                                    [view](const auto& node) { return node.get() == view; });
    // A view that is not on the used list, such as one released twice, is ignored, which keeps the
    // counts right.
    if (found == used_.end())
        return;
    free_.splice(free_.begin(), used_, found);
    --usedCount_;
    ++freeCount_;
}

void ITLogViewCache::dropFree()
{
    // Takes no lock itself, so the caller must keep acquire and release out meanwhile. Views that
    // are lent out are not touched.
    free_.clear();
    freeCount_ = 0;
}

} // namespace lumo
