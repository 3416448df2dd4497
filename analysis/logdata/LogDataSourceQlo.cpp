#include "analysis/logdata/LogDataSourceQlo.h"

#include "analysis/logs/QloReaderStream.h"
#include "analysis/logs/SampleBlock.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace lumo {

namespace {

using WriteLock = korr::RwMutex::WriteLock;
using ReadLock = korr::RwMutex::ReadLock;

constexpr std::uint32_t kDoubleType = 72;
constexpr std::uint8_t kUnnumberedMarker = 255;
constexpr std::uint8_t kQloMarkerKind = 0x20;
constexpr TimeValue kLargestTime = std::numeric_limits<TimeValue>::max();

// Microseconds (or any unit) times a factor as a time, saturating.
TimeValue scaledTime(std::uint64_t value, std::uint64_t factor)
{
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
    buildStreamDescriptions();
    buildChannelList();
    return true;
}

void LumoQloReader::close()
{
    file_.close();
    channels_.clear();
    streams_.clear();
}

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
        description->rawField.byteCount = static_cast<std::int32_t>(header.dataSize());
        description->rawField.raw_type = static_cast<std::int32_t>(header.valueTypeCode());
        // The outputs read by the parse take the count from their stream.
        description->setSampleCount(header.sampleCount());
        description->readChannelXml(header.description());
        description->setSampleCount(header.sampleCount());
        streams_.push_back(std::move(description));
    }
}

void LumoQloReader::buildChannelList()
{
    channels_.clear();
    for (const LogChannelInfoPtr& stream : streams_) {
        const bool fixed = stream->rate().kind == LogRate::Fixed;
        for (const LogChannelInfoPtr& output : stream->outputs()) {
            if (output->rawField.raw_type == 0)
                static_cast<RawDataType&>(output->rawField) =
                    static_cast<const RawDataType&>(stream->rawField);
            if (fixed && output->rate().kind != LogRate::Fixed)
                output->setRate(stream->rate());
            channels_.push_back(output);
        }
    }
}

// ---- LogDataSourceQlo ----

LogDataSourceQlo::LogDataSourceQlo(LogDataSourceHost* host) : LogDataSource(host) {}

LogDataSourceQlo::~LogDataSourceQlo() = default;

void LogDataSourceQlo::comment(korr::String& out)
{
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
    WriteLock lock(this->lock());
    if (!isOpen())
        return 0;
    QloReaderStream* stream = reader_.stream(channel);
    if (!stream)
        return 0;
    const std::uint64_t recordSize = stream->recordSize();
    const std::uint64_t start =
        block.firstIndex > 0 ? static_cast<std::uint64_t>(block.firstIndex) : 0;
    std::uint64_t position = 0;
    if (__builtin_mul_overflow(start, recordSize, &position) || !stream->seekByte(position)) {
        // Nothing holds the index: reading on from wherever the cursor was
        // would hand out samples of another index.
        nextIndex = static_cast<std::int64_t>(start);
        return 0;
    }

    std::uint64_t requested = block.count();
    std::uint64_t* times = nullptr;
    if (!block.times.empty()) {
        requested = std::min<std::uint64_t>(requested, block.times.size());
        // Filled with microseconds, made nanoseconds below.
        times = reinterpret_cast<std::uint64_t*>(block.times.data());
    }
    requested = std::min<std::uint64_t>(requested, std::numeric_limits<std::uint32_t>::max());

    std::uint64_t count = 0;
    if (block.layout().valueType == kDoubleType) {
        if (block.decoded.size() < requested)
            block.decoded.resize(requested);
        std::uint64_t chunk[kChunkSamples];
        while (count < requested) {
            const auto wanted = static_cast<std::uint32_t>(
                std::min<std::uint64_t>(requested - count, kChunkSamples));
            const std::uint32_t read =
                stream->readSamples8(chunk, times ? times + count : nullptr, wanted);
            if (read == 0)
                break;
            for (std::uint32_t i = 0; i < read; ++i) {
                PackedValue& entry = block.decoded[count + i];
                entry[0] = kDoubleType;
                // The 8 sample bytes as the double's, little-endian.
                for (unsigned b = 0; b < 8; ++b)
                    entry[1 + b] = static_cast<std::uint8_t>(chunk[i] >> (8 * b));
            }
            count += read;
        }
    } else if (!block.raw.empty()) {
        const std::uint32_t width = block.recordSize();
        if (width >= 1 && width <= 8) {
            const auto fit = static_cast<std::uint32_t>(
                std::min<std::uint64_t>(requested, block.raw.size() / width));
            void* raw = block.raw.data();
            switch (width) {
            case 1:
                count = stream->readSamples1(raw, times, fit);
                break;
            case 2:
                count = stream->readSamples2(raw, times, fit);
                break;
            case 3:
                count = stream->readSamples3(raw, times, fit);
                break;
            case 4:
                count = stream->readSamples4(raw, times, fit);
                break;
            case 5:
                count = stream->readSamples5(raw, times, fit);
                break;
            case 6:
                count = stream->readSamples6(raw, times, fit);
                break;
            case 7:
                count = stream->readSamples7(raw, times, fit);
                break;
            default:
                count = stream->readSamples8(raw, times, fit);
                break;
            }
        }
    }

    nextIndex = static_cast<std::int64_t>(stream->bytePosition() / recordSize);
    if (times) {
        for (std::uint64_t i = 0; i < count; ++i)
            block.times[i] = scaledTime(times[i], 1000);
    }
    return static_cast<std::int64_t>(count);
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
        index =
            base.numerator == 0
                ? 0
                : scaledQuotient(nanoseconds, base.denominator,
                                 static_cast<unsigned __int128>(base.numerator) * 1'000'000'000u);
    } else {
        stream->seekTime(nanoseconds / 1000);
        index = static_cast<std::int64_t>(stream->bytePosition() / stream->recordSize());
    }
    return true;
}

void LogDataSourceQlo::timeAtIndex(TimeValue& time, std::int32_t channel, std::int64_t index)
{
    WriteLock lock(this->lock());
    time = 0;
    if (!isOpen())
        return;
    QloReaderStream* stream = reader_.stream(channel);
    if (!stream || index < 0)
        return;
    const auto at = static_cast<std::uint64_t>(index);
    if (stream->fixedRate()) {
        const korr::RationalU64& base = stream->header().timeBase();
        time = scaledQuotient(at, static_cast<unsigned __int128>(base.numerator) * 1'000'000'000u,
                              base.denominator);
        return;
    }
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
    if (QloReaderStream* stream = reader_.stream(channel->index()))
        time = scaledTime(stream->endTime(), 1000);
}

bool LogDataSourceQlo::exportToStf(stf::File&)
{
    return false;
}

void LogDataSourceQlo::loggerSetup(korr::RCPtr<LoggerSetup>&) {}

void LogDataSourceQlo::defaultExtension(korr::String& out)
{
    out = korr::String(".qlo");
}

bool LogDataSourceQlo::open(const korr::String& fileName, korr::String*, ChannelsStateImpl& state)
{
    clearReadyOnReopen();
    const bool opened = reader_.open(fileName);
    setDefaultMarkerKindsLocked(kQloMarkerKind);

    LogMarkerList markers;
    for (const QloMarker& marker : reader_.file().markers()) {
        const std::int32_t index =
            marker.number != 0 ? static_cast<std::int32_t>(marker.number - 1) : kUnnumberedMarker;
        LogMarkerRecord& record = markers.emplace_back(index, scaledTime(marker.time, 1'000'000));
        record.text = marker.text;
        if (index == kUnnumberedMarker)
            record.kind = defaultMarkerKind();
    }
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
    out = channels[static_cast<std::size_t>(index)]->cloneWithSensor();
}

} // namespace lumo
