// The failures of math evaluation carry their texts and their family.
#include "analysis/math/MathVMException.h"

#include <gtest/gtest.h>

namespace {

TEST(MathVMException, InvalidArgumentNamesTheBuiltInAndIsAVMFailure)
{
    try {
        throw lumo::MathVMInvalidArgument("sqrt");
    } catch (const lumo::MathVMException& e) {
        EXPECT_EQ(e.message(), korr::String("Invalid argument passed to sqrt"));
        return;
    }
    FAIL() << "not caught as a VM failure";
}

} // namespace
