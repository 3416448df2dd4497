/*
 * Picks out log code items by name alone, reads a value only for those, and then looks up the
 * objects that each entry's memory touches. The log type is handed on as text; the scan does not
 * call logTypeMode.
 */
#include "ecu/definition/EcuLogCodes.h"

#include "ecu/definition/Vdf.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/values/Var.h"

#include <cmath>
#include <limits>

namespace vellora {
namespace {

// Only text is folded, so lowerAscii must already be in lower case. The closing length test
// refuses longer texts such as "linear2".
bool equalsNoCase(const korr::String& text, const char* lowerAscii)
{
    std::size_t i = 0;
    for (; lowerAscii[i] != 0; ++i)
        if (i >= text.size() || korr::toLowerUnit(wchar_t(text[i])) != wchar_t(lowerAscii[i]))
            return false;
    return i == text.size();
}

// The raw value truncated toward zero is 0 (NaN counts as 0).
bool isZero(const Var& raw)
{
    if (raw.isFloating()) {
        const double value = raw.toDouble();
        // The negated comparison makes NaN come out as zero, since comparing it yields false; 0.9
        // and -0.9 count as zero too, -1.0 does not.
        return !(std::fabs(value) >= 1.0);
    }
    return raw.payload() == 0;
}

} // namespace

std::uint32_t logCodeNumber(const korr::String& name)
{
    static constexpr char kPrefix[] = "log code ";
    constexpr std::size_t kPrefixLength = sizeof kPrefix - 1;
    if (name.size() <= kPrefixLength)
        return 0;
    for (std::size_t i = 0; i < kPrefixLength; ++i)
        if (korr::toLowerUnit(wchar_t(name[i])) != wchar_t(kPrefix[i]))
            return 0;
    std::uint64_t number = 0;
    for (std::size_t i = kPrefixLength; i < name.size(); ++i) {
        const wchar_t c = name[i];
        if (c < L'0' || c > L'9')
            return 0;
        number = number * 10 + std::uint64_t(c - L'0');
        // Checked after each digit, so the 64-bit number cannot wrap however long the name is.
        // Leading zeros pass: "log code 007" gives 7. The limit also lets the slot index fit an
        // int.
        if (number > std::uint64_t(std::numeric_limits<std::int32_t>::max()))
            return 0;
    }
    return std::uint32_t(number);
}

int logTypeMode(const korr::String& value)
{
    if (equalsNoCase(value, "linear"))
        return 1;
    if (equalsNoCase(value, "normal"))
        return 0;
    if (equalsNoCase(value, "v0.06"))
        return 2;
    if (equalsNoCase(value, "zr80_00v01"))
        return 3;
    return -1;
}

EcuLogCodeScan scanEcuLogCodes(const Vdf& vdf, ICalibration* calibration)
{
    EcuLogCodeScan scan;
    vdf.forEachItem([&](VdfItem& item) {
        const std::uint32_t number = logCodeNumber(item.name());
        if (number == 0)
            return;
        std::uint8_t status = 0;
        const Var raw = item.getRaw(0, &status, calibration);
        if (raw.isUndefined() || isZero(raw))
            return;
        LogCodeEntry entry;
        entry.item = &item;
        entry.number = number;
        entry.index = int(number - 1);
        entry.commCode = raw.toComCode();
        entry.dataRef = entry.commCode.toDataRef();
        scan.entries.push_back(std::move(entry));
    });
    for (LogCodeEntry& entry : scan.entries)
        entry.objects = vdf.objectsOverlapping(entry.dataRef);

    scan.hasLinearLog =
        vdf.findSystemConstant("linear_log") != nullptr || vdf.findItem("linear_log") != nullptr;
    // The first value stands at position 1 of the row, so a row with fewer than two entries leaves
    // logType unset.
    if (const auto* row = vdf.findSystemConstant("LOG_TYPE"); row && row->size() >= 2)
        scan.logType = (*row)[1];
    return scan;
}

} // namespace vellora
