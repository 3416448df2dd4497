/*
 * Exercises the policies that turn values into texts and Variants and back, limit or round them,
 * judge defaults and pick an editor. A policy is tried directly through toText() and fromText(),
 * or inside a ValueProperty made by make(), which adds change signals and editors. For editors a
 * FakeEditorFactory is created first, and control<>() then gives the fake behind a window.
 * Emitting one of the fake's signals stands for the user's action and should arrive in the
 * property, while a write to the property should show in those editors that follow it.
 */
#include "core/models/properties/BooleanPolicies.h"
#include "core/models/properties/ChoicePolicies.h"
#include "core/models/properties/NumberPolicies.h"
#include "core/models/properties/TextPolicies.h"

#include "core/models/properties/testsupport/PropertyTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace korr;
using korr::testing::FakeCheckBox;
using korr::testing::FakeComboBox;
using korr::testing::FakeEditorFactory;
using korr::testing::FakeIntegerEdit;
using korr::testing::FakeKnob;
using korr::testing::FakeNumberEdit;
using korr::testing::FakeSpinBox;

namespace policy_test {

enum class Toaster
{
    LinkLocalOnly = 0,
    AllAddresses = 1,
    // Has no registered name, so it stands for a stored number that cannot be shown as text.
    Unnamed = 7,
};

// Not called by name here. It stands in the enumeration's own namespace, which argument-dependent
// lookup searches for an argument of type EnumRegistry<Toaster>.
void registerEnum(EnumRegistry<Toaster>& registry)
{
    // The value given for a name that is not registered. It is separate from a policy's default,
    // which decides isDefault().
    registry.setDefault(Toaster::AllAddresses);
    registry.add(Toaster::LinkLocalOnly, "Link Local Only");
    registry.add(Toaster::AllAddresses, "All IP Addresses");
}

} // namespace policy_test

namespace {

using policy_test::Toaster;

// A property holding its own value, for exercising a policy.
template <class Policy>
class ValueProperty : public PropertyBase2<IntToType<1>, typename Policy::ValueType, Policy>
{
public:
    using T = typename Policy::ValueType;
    explicit ValueProperty(Policy policy = Policy(), T initial = T())
        : PropertyBase2<IntToType<1>, T, Policy>(std::move(policy),
                                                 describeProperty("p", "Property")),
          value_(initial)
    {}
    T typedValue() const override { return value_; }
    // Stores without any limiting or signal, so what a test sees of those comes from the policy
    // and the base class.
    void setTypedValue(const T& v) override { value_ = v; }

private:
    T value_;
};

// The initial value goes in as it is, without passing the policy; left out, it is 0, false, the
// first enumerator or an empty text.
template <class Policy>
RCPtr<ValueProperty<Policy>> make(Policy policy = Policy(), typename Policy::ValueType initial = {})
{
    return RCPtr<ValueProperty<Policy>>(new ValueProperty<Policy>(std::move(policy), initial));
}

// --- Text forms -----------------------------------------------------------

RealPropertyPolicy real(int decimals, int fixedDigits = -1)
{
    RealPropertyPolicy p;
    p.decimals = decimals;
    p.fixedDigits = fixedDigits;
    return p;
}

struct RealTextCase
{
    RealPropertyPolicy policy;
    double value;
    const char* text;
};

class RealText : public ::testing::TestWithParam<RealTextCase>
{};

TEST_P(RealText, Formats)
{
    EXPECT_EQ(GetParam().policy.toText(GetParam().value), GetParam().text);
}

// The fixed digits are a minimum, not a limit: with two of them 1.3 gains a zero and 1.2345 keeps
// its four places. With four decimals as well, 1.23456 is first rounded to 1.2346 and then needs
// no padding.
INSTANTIATE_TEST_SUITE_P(
    Cases, RealText,
    ::testing::Values(
        // Trailing zeros and then the point go.
        RealTextCase{real(2), 1.5, "1.5"}, RealTextCase{real(2), 2.0, "2"},
        RealTextCase{real(3), -0.25, "-0.25"},
        // Halves away from zero.
        RealTextCase{real(2), 0.125, "0.13"}, RealTextCase{real(2), -0.125, "-0.13"},
        RealTextCase{real(0), 2.5, "3"},
        // Six significant digits without decimals.
        RealTextCase{real(-1), 1.0 / 3.0, "0.333333"}, RealTextCase{real(-1), 1e20, "1e+20"},
        // Fixed digits pad values with fewer decimal places, including ones
        // whose fraction is stored a little below its decimal value.
        RealTextCase{real(-1, 2), 1.3, "1.30"}, RealTextCase{real(-1, 2), 2.3, "2.30"},
        RealTextCase{real(-1, 2), 7.0, "7.00"}, RealTextCase{real(-1, 2), 1.2345, "1.2345"},
        RealTextCase{real(4, 2), 1.23456, "1.2346"}));

TEST(RealPolicy, EmptyTextIsNaNWhenAsked)
{
    RealPropertyPolicy policy;
    policy.emptyIsNaN = true;
    EXPECT_EQ(policy.toText(std::numeric_limits<double>::quiet_NaN()), "");
    // Starts as an ordinary number, so that the NaN can come only from the conversion.
    double v = 1;
    EXPECT_TRUE(policy.fromText("", v));
    EXPECT_TRUE(std::isnan(v));
    // Writing NaN twice is one change.
    auto p = make(policy, 1.0);
    int changes = 0;
    p->changedSignal.connect([&](double) { ++changes; });
    p->setValueText("");
    p->setValueText("");
    // NaN is unequal to itself, so a plain comparison of old and new value would announce the
    // second write too. Two NaNs have to be taken as the same value here.
    EXPECT_EQ(changes, 1);
}

struct RoundCase
{
    int decimals;
    double in;
    double out;
};

class RealRounding : public ::testing::TestWithParam<RoundCase>
{};

TEST_P(RealRounding, HalvesAwayFromZeroOnTextAndVariant)
{
    const RoundCase& c = GetParam();
    auto p = make(real(c.decimals));
    p->setValueText(toString(c.in));
    EXPECT_DOUBLE_EQ(p->typedValue(), c.out);
    // Puts the value back to 0, so the second check cannot pass on what the text write left
    // behind.
    p->setValue(Variant(0.0));
    p->setValue(Variant(c.in));
    EXPECT_DOUBLE_EQ(p->typedValue(), c.out);
}

// In the last row scaling by 100 for two decimals would overflow to infinity, so the value is kept
// unrounded.
INSTANTIATE_TEST_SUITE_P(Cases, RealRounding,
                         ::testing::Values(RoundCase{2, 0.456, 0.46}, RoundCase{2, -0.455, -0.46},
                                           RoundCase{2, 2.346, 2.35}, RoundCase{0, 2.5, 3},
                                           RoundCase{0, -2.5, -3}, RoundCase{1, 0.25, 0.3},
                                           RoundCase{1, -0.25, -0.3}, RoundCase{-1, 2.346, 2.346},
                                           // Too large to scale: kept, not infinite.
                                           RoundCase{2, 1.7e308, 1.7e308}));

TEST(RealPolicy, TextThatDoesNotConvertChangesNothing)
{
    // Without emptyIsNaN an empty or blank text is no number, just like a word, and the old 4.5
    // stays.
    for (const char* text : {"four", "", "  "}) {
        auto p = make(real(2), 4.5);
        p->setValueText(text);
        EXPECT_EQ(p->typedValue(), 4.5) << '"' << text << '"';
    }
}

// Texts and Variants pass a range unheld (only the knob holds what it sets),
// rounded all the same.
TEST(RealPolicy, RangeDoesNotHoldValuesRead)
{
    struct Case
    {
        double lowest, highest;
        const char* text;
        double out;
    };
    // "0.456" is rounded to 0.46, but "5" stays above the highest 1.0 and "-1" below the lowest
    // 0.1. Equal limits of 0 and 0 give no range at all.
    const Case cases[] = {
        {0.1, 1.0, "5", 5},   {0.1, 1.0, "-1", -1}, {0.1, 1.0, "0.456", 0.46},
        {0, 0, "-7", -7},     {0, 200, "1e9", 1e9},
    };
    for (const Case& c : cases) {
        RealPropertyPolicy policy;
        policy.decimals = 2;
        // Takes the lowest and highest value, whereas the minimum and span members take a start
        // and a width.
        policy.setLimits(c.lowest, c.highest);
        auto p = make(policy, 0.5);
        p->setValueText(c.text);
        EXPECT_DOUBLE_EQ(p->typedValue(), c.out) << c.text << " in " << c.lowest << ".."
                                                 << c.highest;
        // Back to the starting value, so that the Variant path is checked by itself.
        p->setValue(Variant(0.5));
        p->setValue(Variant(String(c.text).toDouble()));
        EXPECT_DOUBLE_EQ(p->typedValue(), c.out) << "variant " << c.text;
    }
}

TEST(RealPolicy, NaNIsNeverTheDefault)
{
    RealPropertyPolicy policy;
    policy.emptyIsNaN = true;
    policy.setDefault(std::numeric_limits<double>::quiet_NaN());
    // Value and default are both NaN and still do not match, so such a property keeps counting as
    // changed.
    EXPECT_FALSE(make(policy, std::numeric_limits<double>::quiet_NaN())->isDefault());
    policy.setDefault(0.75);
    EXPECT_TRUE(make(policy, 0.75)->isDefault());
}

// With a range the editor is a knob over it, turned through the property's
// target; without one it is the number edit.
TEST(PolicyEditors, RealKnobOverTheRange)
{
    FakeEditorFactory factory;
    RealPropertyPolicy policy;
    policy.setLimits(0, 16);
    auto p = make(policy, 2.0);
    auto* knob = factory.control<FakeKnob>(p->createEditor(nullptr, nullptr));
    ASSERT_NE(knob, nullptr);
    EXPECT_DOUBLE_EQ(knob->lowest, 0.0);
    EXPECT_DOUBLE_EQ(knob->span, 16.0);
    EXPECT_EQ(knob->shown, String("2"));
    ASSERT_TRUE(knob->target);
    // A knob without the target reports plain values, held as well.
    knob->changed(20.0);
    EXPECT_DOUBLE_EQ(p->typedValue(), 16.0);
    // A write from elsewhere is passed on to the open knob.
    p->writeValue(3.0);
    EXPECT_EQ(knob->shown, String("3"));
    p->destroyEditor(nullptr, knob->window());

    auto plain = make(RealPropertyPolicy(), 2.0);
    EXPECT_NE(factory.control<FakeNumberEdit>(plain->createEditor(nullptr, nullptr)), nullptr);
}

// The opacity's knob: 0.1 to 1.0 in steps of 0.01.
TEST(RealPropertyEditorTargetTest, StepsRoundsAndHoldsToTheRange)
{
    FakeEditorFactory factory;
    RealPropertyPolicy policy;
    policy.minimum = 0.1;
    // The range is start and width, so 0.1 and 0.9 end at 1.0. With two decimals one step is 0.01,
    // which makes 90 steps over the span.
    policy.span = 0.9;
    policy.decimals = 2;
    auto p = make(policy, 0.75);
    auto* knob = factory.control<FakeKnob>(p->createEditor(nullptr, nullptr));
    ASSERT_NE(knob, nullptr);
    ui::KnobTarget& target = *knob->target;
    using RealBase = PropertyBase2<IntToType<1>, double, RealPropertyPolicy>;
    // The step count is asked of the concrete target class, so the cast also proves which target
    // the policy installed.
    auto* real = dynamic_cast<RealPropertyEditorTarget<RealBase>*>(knob->target.get());
    ASSERT_NE(real, nullptr);
    EXPECT_DOUBLE_EQ(real->stepsPerRange(), 90.0);

    // (0.75 - 0.1) / 0.9, about 0.722. One step adds 1/90 of the turn, which is 0.01 of the value.
    EXPECT_NEAR(target.position(), 0.65 / 0.9, 1e-12);
    target.step(1);
    EXPECT_DOUBLE_EQ(p->typedValue(), 0.76);
    target.step(-2);
    EXPECT_DOUBLE_EQ(p->typedValue(), 0.74);
    EXPECT_EQ(target.text(), "0.74");

    struct Case
    {
        const char* what;
        double value;
        double stored;
    };
    const Case values[] = {
        {"above the range", 1.234, 1.0},
        {"below the range", 0.0, 0.1},
        {"rounded", 0.456, 0.46},
    };
    for (const Case& c : values) {
        target.setValue(c.value);
        EXPECT_DOUBLE_EQ(p->typedValue(), c.stored) << c.what;
    }
    // Halfway is 0.1 + 0.5 * 0.9 = 0.55.
    target.setPosition(0.5);
    EXPECT_DOUBLE_EQ(p->typedValue(), 0.55);
    EXPECT_DOUBLE_EQ(target.position(), 0.5) << "the position set is kept";
    target.setPosition(1.7);
    EXPECT_DOUBLE_EQ(p->typedValue(), 1.0);
    // The value is already at the top, so further steps up leave it there instead of running past
    // the end.
    target.step(50);
    EXPECT_DOUBLE_EQ(p->typedValue(), 1.0);
    // Text typed at the knob is rounded to the two decimals as well.
    target.setText("0.333");
    EXPECT_DOUBLE_EQ(p->typedValue(), 0.33);

    // Once the property is gone the target writes nothing and reads 0.
    RCPtr<ui::KnobTarget> kept = knob->target;
    p->expire();
    kept->setValue(0.5);
    kept->step(1);
    EXPECT_EQ(kept->value(), 0.0);
    EXPECT_EQ(kept->text(), "");
}

TEST(RealPropertyEditorTargetTest, StepsPerRangeOfOtherSpans)
{
    // Spans of 10 and more are stepped in whole units, 16 giving 16 steps. Smaller ones get finer
    // steps: 0.9 is divided into hundredths and 0.05 into thousandths.
    const std::pair<double, double> cases[] = {{0.9, 90}, {16, 16}, {10, 10}, {0.05, 50},
                                               {200, 200}};
    for (const auto& [span, steps] : cases) {
        RealPropertyPolicy policy;
        policy.span = span;
        auto p = make(policy, 0.0);
        RealPropertyEditorTarget<PropertyBase2<IntToType<1>, double, RealPropertyPolicy>> target(
            *p, policy);
        EXPECT_DOUBLE_EQ(target.stepsPerRange(), steps) << span;
    }
}

struct IntTextCase
{
    int radix;
    unsigned value;
    const char* text;
};

class UnsignedText : public ::testing::TestWithParam<IntTextCase>
{};

// The text is read back by the same policy, because it need not name its base: "10" means 8 only
// when read with radix 8.
TEST_P(UnsignedText, FormatsAndReadsBack)
{
    UnsignedIntPolicy policy;
    policy.radix = GetParam().radix;
    EXPECT_EQ(policy.toText(GetParam().value), GetParam().text);
    unsigned back = 0;
    ASSERT_TRUE(policy.fromText(GetParam().text, back));
    EXPECT_EQ(back, GetParam().value);
}

// Hexadecimal is filled up to 8 digits and binary to 32, each with a prefix, while octal has
// neither prefix nor padding. Radix -1 writes decimal. 4000000000 lies above the largest int and
// must not turn negative.
INSTANTIATE_TEST_SUITE_P(Cases, UnsignedText,
                         ::testing::Values(IntTextCase{16, 255, "0x000000FF"},
                                           IntTextCase{2, 255, "0b00000000000000000000000011111111"},
                                           IntTextCase{10, 255, "255"},
                                           IntTextCase{16, 0xDEADBEEF, "0xDEADBEEF"},
                                           IntTextCase{2, 5, "0b00000000000000000000000000000101"},
                                           IntTextCase{8, 8, "10"},
                                           IntTextCase{10, 4000000000u, "4000000000"},
                                           IntTextCase{-1, 31, "31"}));

// The padding follows the width of the type: 4 hexadecimal or 16 binary digits here, against 8 and
// 32 for the 32-bit policies.
TEST(IntegerPolicyTest, SixteenBitUnsignedShowsItsOwnWidth)
{
    struct Case
    {
        int radix;
        std::uint16_t value;
        const char* text;
    };
    const Case cases[] = {
        {2, 5, "0b0000000000000101"}, {16, 5, "0x0005"},    {16, 10, "0x000A"},
        {16, 0xFFFF, "0xFFFF"},       {10, 65535, "65535"}, {8, 8, "10"},
    };
    for (const Case& c : cases) {
        UInt16Policy policy;
        policy.radix = c.radix;
        EXPECT_EQ(policy.toText(c.value), c.text);
        std::uint16_t back = 0;
        ASSERT_TRUE(policy.fromText(c.text, back)) << c.text;
        EXPECT_EQ(back, c.value);
    }
}

TEST(IntegerPolicyTest, SignedValuesAndRanges)
{
    SignedIntPolicy hex;
    hex.radix = 16;
    // In base 16 a negative number is written as its 32-bit pattern, and reading 0xFFFFFFFE gives
    // -2 again instead of failing as too large.
    EXPECT_EQ(hex.toText(-1), "0xFFFFFFFF");
    int v = 0;
    ASSERT_TRUE(hex.fromText("0xFFFFFFFE", v));
    EXPECT_EQ(v, -2);

    SignedIntPolicy automatic;
    // Radix -1 lets the text decide: the $ marks hexadecimal, so $1F is 16 + 15 = 31, and a plain
    // -7 is read as decimal.
    automatic.radix = -1;
    ASSERT_TRUE(automatic.fromText("$1F", v));
    EXPECT_EQ(v, 31);
    ASSERT_TRUE(automatic.fromText("-7", v));
    EXPECT_EQ(v, -7);

    UInt16Policy small;
    std::uint16_t s = 0;
    // 70000 is above 65535. Both text and Variant are refused rather than wrapped to 4464.
    EXPECT_FALSE(small.fromText("70000", s));
    EXPECT_FALSE(small.fromVariant(Variant(70000), s));
    EXPECT_TRUE(small.fromVariant(Variant(65535), s));
    EXPECT_EQ(s, 65535);

    UnsignedIntPolicy plain;
    unsigned u = 3;
    EXPECT_FALSE(plain.fromText("abc", u));
    // A failed conversion leaves the caller's variable as it was.
    EXPECT_EQ(u, 3u);
    EXPECT_EQ(plain.toVariant(7u).kind(), Variant::Kind::UInt32);
    EXPECT_EQ(SignedIntPolicy::toVariant(7).kind(), Variant::Kind::Int32);
}

// Here texts and Variants are held to the bounds, unlike with the real-number policy: 5 becomes 10
// and 99 becomes 20.
TEST(BoundedIntPolicyTest, ValuesAreLimitedToTheBounds)
{
    BoundedIntPolicy policy;
    policy.minimum = 10;
    policy.maximum = 20;
    auto p = make(policy, std::uint16_t(15));
    p->setValueText("5");
    EXPECT_EQ(p->typedValue(), 10);
    p->setValue(Variant(99));
    EXPECT_EQ(p->typedValue(), 20);
}

// --- Booleans -----------------------------------------------------------------

TEST(BooleanPolicies, TextsAndVariants)
{
    auto yesNo = make(YesNoPolicy(), true);
    yesNo->setValueText("No");
    EXPECT_FALSE(yesNo->typedValue());
    EXPECT_EQ(yesNo->valueText(), "No");
    // A text Variant is parsed, not converted.
    yesNo->setValue(Variant(String("1")));
    EXPECT_TRUE(yesNo->typedValue());
    EXPECT_EQ(yesNo->valueText(), "Yes");
    // A word the conversion does not know is false.
    yesNo->setValueText("maybe");
    EXPECT_FALSE(yesNo->typedValue());

    auto flag = make(BoolPropertyPolicy(), false);
    flag->setValueText("yes");
    EXPECT_EQ(flag->valueText(), "1");
    flag->setValue(Variant(0));
    EXPECT_EQ(flag->valueText(), "0");
    EXPECT_EQ(flag->value(), Variant(false));
    // Sets the flag first, so that the fall to false by the unknown word can be seen.
    flag->setValueText("1");
    flag->setValueText("perhaps");
    EXPECT_EQ(flag->valueText(), "0");
    // A check box has no default.
    EXPECT_FALSE(flag->isDefault());
    BoolPropertyPolicy always;
    // Overrides the comparison with a default, so the value is saved whatever it is.
    always.saveMode = SaveAlways;
    EXPECT_TRUE(make(always, false)->shouldSave());
}

// --- Enumerations and choices --------------------------------------------------

TEST(EnumPolicyTest, NamesIgnoreCaseAndUnknownNamesGiveTheDefault)
{
    auto p = make(EnumPolicy<Toaster>(), Toaster::LinkLocalOnly);
    EXPECT_EQ(p->valueText(), "Link Local Only");
    p->setValueText("all ip addresses");
    EXPECT_EQ(p->typedValue(), Toaster::AllAddresses);
    p->setValueText("LINK LOCAL ONLY");
    EXPECT_EQ(p->typedValue(), Toaster::LinkLocalOnly);
    // The value is LinkLocalOnly at this point, so the move to the registry's default AllAddresses
    // is visible.
    p->setValueText("Broadcast");
    EXPECT_EQ(p->typedValue(), Toaster::AllAddresses);
    // Other Variants convert to the integer; the Variant is the text.
    p->setValue(Variant(0));
    EXPECT_EQ(p->typedValue(), Toaster::LinkLocalOnly);
    EXPECT_EQ(p->value(), Variant(String("Link Local Only")));
    p->setValue(Variant(String("All IP Addresses")));
    EXPECT_EQ(p->typedValue(), Toaster::AllAddresses);
    // The number is taken over although no name belongs to it. Text and Variant are then both
    // empty, so such a value cannot be restored from them.
    p->setValue(Variant(7));
    EXPECT_EQ(p->valueText(), "");
    EXPECT_EQ(p->value(), Variant(String()));

    const auto& entries = EnumRegistry<Toaster>::instance().entries();
    // Entries keep the order of registration and leave out enumerators that were not added.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].first, "Link Local Only");
}

TEST(EnumPolicyTest, DefaultIsThePolicysOwn)
{
    EnumPolicy<Toaster> policy;
    EXPECT_FALSE(make(policy, Toaster::LinkLocalOnly)->isDefault()) << "no default set";
    // From here on isDefault() compares with this value. The registry's default, AllAddresses,
    // plays no part and counts as changed.
    policy.setDefault(Toaster::LinkLocalOnly);
    EXPECT_TRUE(make(policy, Toaster::LinkLocalOnly)->isDefault());
    EXPECT_FALSE(make(policy, Toaster::AllAddresses)->isDefault());
    EXPECT_TRUE(make(policy, Toaster::AllAddresses)->shouldSave());
}

TEST(EnumPolicyTest, SortModesAreRegistered)
{
    EXPECT_EQ(EnumPolicy<ModelSortMode>::toText(ModelSortMode::Descending), "Descending");
    // Starts at the other value, so that a conversion that did nothing would be noticed.
    ModelSortMode mode = ModelSortMode::Descending;
    EnumPolicy<ModelSortMode>::fromText("ascending", mode);
    EXPECT_EQ(mode, ModelSortMode::Ascending);
}

TEST(ChoicePolicies, ExactTextsWithFallbacks)
{
    ChoicePolicy<double> choice;
    choice.choices = {{"Low", 0.5}, {"High", 2.0}};
    choice.fallback = 1.0;
    auto c = make(choice, 2.0);
    EXPECT_EQ(c->valueText(), "High");
    // Choices are compared with case, unlike enumeration names, so "low" is unknown and gives the
    // fallback 1.0.
    c->setValueText("low");
    EXPECT_EQ(c->typedValue(), 1.0);
    c->setValueText("Low");
    EXPECT_EQ(c->typedValue(), 0.5);
    // 3.0 belongs to no choice and therefore has no text to show.
    c->setValue(Variant(3.0));
    EXPECT_EQ(c->valueText(), "");

    StringMapPolicy<int> map;
    map.entries = {{1, "One"}, {2, "Two"}};
    auto m = make(map, 2);
    EXPECT_EQ(m->value(), Variant(String("Two")));
    m->setValue(Variant(String("One")));
    EXPECT_EQ(m->typedValue(), 1);
    // This policy has no fallback member set here; a text outside the map gives 0, which is no key
    // of the map either.
    m->setValueText("Three");
    EXPECT_EQ(m->typedValue(), 0);
}

TEST(PolicyDefaults, ExplicitDefaultAndUnsetValues)
{
    using Policy = PropertyPolicyWithDefault<String, StringPropertyPolicy>;
    auto p = make(Policy("abc"), String("abc"));
    EXPECT_TRUE(p->isDefault());
    EXPECT_FALSE(p->shouldSave());
    // One character off the default is enough to make the value worth saving.
    p->setValueText("abd");
    EXPECT_FALSE(p->isDefault());
    EXPECT_TRUE(p->shouldSave());

    // Without a default no value is the default.
    auto plain = make(StringPropertyPolicy(), String());
    EXPECT_FALSE(plain->isDefault());
}

// --- Editors -----------------------------------------------------------------------

// The yes/no combo starts at the value and writes choices; it neither
// follows later changes nor marks objects that differ.
TEST(PolicyEditors, YesNoComboWritesChoices)
{
    FakeEditorFactory factory;
    auto p = make(YesNoPolicy(), true);
    auto* combo = factory.control<FakeComboBox>(p->createEditor(nullptr, nullptr));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->texts, (std::vector<String>{"No", "Yes"}));
    EXPECT_EQ(combo->current, 1);
    // Set by hand as a user's choice would, and the later write of true does not move it back to
    // 1.
    combo->current = 0;
    combo->selected(0);
    EXPECT_FALSE(p->typedValue());
    p->writeValue(true);
    EXPECT_EQ(combo->current, 0) << "left as the user set it";
    p->destroyEditor(nullptr, combo->window());

    auto a = make(YesNoPolicy(), true);
    auto b = make(YesNoPolicy(), false);
    Property* both[] = {a.get(), b.get()};
    RefCountedGuardedPtr<Property> multi = a->makeMulti(both, 2);
    ASSERT_TRUE(multi);
    auto* shared = factory.control<FakeComboBox>(multi->createEditor(nullptr, nullptr));
    ASSERT_NE(shared, nullptr);
    EXPECT_FALSE(shared->multiple);
    // Shows the value of the first property, true, with no sign that the second one differs.
    EXPECT_EQ(shared->current, 1);
    // One choice is written to both properties.
    shared->selected(0);
    EXPECT_FALSE(a->typedValue());
    EXPECT_FALSE(b->typedValue());
}

namespace {

// A yes/no property whose value lives outside it, so that a write after the
// property's death would still show.
class OutsideYesNoProperty : public PropertyBase2<IntToType<1>, bool, YesNoPolicy>
{
public:
    // Keeps a reference, so the variable has to outlive the property.
    explicit OutsideYesNoProperty(bool& value)
        : PropertyBase2(YesNoPolicy(), describeProperty("p", "Property")), value_(value)
    {}
    bool typedValue() const override { return value_; }
    void setTypedValue(const bool& v) override { value_ = v; }

private:
    bool& value_;
};

} // namespace

TEST(PolicyEditors, EditorOutlivingThePropertyWritesNothing)
{
    FakeEditorFactory factory;
    bool stored = true;
    RCPtr<OutsideYesNoProperty> p(new OutsideYesNoProperty(stored));
    auto* combo = factory.control<FakeComboBox>(p->createEditor(nullptr, nullptr));
    ASSERT_NE(combo, nullptr);
    combo->selected(0);
    ASSERT_FALSE(stored); // while the property lives, a choice is written

    // Sets the variable to true again; a late write by the next choice, No, would turn it to false
    // and be seen.
    combo->selected(1);
    // Drops the test's reference. The open editor must not keep the property alive or call into it
    // afterwards.
    p.reset();
    combo->selected(0);
    EXPECT_TRUE(stored);
}

TEST(PolicyEditors, EnumComboIsOrderedByName)
{
    FakeEditorFactory factory;
    auto p = make(EnumPolicy<Toaster>(), Toaster::LinkLocalOnly);
    auto* combo = factory.control<FakeComboBox>(p->createEditor(nullptr, nullptr));
    ASSERT_NE(combo, nullptr);
    // Neither registration order nor the numbers count: LinkLocalOnly has value 0 but stands at
    // index 1. A choice therefore has to be mapped back through the sorted list and not cast from
    // its index.
    EXPECT_EQ(combo->texts, (std::vector<String>{"All IP Addresses", "Link Local Only"}));
    EXPECT_EQ(combo->current, 1);
    combo->selected(0);
    EXPECT_EQ(p->typedValue(), Toaster::AllAddresses);
    EXPECT_EQ(combo->current, 0);
}

TEST(PolicyEditors, MultiPropertiesThatDifferShowNoValue)
{
    FakeEditorFactory factory;
    auto a = make(BoolPropertyPolicy(), true);
    auto b = make(BoolPropertyPolicy(), false);
    Property* both[] = {a.get(), b.get()};
    RefCountedGuardedPtr<Property> multi = a->makeMulti(both, 2);
    ASSERT_TRUE(multi);
    auto* box = factory.control<FakeCheckBox>(multi->createEditor(nullptr, nullptr));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->label, "Property");
    // The two flags differ, so the box shows neither state. A click writes true to both, after
    // which they agree and the box becomes checked.
    EXPECT_EQ(box->current, ui::CheckBoxEditor::Undetermined);
    box->clicked(true);
    EXPECT_TRUE(b->typedValue());
    EXPECT_EQ(box->current, ui::CheckBoxEditor::Checked);

    auto x = make(EnumPolicy<Toaster>(), Toaster::LinkLocalOnly);
    auto y = make(EnumPolicy<Toaster>(), Toaster::AllAddresses);
    Property* pair[] = {x.get(), y.get()};
    RefCountedGuardedPtr<Property> choices = x->makeMulti(pair, 2);
    auto* combo = factory.control<FakeComboBox>(choices->createEditor(nullptr, nullptr));
    // No entry is selected, and the combo is told separately that it stands for differing values.
    EXPECT_EQ(combo->current, -1);
    EXPECT_TRUE(combo->multiple);

    auto r = make(real(1), 1.0);
    auto s = make(real(1), 2.0);
    Property* reals[] = {r.get(), s.get()};
    RefCountedGuardedPtr<Property> numbers = r->makeMulti(reals, 2);
    auto* edit = factory.control<FakeNumberEdit>(numbers->createEditor(nullptr, nullptr));
    EXPECT_EQ(edit->shown, "{Multiple}");
    // The placeholder is replaced by a real number, rounded for each property by its own policy:
    // 2.25 with one decimal is 2.3.
    edit->committed("2.25");
    EXPECT_EQ(r->typedValue(), 2.3);
    EXPECT_EQ(edit->shown, "2.3");
}

// A property whose value may be looked at but not changed.
template <class Policy>
class ReadOnlyValueProperty : public ValueProperty<Policy>
{
public:
    using ValueProperty<Policy>::ValueProperty;
    bool isReadOnly() const override { return true; }
};

TEST(PolicyEditors, IntegerEditsTakeTheRadixAndTheTypesRange)
{
    FakeEditorFactory factory;
    struct Case
    {
        const char* what;
        Property* property;
        bool isSigned;
        int radix;
        bool hexOption;
        // 64 bits wide so that one type holds both the unsigned upper end 0xFFFFFFFF and the
        // negative lower end of int.
        std::int64_t minimum;
        std::int64_t maximum;
    };
    UInt16Policy hex16;
    hex16.radix = 16;
    UnsignedIntPolicy withOption;
    // For unsigned numbers this adds a hexadecimal option to the integer edit and leaves the radix
    // at 10; for signed ones it brings up a knob instead.
    withOption.alternativeEditor = true;
    SignedIntPolicy binary;
    binary.radix = 2;
    auto small = make(hex16, std::uint16_t(10));
    auto option = make(withOption, 7u);
    auto negative = make(binary, -4);
    const Case cases[] = {
        {"16-bit hex", small.get(), false, 16, false, 0, 0xFFFF},
        {"hex option", option.get(), false, 10, true, 0, 0xFFFFFFFF},
        {"signed", negative.get(), true, 2, false, INT32_MIN, INT32_MAX},
    };
    for (const Case& c : cases) {
        auto* edit = factory.control<FakeIntegerEdit>(c.property->createEditor(nullptr, nullptr));
        ASSERT_NE(edit, nullptr) << c.what;
        EXPECT_EQ(edit->options.isSigned, c.isSigned) << c.what;
        EXPECT_EQ(edit->options.radix, c.radix) << c.what;
        EXPECT_EQ(edit->options.hexOption, c.hexOption) << c.what;
        EXPECT_EQ(edit->options.minimum, c.minimum) << c.what;
        EXPECT_EQ(edit->options.maximum, c.maximum) << c.what;
        EXPECT_TRUE(edit->editable) << c.what;
    }
}

TEST(PolicyEditors, IntegerEditWritesValuesInRangeAndFollowsTheProperty)
{
    FakeEditorFactory factory;
    UInt16Policy policy;
    policy.radix = 16;
    auto p = make(policy, std::uint16_t(10));
    auto* edit = factory.control<FakeIntegerEdit>(p->createEditor(nullptr, nullptr));
    ASSERT_NE(edit, nullptr);
    // The edit gets the number, not the property's "0x000A" text.
    EXPECT_EQ(edit->shown, "10");
    edit->changed(0x1234);
    EXPECT_EQ(p->typedValue(), 0x1234);
    EXPECT_EQ(p->valueText(), "0x1234");
    // Out of the 16-bit range: not wrapped into it.
    edit->changed(0x12345);
    EXPECT_EQ(p->typedValue(), 0x1234);
    edit->changed(-1);
    EXPECT_EQ(p->typedValue(), 0x1234);
    p->setValueText("0x00FF");
    EXPECT_EQ(edit->shown, "255");

    auto a = make(UnsignedIntPolicy(), 1u);
    auto b = make(UnsignedIntPolicy(), 2u);
    Property* both[] = {a.get(), b.get()};
    RefCountedGuardedPtr<Property> multi = a->makeMulti(both, 2);
    auto* shared = factory.control<FakeIntegerEdit>(multi->createEditor(nullptr, nullptr));
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->shown, "{Multiple}");
    // Both values become 9, so the placeholder gives way to the number.
    shared->changed(9);
    EXPECT_EQ(a->typedValue(), 9u);
    EXPECT_EQ(b->typedValue(), 9u);
    EXPECT_EQ(shared->shown, "9");

    // A read-only property still gets an editor that shows its value, but one that cannot be
    // edited.
    RCPtr<ReadOnlyValueProperty<UnsignedIntPolicy>> fixed(
        new ReadOnlyValueProperty<UnsignedIntPolicy>(UnsignedIntPolicy(), 3u));
    auto* greyed = factory.control<FakeIntegerEdit>(fixed->createEditor(nullptr, nullptr));
    ASSERT_NE(greyed, nullptr);
    EXPECT_FALSE(greyed->editable);
    EXPECT_EQ(greyed->shown, "3");
}

TEST(PolicyEditors, NumberKnobAndSpinEditors)
{
    FakeEditorFactory factory;
    SignedIntPolicy knobPolicy;
    knobPolicy.alternativeEditor = true;
    auto k = make(knobPolicy, 5);
    auto* knob = factory.control<FakeKnob>(k->createEditor(nullptr, nullptr));
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(knob->shown, "5");
    // The knob reports reals: 7.6 is rounded to 8, and -3 passes since no range is set.
    knob->changed(7.6);
    EXPECT_EQ(k->typedValue(), 8);
    knob->changed(-3.0);
    EXPECT_EQ(k->typedValue(), -3);
    // Beyond the range of int, so it is ignored instead of being converted.
    knob->changed(1e12);
    EXPECT_EQ(k->typedValue(), -3);

    BoundedIntPolicy bounds;
    bounds.minimum = 1;
    bounds.maximum = 9;
    auto b = make(bounds, std::uint16_t(3));
    auto* spin = factory.control<FakeSpinBox>(b->createEditor(nullptr, nullptr));
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->minimum, 1);
    EXPECT_EQ(spin->maximum, 9);
    // The policy holds the value to 9 even when the control reports more than its maximum.
    spin->changed(12);
    EXPECT_EQ(b->typedValue(), 9);

    auto readOnly = make(ReadOnlyStringPolicy(), String("fixed"));
    // This policy offers no editor, so a caller has to be ready for null.
    EXPECT_EQ(readOnly->createEditor(nullptr, nullptr), nullptr);

    DirPolicy dir;
    dir.title = "Pick";
    auto d = make(dir, String("/tmp"));
    auto* browse =
        factory.control<korr::testing::FakeBrowseEdit>(d->createEditor(nullptr, nullptr));
    ASSERT_NE(browse, nullptr);
    EXPECT_TRUE(browse->options.folder);
    EXPECT_EQ(browse->options.title, "Pick");
    EXPECT_EQ(browse->shown, "/tmp");
    browse->committed("/var");
    EXPECT_EQ(d->typedValue(), "/var");
}

// The grid browses for a folder; a host of its own gets the plain edit. The
// folder edit does not mark objects that differ; the text edit does.
TEST(PolicyEditors, FolderAndTextEdits)
{
    FakeEditorFactory factory;
    DirPolicy dir;
    dir.title = "Pick";
    dir.defaultPath = "/home";
    auto a = make(dir, String("/tmp"));
    auto b = make(dir, String("/var"));
    auto* browse = factory.control<korr::testing::FakeBrowseEdit>(a->createEditor(nullptr, nullptr));
    ASSERT_NE(browse, nullptr);
    EXPECT_EQ(browse->options.defaultPath, "/home");
    EXPECT_EQ(browse->style, ui::kEditorStyleThemed);

    struct Case
    {
        const char* what;
        bool inGridCell;
        int style;
    };
    const Case requests[] = {{"in place", true, ui::kEditorStyleInCell},
                             {"in a form", false, ui::kEditorStyleThemed}};
    for (const Case& c : requests) {
        // The request form of createEditor() leads to a plain text edit in both cases; whether it
        // sits in a grid cell changes just its style.
        EditorRequest request;
        request.inGridCell = c.inGridCell;
        auto* plain = factory.control<korr::testing::FakeTextEdit>(a->createEditor(request));
        ASSERT_NE(plain, nullptr) << c.what;
        EXPECT_EQ(plain->shown, "/tmp") << c.what;
        EXPECT_EQ(plain->style, c.style) << c.what;
        plain->committed("/opt");
        EXPECT_EQ(a->typedValue(), "/opt") << c.what;
        // Restores the value, so that the next round starts from the same text.
        a->writeValue("/tmp");
    }

    Property* folders[] = {a.get(), b.get()};
    RefCountedGuardedPtr<Property> both = a->makeMulti(folders, 2);
    auto* shared =
        factory.control<korr::testing::FakeBrowseEdit>(both->createEditor(nullptr, nullptr));
    ASSERT_NE(shared, nullptr);
    // The first folder is shown as if both were the same.
    EXPECT_EQ(shared->shown, "/tmp");

    auto x = make(StringPropertyPolicy(), String("one"));
    auto y = make(StringPropertyPolicy(), String("two"));
    Property* texts[] = {x.get(), y.get()};
    RefCountedGuardedPtr<Property> pair = x->makeMulti(texts, 2);
    auto* text = factory.control<korr::testing::FakeTextEdit>(pair->createEditor(nullptr, nullptr));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->shown, "{Multiple}");
    text->committed("three");
    EXPECT_EQ(y->typedValue(), "three");
    EXPECT_EQ(text->shown, "three");

    // An edit that already shows the text is not written again.
    auto* single = factory.control<korr::testing::FakeTextEdit>(x->createEditor(nullptr, nullptr));
    const int writes = single->writes;
    // Stands for text the user has typed. The property then takes the same text, and the edit must
    // notice that it already shows it, while "five" does get through.
    single->shown = "four";
    x->writeValue("four");
    EXPECT_EQ(single->writes, writes);
    x->writeValue("five");
    EXPECT_EQ(single->shown, "five");
}

} // namespace
