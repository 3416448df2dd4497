/*
 * Checks properties that read and write an owner's fields through getter and setter lambdas. Most
 * tests build one over an Owner, attach a signal handler or Listener, then write and compare what
 * the owner holds with what was announced. A write passes an equality check, runs the setter,
 * emits the changed signal and then calls the listeners; several tests destroy the property
 * partway along that path. The rest cover saving, availability, multi-properties, archiving,
 * categories, weak proxies and editors. The lambdas hold the owner by reference, so each test
 * declares the owner before its property.
 */
#include "core/models/properties/Property.h"

#include "core/foundation/ui/ExceptionReporter.h"
#include "core/models/properties/NumberPolicies.h"
#include "core/models/properties/TextPolicies.h"
#include "core/models/properties/testsupport/PropertyTestSupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

using namespace korr;

namespace {

// The owner of an int and a text, with hooks into its setters.
struct Owner
{
    int width = 10;
    String title;
    std::function<void(int)> onSetWidth;
    int setCalls = 0;
};

using IntPropertyBase = PropertyBase2<IntToType<1>, int, SignedIntPolicy>;
using TextPropertyBase = PropertyBase2<IntToType<1>, String, StringPropertyPolicy>;

// The policy is taken by value, so a test has to finish setting its save mode, default or editor
// style before calling this. Later changes to the caller's copy do not reach the property.
RCPtr<IntPropertyBase> widthProperty(Owner& owner, SignedIntPolicy policy = {})
{
    return makeProperty(
        policy, describeProperty("width", "Width", "The width."), [&owner] { return owner.width; },
        [&owner](int w) {
            // The hook may destroy the property and this setter with it:
            // only locals are used after it.
            Owner& o = owner;
            // Counted before the hook runs, so a write whose hook throws is still counted.
            ++o.setCalls;
            if (o.onSetWidth)
                o.onSetWidth(w);
            // Stored after the hook, so a throwing hook leaves the old width in place. A hook that
            // destroys the property still lets the new width arrive, because the owner outlives
            // it.
            o.width = w;
        });
}

RCPtr<TextPropertyBase> titleProperty(Owner& owner)
{
    return makeProperty(
        StringPropertyPolicy(), describeProperty("title", "Title"),
        [&owner] { return owner.title; }, [&owner](const String& t) { owner.title = t; });
}

// Records the texts handed to the exception reporter.
class ReporterCapture
{
public:
    std::vector<String> texts;

private:
    // Declared after texts, so it is destroyed first and the callback cannot run on a dead vector.
    // The callback captures this, which ties the hook to the object's address.
    ui::ExceptionReporterHook::Scope reporter_{
        [this](const String& text) { texts.push_back(text); }};
};

class Listener : public PropertyListener
{
public:
    void propertyChanged(Property* property) override
    {
        // Counted before the hook, so a call is recorded even when the hook destroys the property
        // or sets off a nested notification.
        ++calls;
        if (onChanged)
            onChanged(property);
    }
    int calls = 0;
    std::function<void(Property*)> onChanged;
};

// --- Write path ------------------------------------------------------------

TEST(PropertyWrite, EqualValuesAndExpiredPropertiesAreIgnored)
{
    Owner owner;
    auto width = widthProperty(owner);
    Listener listener;
    width->addListener(&listener);
    std::vector<int> emitted;
    width->changedSignal.connect([&](int v) { emitted.push_back(v); });

    // The owner starts at 10, so this write is a real change. The next two carry 20 again, once as
    // a variant and once typed, and stop before the setter; that is why the counts below stay at
    // 1.
    width->setValueText("20");
    width->setValue(Variant(20));
    width->writeValue(20);
    EXPECT_EQ(owner.setCalls, 1);
    EXPECT_EQ(emitted, std::vector<int>{20});
    EXPECT_EQ(listener.calls, 1);

    // From here the three write paths are silently dropped, while a typed read throws. The owner
    // keeps 20.
    width->expire();
    width->setValueText("30");
    width->setValue(Variant(30));
    width->writeValue(30);
    EXPECT_EQ(owner.width, 20);
    EXPECT_EQ(owner.setCalls, 1);
    EXPECT_THROW(width->typedValue(), ObjectExpiredException);
    // An expired property announces nothing.
    width->valueChanged();
    EXPECT_EQ(listener.calls, 1);
    // The listener is declared after the property and so is destroyed before it. Detaching it
    // leaves the property no pointer to a dead object.
    width->removeListener(&listener);
}

TEST(PropertyWrite, TextVariantsAreParsedAndOthersConverted)
{
    Owner owner;
    auto width = widthProperty(owner);
    width->setValue(Variant(String("42")));
    EXPECT_EQ(owner.width, 42);
    width->setValue(Variant(std::string("43")));
    EXPECT_EQ(owner.width, 43);
    width->setValue(Variant(44.0));
    EXPECT_EQ(owner.width, 44);
    // Neither a number nor a text: nothing changes.
    width->setValue(Variant(Variant::List{}));
    // Text that does not parse as an integer leaves the held value alone instead of turning it
    // into zero.
    width->setValueText("abc");
    EXPECT_EQ(owner.width, 44);
    EXPECT_EQ(width->value(), Variant(44));
}

TEST(PropertyWrite, SetterExceptionIsReportedAndTheHeldValueAnnounced)
{
    ReporterCapture reporter;
    Owner owner;
    // The hook throws before the setter stores the width, so the owner still holds 10 when the
    // write of 99 fails.
    owner.onSetWidth = [](int) { throw std::runtime_error("too wide"); };
    auto width = widthProperty(owner);
    std::vector<int> emitted;
    width->changedSignal.connect([&](int v) { emitted.push_back(v); });

    // The exception stays inside the write and goes to the reporter. The signal still fires, with
    // 10 rather than 99, so a display showing the rejected text can return to the real value.
    EXPECT_NO_THROW(width->setValueText("99"));
    EXPECT_EQ(reporter.texts, std::vector<String>{String("too wide")});
    // The displays learn the value actually held.
    EXPECT_EQ(emitted, std::vector<int>{10});
}

TEST(PropertyWrite, SetterThatDestroysThePropertyEndsTheWrite)
{
    Owner owner;
    auto width = widthProperty(owner);
    // The write goes through a raw pointer because the hook empties width while the call is still
    // running. The pointer dangles once writeValue returns and is not used again.
    IntPropertyBase* raw = width.get();
    bool signalled = false;
    width->changedSignal.connect([&](int) { signalled = true; });
    owner.onSetWidth = [&](int) { width.reset(); };
    raw->writeValue(5);
    EXPECT_FALSE(signalled);
    // The setter finishes its own work after the property has gone, so the owner holds 5 although
    // no signal was sent.
    EXPECT_EQ(owner.width, 5);
}

TEST(PropertyWrite, ListenersAreSkippedWhenTheSignalDestroysTheProperty)
{
    Owner owner;
    auto width = widthProperty(owner);
    Listener listener;
    width->addListener(&listener);
    IntPropertyBase* raw = width.get();
    // The signal is emitted before the listeners are called. Dropping the test's reference here
    // destroys the property between the two steps, so the write has to notice that and stop.
    width->changedSignal.connect([&](int) { width.reset(); });
    raw->writeValue(5);
    EXPECT_EQ(listener.calls, 0);
}

// --- Listeners -------------------------------------------------------------

TEST(PropertyListeners, AddedOnceAndCalledInOrder)
{
    Owner owner;
    auto width = widthProperty(owner);
    std::vector<int> order;
    Listener a, b;
    a.onChanged = [&](Property*) { order.push_back(1); };
    b.onChanged = [&](Property*) { order.push_back(2); };
    width->addListener(&a);
    width->addListener(&b);
    // A duplicate add is ignored and keeps the original position; otherwise the recorded order
    // would be 1, 2, 1.
    width->addListener(&a);
    // Changing the enabled state notifies the listeners too, without a value being written.
    width->setEnabled(false);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_FALSE(width->isEnabled());
}

struct RemovalCase
{
    const char* name;
    // Which listener (0, 1 or 2) listener 0 removes while notified.
    int removes;
    // The indexes expected in the first notification, in call order.
    std::vector<int> called;
};

class PropertyListenerRemoval : public ::testing::TestWithParam<RemovalCase>
{};

TEST_P(PropertyListenerRemoval, RemovalDuringNotificationIsSafe)
{
    const RemovalCase& c = GetParam();
    Owner owner;
    auto width = widthProperty(owner);
    Listener listeners[3];
    std::vector<int> called;
    for (int i = 0; i < 3; ++i) {
        listeners[i].onChanged = [&, i](Property* p) {
            called.push_back(i);
            // The removal happens while the property is walking its listeners, so the entry must
            // not shift the ones behind it. Removing 1 must still let 2 be called, giving 0, 2.
            if (i == 0)
                p->removeListener(&listeners[c.removes]);
        };
        width->addListener(&listeners[i]);
    }
    width->writeValue(1);
    EXPECT_EQ(called, c.called);
    EXPECT_FALSE(width->hasListener(&listeners[c.removes]));

    // The entry is gone for good; the others are still called.
    called.clear();
    // Replaces the removing hook with one that just records, so the second round shows the list as
    // the first one left it.
    listeners[0].onChanged = [&](Property*) { called.push_back(0); };
    // The value must differ from the 1 written before, since writing an equal value announces
    // nothing.
    width->writeValue(2);
    std::vector<int> rest;
    for (int i = 0; i < 3; ++i)
        if (i != c.removes)
            rest.push_back(i);
    EXPECT_EQ(called, rest);
}

// A listener that removes itself is already being called, so all three run in the first round. One
// removed before its turn is skipped in that same round. The lambda turns each name into the
// test's suffix, so names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Cases, PropertyListenerRemoval,
                         ::testing::Values(RemovalCase{"itself", 0, {0, 1, 2}},
                                           RemovalCase{"later", 2, {0, 1}},
                                           RemovalCase{"next", 1, {0, 2}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PropertyListeners, NestedNotificationUnlinksOnlyAtTheOutermost)
{
    Owner owner;
    auto width = widthProperty(owner);
    Listener first, second;
    bool nested = false;
    first.onChanged = [&](Property* p) {
        // Ends the recursion: the setEnabled call below notifies this same listener again.
        if (nested)
            return;
        nested = true;
        p->removeListener(&second);
        // A nested notification neither calls nor unlinks the cleared entry.
        p->setEnabled(false);
        EXPECT_FALSE(p->hasListener(&second));
    };
    width->addListener(&first);
    width->addListener(&second);
    width->writeValue(3);
    EXPECT_EQ(second.calls, 0);
    // One call comes from the write of 3 and one from the nested setEnabled. The second listener
    // was removed before its turn in either round, so it gets none.
    EXPECT_EQ(first.calls, 2);
}

TEST(PropertyListeners, ListenerThatDestroysThePropertyStopsTheNotification)
{
    Owner owner;
    auto width = widthProperty(owner);
    Listener killer, after;
    killer.onChanged = [&](Property*) { width.reset(); };
    auto* raw = width.get();
    raw->addListener(&killer);
    raw->addListener(&after);
    // The killer was added first, so the property is gone before the next listener's turn and the
    // loop must not touch its list again.
    raw->setEnabled(false);
    EXPECT_EQ(after.calls, 0);
}

// --- Defaults, saving and availability ------------------------------------

struct SaveCase
{
    int saveMode;
    int value;
    bool isDefault;
    bool shouldSave;
};

class PropertySaveMode : public ::testing::TestWithParam<SaveCase>
{};

TEST_P(PropertySaveMode, ShouldSaveFollowsTheSaveMode)
{
    const SaveCase& c = GetParam();
    Owner owner;
    owner.width = c.value;
    SignedIntPolicy policy;
    policy.saveMode = c.saveMode;
    // Every case compares against a default of 10, so a width of 10 is the default and 5 is not.
    policy.setDefault(10);
    auto width = widthProperty(owner, policy);
    EXPECT_EQ(width->isDefault(), c.isDefault);
    EXPECT_EQ(width->shouldSave(), c.shouldSave);
}

// Mode 0 leaves even the changed value 5 unsaved, and mode 1 saves the default 10. Mode 2 decides
// by comparison: 10 is skipped and 5 is saved.
INSTANTIATE_TEST_SUITE_P(Cases, PropertySaveMode,
                         ::testing::Values(SaveCase{0, 5, false, false},
                                           SaveCase{1, 10, true, true},
                                           SaveCase{2, 10, true, false},
                                           SaveCase{2, 5, false, true}));

TEST(PropertyAvailability, TestRunsOnRequestAndReportsChanges)
{
    Owner owner;
    auto width = widthProperty(owner);
    // The result tells whether availability changed, not whether the property is available.
    // Without a test nothing can change; a test answering true matches the initial state, so that
    // gives false as well.
    EXPECT_FALSE(width->updateAvailability());
    bool answer = true;
    width->setAvailabilityTest([&] { return answer; });
    EXPECT_FALSE(width->updateAvailability());
    answer = false;
    EXPECT_TRUE(width->updateAvailability());
    EXPECT_FALSE(width->isAvailable());
    // The answer is still false, as at the last update, so no change is reported.
    EXPECT_FALSE(width->updateAvailability());
}

TEST(PropertyEquals, SameInstantiationComparesTypedValues)
{
    Owner a, b;
    a.width = 7;
    b.width = 7;
    auto x = widthProperty(a);
    auto y = widthProperty(b);
    EXPECT_TRUE(x->equals(*y));
    // Changed directly in the owner, with no write through the property. The comparison sees it
    // because it reads through the getters.
    b.width = 8;
    EXPECT_FALSE(x->equals(*y));
    // Another policy for the same value type is another instantiation.
    auto unsignedWidth = makeProperty(
        UnsignedIntPolicy(), describeProperty("width", "Width"), [] { return 7u; },
        [](unsigned) {});
    EXPECT_FALSE(x->equals(*unsignedWidth));
}

// --- Multi-properties -------------------------------------------------------

TEST(MultiPropertyTest, MadeOnlyOverPropertiesOfTheSameType)
{
    Owner a, b;
    auto x = widthProperty(a);
    auto text = titleProperty(b);
    auto unsignedWidth = makeProperty(
        UnsignedIntPolicy(), describeProperty("width", "Width"), [] { return 7u; },
        [](unsigned) {});
    Property* mixedValues[] = {x.get(), text.get()};
    EXPECT_FALSE(x->makeMulti(mixedValues, 2));
    // Both hold integers, but their policies differ, and that is enough to refuse.
    Property* mixedPolicies[] = {x.get(), unsignedWidth.get()};
    EXPECT_FALSE(x->makeMulti(mixedPolicies, 2));

    auto single = makeProperty(
        SignedIntPolicy(), describeProperty("w", "W", "", PropertyDescription::kNoMultiEdit),
        [] { return 1; }, [](int) {});
    // The same property twice rules out a type mismatch, so the refusal must come from the
    // kNoMultiEdit flag.
    Property* same[] = {single.get(), single.get()};
    EXPECT_FALSE(single->makeMulti(same, 2));
}

TEST(MultiPropertyTest, MultiMembersAreFlattenedAndWrittenThroughTheirOwnPath)
{
    Owner a, b, c;
    a.width = 1;
    b.width = 1;
    c.width = 3;
    auto x = widthProperty(a);
    auto y = widthProperty(b);
    auto z = widthProperty(c);
    Property* pair[] = {x.get(), y.get()};
    RefCountedGuardedPtr<Property> inner = x->makeMulti(pair, 2);
    ASSERT_TRUE(inner);
    Property* all[] = {inner.get(), z.get()};
    RefCountedGuardedPtr<Property> multi = x->makeMulti(all, 2);
    ASSERT_TRUE(multi);
    auto* typed = dynamic_cast<MultiProperty<IntPropertyBase>*>(multi.get());
    ASSERT_NE(typed, nullptr);
    // The inner multi-property is replaced by its two members, giving x, y and z rather than inner
    // and z.
    EXPECT_EQ(typed->members().size(), 3u);
    EXPECT_TRUE(multi->isMulti());
    EXPECT_FALSE(multi->isUniform());
    // With values 1, 1 and 3 the text shown is the first member's.
    EXPECT_EQ(multi->valueText(), "1");

    int memberChanges = 0;
    for (auto* p : {x.get(), y.get(), z.get()})
        p->changedSignal.connect([&](int) { ++memberChanges; });
    // The first member already holds 1; the others still take it.
    multi->setValueText("1");
    EXPECT_EQ(c.width, 1);
    // Each member applies its own equality check. x and y already hold 1 and stay silent, so just
    // z, going from 3 to 1, signals.
    EXPECT_EQ(memberChanges, 1);
    EXPECT_TRUE(multi->isUniform());

    // An expired member drops its share of the write, so c keeps 1 while a and b take 4.
    z->expire();
    multi->setValueText("4");
    EXPECT_EQ(a.width, 4);
    EXPECT_EQ(b.width, 4);
    EXPECT_EQ(c.width, 1);

    // One unavailable member makes the whole unavailable. The enabled state is tracked separately
    // and is still true at this point.
    z->setAvailable(false);
    EXPECT_FALSE(multi->isAvailable());
    EXPECT_TRUE(multi->isEnabled());
    y->setEnabled(false);
    EXPECT_FALSE(multi->isEnabled()) << "enabled only when every member is";
}

// --- Archiving -------------------------------------------------------------

TEST(PropertyArchive, ValueAttributeRoundTripAndMissingAttribute)
{
    Owner owner;
    owner.title = "Hello";
    auto title = titleProperty(owner);
    korr::testing::ArchiveNode root;
    {
        korr::testing::TreeArchive out(root, false);
        title->serialize(out);
    }
    EXPECT_EQ(root.attributes["value"], "Hello");

    // Overwritten so that the check after reading can pass only if the archive restored the text.
    owner.title = "Changed";
    {
        korr::testing::TreeArchive in(root, true);
        title->serialize(in);
    }
    EXPECT_EQ(owner.title, "Hello");

    // No attribute: the empty text.
    korr::testing::ArchiveNode empty;
    korr::testing::TreeArchive in(empty, true);
    title->serialize(in);
    EXPECT_EQ(owner.title, "");
}

// A property that records its unset state, for the base class's archiving.
class UnsettableProperty : public PropertyCategory
{
public:
    UnsettableProperty() : PropertyCategory("u", "U") {}
    String valueText() const override { return text; }
    void setValueText(const String& t) override { text = t; }
    bool isUnset() const override { return unsetFlag; }
    void setUnset(bool flag) override { unsetFlag = flag; }
    // Calls Property's version directly, passing over PropertyCategory, so that the base class's
    // handling of the attribute is what gets tested.
    void serialize(Archive& archive) override { Property::serialize(archive); }
    String text = "x";
    bool unsetFlag = false;
};

TEST(PropertyArchive, BaseClassMarksAMissingAttributeUnset)
{
    RCPtr<UnsettableProperty> p(new UnsettableProperty);
    korr::testing::ArchiveNode empty;
    {
        korr::testing::TreeArchive in(empty, true);
        p->serialize(in);
    }
    EXPECT_TRUE(p->isUnset());
    EXPECT_EQ(p->text, "");

    korr::testing::ArchiveNode withValue;
    withValue.attributes["value"] = "y";
    korr::testing::TreeArchive in(withValue, true);
    // Starts from the unset state left by the first read, so this also shows that a present
    // attribute clears the flag.
    p->serialize(in);
    EXPECT_FALSE(p->isUnset());
    EXPECT_EQ(p->text, "y");
}

// --- Categories and weak proxies -----------------------------------------

TEST(PropertyCategoryTest, HeadingWithoutValue)
{
    RCPtr<PropertyCategory> category(new PropertyCategory("layout", "Layout"));
    EXPECT_EQ(category->asCategory(), category.get());
    EXPECT_TRUE(category->isCategory());
    EXPECT_FALSE(category->hasValue());
    EXPECT_TRUE(category->isDefault());
    // A category counts as default yet is saved until it is excluded explicitly.
    EXPECT_TRUE(category->shouldSave());
    EXPECT_TRUE(category->value().isEmpty());
    category->excludeFromSave();
    EXPECT_FALSE(category->shouldSave());
}

TEST(PropertyWeakProxyTest, ForwardsWhileTheTargetLivesThenStandsIn)
{
    for (bool standsAlone : {false, true}) {
        SCOPED_TRACE(standsAlone);
        Owner owner;
        auto width = widthProperty(owner);
        RCPtr<PropertyWeakProxy> proxy(
            new PropertyWeakProxy(width.get(), "proxy", "Proxy", "Stands in.", standsAlone));
        // While the target lives its id wins over the proxy's own "proxy", which appears after the
        // target is gone.
        EXPECT_EQ(proxy->id(), "width");
        EXPECT_EQ(proxy->asCategory(), nullptr);
        EXPECT_FALSE(proxy->isCategory());
        proxy->setValueText("12");
        EXPECT_EQ(owner.width, 12);
        EXPECT_EQ(proxy->valueText(), "12");
        proxy->setExpanded(false);
        // A stand-alone proxy keeps its own expanded state.
        EXPECT_EQ(proxy->isExpanded(), standsAlone ? false : width->isExpanded());

        // The proxy does not keep its target alive, so dropping this reference destroys it and the
        // proxy falls back on its own texts and empty values.
        width.reset();
        EXPECT_EQ(proxy->id(), "proxy");
        EXPECT_EQ(proxy->name(), "Proxy");
        EXPECT_EQ(proxy->hint(), "Stands in.");
        EXPECT_TRUE(proxy->isExpired());
        EXPECT_EQ(proxy->valueText(), "");
        EXPECT_TRUE(proxy->value().isEmpty());
        EXPECT_FALSE(proxy->hasValue());
        EXPECT_TRUE(proxy->isDefault());
        EXPECT_EQ(proxy->createEditor(nullptr, nullptr), nullptr);
        // Once the target is gone, a stand-alone proxy acts as a category itself; the other kind
        // still returns null.
        EXPECT_EQ(proxy->asCategory(), standsAlone ? proxy.get() : nullptr);
        // Without a target the write goes nowhere, and the owner keeps the 12 written earlier.
        proxy->setValueText("13");
        EXPECT_EQ(owner.width, 12);
    }
}

// --- Editors -----------------------------------------------------------------

TEST(PropertyEditorStyle, GridCellsGetNoBorderFormsTheThemedOne)
{
    // Creating the factory is what makes editors available; without one, createEditor returns
    // null.
    korr::testing::FakeEditorFactory factory;
    Owner owner;
    SignedIntPolicy policy;
    policy.editorStyle = 0x1234;
    auto width = widthProperty(owner, policy);
    auto styleOf = [&](wxWindow* w) {
        return factory.control<korr::testing::FakeIntegerEdit>(w)->style;
    };
    EXPECT_EQ(styleOf(width->createEditor(nullptr, nullptr)), 0x1234);
    // A request's last field picks the style, and the result replaces the policy's 0x1234 instead
    // of being combined with it.
    EXPECT_EQ(styleOf(width->createEditor(EditorRequest{nullptr, nullptr, true})), 0x200000);
    EXPECT_EQ(styleOf(width->createEditor(EditorRequest{nullptr, nullptr, false})), 0x10000000);
}

TEST(PropertyEditorStyle, DestroyEditorGoesToTheFactory)
{
    korr::testing::FakeEditorFactory factory;
    Owner owner;
    auto width = widthProperty(owner);
    wxWindow* editor = width->createEditor(nullptr, nullptr);
    EXPECT_EQ(factory.count(), 1u);
    width->destroyEditor(nullptr, editor);
    EXPECT_EQ(factory.count(), 0u);
    // The editor is gone: later changes reach no control.
    width->writeValue(77);
    EXPECT_EQ(owner.width, 77);
}

TEST(PropertyEditorStyle, NoFactoryNoEditor)
{
    Owner owner;
    auto width = widthProperty(owner);
    EXPECT_EQ(width->createEditor(nullptr, nullptr), nullptr);
}

} // namespace
