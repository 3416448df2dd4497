#include "core/runtime/shell/ItemIdListHolder.h"

#include <gtest/gtest.h>

using korr::ItemIdListHolder;
using korr::ShellIdList;

// Assigning gives the target its own copy, or, from an empty holder, drops
// what the target held.
TEST(ItemIdListHolder, AssignCopiesOrEmpties)
{
    ShellIdList list = ShellIdList::fromItem("home");
    list.append("notes.txt");
    const ItemIdListHolder source(list);
    ItemIdListHolder target(ShellIdList::fromItem("other"));

    target.assign(source);
    ASSERT_TRUE(target.holdsList());
    EXPECT_EQ(*target.get(), list);
    EXPECT_NE(target.get(), source.get()); // a copy, not shared

    target.assign(target); // itself: unchanged
    ASSERT_TRUE(target.holdsList());
    EXPECT_EQ(*target.get(), list);

    const ItemIdListHolder empty;
    target.assign(empty);
    EXPECT_FALSE(target.holdsList());
    EXPECT_EQ(target.get(), nullptr);
    EXPECT_TRUE(source.holdsList()); // the source keeps its list

    ItemIdListHolder copied = source; // copying goes through assign too
    ASSERT_TRUE(copied.holdsList());
    EXPECT_EQ(*copied.get(), list);
}
