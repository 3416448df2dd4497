// Clock texts of time values and the split they are built from.
#include "analysis/logs/TimeValueText.h"
#include "analysis/logs/TimeParts.h"

#include <gtest/gtest.h>

#include <limits>

namespace timevaluetexttest {

using lumo::TimeValue;

constexpr TimeValue kSecond = lumo::kNanosecondsPerSecond;

struct TextCase
{
    TimeValue time;
    int decimals;
    const char* text;
};

TEST(TimeValueText, ClockTexts)
{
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
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(lumo::timeValueText(c.time, c.decimals).toUtf8(), c.text)
            << c.time << " with " << c.decimals;
}

TEST(TimeValueText, TheSmallestValueHasAMagnitude)
{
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
}

} // namespace timevaluetexttest
