// Value properties of three kinds (switch, whole number, real number): text
// and Variant forms with the policies' rounding, following a linked
// property, the default state and the save modes, their editors; and the
// accessor properties' multi-selection and expiry.
#include "core/models/properties/ValueProperty.h"

#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/models/properties/BooleanPolicies.h"
#include "core/models/properties/NumberPolicies.h"
#include "core/models/properties/Property.h"
#include "core/models/properties/PropertyModel.h"
#include "core/models/properties/testsupport/PropertyTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>

namespace value_property_test {

using namespace korr;
using korr::testing::FakeCheckBox;
using korr::testing::FakeEditorFactory;
using korr::testing::FakeNumberEdit;

using RealProperty = korr::ValueProperty<double, RealPropertyPolicy>;
using IntProperty = korr::ValueProperty<int, SignedIntPolicy>;
using SwitchProperty = korr::ValueProperty<bool, BoolPropertyPolicy>;

RealPropertyPolicy decimals(int places, bool emptyIsNaN = false)
{
    RealPropertyPolicy policy;
    policy.decimals = places;
    policy.emptyIsNaN = emptyIsNaN;
    return policy;
}

RCPtr<RealProperty> real(RealPropertyPolicy policy, double value = 0)
{
    return RCPtr<RealProperty>(new RealProperty(String("r"), String("R"), String(), policy, value));
}

TEST(ValueProperty, RealTextIsRoundedHalfAwayFromZero)
{
    struct Case
    {
        const char* text;
        double value;
    };
    auto p = real(decimals(2));
    for (const Case& c : {Case{"0.125", 0.13}, Case{"-0.125", -0.13}, Case{"2.004", 2.0}}) {
        SCOPED_TRACE(c.text);
        p->setValueText(String(c.text));
        EXPECT_DOUBLE_EQ(p->typedValue(), c.value);
    }
    // A text that does not read changes nothing and announces nothing.
    int changes = 0;
    p->changed.connect([&changes] { ++changes; });
    p->setValueText(String("fast"));
    EXPECT_DOUBLE_EQ(p->typedValue(), 2.0);
    EXPECT_EQ(changes, 0);
    p->setValue(Variant(0.125));
    EXPECT_DOUBLE_EQ(p->typedValue(), 0.13);
    EXPECT_EQ(changes, 1);
}

TEST(ValueProperty, AnEmptyTextIsNaNWhereAllowedAndShowsEmpty)
{
    FakeEditorFactory factory;
    auto p = real(decimals(1, true), 4);
    auto* edit = factory.control<FakeNumberEdit>(p->createEditor(nullptr, nullptr));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->shown, String("4"));
    p->setValueText(String());
    EXPECT_TRUE(std::isnan(p->typedValue()));
    EXPECT_EQ(edit->shown, String());
    edit->committed(String("2.26"));
    EXPECT_DOUBLE_EQ(p->typedValue(), 2.3);
    EXPECT_EQ(edit->shown, String("2.3"));
}

TEST(ValueProperty, FollowingTheLinkedPropertyUntilSet)
{
    auto global = real(decimals(0), 18);
    auto own = real(decimals(0), 12);
    int changes = 0;
    own->changed.connect([&changes] { ++changes; });
    own->inheritFrom(global.get());
    own->inheritFrom(global.get()); // the same link again: one connection
    own->setChecked(true);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(own->isChecked());
    EXPECT_TRUE(own->isDefault());
    EXPECT_DOUBLE_EQ(own->typedValue(), 18.0);
    global->writeValue(20);
    EXPECT_EQ(changes, 2) << "the linked change is announced again, once";
    EXPECT_EQ(own->valueText(), String("20"));

    // Setting the same value it shows still notifies and ends following.
    own->writeValue(20);
    EXPECT_EQ(changes, 3);
    EXPECT_FALSE(own->isChecked());
    global->writeValue(22);
    EXPECT_EQ(changes, 3);
    EXPECT_DOUBLE_EQ(own->typedValue(), 20.0);
    own->writeValue(20);
    EXPECT_EQ(changes, 4);
}

TEST(ValueProperty, DefaultsAndSaveModes)
{
    SignedIntPolicy counts;
    counts.setDefault(11);
    RCPtr<IntProperty> ticks(
        new IntProperty(String("ticks"), String("Ticks"), String(), counts, 11));
    RCPtr<SwitchProperty> gloss(new SwitchProperty(String("gloss"), String("Gloss"), String(),
                                                   BoolPropertyPolicy(), false));
    gloss->policy().saveMode = SaveAlways;
    RCPtr<IntProperty> never(
        new IntProperty(String("never"), String("Never"), String(), SignedIntPolicy(), 5));
    never->policy().saveMode = SaveNever;
    EXPECT_TRUE(ticks->isDefault());
    EXPECT_FALSE(ticks->shouldSave());
    EXPECT_TRUE(gloss->shouldSave());
    EXPECT_FALSE(never->shouldSave());
    ticks->setValueText(String("10"));
    EXPECT_FALSE(ticks->isDefault());
    EXPECT_TRUE(ticks->shouldSave());
    EXPECT_EQ(ticks->value().toInt(), 10);

    PropertyModel model;
    for (Property* p : {static_cast<Property*>(ticks.get()), static_cast<Property*>(gloss.get()),
                        static_cast<Property*>(never.get())})
        model.add(p);
    ArchiveXml out(ArchiveWrite);
    {
        ArchiveElement root(L"style", out);
        model.serialize(out);
    }
    String text;
    out.writeToString(text, false);
    const std::string xml = text.toUtf8();
    EXPECT_NE(xml.find("<ticks value=\"10\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("<gloss value=\"0\""), std::string::npos) << xml;
    EXPECT_EQ(xml.find("never"), std::string::npos) << xml;

    // Reading reads every property, whatever its mode.
    ticks->writeValue(3);
    never->writeValue(1);
    ArchiveXml in(ArchiveRead);
    in.readFromString(
        String("<style><ticks value=\"9\"/><gloss value=\"1\"/><never value=\"7\"/></style>"));
    ArchiveElement root(L"style", in);
    model.serialize(in);
    EXPECT_EQ(ticks->typedValue(), 9);
    EXPECT_TRUE(gloss->typedValue());
    EXPECT_EQ(never->typedValue(), 7);
}

TEST(ValueProperty, SwitchesReadTextVariantsAsTruthValues)
{
    FakeEditorFactory factory;
    RCPtr<SwitchProperty> p(new SwitchProperty(String("center_x_view"), String("Centre"), String(),
                                               BoolPropertyPolicy(), false));
    auto* box = factory.control<FakeCheckBox>(p->createEditor(nullptr, nullptr));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->current, ui::CheckBoxEditor::Unchecked);
    p->setValue(Variant(String("1")));
    EXPECT_TRUE(p->typedValue());
    EXPECT_EQ(box->current, ui::CheckBoxEditor::Checked);
    p->setValue(Variant(0));
    EXPECT_FALSE(p->typedValue());
    box->clicked(true);
    EXPECT_TRUE(p->typedValue());
}

// ---- accessor properties over an owner ----

struct Gauge
{
    double minimum = 0;
    RCPtr<Property> property()
    {
        return makeProperty(
                   decimals(2), describeProperty(String("minimum"), String("Minimum")),
                   [this] { return minimum; }, [this](double v) { minimum = v; })
            .get();
    }
};

TEST(AccessorProperty, AMultiSelectionShowsNoneUnlessEqualAndSetsAll)
{
    Gauge a, b;
    a.minimum = 0;
    b.minimum = 1000;
    RCPtr<Property> pa = a.property(), pb = b.property();
    Property* members[] = {pa.get(), pb.get()};
    RefCountedGuardedPtr<Property> multi = pa->makeMulti(members, 2);
    ASSERT_TRUE(multi.get());
    EXPECT_FALSE(multi->isUniform());
    multi->setValueText(String("500"));
    EXPECT_DOUBLE_EQ(a.minimum, 500.0);
    EXPECT_DOUBLE_EQ(b.minimum, 500.0);
    EXPECT_TRUE(multi->isUniform());
    EXPECT_TRUE(pa->equals(*pb));
}

TEST(AccessorProperty, AGoneOwnerThrowsAndIsReadOnly)
{
    Gauge a;
    RCPtr<Property> p = a.property();
    EXPECT_FALSE(p->isReadOnly());
    p->expire();
    EXPECT_TRUE(p->isReadOnly());
    EXPECT_THROW(p->valueText(), ObjectExpiredException);
    p->setValueText(String("3"));
    EXPECT_DOUBLE_EQ(a.minimum, 0.0);
}

} // namespace value_property_test
