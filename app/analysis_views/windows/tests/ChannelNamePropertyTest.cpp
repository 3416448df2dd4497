// The channel-name property field: its value, change notices, failures and
// expiry, its equality and archive form, and multi-selections over several
// fields.
#include "app/analysis_views/windows/ChannelNameProperty.h"

#include "core/foundation/ui/ExceptionReporter.h"
#include "core/models/properties/NumberPolicies.h"
#include "core/models/properties/TextPolicies.h"
#include "core/models/properties/testsupport/PropertyTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace channelnameproperty {

using lumo::ChannelName;
using lumo::ChannelNameMultiProperty;
using lumo::ChannelNameProperty;
using lumo::ChannelPropertyPolicy;

// The storage the tested fields read and write. Fields are bound to references to its members, so
// a test can change a member directly, without a notice, and the field reads the new value.
struct Options
{
    ChannelName channel;
    ChannelName other;
    ChannelName third;
    double scale = 1.0;
};

class ChannelNamePropertyTest : public ::testing::Test
{
protected:
    // Connects the recorder before returning the field, so any later change lands in `notices`.
    // Direct assignments to the bound option leave no entry there.
    ChannelNameProperty* field(ChannelName& value, unsigned flags = 0)
    {
        ChannelNameProperty* p = factory.createField(value, "ChannelNamePropertyTest/channel",
                                                     flags, ChannelPropertyPolicy());
        p->changedSignal.connect([this, p](const ChannelName& name) {
            notices.push_back({p, name});
        });
        return p;
    }
    // The first field of the list is the one asked to build the selection, so the order of the
    // list can decide the outcome. The list must not be empty, since `front()` needs an element.
    korr::RefCountedGuardedPtr<korr::Property> multi(std::vector<korr::Property*> list)
    {
        return list.front()->makeMulti(list.data(), static_cast<int>(list.size()));
    }

    struct Notice
    {
        korr::Property* property;
        ChannelName name;
    };

    // Members are initialised in this order: `options` and `model` have to stand before `factory`,
    // whose initialiser uses both.
    std::shared_ptr<Options> options = std::make_shared<Options>();
    korr::PropertyModel model;
    korr::PropertyFactory factory{model, options};
    std::vector<Notice> notices;
    std::vector<korr::String> reports;
    // Declared after `reports`, which its callback fills, so the hook is also destroyed before
    // that vector.
    korr::ui::ExceptionReporterHook::Scope reporter{
        [this](const korr::String& text) { reports.push_back(text); }};
};

TEST_F(ChannelNamePropertyTest, SettingANewNameWritesAndNotifiesItsOwnNameNothing)
{
    ChannelNameProperty* channel = field(options->channel);
    int listened = 0;
    struct Count : korr::PropertyListener
    {
        int* calls;
        void propertyChanged(korr::Property*) override { ++*calls; }
    } listener;
    // A local class can't reach the test's local variables, so the counter is passed by pointer.
    // It has no initial value and must be set before the first change is notified.
    listener.calls = &listened;
    channel->addListener(&listener);

    channel->writeValue("Rpm");
    EXPECT_EQ(options->channel, "Rpm");
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].name, "Rpm");
    EXPECT_EQ(listened, 1) << "the base change handling runs too";

    // All three ways of writing compare with the current name first: with "Rpm" already stored,
    // both counts stay at 1.
    channel->writeValue("Rpm");
    channel->setValueText("Rpm");
    channel->setValue(korr::Variant(korr::String("Rpm")));
    EXPECT_EQ(notices.size(), 1u) << "its own name changes nothing";
    EXPECT_EQ(listened, 1);

    // Text and variant forms; a variant that is not text is read as text too.
    channel->setValueText("Speed");
    EXPECT_EQ(channel->valueText(), "Speed");
    EXPECT_EQ(channel->value().toString(), "Speed");
    channel->setValue(korr::Variant(42));
    EXPECT_EQ(options->channel, "42");
    // The listener lives on this test's stack while the field was made by the fixture's factory,
    // so it is detached before it goes out of scope.
    channel->removeListener(&listener);
}

TEST_F(ChannelNamePropertyTest, AThrowingSetterIsReportedAndStillNotifies)
{
    // Built directly, because a factory field writes to an option and has no setter that could
    // fail. The getter keeps answering "Rpm", so writing "Speed" counts as a change and reaches
    // the setter.
    auto* throwing = new ChannelNameProperty(
        ChannelPropertyPolicy(), korr::describeProperty("channel", "Channel"), options,
        [] { return ChannelName("Rpm"); },
        [](const ChannelName&) { throw std::runtime_error("no such channel"); });
    korr::RCPtr<ChannelNameProperty> keep(throwing);
    int changes = 0;
    throwing->changedSignal.connect([&] { ++changes; });
    // The exception ends inside the write: its text goes to the reporter hook, and the change
    // signal still fires once although nothing was stored.
    EXPECT_NO_THROW(throwing->writeValue("Speed"));
    EXPECT_EQ(reports, std::vector<korr::String>{"no such channel"});
    EXPECT_EQ(changes, 1);
}

TEST_F(ChannelNamePropertyTest, AnExpiredOwnerMakesTheFieldReadOnlyAndItsValueUnreadable)
{
    options->channel = "Rpm";
    ChannelNameProperty* channel = field(options->channel);
    // Expired by hand while `options` stays alive, so the bound option can still be inspected
    // afterwards.
    channel->expire();
    EXPECT_TRUE(channel->isReadOnly());
    EXPECT_THROW(channel->typedValue(), korr::ObjectExpiredException);
    // Unlike the read above, writes to an expired field don't throw; they are dropped without a
    // notice.
    channel->writeValue("Speed");
    channel->setValueText("Speed");
    EXPECT_EQ(options->channel, "Rpm");
    EXPECT_TRUE(notices.empty());
}

TEST_F(ChannelNamePropertyTest, EqualityAsksForTheSameTypeAndValue)
{
    options->channel = "Rpm";
    options->other = "Rpm";
    ChannelNameProperty* channel = field(options->channel);
    ChannelNameProperty* same = field(options->other);
    auto* scale = factory.createField(options->scale, "ChannelNamePropertyTest/scale", 0,
                                      korr::RealPropertyPolicy());
    // Holds the same characters as the channel field, so only the property type can make the two
    // unequal.
    auto text = korr::makeProperty(
        korr::StringPropertyPolicy(), korr::describeProperty("text", "Text"),
        [] { return korr::String("Rpm"); }, [](const korr::String&) {});
    EXPECT_TRUE(channel->equals(*same));
    // Both fields compare by their current values, so this direct assignment is enough to end the
    // equality.
    options->other = "Speed";
    EXPECT_FALSE(channel->equals(*same));
    EXPECT_FALSE(channel->equals(*scale));
    EXPECT_FALSE(channel->equals(*text)) << "a text of another property type";
}

TEST_F(ChannelNamePropertyTest, TheValueIsArchivedAsTheValueElementAndReadBackThroughSet)
{
    options->channel = "Rpm";
    ChannelNameProperty* channel = field(options->channel);
    korr::testing::ArchiveNode root;
    {
        // The flag selects the direction: false writes the field into the tree, true below reads
        // it back through the same `serialize`.
        korr::testing::TreeArchive out(root, false);
        channel->serialize(out);
    }
    ASSERT_NE(root.child(L"value"), nullptr);
    EXPECT_EQ(root.child(L"value")->text, "Rpm");
    // A different name is needed here, or reading "Rpm" back would change nothing. The assignment
    // itself gives no notice, so the single one counted below comes from the read.
    options->channel = "Speed";
    korr::testing::TreeArchive in(root, true);
    channel->serialize(in);
    EXPECT_EQ(options->channel, "Rpm");
    ASSERT_EQ(notices.size(), 1u);
}

TEST_F(ChannelNamePropertyTest, AMultiSelectionSharesAValueOnlyWhenEveryMemberHoldsIt)
{
    options->channel = "A";
    options->other = "A";
    options->third = "B";
    ChannelNameProperty* a = field(options->channel);
    ChannelNameProperty* b = field(options->other);
    ChannelNameProperty* c = field(options->third);
    const auto all = multi({a, b, c});
    // A plain pointer into the selection that `all` keeps alive.
    auto* selection = dynamic_cast<ChannelNameMultiProperty*>(all.get());
    ASSERT_NE(selection, nullptr);
    EXPECT_TRUE(selection->isMulti());
    EXPECT_FALSE(selection->isUniform());

    // From A, A, B one write brings all three to C, and the selection becomes uniform.
    selection->writeValue("C");
    EXPECT_EQ(options->channel, "C");
    EXPECT_EQ(options->other, "C");
    EXPECT_EQ(options->third, "C");
    EXPECT_TRUE(selection->isUniform());

    // A read-only member keeps its name.
    c->expire();
    selection->writeValue("D");
    EXPECT_EQ(options->channel, "D");
    EXPECT_EQ(options->third, "C");

    // Even the first member's own name reaches the others while they differ.
    options->other = "X";
    // The members now hold D, X and C. Comparing "D" with the first member alone would skip the
    // write and leave X in the second.
    selection->writeValue("D");
    EXPECT_EQ(options->other, "D");

    // Of one member the value is common.
    EXPECT_TRUE(multi({a})->isUniform());
}

TEST_F(ChannelNamePropertyTest, AMultiSelectionTakesTheMembersOfANestedOne)
{
    ChannelNameProperty* a = field(options->channel);
    ChannelNameProperty* b = field(options->other);
    ChannelNameProperty* c = field(options->third);
    const auto pair = multi({b, c});
    // The nested selection is replaced by its members at its own position: a and (b, c) give three
    // entries in the order a, b, c, not two.
    const auto three = multi({a, pair.get()});
    auto* selection = dynamic_cast<ChannelNameMultiProperty*>(three.get());
    ASSERT_NE(selection, nullptr);
    ASSERT_EQ(selection->members().size(), 3u);
    EXPECT_EQ(selection->members()[0].get(), a);
    EXPECT_EQ(selection->members()[1].get(), b);
    EXPECT_EQ(selection->members()[2].get(), c);
}

TEST_F(ChannelNamePropertyTest, MakeMultiRefusesOtherTypesAndFieldsThatMayNotJoin)
{
    ChannelNameProperty* a = field(options->channel);
    auto* scale = factory.createField(options->scale, "ChannelNamePropertyTest/scale", 0,
                                      korr::RealPropertyPolicy());
    // Tried in both orders, since each time a different property type is asked to build the
    // selection.
    EXPECT_FALSE(multi({a, scale}));
    EXPECT_FALSE(multi({scale, a}));
    // The flag counts only on the first field of the list: asked itself, this field refuses, but
    // it can still join a selection that another field builds.
    ChannelNameProperty* alone = field(options->other, korr::PropertyDescription::kNoMultiEdit);
    EXPECT_FALSE(multi({alone, a}));
    EXPECT_TRUE(multi({a, alone})) << "the flag of the field asked";
}

} // namespace channelnameproperty
