/*
 * Checks locale-formatted dates and times from hand-filled fields, and the conversion of a fixed
 * timestamp under a temporary time zone.
 */
#include "platform/clock/LocalTime.h"

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

using namespace korr::platform;

TEST(LocalTime, LocaleFormsDropTheSeconds)
{
    CalendarTime t;
    t.year = 2024;
    t.month = 3;
    t.day = 5;
    t.hour = 14;
    t.minute = 7;
    t.second = 6;
    t.dayOfWeek = 2;
    EXPECT_EQ(localeShortDateText(t, "C"), "03/05/24");
    EXPECT_EQ(localeShortTimeText(t, "C"), "14:07");
    // An unknown locale falls back to the C forms.
    EXPECT_EQ(localeShortTimeText(t, "xx_NOWHERE.UTF-8"), "14:07");
}

TEST(LocalTime, CalendarFieldsFollowTheTimeZone)
{
    const char* old = std::getenv("TZ");
    // Copied, because setenv may invalidate the pointer getenv returned.
    std::string saved = old ? old : "";
    // POSIX counts offsets westwards, so CET-1 is one hour ahead of UTC and 14:07 becomes 15:07.
    setenv("TZ", "CET-1", 1);
    tzset();
    CalendarTime t;
    bool ok = localCalendarTime(1709647626, t); // 2024-03-05 14:07:06 UTC
    // Restored before ASSERT_TRUE, which would leave the function on failure.
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    ASSERT_TRUE(ok);
    EXPECT_EQ(t.year, 2024);
    EXPECT_EQ(t.month, 3);
    EXPECT_EQ(t.day, 5);
    EXPECT_EQ(t.hour, 15);
    EXPECT_EQ(t.minute, 7);
    EXPECT_EQ(t.second, 6);
    EXPECT_EQ(t.dayOfWeek, 2);
}
