#include "analysis/logs/TimeValueText.h"
#include "analysis/logs/TimeParts.h"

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
    if (decimals >= 0)
        return decimals > 6 ? 6 : decimals;
    if (nanoseconds == 0)
        return 3;
    int places = 9;
    for (int n = nanoseconds; n % 10 == 0; n /= 10)
        --places;
    return places < 3 ? 3 : places;
}

} // namespace

korr::String timeValueText(TimeValue time, int decimals)
{
    const TimeParts parts(time);
    const int places = decimalPlaces(parts.nanoseconds, decimals);
    std::string text;
    if (parts.negative)
        text += '-';
    if (parts.days != 0)
        text += std::to_string(parts.days) + 'd';
    if (parts.days != 0 || parts.hours != 0)
        text += std::to_string(parts.hours) + ':';
    appendTwoDigits(text, parts.minutes);
    text += ':';
    appendTwoDigits(text, parts.seconds);
    if (places != 0) {
        int divisor = 1;
        for (int i = places; i < 9; ++i)
            divisor *= 10;
        const std::string fraction = std::to_string(parts.nanoseconds / divisor);
        text += '.';
        text.append(std::size_t(places) - fraction.size(), '0');
        text += fraction;
    }
    return korr::String::fromUtf8(text);
}

} // namespace lumo
