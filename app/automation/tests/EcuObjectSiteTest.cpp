// The site an `axes` argument names, and its fit to an object's axes.
#include "app/automation/EcuObjectSite.h"
#include "app/automation/ComOptionsMap.h"

#include <gtest/gtest.h>

namespace korr::automation {
namespace {

// Only the bound changes with lowerBound, and the elements keep their storage order. The values 3
// and 4 with a lower bound of 1 are therefore indexed 1 and 2, which shows whether the reader
// starts at the bound or at 0.
Variant arrayOf(std::vector<Variant> values, std::int32_t lowerBound = 0)
{
    SafeArray array = SafeArray::ofVariants(std::move(values));
    array.bounds[0].lowerBound = lowerBound;
    return Variant::ofArray(std::move(array));
}

} // namespace

TEST(EcuObjectSite, TheAxesArgumentByItsType)
{
    // The test keeps its own reference to each of the three maps until the Release calls at the
    // end, after the last case has read them.
    auto* onlyY = new ComOptionsMap;
    onlyY->SetProperty(String("y"), Variant::ofI4(4));
    auto* xyz = new ComOptionsMap;
    xyz->SetProperty(String("x"), Variant::ofBstr("2"));
    xyz->SetProperty(String("y"), Variant::ofBstr("abc"));
    xyz->SetProperty(String("z"), Variant::ofR8(1.0));
    auto* none = new ComOptionsMap;
    // The key is an upper-case X, while the axes are looked up as x, y and z, so this object names
    // no axis.
    none->SetProperty(String("X"), Variant::ofI4(4));

    Variant i2;
    i2.vt = VT_I2;
    // Taken as an unsigned 32-bit coordinate, -2 becomes 0xFFFFFFFE.
    i2.iVal = -2;
    Variant cy;
    cy.vt = VT_CY;
    // Currency counts ten-thousandths, so this is 3.0. The case still expects no site, so the type
    // decides here and not the value.
    cy.cyVal = 30000;
    Variant i4Array = arrayOf({Variant::ofI4(5), Variant::ofI4(6)});
    i4Array.vt = VT_ARRAY | VT_I4;
    SafeArray grid;
    // Two dimensions of two elements each, both from 0. Only the first dimension is read, which
    // gives the first two stored elements, 1 and 2.
    grid.bounds = {{2, 0}, {2, 0}};
    grid.elements = {Variant::ofI4(1), Variant::ofI4(2), Variant::ofI4(3), Variant::ofI4(4)};
    Variant target = Variant::ofI4(3);
    struct Case
    {
        const char* what;
        Variant axes;
        Site expected;
    };
    // An array's length, capped at three, sets how many coordinates the site has, and those from
    // the stopping point on are 0: 1, "x", 3 gives {1, 0, 0}, not {1, 0, 3}. An object differs,
    // since its axes are read by name: a y that is no integer gives 0 and z is still read.
    const Case cases[] = {
        {"empty", Variant(), {}},
        {"null", Variant::ofNull(), {}},
        {"omitted", Variant::missing(), {}},
        {"an integer", Variant::ofI4(7), {7}},
        {"a small signed one", i2, {0xFFFFFFFEu}},
        {"64 bits: the low 32", Variant::ofUI8(0x100000005ull), {5}},
        {"a real, truncated", Variant::ofR8(2.9), {2}},
        {"a boolean", Variant::ofBool(true), {1}},
        {"a number's text", Variant::ofBstr("7"), {7}},
        {"a word", Variant::ofBstr("abc"), {}},
        {"currency", cy, {}},
        {"a reference", Variant::ofReference(&target), {}},
        {"[3, 4]", arrayOf({Variant::ofI4(3), Variant::ofI4(4)}), {3, 4}},
        {"five numbers: the first three",
         arrayOf({Variant::ofI4(1), Variant::ofI4(2), Variant::ofI4(3), Variant::ofI4(4),
                  Variant::ofI4(5)}),
         {1, 2, 3}},
        {"stops at the first that is no integer",
         arrayOf({Variant::ofI4(1), Variant::ofBstr("x"), Variant::ofI4(3)}),
         {1, 0, 0}},
        {"stops at an empty element", arrayOf({Variant(), Variant::ofI4(3)}), {0, 0}},
        {"from its lower bound", arrayOf({Variant::ofI4(3), Variant::ofI4(4)}, 1), {3, 4}},
        {"an array of integers", i4Array, {5, 6}},
        {"two dimensions: along the first", Variant::ofArray(grid), {1, 2}},
        {"an empty array", arrayOf({}), {}},
        {"{y}: x is 0", Variant::ofDispatch(onlyY), {0, 4}},
        {"{x, y, z}, y no integer", Variant::ofDispatch(xyz), {2, 0, 1}},
        {"names are exact", Variant::ofDispatch(none), {}},
        {"a null object", Variant::ofDispatch(nullptr), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(siteFromAxes(&c.axes), c.expected) << c.what;
    EXPECT_EQ(siteFromAxes(nullptr), Site());
    onlyY->Release();
    xyz->Release();
    none->Release();
}

// Fitting cuts surplus coordinates and fills absent ones with 0. For two axes {3} becomes {3, 0}
// and {1, 2, 3} becomes {1, 2}, while an object without axes takes no coordinate at all.
TEST(EcuObjectSite, ASiteFitsTheObjectsAxes)
{
    EXPECT_EQ(fitSite({3}, 2), (Site{3, 0}));
    EXPECT_EQ(fitSite({1, 2, 3}, 2), (Site{1, 2}));
    EXPECT_EQ(fitSite({5}, 0), Site());
    EXPECT_EQ(fitSite({}, 1), (Site{0}));
}

} // namespace korr::automation
