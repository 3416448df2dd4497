#include "analysis/logs/StfSettings.h"

#include "analysis/logs/LogChannelInfo.h"
#include "analysis/logs/LogSensorInfo.h"
#include "analysis/logs/StfFormat.h"
#include "analysis/logs/StfRates.h"
#include "core/foundation/values/TypedNumber.h"

namespace lumo {

std::vector<TriggerCondition*> RecordingSettings::conditions()
{
    std::vector<TriggerCondition*> out;
    for (TriggerSet& set : triggerSets) {
        out.push_back(&set.start);
        out.push_back(&set.stop);
    }
    out.push_back(&standalone);
    return out;
}

void RecordingSettings::refreshTriggerConditions()
{
    for (TriggerCondition* condition : conditions()) {
        condition->member13500 = 0;
        if (condition->channel && condition->channel->description()) {
            if (const auto& sensor = condition->channel->description()->sensor())
                condition->member13500 = sensor->mask();
        }
    }
}

namespace stf {
namespace {

bool isType28Family(std::uint16_t type)
{
    return type == 28 || type == 30 || type == 31;
}

void eraseReference(const Zephrin5::Item& item, std::uint16_t referenceId)
{
    if (!item.isDetached())
        ZP5_deleteReference(item.handle(), referenceId); // none: nothing to do
}

std::uint32_t sourceKind(const Source& source)
{
    return source.description() ? source.description()->sourceKind : 0;
}

ChannelPtr outputByName(const ChannelLists& lists, const korr::String& name)
{
    for (const auto& output : lists.outputs) {
        if (output->description() && output->description()->name == name)
            return ChannelPtr(output.get());
    }
    return {};
}

TriggerCondition readCondition(const SettingsContext& context, const Zephrin5::Item& item)
{
    TriggerCondition condition;
    if (!item.handle() || item.isDetached())
        return condition;
    condition.present = true;
    condition.comparison = valueOr<std::uint8_t>(item, VID_COMPARISON, 0);
    condition.threshold = valueOr<double>(item, VID_THRESHOLD, condition.threshold);
    condition.member13500 = valueOr<std::uint64_t>(item, VID_BIT_MASK, 0);
    if (valueOr<std::uint8_t>(item, VID_CHANNEL_NUMBER, 0) == kBeaconChannelNumber) {
        condition.channel = context.beacon;
        return condition;
    }
    if (!context.lists)
        return condition;
    if (ZP5_Item* target = ZP5_getReference(item.handle(), REF_SOURCE)) {
        condition.channel = context.lists->channelForItem(Zephrin5::Item(target));
        return condition;
    }
    if (const std::optional<korr::String> name = readUtf16(item, VID_NAME))
        condition.channel = outputByName(*context.lists, *name);
    return condition;
}

TriggerSet readTriggerSet(const SettingsContext& context, const Zephrin5::Item& item)
{
    TriggerSet set;
    if (!item.handle())
        return set;
    set.present = true;
    const Zephrin5::Item first = attachedChild(item, TID_TRIGGER, 0);
    if (first.handle()) {
        set.mode = valueOr<std::uint8_t>(first, VID_TRIGGER_MODE, 0);
        set.start = readCondition(context, first);
    }
    set.stop = readCondition(context, attachedChild(item, TID_TRIGGER, 1));
    return set;
}

// The threshold as the channel's 16-bit raw value: through the sensor when
// the channel has one, else the number itself, saturated.
std::uint16_t rawThreshold(const Channel& channel, double threshold)
{
    const auto& description = channel.description();
    if (description && description->sensor()) {
        const korr::TypedNumber raw =
            description->sensor()->toRaw(korr::TypedNumber::fromDouble(threshold), 2);
        return std::uint16_t(raw.value);
    }
    return std::uint16_t(korr::TypedNumber::fromDouble(threshold).convertedTo(0x02).value);
}

bool writeCondition(const SettingsContext& context, const Zephrin5::Item& item,
                    const TriggerCondition& condition)
{
    if (!item.handle())
        return false;
    bool ok = writeExact(item, VID_COMPARISON, condition.comparison);
    ok = writeExact(item, VID_THRESHOLD, condition.threshold) && ok;
    ok = writeExact(item, VID_BIT_MASK, condition.member13500) && ok;
    const Channel* channel = condition.channel.get();
    if (!channel) {
        eraseValue(item, VID_NAME);
        eraseValue(item, VID_CHANNEL_NUMBER);
        eraseValue(item, VID_THRESHOLD_RAW);
        eraseReference(item, REF_SOURCE);
        return ok;
    }
    ok = writeExact(item, VID_THRESHOLD_RAW, rawThreshold(*channel, condition.threshold)) && ok;
    if (channel->description())
        ok = writeUtf16(item, VID_NAME, channel->description()->name) && ok;
    if (context.lists) {
        const Zephrin5::Item target = channel->item(context.lists->session);
        // A channel without an item of its own (the beacon) is found by its
        // name or number; a reference left from another channel would win.
        if (!target.handle())
            eraseReference(item, REF_SOURCE);
        else if (ZP5_getReference(item.handle(), REF_SOURCE) != target.handle())
            ok = ZP5_createReference(item.handle(), REF_SOURCE, VID_NAME, target.handle()) ==
                     ZP5_OK &&
                 ok;
        if (hasSeparateSettings(context.lists->loggerType)) {
            if (const std::optional<std::uint8_t> number = channelNumber(context, *channel))
                ok = writeExact(item, VID_CHANNEL_NUMBER, *number) && ok;
            else
                eraseValue(item, VID_CHANNEL_NUMBER);
        }
    }
    return ok;
}

// The byte lane of the condition channel's sensor: 1 compares the low byte
// of the logged word, 9 the byte from bit 8; 0 without a sensor.
std::uint16_t sensorLane(const TriggerCondition& condition)
{
    if (!condition.channel || !condition.channel->description())
        return 0;
    const auto& sensor = condition.channel->description()->sensor();
    return sensor ? sensor->laneCode() : 0;
}

bool writeTriggerSet(const SettingsContext& context, const Zephrin5::Item& item,
                     const TriggerSet& set)
{
    const Zephrin5::Item first = childOrAppend(item, TID_TRIGGER, 0);
    const Zephrin5::Item second = childOrAppend(item, TID_TRIGGER, 1);
    if (!first.handle() || !second.handle())
        return false;
    bool ok = writeExact(first, VID_TRIGGER_MODE, set.mode);
    unsigned combined = set.mode == 2 ? 4 : 0;
    const TriggerCondition* conditions[2] = {&set.start, &set.stop};
    const Zephrin5::Item items[2] = {first, second};
    for (unsigned i = 0; i < 2; ++i) {
        ok = writeCondition(context, items[i], *conditions[i]) && ok;
        if (conditions[i]->comparison == 2)
            combined += i + 1;
        const std::uint16_t lane = sensorLane(*conditions[i]);
        if (lane == 1)
            combined += i == 0 ? 8 : 32;
        else if (lane == 9)
            combined += i == 0 ? 16 : 64;
    }
    if (context.lists && isType28Family(context.lists->loggerType))
        ok = writeExact(item, VID_TRIGGER_MODE, std::uint8_t(combined)) && ok;
    return ok;
}

// The 16-bit short form of a source's packed rate code as stored (code x
// 32): the fields of members 6003 and 6026 are bits of this value, which the
// code itself cannot hold at its own bits 11-15.
std::uint32_t storedRateCode(const Zephrin5::Item& item)
{
    const std::uint32_t code = readRateCode(item).value_or(0) & ~kLongRateCodeBit;
    return std::uint16_t(code << 5);
}

// The first source of the kind, or none.
const Source* firstSourceOfKind(const ChannelLists& lists, std::uint32_t kind)
{
    for (const auto& source : lists.sources) {
        if (sourceKind(*source) == kind)
            return source.get();
    }
    return nullptr;
}

void readSeparate(const SettingsContext& context, const Zephrin5::Item& root, RecordingSettings& s)
{
    s.recordingEnable = valueOr<std::uint8_t>(root, VID_RECORDING_ENABLE, 0) != 0;
    s.rateCode = readCanIdentifier(root);
    s.member6003 = valueOr<std::uint8_t>(root, VID_SETTINGS_6003, 0);
    s.member10011 = valueOr<std::uint32_t>(root, VID_SETTINGS_10011, 0);
    s.member6026 = valueOr<std::uint8_t>(root, VID_SETTINGS_6026, 0);
    s.member6008 = valueOr<std::uint8_t>(root, VID_SETTINGS_6008, 0);
    s.member6009 = valueOr<std::uint8_t>(root, VID_SETTINGS_6009, 0);
    s.member6063 = valueOr<std::uint8_t>(root, VID_SETTINGS_6063, 0);
    s.member6064 = valueOr<std::uint8_t>(root, VID_SETTINGS_6064, 0);
    s.flag6045 = valueOr<std::uint8_t>(root, VID_SETTINGS_6045, 0) != 0;
    s.flag6066 = valueOr<std::uint8_t>(root, VID_SETTINGS_6066, 0) != 0;
    s.flag6067 = valueOr<std::uint8_t>(root, VID_SETTINGS_6067, 0) != 0;
    s.flag6069 = valueOr<std::uint8_t>(root, VID_SETTINGS_6069, 0) != 0;
    s.flag6114 = valueOr<std::uint8_t>(root, VID_SETTINGS_6114, 0) != 0;
    s.member8033 = valueOr<std::uint16_t>(root, VID_SETTINGS_8033, 5000);
    s.member6123 = valueOr<std::uint8_t>(root, VID_SETTINGS_6123, 0);
    const std::uint32_t word = valueOr<std::uint32_t>(root, VID_SETTINGS_10054, 0);
    s.member10054A = std::uint8_t(word & 0xFF);
    s.member10054B = std::uint8_t((word >> 8) & 0xFF);
    for (std::uint32_t i = 0; i < 2; ++i)
        s.triggerSets.push_back(readTriggerSet(context, attachedChild(root, TID_TRIGGER_SET, i)));
    s.standalone = readCondition(context, attachedChild(root, TID_CONDITION, 0));
}

void readPacked(const SettingsContext& context, const Zephrin5::Item& root, RecordingSettings& s)
{
    if (const std::optional<std::uint8_t> bits =
            optionalValue<std::uint8_t>(root, VID_SETTINGS_FLAGS)) {
        s.member6008 = *bits & 0x01;
        s.member6063 = (*bits >> 1) & 0x01;
        s.recordingEnable = (*bits & 0x04) != 0;
        s.secondEnable = (*bits & 0x08) != 0;
        s.furtherFlag = (*bits & 0x80) == 0;
    }
    s.member6009 = 0;
    s.member6064 = 0;
    // Not stored for these types: from the sources below, else 0.
    s.member6026 = 0;
    const std::uint32_t flags = valueOr<std::uint32_t>(root, VID_SETTINGS_10025, 0);
    for (unsigned i = 0; i < s.flags10025.size(); ++i)
        s.flags10025[i] = (flags >> i) & 1;
    s.words10017[0] = std::uint16_t(valueOr<std::uint32_t>(root, VID_SETTINGS_10017, 0));
    s.words10017[1] = std::uint16_t(valueOr<std::uint32_t>(root, VID_SETTINGS_10018, 0));
    s.words10026[0] = std::uint16_t(valueOr<std::uint32_t>(root, VID_SETTINGS_10026, 1408));
    s.words10026[1] = std::uint16_t(valueOr<std::uint32_t>(root, VID_SETTINGS_10027, 1408));
    const std::uint32_t count = root.childCount(TID_TRIGGER_SET);
    s.triggerSets.reserve(std::max<std::uint32_t>(8, std::min<std::uint32_t>(count, 4096)));
    for (const Zephrin5::Item set : Zephrin5::ItemChildren(root, TID_TRIGGER_SET))
        s.triggerSets.push_back(readTriggerSet(context, set));
    if (!context.lists)
        return;
    const ChannelLists& lists = *context.lists;
    const auto fields = [&](std::uint32_t kind, std::uint8_t& high, std::uint8_t& low) {
        if (const Source* source = firstSourceOfKind(lists, kind)) {
            const std::uint32_t code = storedRateCode(source->item(lists.session));
            high = std::uint8_t((code >> 11) & 0x1F);
            low = std::uint8_t((code >> 4) & 0x7F);
        }
    };
    fields(4, s.member6003, s.member6026);
    fields(5, s.member6003Second, s.member6026Second);
}

bool writeSeparate(const SettingsContext& context, const Zephrin5::Item& root,
                   const RecordingSettings& s)
{
    bool ok = writeExact<std::uint8_t>(root, VID_RECORDING_ENABLE, s.recordingEnable);
    writeCanIdentifier(root, s.rateCode);
    ok = writeExact(root, VID_SETTINGS_6003, s.member6003) && ok;
    ok = writeExact(root, VID_SETTINGS_10011, s.member10011) && ok;
    ok = writeExact(root, VID_SETTINGS_6026, s.member6026) && ok;
    ok = writeExact(root, VID_SETTINGS_6008, s.member6008) && ok;
    ok = writeExact(root, VID_SETTINGS_6009, s.member6009) && ok;
    ok = writeExact(root, VID_SETTINGS_6063, s.member6063) && ok;
    ok = writeExact(root, VID_SETTINGS_6064, s.member6064) && ok;
    ok = writeExact<std::uint8_t>(root, VID_SETTINGS_6045, s.flag6045) && ok;
    ok = writeExact<std::uint8_t>(root, VID_SETTINGS_6066, s.flag6066) && ok;
    ok = writeExact<std::uint8_t>(root, VID_SETTINGS_6067, s.flag6067) && ok;
    ok = writeExact<std::uint8_t>(root, VID_SETTINGS_6069, s.flag6069) && ok;
    ok = writeExact<std::uint8_t>(root, VID_SETTINGS_6114, s.flag6114) && ok;
    ok = writeExact(root, VID_SETTINGS_8033, s.member8033) && ok;
    ok = writeExact(root, VID_SETTINGS_6123, s.member6123) && ok;
    ok = writeExact(root, VID_SETTINGS_10054,
                    std::uint32_t(s.member10054A) | (std::uint32_t(s.member10054B) << 8)) &&
         ok;

    const bool first = !s.triggerSets.empty() && s.triggerSets[0].present;
    const bool second = first && s.triggerSets.size() > 1 && s.triggerSets[1].present;
    const std::uint32_t wanted = second ? 2 : first ? 1 : 0;
    for (std::uint32_t count = root.childCount(TID_TRIGGER_SET); count > wanted; --count) {
        const Zephrin5::Item last = root.childAt(TID_TRIGGER_SET, count - 1);
        if (!last.handle() || ZP5_deleteItem(last.handle()) != ZP5_OK)
            return false;
    }
    for (std::uint32_t i = 0; i < wanted; ++i) {
        const Zephrin5::Item set = childOrAppend(root, TID_TRIGGER_SET, i);
        ok = set.handle() && writeTriggerSet(context, set, s.triggerSets[i]) && ok;
    }

    Zephrin5::Item standalone = attachedChild(root, TID_CONDITION, 0);
    if (!standalone.handle() && s.standalone.channel && !std::isnan(s.standalone.threshold))
        standalone = root.appendChild(TID_CONDITION);
    if (standalone.handle())
        ok = writeCondition(context, standalone, s.standalone) && ok;
    return ok;
}

bool writePacked(const SettingsContext& context, const Zephrin5::Item& root,
                 const RecordingSettings& s)
{
    std::uint8_t bits = 0;
    bits |= s.member6008 == 1 ? 0x01 : 0;
    bits |= s.member6063 == 1 ? 0x02 : 0;
    bits |= s.recordingEnable ? 0x04 : 0;
    bits |= s.secondEnable ? 0x08 : 0;
    bits |= s.furtherFlag ? 0 : 0x80;
    bool ok = writeExact(root, VID_SETTINGS_FLAGS, bits);
    std::uint32_t flags = 0;
    for (unsigned i = 0; i < s.flags10025.size(); ++i)
        flags |= s.flags10025[i] ? 1u << i : 0;
    ok = writeExact(root, VID_SETTINGS_10025, flags) && ok;
    ok = writeExact<std::uint32_t>(root, VID_SETTINGS_10017, s.words10017[0]) && ok;
    ok = writeExact<std::uint32_t>(root, VID_SETTINGS_10018, s.words10017[1]) && ok;
    ok = writeExact<std::uint32_t>(root, VID_SETTINGS_10026, s.words10026[0]) && ok;
    ok = writeExact<std::uint32_t>(root, VID_SETTINGS_10027, s.words10026[1]) && ok;
    if (context.lists) {
        const ChannelLists& lists = *context.lists;
        for (const auto& source : lists.sources) {
            const std::uint32_t kind = sourceKind(*source);
            if (kind != 4 && kind != 5)
                continue;
            const std::uint8_t high = kind == 4 ? s.member6003 : s.member6003Second;
            const std::uint8_t low = kind == 4 ? s.member6026 : s.member6026Second;
            const Zephrin5::Item item = source->item(lists.session);
            if (!item.handle())
                continue;
            std::uint32_t stored = storedRateCode(item);
            stored &= ~((0x7Fu << 4) | (0x1Fu << 11));
            stored |= (std::uint32_t(low & 0x7F) << 4) | (std::uint32_t(high & 0x1F) << 11);
            ok = writeExact(item, VID_RATE_CODE_SHORT, std::uint16_t(stored)) && ok;
            eraseValue(item, VID_RATE_CODE_LONG);
            if (source->description())
                source->description()->loggerDetails.rateCode = stored >> 5;
        }
    }
    root.deleteChildren(TID_TRIGGER_SET);
    for (const TriggerSet& set : s.triggerSets) {
        const Zephrin5::Item item = root.appendChild(TID_TRIGGER_SET);
        ok = item.handle() && writeTriggerSet(context, item, set) && ok;
    }
    return ok;
}

} // namespace

bool hasSeparateSettings(std::uint16_t loggerType)
{
    return loggerType == 25 || isType28Family(loggerType);
}

bool hasPackedSettings(std::uint16_t loggerType)
{
    return loggerType == 3 || loggerType == 12 || loggerType == 15 || loggerType == 16;
}

std::optional<std::uint8_t> channelNumber(const SettingsContext& context, const Channel& channel)
{
    if (context.beacon && context.beacon.get() == &channel)
        return kBeaconChannelNumber;
    if (!context.lists)
        return std::nullopt;
    const ChannelLists& lists = *context.lists;
    const std::uint16_t type = lists.loggerType;
    const Source* source = const_cast<Channel&>(channel).dataSource();
    if (!source)
        return std::nullopt;
    const std::uint32_t kind = sourceKind(*source);
    const auto position = [&](auto&& counts) -> std::optional<std::uint32_t> {
        std::uint32_t n = 0;
        for (const auto& s : lists.sources) {
            if (!counts(*s))
                continue;
            if (s.get() == source)
                return n;
            ++n;
        }
        return std::nullopt;
    };
    const auto ofKind = [](std::uint32_t k) {
        return [k](const Source& s) { return sourceKind(s) == k; };
    };
    if (isType28Family(type) && kind == 3) {
        if (const auto n = position(ofKind(3)))
            return std::uint8_t(*n - 11);
        return std::nullopt;
    }
    const auto isBeacon = [type](const Source& s) {
        return s.description() && s.description()->isBeaconSource(type);
    };
    if (isBeacon(*source)) {
        const auto n = position(isBeacon);
        if (!n)
            return std::nullopt;
        return isType28Family(type) ? std::uint8_t(*n - 39) : std::uint8_t(*n | 0x80);
    }
    if (isType28Family(type)) {
        if (kind == 0) {
            if (const auto n = position(ofKind(0)))
                return std::uint8_t(*n + 1);
        } else if (kind == 2) {
            std::uint32_t kindZero = 0;
            for (const auto& s : lists.sources)
                kindZero += sourceKind(*s) == 0;
            if (const auto n = position(ofKind(2)))
                return std::uint8_t(kindZero + *n + 1);
        }
        return std::nullopt;
    }
    if (type == 25) {
        const auto flagged = [](const Source& s) {
            return s.description() && s.description()->loggerFlag9();
        };
        if (const auto n = position(flagged))
            return std::uint8_t(*n + 1);
    }
    return std::nullopt;
}

void readSettings(const SettingsContext& context, RecordingSettings& settings)
{
    settings = RecordingSettings();
    if (!context.lists)
        return;
    const Zephrin5::Item& root = context.lists->loggerRoot;
    if (!root.handle() || root.isDetached())
        return;
    const std::uint16_t type = context.lists->loggerType;
    if (hasSeparateSettings(type))
        readSeparate(context, root, settings);
    else if (hasPackedSettings(type))
        readPacked(context, root, settings);
    else if (type == 29)
        settings.member6026 = 0;
}

bool writeSettings(const SettingsContext& context, RecordingSettings& settings)
{
    settings.refreshTriggerConditions();
    if (!context.lists)
        return false;
    const Zephrin5::Item& root = context.lists->loggerRoot;
    if (!root.handle() || root.isDetached())
        return false;
    const std::uint16_t type = context.lists->loggerType;
    if (hasSeparateSettings(type))
        return writeSeparate(context, root, settings);
    if (hasPackedSettings(type))
        return writePacked(context, root, settings);
    return true;
}

} // namespace stf
} // namespace lumo
