/*
 * Serves an STF log to the analysis: samples, times, markers, notes, saving and setups, all backed
 * by one file object. Reads take the source's read lock, lease a reader from a pool, and get their
 * bytes from memory, from the reader's own stream, or from the shared session under its mutex.
 * Operations that change the store take the write lock and, for saves, raise a state number that
 * makes bytes held by readers stale. While the source is active, background threads copy streamed
 * sources into memory within a process-wide budget; a generation number tells them when to give
 * up. Opening builds the channel table that the reads share.
 */
#include "analysis/logdata/LogDataSourceStf.h"

#include "analysis/logs/LoggerSetupStu.h"
#include "analysis/logs/SampleBlock.h"
#include "analysis/logs/SampleWidening.h"
#include "analysis/logs/StfFormat.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/paths/Paths.h"
#include "core/runtime/files/TempFiles.h"
#include "ecu/calibration/CalibrationFileIO.h"
#include "ecu/definition/Vdf.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace lumo {

namespace stfsource {

using WriteLock = korr::RwMutex::WriteLock;
using ReadLock = korr::RwMutex::ReadLock;
using Fields = LogChannelInfoFields;
using u128 = unsigned __int128;
using i128 = __int128;

// The raw type of sources whose samples are 8-byte doubles. It also goes into the first byte of
// each decoded entry.
constexpr std::uint32_t kStfDoubleType = 72;
// The lower bound used with it is its negation, not the type's minimum, so a clamped time can be
// negated without overflow.
constexpr TimeValue kStfLargestTime = std::numeric_limits<TimeValue>::max();
constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;

// The resident copies of every STF source of the process.
std::mutex& budgetMutex()
{
    // A function-local static is built on first use and only once, even when several threads
    // arrive together, so the order of static initialisation does not matter.
    static std::mutex mutex;
    return mutex;
}
std::uint64_t residentTotal = 0; // under budgetMutex()

// Takes the bytes from the budget when they fit; false otherwise.
bool reserveResident(std::uint64_t bytes)
{
    const std::uint64_t residentLimit = LogDataSourceStf::residentBudget();
    std::lock_guard<std::mutex> guard(budgetMutex());
    // The room left is compared instead of a sum, which could wrap. The first test keeps the
    // subtraction from wrapping when the limit now lies below what is already taken. With a limit
    // of 100 and 70 taken, 30 more fit and 31 are refused.
    if (residentTotal > residentLimit || bytes > residentLimit - residentTotal)
        return false;
    residentTotal += bytes;
    return true;
}

// Counterpart of reserveResident: each successful reservation is given back once, by the copy that
// failed or by the unload. The total stops at zero instead of wrapping.
void giveBackResident(std::uint64_t bytes)
{
    std::lock_guard<std::mutex> guard(budgetMutex());
    residentTotal -= std::min(residentTotal, bytes);
}

// Brings a 128-bit intermediate back into the range of a time. Callers compute wide and clamp once
// at the end, so no step before it overflows.
TimeValue clampTime(i128 value)
{
    if (value > kStfLargestTime)
        return kStfLargestTime;
    if (value < -kStfLargestTime)
        return -kStfLargestTime;
    return static_cast<TimeValue>(value);
}

// Seconds as a rational, in nanoseconds (toward zero); 0 for a zero
// denominator.
TimeValue rationalTime(const korr::RationalS64& seconds)
{
    if (seconds.denominator == 0)
        return 0;
    // The product is formed in 128 bits because the numerator times a billion can exceed 64. One
    // third of a second gives 333333333, minus one third gives -333333333.
    return clampTime(i128(seconds.numerator) * kNanosecondsPerSecond / seconds.denominator);
}

// index x period in nanoseconds, saturating; 0 without a positive period.
TimeValue indexTime(std::uint64_t index, const korr::RationalS64& period)
{
    if (period.numerator <= 0 || period.denominator <= 0)
        return 0;
    u128 product = 0;
    // Index and period together can need more than 128 bits, hence the checked multiplication; an
    // overflow counts as the largest time. Index 3 at a period of 1/400 s gives 3,000,000,000 /
    // 400 = 7,500,000 ns.
    if (__builtin_mul_overflow(u128(index), u128(period.numerator) * kNanosecondsPerSecond,
                               &product))
        return kStfLargestTime;
    const u128 value = product / u128(period.denominator);
    return value > u128(kStfLargestTime) ? kStfLargestTime : static_cast<TimeValue>(value);
}

// The index of the last sample at or before `offset` nanoseconds after the
// data start: offset / period.
std::uint64_t timeIndex(TimeValue offset, const korr::RationalS64& period)
{
    if (offset <= 0 || period.numerator <= 0 || period.denominator <= 0)
        return 0;
    // Both factors are positive 64-bit values here, so the product fits 128 bits. At a period of
    // 1/400 s an offset of 7,500,000 ns gives index 3, and one nanosecond less gives 2.
    const u128 n = u128(offset) * u128(period.denominator);
    const u128 d = u128(period.numerator) * kNanosecondsPerSecond;
    const u128 index = n / d;
    // Callers store the index as a signed 64-bit number, so it is capped at the largest one.
    return index > u128(std::numeric_limits<std::int64_t>::max())
               ? std::uint64_t(std::numeric_limits<std::int64_t>::max())
               : std::uint64_t(index);
}

std::int32_t rawSizeOf(const stf::Source& source)
{
    return source.description()->rawField.byteCount;
}

// True when the bytes can be had without the store: either a copy the source owns or memory it
// points to.
bool isResident(const stf::Source& source)
{
    return !source.ownCopy.empty() || source.data != nullptr;
}

// The marker kind of a stored kind without an override: 0 to 3 stay, any
// other is 255.
std::uint8_t mappedKind(std::uint8_t stored)
{
    return stored <= 3 ? stored : 255;
}

// The marker of a file's marker record.
LogMarkerRecord markerOf(const stf::MarkerRecord& record)
{
    // The record counts milliseconds; widening before the multiplication keeps a long log from
    // overflowing.
    const TimeValue time = TimeValue(record.timeSinceStart) * 1'000'000;
    // A negative override means there is none. Stored kind 7 without an override becomes 255, and
    // an override of 300 is cut to 255 so that it fits the byte.
    const std::uint8_t kind =
        record.kindOverride >= 0
            ? static_cast<std::uint8_t>(std::min<std::int16_t>(record.kindOverride, 255))
            : mappedKind(record.kind);
    // Made with the kind as its index, as markers of a kind are.
    LogMarkerRecord marker(kind, time);
    marker.kind = kind;
    marker.id = record.identifier;
    // The stored kind is kept beside the effective one, because markerInput needs both to decide
    // whether an override has to be written.
    marker.rawKind = record.kind;
    marker.enabled = record.flag1;
    marker.shown = record.flag2;
    marker.split = record.flag3;
    marker.name = record.name;
    marker.text = record.description;
    // The date here is only a placeholder for checking the clock fields; just the time of day is
    // taken from the result. Clock fields that form no valid time leave the marker's wall clock as
    // it was constructed.
    const korr::DateTime timeOfDay = korr::makeDateTime(2000, 1, 1, record.hour, record.minute,
                                                        record.second, record.milliseconds * 1000);
    if (!timeOfDay.isEmpty()) {
        marker.wallClock.timeOfDay = timeOfDay.timeOfDay;
        if (record.hasDate()) {
            // The full date replaces the wall clock only when it is valid; otherwise the time of
            // day set above stays, without a date.
            const korr::DateTime dated = korr::makeDateTime(
                stf::markerYear(record.year), record.month, record.day, record.hour, record.minute,
                record.second, record.milliseconds * 1000);
            if (!dated.isEmpty())
                marker.wallClock = dated;
        }
    }
    return marker;
}

// The file's form of a marker: its clock fields from the wall-clock time.
stf::MarkerInput markerInput(const LogMarkerRecord& marker)
{
    stf::MarkerInput input;
    input.identifier = marker.id;
    input.time = marker.time;
    input.kind = static_cast<std::uint8_t>(marker.rawKind);
    // An override is written only when reading the stored kind back would give another kind.
    // Stored 7 with kind 255 needs none; stored 7 with kind 2 gets the override 2.
    if (marker.kind != mappedKind(input.kind))
        input.kindOverride = marker.kind;
    input.flag1 = marker.enabled;
    input.flag2 = marker.shown;
    input.flag3 = marker.split;
    input.name = marker.name;
    input.description = marker.text;
    // Limited to one day, so the hour stays at 23 or below and the narrow casts lose nothing.
    // 3,723,004 ms becomes 1 h, 2 min, 3 s and 4 ms.
    const std::int64_t ns = std::clamp<std::int64_t>(marker.wallClock.timeOfDay, 0,
                                                     24 * 3600 * kNanosecondsPerSecond - 1);
    const std::int64_t ms = ns / 1'000'000;
    input.hour = static_cast<std::uint8_t>(ms / 3'600'000);
    input.minute = static_cast<std::uint8_t>(ms / 60'000 % 60);
    input.second = static_cast<std::uint8_t>(ms / 1000 % 60);
    input.milliseconds = static_cast<std::uint16_t>(ms % 1000);
    // Day 0 stands for a wall clock without a date; the input then carries the clock fields alone.
    if (marker.wallClock.day != 0) {
        // The civil date of a Julian Day Number.
        const std::int64_t a = marker.wallClock.day + 32044;
        // Integer arithmetic on 400-year and 4-year cycles. Day 2451545 gives a = 2483589, b = 67,
        // c = 36465, d = 99, e = 306 and m = 10, which is 1 January 2000.
        const std::int64_t b = (4 * a + 3) / 146097;
        const std::int64_t c = a - 146097 * b / 4;
        const std::int64_t d = (4 * c + 3) / 1461;
        const std::int64_t e = c - 1461 * d / 4;
        // Months are counted from March as 0 to February as 11, so the leap day falls at the end
        // of the counted year. That is why January and February, m of 10 and 11, add one to the
        // year below.
        const std::int64_t m = (5 * e + 2) / 153;
        stf::MarkerInput::Date date;
        date.day = static_cast<std::uint8_t>(e - (153 * m + 2) / 5 + 1);
        date.month = static_cast<std::uint8_t>(m + 3 - 12 * (m / 10));
        date.year = static_cast<std::uint16_t>(100 * b + d - 4800 + m / 10);
        input.date = date;
    }
    return input;
}

} // namespace stfsource

using namespace stfsource;

// A pool reader held for one read: returned however the read ends.
class LogDataSourceStf::ReaderLease
{
public:
    // The lease may come out empty: takeReader returns null once the reader limit is reached. Code
    // that has another way to read tests the lease first; the others call reader() and get the
    // exception.
    explicit ReaderLease(LogDataSourceStf& owner) : owner_(owner), reader_(owner.takeReader()) {}
    ~ReaderLease()
    {
        if (reader_)
            owner_.returnReader(reader_);
    }
    ReaderLease(const ReaderLease&) = delete;
    ReaderLease& operator=(const ReaderLease&) = delete;

    Reader& reader() const
    {
        if (!reader_)
            throw std::logic_error("StfChannelReader: Invalid reader handle.");
        return *reader_;
    }
    explicit operator bool() const { return reader_ != nullptr; }

private:
    LogDataSourceStf& owner_;
    Reader* reader_;
};

LogDataSourceStf::LogDataSourceStf(LogDataSourceHost* host, AnalysisServicesPtr services)
    : LogDataSource(host, std::move(services))
{
    file_.setMathHooks(mathHooksOf(analysisServices()));
    // The finder keeps the bare host pointer, so the host must stay alive for as long as the file
    // may look up a definition. Without a host no finder is set.
    if (host)
        file_.setEcuDefinitionFinder(
            [host](const vellora::EcuIdentity& identity) { return host->openVdf(identity); });
}

LogDataSourceStf::~LogDataSourceStf()
{
    // Nobody holds the lock now: the copy threads see the new generation at
    // their next step and end.
    ++copyGeneration_;
    // The threads use this object, so they are joined before anything is torn down. It has to
    // happen without the source's lock, since a copier may be waiting for that lock and the join
    // would never return.
    waitForResidentCopies();
    releaseStreams();
    unloadResident();
}

// ---- Texts ----

bool LogDataSourceStf::isStreamed()
{
    // The local variable hides the method of the same name from its own initialiser on, hence the
    // explicit this.
    ReadLock lock(this->lock());
    return file_.isStreamed();
}

void LogDataSourceStf::comment(korr::String& out)
{
    ReadLock lock(this->lock());
    out = file_.userNotes();
}

void LogDataSourceStf::notes(korr::String& out)
{
    ReadLock lock(this->lock());
    out = file_.notesDocument().toText();
}

void LogDataSourceStf::setComment(const korr::String& text)
{
    WriteLock lock(this->lock());
    file_.setUserNotes(text);
}

void LogDataSourceStf::setNotes(const korr::String& text)
{
    WriteLock lock(this->lock());
    LogNotes parsed;
    // Parsed into a separate object first, so a text that cannot be parsed leaves the present
    // notes untouched.
    if (parsed.fromText(text))
        file_.notesDocument() = parsed;
}

void LogDataSourceStf::setLoggerVersion(const korr::String& text)
{
    WriteLock lock(this->lock());
    file_.notesDocument().setLoggerVersion(text);
}

void LogDataSourceStf::setLoggerSerial(const korr::String& text)
{
    WriteLock lock(this->lock());
    file_.notesDocument().setLoggerSerial(text);
}

// ---- Saving ----

bool LogDataSourceStf::saveAs(korr::String* error, const korr::String& fileName)
{
    korr::String message;
    bool saved = false;
    {
        WriteLock lock(this->lock());
        // Raised before the store is touched, and so also when the save fails: window compares
        // this number and no longer serves bytes that a reader held from before.
        ++storeState_;
        const korr::String folder = korr::tempFolder();
        if (!folder.empty())
            ZP5_setGlobalTempDir(folder.toUtf16().c_str());
        // An empty name means saving to the file's own path; only when that is empty too is the
        // name refused.
        const korr::String path = fileName.empty() ? file_.path() : fileName;
        if (path.empty()) {
            message = korr::translate("Invalid filename");
        } else {
            try {
                std::vector<stf::MarkerInput> markers;
                // The published markers are what gets written, converted back to the file's form.
                // Without published markers the list handed over is empty.
                if (const LogDataMarkerInfoPtr info = markerInfo())
                    for (const LogMarkerRecord& marker : info->markers)
                        markers.push_back(markerInput(marker));
                file_.setMarkers(markers, lapSource());
                saved = file_.save(path);
                if (!saved) {
                    // The most telling message wins: a read-only target first, then the file's own
                    // error, then a general text, so a failure reported by the save never ends
                    // with an empty message.
                    if (korr::pathExists(path) && korr::isReadOnlyFile(path))
                        message = korr::String(korr::translate("'%0' is read only.")).arg(path);
                    else
                        message = file_.lastError();
                    if (message.empty())
                        message = korr::String(korr::translate("Failed to save '%0'")).arg(path);
                }
            } catch (const std::exception& e) {
                // Nothing derived from the standard exception leaves this method from here: marker
                // conversion and saving both end up as a false result with a message.
                saved = false;
                message = korr::String::fromUtf8(e.what());
            }
        }
    }
    if (!saved && error)
        *error = message;
    return saved;
}

bool LogDataSourceStf::save(const korr::String& fileName, korr::String* error)
{
    korr::String message;
    bool saved = false;
    {
        // The notes are written into the store before it is saved: a
        // writer's lock, so that two saves never share the store.
        WriteLock lock(this->lock());
        ++storeState_;
        const korr::String path = fileName.empty() ? file_.path() : fileName;
        // Only the notes go through this path; the markers are not collected and handed over as
        // saveAs does.
        saved = file_.saveNotes(path, message);
    }
    if (!saved && error)
        *error = message;
    return saved;
}

void LogDataSourceStf::storeChannelInfo(const LogChannelInfoPtr& description)
{
    if (!description)
        return;
    WriteLock lock(this->lock());
    // The file counts as modified only when it took the description.
    if (file_.addMathChannel(description))
        file_.setModified();
}

// ---- Reader pool ----

LogDataSourceStf::Reader* LogDataSourceStf::takeReader()
{
    std::lock_guard<std::mutex> guard(poolMutex_);
    std::unique_ptr<Reader> reader;
    // The reader returned last is reused first, together with its stream, buffers and held bytes.
    // The limit counts only readers in use, and 0 means no limit.
    if (!freeReaders_.empty()) {
        reader = std::move(freeReaders_.back());
        freeReaders_.pop_back();
    } else if (readerLimit_ == 0 || readersInUse_.size() < readerLimit_) {
        reader = std::make_unique<Reader>();
    } else {
        return nullptr;
    }
    Reader* taken = reader.get();
    // The pool keeps ownership while the reader is out; the caller holds a borrowed pointer and
    // has to hand it to returnReader.
    readersInUse_.push_back(std::move(reader));
    return taken;
}

void LogDataSourceStf::returnReader(Reader* reader)
{
    std::lock_guard<std::mutex> guard(poolMutex_);
    // Found by address among the readers in use; a pointer that is not there is ignored. The
    // reader keeps its stream and buffer, so the next read can profit from its read-ahead.
    for (auto it = readersInUse_.begin(); it != readersInUse_.end(); ++it) {
        if (it->get() == reader) {
            freeReaders_.push_back(std::move(*it));
            readersInUse_.erase(it);
            return;
        }
    }
}

ZP5_Stream* LogDataSourceStf::streamFor(Reader& reader)
{
    // Made under the pool's lock: the read lock stays a read lock, and the
    // store hands out one stream at a time.
    std::lock_guard<std::mutex> guard(poolMutex_);
    // One failed creation stops further attempts until the next open, and reads fall back to the
    // shared session. The pool's mutex is taken before the session's here, so code holding the
    // session's mutex must not call this method.
    if (!reader.stream && streamsAllowed_) {
        std::lock_guard<std::mutex> session(sessionMutex_);
        reader.stream = file_.createStream();
        if (!reader.stream)
            streamsAllowed_ = false;
    }
    return reader.stream;
}

void LogDataSourceStf::releaseStreams()
{
    std::lock_guard<std::mutex> guard(poolMutex_);
    for (auto* list : {&readersInUse_, &freeReaders_})
        for (const std::unique_ptr<Reader>& reader : *list)
            if (reader->stream) {
                // Cleared along with the destruction, so that streamFor makes a new stream if the
                // reader is used again.
                file_.destroyStream(reader->stream);
                reader->stream = nullptr;
            }
    // Readers in use belong to reads under the read lock, which the callers
    // of this exclude; only the free ones go.
    freeReaders_.clear();
}

void LogDataSourceStf::setReaderLimit(std::size_t limit)
{
    std::lock_guard<std::mutex> guard(poolMutex_);
    // Applies to later requests only: readers already out stay out, even when they exceed the new
    // limit.
    readerLimit_ = limit;
}

// ---- Reads ----

template <class F>
auto LogDataSourceStf::onCounter(const stf::TimeSource& timeSource, F&& lookup)
{
    // The store is needed only for a counter that has a stored value and no copy of its own. In
    // the other cases the lookup runs with no stream and without taking a mutex.
    const stf::Source* counter = timeSource.counter.get();
    if (!counter || !counter->value || !counter->ownCopy.empty())
        return lookup(nullptr);
    ReaderLease lease(*this);
    // An exhausted pool is no error here: an empty lease leads to the same fallback as a reader
    // without a stream, the session under its mutex.
    if (ZP5_Stream* stream = lease ? streamFor(lease.reader()) : nullptr)
        return lookup(stream);
    std::lock_guard<std::mutex> guard(sessionMutex_);
    return lookup(nullptr);
}

// The pointer goes into the channel table, which open and close rebuild, so it is good only while
// the caller keeps those out. Null stands for an index out of range.
const LogDataSourceStf::ChannelState* LogDataSourceStf::channelAt(std::int32_t channel) const
{
    if (channel < 0 || static_cast<std::size_t>(channel) >= channels_.size())
        return nullptr;
    return &channels_[static_cast<std::size_t>(channel)];
}

// Finds the bytes of a range in the cheapest place: the source's own copy, its memory, the bytes
// the reader already holds, then the store. The result points into one of these and is not owned;
// a further call with the same reader may overwrite it. Only the first `got` bytes count, and they
// can be fewer than asked for.
const std::uint8_t* LogDataSourceStf::window(Reader& reader, const stf::Source& source,
                                             std::uint64_t begin, std::uint64_t length,
                                             std::uint64_t& got)
{
    got = 0;
    if (!source.ownCopy.empty()) {
        if (begin < source.ownCopy.size())
            got = std::min<std::uint64_t>(length, source.ownCopy.size() - begin);
        return source.ownCopy.data() + begin;
    }
    if (source.data) {
        // The length is taken as given, so callers must cut the range at the source's dataBytes
        // first, as readSamples and readDoubles do.
        got = length;
        return source.data + begin;
    }
    if (!source.value)
        return nullptr;
    // Only a store opened for reading keeps its values as they are between
    // saves; one open for update may rewrite them, and reads no more than
    // asked.
    const bool sameValue =
        reader.value == source.value && reader.heldState == storeState_ && !isOpenForUpdate();
    // Written with differences, so large offsets cannot wrap; the test that begin is not below
    // heldFrom comes first for the same reason. With 500 bytes held from 1000, a request at 1200
    // is served up to 300 bytes long; 301 goes to the store.
    if (sameValue && begin >= reader.heldFrom && begin - reader.heldFrom <= reader.held &&
        length <= reader.held - (begin - reader.heldFrom)) {
        // Read ahead by the request before.
        got = length;
        // Moved on for served requests too; otherwise a walk would no longer be recognised as
        // going onward once the held bytes run out.
        reader.lastEnd = begin + length;
        return reader.buffer.data() + (begin - reader.heldFrom);
    }
    // A request that goes on where the last one of the value ended reads
    // ahead: a walk from start to end costs a call into the store per
    // kStfReadAhead bytes instead of one per request, and a jump elsewhere
    // reads no more than it asks for.
    constexpr std::uint64_t kStfReadAhead = 128 * 1024;
    // After a read of 4096 bytes at 0, a request at 4096 fetches 131072 bytes, and the next 31
    // requests of that size are answered from the buffer.
    const bool onward = sameValue && begin == reader.lastEnd;
    std::uint64_t want = onward ? std::max(length, kStfReadAhead) : length;
    // Forgotten before the buffer is overwritten: if the resize or the read throws, no later call
    // can match the old range against new contents.
    reader.value = nullptr;
    reader.held = 0;
    const auto read = [&] {
        std::uint64_t n = 0;
        reader.buffer.resize(static_cast<std::size_t>(want));
        if (ZP5_Stream* stream = streamFor(reader)) {
            n = ZP5_readStream(stream, source.value, begin, reader.buffer.data(), want);
        } else if (source.session) {
            std::lock_guard<std::mutex> guard(sessionMutex_);
            n = ZP5_readValue(source.session, source.value, begin, reader.buffer.data(), want);
        }
        // Without a stream and a session the count stays 0. A count above the request is cut, so
        // callers never go beyond the buffer.
        return std::min(n, want);
    };
    got = read();
    if (want > length && got < length) {
        // The bytes ahead failed (a file shorter than its values): the
        // request alone, as without reading ahead.
        want = length;
        got = read();
    }
    reader.value = source.value;
    reader.heldFrom = begin;
    // Everything read is recorded as held, while the caller is told of no more than it asked for.
    reader.held = got;
    reader.heldState = storeState_;
    got = std::min(got, length);
    reader.lastEnd = begin + got;
    return reader.buffer.data();
}

// Writes the times of consecutive samples, either from the source's time source or from its fixed
// period and data start. It uses the reader's time buffer but not its byte buffer, so a window
// fetched before stays intact.
void LogDataSourceStf::fillTimes(Reader& reader, const stf::Source& source, std::uint64_t first,
                                 std::uint64_t count, TimeValue* out)
{
    if (const stf::TimeSource* timeSource = source.timeSource.get()) {
        reader.times.clear();
        // Counters of a streamed store are read through the store.
        const stf::Source* counter = timeSource->counter.get();
        // A counter kept in the store without a stream has to be read through the shared session,
        // so that case alone takes the session's mutex below.
        ZP5_Stream* stream = counter && counter->value ? streamFor(reader) : nullptr;
        if (stream || !counter || !counter->value) {
            stf::times(*timeSource, first, count, reader.times, stream);
        } else {
            std::lock_guard<std::mutex> guard(sessionMutex_);
            stf::times(*timeSource, first, count, reader.times, nullptr);
        }
        // If fewer times come back than asked for, the remaining entries of the output keep their
        // values.
        std::copy_n(reader.times.begin(), std::min<std::size_t>(count, reader.times.size()), out);
        return;
    }
    const korr::RationalS64 period = source.description()->rate().period;
    const TimeValue start = rationalTime(source.dataStart);
    // A whole number of nanoseconds per sample steps without a division,
    // as long as the last time fits.
    if (period.numerator > 0 && period.denominator > 0) {
        const i128 scaled = i128(period.numerator) * stfsource::kNanosecondsPerSecond;
        // This is the time one step after the last sample, because the loop below still adds a
        // step after its final store. Checking that value keeps the signed addition from
        // overflowing.
        const i128 last = i128(start) + i128(first + count) * (scaled / period.denominator);
        // A period of 1/400 s gives 1,000,000,000 / 400 = 2,500,000 with no remainder and can be
        // stepped. A period of 1/3 s leaves a remainder, and adding a truncated step would drift.
        if (scaled % period.denominator == 0 && last < kStfLargestTime && last > -kStfLargestTime) {
            const auto step = static_cast<TimeValue>(scaled / period.denominator);
            TimeValue time = static_cast<TimeValue>(i128(start) + i128(first) * step);
            for (std::uint64_t i = 0; i < count; ++i, time += step)
                out[i] = time;
            return;
        }
    }
    // Each time is worked out from its index, so the rounding of one sample does not carry over to
    // the next. Without a positive period every sample gets the start time.
    for (std::uint64_t i = 0; i < count; ++i)
        out[i] = clampTime(i128(start) + indexTime(first + i, period));
}

// Reads one range of a channel into the block: positions are turned into byte offsets, cut at the
// data and at the block's buffers, fetched through window, then unpacked. The return value is the
// number of samples delivered, which may be below the number requested.
std::int64_t LogDataSourceStf::readSamples(std::int32_t channel, SampleBlock& block,
                                           std::int64_t& nextIndex)
{
    ReadLock lock(this->lock());
    if (!isOpen())
        return 0;
    const std::uint64_t first =
        block.firstIndex > 0 ? static_cast<std::uint64_t>(block.firstIndex) : 0;
    // Set before the checks that follow, so an open source that has nothing to deliver still
    // reports the position the read started from.
    nextIndex = static_cast<std::int64_t>(first);
    const ChannelState* state = channelAt(channel);
    if (!state || !state->source || !state->source->hasData())
        return 0;
    const stf::Source& source = *state->source;
    const std::int32_t rawSize = rawSizeOf(source);
    const LogChannelInfo& description = *source.description();
    const bool isDouble =
        description.rawField.raw_type == static_cast<std::int32_t>(kStfDoubleType);
    if (rawSize < 1 || rawSize > 8 || (isDouble && rawSize != 8))
        throw korr::Exception(korr::translate("Invalid sample size"));
    const auto size = static_cast<std::uint64_t>(rawSize);
    // Formed in 128 bits: in 64 a huge index could wrap to a small offset and return the wrong
    // samples.
    u128 begin128 = u128(first) * size;
    if (begin128 >= source.dataBytes)
        return 0;

    std::uint64_t requested = block.count();
    if (!block.times.empty())
        requested = std::min<std::uint64_t>(requested, block.times.size());
    const std::uint32_t width = block.recordSize();
    if (!isDouble) {
        // The samples the raw buffer holds; an element narrower than a
        // sample cannot hold it.
        if (width < size)
            throw korr::Exception(korr::translate("BufferCpy: raw size mismatch"));
        // Only whole elements count: a raw buffer of 100 bytes with elements of 8 takes 12
        // samples.
        requested = std::min<std::uint64_t>(requested, block.raw.size() / width);
    }
    const auto begin = static_cast<std::uint64_t>(begin128);
    // With 2-byte samples, first 10, 100 requested and 120 bytes of data, the range runs from byte
    // 20 to 120, which is 50 samples.
    const std::uint64_t end = static_cast<std::uint64_t>(
        std::min<u128>(u128(first + requested) * size, u128(source.dataBytes)));
    if (end <= begin)
        return 0;

    ReaderLease lease(*this);
    // Throws when the pool has no reader left; unlike onCounter, this read has no fallback.
    Reader& reader = lease.reader();
    std::uint64_t got = 0;
    const std::uint8_t* bytes = window(reader, source, begin, end - begin, got);
    // The division drops a sample of which only some bytes arrived.
    const std::uint64_t count = bytes ? got / size : 0;

    if (isDouble) {
        // Typed values as they are stored; a double stored most significant
        // byte first has its bytes reversed like any other sample.
        const bool reversed = (description.flags & Fields::kMostSignificantFirst) != 0;
        // The list grows but is never shortened, so entries beyond the returned count may be left
        // from an earlier read.
        if (block.decoded.size() < count)
            block.decoded.resize(static_cast<std::size_t>(count));
        for (std::uint64_t i = 0; i < count; ++i) {
            PackedValue& entry = block.decoded[static_cast<std::size_t>(i)];
            // An entry is the type byte followed by the eight bytes of the value, least
            // significant first.
            entry[0] = kStfDoubleType;
            const std::uint8_t* sample = bytes + i * 8;
            if (reversed)
                std::reverse_copy(sample, sample + 8, entry.data() + 1);
            else
                std::memcpy(entry.data() + 1, sample, 8);
        }
    } else {
        // Each sample in the low bytes of its element (the bytes above it
        // zero), least significant first: the bytes of a sample stored most
        // significant first reversed.
        widenSamples(bytes, static_cast<unsigned>(size), block.raw.data(), width,
                     static_cast<std::size_t>(count),
                     (description.flags & Fields::kMostSignificantFirst) != 0);
    }

    if (!block.times.empty() && count)
        fillTimes(reader, source, first, count, block.times.data());
    nextIndex = static_cast<std::int64_t>(first + count);
    return static_cast<std::int64_t>(count);
}

// The direct form of the double read: the same range and window as readSamples, but without packed
// entries in between. -1 says that the channel does not hold doubles, as distinct from 0 for
// nothing to read. The caller's arrays must have room for count elements.
std::int64_t LogDataSourceStf::readDoubles(std::int32_t channel, const FieldLayout&,
                                           std::int64_t firstIndex, std::size_t count,
                                           double* values, TimeValue* times)
{
    ReadLock lock(this->lock());
    if (!isOpen())
        return 0;
    const std::uint64_t first = firstIndex > 0 ? static_cast<std::uint64_t>(firstIndex) : 0;
    const ChannelState* state = channelAt(channel);
    if (!state || !state->source || !state->source->hasData())
        return 0;
    const stf::Source& source = *state->source;
    const LogChannelInfo& description = *source.description();
    if (description.rawField.raw_type != static_cast<std::int32_t>(kStfDoubleType))
        return -1;
    if (rawSizeOf(source) != 8)
        throw korr::Exception(korr::translate("Invalid sample size"));
    const u128 begin128 = u128(first) * 8;
    if (begin128 >= source.dataBytes)
        return 0;
    const auto begin = static_cast<std::uint64_t>(begin128);
    const std::uint64_t end =
        static_cast<std::uint64_t>(std::min<u128>(u128(first + count) * 8, u128(source.dataBytes)));
    if (end <= begin)
        return 0;

    ReaderLease lease(*this);
    Reader& reader = lease.reader();
    std::uint64_t got = 0;
    const std::uint8_t* bytes = window(reader, source, begin, end - begin, got);
    const std::uint64_t read = bytes ? got / 8 : 0;
    // The bytes as the block's entries hold them: least significant first,
    // those of a double stored most significant first reversed.
    const bool reversed = (description.flags & Fields::kMostSignificantFirst) != 0;
    // When stored and native order agree the bytes are copied in one go; the loop is for the
    // remaining combinations.
    if (!reversed && std::endian::native == std::endian::little) {
        if (read)
            std::memcpy(values, bytes, static_cast<std::size_t>(read * 8));
    } else {
        for (std::uint64_t i = 0; i < read; ++i) {
            std::uint64_t bits = 0;
            // Building the number by shifts does not depend on the native byte order. Stored most
            // significant first, the bytes 3F F0 and six zeros put 3F into the top eight bits and
            // give 1.0.
            for (unsigned b = 0; b < 8; ++b)
                bits |= std::uint64_t(bytes[i * 8 + (reversed ? 7 - b : b)]) << (8 * b);
            values[i] = std::bit_cast<double>(bits);
        }
    }
    if (times && read)
        fillTimes(reader, source, first, read, times);
    return static_cast<std::int64_t>(read);
}

bool LogDataSourceStf::indexAtTime(std::int32_t channel, TimeValue time, std::int64_t& index)
{
    ReadLock lock(this->lock());
    if (!isOpen())
        return false;
    const ChannelState* state = channelAt(channel);
    if (!state || !state->source || !state->source->hasData())
        return false;
    const stf::Source& source = *state->source;
    // The output's rate decides between the two ways: a variable rate is searched in the time
    // source, anything else is computed from the source's period and data start.
    if (state->output->description()->rate().kind == LogRate::Variable) {
        if (!source.timeSource)
            return false;
        const std::int64_t found = onCounter(*source.timeSource, [&](ZP5_Stream* stream) {
            return source.timeSource->indexAtOrBefore(time, stream);
        });
        // A negative result means no sample at or before the time; the caller's index is then left
        // alone.
        if (found < 0)
            return false;
        index = found;
        return true;
    }
    const TimeValue start = rationalTime(source.dataStart);
    if (time < start)
        return false;
    // With a data start of 1 s and a period of 1/400 s, the time 1.01 s gives index 4. The result
    // is not cut at the sample count: a later time gives an index past the data, for which
    // readSamples returns 0.
    index = static_cast<std::int64_t>(
        timeIndex(clampTime(i128(time) - start), source.description()->rate().period));
    return true;
}

void LogDataSourceStf::timeAtIndex(TimeValue& time, std::int32_t channel, std::int64_t index)
{
    ReadLock lock(this->lock());
    // The method has no other way to report failure, so 0 is what a closed source, a negative
    // index or a channel without data yields.
    time = 0;
    if (!isOpen() || index < 0)
        return;
    const ChannelState* state = channelAt(channel);
    if (!state || !state->source || !state->source->hasData())
        return;
    const stf::Source& source = *state->source;
    if (state->output->description()->rate().kind == LogRate::Variable) {
        if (source.timeSource)
            time = onCounter(*source.timeSource, [&](ZP5_Stream* stream) {
                return source.timeSource->timeAt(static_cast<std::uint64_t>(index), stream);
            });
        return;
    }
    // Inverse of the computation in indexAtTime: index 4 at a period of 1/400 s and a data start
    // of 1 s gives 1.01 s.
    time = clampTime(
        i128(rationalTime(source.dataStart)) +
        indexTime(static_cast<std::uint64_t>(index), source.description()->rate().period));
}

TimeValue LogDataSourceStf::runTimeNs() const
{
    // The file's run time is in milliseconds.
    return TimeValue(file_.runTime()) * 1'000'000;
}

void LogDataSourceStf::channelEndTime(TimeValue& time, LogChannel* channel)
{
    ReadLock lock(this->lock());
    time = 0;
    if (!isOpen() || !channel)
        return;
    const TimeValue runTime = runTimeNs();
    const ChannelState* state = channelAt(channel->index());
    if (!state || !state->output) {
        // A channel that is not in the table is taken to last as long as the log.
        time = runTime;
        return;
    }
    const LogRate rate = state->output->description()->rate();
    if (rate.kind != LogRate::Fixed || !state->source) {
        time = runTime;
        return;
    }
    // A fixed-rate channel ends with its samples, but not after the log: 1000 samples at 1/400 s
    // end at 2.5 s, or at the run time if that is shorter.
    time = std::min(runTime, indexTime(state->source->sampleCount(), rate.period));
}

// ---- Setup, export, calibration ----

bool LogDataSourceStf::exportToStf(stf::File& target)
{
    WriteLock lock(this->lock());
    return file_.extractSetup(target);
}

void LogDataSourceStf::loggerSetup(korr::RCPtr<LoggerSetup>& out)
{
    // Cleared first, so every early return below leaves the caller without a setup.
    out.reset();
    WriteLock lock(this->lock());
    ProtectedSession* session = file_.session();
    if (!session)
        return;
    // A new ECU logger setup is built from the log codes of a calibration:
    // the one the log carries. A log that carries none has no setup to show.
    std::unique_ptr<vellora::Calibration> calibration;
    if (file_.loggerType() == setuptype::EcuLogger) {
        // The variant for callers that hold the lock, as the write lock was taken above.
        calibration = carriedCalibrationLocked();
        if (!calibration)
            return;
    }
    korr::RCPtr<LoggerSetupStu> setup(new LoggerSetupStu(file_.mathHooks()));
    if (!setup->bind(*session))
        return;
    // The setup refers to the calibration only while it is built: the
    // calibration goes when this returns.
    struct Attached
    {
        // Declared after the calibration, so it is destroyed before it, also when building the
        // setup throws. The setup is thus never left pointing at a calibration that is gone.
        LoggerSetupStu& setup;
        ~Attached() { setup.setEcuCalibration(nullptr); }
    } attached{*setup};
    setup->setEcuCalibration(calibration.get());
    // The model's own store: the setup extracted from the log, subject to
    // the log's right "extract_setup".
    setup->createFrom(file_);
    // The caller shares this very object; the calibration is detached from it as the method
    // returns.
    out = setup;
}

std::unique_ptr<vellora::Calibration> LogDataSourceStf::carriedCalibration()
{
    // The write lock, as for the other reads of the store's items: readers
    // and the resident copies use the session under the read lock, and the
    // session is not to be used from two threads at once.
    WriteLock lock(this->lock());
    return carriedCalibrationLocked();
}

// Expects the caller to hold the write lock. Null covers all the cases without a usable
// calibration: no session, no definition, no embedded image, or an image that does not load.
std::unique_ptr<vellora::Calibration> LogDataSourceStf::carriedCalibrationLocked() const
{
    const std::shared_ptr<vellora::Vdf>& definition = file_.ecuDefinition();
    if (!file_.session() || !definition)
        return nullptr;
    const std::optional<std::vector<std::uint8_t>> image =
        stf::readEmbeddedImage(file_.channels().root());
    if (!image)
        return nullptr;
    try {
        // Warnings of the load are collected because the call wants a place for them, and then
        // dropped.
        std::vector<korr::String> warnings;
        return vellora::loadCalibrationBuffer(image->data(), image->size(), *definition, warnings);
    } catch (const std::exception&) {
        // Bytes that are no calibration (a logger's log keeps its embedded
        // definition there), or one of another ECU: the log carries none
        // that serves.
        return nullptr;
    }
}

bool LogDataSourceStf::exportRange(const LogExportRequest& request, const ExportProgress& progress,
                                   std::atomic<std::uint8_t>* continueFlag)
{
    // Held for the whole export, so reads of this source wait until it has finished.
    WriteLock lock(this->lock());
    return file_.exportSelection(request, progress, continueFlag);
}

void LogDataSourceStf::defaultExtension(korr::String& out)
{
    const std::string path = file_.path().toUtf8();
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    // The dot has to belong to the file name and be followed by something. "/logs/run.abc" gives
    // ".abc", while "/logs/a.b/run" and "run." both give ".stf".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash) &&
        dot + 1 < path.size())
        out = korr::String::fromUtf8(std::string_view(path).substr(dot));
    else
        out = korr::String(".stf");
}

bool LogDataSourceStf::storeFlagA()
{
    ReadLock lock(this->lock());
    return file_.isEcuLog();
}

bool LogDataSourceStf::hasEmbeddedCalibration()
{
    ReadLock lock(this->lock());
    // Answers from the ECU definition alone; carriedCalibration needs an embedded image that loads
    // as well, so it can still return nothing when this is true.
    return file_.hasEcuDefinition();
}

vellora::EcuIdentityList LogDataSourceStf::ecuIdentities()
{
    ReadLock lock(this->lock());
    return file_.ecuIdentities();
}

bool LogDataSourceStf::loadCalibration(std::uint32_t, void*)
{
    WriteLock lock(this->lock());
    // Both arguments are ignored, and the error text is dropped: the caller learns only whether
    // the load succeeded.
    korr::String error;
    return file_.loadCalibrationData(error);
}

// ---- Open and close ----

bool LogDataSourceStf::open(const korr::String& fileName, korr::String* error,
                            ChannelsStateImpl& state)
{
    clearReadyOnReopen();
    // The entries point at outputs and sources owned by the file, so they go before the file is
    // opened anew. A failed open therefore leaves the source without channels.
    channels_.clear();
    ++storeState_;
    {
        std::lock_guard<std::mutex> guard(poolMutex_);
        // Gives streams another chance after a failed creation during the previous open.
        streamsAllowed_ = true;
    }
    const bool opened = isOpenForUpdate() ? file_.openForUpdate(fileName)
                                          : file_.openReadOnly(fileName, streamedReads_);
    if (!opened) {
        if (error)
            *error = file_.lastError();
        return false;
    }
    channels_.resize(file_.outputCount());
    for (std::size_t i = 0; i < channels_.size(); ++i) {
        const LogChannelInfoPtr description = file_.output(i);
        // Outputs are matched by the identity of their description object, not by name. The table
        // only borrows the pointers; the file keeps the objects alive.
        for (const korr::RCPtr<stf::Output>& output : file_.channels().outputs)
            if (output->description() == description) {
                channels_[i].output = output.get();
                // Worked out once here: the reads share it without a lock.
                channels_[i].source = output->dataSource();
                break;
            }
    }
    // One entry per source with the bytes of its resident copy; 0 means that no copy made here
    // exists.
    residentCopies_.assign(file_.channels().sources.size(), 0);
    setDefaultMarkerKindsLocked(file_.lapMarkerKind());

    LogMarkerList markers;
    for (const stf::MarkerRecord& record : file_.markers())
        markers.push_back(markerOf(record));
    publishMarkersLocked(std::move(markers));
    finishOpen(state);
    // activeChanged does nothing while the source is closed, so a source activated earlier starts
    // its copies here.
    if (isActive())
        loadResident();
    return true;
}

void LogDataSourceStf::close()
{
    ++storeState_;
    // The order matters: streams are destroyed and copies released while the file and its sources
    // still exist, and the file is closed last. Copy threads are not joined here; the unload
    // raises the generation, and they stop at their next check.
    releaseStreams();
    unloadResident();
    channels_.clear();
    residentCopies_.clear();
    file_.close();
}

void LogDataSourceStf::logInfo(LogInfo& info)
{
    // Counts are capped at the largest value of the 32-bit field.
    info.channelCount = static_cast<std::int32_t>(
        std::min<std::size_t>(channels_.size(), std::numeric_limits<std::int32_t>::max()));
    info.mathDefinitionCount = static_cast<std::int32_t>(
        std::min<std::size_t>(file_.mathChannelCount(), std::numeric_limits<std::int32_t>::max()));
    info.duration = runTimeNs();
    info.lapSource = lapSource();
    info.mathsAllowed = 1;
}

void LogDataSourceStf::channelInfo(LogChannelInfoPtr& out, std::int32_t index)
{
    out.reset();
    const ChannelState* state = channelAt(index);
    if (!state || !state->output)
        return;
    // A clone, so that setting the rate and sample count below does not alter the description the
    // file uses.
    out = state->output->description()->cloneWithSensor();
    if (const stf::Source* source = state->source) {
        out->setRate(source->description()->rate());
        out->setSampleCount(source->sampleCount());
    }
}

void LogDataSourceStf::mathDefinition(LogChannelInfoPtr& out, std::int32_t index)
{
    out.reset();
    if (index >= 0 && static_cast<std::size_t>(index) < file_.mathChannelCount())
        out = file_.mathChannel(static_cast<std::size_t>(index));
}

// ---- Resident data ----

void LogDataSourceStf::loadResident()
{
    // A store that is not streamed needs no copies.
    if (!file_.isStreamed())
        return;
    auto& sources = file_.channels().sources;
    residentCopies_.resize(sources.size(), 0);
    std::vector<std::size_t> indexes;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const stf::Source& source = *sources[i];
        // Selects the sources that still depend on the store: with data, with a stored value, and
        // not in memory yet.
        if (residentCopies_[i] == 0 && !isResident(source) && source.hasData() && source.value)
            indexes.push_back(i);
    }
    if (indexes.empty())
        return;
    // Clears away finished threads first, so repeated activation does not pile them up.
    joinEndedCopiers();
    // The new number also ends an earlier run that is still copying. What that run had not
    // installed is in this list again, as its entry is still 0.
    const std::uint64_t generation = ++copyGeneration_;
    auto ended = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([this, generation, indexes = std::move(indexes), ended]() mutable {
        try {
            // An exception leaving the thread function would end the process, hence the catch
            // around the whole copy.
            copyResident(generation, std::move(indexes));
        } catch (...) {
            // A copy that fails leaves the source read from the file.
        }
        // Stored as the thread's last act, so joinEndedCopiers can join a flagged thread
        // practically without waiting.
        ended->store(true, std::memory_order_release);
    });
    std::lock_guard<std::mutex> guard(copiersMutex_);
    copiers_.push_back({std::move(thread), std::move(ended)});
}

// Copies each listed source in four steps: check it under the read lock, reserve its bytes, read
// it in pieces under a read lock taken anew each time, and install it under the write lock. The
// source can change whenever the lock is free, so each step checks it again.
void LogDataSourceStf::copyResident(std::uint64_t generation, std::vector<std::size_t> indexes)
{
    // Pieces of a few MiB, so a writer waits for one piece at most.
    constexpr std::uint64_t kPiece = 4u << 20;
    const auto current = [&] {
        return copyGeneration_.load(std::memory_order_acquire) == generation;
    };
    for (const std::size_t i : indexes) {
        if (!current())
            return;
        // The source as loadResident saw it, or nothing when it has changed.
        stf::Source* source = nullptr;
        std::uint64_t bytes = 0;
        {
            ReadLock lock(this->lock());
            if (!current() || !isOpen())
                return;
            auto& sources = file_.channels().sources;
            if (i >= sources.size() || i >= residentCopies_.size() || residentCopies_[i] != 0)
                continue;
            source = sources[i].get();
            if (isResident(*source) || !source->hasData() || !source->value)
                continue;
            bytes = source->dataBytes;
        }
        // Taken from the budget first, so that the budget's lock is not held
        // while the copy is read.
        if (!reserveResident(bytes))
            continue;
        std::vector<std::uint8_t> copy;
        bool whole = false;
        try {
            copy.resize(static_cast<std::size_t>(bytes));
            whole = true;
        } catch (const std::bad_alloc&) {
        }
        // A source of 10 MiB is read as 4, 4 and 2 MiB. If the allocation failed, the loop does
        // not run and the reservation is returned below.
        for (std::uint64_t at = 0; whole && at < bytes; at += kPiece) {
            ReadLock lock(this->lock());
            auto& sources = file_.channels().sources;
            // The pointer is compared with the current source before it is dereferenced, because
            // the object may have been released since the last piece.
            if (!current() || !isOpen() || i >= sources.size() || sources[i].get() != source ||
                source->dataBytes != bytes || !source->value) {
                whole = false;
                break;
            }
            const std::uint64_t length = std::min(kPiece, bytes - at);
            std::uint64_t got = 0;
            // Declared after the lock, so the reader goes back to the pool before the read lock is
            // released; releaseStreams relies on no read being under way.
            ReaderLease lease(*this);
            if (ZP5_Stream* stream = lease ? streamFor(lease.reader()) : nullptr) {
                got = ZP5_readStream(stream, source->value, at, copy.data() + at, length);
            } else if (source->session) {
                std::lock_guard<std::mutex> guard(sessionMutex_);
                got = ZP5_readValue(source->session, source->value, at, copy.data() + at, length);
            }
            // A short piece ends the loop, and the incomplete copy is discarded.
            whole = got == length;
        }
        bool taken = false;
        if (whole) {
            // Readers use the own copy under the read lock alone, so it may only appear while they
            // are all kept out.
            WriteLock lock(this->lock());
            auto& sources = file_.channels().sources;
            if (current() && isOpen() && i < sources.size() && sources[i].get() == source &&
                i < residentCopies_.size() && residentCopies_[i] == 0 && source->ownCopy.empty() &&
                source->dataBytes == bytes) {
                source->ownCopy = std::move(copy);
                residentCopies_[i] = bytes;
                taken = true;
            }
        }
        // A reservation has one holder at a time: once installed, the entry in residentCopies_
        // accounts for it and unloadResident returns it; otherwise it is returned here.
        if (!taken)
            giveBackResident(bytes);
    }
}

void LogDataSourceStf::joinEndedCopiers()
{
    std::lock_guard<std::mutex> guard(copiersMutex_);
    for (auto it = copiers_.begin(); it != copiers_.end();) {
        if (it->ended->load(std::memory_order_acquire)) {
            it->thread.join();
            it = copiers_.erase(it);
        } else {
            ++it;
        }
    }
}

void LogDataSourceStf::waitForResidentCopies()
{
    std::vector<Copier> copiers;
    {
        std::lock_guard<std::mutex> guard(copiersMutex_);
        // The list is taken out under the mutex, but the joins happen without it. Callers must not
        // hold the source's lock, which a copier may need to reach its end.
        copiers.swap(copiers_);
    }
    for (Copier& copier : copiers)
        copier.thread.join();
}

void LogDataSourceStf::unloadResident()
{
    // Copies under way are dropped at their next step.
    ++copyGeneration_;
    auto& sources = file_.channels().sources;
    for (std::size_t i = 0; i < residentCopies_.size(); ++i) {
        // Only copies installed by copyResident have an entry, so an own copy of other origin is
        // left alone.
        if (residentCopies_[i] == 0)
            continue;
        if (i < sources.size())
            file_.releaseOwnCopy(*sources[i]);
        // Returned even if the source is no longer in the list, so the budget does not lose bytes.
        giveBackResident(residentCopies_[i]);
        residentCopies_[i] = 0;
    }
}

std::uint64_t LogDataSourceStf::residentBytes()
{
    std::lock_guard<std::mutex> guard(budgetMutex());
    return residentTotal;
}

std::uint64_t LogDataSourceStf::residentBudget()
{
    // A value set in the hook takes precedence over the built-in budget.
    return ResidentBudgetHook::get().value_or(kResidentBudget);
}

void LogDataSourceStf::activeChanged(bool active)
{
    WriteLock lock(this->lock());
    // Nothing to load or unload while closed; open looks at the active state itself.
    if (!isOpen())
        return;
    if (active)
        loadResident();
    else
        unloadResident();
}

void LogDataSourceStf::retainStreamsChanged(bool retain)
{
    if (retain)
        return;
    WriteLock lock(this->lock());
    // Streams go first, then the copies, and only then is the store brought into memory. The write
    // lock keeps reads out, so no leased reader loses its stream in the middle of a read.
    releaseStreams();
    if (!isOpen())
        return;
    // In memory the store needs no copies: they go back to the budget.
    unloadResident();
    file_.makeResident();
}

void LogDataSourceStf::setLapMarkerKind(std::uint8_t kind)
{
    setLapSource(kind);
}

void LogDataSourceStf::setStreamedReads(bool streamed)
{
    WriteLock lock(this->lock());
    // Read by open when it opens the file read-only, so a change takes effect with the next such
    // open, not on the file open now.
    streamedReads_ = streamed;
}

} // namespace lumo
