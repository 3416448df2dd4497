/*
 * Turns the item tree of a log into channels (sources with raw samples, time sources with
 * counters, outputs derived from them) and answers sample and time queries on them. The loaders
 * fill one shared ChannelLists and their order matters: loadOutputs looks up sources and sensors
 * already listed, and loadAllData matches data blocks by name to loaded sources. Links between
 * outputs are settled at the end of loadOutputs, which also sorts the outputs so that raw types
 * pass down a chain. Raw sample reads go through readRaw, which bounds them and fills gaps with
 * zeros.
 */
#include "analysis/logs/StfChannels.h"

#include "analysis/logs/MathHooks.h"
#include "analysis/logs/StfFormat.h"
#include "analysis/logs/StfRates.h"
#include "analysis/logs/StfStoreItems.h"
#include "core/foundation/base/Exception.h"
#include "ecu/definition/Vdf.h"
#include "ecu/memory/EcuComCode.h"
#include "ecu/objects/MetaObject.h"
#include "ecu/objects/Parameter.h"
#include "ecu/values/DataTypes.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <exception>
#include <limits>
#include <unordered_set>

namespace lumo::stf {

namespace {

using Fields = LogChannelInfoFields;
using u128 = unsigned __int128;

constexpr std::uint64_t kNanosecondsPerSecondU = 1'000'000'000;

korr::String translated(const char* text)
{
    return korr::translate(korr::String(text));
}

// The identity of 2005; the description keeps its own when the item holds
// none.
void readIdentity(const Zephrin5::Item& item, LogChannelInfo& description)
{
    korr::Uuid identity;
    if (readIdentifier(item, identity))
        description.setIdentity(identity);
}

// Keeps the unit as stored when the lists carry no preference function.
korr::units::UnitRef preferred(const ChannelLists& lists, const korr::units::UnitRef& unit)
{
    return lists.preferredUnit ? lists.preferredUnit(unit) : unit;
}

// Units are stored as a script identifier; an item without that value leaves the description's
// unit as it was.
void readUnits(const ChannelLists& lists, const Zephrin5::Item& item, LogChannelInfo& description)
{
    if (const std::optional<korr::String> text = readUtf16(item, VID_UNITS))
        description.setNativeUnit(preferred(lists, korr::units::UnitRef::fromScriptId(*text)));
}

// Unpacks the selector from its lowest byte up: 0x0302 gives swizzle[0] = 2 and swizzle[1] = 3.
// The array must not have more than eight entries, since a shift by 64 bits is undefined.
RawDataType::Swizzle swizzleOf(std::uint64_t selector)
{
    RawDataType::Swizzle swizzle{};
    for (std::size_t i = 0; i < swizzle.size(); ++i)
        swizzle[i] = std::uint8_t(selector >> (8 * i));
    return swizzle;
}

// The packed width byte and the byte selector (all ones: none).
void readByteFields(const Zephrin5::Item& item, LogChannelRawField& field)
{
    const std::uint8_t mask = std::uint8_t(valueOr<std::uint32_t>(item, VID_BYTE_MASK, 0));
    // The default is all ones rather than 0, because 0 in a place is a real selection of byte 0.
    const std::uint64_t selector = valueOr<std::uint64_t>(item, VID_BYTE_SELECTOR, ~0ull);
    field.setBytes(mask, swizzleOf(selector));
}

// Writes the bit both ways, so a stored 0 also clears a flag that a constructor or an earlier step
// has set.
void setFlag(LogChannelInfo& description, std::uint32_t bit, bool on)
{
    if (on)
        description.flags |= bit;
    else
        description.flags &= ~bit;
}

// Rate values live on the item when it has any of them.
bool hasRateValues(const Zephrin5::Item& item)
{
    return hasValue(item, VID_RATE_TICKS) || hasValue(item, VID_RATE_MICROSECONDS) ||
           hasValue(item, VID_RATE_TABLE);
}

// ---- Sources ----

struct SourceRead
{
    // Set by short and long codes alike; applyKindRules uses it to tell kind 3 from kind 5.
    bool hasRateCode = false;
    bool shortCodes = false; // 1059 or 8020 present
    // The item itself carries rate values, as opposed to a rate item attached below it.
    bool ownRate = false;
};

// Copies the stored values of a source item into its description. The returned SourceRead tells
// applyKindRules and readSource which values were present, as they choose the kind and the rate by
// presence and not by content.
SourceRead readSourceValues(const ChannelLists& lists, const Zephrin5::Item& item,
                            std::uint16_t tid, LogChannelInfo& d)
{
    SourceRead read;
    readIdentity(item, d);
    d.comcode = valueOr<std::uint16_t>(item, VID_COMMS_CODE, 0);
    if (const std::optional<std::uint16_t> word =
            optionalValue<std::uint16_t>(item, VID_LOGGER_WORD))
        d.loggerWord = *word;
    if (!lists.isDisplayLogger())
        if (const std::optional<std::uint16_t> kind =
                optionalValue<std::uint16_t>(item, VID_SOURCE_KIND))
            d.sourceKind = *kind;

    // Later values override earlier ones: 1059, 8020, 1143, 10038.
    const bool display = lists.isDisplayLogger();
    // The identifier sits in the upper 11 of the 16 bits: 0x2460 >> 5 gives 0x123. It goes into
    // rateCode and sourceId together, so the two agree whichever code is read last.
    const auto shortCode = [&](std::uint16_t vid, std::uint32_t extra) {
        if (const std::optional<std::uint16_t> v = optionalValue<std::uint16_t>(item, vid)) {
            d.loggerDetails.rateCode = std::uint32_t(*v >> 5);
            d.sourceId = d.loggerDetails.rateCode; // the CAN identifier
            d.flags |= Fields::kLoggerRateOwn | extra;
            read.hasRateCode = true;
            read.shortCodes = true;
        }
    };
    // The identifier sits in the upper 29 of the 32 bits: 0xC6D78880 >> 3 gives 0x18DAF110. The
    // added kLongRateCodeBit keeps an extended identifier apart from a short one of the same
    // number.
    const auto longCode = [&](std::uint16_t vid, std::uint32_t extra) {
        if (const std::optional<std::uint32_t> v = optionalValue<std::uint32_t>(item, vid)) {
            d.loggerDetails.rateCode = (*v >> 3) | kLongRateCodeBit;
            d.sourceId = d.loggerDetails.rateCode; // extended: bit 29 set
            d.flags |= Fields::kLoggerRateOwn | extra;
            read.hasRateCode = true;
        }
    };
    shortCode(display ? VID_DISPLAY_RATE_CODE_SHORT : VID_RATE_CODE_SHORT, 0);
    shortCode(VID_HIDDEN_RATE_CODE_SHORT, Fields::kHiddenValue);
    longCode(display ? VID_DISPLAY_RATE_CODE_LONG : VID_RATE_CODE_LONG, 0);
    longCode(VID_HIDDEN_RATE_CODE_LONG, Fields::kHiddenValue);
    if (!display) // on the display loggers 1059 is no rate code, but tells the kind
        read.shortCodes =
            hasValue(item, VID_RATE_CODE_SHORT) || hasValue(item, VID_HIDDEN_RATE_CODE_SHORT);

    // A stored 0 becomes kind 6 and a stored 1 kind 7; another number leaves the kind unchanged.
    if (tid == TID_DISPLAY_SOURCE_3)
        if (const std::optional<std::uint8_t> k =
                optionalValue<std::uint8_t>(item, VID_DISPLAY_KIND))
            d.sourceKind = *k == 0 ? 6 : *k == 1 ? 7 : d.sourceKind;
    if (const std::optional<std::uint8_t> v = optionalValue<std::uint8_t>(item, VID_DETAIL_6065))
        d.loggerDetails.value6065 = *v != 0;
    if (const std::optional<std::uint8_t> v = optionalValue<std::uint8_t>(item, VID_FLAG_BYTE)) {
        d.flagByte = *v;
        if (lists.loggerType != 3 && lists.loggerType != 10 && lists.loggerType != 22)
            d.flags |= Fields::kChannelGroup;
    }
    if (const std::optional<std::uint8_t> v = optionalValue<std::uint8_t>(item, VID_DETAIL_1090))
        d.loggerDetails.value1090 = *v;
    d.comcodeWord = valueOr<std::uint16_t>(item, VID_COMMS_WORD, 0);
    // Presence alone marks the source here; the hidden bit position, arithmetic and byte order are
    // not applied to its raw field.
    for (const std::uint16_t vid :
         {VID_HIDDEN_RATE_CODE_SHORT, VID_HIDDEN_RATE_CODE_LONG, VID_HIDDEN_BIT_START,
          VID_HIDDEN_BIT_LENGTH, VID_HIDDEN_ARITHMETIC, VID_HIDDEN_BYTE_ORDER})
        if (hasValue(item, vid))
            d.flags |= Fields::kHiddenValue;
    read.ownRate = hasRateValues(item);
    return read;
}

// The raw type of a source from its type code, width, masks and arithmetic.
void applyRawType(const Zephrin5::Item& item, std::optional<std::uint8_t> typeCode,
                  LogChannelInfo& d)
{
    LogChannelRawField& field = d.rawField;
    field.bitmask = valueOr<std::uint64_t>(item, VID_BIT_MASK, 0);
    field.bitshift = std::int16_t(valueOr<std::uint16_t>(item, VID_BIT_SHIFT, 0));
    // One byte is assumed when no width is stored. The width serves as raw type and byte count
    // until a type code replaces both.
    const std::uint8_t width = valueOr<std::uint8_t>(item, VID_BYTE_LENGTH, 1);
    field.raw_type = width;
    field.byteCount = width;
    readByteFields(item, field);
    // The choices run from the byte mask over the bit mask or shift to the type code. The first
    // two return early, so neither the type code nor the arithmetic value touches such a field.
    if (field.byteMask != 0)
        return; // setBytes made it a record field of the mask's bytes
    if (field.bitmask != 0 || field.bitshift != 0) {
        field.setByteArrayCode();
        return;
    }
    if (typeCode) {
        const vellora::DataType type = vellora::dataTypeFromNumber(*typeCode);
        setFlag(d, Fields::kMostSignificantFirst, type.bigEndian);
        // The low four bits of the code are the size in bytes and 0x80 marks a signed type, so
        // 0x84 gives four signed bytes. Code 0 keeps the stored width, although its byte order has
        // been applied by then.
        if (type.code != 0) {
            field.raw_type = std::int32_t(type.code);
            field.byteCount = std::int32_t(type.code & 15);
            setFlag(d, Fields::kSigned, (type.code & 0x80) != 0);
        }
    }
    // Applied last, on top of what the type code has set.
    if (const std::optional<std::uint8_t> a = optionalValue<std::uint8_t>(item, VID_ARITHMETIC))
        field.setFormat(*a);
}

// Adjusts kind and flags by logger type, tid and index. It has to run after readSourceValues,
// whose results it overwrites, and before readRateItem, which tests for kind 5 and clears
// kLoggerRateOwn when a rate item is attached.
void applyKindRules(const ChannelLists& lists, std::uint16_t tid, std::uint32_t index,
                    const SourceRead& read, LogChannelInfo& d)
{
    switch (lists.loggerType) {
    case 23:
    case 26:
        switch (tid) {
        case TID_SOURCE:
            // A source that becomes kind 5 here gets value6065 = 1 later if readRateItem finds a
            // rate item.
            d.sourceKind = read.hasRateCode ? 3 : 5;
            break;
        case TID_DISPLAY_SOURCE_1:
            d.sourceKind = 1;
            break;
        case TID_DISPLAY_SOURCE_2:
            d.sourceKind = 2;
            break;
        case TID_DISPLAY_SOURCE_4:
            d.sourceKind = 8;
            break;
        default:
            break; // 235: 6 or 7 from 1125
        }
        break;
    case 25:
        d.sourceKind = read.shortCodes ? 0 : 1;
        break;
    case 28:
    case 30:
    case 31:
        if (d.sourceKind == 2)
            d.loggerDetails.value6065 = 1;
        // Kind 3 loses kLoggerRateOwn even when the source held a rate code, because the codes
        // were read before this step.
        if (d.sourceKind == 3) {
            d.flags &= ~Fields::kLoggerRateOwn;
            if (lists.loggerType != 28)
                d.flags |= Fields::kChannelGroup;
        }
        break;
    case 12:
        // The index alone decides for this type: 103 sets the flag and 104 clears it, whatever
        // codes the source held.
        setFlag(d, Fields::kLoggerRateOwn, index <= 103);
        break;
    case 3:
    case 10:
    case 22:
        // Two separate blocks of 40 indexes set the flag; index 79, just past the first block,
        // clears it.
        setFlag(d, Fields::kLoggerRateOwn,
                (index >= 39 && index <= 78) || (index >= 99 && index <= 138));
        if (index >= 8 && index <= 15)
            d.flags |= Fields::kChannelGroup;
        if (index >= 16 && index <= 23)
            d.flags |= Fields::kChannelGroup2;
        break;
    default:
        break;
    }
}

// Rate item 240, else 259.
bool readRateItem(const ChannelLists& lists, const Zephrin5::Item& item, LogChannelInfo& d)
{
    // Remembers which of the two items was found, since that later selects the flag and whether
    // rateItemWord is read.
    std::uint16_t tid = TID_SOURCE_RATE;
    Zephrin5::Item rateItem = attachedChild(item, tid);
    if (!rateItem.handle()) {
        tid = TID_SOURCE_SUBRATE;
        rateItem = attachedChild(item, tid);
    }
    if (!rateItem.handle())
        return false;
    // The rate item takes over from the source's own rate code, so the own-rate flag must go
    // before the item's flag is set.
    d.flags &= ~Fields::kLoggerRateOwn;
    d.flags |= tid == TID_SOURCE_RATE ? Fields::kLoggerRateItem : Fields::kLoggerRateItem2;
    LoggerSourceDetails& details = d.loggerDetails;
    details.rateItemCode = readRateCode(rateItem).value_or(0);
    details.rateScale = valueOr<std::uint32_t>(rateItem, VID_RATE_SCALE, 0);
    details.rateScale2 = valueOr<std::uint32_t>(rateItem, VID_RATE_SCALE_2, 0);
    details.rateItemSize = valueOr<std::uint8_t>(rateItem, VID_BYTE_LENGTH, 0);
    if (tid == TID_SOURCE_RATE)
        details.rateItemWord = valueOr<std::uint16_t>(rateItem, VID_LOGGER_WORD, 0);
    if (d.sourceKind == 5)
        details.value6065 = 1;
    if (hasRateValues(rateItem))
        d.setRate(readRate(lists.timeUnit, rateItem));
    // Tells whether a rate came from here, not whether a rate item exists: an attached item
    // without rate values still changes flags and details but answers false.
    return hasRateValues(rateItem);
}

korr::RCPtr<Source> readSource(ChannelLists& lists, const Zephrin5::Item& item, std::uint16_t tid,
                               std::uint32_t index, const ItemPath& path)
{
    const std::optional<korr::String> name = readUtf16(item, VID_NAME);
    if (!name)
        return nullptr;
    korr::RCPtr<Source> source(new Source());
    LogChannelInfo& d = *source->description();
    d.name = *name;
    // The steps from here on depend on each other: the values give the kind rules their input, the
    // kind rules prepare the rate item, and the type code is settled before the raw type is
    // applied.
    const SourceRead read = readSourceValues(lists, item, tid, d);
    std::optional<std::uint8_t> typeCode = optionalValue<std::uint8_t>(item, VID_TYPE_CODE);
    source->path = path;
    d.cachedItemIndex = std::int32_t(index);
    d.cachedBookmark = ZP5_createBookmark(item.handle());
    applyKindRules(lists, tid, index, read, d);

    bool ownRate = read.ownRate;
    if (ownRate)
        d.setRate(readRate(lists.timeUnit, item));
    // The call stands on the left of || so that it runs even when the item has a rate of its own;
    // the other way round it would be skipped and the rate item's flags and details lost.
    ownRate = readRateItem(lists, item, d) || ownRate;

    // Channel properties lie under the logger root and are found by the source's name. They
    // outrank the source item: their type code replaces the item's, and their rate is set after
    // the item's and the rate item's.
    const Zephrin5::Item properties(lists.loggerRoot.isDetached()
                                        ? nullptr
                                        : ZP5_findShallowUtf16(lists.loggerRoot.handle(),
                                                               TID_CHANNEL_PROPERTIES, VID_NAME,
                                                               name->toUtf16().c_str()));
    if (properties.handle() && !properties.isDetached()) {
        d.addressByte = valueOr<std::uint8_t>(properties, VID_ADDRESS_BYTE, d.addressByte);
        if (const std::optional<std::uint8_t> code =
                optionalValue<std::uint8_t>(properties, VID_TYPE_CODE))
            typeCode = code;
        d.setRate(readRate(lists.timeUnit, properties));
    } else if (tid == TID_SOURCE_NO_RATE && !ownRate) {
        // Reached only when neither the item, a rate item nor channel properties supplied a rate.
        d.setRate(LogRate(LogRate::Variable, korr::RationalS64{1, 1}));
    }
    // Has to follow the properties lookup, which may have replaced the type code.
    applyRawType(item, typeCode, d);
    return source;
}

// The sources below one item: the item, then its type-233 children at any
// depth, depth first, without recursion.
void readSourceTree(ChannelLists& lists, const Zephrin5::Item& top, std::uint16_t tid,
                    std::uint32_t index)
{
    struct Pending
    {
        Zephrin5::Item item;
        std::uint16_t tid;
        std::uint32_t index;
        ItemPath path;
    };
    // Each entry carries its own path, so a child's path is its parent's plus one step and need
    // not be found by climbing the tree again. Deep nesting grows this vector and not the call
    // stack.
    std::vector<Pending> stack;
    stack.push_back({top, tid, index, itemPath(top)});
    while (!stack.empty()) {
        // Moved out by value, because pushing the children below can reallocate the stack and
        // would leave a reference dangling.
        Pending next = std::move(stack.back());
        stack.pop_back();
        if (next.item.isDetached())
            continue;
        const korr::RCPtr<Source> source =
            readSource(lists, next.item, next.tid, next.index, next.path);
        // An item without a name ends its branch: its children are not read either.
        if (!source)
            continue;
        lists.sources.push_back(source);
        const std::uint32_t count = next.item.childCount(TID_MULTIPLEX);
        // Pushed last to first so that child 0 is popped first. With children 0 and 1 the sources
        // come out as the parent, 0, everything below 0, then 1.
        for (std::uint32_t i = count; i-- > 0;) {
            ItemPath path = next.path;
            path.emplace_back(TID_MULTIPLEX, i);
            stack.push_back(
                {next.item.childAt(TID_MULTIPLEX, i), TID_MULTIPLEX, i, std::move(path)});
        }
    }
}

// ---- Outputs ----

void readOutputValues(const ChannelLists& lists, const Zephrin5::Item& item, LogChannelInfo& d)
{
    readIdentity(item, d);
    readUnits(lists, item, d);
    d.canSpec = utf16Or(item, VID_CAN_SPEC, korr::String());
    d.comment = utf16Or(item, VID_COMMENT, korr::String());
    if (const std::optional<korr::String> format = readUtf16(item, VID_FORMAT))
        d.setFormatString(*format);
    d.interpolate = LCInterpolation(valueOr<std::uint8_t>(item, VID_INTERPOLATE, 0));
    // An output that stores no such value counts as shown.
    setFlag(d, Fields::kShown, valueOr<std::uint8_t>(item, VID_SHOWN, 1) != 0);
    // The default 0xFFFF becomes -1 as a signed 16-bit number, which keeps a missing index apart
    // from a stored 0.
    d.proxyIndex = std::int16_t(valueOr<std::uint16_t>(item, VID_PROXY_INDEX, 0xFFFF));
    if (hasRateValues(item))
        d.setRate(readRate(lists.timeUnit, item));

    LogChannelRawField& field = d.rawField;
    readByteFields(item, field);
    readExact(item, VID_BIT_LENGTH, field.bitlength);
    readExact(item, VID_BIT_START, field.bitstart);
    field.bitmask = valueOr<std::uint64_t>(item, VID_BIT_MASK, 0);
    field.bitshift = std::int16_t(valueOr<std::uint16_t>(item, VID_BIT_SHIFT, 0));
    // The hidden length goes into the same field as the plain one and is read after it, so it
    // takes precedence. The hidden start works the same way.
    if (readExact(item, VID_HIDDEN_BIT_LENGTH, field.bitlength))
        d.flags |= Fields::kHiddenValue;
    if (readExact(item, VID_HIDDEN_BIT_START, field.bitstart))
        d.flags |= Fields::kHiddenValue;
    std::optional<std::uint8_t> arithmetic = optionalValue<std::uint8_t>(item, VID_ARITHMETIC);
    if (const std::optional<std::uint8_t> hidden =
            optionalValue<std::uint8_t>(item, VID_HIDDEN_ARITHMETIC)) {
        arithmetic = hidden;
        d.flags |= Fields::kHiddenValue;
    }
    if (arithmetic)
        field.setFormat(*arithmetic);
    // The hidden order is tried first and the plain one only in its absence, which gives the same
    // preference as for the fields above.
    std::optional<std::uint8_t> order = optionalValue<std::uint8_t>(item, VID_HIDDEN_BYTE_ORDER);
    if (order)
        d.flags |= Fields::kHiddenValue;
    else
        order = optionalValue<std::uint8_t>(item, VID_BYTE_ORDER);
    // A missing value has to stay NotSet instead of counting as 0, because a stored 0 means Swap.
    field.endian = !order ? RawEndian::NotSet : *order != 0 ? RawEndian::Retain : RawEndian::Swap;
}

// Numbers outside 1 to 64 are dropped, and so is a variable without a number, which reads as 0. A
// variable without a name is kept with an empty text, and its reference then vanishes from the
// formula.
std::vector<std::pair<std::uint16_t, korr::String>> readVariables(const Zephrin5::Item& output)
{
    std::vector<std::pair<std::uint16_t, korr::String>> variables;
    for (const Zephrin5::Item variable : Zephrin5::ItemChildren(output, TID_MATH_VARIABLE)) {
        const std::uint16_t number = valueOr<std::uint16_t>(variable, VID_VARIABLE_NUMBER, 0);
        if (number >= 1 && number <= 64)
            variables.emplace_back(number, utf16Or(variable, VID_NAME, korr::String()));
    }
    return variables;
}

// Rewrites an output as a math channel. The numbered references are replaced by names first, so
// that the stored script and the text given to compileFormula are the same.
void makeFormulaOutput(ChannelLists& lists, const Zephrin5::Item& item, const Zephrin5::Item& math,
                       const korr::String& formula, LogChannelInfo& d)
{
    const korr::String text = substituteVariables(formula, readVariables(item));
    d.name = utf16Or(item, VID_NAME, korr::String());
    d.rawField.setRawType(72);
    d.rawField.byteCount = 8;
    d.flags &= ~Fields::kValueField;
    // This flag also makes linkOutputs pass over the output, so that it gets no source link there.
    d.flags |= Fields::kMathChannel;
    d.script = text;
    setFlag(d, Fields::kAutoRange, valueOr<std::uint8_t>(math, VID_AUTO_RANGE, 1) != 0);
    const double a = valueOr<double>(math, VID_FORMULA_MINIMUM, 0.0);
    const double b = valueOr<double>(math, VID_FORMULA_MAXIMUM, 0.0);
    // The limits may be stored in either order: 100 and 0 become the range 0 to 100.
    d.storedMinimum = std::min(a, b);
    d.storedMaximum = std::max(a, b);
    if (!(a != b))
        d.flags &= ~Fields::kAutoRange;
    if (const std::optional<korr::String> format = readUtf16(math, VID_FORMAT))
        d.setFormatString(*format);
    lists.mathLibrary.compileFormula(lists.math.get(), d.shared_from_this(), text);
}

// The sensor whose item is the target.
korr::RCPtr<LogSensorInfo> sensorOfItem(const ChannelLists& lists, const Zephrin5::Item& target)
{
    // A sensor matches when its bookmark resolves to the very item asked for; one with a negative
    // bookmark cannot match.
    for (const korr::RCPtr<LogSensorInfo>& sensor : lists.sensors)
        if (sensor->bookmark() >= 0 &&
            ZP5_getBookmark(lists.session, sensor->bookmark()) == target.handle())
            return sensor;
    return nullptr;
}

// The address of a "Param_0x" name as a data reference.
std::optional<vellora::EcuDataRef> parameterAddress(const korr::String& name)
{
    static const korr::String prefix = "Param_0x";
    if (!name.startsWith(prefix))
        return std::nullopt;
    const korr::String digits = name.mid(prefix.length());
    const std::size_t n = digits.length();
    if (n != 4 && n != 6 && n != 8)
        return std::nullopt;
    bool ok = false;
    const std::uint32_t value = digits.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    // The number of digits chooses the decoder, so leading zeros matter: Param_0x1234 is decoded
    // as 16 bits and Param_0x00001234 as 32 bits.
    const vellora::EcuComCode code = n == 4   ? vellora::EcuComCode::decode16(value)
                                     : n == 6 ? vellora::EcuComCode::decode24(value)
                                              : vellora::EcuComCode::decode32(value);
    return code.toDataRef();
}

// Outputs for the definition's parameters at the address of a "Param_0x"
// output; whether any was made.
bool makeGeneratedScalars(ChannelLists& lists, const Output& output, const ChannelPtr& linkTarget)
{
    const std::optional<vellora::EcuDataRef> address = parameterAddress(output.description()->name);
    // Without an address in the name or a definition to search, nothing is made and the output
    // stays as it was read.
    if (!address || !lists.definition)
        return false;
    bool made = false;
    for (int i = 0; i < lists.definition->parameterCount(); ++i) {
        vellora::Parameter* parameter = lists.definition->parameterAt(i);
        // Overlap is tested and not equality, so an address inside a larger parameter matches too,
        // and one output can yield several channels.
        if (!parameter || !parameter->wholeDataRef().overlaps(*address))
            continue;
        LogChannelInfoPtr copy = output.description()->cloneWithoutSensor();
        // The copy starts from the output's values but needs an identity of its own, since the
        // output and its copies stay in the list side by side.
        copy->setIdentity(korr::Uuid(korr::Uuid::CreateNew));
        copy->flags |= Fields::kShown;
        copy->name = parameter->name();
        copy->setNativeUnit(preferred(lists, parameter->unitsRecord()));
        korr::RCPtr<LogSensorInfo> sensor(new LogSensorInfo());
        sensor->setName(parameter->name() + korr::String(" Generated Scalar"));
        copy->setSensor(sensor);
        lists.sensors.push_back(sensor);
        korr::RCPtr<Output> generated(new Output(copy));
        // Linked here because the target is already known; linkOutputs then leaves the link alone.
        // With a null target, linkOutputs still tries to find one.
        generated->setLinked(linkTarget);
        lists.outputs.push_back(generated);
        made = true;
    }
    return made;
}

// Makes four passes, each relying on the one before: accept links that close no cycle, record them
// in the descriptions, sort by dependency, and pass raw types down the sorted list.
void linkOutputs(ChannelLists& lists)
{
    for (const korr::RCPtr<Output>& output : lists.outputs) {
        LogChannelInfo& d = *output->description();
        // Generated scalars can be linked already, and math channels take their input from a
        // formula, so both are left alone.
        if (output->linked() || (d.flags & Fields::kMathChannel))
            continue;
        const Zephrin5::Item self = output->item(lists.session);
        const Zephrin5::Item target(self.handle() ? ZP5_getReference(self.handle(), REF_SOURCE)
                                                  : nullptr);
        if (!target.handle() || target.isDetached())
            continue;
        const ChannelPtr channel = lists.channelForItem(target);
        if (!channel || channel.get() == output.get())
            continue;
        if (Output* other = channel->asOutput()) {
            // A chain that comes back to this output would be a cycle.
            bool cycle = false;
            // Links are accepted one at a time, so of two outputs that name each other the first
            // wins: A to B is taken, then B to A walks from A to B, meets B itself and is refused.
            // B stays without a link.
            Output* step = other;
            for (std::size_t n = 0; step && n <= lists.outputs.size(); ++n) {
                if (step == output.get()) {
                    cycle = true;
                    break;
                }
                step = step->linked() ? step->linked()->asOutput() : nullptr;
            }
            // step is still set when the walk hit its bound, so a chain that circles without
            // passing this output is refused as well.
            if (cycle || step)
                continue;
        } else if (!channel->asSource()) {
            continue;
        }
        output->setLinked(channel);
    }
    for (const korr::RCPtr<Output>& output : lists.outputs) {
        const LogChannelInfoPtr& d = output->description();
        // The link is recorded at both ends: the output learns its source, and the source's
        // description learns its output.
        if (const ChannelPtr& linked = output->linked()) {
            d->setSource(linked->description());
            linked->description()->appendOutput(d);
        }
        // Called for its side effect: it resolves and stores the data source now that the links
        // have been chosen.
        output->dataSource();
    }
    // An output after the outputs it derives from.
    std::vector<korr::RCPtr<Output>> ordered;
    ordered.reserve(lists.outputs.size());
    std::vector<const Output*> placed;
    const auto isPlaced = [&](const Output* o) {
        return std::find(placed.begin(), placed.end(), o) != placed.end();
    };
    for (const korr::RCPtr<Output>& output : lists.outputs) {
        // Collected from the output towards its source and then placed in reverse. If C derives
        // from B and B from A, and C comes first in the list, the chain is C, B, A and the result
        // A, B, C. When A and B have their own turn they are already placed and are not added
        // again.
        std::vector<korr::RCPtr<Output>> chain;
        for (Output* step = output.get();
             step && !isPlaced(step) && chain.size() <= lists.outputs.size();
             step = step->linked() ? step->linked()->asOutput() : nullptr)
            chain.emplace_back(step);
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            if (!isPlaced(it->get())) {
                placed.push_back(it->get());
                ordered.push_back(*it);
            }
    }
    lists.outputs = std::move(ordered);
    // An output reads its samples as the channel it derives from stores them
    // (size, signedness, doubles) unless it has a record field of its own
    // (a packed width byte); in dependency order, so that a chain of outputs
    // passes the source's raw type down.
    for (const korr::RCPtr<Output>& output : lists.outputs) {
        LogChannelInfo& d = *output->description();
        if (const ChannelPtr& linked = output->linked(); linked && d.rawField.byteMask == 0)
            d.copyRawFrom(*linked->description());
    }
}

// ---- Time ----

std::uint64_t readCounter(const std::uint8_t* bytes, std::uint8_t size)
{
    // Builds the number least significant byte first: 0x34, 0x12 gives 0x1234. The size must be at
    // most 8, because a shift by 64 or more is undefined; timeAt and times check it before they
    // call.
    std::uint64_t value = 0;
    for (std::uint8_t i = 0; i < size; ++i)
        value |= std::uint64_t(bytes[i]) << (8 * i);
    return value;
}

[[noreturn]] void invalidSampleSize()
{
    throw korr::Exception(translated("TimeSource: Invalid sample size"));
}

} // namespace

// ---- Paths ----

std::vector<ZP5_Item*> itemLineage(const Zephrin5::Item& item)
{
    // Items are attached to their parent only when they are made, so the
    // parents always lead to the root.
    std::vector<ZP5_Item*> lineage;
    if (item.isDetached())
        return lineage;
    // The root has no parent and is left out, so the lineage of the root is empty, just like that
    // of a detached item.
    for (ZP5_Item* at = item.handle(); ZP5_getParent(at) != nullptr; at = ZP5_getParent(at))
        lineage.push_back(at);
    std::reverse(lineage.begin(), lineage.end());
    return lineage;
}

// Describes an item by the tid and index of each step from just below the root. An empty path
// stands for the root or a detached item alike, so code that stores a path has to test for empty
// before it takes it for a place.
ItemPath itemPath(const Zephrin5::Item& item)
{
    ItemPath path;
    for (ZP5_Item* at : itemLineage(item)) {
        std::uint32_t index = 0;
        const std::uint16_t tid = ZP5_getTid(at, &index);
        path.emplace_back(tid, index);
    }
    return path;
}

Zephrin5::Item itemAtPath(ZP5_Session* session, const ItemPath& path)
{
    if (!session)
        return Zephrin5::Item();
    Zephrin5::Item item(ZP5_getRoot(session));
    // With an empty path the loop does nothing and the root is the answer. A step without an
    // attached child ends the walk with an empty item, never with the last ancestor that was
    // found.
    for (const auto& [tid, index] : path) {
        item = attachedChild(item, tid, index);
        if (!item.handle())
            break;
    }
    return item;
}

// ---- Channels ----

Source::Source() : Channel(LogChannelInfo::create())
{
    description()->flags |= Fields::kDirectStreamView | Fields::kMostSignificantFirst;
}

// TimeSource uses this to wrap its own description. Unlike the default constructor it leaves the
// byte order flag alone, and it accepts a null description.
Source::Source(LogChannelInfoPtr description) : Channel(std::move(description))
{
    if (this->description())
        this->description()->flags |= Fields::kDirectStreamView;
}

Zephrin5::Item Source::item(ZP5_Session* s) const
{
    // For an empty path itemAtPath would answer the root, so a source that was given no path is
    // answered with an empty item here.
    return path.empty() ? Zephrin5::Item() : itemAtPath(s, path);
}

std::uint64_t Source::sampleCount() const
{
    // Counts whole samples only: 10 bytes at a width of 4 are 2 samples, and the 2 bytes left over
    // are ignored. A width of 0 or less gives 0 instead of a division by zero.
    const std::int32_t width = description()->rawField.byteCount;
    return width > 0 ? dataBytes / std::uint64_t(width) : 0;
}

// Follows the links down to the raw data; a time source on the way is asked for its own data
// source. The first call stores its result, null included, so it should come after the links are
// set, as in linkOutputs.
Source* Output::dataSource()
{
    if (!dataSourceKnown_) {
        dataSourceKnown_ = true;
        // Links that come back to an output already passed lead to no
        // source: the walk stops there.
        std::unordered_set<const Channel*> visited{this};
        Channel* step = linked_.get();
        while (step && visited.insert(step).second) {
            if (Source* source = step->asSource()) {
                dataSource_ = source;
                break;
            }
            if (TimeSource* time = step->asTimeSource()) {
                dataSource_ = time->dataSource();
                break;
            }
            Output* output = step->asOutput();
            step = output ? output->linked_.get() : nullptr;
        }
    }
    return dataSource_;
}

Zephrin5::Item Output::item(ZP5_Session* session) const
{
    const std::int32_t bookmark = description()->cachedBookmark;
    // A negative bookmark means that none is held, and a bookmarked item that has since been
    // detached counts as gone.
    if (!session || bookmark < 0)
        return Zephrin5::Item();
    const Zephrin5::Item item(ZP5_getBookmark(session, bookmark));
    return item.isDetached() ? Zephrin5::Item() : item;
}

// The counter shares this channel's description, so the byteCount set for the time source is also
// the width by which readRaw steps through the counter's data.
TimeSource::TimeSource() : Channel(LogChannelInfo::create()), counter(new Source(description()))
{
    description()->sourceKind = 255;
    // Matches readCounter, which takes the bytes as unsigned with the least significant one first.
    description()->flags &= ~(Fields::kSigned | Fields::kMostSignificantFirst);
}

Zephrin5::Item TimeSource::item(ZP5_Session* session) const
{
    return path.empty() ? Zephrin5::Item() : itemAtPath(session, path);
}

std::uint64_t TimeSource::sampleCount() const
{
    // A size outside 1 to 8 counts as no samples here, whereas timeAt and times throw for it.
    return sampleSize >= 1 && sampleSize <= 8 && counter ? counter->dataBytes / sampleSize : 0;
}

TimeValue TimeSource::counterTime(std::uint64_t raw) const
{
    // raw x (sn / sd) + on / od seconds, in nanoseconds: each term split
    // into its whole part and a remainder so that 128 bits hold every step.
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    const auto term = [](u128 numerator, std::uint64_t denominator, u128& whole, u128& remainder) {
        whole = numerator / denominator;
        remainder = numerator % denominator;
    };
    // A zero denominator, which the file can hold, gives time 0 instead of a division by zero.
    if (scale.denominator == 0 || offset.denominator == 0)
        return 0;
    u128 scaleWhole = 0, scaleRest = 0;
    // With scale 1/3, offset 1/3 and raw 5, both whole parts are 333333333 with a rest of 1. The
    // product is 1666666665, the fraction 5/3 adds 1, and the offset makes it 1999999999. The
    // remainders 2/3 and 1/3 then carry one more, which gives exactly 2000000000.
    term(u128(scale.numerator) * kNanosecondsPerSecondU, scale.denominator, scaleWhole, scaleRest);
    u128 offsetWhole = 0, offsetRest = 0;
    term(u128(offset.numerator) * kNanosecondsPerSecondU, offset.denominator, offsetWhole,
         offsetRest);
    u128 product = 0;
    // A time too large for the result is held at the maximum and does not wrap to a small or
    // negative one, so the times stay in order for the binary search.
    if (__builtin_mul_overflow(u128(raw), scaleWhole, &product))
        return kMax;
    // raw x scaleRest < 2^128: raw < 2^64 and scaleRest < 2^64.
    const u128 fraction = u128(raw) * scaleRest;
    u128 total = 0;
    if (__builtin_add_overflow(product, fraction / scale.denominator, &total) ||
        __builtin_add_overflow(total, offsetWhole, &total))
        return kMax;
    // The two remainders a / sd and b / od make one more when a / sd + b / od
    // >= 1, that is b x sd >= (sd - a) x od (no term beyond 128 bits).
    const u128 a = fraction % scale.denominator;
    const u128 b = offsetRest;
    if (b * scale.denominator >= (u128(scale.denominator) - a) * offset.denominator)
        ++total;
    return total > u128(kMax) ? kMax : TimeValue(total);
}

TimeValue TimeSource::timeAt(std::uint64_t index, ZP5_Stream* stream) const
{
    if (sampleSize < 1 || sampleSize > 8)
        invalidSampleSize();
    const std::uint64_t count = sampleCount();
    if (count == 0)
        return 0;
    std::uint8_t bytes[8] = {};
    // An index past the end takes the last sample. Without the clamp readRaw would deliver zeros
    // there, and the time would jump back to the offset.
    readRaw(*counter, std::min(index, count - 1), 1, bytes, stream);
    return counterTime(readCounter(bytes, sampleSize));
}

// Finds the last sample that is not later than the time, or -1 when the first is already later or
// there are none. The times must never decrease. Of equal times the last one wins: in 10, 20, 20,
// 30 the time 20 gives index 2.
std::int64_t TimeSource::indexAtOrBefore(TimeValue time, ZP5_Stream* stream) const
{
    std::uint64_t low = 0, high = sampleCount(); // the answer lies in [low - 1, high)
    while (low < high) {
        // Half the distance is added to low because low + high could overflow.
        const std::uint64_t mid = low + (high - low) / 2;
        if (timeAt(mid, stream) <= time)
            low = mid + 1;
        else
            high = mid;
    }
    return std::int64_t(low) - 1;
}

// Answers the first sample exactly at the time, else the last one before it. In 10, 20, 20, 30 the
// time 20 gives index 1 and 25 gives index 2, while 5, which precedes them all, gives index 0.
// Only an empty source has no answer.
std::optional<std::uint64_t> TimeSource::sampleAt(TimeValue time, ZP5_Stream* stream) const
{
    const std::uint64_t count = sampleCount();
    if (count == 0)
        return std::nullopt;
    // The last sample before the time; the one after it is the first not
    // below it.
    const std::int64_t before =
        time == std::numeric_limits<TimeValue>::min() ? -1 : indexAtOrBefore(time - 1, stream);
    // before is -1 when no sample is earlier, and next is then 0. The smallest possible time is
    // treated apart above, because time - 1 would overflow.
    const auto next = std::uint64_t(before + 1);
    if (next < count && timeAt(next, stream) == time)
        return next;
    return std::uint64_t(std::max<std::int64_t>(before, 0));
}

// ---- Lists ----

Zephrin5::Item ChannelLists::root() const
{
    return session ? Zephrin5::Item(ZP5_getRoot(session)) : Zephrin5::Item();
}

ChannelPtr ChannelLists::channelForItem(const Zephrin5::Item& item) const
{
    if (item.isDetached())
        return nullptr;
    std::uint32_t index = 0;
    // Outputs directly under the logger root are matched by their index, other items by their
    // path. An output that has not been loaded yet gives null.
    if (ZP5_getTid(item.handle(), &index) == TID_OUTPUT &&
        ZP5_getParent(item.handle()) == loggerRoot.handle()) {
        for (const korr::RCPtr<Output>& output : outputs)
            if (output->description()->cachedItemIndex == std::int32_t(index))
                return ChannelPtr(output.get());
        return nullptr;
    }
    const ItemPath path = itemPath(item);
    for (const korr::RCPtr<Source>& source : sources)
        if (source->path == path)
            return ChannelPtr(source.get());
    for (const korr::RCPtr<TimeSource>& source : timeSources)
        if (source->path == path)
            return ChannelPtr(source.get());
    return nullptr;
}

// ---- Loading ----

void loadSources(ChannelLists& lists)
{
    const Zephrin5::Item root = lists.root();
    struct Entry
    {
        std::uint16_t parent;
        std::uint16_t child;
    };
    // Pairs a parent tid with the tid of the sources below it. The order of the entries sets the
    // order of lists.sources, and with it which of two sources of the same name takes the first
    // data block in loadAllData.
    std::vector<Entry> table;
    if (lists.isDisplayLogger()) {
        table.push_back({TID_INPUT_GROUP, TID_SOURCE});
        for (const std::uint16_t tid : kDisplaySourceKinds)
            table.push_back({lists.loggerType, tid});
    } else {
        table.push_back({lists.loggerType, TID_SOURCE});
        table.push_back({lists.loggerType, TID_SOURCE_NO_RATE});
    }
    for (const Entry& entry : table)
        for (const Zephrin5::Item parent : Zephrin5::ItemChildren(root, entry.parent)) {
            const std::uint32_t count = parent.childCount(entry.child);
            // The index counts among items of one tid under one parent, and applyKindRules chooses
            // flags by it.
            for (std::uint32_t i = 0; i < count; ++i)
                readSourceTree(lists, parent.childAt(entry.child, i), entry.child, i);
        }
}

void loadSensors(ChannelLists& lists)
{
    for (const std::uint16_t kind : kSensorKinds)
        for (const Zephrin5::Item item : Zephrin5::ItemChildren(lists.loggerRoot, kind)) {
            korr::RCPtr<LogSensorInfo> sensor(new LogSensorInfo());
            // A sensor that fails to read is dropped. The list has to be complete before
            // loadOutputs runs, where sensorOfItem searches it.
            if (sensor->readFromItem(item, lists.math.get()))
                lists.sensors.push_back(sensor);
        }
}

void loadOutputs(ChannelLists& lists)
{
    // The finder is asked first, and with the first identity only; the definition embedded in the
    // log is loaded when the finder is missing or gives nothing. Without an identity neither is
    // tried.
    if (!lists.identities.empty() && lists.definitionFinder)
        lists.definition = lists.definitionFinder(lists.identities.front());
    if (!lists.identities.empty() && !lists.definition)
        lists.definition = std::shared_ptr<vellora::Vdf>(loadEmbeddedDefinition(lists.root()));

    const std::uint32_t count = lists.loggerRoot.childCount(TID_OUTPUT);
    for (std::uint32_t index = 0; index < count; ++index) {
        const Zephrin5::Item item = attachedChild(lists.loggerRoot, TID_OUTPUT, index);
        if (!item.handle())
            continue;
        LogChannelInfoPtr d = LogChannelInfo::create();
        d->name = utf16Or(item, VID_NAME, korr::String());
        d->cachedItemIndex = std::int32_t(index);
        // Output::item resolves this bookmark, and linkOutputs needs it to get back to the item
        // and its source reference.
        d->cachedBookmark = ZP5_createBookmark(item.handle());
        readOutputValues(lists, item, *d);
        korr::RCPtr<Output> output(new Output(d));
        lists.outputs.push_back(output);

        const Zephrin5::Item math(ZP5_getReference(item.handle(), REF_MATH));
        if (math.handle() && !math.isDetached()) {
            // The same reference can lead to a math channel or to a sensor, and the tid tells
            // which.
            if (ZP5_getTid(math.handle(), nullptr) == TID_MATH_CHANNEL) {
                // A math channel item without a formula leaves the output
                // as its own values read it.
                const korr::String formula = utf16Or(math, VID_FORMULA, korr::String());
                if (!formula.empty())
                    makeFormulaOutput(lists, item, math, formula, *d);
            } else if (const korr::RCPtr<LogSensorInfo> sensor = sensorOfItem(lists, math)) {
                d->setSensor(sensor);
            }
        }

        if (!(d->flags & Fields::kMathChannel) && lists.definition) {
            const Zephrin5::Item target(ZP5_getReference(item.handle(), REF_SOURCE));
            // Finds sources and the outputs read so far; a reference to an output with a higher
            // index gives null here and is left to linkOutputs.
            const ChannelPtr link = target.handle() ? lists.channelForItem(target) : nullptr;
            // Channels made from the definition stand in for this output, so it gives up its
            // sensor and is no longer shown, but it stays in the list.
            if (makeGeneratedScalars(lists, *output, link)) {
                d->setSensor(nullptr);
                d->flags &= ~Fields::kShown;
            }
        }

        // A bit layout that cannot be built is noted on this output alone, so the rest of the
        // outputs still load.
        try {
            FieldLayout layout;
            d->buildFieldLayout(layout);
        } catch (const std::exception&) {
            d->errorText = translated(kBitOperationsText);
        }
    }
    // Waits until the loop is done, because an output may refer to one that is read after it.
    linkOutputs(lists);
}

void loadMathChannels(ChannelLists& lists)
{
    const std::uint32_t count = lists.loggerRoot.childCount(TID_MATH_CHANNEL);
    for (std::uint32_t index = 0; index < count; ++index) {
        const Zephrin5::Item item = attachedChild(lists.loggerRoot, TID_MATH_CHANNEL, index);
        // An item that holds no expression is skipped, but its index is still counted, so
        // cachedItemIndex remains the item's place in the log.
        const std::optional<korr::String> expression = readUtf16(item, VID_TEXT);
        if (!item.handle() || !expression)
            continue;
        LogChannelInfoPtr d = LogChannelInfo::create();
        d->name = utf16Or(item, VID_NAME, korr::String());
        d->script = *expression;
        readUnits(lists, item, *d);
        readIdentity(item, *d);
        setFlag(*d, Fields::kAutoRange, valueOr<std::uint8_t>(item, VID_AUTO_RANGE, 1) != 0);
        const double a = valueOr<double>(item, VID_MATH_MINIMUM, 0.0);
        const double b = valueOr<double>(item, VID_MATH_MAXIMUM, 0.0);
        d->storedMinimum = std::min(a, b);
        d->storedMaximum = std::max(a, b);
        d->flags |= Fields::kMathChannel;
        d->cachedItemIndex = std::int32_t(index);
        d->cachedBookmark = ZP5_createBookmark(item.handle());
        // These channels go to the math library and not into lists.outputs, so linkOutputs does
        // not see them.
        lists.mathLibrary.addChannel(d);
    }
}

// Points the source at its block without copying samples: readRaw later goes through the stored
// handle or pointer, which must stay valid for as long as the source is read.
bool loadData(ChannelLists& lists, Source& source, const Zephrin5::Item& dataItem)
{
    LogChannelInfo& d = *source.description();
    // Cleared first, so a failure leaves no pointer or size from an earlier block. The bookmark is
    // set even when loading fails, and loadAllData uses it to pass over a source that has had its
    // turn.
    source.dataBytes = 0;
    source.data = nullptr;
    source.value = nullptr;
    source.session = lists.session;
    source.dataBookmark = dataItem.handle() ? ZP5_createBookmark(dataItem.handle()) : -1;
    const std::optional<std::uint32_t> length =
        optionalValue<std::uint32_t>(dataItem, VID_DATA_SIZE);
    const auto fail = [&] {
        d.errorText = translated(kDataMissingText);
        return false;
    };
    if (!length)
        return fail();
    // The start is a count of time units and is multiplied in 128 bits, since two 64-bit factors
    // can overflow. When the ratio does not fit a signed 64-bit pair, only its whole part is kept,
    // as 3 would be for 7/2.
    const u128 start =
        u128(valueOr<std::uint64_t>(dataItem, VID_DATA_START, 0)) * lists.timeUnit.numerator;
    const u128 denominator = lists.timeUnit.denominator ? lists.timeUnit.denominator : 1;
    if (start <= u128(std::numeric_limits<std::int64_t>::max()) &&
        denominator <= u128(std::numeric_limits<std::int64_t>::max()))
        source.dataStart =
            korr::RationalS64{std::int64_t(start), std::int64_t(denominator)}.normalised();
    else
        source.dataStart = korr::RationalS64{std::int64_t(start / denominator), 1};
    // Never more than the block holds, whatever the length says.
    const std::uint64_t stored = ZP5_getValueSize(dataItem.handle(), VID_DATA);
    if (lists.session && ZP5_isStreamed(lists.session)) {
        source.value = ZP5_valueHandle(dataItem.handle(), VID_DATA);
        if (!source.value)
            return fail();
    } else {
        source.data =
            static_cast<const std::uint8_t*>(ZP5_getValuePtr(dataItem.handle(), VID_DATA));
        if (!source.data)
            return fail();
    }
    // Set only once the data can be reached, so it is still 0 on the failing paths. The sample
    // count below divides by byteCount, which the caller must have filled in before.
    source.dataBytes = std::min<std::uint64_t>(*length, stored);
    d.setSampleCount(source.sampleCount());
    return true;
}

void cutToRunTime(const ChannelLists& lists, Source& source)
{
    const LogChannelInfo& d = *source.description();
    const LogRate rate = d.rate();
    if (rate.kind != LogRate::Fixed || !source.hasData())
        return;
    const TimeValue period = rate.periodTime();
    const std::int32_t width = d.rawField.byteCount;
    if (period <= 0 || width <= 0)
        return;
    // A run time of 1000 and a period of 10,000,000 ns give 1000 x 1,000,000 / 10,000,000 = 100
    // samples, or 200 bytes at a width of 2. A block that is already shorter stays as it is.
    const u128 count = u128(lists.runTime) * 1'000'000 / u128(period);
    const u128 bytes = count * u128(width);
    if (bytes < source.dataBytes) {
        source.dataBytes = std::uint64_t(bytes);
        // The count in the description has to follow dataBytes, or it would still promise the
        // samples cut off.
        source.description()->setSampleCount(source.sampleCount());
    }
}

korr::RCPtr<TimeSource> readTimeSource(ChannelLists& lists, const Zephrin5::Item& item)
{
    korr::RCPtr<TimeSource> time(new TimeSource());
    time->path = itemPath(item);
    time->counter->path = time->path;
    LogChannelInfo& d = *time->description();
    // Missing parts of the base default to scale 1/1 and offset 0/1, with which counterTime takes
    // the raw counter as seconds.
    if (const Zephrin5::Item base = attachedChild(item, TID_TIME_BASE); base.handle()) {
        time->scale = {valueOr<std::uint64_t>(base, VID_TIME_SCALE_NUMERATOR, 1),
                       valueOr<std::uint64_t>(base, VID_TIME_SCALE_DENOMINATOR, 1)};
        time->offset = {valueOr<std::uint64_t>(base, VID_TIME_OFFSET_NUMERATOR, 0),
                        valueOr<std::uint64_t>(base, VID_TIME_OFFSET_DENOMINATOR, 1)};
    }
    d.name = utf16Or(item, VID_NAME, korr::String());
    readIdentity(item, d);
    time->sampleSize = valueOr<std::uint8_t>(item, VID_BYTE_LENGTH, 0);
    const std::uint8_t size = time->sampleSize;
    // Has to be set before loadData, because the counter shares this description and works out its
    // sample count from byteCount.
    d.rawField.byteCount = size;
    // One bit for each byte of a sample: size 3 gives binary 111. From 8 up the mask is held at
    // 0xFF, the most that its eight bits can say.
    d.rawField.byteMask = size >= 8 ? 0xFF : std::uint8_t((1u << size) - 1);
    d.rawField.raw_type = 0x8000 + size;
    time->timeIndexType = valueOr<std::uint32_t>(item, VID_TIME_INDEX_TYPE, 0);
    // A time source that cannot be used carries an error text and no data but is still returned,
    // so the source refers to it all the same.
    if (time->timeIndexType != 0)
        d.errorText = translated(kTimeIndexTypeText);
    else if (size > 8)
        d.errorText = translated(kTimeSampleSizeText);
    else
        loadData(lists, *time->counter, attachedChild(item, TID_DATA));
    return time;
}

void attachTimeSource(ChannelLists& lists, Source& source, const Zephrin5::Item& dataItem)
{
    const Zephrin5::Item target(
        dataItem.handle() ? ZP5_getReference(dataItem.handle(), REF_TIME_SOURCE) : nullptr);
    if (!target.handle() || target.isDetached())
        return;
    const ItemPath path = itemPath(target);
    // Sources can share a time source. It is recognised by its path, so it is read once and later
    // sources get the same object, including one that carries an error text.
    for (const korr::RCPtr<TimeSource>& time : lists.timeSources)
        if (time->path == path) {
            source.timeSource = time;
            return;
        }
    const korr::RCPtr<TimeSource> time = readTimeSource(lists, target);
    lists.timeSources.push_back(time);
    source.timeSource = time;
}

void loadAllData(ChannelLists& lists)
{
    for (const Zephrin5::Item item : Zephrin5::ItemChildren(lists.loggerRoot, TID_DATA)) {
        const korr::String name = utf16Or(item, VID_NAME, korr::String());
        for (const korr::RCPtr<Source>& source : lists.sources) {
            // A block goes to the first source of its name that has not had one, so two sources
            // named Speed take the first and the second Speed block. A failed load also counts,
            // through its bookmark, and the block is not offered to another source.
            if (source->hasData() || source->dataBookmark >= 0 ||
                source->description()->name != name)
                continue;
            if (loadData(lists, *source, item)) {
                cutToRunTime(lists, *source);
                attachTimeSource(lists, *source, item);
            }
            break;
        }
    }
}

korr::String
substituteVariables(const korr::String& text,
                    const std::vector<std::pair<std::uint16_t, korr::String>>& variables)
{
    const std::wstring in = text.toStdWString();
    std::wstring out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size();) {
        // A $ without a digit after it is ordinary text and is copied as it stands.
        if (in[i] != L'$' || i + 1 >= in.size() || !std::iswdigit(in[i + 1])) {
            out += in[i++];
            continue;
        }
        std::size_t j = i + 1;
        std::uint64_t n = 0;
        while (j < in.size() && in[j] >= L'0' && in[j] <= L'9') {
            // The cap keeps a long run of digits from overflowing and wrapping round to a valid
            // number. Variable numbers have 16 bits, so 1,000,000 matches none of them.
            n = std::min<std::uint64_t>(n * 10 + std::uint64_t(in[j] - L'0'), 1'000'000);
            ++j;
        }
        // $0 stands for the variable numbered 1: with that one named Speed, "$0 * 2" becomes
        // "Speed * 2". A reference without a variable is left out of the result, and the inserted
        // names are not searched for further references.
        for (const auto& [number, name] : variables)
            if (std::uint64_t(number) == n + 1) {
                out += name.toStdWString();
                break;
            }
        i = j;
    }
    return korr::String(out);
}

// ---- Samples ----

void readRaw(const Source& source, std::uint64_t first, std::uint64_t count, std::uint8_t* buffer,
             ZP5_Stream* stream)
{
    const std::int32_t width = source.description()->rawField.byteCount;
    if (width <= 0 || count == 0)
        return;
    // Worked out in 128 bits, because a large first times the width could wrap in 64 bits and land
    // inside the data.
    const u128 length128 = u128(count) * u128(width);
    const u128 offset128 = u128(first) * u128(width);
    const std::uint64_t length = std::uint64_t(length128);
    // Cleared first, so whatever the source cannot supply reads as 0. With a width of 4, 10 bytes
    // of data, first 2 and count 2, the offset is 8: 2 bytes are read and the other 6 stay 0. The
    // buffer must hold count times width bytes.
    std::memset(buffer, 0, std::size_t(length));
    if (offset128 >= source.dataBytes)
        return;
    const std::uint64_t offset = std::uint64_t(offset128);
    const std::uint64_t available = std::min<std::uint64_t>(length, source.dataBytes - offset);
    // The source's own copy comes before the value handle and the pointer. It is bounded by its
    // own size as well, in case it is shorter than dataBytes.
    if (!source.ownCopy.empty()) {
        if (offset < source.ownCopy.size())
            std::memcpy(
                buffer, source.ownCopy.data() + offset,
                std::size_t(std::min<std::uint64_t>(available, source.ownCopy.size() - offset)));
    } else if (source.value) {
        // The caller's stream is used when there is one, else the session. With neither, the
        // buffer keeps its zeros.
        if (stream)
            ZP5_readStream(stream, source.value, offset, buffer, available);
        else if (source.session)
            ZP5_readValue(source.session, source.value, offset, buffer, available);
    } else if (source.data) {
        std::memcpy(buffer, source.data + offset, std::size_t(available));
    }
}

// Appends count times to what out already holds. Positions past the last sample repeat its time,
// or get 0 when there are no samples.
void times(const TimeSource& source, std::uint64_t first, std::uint64_t count,
           std::vector<TimeValue>& out, ZP5_Stream* stream)
{
    const std::uint8_t size = source.sampleSize;
    if (size < 1 || size > 8)
        invalidSampleSize();
    const std::uint64_t samples = source.sampleCount();
    if (count == 0)
        return;
    // The raw samples go into the end of the output and are widened in
    // place, front to back, each before the bytes it overwrites are needed.
    const std::size_t start = out.size();
    out.resize(start + std::size_t(count));
    std::uint8_t* bytes = reinterpret_cast<std::uint8_t*>(out.data() + start);
    // For size 2 and count 4 the raw bytes lie at 24 to 31. Time 0 is read at 24 and written to 0
    // to 7; time 3 is read at 30 before 24 to 31 are overwritten. Going back to front would
    // destroy samples 0 to 2 with the first write.
    std::uint8_t* raw = bytes + count * (sizeof(TimeValue) - size);
    // The comparison comes before the subtraction, since samples - first would wrap for a start
    // past the end.
    const std::uint64_t readable = first < samples ? std::min(count, samples - first) : 0;
    if (readable)
        readRaw(*source.counter, first, readable, raw, stream);
    const TimeValue last = samples ? source.timeAt(samples - 1, stream) : 0;
    for (std::uint64_t i = 0; i < count; ++i)
        out[start + i] =
            i < readable ? source.counterTime(readCounter(raw + i * size, size)) : last;
}

} // namespace lumo::stf
