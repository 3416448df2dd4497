#include "analysis/logger/SourceLookup.h"

#include "analysis/logger/RecordTypes.h"
#include "analysis/logs/StfChannels.h"
#include "analysis/logs/StfRates.h"
#include "core/foundation/base/Exception.h"

#include <algorithm>
#include <bit>

namespace lumo::logger {
namespace {

using stf::optionalValue;
using stf::valueOr;

korr::String itemName(const Zephrin5::Item& item)
{
    return stf::utf16Or(item, stf::VID_NAME, korr::String());
}

[[noreturn]] void throwMaskBeyondPositions(const char* tidName, const korr::String& name,
                                           std::uint32_t mask)
{
    throw korr::Exception(
        korr::String("Invalid VID_BYTE_MASK (0x%1) for %2 \"%0\": more than 8 byte positions")
            .arg(name)
            .arg(static_cast<unsigned long long>(mask), 0, 16, ' ')
            .arg(tidName));
}

bool hasAnyValue(const Zephrin5::Item& item, std::initializer_list<std::uint16_t> vids)
{
    return std::any_of(vids.begin(), vids.end(),
                       [&](std::uint16_t vid) { return stf::hasValue(item, vid); });
}

} // namespace

SourceLookup::SourceLookup(Zephrin5::Item root, std::uint16_t loggerType,
                           korr::RationalU64 tickPeriod, Classification classification)
    : root_(root), loggerType_(loggerType), tickPeriod_(tickPeriod), classification_(classification)
{}

void SourceLookup::classify(RecordChannel& channel) const
{
    if (classification_ == Classification::Standard) {
        channel.setLookup(stf::TID_SOURCE, false, false);
        return;
    }
    const std::uint8_t type = channel.type();
    if (type >= 0x10 && type <= 0x2F)
        channel.setLookup(stf::TID_SOURCE, true, true);
    else if (type == 1)
        channel.setLookup(stf::TID_DISPLAY_SOURCE_1, false, false);
    else if (type == 2)
        channel.setLookup(stf::TID_DISPLAY_SOURCE_2, false, false);
    else if (type == 3)
        channel.setLookup(stf::TID_SOURCE, true, true);
    else if (type == 5)
        channel.setLookup(stf::TID_SOURCE, true, false);
    else if (type == 8 || type == 9)
        channel.setLookup(stf::TID_DISPLAY_SOURCE_3, false, false);
    else if (isGpsRecordType(type))
        channel.setLookup(TID_UBLOX_GPS_SOURCE, false, false);
    else
        channel.setLookup(0, false, false);
}

bool SourceLookup::loggerItemQualifies(const Zephrin5::Item& logger,
                                       const RecordChannel& channel) const
{
    const std::uint8_t type = channel.type();
    const bool rated =
        hasAnyValue(logger, {stf::VID_DISPLAY_RATE_CODE_SHORT, stf::VID_DISPLAY_RATE_CODE_LONG,
                             stf::VID_HIDDEN_RATE_CODE_SHORT, stf::VID_HIDDEN_RATE_CODE_LONG});
    if (type == 3 || (type >= 0x10 && type <= 0x2F))
        return rated;
    if (type == 5)
        return !rated;
    return false;
}

bool SourceLookup::lookUp(RecordChannel& channel) const
{
    const std::uint16_t tid = channel.sourceTid();
    if (tid == 0)
        return false;
    std::vector<Zephrin5::Item> loggers;
    if (channel.searchAll()) {
        for (Zephrin5::Item logger : Zephrin5::ItemChildren(root_, stf::TID_INPUT_GROUP))
            if (loggerItemQualifies(logger, channel))
                loggers.push_back(logger);
    } else {
        const Zephrin5::Item own = stf::attachedChild(root_, loggerType_);
        if (!own.isDetached())
            loggers.push_back(own);
    }
    for (const Zephrin5::Item& logger : loggers)
        for (Zephrin5::Item item : Zephrin5::ItemChildren(logger, tid))
            if (matchesId(item, channel) && matchesType(item, channel) &&
                matchesMask(item, channel)) {
                readSourceItem(logger, item, channel);
                return true;
            }
    return false;
}

bool SourceLookup::matchesId(const Zephrin5::Item& item, const RecordChannel& channel) const
{
    if (channel.eightBitId()) {
        const auto id = optionalValue<std::uint8_t>(item, VID_SOURCE_ID_8);
        return id && *id == std::uint8_t(channel.recordId());
    }
    const auto id = optionalValue<std::uint16_t>(item, stf::VID_LOGGER_WORD);
    return id && *id == channel.recordId();
}

bool SourceLookup::matchesType(const Zephrin5::Item& item, const RecordChannel& channel) const
{
    const std::uint8_t type = channel.type();
    if (type != 8 && type != 9)
        return true;
    return valueOr<std::uint8_t>(item, stf::VID_DISPLAY_KIND, 255) == (type == 8 ? 0 : 1);
}

bool SourceLookup::matchesMask(const Zephrin5::Item& item, const RecordChannel& channel) const
{
    if (isGpsRecordType(channel.type()))
        return stf::hasValue(item, stf::VID_BYTE_LENGTH);
    if (!stf::hasValue(item, stf::VID_BYTE_MASK))
        return !channel.isDataRecord();
    return channel.isDataRecord() || channel.type() == 6;
}

void SourceLookup::readSourceItem(const Zephrin5::Item& logger, const Zephrin5::Item& item,
                                  RecordChannel& channel) const
{
    channel.setSourceItemPath(pathTo(item));
    channel.setName(itemName(item));
    channel.setRate(stf::readRate(tickPeriod_, item));
    if (loggerType_ != 23)
        for (Zephrin5::Item rated : Zephrin5::ItemChildren(logger, stf::TID_CHANNEL_PROPERTIES))
            if (itemName(rated) == channel.name()) {
                channel.setRate(stf::readRate(tickPeriod_, rated));
                break;
            }
    const auto mask = valueOr<std::uint32_t>(item, stf::VID_BYTE_MASK, 0);
    channel.setByteMask(mask);
    channel.setByteLength(valueOr<std::uint8_t>(item, stf::VID_BYTE_LENGTH, 0));
    if (mask > 0xFF)
        throwMaskBeyondPositions("TID_SOURCE", channel.name(), mask);

    if (channel.isDataRecord() && isGpsRecordType(channel.type())) {
        if (channel.byteLength() != channel.sampleLength())
            throw korr::Exception(
                korr::String("Invalid VID_BYTE_LENGTH for TID_UBLOX_GPS_SOURCE \"%0\"")
                    .arg(channel.name()));
    } else if (channel.isDataRecord()) {
        if (mask == 0)
            throw korr::Exception(korr::String("Invalid VID_BYTE_MASK (0) for TID_SOURCE \"%0\"")
                                      .arg(channel.name()));
    } else if (mask != 0) {
        channel.setSampleLength(std::size_t(std::popcount(mask)));
    }

    for (Zephrin5::Item multiplex : Zephrin5::ItemChildren(item, stf::TID_MULTIPLEX))
        addMultiplexItem(multiplex, channel);
}

void SourceLookup::addMultiplexItem(const Zephrin5::Item& item, RecordChannel& channel) const
{
    const korr::String name = itemName(item);
    std::uint32_t mask = valueOr<std::uint32_t>(item, stf::VID_BYTE_MASK, 0);
    if (mask == 0) {
        mask = channel.byteMask();
        stf::writeExact<std::uint32_t>(item, stf::VID_BYTE_MASK, mask);
    }
    if (mask > 0xFF)
        throwMaskBeyondPositions("TID_MULTIPLEX", name, mask);
    if (mask == 0)
        throw korr::Exception(
            korr::String("Invalid VID_BYTE_MASK for TID_MULTIPLEX \"%0\"").arg(name));
    const auto startBit = valueOr<std::uint8_t>(item, VID_MUX_START_BIT, 0);
    const auto width = valueOr<std::uint8_t>(item, VID_MUX_WIDTH, 0);
    std::uint32_t value = valueOr<std::uint32_t>(item, VID_MUX_VALUE, 0);
    if (const auto second = optionalValue<std::uint32_t>(item, VID_MUX_VALUE_2))
        value = *second;
    bool lowByteFirst = true;
    if (const auto order = optionalValue<std::uint8_t>(item, stf::VID_HIDDEN_BYTE_ORDER))
        lowByteFirst = *order != 0;
    else if (const auto order2 = optionalValue<std::uint8_t>(item, stf::VID_BYTE_ORDER))
        lowByteFirst = *order2 != 0;

    RecordMultiplexer& multiplexer = channel.multiplexerFor(startBit, width, lowByteFirst);
    RecordChannel& sub = multiplexer.subChannelOrAdd(value, std::uint8_t(mask), channel);
    sub.setName(name);
    sub.setByteMask(mask);
}

std::vector<RecordChannel*> SourceLookup::collectChannels(RecordChannelMap& channels) const
{
    std::vector<RecordChannel*> output;
    for (auto& entry : channels) {
        RecordChannel& channel = *entry.second;
        if (channel.isCollected())
            continue;
        channel.setCollected(true);
        classify(channel);
        lookUp(channel);
        for (const auto& multiplexer : channel.multiplexers())
            for (const auto& sub : multiplexer->subChannels())
                output.push_back(sub.second.get());
        output.push_back(&channel);
    }
    return output;
}

std::vector<RecordChannel::PathStep> SourceLookup::pathTo(const Zephrin5::Item& item)
{
    std::vector<RecordChannel::PathStep> path;
    for (ZP5_Item* at : stf::itemLineage(item)) {
        std::uint32_t index = 0;
        path.push_back({ZP5_getTid(at, &index), Zephrin5::Item(at)});
    }
    return path;
}

} // namespace lumo::logger
