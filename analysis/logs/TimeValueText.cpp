/*
 * Builds log times and durations from the fields of TimeParts, the sign first and the larger units
 * where they are needed. Log times keep minutes and seconds in every case and may add a fraction,
 * whose digits come from timeInDecimalUnits; durations begin at their first unit that is not 0.
 */
#include "analysis/logs/TimeValueText.h"
#include "analysis/logs/TimeParts.h"

#include <algorithm>
#include <string>

namespace lumo {
namespace {

void appendTwoDigits(std::string& text, int value)
{
    if (value < 10)
        text += '0';
    text += std::to_string(value);
}

int decimalPlaces(int nanoseconds, int decimals)
{
    // The limit of 6 holds for a requested count; the automatic one may reach 9.
    if (decimals >= 0)
        return std::min(decimals, 6);
    return std::max(3, decimalsNeeded(std::uint64_t(nanoseconds)));
}

} // namespace

int decimalsNeeded(std::uint64_t nanoseconds)
{
    if (nanoseconds == 0)
        return 0;
    int places = 9;
    for (std::uint64_t n = nanoseconds; places > 0 && n % 10 == 0; n /= 10)
        --places;
    return places;
}

korr::String formatLogTime(TimeValue time, int decimals)
{
    const TimeParts parts(time);
    const int places = decimalPlaces(parts.nanoseconds, decimals);
    std::string text;
    if (parts.negative)
        text += '-';
    if (parts.days != 0)
        text += std::to_string(parts.days) + 'd';
    // Days bring the hours along even at 0, so one day without decimals reads "1d0:00:00".
    if (parts.days != 0 || parts.hours != 0)
        text += std::to_string(parts.hours) + ':';
    appendTwoDigits(text, parts.minutes);
    text += ':';
    appendTwoDigits(text, parts.seconds);
    if (places != 0) {
        const std::string fraction =
            std::to_string(timeInDecimalUnits(parts.nanoseconds, std::uint8_t(places)));
        text += '.';
        // The count has no leading zeros: 5,000,000 ns at 3 places is "5" and needs two zeros for
        // ".005". Less than a second never takes more digits than places, so the difference cannot
        // go below 0.
        text.append(std::size_t(places) - fraction.size(), '0');
        text += fraction;
    }
    return korr::String::fromUtf8(text);
}

korr::String formatDuration(TimeValue time)
{
    const TimeParts parts(time);
    std::string text;
    if (parts.negative)
        text += '-';
    const bool days = parts.days != 0;
    const bool hours = days || parts.hours != 0;
    const bool minutes = hours || parts.minutes != 0;
    if (days)
        text += std::to_string(parts.days) + 'd';
    if (hours)
        text += std::to_string(parts.hours) + 'h';
    if (minutes) {
        appendTwoDigits(text, parts.minutes);
        text += 'm';
    }
    appendTwoDigits(text, parts.seconds);
    text += 's';
    return korr::String::fromUtf8(text);
}

} // namespace lumo
