// Writing the channel descriptions of an STF store back into their items.
#include "analysis/logs/StfChannels.h"
#include "analysis/logs/StfFormat.h"
#include "analysis/logs/StfRates.h"

#include <map>

namespace lumo::stf {

namespace {

using Fields = LogChannelInfoFields;

// The value at its width when it is not the reader's default or the item
// holds it already: a default the item never had stays absent.
template <class T>
void writeUnlessDefault(const Zephrin5::Item& item, std::uint16_t vid, T value, T fallback)
{
    if (value != fallback || hasValue(item, vid))
        writeExact<T>(item, vid, value);
}

// The item behind a bookmark, none when it is gone or detached.
Zephrin5::Item bookmarked(ZP5_Session* session, std::int32_t bookmark)
{
    if (!session || bookmark < 0)
        return Zephrin5::Item();
    const Zephrin5::Item item(ZP5_getBookmark(session, bookmark));
    return item.isDetached() ? Zephrin5::Item() : item;
}

// A source's item through its bookmark, else along its path.
Zephrin5::Item sourceItem(const ChannelLists& lists, const Source& source)
{
    const Zephrin5::Item item = bookmarked(lists.session, source.description()->cachedBookmark);
    return item.handle() ? item : source.item(lists.session);
}

bool holdsRateValues(const Zephrin5::Item& item)
{
    return hasValue(item, VID_RATE_TICKS) || hasValue(item, VID_RATE_MICROSECONDS) ||
           hasValue(item, VID_RATE_TABLE);
}

// The packed code of a source item. The reader takes 1059, 8020, 1143 and
// 10038 in this order, a later one winning: the code goes into the hidden
// pair when the item holds a hidden code, and a plain long code that would
// win over a hidden short one is deleted.
void writeSourceRateCode(const ChannelLists& lists, const Zephrin5::Item& item, std::uint32_t code)
{
    const bool hidden =
        hasValue(item, VID_HIDDEN_RATE_CODE_SHORT) || hasValue(item, VID_HIDDEN_RATE_CODE_LONG);
    if (!hidden) {
        writeRateCode(item, code, lists.isDisplayLogger());
        return;
    }
    if (code & kLongRateCodeBit) {
        writeExact<std::uint32_t>(item, VID_HIDDEN_RATE_CODE_LONG, std::uint32_t(code << 3));
        eraseValue(item, VID_HIDDEN_RATE_CODE_SHORT);
    } else {
        writeExact<std::uint16_t>(item, VID_HIDDEN_RATE_CODE_SHORT, std::uint16_t(code << 5));
        eraseValue(item, VID_HIDDEN_RATE_CODE_LONG);
        eraseValue(item,
                    lists.isDisplayLogger() ? VID_DISPLAY_RATE_CODE_LONG : VID_RATE_CODE_LONG);
    }
}

bool holdsRateCode(const ChannelLists& lists, const Zephrin5::Item& item)
{
    return readRateCode(item, lists.isDisplayLogger()).has_value() ||
           hasValue(item, VID_HIDDEN_RATE_CODE_SHORT) || hasValue(item, VID_HIDDEN_RATE_CODE_LONG);
}

// Rate item 240 or 259 of a source, made when missing.
void writeRateItem(const ChannelLists& lists, const Zephrin5::Item& item, std::uint16_t tid,
                   const LogChannelInfo& d)
{
    const bool existed = attachedChild(item, tid).handle() != nullptr;
    const Zephrin5::Item rateItem = childOrAppend(item, tid);
    if (!rateItem.handle())
        return;
    const LoggerSourceDetails& details = d.loggerDetails;
    writeRateCode(rateItem, details.rateItemCode);
    writeUnlessDefault<std::uint32_t>(rateItem, VID_RATE_SCALE, details.rateScale, 0);
    writeUnlessDefault<std::uint32_t>(rateItem, VID_RATE_SCALE_2, details.rateScale2, 0);
    writeUnlessDefault<std::uint8_t>(rateItem, VID_BYTE_LENGTH, details.rateItemSize, 0);
    if (tid == TID_SOURCE_RATE)
        writeUnlessDefault<std::uint16_t>(rateItem, VID_LOGGER_WORD, details.rateItemWord, 0);
    if (!existed || holdsRateValues(rateItem))
        writeRate(lists.timeUnit, rateItem, d.ownRate());
}

void writeSourceItem(const ChannelLists& lists, const Zephrin5::Item& item, const LogChannelInfo& d)
{
    writeUtf16(item, VID_NAME, d.name);
    writeUnlessDefault<std::uint16_t>(item, VID_COMMS_CODE, d.comcode, 0);
    if (d.loggerWord >= 0)
        writeExact<std::uint16_t>(item, VID_LOGGER_WORD, std::uint16_t(d.loggerWord));
    else
        eraseValue(item, VID_LOGGER_WORD);

    if (!lists.isDisplayLogger()) {
        writeExact<std::uint16_t>(item, VID_SOURCE_KIND, std::uint16_t(d.sourceKind));
    } else if (ZP5_getTid(item.handle(), nullptr) == TID_DISPLAY_SOURCE_3 &&
               (d.sourceKind == 6 || d.sourceKind == 7)) {
        writeExact<std::uint8_t>(item, VID_DISPLAY_KIND, d.sourceKind == 6 ? 0 : 1);
    }

    // The packed code and the rate values where the flags say the rate is.
    // A CAN input of a logger setup keeps its identifier here, in register
    // form, when no code was read for it.
    const bool own = d.flags & Fields::kLoggerRateOwn;
    const std::uint32_t code =
        d.loggerDetails.rateCode != 0 || !own ? d.loggerDetails.rateCode : d.sourceId;
    if ((own || holdsRateCode(lists, item)) && (code != 0 || holdsRateCode(lists, item)))
        writeSourceRateCode(lists, item, code);
    if (d.flags & Fields::kLoggerRateItem)
        writeRateItem(lists, item, TID_SOURCE_RATE, d);
    else if (d.flags & Fields::kLoggerRateItem2)
        writeRateItem(lists, item, TID_SOURCE_SUBRATE, d);
    else if (holdsRateValues(item))
        writeRate(lists.timeUnit, item, d.ownRate());

    writeUnlessDefault<std::uint8_t>(item, VID_DETAIL_1090, std::uint8_t(d.loggerDetails.value1090),
                                     0);
    writeUnlessDefault<std::uint8_t>(item, VID_DETAIL_6065,
                                     std::uint8_t(d.loggerDetails.value6065 != 0), 0);
    writeUnlessDefault<std::uint8_t>(item, VID_FLAG_BYTE, d.flagByte, 0);
}

// ---- Outputs ----

// The value goes where the reader takes it from: the hidden id when the
// item holds it, else the plain one.
std::uint16_t placeOf(const Zephrin5::Item& item, std::uint16_t plain, std::uint16_t hidden)
{
    return hasValue(item, hidden) ? hidden : plain;
}

void writeRawField(const Zephrin5::Item& item, const LogChannelRawField& field)
{
    writeUnlessDefault<std::uint32_t>(item, VID_BYTE_MASK, field.byteMask, 0);
    // The selector setBytes derives from the mask needs no value.
    const bool derived =
        field.byteMask != 0 && field.swizzle == RawDataType::swizzleFromByteMask(field.byteMask);
    if (field.hasSwizzle() && (!derived || hasValue(item, VID_BYTE_SELECTOR))) {
        std::uint64_t selector = 0;
        for (std::size_t i = 0; i < field.swizzle.size(); ++i)
            selector |= std::uint64_t(field.swizzle[i]) << (8 * i);
        writeExact<std::uint64_t>(item, VID_BYTE_SELECTOR, selector);
    } else if (!field.hasSwizzle()) {
        eraseValue(item, VID_BYTE_SELECTOR);
    }

    const std::uint16_t length = placeOf(item, VID_BIT_LENGTH, VID_HIDDEN_BIT_LENGTH);
    const std::uint16_t start = placeOf(item, VID_BIT_START, VID_HIDDEN_BIT_START);
    writeUnlessDefault<std::uint8_t>(item, length, field.bitlength, 0);
    writeUnlessDefault<std::uint8_t>(item, start, field.bitstart, 0);
    writeUnlessDefault<std::uint64_t>(item, VID_BIT_MASK, field.bitmask, 0);
    writeUnlessDefault<std::uint16_t>(item, VID_BIT_SHIFT, std::uint16_t(field.bitshift), 0);

    if (field.endian == RawEndian::NotSet) {
        eraseValue(item, VID_BYTE_ORDER);
        eraseValue(item, VID_HIDDEN_BYTE_ORDER);
    } else {
        writeExact<std::uint8_t>(item, placeOf(item, VID_BYTE_ORDER, VID_HIDDEN_BYTE_ORDER),
                                 field.endian == RawEndian::Retain ? 1 : 0);
    }
    const std::int32_t format = field.format();
    if (format < 0) {
        eraseValue(item, VID_ARITHMETIC);
        eraseValue(item, VID_HIDDEN_ARITHMETIC);
    } else {
        writeExact<std::uint8_t>(item, placeOf(item, VID_ARITHMETIC, VID_HIDDEN_ARITHMETIC),
                                 std::uint8_t(format));
    }
}

// Reference `id` to the target, made again only when it points elsewhere.
void pointAt(const Zephrin5::Item& item, std::uint16_t id, const Zephrin5::Item& target,
             std::uint16_t keyVid)
{
    if (!target.handle() || target.isDetached())
        return;
    if (ZP5_getReference(item.handle(), id) != target.handle())
        ZP5_createReference(item.handle(), id, keyVid, target.handle());
}

Zephrin5::Item channelItem(const ChannelLists& lists, Channel& channel)
{
    if (Source* source = channel.asSource())
        return sourceItem(lists, *source);
    return channel.item(lists.session);
}

} // namespace

void writeSources(ChannelLists& lists)
{
    const Zephrin5::Item& loggerRoot = lists.loggerRoot;
    if (!loggerRoot.handle() || loggerRoot.isDetached())
        return;
    // The type codes of the items about to go, kept by name (the first item
    // of a name is the one the reader finds).
    std::map<korr::String, std::uint8_t> typeCodes;
    for (const Zephrin5::Item properties :
         Zephrin5::ItemChildren(loggerRoot, TID_CHANNEL_PROPERTIES))
        if (const std::optional<korr::String> name = readUtf16(properties, VID_NAME))
            if (const std::optional<std::uint8_t> code =
                    optionalValue<std::uint8_t>(properties, VID_TYPE_CODE))
                typeCodes.emplace(*name, *code);
    ZP5_deleteItems(loggerRoot.handle(), TID_CHANNEL_PROPERTIES);

    for (const korr::RCPtr<Source>& source : lists.sources) {
        const LogChannelInfo& d = *source->description();
        const Zephrin5::Item item = sourceItem(lists, *source);
        if (item.handle())
            writeSourceItem(lists, item, d);

        const auto code = typeCodes.find(d.name);
        const bool hasCode = code != typeCodes.end();
        if (d.ownRate().kind == LogRate::Off && d.addressByte == 0 && !hasCode)
            continue;
        const std::uint32_t index = loggerRoot.childCount(TID_CHANNEL_PROPERTIES);
        const Zephrin5::Item properties = childOrAppend(loggerRoot, TID_CHANNEL_PROPERTIES, index);
        if (!properties.handle())
            continue;
        writeUtf16(properties, VID_NAME, d.name);
        writeExact<std::uint8_t>(properties, VID_ADDRESS_BYTE, d.addressByte);
        if (hasCode) {
            writeExact<std::uint8_t>(properties, VID_TYPE_CODE, code->second);
            typeCodes.erase(code); // the first source of the name takes it
        }
        writeRate(lists.timeUnit, properties, d.ownRate());
    }
}

void writeOutputs(ChannelLists& lists)
{
    for (const korr::RCPtr<Output>& output : lists.outputs) {
        const Zephrin5::Item item = output->item(lists.session);
        if (!item.handle())
            continue;
        const LogChannelInfo& d = *output->description();
        writeUtf16(item, VID_NAME, d.name);
        writeExact<std::uint16_t>(item, VID_OUTPUT_WORD, d.outputWord);
        writeUtf16(item, VID_UNITS, d.nativeUnit().scriptId());
        writeUnlessDefault<std::uint8_t>(item, VID_INTERPOLATE, std::uint8_t(d.interpolate), 0);
        if (d.ownRate().kind != LogRate::Off || holdsRateValues(item))
            writeRate(lists.timeUnit, item, d.ownRate());
        writeUtf16(item, VID_CAN_SPEC, d.canSpec);
        writeUtf16(item, VID_COMMENT, d.comment);
        writeUtf16(item, VID_FORMAT, d.formatString());
        writeRawField(item, d.rawField);

        if (const ChannelPtr& linked = output->linked())
            pointAt(item, REF_SOURCE, channelItem(lists, *linked), VID_NAME);
        if (const korr::RCPtr<LogSensorInfo>& sensor = d.sensor();
            sensor && sensor->bookmark() >= 0)
            pointAt(item, REF_MATH, bookmarked(lists.session, sensor->bookmark()), VID_NAME);
    }
}

void writeMathChannels(ChannelLists& lists)
{
    for (std::size_t i = 0; i < lists.mathLibrary.channelCount(); ++i) {
        const LogChannelInfoPtr d = lists.mathLibrary.channelAt(i);
        const Zephrin5::Item item =
            d ? bookmarked(lists.session, d->cachedBookmark) : Zephrin5::Item();
        if (!item.handle())
            continue;
        writeUtf16(item, VID_NAME, d->name);
        writeUtf16(item, VID_UNITS, d->nativeUnit().scriptId());
        writeUtf16(item, VID_TEXT, d->script);
        writeExact<std::uint8_t>(item, VID_AUTO_RANGE, (d->flags & Fields::kAutoRange) ? 1 : 0);
        writeExact<double>(item, VID_MATH_MINIMUM, d->storedMinimum);
        writeExact<double>(item, VID_MATH_MAXIMUM, d->storedMaximum);
    }
}

} // namespace lumo::stf
