#include "analysis/logger/setup/LoggerSetupContentBuilder.h"
#include "analysis/logger/setup/LoggerSetupDefaults.h"
#include "analysis/logs/LoggerSetupStu.h"

#include <gtest/gtest.h>

namespace lumo {
namespace {

TEST(LoggerSetupDefaults, KnowsItsTypes)
{
    EXPECT_TRUE(hasDefaultContent(3));
    EXPECT_FALSE(hasDefaultContent(23));
}

} // namespace
} // namespace lumo
