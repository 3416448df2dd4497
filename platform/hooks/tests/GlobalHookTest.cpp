/*
 * Checks GlobalHook through four instantiations: two function hooks of equal signature, one
 * pointer hook and one record hook. The tests open guards in nested scopes or in std::optional,
 * then read the hook to see which guard's value is in effect. Hook state is process-wide, so a
 * test's guards have to be gone when it ends, or the next test would not start from the empty
 * value. The change counter is not reset between tests, so it is compared with a reading taken at
 * the start.
 */
#include "platform/hooks/GlobalHook.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace korr;

namespace {

// The tags are declared and never defined: they serve only to make each instantiation a distinct
// type.
struct NumberTag;
using NumberHook = GlobalHook<NumberTag, int(int)>;
struct OtherNumberTag;
using OtherNumberHook = GlobalHook<OtherNumberTag, int(int)>;

struct Source
{
    int value;
};
struct SourceTag;
using SourceHook = GlobalHook<SourceTag, const Source*>;

// Both members can be copied and default-constructed, which the hook's static_assert demands of a
// record.
struct Pair
{
    std::string name;
    std::function<int()> count;
};
struct PairTag;
using PairHook = GlobalHook<PairTag, Pair>;

// What the number hook answers for 1: 0 without a function.
int answer()
{
    // The hook is read once and the reference kept, so the test for emptiness and the call look at
    // the same function.
    const NumberHook::Value& function = NumberHook::get();
    return function ? function(1) : 0;
}

} // namespace

TEST(GlobalHook, aHookIsEmptyUntilAGuardInstallsAValue)
{
    EXPECT_FALSE(NumberHook::get());
    EXPECT_EQ(SourceHook::get(), nullptr);
    EXPECT_TRUE(PairHook::get().name.empty());
    EXPECT_FALSE(PairHook::get().count);
}

TEST(GlobalHook, guardsNestAndPutTheValueBeforeBackInReverse)
{
    // The pointer hook does not own what it points to, so the sources are declared before the
    // guards and outlive them.
    const Source outerSource{1};
    const Source innerSource{2};
    {
        NumberHook::Scope outer([](int n) { return n + 10; });
        const SourceHook::Scope outerPointer(&outerSource);
        EXPECT_EQ(answer(), 11);
        EXPECT_EQ(SourceHook::get(), &outerSource);
        {
            ScopedHook<NumberHook> inner([](int n) { return n + 20; });
            const SourceHook::Scope innerPointer(&innerSource);
            EXPECT_EQ(answer(), 21);
            EXPECT_EQ(SourceHook::get()->value, 2);
            // A covered guard still holds its own value: 1 + 10 = 11, while the hook itself
            // answers 21.
            EXPECT_EQ(outer.value()(1), 11);
        }
        EXPECT_EQ(answer(), 11);
        EXPECT_EQ(SourceHook::get(), &outerSource);
    }
    EXPECT_EQ(answer(), 0);
    EXPECT_EQ(SourceHook::get(), nullptr);
}

TEST(GlobalHook, anEmptyValueBringsTheDefaultBackForTheGuardsLife)
{
    const Source source{1};
    const NumberHook::Scope installed([](int n) { return n * 5; });
    const SourceHook::Scope pointer(&source);
    {
        // The null becomes an empty std::function, installed like any other value, so the guard
        // below is covered but not removed.
        const NumberHook::Scope none(nullptr);
        const SourceHook::Scope noPointer(nullptr);
        EXPECT_EQ(answer(), 0);
        EXPECT_EQ(SourceHook::get(), nullptr);
    }
    EXPECT_EQ(answer(), 5);
    EXPECT_EQ(SourceHook::get(), &source);
}

TEST(GlobalHook, eachTagIsAHookOfItsOwn)
{
    const NumberHook::Scope number([](int n) { return n + 1; });
    EXPECT_EQ(answer(), 2);
    EXPECT_FALSE(OtherNumberHook::get());
    const OtherNumberHook::Scope other([](int n) { return n + 2; });
    EXPECT_EQ(OtherNumberHook::get()(1), 3);
    EXPECT_EQ(answer(), 2);
}

TEST(GlobalHook, aRecordIsReadWholeFromTheInnermostGuard)
{
    const PairHook::Scope outer(Pair{"outer", [] { return 1; }});
    {
        // Records are not merged field by field: the inner null count hides the outer one.
        const PairHook::Scope inner(Pair{"inner", nullptr});
        EXPECT_EQ(PairHook::get().name, "inner");
        EXPECT_FALSE(PairHook::get().count);
    }
    EXPECT_EQ(PairHook::get().name, "outer");
    EXPECT_EQ(PairHook::get().count(), 1);
}

// Guards that end out of order: each takes out only its own value, and what
// comes back is always a value of a guard that still lives.
TEST(GlobalHook, aGuardThatEndsOutOfOrderTakesOutOnlyItsOwnValue)
{
    // With the argument 1, guard i answers 1 + i, and 0 means no guard is left. For "middle
    // first", ending guard 1 leaves guard 2 on top (3), ending 2 uncovers guard 0 (1), and ending
    // 0 empties the hook (0).
    struct Case
    {
        const char* name;
        std::vector<int> endOrder; // indices of guards 0 (outermost) to 2
        std::vector<int> expectedAfterEach;
    };
    const Case cases[] = {
        {"reverse", {2, 1, 0}, {2, 1, 0}},
        {"outermost first", {0, 2, 1}, {3, 2, 0}},
        {"middle first", {1, 2, 0}, {3, 1, 0}},
        {"in order of making", {0, 1, 2}, {3, 3, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A guard cannot be moved, so each is built in place and can be ended by reset in whatever
        // order the case lists.
        std::optional<NumberHook::Scope> guards[3];
        for (int i = 0; i < 3; ++i)
            guards[i].emplace([i](int n) { return n + i; });
        EXPECT_EQ(answer(), 3);
        for (std::size_t step = 0; step < c.endOrder.size(); ++step) {
            guards[c.endOrder[step]].reset();
            EXPECT_EQ(answer(), c.expectedAfterEach[step]) << "after step " << step;
        }
        // A guard made after the others ended stands on the empty value.
        {
            const NumberHook::Scope later([](int n) { return n + 7; });
            EXPECT_EQ(answer(), 8);
        }
        EXPECT_EQ(answer(), 0);
    }
}

TEST(GlobalHook, everyGuardThatBeginsOrEndsCountsAsAChange)
{
    const unsigned long long before = NumberHook::changes();
    const unsigned long long otherBefore = OtherNumberHook::changes();
    std::optional<NumberHook::Scope> outer(std::in_place, [](int n) { return n; });
    EXPECT_EQ(NumberHook::changes(), before + 1);
    {
        const NumberHook::Scope inner(nullptr);
        EXPECT_EQ(NumberHook::changes(), before + 2);
    }
    outer.reset();
    // Two guards began and two ended, hence four; the guard with the empty value counts too.
    EXPECT_EQ(NumberHook::changes(), before + 4);
    EXPECT_EQ(OtherNumberHook::changes(), otherBefore);
}

TEST(GlobalHook, aFunctionStaysValidWhileItOpensGuardsOfItsOwn)
{
    std::vector<int> seen;
    const NumberHook::Scope outer([&](int n) {
        // While it answers, an inner guard takes over and ends again.
        {
            const NumberHook::Scope inner([](int m) { return m * 100; });
            // The inner guard answers 1 * 100 = 100 and is gone before 1 is recorded, which gives
            // the order {100, 1}.
            seen.push_back(answer());
        }
        seen.push_back(n);
        return n + 1;
    });
    EXPECT_EQ(answer(), 2);
    EXPECT_EQ(seen, (std::vector<int>{100, 1}));
}

TEST(GlobalHook, aPointerIsReadOnOtherThreadsWithoutTouchingTheGuard)
{
    const Source first{1};
    const Source second{2};
    std::optional<SourceHook::Scope> guard(std::in_place, &first);
    const Source* read = nullptr;
    std::thread reader([&] { read = SourceHook::get(); });
    // Joining before the check makes the reader's write to the plain pointer visible here without
    // a lock.
    reader.join();
    EXPECT_EQ(read, &first);
    guard.reset();
    guard.emplace(&second);
    std::thread later([&] { read = SourceHook::get(); });
    later.join();
    EXPECT_EQ(read, &second);
}

TEST(GlobalHook, guardsOfOneHookMayBeginAndEndOnSeveralThreads)
{
    const NumberHook::Scope base([](int n) { return n; });
    std::vector<std::thread> threads;
    // Four threads open and close 200 guards each, so guards may end while ones made later on
    // other threads still live.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i) {
                const NumberHook::Scope own([t](int n) { return n + t; });
            }
        });
    }
    // The functions live in the threads' guards, so the hook is called only after the joins. Then
    // base alone remains and answers 1.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(answer(), 1);
}
