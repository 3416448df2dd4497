/*
 * Follows guarded and counted pointers through the life and death of their targets. GuardedPtr
 * only observes and learns from a guard word, shared by the pointers to one object, that the
 * target died; RefCountedGuardedPtr also holds a reference that keeps it alive; RCPtr only counts.
 * The helper types report their destruction through pointers to locals of the test, since a dead
 * object cannot be asked.
 */
#include "core/foundation/base/GuardedObject.h"

#include <gtest/gtest.h>
#include <thread>

using namespace korr;

namespace {

struct Target : GuardedObject
{
    int value = 7;
};

struct Counted : RefCountedGuardedObject
{
    explicit Counted(int* deleted) : deleted(deleted) {}
    ~Counted() override { ++*deleted; }
    int* deleted;
};

struct Plain : RCObject
{
    explicit Plain(std::vector<std::string>* events) : events(events) {}
    ~Plain() override { events->push_back("destroyed"); }
    void onLastRelease() override { events->push_back("last release"); }
    std::vector<std::string>* events;
};

// A second base first, so the counted part is not at the start of the object.
struct Padding
{
    virtual ~Padding() = default;
    long pad = 1;
};
struct Shifted : Padding, RCObject
{
};

} // namespace

TEST(GuardedPtr, LearnsThatItsTargetDied)
{
    auto* t = new Target;
    GuardedPtr<Target> p(t);
    EXPECT_TRUE(p.isValid());
    EXPECT_EQ(p->value, 7);
    // The copy has to learn of the death as well, not only the pointer made from the object
    // itself.
    GuardedPtr<Target> copy(p);
    delete t;
    EXPECT_FALSE(p.isValid());
    EXPECT_TRUE(p.isNull());
    EXPECT_EQ(p.get(), nullptr);
    EXPECT_EQ(copy.get(), nullptr);
}

TEST(GuardedPtr, NoWordWithoutAPointer)
{
    // The word comes into being with the first pointer, so an object that is never pointed to has
    // none.
    Target t;
    EXPECT_FALSE(t.hasGuardWord());
    {
        GuardedPtr<Target> p(&t);
        EXPECT_TRUE(t.hasGuardWord());
    }
}

TEST(GuardedPtr, UntrackedIsAlwaysValid)
{
    GuardedPtr<Target> p(nullptr, GuardedPtr<Target>::Untracked{});
    EXPECT_TRUE(p.isValid());
    EXPECT_EQ(p.get(), nullptr);
    GuardedPtr<int> q(new int(3)); // not a guarded object: untracked
    EXPECT_TRUE(q.isUntracked());
    // Freed by hand: the untracked pointer does not own the int and would not learn of its end.
    delete q.get();
}

TEST(GuardedPtr, AssignRebindAndMove)
{
    Target a, b;
    GuardedPtr<Target> p(&a);
    // Assigning the target it already has must leave the pointer valid.
    p.assign(&a);
    EXPECT_EQ(p.get(), &a);
    p.assign(&b);
    EXPECT_EQ(p.get(), &b);
    GuardedPtr<Target> moved(std::move(p));
    EXPECT_EQ(moved.get(), &b);
    EXPECT_TRUE(p.isNull());
    moved.reset();
    EXPECT_TRUE(moved.isNull());
}

TEST(GuardedPtr, ConcurrentFirstPointersShareOneWord)
{
    // Both threads may be the first to ask for the word; a single round might not let them meet,
    // hence the many.
    for (int round = 0; round < 200; ++round) {
        Target t;
        GuardedPtr<Target> p1, p2;
        std::thread a([&] { p1 = GuardedPtr<Target>(&t); });
        std::thread b([&] { p2 = GuardedPtr<Target>(&t); });
        a.join();
        b.join();
        ASSERT_EQ(p1.guardWord(), p2.guardWord());
        // Only the two pointers that remain are counted; the temporaries they were assigned from
        // must have left nothing behind. The mask takes the alive flag out of the comparison.
        EXPECT_EQ(p1.guardWord()->load() & GuardedObject::kCountMask, 2u);
    }
}

TEST(GuardedPtr, FullCountRaisesAndLeavesTheWordAlone)
{
    // All count bits are set, so there is no room for one more pointer. A bare word is enough,
    // since guardAddRef needs no object.
    GuardWord word(GuardedObject::kAlive | GuardedObject::kCountMask);
    EXPECT_THROW(GuardedObject::guardAddRef(&word), EBadGuardedPtr);
    EXPECT_EQ(word.load(), GuardedObject::kAlive | GuardedObject::kCountMask);
}

TEST(RefCountedGuardedPtr, KeepsItsTargetAlive)
{
    int deleted = 0;
    auto* c = new Counted(&deleted);
    RCPtr<Counted> strong(c);
    RefCountedGuardedPtr<Counted> p(c);
    EXPECT_EQ(c->refCount(), 2);
    // p is now the only holder, so its reset below is what deletes the object.
    strong.reset();
    EXPECT_EQ(deleted, 0);
    EXPECT_TRUE(p.isValid());
    p.reset();
    EXPECT_EQ(deleted, 1);
}

TEST(RefCountedGuardedPtr, ExplicitDeleteInvalidatesWithoutTouchingTheCount)
{
    int deleted = 0;
    auto* c = new Counted(&deleted);
    RefCountedGuardedPtr<Counted> p(c);
    RefCountedGuardedPtr<Counted> q(p);
    EXPECT_EQ(c->refCount(), 2);
    delete c; // owner deletes it outright
    EXPECT_FALSE(p.isValid());
    // Both pointers still hold a reference from before the delete. Letting go must not count down
    // in the dead object or delete it again, so deleted stays at 1.
    p.reset();
    q = RefCountedGuardedPtr<Counted>();
    EXPECT_EQ(deleted, 1);
}

TEST(RefCountedGuardedPtr, AssignmentMovesTheStrongReference)
{
    // Declared before the pointers, so it is still there when they go at the end and the last
    // Counted writes to it.
    int deleted = 0;
    RefCountedGuardedPtr<Counted> a(new Counted(&deleted));
    RefCountedGuardedPtr<Counted> b(new Counted(&deleted));
    a = b;
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(a->refCount(), 2);
    auto& alias = a;
    // A self-assignment that released its reference without taking a new one would leave the count
    // at 1.
    a = alias;
    EXPECT_EQ(b->refCount(), 2);
}

TEST(RCObject, LastReleaseRunsBeforeTheDestructor)
{
    std::vector<std::string> events;
    {
        RCPtr<Plain> p(new Plain(&events));
        RCPtr<Plain> q = p;
        EXPECT_EQ(p->refCount(), 2);
    }
    EXPECT_EQ(events, (std::vector<std::string>{"last release", "destroyed"}));
}

TEST(RCPtr, WorksWhenTheCountedBaseIsNotFirst)
{
    // The counted base lies behind Padding, so its address differs from the object's own; counting
    // has to go through a proper conversion between the two.
    RCPtr<Shifted> p(new Shifted);
    RCPtr<Shifted> q;
    q = p;
    EXPECT_EQ(q->refCount(), 2);
    // Takes the raw pointer to the object q already holds: the count has to end where it began.
    q = q.get();
    EXPECT_EQ(q->refCount(), 2);
}

namespace {
struct Judge : GuardedPtrJudge
{
    bool accept = true;
    bool judge(GuardedObject*) const override { return accept; }
};
struct Updatable : GuardedObject
{
    int begins = 0, ends = 0;
    void beginUpdate() { ++begins; }
    void endUpdate() { ++ends; }
};
} // namespace

TEST(GuardedPtrPair, ValidWhileBothLiveAndTheJudgeAccepts)
{
    auto* judge = new Judge;
    auto* subject = new Target;
    GuardedPtrPair pair(judge, subject);
    EXPECT_TRUE(pair.isValid());
    judge->accept = false;
    EXPECT_FALSE(pair.isValid());
    // Accepting again first makes sure that the failure after the delete comes from the subject's
    // death, not from the judge.
    judge->accept = true;
    delete subject;
    EXPECT_FALSE(pair.isValid());
    delete judge;
    EXPECT_FALSE(pair.isValid());
    EXPECT_FALSE(GuardedPtrPair().isValid());
}

TEST(UpdateScope, BracketsOnlyALiveObject)
{
    Updatable u;
    {
        UpdateScope scope(&u);
        EXPECT_EQ(u.begins, 1);
    }
    EXPECT_EQ(u.ends, 1);
    auto* gone = new Updatable;
    {
        UpdateScope scope(gone);
        delete gone; // dies inside the scope: no end call reaches it
    }
}

TEST(GuardedPtr, EqualsARawPointer)
{
    auto* t = new Target;
    Target other;
    GuardedPtr<Target> p(t);
    EXPECT_TRUE(p.equals(t));
    EXPECT_FALSE(p.equals(&other));
    EXPECT_FALSE(p.equals(nullptr));
    delete t;
    // Empty and dead pointers both equal null, and nothing else.
    for (const GuardedPtr<Target>& invalid : {p, GuardedPtr<Target>()}) {
        EXPECT_TRUE(invalid.equals(nullptr));
        EXPECT_FALSE(invalid.equals(&other));
    }
}
