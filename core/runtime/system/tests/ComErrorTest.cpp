#include "core/runtime/system/ComError.h"

#include <gtest/gtest.h>

using korr::ComError;
using korr::String;

TEST(ComError, CheckPassesSuccessCodesAndRaisesFailures)
{
    EXPECT_EQ(korr::checkHresult(0), 0);
    EXPECT_EQ(korr::checkHresult(1), 1);
    try {
        korr::checkHresult(static_cast<korr::HResult>(0x80040205u));
        FAIL();
    } catch (const korr::ComException& e) {
        EXPECT_EQ(e.message(), "IDispatch error #5");
        EXPECT_EQ(static_cast<std::uint32_t>(e.error().code()), 0x80040205u);
    }
}

TEST(ComError, MessagesByKindOfCode)
{
    EXPECT_EQ(ComError(static_cast<korr::HResult>(0x80040200u)).errorMessage(),
              "IDispatch error #0");
    EXPECT_EQ(ComError(static_cast<korr::HResult>(0x80004005u)).errorMessage(),
              "Unknown error 0x80004005");
    // A wrapped Win32 code has the system's text for that code.
    const String denied = ComError(static_cast<korr::HResult>(0x80070005u)).errorMessage();
    EXPECT_FALSE(denied.startsWith(String("Unknown error")));
    EXPECT_FALSE(denied.endsWith(String("\n")));

    const korr::ComException withInfo(
        ComError(static_cast<korr::HResult>(0x80004005u), String("Policy refused")));
    EXPECT_EQ(withInfo.message(), "Unknown error 0x80004005\nPolicy refused");
}

TEST(ComError, FirewallIsNotAvailableAndAnswersNeutrally)
{
    const korr::Firewall firewall;
    EXPECT_FALSE(firewall.isEnabled());
    korr::Firewall::Query query = korr::Firewall::Query::forThisProgram();
    EXPECT_FALSE(query.programPath.empty());
    query.port = 37372;
    query.udp = true;
    const korr::Firewall::Result result = firewall.isPortAllowed(query);
    EXPECT_TRUE(result.allowed);
    EXPECT_FALSE(result.restricted);
}
