#pragma once
// One channel header entry of a PC log, parsed: the record format, the time
// base, the description text and the block index (position records).
#include "analysis/logs/QloChannelInfo.h"
#include "analysis/logs/QloFormat.h"
#include "core/foundation/base/String.h"
#include "core/foundation/values/Rational.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace korr {
class CompoundFile;
} // namespace korr

namespace lumo {

class QloChannelHeader
{
public:
    // `channelIndex`: the number of channels opened before this one.
    explicit QloChannelHeader(std::uint32_t channelIndex);

    // Reads the header entry `name`. False for a missing entry, a wrong magic
    // or a position record version that cannot be read. Throws
    // korr::Exception for a version above 2 ("QLO version not supported by
    // this application (version=%1)."), a structure size above 36
    // ("Unsupported record format structure size"), a data size that is not
    // the value type code's ("Data field size mismatch with value type
    // size") and a position record version other than 0 ("Unsupported
    // 'Position Record' version: %1"). A trailing position record cut short
    // is dropped.
    bool read(korr::CompoundFile& file, const std::string& name);

    // The record of the block that holds `tick`, or none without records.
    const QloPositionRecord* findRecord(std::uint64_t tick) const;
    // The record after `record`, or none after the last.
    const QloPositionRecord* nextRecord(const QloPositionRecord* record) const;

    std::uint32_t dataSize() const { return dataSize_; }
    std::uint64_t sampleCount() const { return sampleCount_; }
    void setSampleCount(std::uint64_t count) { sampleCount_ = count; }
    std::uint32_t channelIndex() const { return channelIndex_; }
    const korr::String& description() const { return description_; }
    // The description parsed; empty when its text does not read. Parsed on
    // the first call (from any thread), as opening a log needs no more than
    // the description's text.
    const QloChannelInfo& channelInfo() const;
    std::uint32_t valueTypeCode() const { return valueTypeCode_; }
    // Seconds per tick.
    const korr::RationalU64& timeBase() const { return timeBase_; }
    // 255 until read; not checked here (a stream refuses widths it has no
    // reader for).
    std::uint8_t offsetWidth() const { return offsetWidth_; }
    const std::vector<QloPositionRecord>& positionRecords() const { return records_; }
    std::uint32_t uniformStep() const { return uniformStep_; }
    std::uint64_t firstTick() const { return firstTick_; }
    bool sorted() const { return sorted_; }
    std::uint32_t version() const { return version_; }
    std::uint32_t structureSize() const { return structureSize_; }

private:
    void indexRecords();

    std::uint32_t dataSize_ = 0;
    std::uint64_t sampleCount_ = 0;
    std::uint32_t channelIndex_;
    korr::String description_;
    std::uint32_t valueTypeCode_ = 0;
    korr::RationalU64 timeBase_{1, kQloDefaultTicksPerSecond};
    std::uint8_t offsetWidth_ = 255;
    struct ParsedInfo
    {
        std::once_flag parsed;
        QloChannelInfo info;
    };
    std::unique_ptr<ParsedInfo> channelInfo_;
    std::vector<QloPositionRecord> records_;
    std::uint32_t uniformStep_ = 0;
    std::uint64_t firstTick_ = 0;
    bool sorted_ = true;
    std::uint32_t version_ = 0;
    std::uint32_t structureSize_ = 0;
};

} // namespace lumo
