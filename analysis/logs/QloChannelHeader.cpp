#include "analysis/logs/QloChannelHeader.h"

#include "analysis/logs/QloEntryReader.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/compression/CompoundFile.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace lumo {

namespace {

// A position record from its 24 bytes (little-endian).
QloPositionRecord positionRecordAt(const std::uint8_t* bytes)
{
    QloPositionRecord record;
    std::uint16_t words[4];
    std::memcpy(&record.tick, bytes, 8);
    std::memcpy(&record.position, bytes + 8, 8);
    std::memcpy(words, bytes + 16, sizeof words);
    record.reserved0 = words[0];
    record.reserved1 = words[1];
    record.reserved2 = static_cast<std::int16_t>(words[2]);
    record.reserved3 = static_cast<std::int16_t>(words[3]);
    return record;
}

} // namespace

QloChannelHeader::QloChannelHeader(std::uint32_t channelIndex)
    : channelIndex_(channelIndex), channelInfo_(std::make_unique<ParsedInfo>())
{}

const QloChannelInfo& QloChannelHeader::channelInfo() const
{
    ParsedInfo& parsed = *channelInfo_;
    std::call_once(parsed.parsed, [this, &parsed] {
        // A description that does not read leaves the channel without
        // outputs: its samples stay readable as raw values.
        try {
            parsed.info.fromXml(description_);
        } catch (const korr::Exception&) {
            parsed.info = QloChannelInfo();
        }
    });
    return parsed.info;
}

bool QloChannelHeader::read(korr::CompoundFile& file, const std::string& name)
{
    korr::CompoundFileReader* entry = file.openStream(korr::String::fromUtf8(name));
    if (!entry)
        return false;
    struct CloseOnExit
    {
        korr::CompoundFile& file;
        korr::CompoundFileReader* entry;
        ~CloseOnExit() { file.closeStream(entry); }
    } closeOnExit{file, entry};
    QloEntryReader reader(entry);

    char magic[kQloChannelMagicSize];
    if (!reader.read(magic, sizeof magic) || std::memcmp(magic, kQloChannelMagic, sizeof magic))
        return false;

    // Fields cut off by the entry's end keep their defaults; the position
    // record version after them then cannot be read.
    std::uint32_t version = 0;
    reader.read(version);
    if (version > kQloHighestVersion)
        throw korr::Exception(
            korr::String(
                korr::translate("QLO version not supported by this application (version=%1)."))
                .arg(version));
    // A description longer than the entry leaves no room for the rest.
    korr::String description;
    if (!reader.readString(description))
        return false;

    std::uint32_t code = 0, structureSize = kQloLongStructureSize, ticksPerSecond = 0, width = 2,
                  dataSize = 2;
    std::uint64_t numerator = 0, denominator = 0;
    reader.read(code);
    reader.read(structureSize);
    reader.read(ticksPerSecond);
    reader.read(width);
    reader.read(dataSize);
    if (structureSize > kQloShortStructureSize) {
        reader.read(numerator);
        reader.read(denominator);
    }
    if (structureSize > kQloLongStructureSize)
        throw korr::Exception(korr::translate("Unsupported record format structure size"));

    offsetWidth_ = static_cast<std::uint8_t>(width & 0xFF);
    if (denominator != 0)
        timeBase_ = korr::RationalU64{numerator, denominator};
    else
        timeBase_ =
            korr::RationalU64{1, ticksPerSecond ? ticksPerSecond : kQloDefaultTicksPerSecond};
    dataSize_ = dataSize;
    valueTypeCode_ = code != 0 ? code : qloDataSize(dataSize);
    if (dataSize_ != qloDataSize(valueTypeCode_))
        throw korr::Exception(korr::translate("Data field size mismatch with value type size"));

    std::uint32_t recordVersion = 0;
    if (!reader.read(recordVersion))
        return false;
    if (recordVersion != 0)
        throw korr::Exception(
            korr::String(korr::translate("Unsupported 'Position Record' version: %1"))
                .arg(recordVersion));

    // Records are taken as they are read, never reserved from the entry's
    // length (which the file states); one cut short ends the list. The
    // whole records of a page are taken straight from it; one that runs on
    // into the next page is read field by field.
    records_.clear();
    while (reader.left() >= kQloPositionRecordSize) {
        const std::uint8_t* page = nullptr;
        const std::size_t inPage = reader.peek(page) / kQloPositionRecordSize;
        if (inPage > 0) {
            for (std::size_t i = 0; i < inPage; ++i)
                records_.push_back(positionRecordAt(page + i * kQloPositionRecordSize));
            reader.skip(inPage * kQloPositionRecordSize);
            continue;
        }
        QloPositionRecord record;
        std::uint16_t words[4];
        if (!reader.read(record.tick) || !reader.read(record.position) ||
            !reader.read(words, sizeof words))
            break;
        record.reserved0 = words[0];
        record.reserved1 = words[1];
        record.reserved2 = static_cast<std::int16_t>(words[2]);
        record.reserved3 = static_cast<std::int16_t>(words[3]);
        records_.push_back(record);
    }

    version_ = version;
    structureSize_ = structureSize;
    description_ = std::move(description);
    // The description is parsed when it is first asked for.
    channelInfo_ = std::make_unique<ParsedInfo>();
    indexRecords();
    return true;
}

void QloChannelHeader::indexRecords()
{
    sorted_ = std::is_sorted(records_.begin(), records_.end(),
                             [](const auto& a, const auto& b) { return a.tick < b.tick; });
    firstTick_ = records_.empty() ? 0 : records_.front().tick;
    uniformStep_ = 0;
    if (offsetWidth_ != 0 || records_.size() < 2)
        return;
    const std::uint64_t step = records_[1].tick - records_[0].tick;
    if (step > std::numeric_limits<std::uint32_t>::max())
        return;
    for (std::size_t i = 2; i < records_.size(); ++i)
        if (records_[i].tick - records_[i - 1].tick != step)
            return;
    uniformStep_ = static_cast<std::uint32_t>(step);
}

const QloPositionRecord* QloChannelHeader::findRecord(std::uint64_t tick) const
{
    if (records_.empty())
        return nullptr;
    if (uniformStep_ != 0) {
        if (tick < firstTick_)
            return &records_.front();
        const std::uint64_t index = (tick - firstTick_) / uniformStep_;
        return index < records_.size() ? &records_[index] : &records_.back();
    }
    if (records_.size() == 1)
        return &records_.front();
    if (sorted_) {
        // The first record not below the tick; the block before it holds
        // the tick (a tick equal to a block's start lands on the block
        // before it).
        const auto it = std::lower_bound(records_.begin(), records_.end(), tick,
                                         [](const auto& r, std::uint64_t t) { return r.tick < t; });
        if (it == records_.begin())
            return &records_.front();
        if (it == records_.end())
            return &records_.back();
        return &*(it - 1);
    }
    const QloPositionRecord* found = &records_.front();
    for (const QloPositionRecord& record : records_) {
        if (record.tick > tick)
            break;
        found = &record;
    }
    return found;
}

const QloPositionRecord* QloChannelHeader::nextRecord(const QloPositionRecord* record) const
{
    if (!record || records_.empty() || record < records_.data() ||
        record >= records_.data() + records_.size() - 1)
        return nullptr;
    return record + 1;
}

} // namespace lumo
