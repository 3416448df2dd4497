/*
 * Writes time values as archive text and reads them back, with one integer reader beneath the text
 * parser and the public integer functions. The parser multiplies or divides the number by what its
 * suffix asks for and throws when the result does not fit, whereas the integer functions hand on
 * the saturated value. Serialization follows the archive's direction, and the attribute form wraps
 * it in a begin and an end.
 */
#include "analysis/logs/TimeValueArchive.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/base/Exception.h"

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <string>

namespace lumo {

namespace {

constexpr std::size_t kMaxNumberChars = 63;

struct LeadingInteger
{
    std::int64_t value = 0;
    std::size_t length = 0;
    bool overflow = false;
};

LeadingInteger readLeadingInteger(std::string_view text)
{
    // strtoll needs a terminated string, which a view does not promise. Digits past the cut are
    // not read and do not count in the length.
    const std::string head(text.substr(0, kMaxNumberChars));
    // The prefix must stand at the very start in lower case: "0X10" and "-0x10" are read in base
    // 10 and stop at the x with 0.
    const int base = head.size() >= 2 && head[0] == '0' && head[1] == 'x' ? 16 : 10;
    char* end = nullptr;
    // strtoll leaves errno alone on success, so an older ERANGE would pass for an overflow.
    errno = 0;
    const long long value = std::strtoll(head.c_str(), &end, base);
    LeadingInteger result;
    result.overflow = errno == ERANGE;
    result.value = value;
    result.length = static_cast<std::size_t>(end - head.c_str());
    return result;
}

[[noreturn]] void outOfRange(const korr::String& text)
{
    throw korr::Exception(korr::String("Timestamp: value out of range '%0'").arg(text));
}

TimeValue scaled(std::int64_t value, std::int64_t factor, const korr::String& text)
{
    TimeValue product = 0;
    if (__builtin_mul_overflow(value, factor, &product))
        outOfRange(text);
    return product;
}

[[noreturn]] void binaryNotImplemented()
{
    throw korr::Exception(korr::String("Timestamp: binary serialization not implemented"));
}

} // namespace

korr::String timeArchiveText(TimeValue time)
{
    // Negative times work alike: -2000 gives "-2", -1500 gives "-1500ns".
    if (time % 1000 == 0)
        return korr::String(std::to_string(time / 1000));
    return korr::String(std::to_string(time) + "ns");
}

TimeValue parseTimeArchiveText(const korr::String& text)
{
    const std::string utf8 = text.toUtf8();
    const LeadingInteger number = readLeadingInteger(utf8);
    if (number.overflow)
        outOfRange(text);
    const std::string suffix = utf8.substr(number.length);
    if (suffix.empty())
        return scaled(number.value, 1000, text);
    if (suffix == "ns")
        return number.value;
    if (suffix == "us")
        return scaled(number.value, 1000, text);
    if (suffix == "ms")
        return scaled(number.value, 1'000'000, text);
    // Units finer than a nanosecond truncate toward zero, so "1999ps" reads as 1.
    if (suffix == "ps")
        return number.value / 1000;
    if (suffix == "fs")
        return number.value / 1'000'000;
    throw korr::Exception(
        korr::String("Timestamp: unknown suffix '%0'").arg(korr::String::fromUtf8(suffix)));
}

void serializeTime(korr::Archive& archive, TimeValue& time)
{
    if (archive.binary())
        binaryNotImplemented();
    if (archive.loading()) {
        korr::String text;
        archive.readText(text);
        time = parseTimeArchiveText(text);
    } else {
        archive.writeText(timeArchiveText(time));
    }
}

bool serializeTimeAttribute(korr::Archive& archive, const wchar_t* name, TimeValue& time)
{
    const bool present = archive.beginAttribute(name);
    // The destructor ends the attribute even when serializeTime throws, and also when the
    // attribute could not be opened.
    struct Closer
    {
        korr::Archive& archive;
        ~Closer() { archive.endAttribute(); }
    } closer{archive};
    if (present)
        serializeTime(archive, time);
    return present;
}

int significantFractionDigits(TimeValue nanoseconds)
{
    const TimeValue remainder = nanoseconds % kNanosecondsPerSecond;
    if (remainder == 0)
        return 0;
    const std::uint64_t magnitude =
        remainder < 0 ? std::uint64_t(0) - std::uint64_t(remainder) : std::uint64_t(remainder);
    int places = 9;
    // The remainder is not 0 here, so the loop ends: 250,000,000 sheds seven zeros and needs 2
    // places.
    for (std::uint64_t n = magnitude; n % 10 == 0; n /= 10)
        --places;
    return places;
}

std::int64_t parseInteger(std::string_view text)
{
    return readLeadingInteger(text).value;
}

std::size_t parseLeadingInteger(std::string_view text, std::int64_t& value)
{
    const LeadingInteger number = readLeadingInteger(text);
    value = number.value;
    return number.length;
}

} // namespace lumo
