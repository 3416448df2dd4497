/*
 * Reads QLO logs and presents each output of a stream as a channel of its own. LumoQloReader opens
 * the file, describes its streams and flattens their outputs into the channel list;
 * LogDataSourceQlo maps a channel index back to its stream to read samples and times. Seeks and
 * reads move a cursor in the stream, so these queries take the write lock. Times are scaled to
 * nanoseconds on the way out. exportToStf describes the open log as a logger setup, and
 * loggerSetup builds its result from that export.
 */
#include "analysis/logdata/LogDataSourceQlo.h"

#include "analysis/logs/LoggerSetupStu.h"
#include "analysis/logs/QloReaderStream.h"
#include "analysis/logs/SampleBlock.h"
#include "analysis/logs/StfFile.h"
#include "core/foundation/paths/Paths.h"
#include "core/runtime/files/TempFiles.h"
#include "core/runtime/time/DateTime.h"
#include "ecu/values/StoreItems.h"
#include "platform/zephrin5/Zephrin5Session.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace lumo {

namespace {

using WriteLock = korr::RwMutex::WriteLock;
using ReadLock = korr::RwMutex::ReadLock;

// The value type of a layout that asks for doubles. The same number is the tag byte in front of
// each decoded value.
constexpr std::uint32_t kDoubleType = 72;
constexpr std::uint8_t kUnnumberedMarker = 255;
constexpr std::uint8_t kQloMarkerKind = 0x20;
constexpr TimeValue kLargestTime = std::numeric_limits<TimeValue>::max();

// Microseconds (or any unit) times a factor as a time, saturating.
TimeValue scaledTime(std::uint64_t value, std::uint64_t factor)
{
    // Two 64-bit factors fit in 128 bits, so the product can be compared with the limit before it
    // is narrowed: 5 times 1000 gives 5000, while 2^63 times 1000 gives the largest time.
    const unsigned __int128 product = static_cast<unsigned __int128>(value) * factor;
    return product > static_cast<unsigned __int128>(kLargestTime) ? kLargestTime
                                                                  : static_cast<TimeValue>(product);
}

// a × n / d in 128 bits, clamped to the largest time; 0 for a zero divisor.
std::int64_t scaledQuotient(std::uint64_t a, unsigned __int128 n, unsigned __int128 d)
{
    if (d == 0)
        return 0;
    unsigned __int128 product = 0;
    // Multiplying before dividing keeps the quotient exact up to the final cut. The product can
    // still pass 128 bits, since n may itself be a 64-bit number times 10^9.
    if (__builtin_mul_overflow(static_cast<unsigned __int128>(a), n, &product))
        return kLargestTime;
    const unsigned __int128 value = product / d;
    return value > static_cast<unsigned __int128>(kLargestTime) ? kLargestTime
                                                                : static_cast<std::int64_t>(value);
}

// The fixed rate of a stream's time base (seconds per tick); unset when the
// time base does not fit a signed period.
LogRate streamRate(const QloReaderStream& stream)
{
    if (!stream.fixedRate())
        return LogRate(LogRate::Variable, korr::RationalS64{1, 1});
    const korr::RationalU64& base = stream.header().timeBase();
    constexpr std::uint64_t kLargest = std::numeric_limits<std::int64_t>::max();
    // LogRate holds a signed ratio, so both parts must be above zero and fit 63 bits. A time base
    // of 1/1000 becomes a fixed period of one millisecond.
    if (base.numerator == 0 || base.denominator == 0 || base.numerator > kLargest ||
        base.denominator > kLargest)
        return LogRate(LogRate::Variable, korr::RationalS64{1, 1});
    return LogRate(LogRate::Fixed, korr::RationalS64{static_cast<std::int64_t>(base.numerator),
                                                     static_cast<std::int64_t>(base.denominator)});
}

} // namespace

// ---- LumoQloReader ----

bool LumoQloReader::open(const korr::String& path)
{
    if (!file_.open(path))
        return false;
    // The channel list is made from the stream descriptions, so these are built first.
    buildStreamDescriptions();
    buildChannelList();
    return true;
}

void LumoQloReader::close()
{
    // With the channel list emptied as well, stream() answers null for any index until the next
    // open.
    file_.close();
    channels_.clear();
    streams_.clear();
}

// Finds the stream behind a channel through the stream index of its root source, or through the
// description's own index when it has no root source. An index outside the channel list or the
// file gives null, so callers must test the result.
QloReaderStream* LumoQloReader::stream(std::int32_t channel) const
{
    if (channel < 0 || static_cast<std::size_t>(channel) >= channels_.size())
        return nullptr;
    const LogChannelInfoPtr& description = channels_[static_cast<std::size_t>(channel)];
    const LogChannelInfoPtr root = description->rootSource();
    const std::int32_t index = root ? root->streamIndex : description->streamIndex;
    if (index < 0 || static_cast<std::size_t>(index) >= file_.channelCount())
        return nullptr;
    return &file_.channel(static_cast<std::size_t>(index));
}

void LumoQloReader::buildStreamDescriptions()
{
    streams_.clear();
    for (std::size_t i = 0; i < file_.channelCount(); ++i) {
        const QloReaderStream& stream = file_.channel(i);
        const QloChannelHeader& header = stream.header();
        LogChannelInfoPtr description = LogChannelInfo::create();
        description->streamIndex = static_cast<std::int32_t>(i);
        description->setRate(streamRate(stream));
        // Size and type of the stored value as the header gives them. buildChannelList passes them
        // on to outputs that bring no raw type of their own.
        description->rawField.byteCount = static_cast<std::int32_t>(header.dataSize());
        description->rawField.raw_type = static_cast<std::int32_t>(header.valueTypeCode());
        // The outputs read by the parse take the count from their stream.
        description->setSampleCount(header.sampleCount());
        description->readChannelXml(header.description());
        // Whatever the parse left in the count, the header's number stands.
        description->setSampleCount(header.sampleCount());
        streams_.push_back(std::move(description));
    }
}

void LumoQloReader::buildChannelList()
{
    channels_.clear();
    // A channel number is a position in this list: streams in file order, and within a stream its
    // outputs in their order. Two streams with 2 and 3 outputs give channels 0 to 1 and 2 to 4.
    for (const LogChannelInfoPtr& stream : streams_) {
        const bool fixed = stream->rate().kind == LogRate::Fixed;
        for (const LogChannelInfoPtr& output : stream->outputs()) {
            // Assigning through the RawDataType part copies the stream's raw description and
            // leaves whatever else the output's rawField holds.
            if (output->rawField.raw_type == 0)
                static_cast<RawDataType&>(output->rawField) =
                    static_cast<const RawDataType&>(stream->rawField);
            // An output with a fixed rate of its own keeps it, the others take the stream's. Under
            // a variable stream the output's rate is left alone.
            if (fixed && output->rate().kind != LogRate::Fixed)
                output->setRate(stream->rate());
            channels_.push_back(output);
        }
    }
}

// ---- LogDataSourceQlo ----

LogDataSourceQlo::LogDataSourceQlo(LogDataSourceHost* host, AnalysisServicesPtr services)
    : LogDataSource(host, std::move(services))
{}

LogDataSourceQlo::~LogDataSourceQlo() = default;

void LogDataSourceQlo::comment(korr::String& out)
{
    // The names cross over here: the log's comment is the file's notes, and the log's notes are
    // the file's meta notes. The setters follow the same pairing.
    ReadLock lock(this->lock());
    out = reader_.file().notes();
}

void LogDataSourceQlo::notes(korr::String& out)
{
    ReadLock lock(this->lock());
    out = reader_.file().metaNotes();
}

void LogDataSourceQlo::setComment(const korr::String& text)
{
    // Excludes comment(), which reads the same text under the read lock.
    WriteLock lock(this->lock());
    reader_.file().setNotes(text);
}

void LogDataSourceQlo::setNotes(const korr::String& text)
{
    WriteLock lock(this->lock());
    reader_.file().setMetaNotes(text);
}

void LogDataSourceQlo::setLoggerVersion(const korr::String& text)
{
    WriteLock lock(this->lock());
    reader_.file().setLoggerVersion(text);
}

void LogDataSourceQlo::setLoggerSerial(const korr::String& text)
{
    WriteLock lock(this->lock());
    reader_.file().setLoggerSerial(text);
}

bool LogDataSourceQlo::saveAs(korr::String* error, const korr::String&)
{
    if (error)
        *error = korr::translate("Cannot save QLO files yet.");
    return false;
}

std::int64_t LogDataSourceQlo::readSamples(std::int32_t channel, SampleBlock& block,
                                           std::int64_t& nextIndex)
{
    // The write lock, although samples are only read: the seek and the read move the stream's
    // cursor, and two reads at once would pull it away from each other. Channels of one stream
    // share that cursor.
    WriteLock lock(this->lock());
    if (!isOpen())
        return 0;
    QloReaderStream* stream = reader_.stream(channel);
    if (!stream)
        return 0;
    const std::uint64_t recordSize = stream->recordSize();
    const std::uint64_t start =
        block.firstIndex > 0 ? static_cast<std::uint64_t>(block.firstIndex) : 0;
    // Streams are addressed by byte, so index 100 with 16-byte records seeks to 1600. A product
    // that overflows is treated like a failed seek.
    std::uint64_t position = 0;
    if (__builtin_mul_overflow(start, recordSize, &position) || !stream->seekByte(position)) {
        // Nothing holds the index: reading on from wherever the cursor was
        // would hand out samples of another index.
        nextIndex = static_cast<std::int64_t>(start);
        return 0;
    }

    std::uint64_t requested = block.count();
    TimeValue* times = nullptr;
    if (!block.times.empty()) {
        // The read is cut to the room for times: a block of 200 samples with space for 50 times
        // reads 50, so that no time lands beyond the caller's array.
        requested = std::min<std::uint64_t>(requested, block.times.size());
        times = block.times.data();
    }
    requested = std::min<std::uint64_t>(requested, std::numeric_limits<std::uint32_t>::max());

    // Times come in nanoseconds, scaled from the microseconds as they are
    // written.
    constexpr std::uint64_t kNanosecondsPerMicrosecond = 1000;
    std::uint64_t count = 0;
    if (block.layout().valueType == kDoubleType) {
        // Grown when too small but not shrunk, so only the returned count tells how many entries
        // belong to this read.
        if (block.decoded.size() < requested)
            block.decoded.resize(requested);
        std::uint64_t chunk[kChunkSamples];
        // Goes through a fixed buffer in chunks, with the times written straight to their place. A
        // chunk of 0 samples ends the loop, so the count may stay below the request.
        while (count < requested) {
            const auto wanted = static_cast<std::uint32_t>(
                std::min<std::uint64_t>(requested - count, kChunkSamples));
            const std::uint32_t read = stream->readSamplesScaled(
                8, chunk, times ? times + count : nullptr, wanted, kNanosecondsPerMicrosecond);
            if (read == 0)
                break;
            for (std::uint32_t i = 0; i < read; ++i) {
                PackedValue& entry = block.decoded[count + i];
                // An entry is the type tag in byte 0 and the value in bytes 1 to 8.
                entry[0] = kDoubleType;
                // The 8 sample bytes as the double's, little-endian.
                if constexpr (std::endian::native == std::endian::little) {
                    std::memcpy(entry.data() + 1, &chunk[i], 8);
                } else {
                    // Shifting takes the lowest byte first whatever the machine's byte order, so
                    // entry[1] is the least significant one.
                    for (unsigned b = 0; b < 8; ++b)
                        entry[1 + b] = static_cast<std::uint8_t>(chunk[i] >> (8 * b));
                }
            }
            count += read;
        }
    } else if (!block.raw.empty()) {
        const std::uint32_t width = block.recordSize();
        if (width >= 1 && width <= 8) {
            // Whole samples only: 100 raw bytes at a width of 8 have room for 12. A width outside
            // 1 to 8 skips the read and leaves the count at 0.
            const auto fit = static_cast<std::uint32_t>(
                std::min<std::uint64_t>(requested, block.raw.size() / width));
            count = stream->readSamplesScaled(width, block.raw.data(), times, fit,
                                              kNanosecondsPerMicrosecond);
        }
    }

    // Taken from the cursor, so it names the record where the next read would go on: 40 records
    // read from index 100 leave it at 140.
    nextIndex = static_cast<std::int64_t>(stream->bytePosition() / recordSize);
    return static_cast<std::int64_t>(count);
}

std::int64_t LogDataSourceQlo::readDoubles(std::int32_t channel, const FieldLayout& layout,
                                           std::int64_t first, std::size_t count, double* values,
                                           TimeValue* times)
{
    // -1 says that this path does not serve the layout, which differs from 0 for nothing read. The
    // test needs no stream and so comes before the lock.
    if (layout.valueType != kDoubleType)
        return -1;
    WriteLock lock(this->lock());
    if (!isOpen())
        return 0;
    QloReaderStream* stream = reader_.stream(channel);
    if (!stream)
        return 0;
    const std::uint64_t start = first > 0 ? static_cast<std::uint64_t>(first) : 0;
    std::uint64_t position = 0;
    if (__builtin_mul_overflow(start, stream->recordSize(), &position) ||
        !stream->seekByte(position))
        return 0;
    const std::uint64_t requested =
        std::min<std::uint64_t>(count, std::numeric_limits<std::uint32_t>::max());
    // Filled with microseconds, made nanoseconds below.
    auto* micros = reinterpret_cast<std::uint64_t*>(times);
    std::uint64_t done = 0;
    std::uint64_t chunk[kChunkSamples];
    while (done < requested) {
        const auto wanted =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(requested - done, kChunkSamples));
        // The caller's time array serves as the buffer for the microseconds. The null test keeps
        // the offset from being added to an absent array.
        const std::uint32_t read =
            stream->readSamples8(chunk, micros ? micros + done : nullptr, wanted);
        if (read == 0)
            break;
        // The samples arrive as 64-bit patterns; bit_cast takes them as doubles without converting
        // the number.
        for (std::uint32_t i = 0; i < read; ++i)
            values[done + i] = std::bit_cast<double>(chunk[i]);
        done += read;
    }
    // Converted in place once the loop is over, and only for the samples read: a stored 2500
    // becomes 2,500,000.
    if (micros) {
        for (std::uint64_t i = 0; i < done; ++i)
            times[i] = scaledTime(micros[i], 1000);
    }
    return static_cast<std::int64_t>(done);
}

bool LogDataSourceQlo::indexAtTime(std::int32_t channel, TimeValue time, std::int64_t& index)
{
    WriteLock lock(this->lock());
    if (!isOpen())
        return false;
    QloReaderStream* stream = reader_.stream(channel);
    if (!stream)
        return false;
    const auto nanoseconds = static_cast<std::uint64_t>(std::max<TimeValue>(time, 0));
    if (stream->fixedRate()) {
        // ticks = time / (seconds per tick × 10^9), exactly.
        const korr::RationalU64& base = stream->header().timeBase();
        // For a time base of 1/1000 and a time of 2,500,000 ns this is 2,500,000 × 1000 / 10^9 =
        // 2.5, cut to tick 2. The clock alone decides, so a time past the end gives an index past
        // the end. A zero numerator gives 0 instead of a division by zero.
        index =
            base.numerator == 0
                ? 0
                : scaledQuotient(nanoseconds, base.denominator,
                                 static_cast<unsigned __int128>(base.numerator) * 1'000'000'000u);
    } else {
        // Without a fixed rate the stream has to be searched. seekTime takes microseconds, so 2999
        // ns searches for 2, and the index is read back from where the cursor came to rest.
        stream->seekTime(nanoseconds / 1000);
        index = static_cast<std::int64_t>(stream->bytePosition() / stream->recordSize());
    }
    return true;
}

void LogDataSourceQlo::timeAtIndex(TimeValue& time, std::int32_t channel, std::int64_t index)
{
    WriteLock lock(this->lock());
    // The answer for a closed log, an unknown channel, a negative index and a record that cannot
    // be reached.
    time = 0;
    if (!isOpen())
        return;
    QloReaderStream* stream = reader_.stream(channel);
    if (!stream || index < 0)
        return;
    const auto at = static_cast<std::uint64_t>(index);
    if (stream->fixedRate()) {
        const korr::RationalU64& base = stream->header().timeBase();
        // The inverse of the tick formula in indexAtTime: index 250 at a time base of 1/1000 gives
        // 250 × 10^9 / 1000 = 250,000,000 ns. The stream's cursor is not moved.
        time = scaledQuotient(at, static_cast<unsigned __int128>(base.numerator) * 1'000'000'000u,
                              base.denominator);
        return;
    }
    // The order of the tests matters: position is used only if the product did not overflow, and
    // nextSampleTime reads at the place the seek has set. If one step fails, the time stays 0.
    std::uint64_t position = 0;
    std::uint64_t microseconds = 0;
    if (!__builtin_mul_overflow(at, std::uint64_t(stream->recordSize()), &position) &&
        stream->seekByte(position) && stream->nextSampleTime(microseconds))
        time = scaledTime(microseconds, 1000);
}

void LogDataSourceQlo::channelEndTime(TimeValue& time, LogChannel* channel)
{
    WriteLock lock(this->lock());
    time = 0;
    if (!isOpen() || !channel)
        return;
    // The end time belongs to the stream, so channels that are outputs of one stream get the same
    // value.
    if (QloReaderStream* stream = reader_.stream(channel->index()))
        time = scaledTime(stream->endTime(), 1000);
}

namespace qlosetup {

// The item ids of the setup a PC log is described as.
constexpr std::uint16_t kPcLogLoggerType = 6;
constexpr std::uint16_t kTidSource = 100;
constexpr std::uint16_t kTidSourceSettings = 133;
constexpr std::uint16_t kTidUserScalar = 132;
constexpr std::uint16_t kTidOutput = 107;
constexpr std::uint16_t kTidNotes = 138;
constexpr std::uint16_t kVidRunTime = 1018;
constexpr std::uint16_t kVidName = 1002;
constexpr std::uint16_t kVidCommsCode = 1015;
constexpr std::uint16_t kVidRateTable = 1050;
constexpr std::uint16_t kVidLane = 1010;
constexpr std::uint16_t kVidIdentity = 2005;
constexpr std::uint16_t kVidNotesText = 1135;
constexpr std::uint16_t kRefSource = 1;
constexpr std::uint16_t kRefSensor = 65;
constexpr std::uint8_t kRateTableCode = 4;
constexpr std::uint8_t kWholeLane = 10;

// Stores the bytes of the value as they lie in memory, so the type of T fixes the width: a uint8_t
// writes one byte, a uint32_t four. Callers must pass exactly the type the item expects, and T
// must be a plain value without pointers.
template <class T>
void setValue(const Zephrin5::Item& item, std::uint16_t vid, T value)
{
    item.setBytes(vid, &value, sizeof value);
}

Zephrin5::Item appendNamed(const Zephrin5::Item& parent, std::uint16_t tid,
                           const korr::String& name)
{
    Zephrin5::Item item = parent.appendChild(tid);
    // An item that could not be created has no handle; it is returned unnamed.
    if (item.handle())
        item.setUtf16(kVidName, name.toUtf16());
    return item;
}

// The 16 bytes as 32 upper-case hexadecimal digits, byte by byte.
std::string identityText(const korr::Uuid& identity)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (std::uint8_t byte : identity.bytes()) {
        // The high half comes first: the byte 0x3F gives '3' and then 'F'.
        text.push_back(kDigits[byte >> 4]);
        text.push_back(kDigits[byte & 15]);
    }
    return text;
}

// "PC log of ECU type '%1' version '%2'", then the day, month and year and
// the time of day of the conversion.
korr::String conversionNote(const QloFileReader& file)
{
    korr::DateTime now;
    // When the local time cannot be had, the note carries UTC instead of making the export fail.
    try {
        now = korr::localNow();
    } catch (const std::runtime_error&) {
        now = korr::utcNow();
    }
    // The day without a leading zero, the month's English three-letter name
    // and the year; the hour without a leading zero and two-digit minutes.
    return korr::String("PC log of ECU type '%1' version '%2'\r\nConverted to STF format on %3 "
                        "at %4\r\n")
        .arg(file.ecuType())
        .arg(file.ecuVersion())
        .arg(korr::formatDateTime(now, korr::String("d MMM yyyy")))
        .arg(korr::formatDateTime(now, korr::String("h:mm")));
}

// Deletes the file when it goes out of scope, however the scope ends.
class TemporaryFile
{
public:
    explicit TemporaryFile(korr::String path) : path_(std::move(path)) {}
    ~TemporaryFile()
    {
        // An empty path names no file, so there is nothing to delete.
        if (!path_.empty())
            korr::deleteFile(path_);
    }
    // A copy would delete the file at the end of its own scope, while the first holder may still
    // need it.
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    const korr::String& path() const { return path_; }

private:
    korr::String path_;
};

// The function item of one output: its sensor written by the sensor itself
// (LogSensorInfo::writeToStore) into an item named after the output, a
// function table as 102 (name + "_FT"), a function string as 132 (name +
// "_FS"), otherwise as 101 when its scaling is linear, else 288 (name +
// "_SC"); the sensor reads the whole value (lane code 10).
Zephrin5::Item writeSensorItem(const Zephrin5::Item& loggerRoot, const LogChannelInfo& output)
{
    // Works on a copy, so the name and lane code set below do not reach the channel's own sensor.
    // An output without a sensor is written with a default one.
    LogSensorInfo sensor = output.sensor() ? LogSensorInfo(*output.sensor()) : LogSensorInfo();
    std::uint16_t kind = 0;
    // Both scaling kinds keep this suffix; only the two function kinds replace it. An output
    // "Speed" becomes "Speed_SC", "Speed_FT" or "Speed_FS".
    const char* suffix = "_SC";
    // Tested first, so a sensor that has both function flags is written as a table.
    if (sensor.flags() & LogSensorInfo::kFunctionTable) {
        kind = vellora::kFunctionTableItem;
        suffix = "_FT";
    } else if (sensor.flags() & LogSensorInfo::kFunctionString) {
        kind = kTidUserScalar;
        suffix = "_FS";
    } else {
        kind = vellora::isValidLinearScaling(sensor.scaling()) ? vellora::kScalingItem
                                                               : vellora::kRationalScalingItem;
    }
    const Zephrin5::Item item = loggerRoot.appendChild(kind);
    // With no item to write into, the empty item goes back to the caller.
    if (!item.handle())
        return item;
    sensor.setName(output.name + suffix);
    sensor.setLaneCode(kWholeLane);
    sensor.writeToStore(item);
    return item;
}

} // namespace qlosetup

// Builds the setup in a fresh session, saves that to a temporary file and lets the target load it
// from there. The result is false when the save or the load fails.
bool LogDataSourceQlo::exportToStf(stf::File& target)
{
    using namespace qlosetup;
    WriteLock lock(this->lock());
    // Declared before the session and so destroyed after it: the session is gone by the time the
    // file is deleted.
    const TemporaryFile temporary(korr::newTempFileName(korr::String()));
    Zephrin5::Session session;
    const Zephrin5::Item root(ZP5_getRoot(session.handle()));
    const Zephrin5::Item loggerRoot = root.appendChild(kPcLogLoggerType);
    const QloFileReader& file = reader_.file();
    // The end time is in microseconds and is stored in milliseconds: 90,000,000 is written as
    // 90,000. A value beyond 32 bits is held at the largest one instead of wrapping.
    setValue(loggerRoot, kVidRunTime,
             static_cast<std::uint32_t>(std::min<std::uint64_t>(
                 file.endTime() / 1000, std::numeric_limits<std::uint32_t>::max())));

    // Each stream once, with all of its outputs, at its first channel.
    std::vector<bool> written(reader_.streamDescriptions().size(), false);
    for (const LogChannelInfoPtr& channel : reader_.channels()) {
        const LogChannelInfoPtr rootSource = channel->rootSource();
        // The same choice of index as in LumoQloReader::stream, so a channel is exported under the
        // stream it is read from.
        const std::int32_t index = rootSource ? rootSource->streamIndex : channel->streamIndex;
        // With stream 0 behind channels 0 and 1, channel 0 writes both outputs and channel 1 is
        // passed over. Without this the stream's items would appear once per channel.
        if (index < 0 || static_cast<std::size_t>(index) >= written.size() ||
            written[static_cast<std::size_t>(index)])
            continue;
        written[static_cast<std::size_t>(index)] = true;
        const LogChannelInfo& stream =
            *reader_.streamDescriptions()[static_cast<std::size_t>(index)];
        const korr::String sourceName = stream.name + "_SRC";
        const Zephrin5::Item source = appendNamed(loggerRoot, kTidSource, sourceName);
        setValue(source, kVidCommsCode, stream.comcode);
        const Zephrin5::Item settings = appendNamed(loggerRoot, kTidSourceSettings, sourceName);
        setValue(settings, kVidRateTable, kRateTableCode);
        for (const LogChannelInfoPtr& output : stream.outputs()) {
            const Zephrin5::Item sensor = writeSensorItem(loggerRoot, *output);
            setValue(settings, kVidLane, kWholeLane);
            const Zephrin5::Item item = appendNamed(loggerRoot, kTidOutput, output->name);
            const std::string identity = identityText(output->identity());
            item.setBytes(kVidIdentity, identity.data(), identity.size());
            setValue(item, kVidRateTable, kRateTableCode);
            // The output item points at its source and its sensor, so both are created and named
            // before this.
            ZP5_createReference(item.handle(), kRefSource, kVidName, source.handle());
            ZP5_createReference(item.handle(), kRefSensor, kVidName, sensor.handle());
        }
    }

    const Zephrin5::Item notes = root.appendChild(kTidNotes);
    // The conversion note ends with a line break, so the file's own notes start on a new line
    // after it.
    notes.setUtf16(kVidNotesText, (conversionNote(file) + file.notes()).toUtf16());

    // The target loads by path, so the session has to reach the disk first.
    if (session.save(Zephrin5::Location::path(temporary.path().toUtf16())) != ZP5_OK)
        return false;
    return target.loadSetupFrom(temporary.path());
}

void LogDataSourceQlo::loggerSetup(korr::RCPtr<LoggerSetup>& out)
{
    // Emptied first, so that each early return below leaves the caller without a setup; out is
    // filled only after bind and createFrom. No lock is taken here because exportToStf takes the
    // write lock itself.
    out.reset();
    const MathHooksPtr math = mathHooksOf(analysisServices());
    stf::File file;
    file.setMathHooks(math);
    if (!exportToStf(file) || !file.session())
        return;
    korr::RCPtr<LoggerSetupStu> setup(new LoggerSetupStu(math));
    if (!setup->bind(*file.session()))
        return;
    setup->createFrom(file);
    out = setup;
}

void LogDataSourceQlo::defaultExtension(korr::String& out)
{
    out = korr::String(".qlo");
}

bool LogDataSourceQlo::open(const korr::String& fileName, korr::String*, ChannelsStateImpl& state)
{
    clearReadyOnReopen();
    const bool opened = reader_.open(fileName);
    // Set before the markers are built, because an unnumbered marker takes its kind from
    // defaultMarkerKind() below.
    setDefaultMarkerKindsLocked(kQloMarkerKind);

    LogMarkerList markers;
    for (const QloMarker& marker : reader_.file().markers()) {
        // The file counts markers from 1 and the list from 0: number 3 becomes index 2. Number 0
        // marks an unnumbered one and becomes 255. The factor below turns milliseconds into
        // nanoseconds, so 1500 becomes 1,500,000,000.
        const std::int32_t index =
            marker.number != 0 ? static_cast<std::int32_t>(marker.number - 1) : kUnnumberedMarker;
        LogMarkerRecord& record = markers.emplace_back(index, scaledTime(marker.time, 1'000'000));
        record.text = marker.text;
        if (index == kUnnumberedMarker)
            record.kind = defaultMarkerKind();
    }
    // The list is filled in the file's order, so it is sorted before it is published.
    sortMarkers(markers);
    publishMarkersLocked(std::move(markers));
    finishOpen(state);
    return opened;
}

void LogDataSourceQlo::close()
{
    reader_.close();
}

void LogDataSourceQlo::logInfo(LogInfo& info)
{
    // Clamped before the narrowing cast, so that the count cannot turn negative.
    info.channelCount = static_cast<std::int32_t>(
        std::min<std::size_t>(reader_.channels().size(), std::numeric_limits<std::int32_t>::max()));
    info.duration = scaledTime(reader_.file().endTime(), 1000);
    info.lapSource = defaultMarkerKind();
}

void LogDataSourceQlo::channelInfo(LogChannelInfoPtr& out, std::int32_t index)
{
    const auto& channels = reader_.channels();
    if (index < 0 || static_cast<std::size_t>(index) >= channels.size()) {
        out.reset();
        return;
    }
    // The caller gets a clone, not the description that the channel list and stream() work with.
    out = channels[static_cast<std::size_t>(index)]->cloneWithSensor();
}

} // namespace lumo
