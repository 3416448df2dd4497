// The frame of the A2L import: identity, categories, pass order, messages.
#include "ecu/a2l/import/ImportA2l.h"
#include "ecu/definition/Vdf.h"

#include <gtest/gtest.h>

namespace {

TEST(A2lImport, EmptyProjectGivesADefinition)
{
    const std::string text =
        "/begin PROJECT p \"P\" /begin MODULE m \"M\" /end MODULE /end PROJECT";
    auto vdf = vellora::importA2lBuffer(korr::String("x.a2l"), text.data(), text.size(), {});
    ASSERT_TRUE(vdf);
    EXPECT_EQ(vdf->identity().name(), "m");
}

} // namespace
