// Integer properties with the real-number policy: rounding to the display
// digits before truncation, the range, the knob target's positions and
// steps, an owner that has gone, equality and the property of several
// owners, and the two editors.
#include "core/models/properties/IntRealProperty.h"

#include "core/models/properties/testsupport/PropertyTestSupport.h"

#include <gtest/gtest.h>
#include <limits>
#include <memory>

namespace korr {
namespace {

// A window class's whole-number setting.
class Owner : public GuardedObject
{
public:
    int size() const { return size_; }
    // Counts each call, even one that stores the number already there, so a test can tell a
    // skipped write from a repeated one.
    void setSize(int size)
    {
        ++sets;
        size_ = size;
    }
    // Public so that a test can change the number behind the property's back, without raising the
    // count in sets.
    int size_ = 0;
    int sets = 0;
};

using SizeProperty = Property2<PropertyAccessorMfn<Owner, int>, RealPropertyPolicy>;

// The third argument is the width of the range, not its upper end: 7 and 17 give 7 to 24. The
// default span of 0 means no range, which also makes the editor a number edit instead of a knob.
RealPropertyPolicy policyOf(int decimals, double lower = 0, double span = 0)
{
    RealPropertyPolicy policy;
    policy.decimals = decimals;
    policy.minimum = lower;
    policy.span = span;
    return policy;
}

// Reads and writes go through size() and setSize() of the given owner, so a write that reaches the
// owner shows up in sets.
RCPtr<SizeProperty> sizeProperty(Owner& owner, RealPropertyPolicy policy)
{
    return makeMemberProperty(std::move(policy), describeProperty("size", "Size"), &owner,
                              &Owner::size, &Owner::setSize);
}

TEST(IntRealProperty, TextIsRoundedToTheDigitsThenTruncated)
{
    struct Case
    {
        const char* text;
        int decimals;
        double lower, span;
        int stored;
    };
    // With one digit "2.45" becomes 2.5 and is then cut to 2; with no rounding (-1) "2.7" is cut
    // straight to 2. "150" and "-3" are stored although the range is 0 to 100, since text is not
    // held to it. The rows that store 9 are refused: no number, or one that does not fit an int.
    const Case cases[] = {
        {"2.7", -1, 0, 0, 2},   {"2.7", 0, 0, 0, 3},       {"-2.7", -1, 0, 0, -2},
        {"-2.5", 0, 0, 0, -3},  {"2.45", 1, 0, 0, 2},      {"150", -1, 0, 100, 150},
        {"-3", -1, 0, 100, -3},  {"nonsense", -1, 0, 0, 9}, {"1e300", -1, 0, 0, 9},
        {"-1e10", -1, 0, 0, 9}, {"inf", -1, 0, 0, 9},      {"12", 0, 7, 17, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " with " + std::to_string(c.decimals) + " digits");
        Owner owner;
        owner.size_ = 9;
        auto property = sizeProperty(owner, policyOf(c.decimals, c.lower, c.span));
        property->setValueText(String(c.text));
        EXPECT_EQ(owner.size_, c.stored);
        // 9 is the starting value and so marks a refused text, which must not call the setter at
        // all. A new row whose text converts to 9 would need another marker.
        EXPECT_EQ(owner.sets, c.stored == 9 ? 0 : 1);
    }
    // Variants read as numbers too; the value's own forms.
    Owner owner;
    auto property = sizeProperty(owner, policyOf(-1));
    property->setValue(Variant(2.7));
    EXPECT_EQ(owner.size_, 2);
    EXPECT_EQ(property->valueText(), String("2"));
    // The policy works in reals, yet the Variant handed out is a 32-bit integer.
    EXPECT_TRUE(property->value().isInt32());
    EXPECT_EQ(property->value().toInt(), 2);
    property->setValueText(String("2.2")); // still 2: no write
    EXPECT_EQ(owner.sets, 1);
}

TEST(IntRealProperty, ChangesAnnounceTheIntegerAndDefaultsCompareAsReals)
{
    Owner owner;
    RealPropertyPolicy policy = policyOf(-1);
    policy.setDefault(7.0);
    auto property = sizeProperty(owner, policy);
    std::vector<int> announced;
    property->changedSignal.connect([&](int v) { announced.push_back(v); });
    EXPECT_FALSE(property->isDefault());
    // Without digits 7.9 is cut to 7, which equals the real default 7.0. Listeners get the stored
    // 7, not the 7.9 that was typed.
    property->setValueText(String("7.9"));
    EXPECT_TRUE(property->isDefault());
    EXPECT_EQ(announced, std::vector<int>{7});
}

TEST(IntRealProperty, AnOwnerThatWentMakesItReadOnlyAndWritesRaise)
{
    // Held by pointer so that the owner can be destroyed while the property lives on.
    auto owner = std::make_unique<Owner>();
    auto property = sizeProperty(*owner, policyOf(-1));
    EXPECT_FALSE(property->isReadOnly());
    owner.reset();
    EXPECT_TRUE(property->isReadOnly());
    EXPECT_THROW(property->setTypedValue(3), ObjectExpiredException);
    EXPECT_THROW(property->typedValue(), ObjectExpiredException);
    // Typed access raises once the owner is gone, but the text path swallows the write, so a
    // caller that passes text gets no sign that nothing was stored.
    EXPECT_NO_THROW(property->setValueText(String("3")));
}

TEST(IntRealProperty, EqualityAndSeveralOwners)
{
    Owner a, b;
    a.size_ = b.size_ = 4;
    auto pa = sizeProperty(a, policyOf(-1));
    auto pb = sizeProperty(b, policyOf(-1));
    // Two properties of different owners are equal while their values match; the owner itself does
    // not count.
    EXPECT_TRUE(pa->equals(*pb));
    b.size_ = 5;
    EXPECT_FALSE(pa->equals(*pb));
    // A real-valued property with the same number is another class.
    auto real = makeProperty(
        policyOf(-1), describeProperty("size", "Size"), [] { return 4.0; }, [](double) {});
    EXPECT_FALSE(pa->equals(*real));

    Property* both[] = {pa.get(), pb.get()};
    RefCountedGuardedPtr<Property> multi = pa->makeMulti(both, 2);
    ASSERT_TRUE(multi);
    EXPECT_FALSE(multi->isUniform());
    // A write to the joint property reaches both owners, each cutting 6.6 to 6.
    multi->setValueText(String("6.6"));
    EXPECT_EQ(a.size_, 6);
    EXPECT_EQ(b.size_, 6);
    Property* mixed[] = {pa.get(), real.get()};
    // Properties of different classes cannot be joined: the result is null and has to be checked
    // before use.
    EXPECT_FALSE(pa->makeMulti(mixed, 2));
}

TEST(IntRealProperty, TheKnobTargetMapsPositionsToWholeValues)
{
    struct Case
    {
        int decimals;
        double position;
        int stored;
    };
    // 0.505 of 0 .. 100 is 50.5: rounded first with digits 0.
    const Case cases[] = {{0, 0.505, 51}, {-1, 0.505, 50}, {0, 1.7, 100}, {0, -0.2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        Owner owner;
        owner.size_ = 20;
        auto property = sizeProperty(owner, policyOf(c.decimals, 0, 100));
        RealPropertyEditorTarget<SizeProperty::Base> target(*property, property->policy());
        EXPECT_DOUBLE_EQ(target.position(), 0.2);
        target.setPosition(c.position);
        EXPECT_EQ(owner.size_, c.stored);
    }

    Owner owner;
    owner.size_ = 20;
    auto property = sizeProperty(owner, policyOf(0, 0, 100));
    RealPropertyEditorTarget<SizeProperty::Base> target(*property, property->policy());
    EXPECT_DOUBLE_EQ(target.cachedPosition(), -1.0) << "none before the first use";
    target.setPosition(0.505);
    // The stored 51 alone would give 0.51. The target remembers the position it was given and
    // returns it as long as the value still belongs to it, so a knob does not jump after rounding.
    EXPECT_DOUBLE_EQ(target.position(), 0.505) << "still stands for 51";
    owner.size_ = 30; // changed elsewhere
    EXPECT_DOUBLE_EQ(target.position(), 0.3);
    // Unlike text, a value set through the target is held to the range, here to 100.
    target.setValue(250.4);
    EXPECT_EQ(owner.size_, 100);
    target.setValue(42.5);
    EXPECT_EQ(owner.size_, 43);
    // One step of a span of 100 is one hundredth of the knob: one unit.
    target.step(1);
    EXPECT_EQ(owner.size_, 44);
    target.step(-4);
    EXPECT_EQ(owner.size_, 40);
    const int sets = owner.sets;
    target.setValue(40.2); // rounds to the value it has: no write
    EXPECT_EQ(owner.sets, sets);

    // After expiry the target reads 0 where the property's own typed read would raise.
    property->expire();
    EXPECT_DOUBLE_EQ(target.value(), 0.0);
}

TEST(IntRealProperty, TheEditorIsANumberEditOrAKnobOverTheRange)
{
    testing::FakeEditorFactory factory;
    Owner owner;
    owner.size_ = 9;
    auto edited = sizeProperty(owner, policyOf(-1));
    wxWindow* window = edited->createEditor(nullptr, nullptr);
    auto* edit = factory.control<testing::FakeNumberEdit>(window);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->shown, String("9"));
    // The commit stores 3, and the edit is then refreshed from the property, so the typed 3.9 does
    // not stay on show.
    edit->committed.emit(String("3.9"));
    EXPECT_EQ(owner.size_, 3);
    EXPECT_EQ(edit->shown, String("3"));
    factory.destroyEditor(window);

    auto turned = sizeProperty(owner, policyOf(0, 7, 17));
    window = turned->createEditor(nullptr, nullptr);
    auto* knob = factory.control<testing::FakeKnob>(window);
    ASSERT_NE(knob, nullptr);
    EXPECT_DOUBLE_EQ(knob->lowest, 7);
    EXPECT_DOUBLE_EQ(knob->span, 17);
    knob->changed.emit(12.6);
    EXPECT_EQ(owner.size_, 13);
    // The upper end is 7 + 17 = 24, and the knob is set back to it.
    knob->changed.emit(99.0);
    EXPECT_EQ(owner.size_, 24);
    EXPECT_EQ(knob->shown, toString(24.0));
    factory.destroyEditor(window);
}

} // namespace
} // namespace korr
