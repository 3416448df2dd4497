/*
 * Collects the options whose names declare CAN identifier bits and turns them into accessors that
 * read and write whole identifiers. The table constructor matches each option name against a
 * pattern, derives from it which identifier bits the option holds and where, and adds that as a
 * part to the accessor of the message number. Accessors keep no identifier value: reading
 * assembles it from the options' raw values, and writing spreads it back over them. Text
 * conversion is layered on these two operations.
 */
#include "app/telemetry/model/CanIdTable.h"

#include "app/telemetry/model/TelemetryErrors.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Option.h"

#include <bit>
#include <charconv>
#include <cstdio>
#include <regex>
#include <string>

namespace korr {

namespace {

constexpr std::uint8_t kIdWriteFlags = 2;
constexpr std::uint32_t kStandardIdMask = 0x7FF;
constexpr std::uint32_t kStandardObjectMask = 0xFFE0;

// Counting the trailing zeros of 0 would give 32, and shifting a 32-bit value by that much is
// undefined, so an empty mask gives 0.
unsigned trailingZeros(std::uint32_t mask)
{
    return mask ? unsigned(std::countr_zero(mask)) : 0;
}

std::uint64_t rawBits(vellora::Option& option)
{
    const vellora::Var raw = option.readRaw({});
    if (raw.isUndefined())
        return 0;
    if (raw.isFloating())
        return std::uint64_t(vellora::truncateToInt64(raw.toDouble()));
    return raw.payload();
}

} // namespace

std::uint32_t CanIdAccessor::id() const
{
    std::uint32_t id = 0;
    for (const CanIdPart& part : parts_) {
        const std::uint32_t value = std::uint32_t(rawBits(*part.option)) & part.objectMask;
        // With the standard masks a raw value of 0x2460 is shifted down by 5 to 0x123. The second
        // shift is done in 64 bits, so bits pushed past bit 31 fall away in the cast.
        const std::uint64_t bits = std::uint64_t(value >> trailingZeros(part.objectMask))
                                   << part.shift;
        // Bits of the option above the part's range are not identifier bits.
        id |= std::uint32_t(bits) & part.idMask;
    }
    return id;
}

bool CanIdAccessor::setId(std::uint32_t id)
{
    for (const CanIdPart& part : parts_) {
        // The reverse of `id()`: 0x123 in a standard part is passed on as 0x2460. Identifier bits
        // outside a part's mask are not written through it, and bits that no part carries are
        // dropped without changing the result.
        const std::uint32_t bits = std::uint32_t(
            std::uint64_t((id & part.idMask) >> part.shift) << trailingZeros(part.objectMask));
        part.option->writeRaw(vellora::Var::ofUInt32(bits), {}, kIdWriteFlags);
    }
    return true;
}

bool CanIdAccessor::setIdFromText(const String& text, int base)
{
    std::string digits = text.toStdString();
    // `from_chars` does not accept a "0x" prefix, so it is removed first. A bare "0x" stays as it
    // is and fails below, because parsing stops at the 'x'.
    if (base == 16 && digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
        digits.erase(0, 2);
    if (digits.empty() || base < 2 || base > 36)
        return false;
    std::uint32_t value = 0;
    const char* end = digits.data() + digits.size();
    const auto [ptr, error] = std::from_chars(digits.data(), end, value, base);
    // Success needs the whole text consumed, so "12 " is refused; a value beyond 32 bits comes
    // back as an error code.
    if (error != std::errc() || ptr != end)
        return false;
    return setId(value);
}

String CanIdAccessor::idText(bool extended, int base) const
{
    return canIdText(id(), extended, base);
}

void CanIdAccessor::addPart(const CanIdPart& part)
{
    parts_.push_back(part);
    idMask_ |= part.idMask;
}

String canIdText(std::uint32_t value, bool extended, int base)
{
    if (base == 16) {
        char text[16];
        std::snprintf(text, sizeof text, "0x%0*X", extended ? 8 : 3, value);
        return String(text);
    }
    if (base < 2 || base > 36)
        base = 10;
    // Base 2 needs up to 32 digits, which fit. `to_chars` writes no terminating null, so the
    // string is built from the range it returns.
    char text[40];
    const auto result = std::to_chars(text, text + sizeof text, value, base);
    return String(std::string(text, result.ptr));
}

CanIdTable::CanIdTable(vellora::Vdf& vdf, unsigned channel, Form form)
{
    const bool receive = form == Form::Receive;
    const String pattern =
        String(receive ? "^can%1 rxid(m)?([0-9]{2})(x)?( b([0-9]{1,2})-([0-9]{1,2}))?( ext)?$"
                       : "^ctele%1 id([0-9]{2})(x)?( b([0-9]{1,2})-([0-9]{1,2}))?( ext)?$")
            .arg(channel);
    const std::wregex expression(pattern.toStdWString(),
                                 std::regex_constants::extended | std::regex_constants::icase);
    // Group numbers after the optional mask marker of the receive form.
    const int g = receive ? 1 : 0;
    for (int i = 0; i < vdf.optionCount(); ++i) {
        vellora::Option* option = vdf.optionAt(i);
        if (!option)
            continue;
        const String name = option->name();
        // The match results point into this string, so it has to live as long as they are used.
        const std::wstring text = name.toStdWString();
        std::wsmatch match;
        if (!std::regex_match(text, match, expression))
            continue;
        if (match[g + 6].matched)
            continue; // the message's extended flag
        const bool mask = receive && match[1].matched;
        const bool extended = match[g + 2].matched;
        const unsigned number = unsigned(std::stoul(match[g + 1].str()));

        CanIdPart part;
        part.option = option;
        if (match[g + 3].matched) {
            const unsigned high = unsigned(std::stoul(match[g + 4].str()));
            const unsigned low = unsigned(std::stoul(match[g + 5].str()));
            if (high > 31 || low > high)
                throw InvalidCTeleSetup(
                    String(translate("'%1' carries identifier bits %2 to %3, which no CAN "
                                     "identifier has."))
                        .arg(name)
                        .arg(high)
                        .arg(low));
            const unsigned width = high - low + 1;
            // " b28-18" gives width 11 and mask 0x7FF << 18 = 0x1FFC0000. The 64-bit arithmetic
            // keeps the full range " b31-0" valid, where the width is 32.
            part.idMask = std::uint32_t(((std::uint64_t(1) << width) - 1) << low);
            part.shift = low;
            part.objectMask = std::uint32_t(option->effectiveMask());
        } else {
            part.idMask = kStandardIdMask;
            part.shift = 0;
            part.objectMask = kStandardObjectMask;
        }

        List& list = mask ? (extended ? extendedMasks_ : masks_) : (extended ? extended_ : standard_);
        // Growing the list leaves null entries for numbers that have no option, so users must
        // expect gaps.
        if (list.size() <= number)
            list.resize(std::size_t(number) + 1);
        // Options that share a number and kind add their parts to one accessor; this is how an
        // identifier split over several options is joined.
        if (!list[number])
            list[number] = makeRC<CanIdAccessor>();
        list[number]->addPart(part);
    }
}

CanIdAccessor* CanIdTable::at(const List& list, unsigned number)
{
    return number < list.size() ? list[number].get() : nullptr;
}

} // namespace korr
