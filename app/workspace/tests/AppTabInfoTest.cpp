/*
 * Builds an AppTabInfo through a shared pointer to its base and checks that its formula starts
 * empty, without program or source, and still evaluates true.
 */
#include "app/workspace/AppTabInfo.h"

#include <gtest/gtest.h>
#include <memory>

using txcore::AppTabInfo;

TEST(AppTabInfoTest, SharedWithAnEmptyFormula)
{
    std::shared_ptr<korr::gui::wx::ClientTabInfo> info = std::make_shared<AppTabInfo>();
    auto* tab = dynamic_cast<AppTabInfo*>(info.get());
    ASSERT_NE(tab, nullptr);
    EXPECT_TRUE(tab->formula().formula().empty());
    EXPECT_EQ(tab->formula().program(), nullptr);
    EXPECT_EQ(tab->formula().source(), nullptr);
    EXPECT_TRUE(tab->formula().evaluate());
}
