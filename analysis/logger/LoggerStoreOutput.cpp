#include "analysis/logger/LoggerStoreOutput.h"

#include "analysis/logs/LogRate.h"
#include "analysis/logs/StfChannels.h"
#include "analysis/logs/StfFormat.h"
#include "analysis/logs/StfRates.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/values/Uuid.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <set>
#include <string>

namespace lumo::logger {
namespace {

using stf::writeExact;

// The rates of the channel items are written against milliseconds.
constexpr korr::RationalU64 kRateBase{1, 1000};
constexpr std::uint8_t kLowBeaconKinds = 31;
constexpr std::uint8_t kHighBeaconKind = 255;
constexpr std::int32_t kAutomaticRate = -1;
constexpr std::uint32_t kTimeSampleLength = 4;
constexpr std::uint32_t kTimeSampleMask = 0x0F;

// An identifier as the channel items hold it: the braced text, narrow.
std::string identifierText(const korr::Uuid& identifier)
{
    return "{" + identifier.toStdString() + "}";
}

bool startsWithStatusPrefix(const std::u16string& name)
{
    const std::u16string prefix = korr::String(LoggerStoreOutput::kStatusPrefix).toUtf16();
    return name.compare(0, prefix.size(), prefix) == 0;
}

// Milliseconds as the 32-bit values hold them; a longer time stays at the
// largest value rather than wrapping to a short one.
std::uint32_t milliseconds32(std::int64_t ms)
{
    return std::uint32_t(
        std::clamp<std::int64_t>(ms, 0, std::numeric_limits<std::uint32_t>::max()));
}

// ticks x period seconds as nanoseconds; what does not fit 64 bits fails as
// lumo::ToTimestampChecked does.
TimeValue runTimeOf(std::int64_t ticks, const korr::RationalU64& period)
{
    __int128 numerator = __int128(ticks) * __int128(period.numerator);
    __int128 denominator = period.denominator;
    if (numerator != 0 && denominator != 0) {
        __int128 a = numerator < 0 ? -numerator : numerator;
        __int128 b = denominator;
        while (b != 0) {
            const __int128 r = a % b;
            a = b;
            b = r;
        }
        numerator /= a;
        denominator /= a;
    }
    constexpr __int128 high = std::numeric_limits<std::int64_t>::max();
    if (numerator > high || numerator < -high || denominator > high)
        throw korr::narrow_cast_error(
            "lumo::TimeValue lumo::ToTimestampChecked(const korr::RationalS64&) failed");
    return ToTimestampChecked(
        korr::RationalS64{std::int64_t(numerator), std::int64_t(denominator)});
}

} // namespace

LoggerStoreOutput::LoggerStoreOutput(LoggerProcessor& processor, Zephrin5::Item root,
                                     std::uint16_t loggerType)
    : processor_(processor), root_(root), loggerType_(loggerType)
{}

Zephrin5::Item LoggerStoreOutput::loggerItem() const
{
    return stf::attachedChild(root_, loggerType_);
}

bool LoggerStoreOutput::check(int status, const Zephrin5::Item& item)
{
    if (status == ZP5_OK)
        return true;
    if (!failed_) {
        failed_ = true;
        std::string text =
            ZP5_lastErrorString(item.handle() ? ZP5_getItemSession(item.handle()) : nullptr);
        if (text.empty())
            text = "error " + std::to_string(status);
        processor_.message(korr::translate(korr::String(kStorageErrorText)).arg(text),
                           korr::logging::Level::Error);
    }
    return false;
}

bool LoggerStoreOutput::checkItem(const Zephrin5::Item& item, const Zephrin5::Item& parent)
{
    if (item.handle())
        return true;
    check(parent.lastError() == ZP5_OK ? ZP5_E_INVALID_ARGUMENT : parent.lastError(), parent);
    return false;
}

// ---- Beacons ---------------------------------------------------------------------

bool writeBeaconMark(const Zephrin5::Item& item, const Beacon& beacon)
{
    const std::uint8_t type = beacon.type();
    return writeExact(item, stf::VID_MARKER_MILLISECONDS, std::uint16_t(beacon.bytes[7] * 10)) &&
           writeExact(item, stf::VID_MARKER_SECOND, beacon.bytes[6]) &&
           writeExact(item, stf::VID_MARKER_MINUTE, beacon.bytes[5]) &&
           writeExact(item, stf::VID_MARKER_HOUR, beacon.bytes[4]) &&
           writeExact(item, stf::VID_MARKER_DAY, beacon.bytes[3]) &&
           writeExact(item, stf::VID_MARKER_MONTH, beacon.bytes[2]) &&
           writeExact(item, stf::VID_MARKER_YEAR, std::uint16_t(2000 + beacon.bytes[1])) &&
           writeExact(item, stf::VID_MARKER_KIND, type) &&
           writeExact(item, stf::VID_MARKER_KIND_OVERRIDE,
                      type > kLowBeaconKinds ? kHighBeaconKind : type) &&
           writeExact(item, stf::VID_RUN_TIME, beacon.time());
}

bool LoggerStoreOutput::writeRunBeacons()
{
    failed_ = false;
    const Zephrin5::Item logger = loggerItem();
    if (!checkItem(logger, root_))
        return false;
    const std::uint64_t existing = logger.childCount(stf::TID_MARKER);
    const std::uint64_t count = existing + processor_.beaconsSeen();
    const std::vector<Beacon>& beacons = processor_.runBeacons();
    std::uint64_t n = beacons.size();
    if (count > kMaxBeacons) {
        n = existing > kMaxBeacons ? 0 : std::min<std::uint64_t>(n, kMaxBeacons - existing);
        processor_.message(korr::translate(korr::String(kExcessiveBeaconsText))
                               .arg(static_cast<unsigned long long>(count))
                               .arg(static_cast<unsigned long long>(existing + n)),
                           korr::logging::Level::Info);
    }
    for (std::uint64_t i = 0; i < n; ++i) {
        const Beacon& beacon = beacons[std::size_t(i)];
        const Zephrin5::Item item = logger.appendChild(stf::TID_MARKER);
        if (!checkItem(item, logger))
            return false;
        if (!writeBeaconMark(item, beacon)) {
            check(item.lastError(), item);
            return false;
        }
    }
    return !failed_;
}

// ---- Channels --------------------------------------------------------------------

bool LoggerStoreOutput::writeChannels(LogNotes& notes, const korr::String& summary,
                                      const std::function<void()>& writeLoggerNotes)
{
    failed_ = false;
    totalSamples_ = 0;
    dataItems_.clear();
    statusItems_.clear();
    const Zephrin5::Item logger = loggerItem();
    if (!checkItem(logger, root_))
        return false;

    const std::int64_t ticks = processor_.scaled(processor_.totalCycles());
    const std::vector<RecordChannel*>& channels = processor_.outputChannels();
    if (!channels.empty()) {
        if (!writeExact(logger, stf::VID_RUN_TIME, milliseconds32(processor_.ms(ticks))))
            check(logger.lastError(), logger);
        for (RecordChannel* channel : channels) {
            if (!processor_.shouldContinue())
                break;
            const Zephrin5::Item item = logger.appendChild(stf::TID_DATA);
            if (!checkItem(item, logger))
                continue;
            check(channel->writeTo(item), item);
            check(item.setUtf16(stf::VID_NAME, channel->name().toUtf16()), item);
            if (!writeExact(item, stf::VID_DATA_START, channel->vid13522Value()))
                check(item.lastError(), item);
            dataItems_.emplace_back(channel, item);
            totalSamples_ += channel->samples().byteCount() / channel->sampleLength();
        }
        check(logger.deleteChildren(stf::TID_CHANNEL_PROPERTIES), logger);
        for (const RecordChannel* channel : channels) {
            const Zephrin5::Item item = logger.appendChild(stf::TID_CHANNEL_PROPERTIES);
            if (!checkItem(item, logger))
                continue;
            check(item.setUtf16(stf::VID_NAME, channel->name().toUtf16()), item);
            if (!writeExact(item, stf::VID_ADDRESS_BYTE, std::uint8_t(0)))
                check(item.lastError(), item);
            stf::writeRate(kRateBase, item, channel->rate());
        }
    }

    if (!processor_.statusPairs().empty())
        writeStatusPairs(logger);
    writeStatusClones(logger);

    notes.setLoggerTypeCode(loggerType_);
    notes.setRunTime(runTimeOf(ticks, processor_.tickPeriod()));
    notes.setTotalSamples(totalSamples_);

    if (processor_.shouldContinue()) {
        if (writeLoggerNotes)
            writeLoggerNotes();
        writeNotes(notes, summary);
    }
    return !failed_;
}

void LoggerStoreOutput::writeStatusPairs(const Zephrin5::Item& logger)
{
    check(logger.deleteChildren(stf::TID_SOURCE_NO_RATE), logger);
    for (const auto& [recordId, pair] : processor_.statusPairs()) {
        const RecordChannel& time = *pair.time;
        const RecordChannel& value = *pair.value;

        // The time channel: a data item holding the time source.
        const Zephrin5::Item timeData = logger.appendChild(stf::TID_DATA);
        if (!checkItem(timeData, logger))
            continue;
        check(timeData.setUtf16(stf::VID_NAME, time.name().toUtf16()), timeData);
        const Zephrin5::Item source = timeData.appendChild(TID_STATUS_TIME);
        if (!checkItem(source, timeData))
            continue;
        bool ok = stf::writeNarrow(source, stf::VID_IDENTITY, identifierText(time.identifier())) &&
                  source.setUtf16(stf::VID_NAME, time.name().toUtf16()) == ZP5_OK &&
                  writeExact(source, stf::VID_BYTE_LENGTH, std::uint8_t(kTimeSampleLength)) &&
                  writeExact(source, stf::VID_BYTE_MASK, kTimeSampleMask);
        if (!ok)
            check(source.lastError(), source);
        const Zephrin5::Item base = source.appendChild(stf::TID_TIME_BASE);
        if (checkItem(base, source)) {
            ok = writeExact(base, stf::VID_TIME_SCALE_NUMERATOR, pair.timeUnit.numerator) &&
                 writeExact(base, stf::VID_TIME_SCALE_DENOMINATOR, pair.timeUnit.denominator) &&
                 writeExact(base, stf::VID_TIME_OFFSET_NUMERATOR, std::uint64_t(0)) &&
                 writeExact(base, stf::VID_TIME_OFFSET_DENOMINATOR, std::uint64_t(1));
            if (!ok)
                check(base.lastError(), base);
        }
        const Zephrin5::Item samples = source.appendChild(stf::TID_DATA);
        if (checkItem(samples, source))
            check(pair.time->writeTo(samples), samples);

        // The value channel's status item, pointing at its time source.
        const Zephrin5::Item status = logger.appendChild(stf::TID_SOURCE_NO_RATE);
        if (!checkItem(status, logger))
            continue;
        const std::uint32_t length = std::uint32_t(value.sampleLength());
        ok =
            status.setUtf16(stf::VID_NAME, value.name().toUtf16()) == ZP5_OK &&
            stf::writeNarrow(status, stf::VID_IDENTITY, identifierText(value.identifier())) &&
            writeExact(status, stf::VID_SOURCE_KIND, std::uint16_t(kStatusSourceKind)) &&
            writeExact(status, stf::VID_RATE_MICROSECONDS, kAutomaticRate) &&
            writeExact(status, stf::VID_BYTE_LENGTH, std::uint8_t(length)) &&
            writeExact(status, stf::VID_BYTE_MASK, length >= 32 ? 0xFFFFFFFFu : (1u << length) - 1);
        if (!ok)
            check(status.lastError(), status);
        check(ZP5_createReference(status.handle(), stf::REF_TIME_SOURCE, stf::VID_IDENTITY,
                                  source.handle()),
              status);
        // The STF reader takes the time source from the data item.
        for (const auto& [channel, data] : dataItems_)
            if (channel == &value)
                check(ZP5_createReference(data.handle(), stf::REF_TIME_SOURCE, stf::VID_IDENTITY,
                                          source.handle()),
                      data);
        statusItems_.emplace_back(recordId, status);
    }
}

void LoggerStoreOutput::writeStatusClones(const Zephrin5::Item& logger)
{
    // The clones of an earlier processing go first.
    std::vector<Zephrin5::Item> stale;
    for (const Zephrin5::Item item : Zephrin5::ItemChildren(logger, stf::TID_OUTPUT))
        if (startsWithStatusPrefix(item.utf16(stf::VID_NAME)))
            stale.push_back(item);
    for (const Zephrin5::Item& item : stale)
        check(ZP5_deleteItem(item.handle()), item);
    if (statusItems_.empty())
        return;

    // The output channels by the setup item they were read from.
    std::vector<std::pair<ZP5_Item*, const RecordChannel*>> sources;
    for (const RecordChannel* channel : processor_.outputChannels())
        if (!channel->sourceItemPath().empty())
            sources.emplace_back(channel->sourceItemPath().back().item.handle(), channel);
    const auto channelOf = [&](ZP5_Item* item) -> const RecordChannel* {
        for (const auto& [handle, channel] : sources)
            if (handle == item)
                return channel;
        return nullptr;
    };
    const auto statusItemOf = [&](std::uint16_t recordId) -> Zephrin5::Item {
        for (const auto& [id, item] : statusItems_)
            if (id == recordId)
                return item;
        return Zephrin5::Item();
    };

    // Clones are appended after the items looked at.
    const std::uint32_t count = logger.childCount(stf::TID_OUTPUT);
    for (std::uint32_t index = 0; index < count; ++index) {
        const Zephrin5::Item item = logger.childAt(stf::TID_OUTPUT, index);
        if (item.isDetached())
            continue;
        const std::optional<std::int16_t> proxy =
            stf::optionalValue<std::int16_t>(item, stf::VID_PROXY_INDEX);
        if (!proxy || *proxy < 0)
            continue;
        const RecordChannel* channel = nullptr;
        std::set<ZP5_Item*> passed{item.handle()};
        for (ZP5_Item* next = ZP5_getReference(item.handle(), stf::REF_SOURCE);
             next && passed.insert(next).second; next = ZP5_getReference(next, stf::REF_SOURCE)) {
            channel = channelOf(next);
            if (channel)
                break;
        }
        if (!channel)
            continue;
        const Zephrin5::Item status = statusItemOf(channel->recordId());
        if (!status.handle())
            continue;

        const Zephrin5::Item clone = logger.appendChild(stf::TID_OUTPUT);
        if (!checkItem(clone, logger))
            continue;
        check(ZP5_copyValues(item.handle(), clone.handle()), clone);
        const std::u16string name =
            korr::String(kStatusPrefix).toUtf16() + item.utf16(stf::VID_NAME);
        const bool ok = clone.setUtf16(stf::VID_NAME, name) == ZP5_OK &&
                        stf::writeNarrow(clone, stf::VID_IDENTITY,
                                         identifierText(korr::Uuid(korr::Uuid::CreateNew))) &&
                        writeExact(clone, stf::VID_SHOWN, std::uint8_t(0)) &&
                        writeExact(clone, stf::VID_RATE_MICROSECONDS, kAutomaticRate);
        if (!ok)
            check(clone.lastError(), clone);
        if (ZP5_Item* math = ZP5_getReference(item.handle(), stf::REF_MATH))
            check(ZP5_createReference(clone.handle(), stf::REF_MATH,
                                      ZP5_getReferenceVid(item.handle(), stf::REF_MATH), math),
                  clone);
        check(ZP5_createReference(clone.handle(), stf::REF_SOURCE, stf::VID_IDENTITY,
                                  status.handle()),
              clone);
        check(
            ZP5_createReference(item.handle(), REF_STATUS_CLONE, stf::VID_IDENTITY, clone.handle()),
            item);
    }
}

void LoggerStoreOutput::writeNotes(LogNotes& notes, const korr::String& summary)
{
    const Zephrin5::Item item = stf::attachedChild(root_, stf::TID_NOTES);
    if (!item.handle())
        return;
    check(item.setUtf16(stf::VID_TEXT, summary.toUtf16()), item);
    const Zephrin5::Item document = stf::attachedChild(item, stf::TID_NOTES);
    if (document.handle())
        check(document.setUtf16(stf::VID_TEXT, notes.toText().toUtf16()), document);
}

// ---- The processor's output ------------------------------------------------------

void ProcessorStoreOutput::writeRunBeacons(LoggerProcessor& processor)
{
    LoggerStoreOutput output(processor, processor.rootItem(), processor.loggerType());
    if (!output.writeRunBeacons())
        failed_ = true;
}

void ProcessorStoreOutput::writeChannels(LoggerProcessor& processor)
{
    LoggerStoreOutput output(processor, processor.rootItem(), processor.loggerType());
    if (!output.writeChannels(processor.logNotes(), processor.messageSummary(),
                              [&processor] { processor.writeLoggerNotes(); }))
        failed_ = true;
}

} // namespace lumo::logger
