// The options map: exact names, ids that are never reused, and its entries
// as late-bound properties.
#include "app/automation/ComOptionsMap.h"

#include <gtest/gtest.h>

namespace korr::automation {

namespace {

struct ComOptionsMapTest : ::testing::Test
{
    ~ComOptionsMapTest() override { map->Release(); }

    DISPID id(const wchar_t* name, HRESULT expected = S_OK, const Guid& iid = IID_NULL)
    {
        DISPID out = 0;
        EXPECT_EQ(map->GetIDsOfNames(iid, &name, 1, 0, &out), expected) << String(name);
        return out;
    }

    ComOptionsMap* map = new ComOptionsMap;
};

} // namespace

TEST_F(ComOptionsMapTest, NamesAreExactAndNullOutPointersAreRefused)
{
    ASSERT_EQ(map->SetProperty(String("Mode"), Variant::ofI4(3)), S_OK);
    Variant value = Variant::ofI4(9);
    EXPECT_EQ(map->GetProperty(String("mode"), &value), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(value.vt, VT_EMPTY);
    EXPECT_EQ(map->GetProperty(String("Mode"), &value), S_OK);
    EXPECT_EQ(value.lVal, 3);
    EXPECT_EQ(map->GetProperty(String("Mode"), nullptr), E_POINTER);
    // A second set replaces the value under the same id.
    const DISPID first = id(L"Mode");
    ASSERT_EQ(map->SetProperty(String("Mode"), Variant::ofBstr("fast")), S_OK);
    EXPECT_EQ(id(L"Mode"), first);
}

TEST_F(ComOptionsMapTest, IdsStartAt0x80000000AndFollowCreation)
{
    map->SetProperty(String("b"), Variant::ofI4(1));
    map->SetProperty(String("a"), Variant::ofI4(2));
    map->SetProperty(String("b"), Variant::ofI4(3));
    EXPECT_EQ(std::uint32_t(id(L"b")), 0x80000000u);
    EXPECT_EQ(std::uint32_t(id(L"a")), 0x80000001u);
    // The interface's own members keep their ids, in any case.
    EXPECT_EQ(id(L"getproperty"), 1);
    EXPECT_EQ(id(L"SetProperty"), 2);
    EXPECT_EQ(id(L"c", DISP_E_UNKNOWNNAME), DISPID_UNKNOWN);
    id(L"a", DISP_E_UNKNOWNINTERFACE, IID_IDispatch);
    // The lookup stops at the first unknown name.
    const wchar_t* names[] = {L"a", L"zz", L"b"};
    DISPID ids[3] = {0, 0, 0};
    EXPECT_EQ(map->GetIDsOfNames(IID_NULL, names, 3, 0, ids), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(std::uint32_t(ids[0]), 0x80000001u);
    EXPECT_EQ(ids[1], DISPID_UNKNOWN);
    EXPECT_EQ(ids[2], DISPID_UNKNOWN);
}

TEST_F(ComOptionsMapTest, EntriesAreLateBoundProperties)
{
    map->SetProperty(String("outputFile"), Variant::ofBstr("a.stf"));
    const DISPID entry = id(L"outputFile");
    Variant put = Variant::ofBstr("b.stf");
    const DISPID putId = DISPID_PROPERTYPUT;
    struct Case
    {
        const char* what;
        std::uint16_t flags;
        DispParams params;
        HRESULT expected;
    };
    const Case cases[] = {
        {"get", DISPATCH_PROPERTYGET, {}, S_OK},
        {"get with an argument", DISPATCH_PROPERTYGET, {&put, nullptr, 1, 0}, E_INVALIDARG},
        {"positional put", DISPATCH_PROPERTYPUT, {&put, nullptr, 1, 0}, DISP_E_PARAMNOTOPTIONAL},
        {"method", DISPATCH_METHOD, {}, DISP_E_MEMBERNOTFOUND},
        {"named put", DISPATCH_PROPERTYPUT, {&put, &putId, 1, 1}, S_OK},
    };
    for (const Case& c : cases) {
        DispParams params = c.params;
        Variant result;
        unsigned argumentError = 7;
        EXPECT_EQ(
            map->Invoke(entry, IID_NULL, 0, c.flags, &params, &result, nullptr, &argumentError),
            c.expected)
            << c.what;
        EXPECT_EQ(argumentError, 0u) << c.what;
    }
    Variant value;
    EXPECT_EQ(map->GetProperty(String("outputFile"), &value), S_OK);
    EXPECT_EQ(value.bstrVal, String("b.stf"));

    DispParams none;
    EXPECT_EQ(map->Invoke(DISPID(0x80000009u), IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &value,
                          nullptr, nullptr),
              DISP_E_MEMBERNOTFOUND);

    // The methods through Invoke.
    Variant args[] = {Variant::ofI4(5), Variant::ofBstr("level")}; // last first
    DispParams set{args, nullptr, 2, 0};
    EXPECT_EQ(map->Invoke(2, IID_NULL, 0, DISPATCH_METHOD, &set, nullptr, nullptr, nullptr), S_OK);
    Variant name = Variant::ofBstr("level");
    DispParams get{&name, nullptr, 1, 0};
    EXPECT_EQ(map->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, &get, &value, nullptr, nullptr), S_OK);
    EXPECT_EQ(value.lVal, 5);
    Variant missingName = Variant::ofBstr("nothing");
    DispParams getMissing{&missingName, nullptr, 1, 0};
    ExcepInfo exception;
    EXPECT_EQ(
        map->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, &getMissing, &value, &exception, nullptr),
        DISP_E_EXCEPTION);
    EXPECT_EQ(exception.scode, DISP_E_MEMBERNOTFOUND);
}

} // namespace korr::automation
