// The tree of generated descriptions against their token lists: a generic
// walk (parameters, slots, list elements, IF_DATA items) reaches one block
// object for every "/begin" token and no other, every list answers its
// elements in file order under its owner, every filled slot its child.
#include "ecu/a2l/File.h"
#include "ecu/a2l/testsupport/A2lGenerator.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// The walk descends from the File through lists, slots and numbered children, and records the
// first token index of each block it meets. The test then collects the "/begin" tokens straight
// from the token list, without using the tree, and compares the two. Both sides are multisets, so
// a block reached twice makes them differ just as a missed one does.
struct Walk
{
    std::multiset<std::uint32_t> blockTokens;
    std::size_t listElements = 0;
    std::size_t filledSlots = 0;
};

void walk(const A2L::Object& object, Walk& seen)
{
    const std::uint16_t kind = object.kind();
    if (kind == A2L::GenericList::kKind) {
        const auto& list = static_cast<const A2L::GenericList&>(object);
        const A2L::Object* previous = nullptr;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const A2L::Object* element = list.at(i);
            // A failed ASSERT returns from this call of walk only; the callers carry on with their
            // own children.
            ASSERT_NE(element, nullptr);
            EXPECT_EQ(list.child(static_cast<int>(i)), element);
            EXPECT_EQ(element->parent(), list.parent());
            // Records keep no first token of their own.
            if (element->hasToken()) {
                // Compares with the last element that had a token, so elements without one in
                // between don't break the order check.
                if (previous)
                    EXPECT_GT(element->tokenIndex(), previous->tokenIndex());
                previous = element;
            }
            ++seen.listElements;
            walk(*element, seen);
        }
        // The index just past the end must answer null, because the generic loops below stop at
        // the first null child.
        EXPECT_EQ(list.child(static_cast<int>(list.size())), nullptr);
        return;
    }
    if (kind == A2L::GenericPtr::kKind) {
        const auto& slot = static_cast<const A2L::GenericPtr&>(object);
        if (const A2L::Object* child = slot.get()) {
            // A slot is not the parent of what it holds: the child names the slot's own parent, as
            // list elements do.
            EXPECT_EQ(child->parent(), slot.parent());
            ++seen.filledSlots;
            walk(*child, seen);
        }
        return;
    }
    // The top four bits of the kind select blocks: 0x5012 masks to 0x5000 and counts, 0x6001 masks
    // to 0x6000 and doesn't.
    if ((kind & 0xF000) == 0x5000 && object.token() && object.token().kind() == A2L::Begin)
        seen.blockTokens.insert(object.tokenIndex());
    // The values of a fixed array belong to the array's owner.
    const A2L::Object* owner = kind == 0x6001 ? object.parent() : &object;
    for (int i = 0;; ++i) {
        const A2L::Object* child = object.child(i);
        if (!child)
            break;
        EXPECT_EQ(child->parent(), owner);
        walk(*child, seen);
    }
    for (int k = 0;; ++k) {
        // Slots have their own index range starting at kSlot, so the loop above, which counts from
        // 0 to the first null, doesn't stand in for this one.
        const A2L::Object* slot = object.child(A2L::Object::kSlot + k);
        if (!slot)
            break;
        EXPECT_EQ(slot->parent(), &object);
        walk(*slot, seen);
    }
}

TEST(A2lGeneratedTree, EveryBlockOfTheTextIsReachedOnce)
{
    for (std::uint32_t seed : {3u, 11u, 29u}) {
        SCOPED_TRACE(seed);
        A2L::A2lGeneratorOptions options;
        options.seed = seed;
        // Sizes vary with the seed: seed 3 gives 203 measurements and 63 characteristics.
        options.measurements = 200 + static_cast<int>(seed);
        options.characteristics = 60 + static_cast<int>(seed);
        options.compuMethods = 12;
        options.axisPts = 5;
        options.functions = 9;
        options.groups = 7;
        options.crlf = seed % 2 == 1;
        const std::string text = A2L::generateA2l(options);
        A2L::File file;
        ASSERT_EQ(file.load("generated.a2l", text.data(), text.size()), 0);

        Walk seen;
        walk(file, seen);
        std::multiset<std::uint32_t> begins;
        const A2L::TokenList& tokens = file.document().tokens();
        for (A2L::Token t = tokens.head(); t; t = t.next())
            if (t.kind() == A2L::Begin)
                begins.insert(t.index());
        EXPECT_EQ(seen.blockTokens, begins);
        const A2L::MODULE& module = file.PROJECT->MODULE[0];
        // A lower bound, since elements of all other lists reached are counted too.
        EXPECT_GE(seen.listElements, module.MEASUREMENT.size() + module.CHARACTERISTIC.size());
        EXPECT_GT(seen.filledSlots, 0u);
    }
}

} // namespace
