#include "app/docking/model/DockComponent.h"

#include "app/docking/model/tests/DockTestSupport.h"

#include <gtest/gtest.h>

using namespace txcore;
using txcore::testing::TestDockArea;
using txcore::testing::TestLeaf;
using txcore::testing::TestSizer;

namespace {

template <class T>
korr::RefCountedGuardedPtr<T> make()
{
    return korr::RefCountedGuardedPtr<T>(new T());
}

} // namespace

TEST(DockComponentTree, SetParentRefusesSelfAndDescendantsAndLeavesTheTree)
{
    auto root = make<TestSizer>();
    auto middle = make<TestSizer>();
    auto leaf = make<TestLeaf>();
    ASSERT_TRUE(root->insertChild(middle.get(), 0));
    ASSERT_TRUE(middle->insertChild(leaf.get(), 0));

    struct Case
    {
        DockComponent* component;
        DockComponent* parent;
        const char* message;
    };
    const Case cases[] = {
        {root.get(), root.get(), "Can't set parent to self"},
        {root.get(), leaf.get(), "Can't set parent to a child"},
        {root.get(), middle.get(), "Can't set parent to a child"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            c.component->setParent(c.parent);
            FAIL() << "no exception";
        } catch (const korr::Exception& e) {
            EXPECT_EQ(e.message(), korr::String(c.message));
        }
        EXPECT_EQ(root->parent(), nullptr);
        EXPECT_EQ(middle->parent(), root.get());
        EXPECT_EQ(leaf->parent(), middle.get());
    }
    EXPECT_NO_THROW(leaf->setParent(nullptr));
    EXPECT_EQ(leaf->parent(), nullptr);
}
