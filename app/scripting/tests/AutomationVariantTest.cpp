// The automation VARIANT's ownership: counted objects, deep arrays, and a
// null BSTR apart from an empty one.
#include "app/scripting/AutomationVariant.h"

#include <gtest/gtest.h>

namespace korr::automation {
namespace {

// Counts its references; deletes nothing (it lives on the test's stack).
class CountedObject final : public ComUnknown
{
public:
    // Offers no interface, so the variant under test can reach this object just through its count.
    // The result is nulled unconditionally, so the caller must pass a valid pointer.
    HRESULT QueryInterface(const Guid&, void** result) override
    {
        *result = nullptr;
        return E_NOINTERFACE;
    }
    std::uint32_t AddRef() override { return ++count; }
    std::uint32_t Release() override { return --count; }
    // Starts at 1 for the test's own reference, so one Variant holding the object makes 2.
    std::uint32_t count = 1;
};

} // namespace

TEST(AutomationVariant, ObjectsAreCountedByEveryCopy)
{
    CountedObject object;
    {
        Variant a = Variant::ofUnknown(&object);
        EXPECT_EQ(object.count, 2u);
        Variant b = a;
        EXPECT_EQ(object.count, 3u);
        // A move hands the reference over: the count stays 3, and b is left VT_EMPTY so that its
        // destructor has nothing to release.
        Variant c = std::move(b);
        EXPECT_EQ(object.count, 3u);
        EXPECT_EQ(b.vt, VT_EMPTY);
        // Overwriting c with an integer must first give up the object it held, taking the count
        // from 3 to 2.
        c = Variant::ofI4(1);
        EXPECT_EQ(object.count, 2u);
        const Variant& alias = a;
        a = alias; // assigning a value to itself keeps the reference
        EXPECT_EQ(object.count, 2u);
    }
    EXPECT_EQ(object.count, 1u);
    // A reference neither counts nor frees.
    Variant held = Variant::ofUnknown(&object);
    {
        Variant ref = Variant::ofReference(&held, VT_UNKNOWN);
        Variant copy = ref;
        EXPECT_EQ(copy.dereferenced(), &held);
    }
    // The test's reference plus held's make 2; neither ref nor copy took part. held is declared
    // after object, so it is destroyed first and its Release still finds the counter alive.
    EXPECT_EQ(object.count, 2u);
}

TEST(AutomationVariant, ArraysCopyDeeplyWithTheirDimensions)
{
    SafeArray grid;
    // Each pair is an element count and a lower bound: 2 elements from 1 and 3 elements from -1,
    // which makes the 2 x 3 = 6 elements pushed below.
    grid.bounds = {{2, 1}, {3, -1}};
    for (int i = 0; i < 6; ++i)
        grid.elements.push_back(Variant::ofI4(i));
    Variant a = Variant::ofArray(grid);
    EXPECT_EQ(a.vt, VT_ARRAY | VT_VARIANT);
    Variant b = a;
    b.parray->elements[0] = Variant::ofBstr("changed");
    EXPECT_EQ(a.parray->elements[0].vt, VT_I4);
    EXPECT_EQ(b.parray->bounds[1].lowerBound, -1);
    EXPECT_EQ(b.parray->elementCount(), 6u);
    // An array without dimensions has no elements; a bare product over no bounds would give 1.
    EXPECT_EQ(SafeArray().elementCount(), 0u);
}

TEST(AutomationVariant, ANullBstrStaysApartFromAnEmptyOne)
{
    const Variant null = Variant::ofNullBstr();
    const Variant empty = Variant::ofBstr(String());
    EXPECT_TRUE(null.bstrNull);
    EXPECT_FALSE(empty.bstrNull);
    Variant copy = null;
    EXPECT_TRUE(copy.bstrNull);
    copy.clear();
    // The null mark must go with the type, or a cleared variant would still carry a trait of its
    // former string.
    EXPECT_FALSE(copy.bstrNull);
    EXPECT_EQ(copy.vt, VT_EMPTY);
}

TEST(AutomationVariant, AReferenceChainThatLoopsReadsAsNull)
{
    Variant a;
    Variant b = Variant::ofReference(&a);
    // a now refers to b and b to a, so following the chain has no end. The lookup has to notice
    // this and answer null, while the finite chain two, one, end below resolves to end.
    a = Variant::ofReference(&b);
    EXPECT_EQ(a.dereferenced(), nullptr);
    Variant end = Variant::ofI4(3);
    Variant one = Variant::ofReference(&end);
    Variant two = Variant::ofReference(&one);
    EXPECT_EQ(two.dereferenced(), &end);
}

} // namespace korr::automation
