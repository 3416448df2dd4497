#include "analysis/logger/LoggerProcessor.h"

#include "analysis/logger/DataReader.h"
#include "analysis/logger/FlashPageGeometry.h"
#include "analysis/logger/RecordTypes.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/streams/Stream.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <limits>

namespace lumo::logger {
namespace {

std::uint16_t word(const std::uint8_t* p)
{
    return std::uint16_t(p[0] | p[1] << 8);
}

// 64-bit results of products that may not fit: cut to the range.
std::int64_t clampToInt64(__int128 value)
{
    constexpr __int128 high = std::numeric_limits<std::int64_t>::max();
    constexpr __int128 low = std::numeric_limits<std::int64_t>::min();
    return std::int64_t(std::clamp(value, low, high));
}

} // namespace

LoggerProcessor::LoggerProcessor() = default;
LoggerProcessor::~LoggerProcessor() = default;

void LoggerProcessor::message(const korr::String& text)
{
    message(text, korr::logging::Level::Info);
}

void LoggerProcessor::message(const korr::String& text, korr::logging::Level level)
{
    messageSignal(text, level);
}

void LoggerProcessor::setTickPeriod(korr::RationalU64 period)
{
    if (period.numerator == 0 || period.denominator == 0)
        checkTickPeriod(0);
    tickPeriod_ = period;
}

std::int64_t LoggerProcessor::scaled(std::int64_t cycles) const
{
    return decoder_ ? clampToInt64(__int128(cycles) * decoder_->ticksPerCycle()) : cycles;
}

std::int64_t LoggerProcessor::ms(std::int64_t ticks) const
{
    // |ticks| × numerator stays below 2^127; the factor 1000 may not.
    const __int128 product = __int128(ticks) * tickPeriod_.numerator;
    constexpr __int128 bound = (__int128(1) << 117); // 2^117 × 1000 < 2^127
    if (product > bound || product < -bound)
        return product > 0 ? std::numeric_limits<std::int64_t>::max()
                           : std::numeric_limits<std::int64_t>::min();
    return clampToInt64(product * 1000 / __int128(tickPeriod_.denominator));
}

std::int64_t LoggerProcessor::ticksFromMs(std::int64_t milliseconds) const
{
    // ms × denominator / (1000 × numerator), truncated once at the end: the
    // part of a second is not lost. Both products fit in 128 bits.
    return clampToInt64(__int128(milliseconds) * tickPeriod_.denominator /
                        (__int128(tickPeriod_.numerator) * 1000));
}

std::uint32_t LoggerProcessor::cycleCount() const
{
    return totalCycles_ + (decoder_ ? decoder_->completedCycles() : 0);
}

// ---- Runs ----------------------------------------------------------------------

void LoggerProcessor::startRun()
{
    runTimeBase_ = scaled(totalCycles_);
    lastRunId_.reset();
    partialFrameDone_ = false;
    runBeacons_.clear();
    beaconsSeen_ = 0;
    statusBeacon_.reset();
    statusRecordsOwed_ = 0;
    dataIndex_.reset();
}

bool LoggerProcessor::processLogRun(korr::TStream& source, std::uint64_t length)
{
    startRun();
    EccPageStream stream(source, pageSize_, eccSize_, length, this);
    const bool done = processRun(stream);
    writeRunBeacons();
    return done;
}

bool LoggerProcessor::processRunFile(const korr::String& path)
{
    korr::String error;
    try {
        korr::TFileStream file(path, korr::TFileStream::ModeRead | korr::TFileStream::ModeShare);
        return processLogRun(file, 0);
    } catch (const korr::Exception& e) {
        error = e.message();
    } catch (const std::exception& e) {
        error = korr::String(e.what());
    }
    message(error, korr::logging::Level::Error);
    endFailedRun();
    return false;
}

void LoggerProcessor::endFailedRun()
{
    // The error of one run file ends that run alone: what was decoded stays,
    // with its frame under way abandoned and its beacons, and the cycles
    // count on for the next run.
    if (!decoding_)
        return;
    decoding_ = false;
    decoder_->flush();
    totalCycles_ += decoder_->completedCycles();
    try {
        writeRunBeacons();
    } catch (const korr::Exception& e) {
        message(e.message(), korr::logging::Level::Error);
    } catch (const std::exception& e) {
        message(korr::String(e.what()), korr::logging::Level::Error);
    }
}

bool LoggerProcessor::processRun(EccPageStream& stream)
{
    if (!decoder_) {
        message(korr::String(korr::translate("Record sequence decoder was not created.")));
        return false;
    }
    decoder_->reset();
    decoding_ = true;
    std::uint64_t remaining = stream.dataLength();
    std::vector<std::uint8_t> page(stream.pageSize());
    while (remaining > 0) {
        const auto size = std::size_t(std::min<std::uint64_t>(remaining, page.size()));
        if (!stream.read(page.data(), size))
            throw korr::Exception(korr::String(korr::translate("Unrecoverable ECC error")));
        remaining -= size;
        processPage(page.data(), size);
        if (!shouldContinue())
            return false;
    }
    decoding_ = false;
    decoder_->flush();
    totalCycles_ += decoder_->completedCycles();
    return true;
}

void LoggerProcessor::processPage(const std::uint8_t* data, std::size_t size)
{
    DataReader page(data, size);
    std::uint8_t idBytes[2];
    page.readBytes(idBytes, 2);
    const std::uint16_t runId = word(idBytes);
    if (lastRunId_ && *lastRunId_ != runId) {
        decoder_->flush();
        runTimeBase_ = scaled(cycleCount());
    }
    lastRunId_ = runId;
    pageStartCycle_ = cycleCount();
    pageStartTick_ = decoder_->currentTick();

    // Status records owed by the last status beacon come first.
    readStatusRecords(page);

    while (page.remaining() >= Beacon::kSize && word(page.current()) != kEndOfBeacons) {
        Beacon beacon;
        page.readBytes(beacon.bytes.data(), Beacon::kSize);
        beacon.setTime(std::uint32_t(std::int64_t(beacon.time()) + ms(runTimeBase_)));
        switch (beacon.type()) {
        case kDataIndexBeacon:
            if (dataIndex_ && dataIndex_->dataIndexSequence() != beacon.dataIndexSequence()) {
                Beacon marker;
                marker.bytes[0] = kMarkerBeacon;
                marker.setTime(
                    std::uint32_t(ms(scaled(pageStartCycle_) + std::int64_t(pageStartTick_))));
                storeBeacon(marker);
            }
            dataIndex_ = beacon;
            break;
        case kStatusBeacon: {
            statusBeacon_ = beacon;
            statusRecordsOwed_ = beacon.bytes[2];
            readStatusRecords(page);
            // Bytes 2 and 3 hold the record count here; the stored copy takes
            // month and day from the beacon before it.
            Beacon stored = beacon;
            stored.bytes[2] = runBeacons_.empty() ? 1 : runBeacons_.back().bytes[2];
            stored.bytes[3] = runBeacons_.empty() ? 1 : runBeacons_.back().bytes[3];
            storeBeacon(stored);
            break;
        }
        default:
            storeBeacon(beacon);
            break;
        }
        if (!shouldContinue())
            return;
    }

    // Without the end word the page holds no frame data.
    if (page.remaining() < 2)
        return;
    std::uint8_t end[2];
    page.readBytes(end, 2);
    if (word(end) != kEndOfBeacons)
        return;
    if (!partialFrameDone_)
        skipPartialStartFrame(page);
    decoder_->decode(page);
}

void LoggerProcessor::storeBeacon(const Beacon& beacon)
{
    ++beaconsSeen_;
    if (runBeacons_.size() < kMaxStoredBeacons)
        runBeacons_.push_back(beacon);
}

void LoggerProcessor::skipPartialStartFrame(DataReader& page)
{
    if (!dataIndex_)
        return;
    const std::uint32_t offset = dataIndex_->dataIndexOffset();
    if (offset == 0) {
        partialFrameDone_ = true;
        return;
    }
    if (!decoder_)
        throw korr::Exception(korr::String("skipPartialStartFrame: null decoder_"));
    const std::uint32_t frameSize = decoder_->frameSize();
    if (offset > frameSize)
        throw korr::Exception(korr::String(
            korr::translate("Invalid offset in data index beacon (larger than frame size)")));
    const std::uint32_t rest = frameSize - offset;
    if (page.remaining() < rest) {
        // The partial frame goes on on the next page.
        page.skip(page.remaining());
        return;
    }
    page.skip(rest);
    partialFrameDone_ = true;
    runTimeBase_ = -(ticksFromMs(dataIndex_->time()) + decoder_->tickAtOffset(offset));
}

// ---- Status records ------------------------------------------------------------

void LoggerProcessor::readStatusRecords(DataReader& page)
{
    while (page.remaining() >= kStatusRecordSize && statusRecordsOwed_ > 0) {
        std::uint8_t record[kStatusRecordSize];
        page.readBytes(record, kStatusRecordSize);
        --statusRecordsOwed_;
        if (statusBeacon_ && statusBeacon_->bytes[1] == 0)
            readStatusRecord(record);
    }
}

void LoggerProcessor::readStatusRecord(const std::uint8_t* record)
{
    std::size_t at = 0;
    while (at + 2 <= kStatusRecordSize) {
        const std::uint16_t id = word(record + at);
        if (id == 0 || !isKnownRecordType(recordType(id)))
            return;
        const std::size_t length = recordDataLength(recordType(id));
        if (at + 2 + length > kStatusRecordSize)
            return;
        StatusChannelPair& pair = statusPair(id);
        pair.time->setSample(statusBeacon_->bytes.data() + 8, 4);
        pair.value->setSample(record + at + 2, length);
        at += 2 + length;
    }
}

StatusChannelPair& LoggerProcessor::statusPair(std::uint16_t recordId)
{
    auto found = statusPairs_.find(recordId);
    if (found != statusPairs_.end())
        return found->second;
    StatusChannelPair pair;
    const std::size_t length = recordDataLength(recordType(recordId));
    pair.value = std::make_unique<RecordChannel>(recordId, length);
    pair.value->setByteMask((1u << length) - 1);
    korr::String source;
    const auto channel = recordChannels_.find(recordId);
    if (channel != recordChannels_.end()) {
        source = channel->second->name();
    } else {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%X", unsigned(recordId));
        source = korr::String(hex);
    }
    pair.value->setName(korr::String("~Z:") + source);
    // The times are little-endian milliseconds, stored as they come.
    pair.time = std::make_unique<RecordChannel>(recordId, 4);
    pair.time->setReverse(false);
    pair.time->setName(korr::String("~T:") + pair.value->name());
    outputChannels_.push_back(pair.value.get());
    return statusPairs_.emplace(recordId, std::move(pair)).first->second;
}

} // namespace lumo::logger
