#include "core/runtime/system/DllHandler.h"

#include <gtest/gtest.h>

TEST(DllHandler, OwnsTheLibraryUntilFreed)
{
    korr::DllHandler dll;
    EXPECT_EQ(dll.handle(), nullptr);
    EXPECT_FALSE(dll.load(korr::String("libkorr-missing.so.1")));
    EXPECT_EQ(dll.handle(), nullptr);
    ASSERT_TRUE(dll.load(korr::String("libm.so.6")));
    EXPECT_NE(dll.symbol("cos"), nullptr);
    EXPECT_EQ(dll.symbol("no_such_function"), nullptr);
    dll.free();
    EXPECT_EQ(dll.handle(), nullptr);
    EXPECT_EQ(dll.symbol("cos"), nullptr);
}
