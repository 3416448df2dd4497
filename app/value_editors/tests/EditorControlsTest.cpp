// The toolkit's editor controls of properties: real properties open the
// toolkit's windows through the installed factory, what the user does there
// is written to the property, values set by code are shown without being
// written back, and a destroyed editor takes its control with it.
#include "app/value_editors/EditorControls.h"

#include "core/models/properties/BooleanPolicies.h"
#include "core/models/properties/ChoicePolicies.h"
#include "core/models/properties/NumberPolicies.h"
#include "core/models/properties/Property.h"
#include "core/models/properties/TextPolicies.h"
#include "gui/controls/ComboBox.h"
#include "gui/widgets/AbstractFileBrowseEdit.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/DirBrowseEdit.h"
#include "gui/widgets/DoubleEdit.h"
#include "gui/widgets/IntEdit.h"
#include "gui/widgets/Knob.h"
#include "gui/widgets/SpinBox.h"
#include "gui/widgets/SpinKnobEdit.h"
#include "gui/widgets/TextEdit.h"
#include "gui/widgets/UIntEdit.h"
#include "gui/widgets/UIntEditWithHexOption.h"
#include "gui/widgets/Button.h"
#include "testing/TestSupport.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/weakref.h>

using namespace korr;
namespace gw = korr::gui::wx;

namespace editor_controls_test {

// Registered out of text order, with a lower-case text among them.
enum class Shade
{
    Default = 0,
    Solid = 1,
    State = 2,
    StateText = 3,
    Gradient = 4,
    StateAndGradient = 5,
    lower = 6,
};

// Adds the texts in the order of the values; the combo test below expects them sorted. Compared by
// character code, "halftone" would come last, after "StateText", so it reveals a sort that minds
// the case.
void registerEnum(EnumRegistry<Shade>& registry)
{
    registry.add(Shade::Default, "Default");
    registry.add(Shade::Solid, "Solid");
    registry.add(Shade::State, "State");
    registry.add(Shade::StateText, "StateText");
    registry.add(Shade::Gradient, "Gradient");
    registry.add(Shade::StateAndGradient, "State and Gradient");
    registry.add(Shade::lower, "halftone");
}

// Types into a field as the user would, then commits it.
void type(gw::TextEdit& field, const char* text)
{
    // Selecting first makes WriteText replace the old text; otherwise the new one would be
    // inserted into it.
    field.SelectAll();
    field.WriteText(text);
    field.commit();
}

// Keeps the toolkit's controls installed for the length of a test, offers a frame as parent and
// counts in writes how often a property's setter ran. That count tells a value merely shown from
// one written back.
class EditorControlsTest : public ::testing::Test
{
protected:
    EditorControlsTest()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "editors", wxPoint(40, 40), wxSize(320, 200));
        frame->Show();
    }
    ~EditorControlsTest() override
    {
        // The test body's local values are gone by now although the editors still exist, so this
        // teardown must not read or write a property's value.
        delete frame;
        korr::testing::runPendingCalls();
    }

    // Makes a property over a variable of the test. The variable is held by reference and must
    // outlive every use of the property; the setter counts the call even when the new value equals
    // the old one.
    template <class Policy, class T>
    auto property(Policy policy, T& value)
    {
        return makeProperty(
            std::move(policy), describeProperty("value", "Value"), [&value] { return value; },
            [this, &value](const T& v) {
                value = v;
                ++writes;
            });
    }

    EditorControlsInstall controls;
    wxFrame* frame = nullptr;
    int writes = 0;
};

// Opens one editor per policy and checks its class. A cast to TextEdit also accepts classes
// derived from it, so the integer edit passes as one here; its exact class is checked in
// IntegerPropertiesOpenEditsInTheirRadix.
TEST_F(EditorControlsTest, EachKindOfPropertyOpensItsToolkitControl)
{
    double real = 1.0;
    double ranged = 5.0;
    bool flag = false;
    String text;
    int count = 3;
    RealPropertyPolicy limited;
    // Limits turn the number edit into a knob, as the bounds below turn an integer edit into a
    // spin box.
    limited.setLimits(0.0, 10.0);
    BoundedIntPolicy bounded;
    bounded.minimum = 0;
    bounded.maximum = 9;
    std::uint16_t small = 2;
    DirPolicy folder;
    FilenamePolicy file;
    String path;

    auto p1 = property(RealPropertyPolicy(), real);
    auto p2 = property(limited, ranged);
    auto p3 = property(BoolPropertyPolicy(), flag);
    auto p4 = property(StringPropertyPolicy(), text);
    auto p5 = property(SignedIntPolicy(), count);
    auto p6 = property(bounded, small);
    auto p7 = property(folder, path);
    auto p8 = property(file, path);
    EditorRequest request;
    request.parent = frame;
    EXPECT_NE(dynamic_cast<gw::TextEdit*>(p1->createEditor(request)), nullptr);
    EXPECT_NE(dynamic_cast<gw::SpinKnobEdit*>(p2->createEditor(request)), nullptr);
    EXPECT_NE(dynamic_cast<gw::CheckBox*>(p3->createEditor(request)), nullptr);
    EXPECT_NE(dynamic_cast<gw::TextEdit*>(p4->createEditor(request)), nullptr);
    EXPECT_NE(dynamic_cast<gw::TextEdit*>(p5->createEditor(request)), nullptr);
    EXPECT_NE(dynamic_cast<gw::SpinBox*>(p6->createEditor(request)), nullptr);
    // A host of its own edits a folder as plain text; the grid browses.
    EXPECT_EQ(dynamic_cast<gw::DirBrowseEdit*>(p7->createEditor(request)), nullptr);
    // The overload taking the frame directly stands for the grid. The same property gives a plain
    // edit through a request and the browse edit here.
    EXPECT_NE(dynamic_cast<gw::DirBrowseEdit*>(p7->createEditor(nullptr, frame)), nullptr);
    EXPECT_NE(dynamic_cast<gw::FileBrowseEdit*>(p8->createEditor(request)), nullptr);
    // Opening an editor writes nothing.
    EXPECT_EQ(writes, 0);
}

// Follows a value both ways: typed text reaches the variable through the setter, and a variable
// changed directly reaches the open edit through valueChanged.
TEST_F(EditorControlsTest, TypedNumbersAndTextsAreWrittenAndCodeChangesShown)
{
    double real = 1.5;
    int count = 3;
    String text = "abc";
    auto p1 = property(RealPropertyPolicy(), real);
    auto p2 = property(SignedIntPolicy(), count);
    auto p3 = property(StringPropertyPolicy(), text);
    EditorRequest request;
    request.parent = frame;
    auto* e1 = dynamic_cast<gw::TextEdit*>(p1->createEditor(request));
    auto* e2 = dynamic_cast<gw::TextEdit*>(p2->createEditor(request));
    auto* e3 = dynamic_cast<gw::TextEdit*>(p3->createEditor(request));
    ASSERT_TRUE(e1 && e2 && e3);
    EXPECT_EQ(e1->text(), String("1.5"));
    EXPECT_EQ(e2->text(), String("3"));
    EXPECT_EQ(e3->text(), String("abc"));

    type(*e1, "2.25");
    type(*e2, "-7");
    type(*e3, "xyz");
    EXPECT_EQ(real, 2.25);
    EXPECT_EQ(count, -7);
    EXPECT_EQ(text, String("xyz"));
    EXPECT_EQ(writes, 3);

    // A change made elsewhere is shown and not written back.
    count = 11;
    // Assigning the variable bypasses the property, so this call is what makes the open edit read
    // it again.
    p2->valueChanged();
    EXPECT_EQ(e2->text(), String("11"));
    EXPECT_EQ(writes, 3);
}

// Checks that the edit's radix governs both what is shown and how typed text is read, for a fixed
// radix and for one switched by the user.
TEST_F(EditorControlsTest, IntegerPropertiesOpenEditsInTheirRadix)
{
    std::uint16_t word = 10;
    unsigned plain = 7;
    int count = -3;
    UInt16Policy hex;
    hex.radix = 16;
    UnsignedIntPolicy withOption;
    withOption.alternativeEditor = true;
    auto p1 = property(hex, word);
    auto p2 = property(withOption, plain);
    auto p3 = property(SignedIntPolicy(), count);
    EditorRequest request;
    request.parent = frame;
    auto* e1 = dynamic_cast<gw::UIntEdit*>(p1->createEditor(request));
    auto* e2 = dynamic_cast<gw::UIntEditWithHexOption*>(p2->createEditor(request));
    auto* e3 = dynamic_cast<gw::IntEdit*>(p3->createEditor(request));
    ASSERT_TRUE(e1 && e2 && e3);
    EXPECT_EQ(e1->base(), 16);
    // The edit shows bare digits: 10 is "A", while the property's own text further down is padded
    // and prefixed, "0x001F".
    EXPECT_EQ(e1->text(), String("A"));
    EXPECT_EQ(e2->edit()->text(), String("7"));
    EXPECT_EQ(e3->text(), String("-3"));
    EXPECT_EQ(writes, 0);

    // Typed in the edit's radix; the property keeps its own text.
    type(*e1, "1F");
    EXPECT_EQ(word, 0x1F);
    EXPECT_EQ(p1->valueText(), String("0x001F"));
    // Beyond 16 bits the edit takes nothing.
    type(*e1, "12345");
    EXPECT_EQ(word, 0x1F);
    EXPECT_EQ(writes, 1);

    // The "hex" box switches the display; the value typed in hexadecimal
    // is written as a number.
    e2->setHex(true);
    type(*e2->edit(), "FF");
    EXPECT_EQ(plain, 255u);
    type(*e3, "-12");
    EXPECT_EQ(count, -12);
    // One write each for "1F", "FF" and "-12"; the refused text and the switch to hexadecimal add
    // none.
    EXPECT_EQ(writes, 3);

    // Changes made elsewhere are shown and not written back.
    word = 0xABC;
    p1->valueChanged();
    EXPECT_EQ(e1->text(), String("ABC"));
    plain = 16;
    p2->valueChanged();
    // The box is still set to hexadecimal, so 16 appears as "10".
    EXPECT_EQ(e2->edit()->text(), String("10"));
    EXPECT_EQ(writes, 3);
}

TEST_F(EditorControlsTest, IntegerEditsOfSeveralObjectsAndOfLockedValues)
{
    unsigned a = 1, b = 2;
    auto p1 = property(UnsignedIntPolicy(), a);
    auto p2 = property(UnsignedIntPolicy(), b);
    Property* both[] = {p1.get(), p2.get()};
    // The multi-property presents both objects as one: it shows a value when they agree and passes
    // a typed one on to each.
    RefCountedGuardedPtr<Property> multi = p1->makeMulti(both, 2);
    ASSERT_TRUE(multi);
    EditorRequest request;
    request.parent = frame;
    auto* edit = dynamic_cast<gw::UIntEdit*>(multi->createEditor(request));
    ASSERT_NE(edit, nullptr);
    // 1 and 2 differ, so the field is empty and the hint stands in for a number.
    EXPECT_EQ(edit->text(), String());
    EXPECT_EQ(String(edit->GetHint()), String("{Multiple}"));
    type(*edit, "5");
    EXPECT_EQ(a, 5u);
    EXPECT_EQ(b, 5u);

    // A value that may be looked at but not changed: the edit is disabled.
    struct Fixed : PropertyBase2<IntToType<1>, unsigned, UnsignedIntPolicy>
    {
        Fixed()
            : PropertyBase2<IntToType<1>, unsigned, UnsignedIntPolicy>(
                  UnsignedIntPolicy(), describeProperty("fixed", "Fixed"))
        {}
        unsigned typedValue() const override { return 4; }
        // Does nothing, so the property keeps giving 4 whatever it is asked to store.
        void setTypedValue(const unsigned&) override {}
        bool isReadOnly() const override { return true; }
    };
    RCPtr<Fixed> fixed(new Fixed);
    auto* greyed = dynamic_cast<gw::UIntEdit*>(fixed->createEditor(request));
    ASSERT_NE(greyed, nullptr);
    // The value is still shown in a disabled edit, so a locked property can be read but not typed
    // into.
    EXPECT_FALSE(greyed->IsEnabled());
    EXPECT_EQ(greyed->text(), String("4"));
}

// Two values that differ: the spin box shows an empty field with the hint
// "?" and keeps its number; the empty text is not read as a number, so
// nothing is written until the user types one, which goes to both.
TEST_F(EditorControlsTest, ASpinBoxOfDifferingValuesShowsAQuestionMarkAndWritesNothing)
{
    // The range excludes 0, so an empty text mistaken for 0 could not pass as a valid number.
    BoundedIntPolicy bounded;
    bounded.minimum = 1;
    bounded.maximum = 9;
    std::uint16_t a = 2, b = 7;
    auto p1 = property(bounded, a);
    auto p2 = property(bounded, b);
    Property* both[] = {p1.get(), p2.get()};
    RefCountedGuardedPtr<Property> multi = p1->makeMulti(both, 2);
    ASSERT_TRUE(multi);
    EXPECT_FALSE(multi->isUniform());
    EditorRequest request;
    request.parent = frame;
    auto* spin = dynamic_cast<gw::SpinBox*>(multi->createEditor(request));
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(String(spin->edit()->GetValue()), String());
    EXPECT_EQ(String(spin->edit()->GetHint()), String("?"));
    // The test compares with whatever number the box holds and does not fix which of the two
    // values it is.
    const int kept = spin->value();
    // The field left without typing changes nothing.
    spin->edit()->commit();
    EXPECT_EQ(String(spin->edit()->GetValue()), String());
    EXPECT_EQ(spin->value(), kept);
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 7);

    type(*spin->edit(), "5");
    EXPECT_EQ(a, 5);
    EXPECT_EQ(b, 5);
    // Both agree now: the box shows their number.
    EXPECT_EQ(String(spin->edit()->GetValue()), String("5"));
}

// Takes four controls through the same steps: the value shown on opening, a change as the user
// makes it, and for the knob and the spin box a change made in code, which must not raise the
// write count.
TEST_F(EditorControlsTest, KnobCheckSpinAndComboWriteTheUsersChoice)
{
    double ranged = 5.0;
    bool flag = false;
    std::uint16_t small = 2;
    int mode = 1;
    RealPropertyPolicy limited;
    limited.setLimits(0.0, 10.0);
    BoundedIntPolicy bounded;
    bounded.minimum = 0;
    bounded.maximum = 9;
    ChoicePolicy<int> choices;
    choices.choices = {{"off", 0}, {"on", 1}, {"auto", 2}};
    auto knobbed = property(limited, ranged);
    auto checked = property(BoolPropertyPolicy(), flag);
    auto spun = property(bounded, small);
    auto chosen = property(choices, mode);
    EditorRequest request;
    request.parent = frame;

    auto* knob = dynamic_cast<gw::SpinKnobEdit*>(knobbed->createEditor(request));
    ASSERT_NE(knob, nullptr);
    // The knob's position is the value's share of its range: 5 in 0 to 10 gives 0.5, then 7.5
    // gives 0.75 and 2 gives 0.2.
    EXPECT_DOUBLE_EQ(knob->knob()->position(), 0.5);
    type(*knob->field(), "7.5");
    EXPECT_EQ(ranged, 7.5);
    EXPECT_DOUBLE_EQ(knob->knob()->position(), 0.75);
    ranged = 2.0;
    knobbed->valueChanged();
    EXPECT_DOUBLE_EQ(knob->knob()->position(), 0.2);
    EXPECT_EQ(writes, 1);

    auto* box = dynamic_cast<gw::CheckBox*>(checked->createEditor(request));
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->GetValue());
    box->SetValue(true);
    EXPECT_FALSE(flag) << "a value set by code is no click";
    // SetValue sends no event in wxWidgets, so the click is made by hand. The box is already
    // checked at this point; the event is what carries its state to the property.
    wxCommandEvent click(wxEVT_CHECKBOX, box->GetId());
    click.SetEventObject(box);
    box->GetEventHandler()->ProcessEvent(click);
    EXPECT_TRUE(flag);
    EXPECT_EQ(writes, 2);

    auto* spin = dynamic_cast<gw::SpinBox*>(spun->createEditor(request));
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->value(), 2);
    spin->setBuddyValue(6);
    EXPECT_EQ(small, 6);
    // Later checks count from here, so the test does not depend on how many writes the spin box
    // needed for one change.
    const int afterSpin = writes;
    small = 4;
    spun->valueChanged();
    EXPECT_EQ(spin->value(), 4);
    EXPECT_EQ(writes, afterSpin);

    auto* combo = dynamic_cast<gw::ComboBox*>(chosen->createEditor(request));
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->selection(), 1);
    EXPECT_EQ(writes, afterSpin) << "showing the value writes nothing";
    // Moves one row down from "on" to "auto", whose value is 2, and writes it like a choice by the
    // user.
    combo->moveSelection(1);
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(writes, afterSpin + 1);
}

// Destroying an editor takes two stages: it is hidden at once but deleted in a pending call, so
// code still running in one of the control's handlers does not lose the window beneath it.
TEST_F(EditorControlsTest, DestroyedEditorsTakeTheirControlsAlong)
{
    int count = 3;
    auto p = property(SignedIntPolicy(), count);
    EditorRequest request;
    request.parent = frame;
    wxWindow* editor = p->createEditor(request);
    ASSERT_NE(editor, nullptr);
    // Becomes null when the window is deleted, so it can be tested after the raw pointer has
    // become invalid.
    wxWeakRef<wxWindow> alive(editor);
    p->destroyEditor(nullptr, editor);
    EXPECT_FALSE(editor->IsShown());
    ASSERT_TRUE(alive);
    korr::testing::runPendingCalls();
    EXPECT_FALSE(alive);
    // The property no longer reaches the gone control.
    count = 5;
    // The property must have let go of the control, or this notification would reach a deleted
    // window.
    p->valueChanged();
    EXPECT_EQ(writes, 0);
}

// The selection opacity's knob: 0.1 to 1.0, two decimals, 90 arrow steps.
TEST_F(EditorControlsTest, BoundedRealKnobStepsRoundsAndHoldsToItsRange)
{
    double opacity = 0.75;
    RealPropertyPolicy policy;
    policy.minimum = 0.1;
    policy.span = 0.9;
    policy.decimals = 2;
    policy.editorStyle = ui::kEditorStyleInCell;
    auto p = property(policy, opacity);
    auto* knob = dynamic_cast<gw::SpinKnobEdit*>(p->createEditor(nullptr, frame));
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(knob->field()->text(), String("0.75"));
    // 0.75 lies 0.65 above the minimum of 0.1, in a span of 0.9, so the position is about 0.722.
    EXPECT_NEAR(knob->knob()->position(), 0.65 / 0.9, 1e-9);
    EXPECT_EQ(writes, 0);

    // The span of 0.9 over 90 steps makes 0.01 a step: 0.75 goes to 0.76, then three steps down
    // give 0.73.
    knob->onSpin(1);
    EXPECT_DOUBLE_EQ(opacity, 0.76);
    EXPECT_EQ(knob->field()->text(), String("0.76"));
    knob->onSpin(-3);
    EXPECT_DOUBLE_EQ(opacity, 0.73);
    // A hundred steps would lead to 1.73; the value stops at the top of the range.
    knob->onSpin(100);
    EXPECT_DOUBLE_EQ(opacity, 1.0);

    // Values set directly are held to the range too: 0.05 is raised to 0.1, and 1.234 is lowered
    // to 1.0.
    knob->setValue(0.05);
    EXPECT_DOUBLE_EQ(opacity, 0.1);
    knob->setValue(1.234);
    EXPECT_DOUBLE_EQ(opacity, 1.0);
    // Half way round is 0.1 + 0.5 * 0.9 = 0.55.
    knob->knob()->setPosition(0.5);
    EXPECT_DOUBLE_EQ(opacity, 0.55);
    // Two decimals are kept, so what is stored is 0.46 and not the text as typed.
    type(*knob->field(), "0.456");
    EXPECT_DOUBLE_EQ(opacity, 0.46);

    // A change made elsewhere moves the open knob.
    const int before = writes;
    opacity = 0.2;
    p->valueChanged();
    EXPECT_EQ(knob->field()->text(), String("0.2"));
    EXPECT_NEAR(knob->knob()->position(), 0.1 / 0.9, 1e-9);
    EXPECT_EQ(writes, before);
}

// Without a span the policy gives a plain number edit. With emptyIsNaN set, NaN and the empty text
// stand for each other in both directions.
TEST_F(EditorControlsTest, RealWithoutSpanIsANumberEditEmptyForNaN)
{
    double size = std::numeric_limits<double>::quiet_NaN();
    RealPropertyPolicy policy;
    policy.emptyIsNaN = true;
    policy.decimals = 1;
    auto p = property(policy, size);
    auto* edit = dynamic_cast<gw::DoubleEdit*>(p->createEditor(nullptr, frame));
    ASSERT_NE(edit, nullptr);
    // A knob edit has a text field inside as well, so the parent is checked to show that this edit
    // stands on its own.
    EXPECT_EQ(dynamic_cast<gw::SpinKnobEdit*>(edit->GetParent()), nullptr);
    EXPECT_EQ(edit->roundingDecimals(), 1);
    EXPECT_TRUE(edit->allowEmpty());
    EXPECT_EQ(edit->text(), String());
    type(*edit, "7.25");
    // One decimal is kept. 7.25 is exact in binary, so this is a true tie, and it is rounded up to
    // 7.3, where rounding to even would give 7.2.
    EXPECT_DOUBLE_EQ(size, 7.3);
    // Committing the emptied field is a real write here, unlike in the editors of differing
    // objects, where an empty text changes nothing.
    edit->Clear();
    edit->commit();
    EXPECT_TRUE(std::isnan(size));
    size = 9;
    p->valueChanged();
    EXPECT_EQ(edit->text(), String("9"));
}

TEST_F(EditorControlsTest, EnumerationComboListsTextsAscendingIgnoringCase)
{
    Shade shade = Shade::State;
    auto p = property(EnumPolicy<Shade>(), shade);
    auto* combo = dynamic_cast<gw::ComboBox*>(p->createEditor(nullptr, frame));
    ASSERT_NE(combo, nullptr);
    std::vector<String> texts;
    for (int i = 0; i < combo->count(); ++i)
        texts.push_back(combo->itemText(i));
    // A space sorts before a letter, so "State and Gradient" comes ahead of "StateText", and the
    // shorter "State" ahead of both.
    EXPECT_EQ(texts, (std::vector<String>{"Default", "Gradient", "halftone", "Solid", "State",
                                          "State and Gradient", "StateText"}));
    // Selections are rows of the sorted list, not enumeration values: State has the value 2 but
    // stands in row 4, and Gradient, with the value 4, stands in row 1.
    EXPECT_EQ(combo->selection(), 4);
    combo->moveSelection(1);
    EXPECT_EQ(shade, Shade::StateAndGradient);
    shade = Shade::Gradient;
    p->valueChanged();
    EXPECT_EQ(combo->selection(), 1);
}

// Two objects that differ: text-like editors empty with the hint
// "{Multiple}", the check box undetermined; the yes/no combo and the folder
// edit show the first object's value.
TEST_F(EditorControlsTest, EditorsOfObjectsThatDiffer)
{
    EditorRequest request;
    request.parent = frame;
    // Combines two properties into one. The caller's variables keep both alive while the combined
    // one is in use.
    const auto multiOf = [](auto& a, auto& b) {
        Property* both[] = {a.get(), b.get()};
        return a->makeMulti(both, 2);
    };

    bool f1 = true, f2 = false;
    auto c1 = property(BoolPropertyPolicy(), f1);
    auto c2 = property(BoolPropertyPolicy(), f2);
    auto checks = multiOf(c1, c2);
    auto* box = dynamic_cast<gw::CheckBox*>(checks->createEditor(request));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Get3StateValue(), wxCHK_UNDETERMINED);

    bool y1 = true, y2 = false;
    auto n1 = property(YesNoPolicy(), y1);
    auto n2 = property(YesNoPolicy(), y2);
    auto yesNo = multiOf(n1, n2);
    auto* yes = dynamic_cast<gw::ComboBox*>(yesNo->createEditor(request));
    ASSERT_NE(yes, nullptr);
    // Row 1 stands for true, the first object's value, although the second one holds false.
    EXPECT_EQ(yes->selection(), 1);
    EXPECT_EQ(yes->hint(), String());

    Shade s1 = Shade::Solid, s2 = Shade::State;
    auto e1 = property(EnumPolicy<Shade>(), s1);
    auto e2 = property(EnumPolicy<Shade>(), s2);
    auto shades = multiOf(e1, e2);
    auto* combo = dynamic_cast<gw::ComboBox*>(shades->createEditor(request));
    ASSERT_NE(combo, nullptr);
    // No row is selected while the objects differ, so moving by one picks a row from nothing. The
    // test asks just that both objects receive the same choice, not which one.
    EXPECT_EQ(combo->selection(), -1);
    EXPECT_EQ(combo->hint(), String("{Multiple}"));
    combo->moveSelection(1);
    EXPECT_EQ(s1, s2);

    double r1 = 1, r2 = 2;
    auto d1 = property(RealPropertyPolicy(), r1);
    auto d2 = property(RealPropertyPolicy(), r2);
    auto reals = multiOf(d1, d2);
    auto* number = dynamic_cast<gw::TextEdit*>(reals->createEditor(request));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->text(), String());
    EXPECT_EQ(String(number->GetHint()), String("{Multiple}"));

    RealPropertyPolicy ranged;
    ranged.setLimits(0, 10);
    double k1 = 1, k2 = 2;
    auto g1 = property(ranged, k1);
    auto g2 = property(ranged, k2);
    auto knobs = multiOf(g1, g2);
    auto* knob = dynamic_cast<gw::SpinKnobEdit*>(knobs->createEditor(request));
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(knob->field()->text(), String());
    EXPECT_EQ(String(knob->field()->GetHint()), String("{Multiple}"));
    // Showing the state, or committing the field without typing, writes
    // nothing.
    knob->field()->commit();
    // Hands the knob edit an empty text directly, besides the commit above, as both ways must
    // leave the two values alone.
    knob->onText(String());
    EXPECT_EQ(k1, 1.0);
    EXPECT_EQ(k2, 2.0);
    // A step is a deliberate change, so it ends the difference. The test requires equal values but
    // leaves open which value the step starts from.
    knob->onSpin(1);
    EXPECT_EQ(k1, k2) << "a step goes to both";

    String t1 = "a", t2 = "b";
    auto x1 = property(StringPropertyPolicy(), t1);
    auto x2 = property(StringPropertyPolicy(), t2);
    auto texts = multiOf(x1, x2);
    auto* text = dynamic_cast<gw::TextEdit*>(texts->createEditor(request));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(String(text->GetHint()), String("{Multiple}"));

    String dir1 = "/tmp", dir2 = "/var";
    auto f1p = property(DirPolicy(), dir1);
    auto f2p = property(DirPolicy(), dir2);
    auto folders = multiOf(f1p, f2p);
    // The combo and the knob above have already written, so the count is compared with its state
    // here and not with 0.
    const int before = writes;
    auto* folder = dynamic_cast<gw::DirBrowseEdit*>(folders->createEditor(nullptr, frame));
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->textEdit()->text(), String("/tmp"));
    EXPECT_EQ(writes, before);
}

// One property gives two kinds of editor: the grid's overload a field with a browse button, a
// request for in-place editing the bare field. Both write what is typed to the same folder.
TEST_F(EditorControlsTest, FolderEditBrowsesInTheGridAndIsPlainInPlace)
{
    String folder = "/tmp";
    DirPolicy policy;
    policy.title = "Choose the folder";
    policy.defaultPath = "/home";
    policy.editorStyle = ui::kEditorStyleInCell;
    auto p = property(policy, folder);
    auto* browse = dynamic_cast<gw::DirBrowseEdit*>(p->createEditor(nullptr, frame));
    ASSERT_NE(browse, nullptr);
    ASSERT_NE(browse->button(), nullptr);
    EXPECT_EQ(String(browse->button()->GetLabel()), String("..."));
    EXPECT_EQ(browse->textEdit()->text(), String("/tmp"));
    type(*browse->textEdit(), "/var");
    EXPECT_EQ(folder, String("/var"));
    folder = "/opt";
    p->valueChanged();
    EXPECT_EQ(browse->textEdit()->text(), String("/opt"));

    EditorRequest inPlace;
    inPlace.parent = frame;
    // This flag asks for the editor that sits inside a grid cell, which is plain text although the
    // policy is the same as above.
    inPlace.inGridCell = true;
    wxWindow* plain = p->createEditor(inPlace);
    EXPECT_EQ(dynamic_cast<gw::DirBrowseEdit*>(plain), nullptr);
    auto* edit = dynamic_cast<gw::TextEdit*>(plain);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), String("/opt"));
    type(*edit, "/srv");
    EXPECT_EQ(folder, String("/srv"));
}

// Uses no fixture, because EditorControlsTest installs a factory of its own and the first check
// needs none to be installed.
TEST(EditorControlsInstallTest, InstallsTheFactoryForItsLifetime)
{
    EXPECT_EQ(ui::editorControls(), nullptr);
    {
        // The inner block ends the installation, so the last check sees the state after its
        // destructor has run.
        EditorControlsInstall install;
        EXPECT_EQ(ui::editorControls(), &install.factory());
    }
    EXPECT_EQ(ui::editorControls(), nullptr);
}

} // namespace editor_controls_test
