#include "app/views/ViewRegistry.h"

#include <gtest/gtest.h>

namespace {

TEST(RoundToSignificant, Placeholder)
{
    EXPECT_EQ(korr::roundToSignificant(0.0, 3), 0.0);
}

} // namespace
