#include "core/foundation/base/WinApiException.h"

#include <gtest/gtest.h>

TEST(WinApiException, TextsOfCodes)
{
    EXPECT_EQ(korr::winErrorText(2), L"No such file or directory.");
    EXPECT_EQ(korr::winErrorText(12029), L"WinHTTP Error: 12029");
    EXPECT_EQ(korr::winErrorText(4242), L"WinApi Error: 4242");
}

TEST(WinApiException, MessageJoinsTextAndSystemText)
{
    korr::WinApiException e(L"Cannot open port", 5);
    EXPECT_EQ(e.errorCode(), 5u);
    EXPECT_EQ(e.message(), L"Cannot open port\r\n\r\nPermission denied.");
    EXPECT_EQ(korr::WinApiException(2).message(), L"No such file or directory.");
}
