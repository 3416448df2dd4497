// The gauges' own properties: the orientation and alignment choices by name
// and through their editors, the limits property that edits its view's entry
// in place through the limits dialog, and the update rate the gauges share.
#include "app/calmodel/ParamEntry.h"
#include "app/dashboard/gauges/GaugeChoices.h"
#include "app/dashboard/gauges/GaugeInput.h"
#include "app/dashboard/gauges/ParameterLimitsPolicy.h"
#include "app/item_lists/LimitsDialog.h"
#include "app/live_data/ticks/ParameterHandler.h"
#include "app/session/testsupport/SessionFixture.h"
#include "core/models/properties/NumberPolicies.h"
#include "core/models/properties/PropertyModel.h"
#include "core/models/properties/testsupport/PropertyTestSupport.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/ButtonEdit.h"
#include "gui/windows/ModalLoop.h"

#include <gtest/gtest.h>
#include <memory>
#include <wx/checkbox.h>
#include <wx/frame.h>

namespace gauge_properties_test {

using korr::String;
using txcore::AlignmentPolicy;
using txcore::Orientation;
using txcore::OrientationPolicy;
namespace gw = korr::gui::wx;

// A property over a plain value of the policy's type.
template <class Policy>
struct Held
{
    using T = typename Policy::ValueType;
    using Getter = std::function<T()>;
    using Setter = std::function<void(const T&)>;

    // The getter and setter capture this, so the property reads and writes the Held it was built
    // in. A Held has to stay where it was constructed: a copy or a moved object would carry a
    // property still bound to the old address.
    explicit Held(Policy policy, T initial = {}) : value(initial)
    {
        property = korr::makeProperty(std::move(policy),
                                      korr::describeProperty(String("key"), String("Key")),
                                      Getter([this] { return value; }), Setter([this](const T& v) {
                                          // Counts calls, not changes: a set that stores an equal
                                          // value would raise it too. A test can so tell a set the
                                          // property held back from one that reached the owner.
                                          ++sets;
                                          value = v;
                                      }));
    }
    T value;
    int sets = 0;
    korr::RCPtr<korr::Property2<korr::PropertyAccessor<Getter, Setter>, Policy>> property;
};

// Each row sends one text through a policy and checks the number that ends up stored. A text the
// policy does not know is not ignored: "diagonal" and "Middle" store 0, the first choice, over the
// value that was there.
TEST(GaugeChoices, NamesReadAndShowTheirValues)
{
    struct Case
    {
        const char* policy;
        const char* text;
        int stored;
    };
    const Case cases[] = {
        {"orientation", "Vertical", 0}, {"orientation", "Horizontal", 1},
        {"orientation", "diagonal", 0}, {"horizontal", "Left", 0},
        {"horizontal", "Center", 256},  {"horizontal", "Right", 512},
        {"horizontal", "Middle", 0},    {"vertical", "Top", 0},
        {"vertical", "VCenter", 2048},  {"vertical", "Bottom", 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.policy) + " " + c.text);
        const String policy(c.policy);
        if (policy == String("orientation")) {
            // Starts from the other value, so every text is a change.
            Held<OrientationPolicy> held(OrientationPolicy(), c.stored ? Orientation::Vertical
                                                                       : Orientation::Horizontal);
            held.property->setValueText(String(c.text));
            EXPECT_EQ(int(held.value), c.stored);
            EXPECT_EQ(held.sets, 1);
        } else {
            // Rows that expect 0 start from 1 and the others start from 0, so a text that stored
            // nothing would leave the wrong number. "Middle", for one, has to bring the value from
            // 1 to 0.
            Held<AlignmentPolicy> held(policy == String("horizontal")
                                           ? AlignmentPolicy::horizontal()
                                           : AlignmentPolicy::vertical(),
                                       c.stored ? 0 : 1);
            held.property->setValueText(String(c.text));
            EXPECT_EQ(held.value, c.stored);
            // The value is already in place here, so this checks that a name wrapped in a Variant
            // still resolves as a name and leaves the same number behind.
            held.property->setValue(korr::Variant(String(c.text)));
            EXPECT_EQ(held.value, c.stored);
        }
    }

    // A value without a name shows no text; a number from a Variant is taken
    // as it is; the value it already has is not set again.
    Held<OrientationPolicy> held(OrientationPolicy(), Orientation(7));
    EXPECT_EQ(held.property->valueText(), String());
    held.property->setValue(korr::Variant(1));
    EXPECT_EQ(held.value, Orientation::Horizontal);
    EXPECT_EQ(held.property->valueText(), String("Horizontal"));
    held.property->setValueText(String("Horizontal"));
    // The Variant's step from 7 to 1 was the one store. Naming the value already held did not
    // reach the setter.
    EXPECT_EQ(held.sets, 1);
}

// The combo box deals in positions while the property stores the policy's numbers. The test picks
// a position as a user would, then checks both sides: the number stored through the setter and the
// position the box shows afterwards.
TEST(GaugeChoices, TheEditorsListTheirNamesInValueOrderAndStoreTheChoice)
{
    // createEditor is not handed this factory, yet the fake control is looked up through it, so it
    // is built before the first editor and outlives them all.
    korr::testing::FakeEditorFactory factory;
    struct Case
    {
        const char* policy;
        std::vector<String> texts;
        int chosen;
        int stored;
    };
    // Positions do not follow the size of the numbers: in the vertical list position 1 stores 2048
    // and position 2 stores 1024. A policy that stored the position itself, or sorted by number,
    // would fail here.
    const Case cases[] = {
        {"orientation", {String("Vertical"), String("Horizontal")}, 1, 1},
        {"horizontal", {String("Left"), String("Center"), String("Right")}, 1, 256},
        {"vertical", {String("Top"), String("VCenter"), String("Bottom")}, 1, 2048},
        {"vertical", {String("Top"), String("VCenter"), String("Bottom")}, 2, 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.policy) + " " + std::to_string(c.chosen));
        std::function<int()> stored;
        std::function<void(int)> setFromElsewhere;
        korr::Property* property = nullptr;
        // Both holders are built on each round and one is used. They start from a
        // value-initialised 0, which is the first name in each list, hence the expected position 0
        // before the choice.
        Held<OrientationPolicy> orientation{OrientationPolicy()};
        Held<AlignmentPolicy> alignment{String(c.policy) == String("horizontal")
                                            ? AlignmentPolicy::horizontal()
                                            : AlignmentPolicy::vertical()};
        if (String(c.policy) == String("orientation")) {
            property = orientation.property.get();
            stored = [&] { return int(orientation.value); };
        } else {
            property = alignment.property.get();
            stored = [&] { return alignment.value; };
        }
        wxWindow* editor = property->createEditor(nullptr, nullptr);
        auto* combo = factory.control<korr::testing::FakeComboBox>(editor);
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->texts, c.texts);
        EXPECT_EQ(combo->current, 0) << "the current value selected";
        combo->selected.emit(c.chosen);
        EXPECT_EQ(stored(), c.stored);
        EXPECT_EQ(combo->current, c.chosen) << "the editor follows the property";
        // The editor goes before the round ends, while the holder and the property it was made
        // from still exist.
        factory.destroyEditor(editor);
    }
}

// The decimals of the gauges' labels take -1 for automatic.
TEST(GaugeChoices, DecimalsTakeMinusOneForAutomatic)
{
    Held<korr::SignedIntPolicy> held{korr::SignedIntPolicy(), 2};
    held.property->setValueText(String("-1"));
    EXPECT_EQ(held.value, -1);
    EXPECT_EQ(held.property->valueText(), String("-1"));
}

// Fixture for properties whose value is a pointer to a view's ParamEntry. The tests open the
// limits dialog through the property's editor and answer it with a modal runner, then look at the
// entry itself for the result.
class LimitsPropertyTest : public ::testing::Test
{
protected:
    using Limits = Held<txcore::ParameterLimitsPolicy>;

    void SetUp() override
    {
        vdf = sessiontest::makeDefinition();
        frame = new wxFrame(nullptr, wxID_ANY, "limits");
        // Both entries name the same parameter with the same flags, so the address is what tells
        // them apart. That matters to the equality test.
        for (korr::ParamEntry* entry : {&first, &second}) {
            entry->object = vdf->findParameter(String("trim"));
            entry->flags = 14;
        }
    }
    void TearDown() override { delete frame; }

    static korr::LimitRange alarm(double lower, double upper)
    {
        korr::LimitRange range;
        range.lowerEnabled = range.upperEnabled = true;
        range.lower = vellora::Var::ofDouble(lower);
        range.upper = vellora::Var::ofDouble(upper);
        return range;
    }
    // Emits the button's signal directly, with no mouse event. The dialog has been opened and
    // answered by the time this returns, so callers can check their counters at once. A failed
    // ASSERT leaves this helper only, not the calling test.
    static void press(wxWindow* editor)
    {
        auto* edit = dynamic_cast<gw::ButtonEdit*>(editor);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), String("{limits}"));
        EXPECT_EQ(edit->button()->GetLabel(), "...");
        edit->button()->clicked.emit();
    }

    // Members are destroyed in reverse order and after TearDown, so the graphics scope ends last,
    // when the frame and its children are already gone.
    gw::ProgramGraphicsScope graphics;
    // Declared before the entries so that the definition their object was looked up in outlives
    // them.
    std::shared_ptr<vellora::Vdf> vdf;
    wxFrame* frame = nullptr;
    korr::ParamEntry first;
    korr::ParamEntry second;
};

TEST_F(LimitsPropertyTest, ItsTextIsFixedAndOnlyTheSameEntryIsEqual)
{
    Limits none(txcore::ParameterLimitsPolicy(), nullptr);
    Limits a(txcore::ParameterLimitsPolicy(), &first);
    Limits b(txcore::ParameterLimitsPolicy(), &second);
    Limits alsoA(txcore::ParameterLimitsPolicy(), &first);
    // The ranges are made equal on purpose: when a and b still compare unequal below, the
    // difference can come from the entries alone.
    first.alarmRange = second.alarmRange = alarm(1, 2);
    for (Limits* limits : {&none, &a, &b}) {
        EXPECT_EQ(limits->property->valueText(), String("{limits}"));
        EXPECT_EQ(limits->property->value().toString(), String("{limits}"));
        EXPECT_FALSE(limits->property->shouldSave());
    }
    EXPECT_FALSE(a.property->equals(*b.property)) << "equal limits of two views";
    EXPECT_TRUE(a.property->equals(*alsoA.property));

    // Neither a text nor a Variant can replace the entry: both calls leave the pointer and the
    // setter count as they were. Changes go through the dialog.
    a.property->setValueText(String("{limits}"));
    a.property->setValue(korr::Variant(3));
    EXPECT_EQ(a.sets, 0);
    EXPECT_EQ(a.value, &first);
}

// Cancel runs before OK because both rounds share one entry: its upper limit must still be off
// after the first answer and on after the second. The counters run across both rounds, so they
// read 0 and then 1.
TEST_F(LimitsPropertyTest, OkEditsTheEntryInPlaceAndCancelChangesNothing)
{
    Limits limits(txcore::ParameterLimitsPolicy(), &first);
    int changes = 0;
    limits.property->changedSignal.connect([&](korr::ParamEntry* entry) {
        ++changes;
        EXPECT_EQ(entry, &first);
    });
    wxWindow* editor = limits.property->createEditor(nullptr, frame);
    for (const int answer : {korr::LimitsDialog::kCancelId, korr::LimitsDialog::kOkId}) {
        SCOPED_TRACE(answer);
        int shown = 0;
        // The runner stands in for the user: it receives the dialog that would have been shown and
        // returns the button's id. It lasts for one round, as it refers to that round's counter
        // and answer.
        const gw::ModalRunnerHook::Scope runner([&](wxDialog& dialog) {
            ++shown;
            auto* limitsDialog = dynamic_cast<korr::LimitsDialog*>(&dialog);
            EXPECT_NE(limitsDialog, nullptr);
            if (limitsDialog) {
                EXPECT_EQ(limitsDialog->zeroAtCenterBox(), nullptr) << "the entry's flags";
                // Set in both rounds, so the Cancel round shows that a range entered in the dialog
                // does not reach the entry by itself.
                limitsDialog->setAlarmRange(alarm(-5, 15));
            }
            return answer;
        });
        press(editor);
        EXPECT_EQ(shown, 1);
        const bool ok = answer == korr::LimitsDialog::kOkId;
        EXPECT_EQ(first.alarmRange.upperEnabled, ok);
        EXPECT_EQ(limits.sets, ok ? 1 : 0);
        EXPECT_EQ(changes, ok ? 1 : 0);
        // OK calls the setter with the pointer it already held. The call tells the owner that the
        // limits behind the pointer changed, so it must not be skipped as an equal value.
        EXPECT_EQ(limits.value, &first) << "never copied";
    }
    EXPECT_DOUBLE_EQ(first.alarmRange.upper.toDouble(), 15.0);
    EXPECT_DOUBLE_EQ(first.alarmRange.lower.toDouble(), -5.0);

    // Without a parameter nothing opens.
    first.object = nullptr;
    int shown = 0;
    const gw::ModalRunnerHook::Scope runner([&](wxDialog&) {
        ++shown;
        return int(korr::LimitsDialog::kOkId);
    });
    press(editor);
    EXPECT_EQ(shown, 0);
    // Still the one set from the OK round above; the press without a parameter added none.
    EXPECT_EQ(limits.sets, 1);
    editor->Destroy();
}

TEST_F(LimitsPropertyTest, SeveralGaugesShareOneDialog)
{
    Limits a(txcore::ParameterLimitsPolicy(), &first);
    Limits b(txcore::ParameterLimitsPolicy(), &second);
    korr::Property* members[] = {a.property.get(), b.property.get()};
    // The multi property is built from raw pointers to a's and b's properties, which are declared
    // earlier and so outlive it.
    korr::RefCountedGuardedPtr<korr::Property> multi = a.property->makeMulti(members, 2);
    ASSERT_TRUE(multi);
    wxWindow* editor = multi->createEditor(nullptr, frame);
    int shown = 0;
    const gw::ModalRunnerHook::Scope runner([&](wxDialog& dialog) {
        ++shown;
        // A cast to a reference throws if another dialog turns up, so no null check is needed as
        // it is with the pointer form.
        auto& limitsDialog = dynamic_cast<korr::LimitsDialog&>(dialog);
        EXPECT_TRUE(limitsDialog.multiple());
        limitsDialog.setAlarmRange(alarm(0, 15));
        // Some limits may have no such box, hence the null check. Ticking it asks for the value to
        // go to all selected entries, not just to one.
        for (const korr::LimitsDialog::LimitControls* limit :
             {&limitsDialog.alarmControls().lower, &limitsDialog.alarmControls().upper})
            if (limit->setOnAll)
                limit->setOnAll->SetValue(true);
        return int(korr::LimitsDialog::kOkId);
    });
    press(editor);
    EXPECT_EQ(shown, 1);
    for (const korr::ParamEntry* entry : {&first, &second})
        EXPECT_DOUBLE_EQ(entry->alarmRange.upper.toDouble(), 15.0);
    // One OK reaches the setter of each member once, so both gauges hear of the change.
    EXPECT_EQ(a.sets, 1);
    EXPECT_EQ(b.sets, 1);
    editor->Destroy();
}

// A gauge's limits property over its own entry: the view hears of the new
// limits; once the view is gone the property names no entry.
TEST_F(LimitsPropertyTest, AGaugesLimitsPropertyFollowsItsView)
{
    struct View : korr::GuardedObject
    {
        ~View() override = default;
    };
    // Held by pointer so that the test can end the view early while the model, the property and
    // the open editor live on.
    auto view = std::make_unique<View>();
    int heard = 0;
    korr::PropertyModel model;
    txcore::addLimitsProperty(model, *view, first, [&heard] { ++heard; });
    korr::PropertyNode* node = model.findNode(String("Limits"));
    ASSERT_NE(node, nullptr);
    korr::Property* limits = node->property.get();
    EXPECT_EQ(limits->id(), String("limits"));
    EXPECT_EQ(limits->hint(), String("Set up alarm limits for this gauge."));
    wxWindow* editor = limits->createEditor(nullptr, frame);
    int shown = 0;
    const gw::ModalRunnerHook::Scope runner([&](wxDialog& dialog) {
        ++shown;
        dynamic_cast<korr::LimitsDialog&>(dialog).setAlarmRange(alarm(0, 15));
        return int(korr::LimitsDialog::kOkId);
    });
    press(editor);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(first.alarmRange.upperEnabled);

    // The entry belongs to the fixture and is still alive here. It is the end of the view that
    // makes the property give up its entry, so the old editor's button does nothing and both
    // counters stay at 1.
    view.reset();
    press(editor);
    EXPECT_EQ(shown, 1) << "no entry: nothing opens";
    EXPECT_EQ(heard, 1);
    editor->Destroy();
}

// Every gauge offers the same update rate, by the rate code's text.
TEST(GaugeUpdateRate, IsTheHandlersRateByItsText)
{
    // Declared before the model so that the handler outlives the property bound to it.
    txcore::ParameterHandler handler;
    korr::PropertyModel model;
    txcore::addUpdateRateProperty(model, handler);
    korr::PropertyNode* node = model.findNode(String("Update Rate"));
    ASSERT_NE(node, nullptr);
    korr::Property* rate = node->property.get();
    EXPECT_EQ(rate->id(), String("update_rate"));
    EXPECT_EQ(rate->hint(), String("Rate at which the input value is requested from the ECU."));
    EXPECT_EQ(rate->valueText(), String("3 (Default)"));
    rate->setValueText(String("7 (Slowest)"));
    EXPECT_EQ(handler.rate(), 7);
}

} // namespace gauge_properties_test
