// Clock texts and durations of time values, the places a fraction needs,
// and the split they are built from.
#include "analysis/logs/TimeValueText.h"
#include "analysis/logs/TimeParts.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>

namespace timevaluetexttest {

using lumo::TimeValue;

// Typed as TimeValue so that products such as 86'400 * kSecond are worked out in that type; 86'400
// s is 86'400'000'000'000 ns, far beyond a 32-bit int.
constexpr TimeValue kSecond = lumo::kNanosecondsPerSecond;

struct TextCase
{
    TimeValue time;
    // With -1 the text gets at least three places and more only when the value needs them: 4.5 s
    // gives ".500", 12'340'000 ns gives ".01234". With 0 the point goes too.
    int decimals;
    const char* text;
};

TEST(TimeValueText, ClockTexts)
{
    // Surplus digits are cut, so 999'900'000 ns with 3 places stays "00:00.999" and never carries
    // into the seconds. Hours appear from 3600 s on and are not padded; below that the minutes
    // lead with two digits.
    const TextCase cases[] = {
        {0, -1, "00:00.000"},
        {83'500'000'000, -1, "01:23.500"},
        {3'723'250'000'000, 2, "1:02:03.25"},
        {3'723'250'000'000, 0, "1:02:03"},
        {(86'400 + 5 * 60 + 7) * kSecond, 0, "1d0:05:07"},
        {-1'500'000'000, 1, "-00:01.5"},
        {1, -1, "00:00.000000001"},
        {1, 8, "00:00.000000"},
        {999'900'000, 3, "00:00.999"},
        {999'999'999, 6, "00:00.999999"},
        {12'340'000, -1, "00:00.01234"},
        {59 * kSecond, 0, "00:59"},
        {3600 * kSecond, 0, "1:00:00"},
        {-(3600 + 1) * kSecond, -1, "-1:00:01.000"},
        {86'400 * kSecond, 0, "1d0:00:00"},
        {4'500'000'000, -1, "00:04.500"},
        {4'500'000'000, 1, "00:04.5"},
        {4'500'000'000, 0, "00:04"},
        {(86'400 + 2 * 3600 + 3 * 60 + 4) * kSecond + 123, -1, "1d2:03:04.000000123"},
        {(86'400 + 2 * 3600 + 3 * 60 + 4) * kSecond + 123, 8, "1d2:03:04.000000"},
        {-65 * kSecond, 0, "-01:05"},
        {-500'000'000, -1, "-00:00.500"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(lumo::timeValueText(c.time, c.decimals).toUtf8(), c.text)
            << c.time << " with " << c.decimals;
}

TEST(TimeValueText, Durations)
{
    // Once a larger unit is shown, the smaller ones follow even when zero, as in "1h00m00s". The
    // sign comes from the value and not from the digits shown, so -1 ns gives "-00s".
    const std::pair<TimeValue, const char*> cases[] = {
        {0, "00s"},
        {4'500'000'000, "04s"},
        {999'999'999, "00s"}, // the fraction is dropped, not rounded
        {65 * kSecond, "01m05s"},
        {3725 * kSecond, "1h02m05s"},
        {3600 * kSecond, "1h00m00s"},
        {(86'400 + 5) * kSecond, "1d0h00m05s"},
        {(10 * 86'400 + 23 * 3600 + 59 * 60 + 59) * kSecond, "10d23h59m59s"},
        {-30 * kSecond, "-30s"},
        {-1, "-00s"},
        {-(3600 + 61) * kSecond, "-1h01m01s"},
    };
    for (const auto& [time, text] : cases)
        EXPECT_EQ(lumo::formatDuration(time).toUtf8(), text) << time;
}

TEST(TimeValueText, DecimalsNeeded)
{
    // The result is nine less the trailing zeros of the nine-digit fraction: 120'000'000 has
    // seven, which leaves 2. A full second has no fraction and needs 0.
    const std::pair<std::uint64_t, int> cases[] = {
        {0, 0},           {500'000'000, 1}, {123, 9},           {100, 7},
        {120'000'000, 2}, {999'999'999, 9}, {1'000'000'000, 0}, {10, 8},
    };
    for (const auto& [nanoseconds, places] : cases)
        EXPECT_EQ(lumo::decimalsNeeded(nanoseconds), places) << nanoseconds;
}

TEST(TimeValueText, TheSmallestValueHasAMagnitude)
{
    // The smallest 64-bit value has no positive counterpart, so a plain signed negation would
    // overflow. The split has to form the magnitude in another way.
    const lumo::TimeParts parts(std::numeric_limits<TimeValue>::min());
    // 9,223,372,036.854775808 s = 106,751 d 23:47:16.854775808
    EXPECT_TRUE(parts.negative);
    EXPECT_EQ(parts.days, 106'751u);
    EXPECT_EQ(parts.hours, 23);
    EXPECT_EQ(parts.minutes, 47);
    EXPECT_EQ(parts.seconds, 16);
    EXPECT_EQ(parts.nanoseconds, 854'775'808);
    EXPECT_EQ(lumo::timeValueText(std::numeric_limits<TimeValue>::min(), -1).toUtf8(),
              "-106751d23:47:16.854775808");
    EXPECT_EQ(lumo::formatDuration(std::numeric_limits<TimeValue>::min()).toUtf8(),
              "-106751d23h47m16s");
    // The largest value is one nanosecond short of the smallest one's magnitude, which changes
    // only the dropped fraction, so both texts match apart from the sign.
    EXPECT_EQ(lumo::formatDuration(std::numeric_limits<TimeValue>::max()).toUtf8(),
              "106751d23h47m16s");
}

} // namespace timevaluetexttest
