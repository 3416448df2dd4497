#include "core/models/properties/SettingsProperty.h"
#include "testing/TestSupport.h"

#include <functional>
#include <gtest/gtest.h>

using namespace korr;

namespace {

// A window's state: a width and a title.
struct FakeWindow
{
    int width = 100;
    String title = L"untitled";
    int applied = 0;

    SettingsPropertyList settings()
    {
        SettingsPropertyList list;
        list.add(
            L"w/width", [this] { return Variant(width); },
            [this](const Variant& v) {
                width = v.toInt();
                ++applied;
            });
        list.add(
            L"w/title", [this] { return Variant(title); },
            [this](const Variant& v) {
                title = v.toString();
                ++applied;
            });
        return list;
    }
};

// A clean store with its own file.
struct CleanStore
{
    CleanStore() { store.saveTo(String((dir / "s.xml").wstring())); }
    korr::testing::TempDir dir;
    Settings store;
};

} // namespace

TEST(SettingsProperties, LoadAndSaveAWindowsState)
{
    CleanStore s;
    FakeWindow window;
    SettingsPropertyList list = window.settings();

    // Nothing stored yet and Null defaults: no setter runs.
    list.load(s.store);
    EXPECT_EQ(window.applied, 0);

    window.width = 250;
    list.save(s.store);
    EXPECT_EQ(s.store.value(L"w/width").toInt(), 250);
    EXPECT_EQ(s.store.value(L"w/title").toString(), L"untitled");

    FakeWindow other;
    SettingsPropertyList otherList = other.settings();
    otherList.load(s.store);
    EXPECT_EQ(other.width, 250);
    EXPECT_EQ(other.applied, 2);

    // A default reaches the setter when the key is absent.
    int fallback = 0;
    SettingsPropertyLambda withDefault(
        L"w/absent", [] { return Variant(); }, [&](const Variant& v) { fallback = v.toInt(); },
        Variant(42));
    withDefault.load(s.store);
    EXPECT_EQ(fallback, 42);
}

TEST(SettingsProperties, SavingAnEqualValueLeavesTheStoreClean)
{
    CleanStore s;
    FakeWindow window;
    SettingsPropertyList list = window.settings();
    list.save(s.store);
    s.store.save();
    ASSERT_FALSE(s.store.isDirty());
    list.save(s.store);
    EXPECT_FALSE(s.store.isDirty());
}

TEST(SettingsProperties, PropertiesSharingAKey)
{
    CleanStore s;
    int first = 1, second = 2;
    SettingsPropertyList list;
    list.add(
        L"shared", [&] { return Variant(first); }, [&](const Variant& v) { first = v.toInt(); });
    list.add(
        L"shared", [&] { return Variant(second); }, [&](const Variant& v) { second = v.toInt(); });
    list.save(s.store);
    EXPECT_EQ(s.store.value(L"shared").toInt(), 2); // the later one wins
    first = 0;
    list.load(s.store);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 2);
}

TEST(SettingsProperties, EmptyCallablesAndTheApplicationStore)
{
    CleanStore s;
    s.store.setValue(L"k", 1);
    SettingsPropertyLambda empty(L"k", nullptr, nullptr);
    EXPECT_THROW(empty.load(s.store), std::bad_function_call);
    EXPECT_THROW(empty.save(s.store), std::bad_function_call);

    FakeWindow window;
    SettingsPropertyList list = window.settings();
    EXPECT_THROW(list.saveToApp(), InternalException);
    {
        const UserSettingsAccessorHook::Scope accessor([&] { return &s.store; });
        window.width = 7;
        list.saveToApp();
        window.width = 0;
        list.loadFromApp();
    }
    EXPECT_EQ(window.width, 7);
}
