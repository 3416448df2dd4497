/*
 * Collects the logging options of a definition into slot tables and answers questions about them.
 * internalLoggingSetups parses option names into slot numbers, place files each option and throws
 * on a clash, and the channel list, format code, conditions and erase and setup lists are then
 * derived from those tables. The channel list is a snapshot taken at build time, whereas
 * slotComcode and the methods built on it read the calibration on each call. The const link
 * methods write the mutable linked_ cache, so threads sharing one setup need their own locking.
 */
#include "ecu/definition/InternalLoggingSetup.h"

#include "ecu/definition/EcuLogCodes.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vellora {
namespace {

// The raw value truncated toward zero is 0 (NaN counts as 0).
bool truncatesToZero(const Var& raw)
{
    // The negated comparison puts NaN on the zero side, since NaN fails every ordered comparison;
    // fabs < 1.0 would not. Values such as -0.7 count as zero too.
    if (raw.isFloating())
        return !(std::fabs(raw.toDouble()) >= 1.0);
    return raw.payload() == 0;
}

// N of a name that is the prefix (any letter case) followed by decimal digits
// only; 0 when it is not. Numbers beyond any slot read as UINT32_MAX.
std::uint32_t slotNumber(const korr::String& name, const char* prefix)
{
    const std::size_t length = std::char_traits<char>::length(prefix);
    if (name.size() <= length)
        return 0;
    // Just the name is lowered, so the prefix must be passed in lower case.
    for (std::size_t i = 0; i < length; ++i)
        if (korr::toLowerUnit(wchar_t(name[i])) != wchar_t(prefix[i]))
            return 0;
    std::uint64_t number = 0;
    for (std::size_t i = length; i < name.size(); ++i) {
        const wchar_t c = name[i];
        if (c < L'0' || c > L'9')
            return 0;
        // Clamping at each digit keeps the next multiplication by ten far inside 64 bits, however
        // many digits follow. Leading zeros are accepted, so "log code 007" and "log code 7" claim
        // the same slot.
        number = std::min<std::uint64_t>(number * 10 + std::uint64_t(c - L'0'),
                                         std::numeric_limits<std::uint32_t>::max());
    }
    return std::uint32_t(number);
}

// The raw value that holds the code in the option's width.
Var encodeForWidth(const EcuComCode& code, std::uint32_t width)
{
    switch (width) {
    case 2:
        return Var::ofUInt32(code.encode16());
    case 3:
        // A code that has no form in this width becomes 0, the value slotComcode reads back as
        // empty.
        return Var::ofUInt32(code.encode24().value_or(0));
    default:
        return Var::ofUInt32(code.encode32().value_or(0));
    }
}

bool isLiteral(const EcuComCode& code)
{
    return !code.isValid();
}

// Numbers start at 1 and the caller must have filtered out 0, which would wrap the index below.
// Numbers may arrive in any sequence: placing 3 first makes a table of three with two null holes,
// which later options can fill.
void place(std::vector<Option*>& slots, std::uint32_t number, Option* option, const char* what)
{
    // Checked before the resize, so a huge number in an option name cannot demand a huge table.
    if (number > InternalLoggingSetup::kMaxSlots)
        throw InvalidInternalLoggingSetup(
            korr::String(korr::translate("Internal logging %0 number %1 of '%2' is above %3."))
                .arg(korr::String(what))
                .arg(std::uint64_t(number))
                .arg(option->displayName())
                .arg(std::uint64_t(InternalLoggingSetup::kMaxSlots)));
    const std::size_t index = number - 1;
    if (slots.size() <= index)
        slots.resize(index + 1, nullptr);
    if (Option* there = slots[index]) {
        const char* message = std::string_view(what) == "channel"
                                  ? "Internal logging channel %1, offset %2 already occupied by "
                                    "'%3' when adding '%4'."
                                  : "Internal logging rate %1, offset %2 already occupied by "
                                    "'%3' when adding '%4'.";
        throw InvalidInternalLoggingSetup(korr::String(korr::translate(message))
                                              .arg(0)
                                              .arg(std::uint64_t(index))
                                              .arg(there->displayName())
                                              .arg(option->displayName()));
    }
    slots[index] = option;
}

} // namespace

Var InternalLoggingChannel::value(ICalibration* calibration) const
{
    if (!dataObject)
        return {};
    return dataObject->getRaw(0, nullptr, calibration);
}

bool InternalLoggingChannel::bigEndian() const
{
    return !dataObject || dataObject->endianMode() == EndianMode::BigEndian;
}

int InternalLoggingSetup::slotCount() const
{
    // Channels are appended in ascending slot order, so the last one has the highest index.
    // Channels at indexes 0 and 4 give 5, not 2.
    return channels_.empty() ? 0 : channels_.back().index + 1;
}

int InternalLoggingSetup::group1Size() const
{
    switch (formatCode_) {
    case kFormatLinear:
        return slotCount();
    case kFormatV006:
        return 6;
    case kFormatZr80:
        return 24;
    default:
        return 7;
    }
}

int InternalLoggingSetup::group2Size() const
{
    return formatCode_ == kFormatV006 ? 8 : 0;
}

int InternalLoggingSetup::groupOf(int index) const
{
    // For kFormatV006 indexes 0 to 5 are group 1, 6 to 13 group 2, and 14 onward group 3.
    const std::int64_t first = group1Size();
    if (index < first)
        return 1;
    if (index < first + group2Size())
        return 2;
    return 3;
}

std::int64_t InternalLoggingSetup::logRate(ICalibration* calibration) const
{
    if (!rateItem_)
        return 0;
    const Var raw = rateItem_->getRaw(0, nullptr, calibration);
    if (raw.isUndefined())
        return 0;
    if (raw.isFloating()) {
        const double value = std::trunc(raw.toDouble());
        // NaN and values beyond the range read as no rate.
        if (!(std::fabs(value) < 9.0e18))
            return 0;
        return std::int64_t(value);
    }
    if (raw.isSigned())
        return std::int64_t(raw.payload());
    const std::uint64_t value = raw.payload();
    // Unsigned values above INT64_MAX are clamped, as a plain conversion would turn them negative.
    return value > std::uint64_t(INT64_MAX) ? INT64_MAX : std::int64_t(value);
}

ICalibration* InternalLoggingSetup::calibrationOf(ICalibration* calibration) const
{
    return calibration ? calibration : (vdf_ ? vdf_->calibration() : nullptr);
}

Option* InternalLoggingSetup::channel(int slot) const
{
    return slot >= 0 && std::size_t(slot) < channelSlots_.size() ? channelSlots_[slot] : nullptr;
}

Option* InternalLoggingSetup::rate(int slot) const
{
    return slot >= 0 && std::size_t(slot) < rateSlots_.size() ? rateSlots_[slot] : nullptr;
}

EcuComCode InternalLoggingSetup::slotComcode(int slot, ICalibration* calibration) const
{
    Option* option = channel(slot);
    if (!option)
        return {};
    // The fallback calibration is resolved on each read, so a null argument follows whatever the
    // definition returns at that moment.
    const Var raw = option->getRaw(0, nullptr, calibrationOf(calibration));
    if (raw.isUndefined() || truncatesToZero(raw))
        return {};
    return raw.toComCode();
}

bool InternalLoggingSetup::setSlotComcode(int slot, const EcuComCode& code,
                                          ICalibration* calibration, std::uint8_t writeFlags) const
{
    Option* option = channel(slot);
    if (!option)
        return false;
    // A form too narrow for the address would record other memory.
    const std::uint32_t width = option->elementSize();
    // Codes that are invalid or have size code 0 skip the address check, which lets linkSlot clear
    // a slot with the empty code. For a 2-byte option address 0x1FFF passes and 0x2000 is refused;
    // for a 3-byte one 0xFFFF passes and 0x10000 is refused.
    if (code.isValid() && code.sizeCode() != 0 &&
        ((width == 2 && code.address() > 0x1FFF) || (width == 3 && code.address() > 0xFFFF) ||
         code.address() > 0xFFFFFF))
        return false;
    const Var raw = encodeForWidth(code, width);
    return option->writeRaw(raw, {}, writeFlags, calibrationOf(calibration));
}

std::uint32_t InternalLoggingSetup::slotSize(int slot, ICalibration* calibration) const
{
    const EcuComCode code = slotComcode(slot, calibration);
    return code.isEmpty() ? 0 : code.size();
}

EcuObject* InternalLoggingSetup::linkedObject(int slot, ICalibration* calibration) const
{
    if (!channel(slot) || !vdf_)
        return nullptr;
    const EcuComCode code = slotComcode(slot, calibration);
    // An empty or literal code names no memory, so there is nothing to compare with a parameter's
    // address.
    if (code.isEmpty() || isLiteral(code))
        return nullptr;
    const EcuDataRef ref = code.toDataRef();
    if (std::size_t(slot) < linked_.size())
        if (EcuObject* cached = linked_[slot]) {
            const EcuDataRef there = cached->address(-1);
            // The cached object is tested against the code just read, so a slot rewritten
            // elsewhere drops out of the match and is searched again. Overlap suffices here, while
            // the search below wants an exact match; an object linked by hand thus survives when
            // the slot covers part of it.
            if (there.page == ref.page && there.size != 0 && ref.size != 0 && there.overlaps(ref))
                return cached;
        }
    // A search without a match is not remembered, so an unlinked slot walks the whole parameter
    // list on each call.
    for (int i = 0; i < vdf_->parameterCount(); ++i) {
        Parameter* parameter = vdf_->parameterAt(i);
        if (parameter && parameter->address(-1) == ref) {
            cacheLinkedObject(slot, parameter);
            return parameter;
        }
    }
    return nullptr;
}

void InternalLoggingSetup::cacheLinkedObject(int slot, EcuObject* object) const
{
    if (slot < 0 || !channel(slot))
        return;
    // The cache grows on demand and may be shorter than the slot table, which is why linkedObject
    // checks its size first.
    if (linked_.size() <= std::size_t(slot))
        linked_.resize(std::size_t(slot) + 1, nullptr);
    linked_[slot] = object;
}

bool InternalLoggingSetup::linkSlot(int slot, EcuObject* object, ICalibration* calibration,
                                    std::uint8_t writeFlags) const
{
    if (!channel(slot))
        return false;
    // fromDataRef runs before the write, so if it throws, both the calibration and the cache are
    // unchanged.
    const EcuComCode code = object ? EcuComCode::fromDataRef(object->address(-1)) : EcuComCode();
    if (!setSlotComcode(slot, code, calibration, writeFlags))
        return false;
    // Cached after a successful write, so a refused write keeps the earlier link. A null object
    // clears the entry.
    cacheLinkedObject(slot, object);
    return true;
}

int InternalLoggingSetup::linkedCount(ICalibration* calibration) const
{
    int count = 0;
    for (int i = 0; i < slotCount(); ++i)
        count += linkedObject(i, calibration) != nullptr;
    return count;
}

bool InternalLoggingSetup::validate(bool fix, ICalibration* calibration) const
{
    if (formatCode_ == kFormatZr80 || channelSlots_.empty())
        return true;
    bool valid = true;
    std::int64_t fixes = 0;
    for (int i = 0; i < slotCount(); ++i) {
        // May fill the link cache even when fix is off.
        if (linkedObject(i, calibration))
            continue;
        valid = false;
        if (!fix)
            return false;
        // A hole makes the setup invalid but has no option to write to, so it is skipped without
        // using up a parameter.
        if (!channel(i))
            continue;
        // The parameter index counts fixes, not slots: if slots 2 and 5 are the ones needing a
        // link, they are offered parameters 0 and 1.
        linkSlot(i, vdf_ ? vdf_->parameterAt(fixes) : nullptr, calibration);
        ++fixes;
    }
    return valid;
}

std::vector<InternalLoggingSetup> internalLoggingSetups(const Vdf& vdf, ICalibration* calibration)
{
    InternalLoggingSetup setup;
    // Must be set before slotComcode is called below, which reaches the definition's own
    // calibration through it.
    setup.vdf_ = &vdf;
    std::vector<Option*> slotOptions;
    for (int i = 0; i < vdf.optionCount(); ++i) {
        Option* option = vdf.optionAt(i);
        if (!option)
            continue;
        const korr::String name = option->name();
        if (const std::uint32_t n = slotNumber(name, "log code "); n != 0)
            place(setup.channelSlots_, n, option, "channel");
        else if (const std::uint32_t r = slotNumber(name, "lograte"); r != 0)
            place(setup.rateSlots_, r, option, "rate");
        else
            continue;
        // Keeps definition order across channels and rates, which the slot tables lose by sorting
        // on the number. The erase and setup lists depend on it.
        slotOptions.push_back(option);
    }
    // Rate options alone make no setup, though a clash among them has already thrown by now.
    if (setup.channelSlots_.empty())
        return {};

    for (std::size_t i = 0; i < setup.channelSlots_.size(); ++i) {
        Option* option = setup.channelSlots_[i];
        // A hole adds no channel, but index still comes from the table position, so later channels
        // keep their speed group.
        if (!option)
            continue;
        InternalLoggingChannel channel;
        channel.item = option;
        channel.index = int(i);
        channel.logAddress = setup.slotComcode(int(i), calibration);
        if (!channel.logAddress.isEmpty())
            if (const std::vector<EcuObject*> objects =
                    vdf.objectsOverlapping(channel.logAddress.toDataRef());
                !objects.empty())
                channel.dataObject = objects.front();
        setup.channels_.push_back(channel);
    }

    // The format text is the second entry of the row. A row that has one settles the format even
    // if its text is unknown; a shorter row falls through to the linear_log checks.
    if (const auto* row = vdf.findSystemConstant("LOG_TYPE"); row && row->size() >= 2)
        setup.formatCode_ = logTypeMode((*row)[1]);
    else if (vdf.findSystemConstant("linear_log") != nullptr ||
             vdf.findItem("linear_log") != nullptr)
        setup.formatCode_ = InternalLoggingSetup::kFormatLinear;

    setup.rateItem_ = vdf.findItem("log rate", Vdf::kIgnoreCase);
    if (Option* reset = vdf.findOption("log reset", false))
        setup.resetObject_ = reset;
    else
        setup.resetObject_ = vdf.findParameter("log reset", false);
    // The order must match LogCondition, because the loop index serves both as position here and
    // as the role in conditionSlots_.
    static const char* const kConditionNames[kLogConditionCount] = {
        "log always", "log running",      "log load",     "log pbw", "log rate", "log speed",
        "log switch", "log switch input", "log throttle", "log vss", "log wrap"};
    for (int role = 0; role < kLogConditionCount; ++role)
        if (Option* option = vdf.findOption(korr::String(kConditionNames[role]), false)) {
            // conditionSlots_ keeps a null for an absent role so condition() can index by role;
            // conditions_ holds just those found.
            setup.conditionSlots_[role] = option;
            setup.conditions_.push_back(option);
        }
    setup.setupObjects_ = setup.conditions_;
    // Reads conditionSlots_, so it has to follow the loop above.
    for (LogCondition role : {LogCondition::Rate, LogCondition::Wrap})
        if (Option* option = setup.condition(role))
            setup.eraseObjects_.push_back(option);
    for (Option* option : slotOptions) {
        setup.eraseObjects_.push_back(option);
        setup.setupObjects_.push_back(option);
    }
    std::vector<InternalLoggingSetup> setups;
    setups.push_back(std::move(setup));
    return setups;
}

bool hasInternalLogging(const Vdf* vdf)
{
    if (!vdf)
        return false;
    // A clash counts as no log; any other exception passes to the caller. Each call builds a
    // complete setup, so callers needing the details should keep the setup instead.
    try {
        return !internalLoggingSetups(*vdf).empty();
    } catch (const InvalidInternalLoggingSetup&) {
        return false;
    }
}

} // namespace vellora
