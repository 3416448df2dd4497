// ECU objects through automation: values by site on a map in memory, the
// axis objects, the object's going, and the late-bound path.
#include "app/automation/ComEcuObject.h"
#include "app/calmodel/testsupport/MapFixture.h"

#include <gtest/gtest.h>

namespace korr::automation {
namespace {

Variant siteOf(std::vector<std::int32_t> indices)
{
    std::vector<Variant> values;
    for (std::int32_t i : indices)
        values.push_back(Variant::ofI4(i));
    return Variant::ofArray(SafeArray::ofVariants(std::move(values)));
}

struct ComEcuObjectTest : ::testing::Test
{
    ~ComEcuObjectTest() override { object->Release(); }

    korr::editors_test::MapFixture fixture;
    ComEcuObject* object = new ComEcuObject(fixture.map);
};

} // namespace

TEST_F(ComEcuObjectTest, ValuesBySiteAndShortSitesPadded)
{
    const Variant corner = siteOf({3, 2});
    EXPECT_EQ(object->SetReal(Variant::ofI4(7), &corner), S_OK);
    Variant value;
    ASSERT_EQ(object->GetReal(&corner, &value), S_OK);
    EXPECT_EQ(toKorrVariant(value).toDouble(), 7.0);
    ASSERT_EQ(object->GetRaw(&corner, &value), S_OK);
    EXPECT_EQ(toKorrVariant(value).toInt(), 7);
    String text;
    ASSERT_EQ(object->GetString(&corner, &text), S_OK);
    EXPECT_EQ(text, String("7"));

    // x alone addresses the first row instead of failing.
    const Variant xOnly = siteOf({3});
    EXPECT_EQ(object->SetReal(Variant::ofR8(5), &xOnly), S_OK);
    const Variant firstRow = siteOf({3, 0});
    ASSERT_EQ(object->GetReal(&firstRow, &value), S_OK);
    EXPECT_EQ(toKorrVariant(value).toDouble(), 5.0);
    // Extra indices are dropped.
    const Variant three = siteOf({3, 2, 9});
    ASSERT_EQ(object->GetReal(&three, &value), S_OK);
    EXPECT_EQ(toKorrVariant(value).toDouble(), 7.0);
    // A text the model refuses is still S_OK, and writes nothing.
    EXPECT_EQ(object->SetString(Variant::ofBstr("abc"), &corner), S_OK);
    ASSERT_EQ(object->GetReal(&corner, &value), S_OK);
    EXPECT_EQ(toKorrVariant(value).toDouble(), 7.0);

    std::uint32_t count = 0;
    EXPECT_EQ(object->get_AxisCount(&count), S_OK);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(object->get_SiteCount(&count), S_OK);
    EXPECT_EQ(count, 12u);
}

TEST_F(ComEcuObjectTest, NullOutPointersAndAxisObjects)
{
    EXPECT_EQ(object->GetReal(nullptr, nullptr), E_INVALIDARG);
    EXPECT_EQ(object->get_AxisCount(nullptr), E_INVALIDARG);
    EXPECT_EQ(object->get_name(nullptr), E_INVALIDARG);

    ComEcuObject* first = nullptr;
    ComEcuObject* again = nullptr;
    ASSERT_EQ(object->GetAxis(0, &first), S_OK);
    ASSERT_EQ(object->GetAxis(0, &again), S_OK);
    EXPECT_EQ(first, again);
    std::uint32_t sites = 0;
    EXPECT_EQ(first->get_SiteCount(&sites), S_OK);
    EXPECT_EQ(sites, 4u);
    first->Release();
    again->Release();
    ComEcuObject* none = reinterpret_cast<ComEcuObject*>(1);
    EXPECT_EQ(object->GetAxis(2, &none), E_INVALIDARG);
    EXPECT_EQ(none, nullptr);
    // An axis object outlives its owner while a client holds it.
    ComEcuObject* kept = nullptr;
    ASSERT_EQ(object->GetAxis(1, &kept), S_OK);
    object->Release();
    object = new ComEcuObject(fixture.table);
    EXPECT_EQ(kept->get_SiteCount(&sites), S_OK);
    EXPECT_EQ(sites, 3u);
    kept->Release();
}

TEST(ComEcuObject, AGoneObjectAnswersEPointer)
{
    ComEcuObject* object = nullptr;
    {
        vellora::Vdf vdf;
        object = new ComEcuObject(vdf.createMap());
        std::uint32_t count = 99;
        EXPECT_EQ(object->get_AxisCount(&count), S_OK);
    }
    std::uint32_t count = 0;
    Variant value;
    String text;
    EXPECT_EQ(object->get_AxisCount(&count), E_POINTER);
    EXPECT_EQ(object->GetReal(nullptr, &value), E_POINTER);
    EXPECT_EQ(object->SetReal(Variant::ofI4(1), nullptr), E_POINTER);
    EXPECT_EQ(object->get_name(&text), E_POINTER);
    object->Release();
}

TEST_F(ComEcuObjectTest, LateBoundByName)
{
    const auto call = [&](const wchar_t* name, std::uint16_t flags, std::vector<Variant> args,
                          Variant* result) {
        DISPID id = 0;
        EXPECT_EQ(object->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), S_OK);
        std::reverse(args.begin(), args.end());
        DispParams params{args.data(), nullptr, unsigned(args.size()), 0};
        return object->Invoke(id, IID_NULL, 0, flags, &params, result, nullptr, nullptr);
    };
    Variant site = siteOf({3, 2});
    Variant result;
    EXPECT_EQ(call(L"setreal", DISPATCH_METHOD, {Variant::ofI4(9), site}, nullptr), S_OK);
    // The site passed by reference, as a script passes its variable.
    EXPECT_EQ(call(L"GETREAL", DISPATCH_METHOD, {Variant::ofReference(&site)}, &result), S_OK);
    EXPECT_EQ(toKorrVariant(result).toDouble(), 9.0);
    EXPECT_EQ(call(L"AxisCount", DISPATCH_PROPERTYGET, {}, &result), S_OK);
    EXPECT_EQ(result.vt, VT_UINT);
    EXPECT_EQ(result.uintVal, 2u);
    EXPECT_EQ(call(L"GetAxis", DISPATCH_METHOD, {Variant::ofI4(0)}, &result), S_OK);
    ASSERT_EQ(result.vt, VT_DISPATCH);
    ASSERT_NE(result.pdispVal, nullptr);
    EXPECT_EQ(call(L"GetAxis", DISPATCH_METHOD, {Variant::ofI4(5)}, &result), DISP_E_EXCEPTION);
    EXPECT_EQ(call(L"IsBit", DISPATCH_PROPERTYGET, {}, &result), S_OK);
    EXPECT_EQ(result.vt, VT_BOOL);
    EXPECT_EQ(result.boolVal, 0);
}

} // namespace korr::automation
