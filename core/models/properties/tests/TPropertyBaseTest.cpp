// The inheriting property base: the checked flag, the effective value along
// a chain of parents, and a parent that goes while its child still points at
// it.
#include "core/models/properties/TPropertyBase.h"

#include <gtest/gtest.h>

namespace korr {
namespace {

// The smallest property over an owned int.
class IntProperty : public TPropertyBase<int>
{
public:
    explicit IntProperty(int value) : TPropertyBase(String("k"), String("K"), String()), value_(value)
    {}

    String valueText() const override { return String(); }
    void setValueText(const String&) override {}
    Variant value() const override { return Variant(value_); }
    void setValue(const Variant&) override {}
    wxWindow* createEditor(Model*, wxWindow*) override { return nullptr; }
    bool isDefault() const override { return isChecked(); }
    bool resetToDefault() override { return true; }
    const int& ownValue() const override { return value_; }
    void setOwnValue(const int& value) override { value_ = value; }

private:
    int value_;
};

using IntPtr = RCPtr<IntProperty>;

TEST(TPropertyBase, ACheckedPropertyUsesTheEffectiveValueOfItsParents)
{
    IntPtr top(new IntProperty(1));
    IntPtr middle(new IntProperty(2));
    IntPtr child(new IntProperty(3));
    int reports = 0;
    child->changed.connect([&reports] { ++reports; });

    // Without a parent the flag shows nothing.
    child->setChecked(true);
    EXPECT_FALSE(child->isChecked());
    EXPECT_FALSE(child->isCheckable());
    EXPECT_EQ(child->effectiveValue(), 3);
    child->setChecked(false);
    EXPECT_EQ(reports, 2);

    middle->inheritFrom(top.get());
    child->inheritFrom(middle.get());
    struct Case
    {
        bool middleChecked;
        bool childChecked;
        int effective;
    };
    const Case cases[] = {{false, false, 3}, {false, true, 2}, {true, true, 1}, {true, false, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.middleChecked << c.childChecked);
        middle->setChecked(c.middleChecked);
        child->setChecked(c.childChecked);
        EXPECT_EQ(child->isChecked(), c.childChecked);
        EXPECT_EQ(child->isUnset(), c.childChecked);
        EXPECT_EQ(child->effectiveValue(), c.effective);
    }
    // Only a change of the flag is reported.
    reports = 0;
    child->setUnset(true);
    child->setUnset(true);
    EXPECT_EQ(reports, 1);
}

TEST(TPropertyBase, AParentThatGoesLeavesTheChildItsOwnValue)
{
    IntPtr parent(new IntProperty(7));
    IntPtr child(new IntProperty(3));
    child->inheritFrom(parent.get());
    child->setChecked(true);
    ASSERT_EQ(child->effectiveValue(), 7);

    parent.reset();
    EXPECT_EQ(child->parentProperty(), nullptr);
    EXPECT_FALSE(child->isChecked());
    EXPECT_FALSE(child->canUnset());
    EXPECT_EQ(child->effectiveValue(), 3);
}

TEST(TPropertyBase, AnExpiredPropertyReportsNothing)
{
    IntPtr property(new IntProperty(1));
    int reports = 0;
    property->changed.connect([&reports] { ++reports; });
    property->expire();
    property->setChecked(true);
    property->valueChanged();
    EXPECT_TRUE(property->isExpired());
    EXPECT_EQ(reports, 0);
}

} // namespace
} // namespace korr
