/*
 * Checks the texts given for Windows error codes and the messages that exceptions build from them,
 * then the text for the last failed call, which on this platform follows errno.
 */
#include "core/foundation/base/WinApiException.h"

#include <cerrno>
#include <cstdio>
#include <gtest/gtest.h>

TEST(WinApiException, TextsOfCodes)
{
    EXPECT_EQ(korr::winErrorText(2), L"No such file or directory.");
    EXPECT_EQ(korr::winErrorText(12029), L"WinHTTP Error: 12029");
    // The WinHTTP range is 12000..12500, both ends included.
    EXPECT_EQ(korr::WinApiException(12002).message(), L"WinHTTP Error: 12002");
    EXPECT_EQ(korr::winErrorText(12000), L"WinHTTP Error: 12000");
    EXPECT_EQ(korr::winErrorText(12500), L"WinHTTP Error: 12500");
    EXPECT_EQ(korr::winErrorText(12501), L"WinApi Error: 12501");
    EXPECT_EQ(korr::RegistryException(L"Cannot open key", 12002).message(),
              L"Cannot open key\r\n\r\nWinHTTP Error: 12002");
    // Outside the WinHTTP range, a code with no text of its own falls back to its number.
    EXPECT_EQ(korr::winErrorText(4242), L"WinApi Error: 4242");
}

TEST(WinApiException, MessageJoinsTextAndSystemText)
{
    korr::WinApiException e(L"Cannot open port", 5);
    EXPECT_EQ(e.errorCode(), 5u);
    EXPECT_EQ(e.message(), L"Cannot open port\r\n\r\nPermission denied.");
    // Without a caller's text the system text stands alone, with no blank line before it.
    EXPECT_EQ(korr::WinApiException(2).message(), L"No such file or directory.");
}

TEST(WinApiException, LastErrorTextIsThatOfTheFailedCall)
{
    std::FILE* missing = std::fopen("/nonexistent-folder-of-the-test/file.txt", "rb");
    ASSERT_EQ(missing, nullptr);
    // Nothing that could change errno may come between the failed open and this call.
    EXPECT_EQ(korr::lastWinErrorText(), L"No such file or directory.");
    errno = EACCES;
    EXPECT_EQ(korr::lastWinErrorText(), L"Permission denied.");
    // A code the system has no Windows form for still gives a text.
    errno = 0;
    EXPECT_FALSE(korr::lastWinErrorText().empty());
}
