// The object frame: counts, QueryInterface, type information, the dispatch
// through the catalogue and the last error text it reports.
#include "app/automation/ComDispatchObject.h"
#include "app/automation/AutomationCall.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace korr::automation {

namespace {

class IFakeEcuObject : public ComDispatch
{
public:
    static constexpr const Guid& iid = IID_ITXv4EcuObject;

protected:
    ~IFakeEcuObject() = default;
};

// An object of the ECU object's interface whose members do what a test says.
class FakeObject final : public ComDispatchObject<IFakeEcuObject>
{
public:
    explicit FakeObject(int* live = nullptr) : live_(live)
    {
        if (live_)
            ++*live_;
    }
    ~FakeObject() override
    {
        if (live_)
            --*live_;
    }

    HRESULT QueryInterface(const Guid& iid, void** result) override
    {
        return answerQuery(iid, result, IFakeEcuObject::iid);
    }
    String errorDescription() override { return description; }

    std::function<HRESULT(MemberCall&)> behaviour;
    std::vector<MemberCall> calls;
    String description;

private:
    HRESULT invokeMember(MemberCall& call) override
    {
        calls.push_back({call.member, call.args, Variant()});
        return behaviour ? behaviour(call) : S_OK;
    }

    int* live_;
};

DISPID idOf(ComDispatch& object, const wchar_t* name)
{
    DISPID id = 0;
    EXPECT_EQ(object.GetIDsOfNames(IID_NULL, &name, 1, 0, &id), S_OK) << name;
    return id;
}

// Invoke with the arguments in reading order.
HRESULT invoke(ComDispatch& object, const wchar_t* name, std::uint16_t flags,
               std::vector<Variant> args, Variant* result = nullptr, ExcepInfo* exception = nullptr,
               unsigned* argumentError = nullptr)
{
    std::reverse(args.begin(), args.end());
    DispParams params{args.data(), nullptr, unsigned(args.size()), 0};
    return object.Invoke(idOf(object, name), IID_NULL, 0, flags, &params, result, exception,
                         argumentError);
}

} // namespace

TEST(ComObject, CountsStartAtOneAndTheLastReleaseDeletes)
{
    int live = 0;
    auto* object = new FakeObject(&live);
    EXPECT_EQ(object->AddRef(), 2u);
    EXPECT_EQ(object->Release(), 1u);
    EXPECT_EQ(live, 1);
    EXPECT_EQ(object->Release(), 0u);
    EXPECT_EQ(live, 0);
}

TEST(ComObject, ReferencesGoOnOtherThreadsWithoutARace)
{
    int live = 0;
    auto* object = new FakeObject(&live);
    constexpr int kThreads = 4;
    constexpr int kPerThread = 1000;
    for (int i = 0; i < kThreads * kPerThread; ++i)
        object->AddRef();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([object] {
            for (int i = 0; i < kPerThread; ++i) {
                object->AddRef();
                object->Release();
                object->Release();
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(live, 1);
    std::thread([object] { object->Release(); }).join();
    EXPECT_EQ(live, 0);
}

TEST(ComObject, QueryInterfaceAnswersItsThreeIdsOnly)
{
    auto* object = new FakeObject;
    struct Case
    {
        const Guid& iid;
        HRESULT expected;
    };
    const Case cases[] = {{IID_IUnknown, S_OK},
                          {IID_IDispatch, S_OK},
                          {IID_ITXv4EcuObject, S_OK},
                          {IID_ITXv4Application, E_NOINTERFACE},
                          {IID_NULL, E_NOINTERFACE}};
    for (const Case& c : cases) {
        void* out = reinterpret_cast<void*>(1);
        EXPECT_EQ(object->QueryInterface(c.iid, &out), c.expected);
        if (c.expected == S_OK) {
            EXPECT_EQ(out, static_cast<IFakeEcuObject*>(object));
            EXPECT_EQ(object->Release(), 1u);
        } else {
            EXPECT_EQ(out, nullptr);
        }
    }
    EXPECT_EQ(object->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
    object->Release();
}

TEST(ComDispatchObject, TypeInformation)
{
    auto* object = new FakeObject;
    EXPECT_EQ(object->GetTypeInfoCount(nullptr), E_NOTIMPL);
    unsigned count = 0;
    EXPECT_EQ(object->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 1u);

    ComTypeInfo* info = reinterpret_cast<ComTypeInfo*>(1);
    EXPECT_EQ(object->GetTypeInfo(1, 0, &info), DISP_E_BADINDEX);
    EXPECT_EQ(info, nullptr);
    EXPECT_EQ(object->GetTypeInfo(0, 0, nullptr), E_INVALIDARG);
    ASSERT_EQ(object->GetTypeInfo(0, 0x0409, &info), S_OK);
    EXPECT_STREQ(info->interfaceName(), "ITXv4EcuObject");
    EXPECT_EQ(describedBy(info), findInterface(IID_ITXv4EcuObject));
    // The caller's reference outlives the object.
    object->Release();
    EXPECT_STREQ(info->interfaceName(), "ITXv4EcuObject");
    info->Release();
}

TEST(ComDispatchObject, NamesResolveInAnyCase)
{
    auto* object = new FakeObject;
    struct Case
    {
        const wchar_t* name;
        DISPID id;
        HRESULT expected;
    };
    const Case cases[] = {{L"GetAxis", 9, S_OK},
                          {L"getaxis", 9, S_OK},
                          {L"MINREAL", 27, S_OK},
                          {L"Name", 16, S_OK},
                          {L"GetAxes", DISPID_UNKNOWN, DISP_E_UNKNOWNNAME},
                          {L"", DISPID_UNKNOWN, DISP_E_UNKNOWNNAME}};
    for (const Case& c : cases) {
        DISPID id = 12345;
        EXPECT_EQ(object->GetIDsOfNames(IID_NULL, &c.name, 1, 0, &id), c.expected) << c.name;
        EXPECT_EQ(id, c.id) << c.name;
    }
    // Further names are the member's parameters, by position.
    const wchar_t* names[] = {L"setreal", L"AXES", L"value", L"other"};
    DISPID ids[4];
    EXPECT_EQ(object->GetIDsOfNames(IID_NULL, names, 4, 0, ids), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], 2);
    EXPECT_EQ(ids[1], 1);
    EXPECT_EQ(ids[2], 0);
    EXPECT_EQ(ids[3], DISPID_UNKNOWN);
    object->Release();
}

TEST(ComDispatchObject, InvokeConvertsArgumentsToTheirParameters)
{
    auto* object = new FakeObject;
    // GetAxis takes an unsigned int: the text "2" converts, "abc" does not.
    EXPECT_EQ(invoke(*object, L"GetAxis", DISPATCH_METHOD, {Variant::ofBstr("2")}), S_OK);
    ASSERT_EQ(object->calls.size(), 1u);
    ASSERT_EQ(object->calls[0].args.size(), 1u);
    EXPECT_EQ(object->calls[0].args[0].vt, VT_UINT);
    EXPECT_EQ(object->calls[0].args[0].uintVal, 2u);
    unsigned argumentError = 99;
    EXPECT_EQ(invoke(*object, L"GetAxis", DISPATCH_METHOD, {Variant::ofBstr("abc")}, nullptr,
                     nullptr, &argumentError),
              DISP_E_TYPEMISMATCH);
    EXPECT_EQ(argumentError, 0u);
    EXPECT_EQ(invoke(*object, L"GetAxis", DISPATCH_METHOD, {Variant::ofI4(-1)}), DISP_E_OVERFLOW);

    // SetReal(value, [optional] VARIANT* axes): the omitted one arrives as
    // missing, a VARIANT* as the value a reference refers to.
    object->calls.clear();
    Variant site = Variant::ofI4(3);
    EXPECT_EQ(invoke(*object, L"SetReal", DISPATCH_METHOD, {Variant::ofR8(1.5)}), S_OK);
    EXPECT_EQ(invoke(*object, L"SetReal", DISPATCH_METHOD,
                     {Variant::ofR8(1.5), Variant::ofReference(&site)}),
              S_OK);
    ASSERT_EQ(object->calls.size(), 2u);
    EXPECT_EQ(object->calls[0].args[0].dblVal, 1.5);
    EXPECT_EQ(object->calls[0].args[1].vt, VT_ERROR);
    EXPECT_EQ(object->calls[0].args[1].scode, DISP_E_PARAMNOTFOUND);
    EXPECT_EQ(object->calls[1].args[1].vt, VT_I4);
    EXPECT_EQ(object->calls[1].args[1].lVal, 3);
    // A VARIANT taken by value keeps the reference it was given.
    EXPECT_EQ(invoke(*object, L"SetReal", DISPATCH_METHOD, {Variant::ofReference(&site)}), S_OK);
    EXPECT_EQ(object->calls[2].args[0].vt, VT_BYREF | VT_VARIANT);
    object->Release();
}

TEST(ComDispatchObject, InvokeRefusesWrongCallsBeforeTheMemberRuns)
{
    auto* object = new FakeObject;
    struct Case
    {
        const char* what;
        const wchar_t* name;
        std::uint16_t flags;
        std::vector<Variant> args;
        HRESULT expected;
    };
    const Case cases[] = {
        {"too many",
         L"GetAxis",
         DISPATCH_METHOD,
         {Variant::ofI4(1), Variant::ofI4(2)},
         DISP_E_BADPARAMCOUNT},
        {"too few", L"GetAxis", DISPATCH_METHOD, {}, DISP_E_BADPARAMCOUNT},
        {"required given as missing",
         L"GetAxis",
         DISPATCH_METHOD,
         {Variant::missing()},
         DISP_E_PARAMNOTOPTIONAL},
        {"a method as a get",
         L"GetAxis",
         DISPATCH_PROPERTYGET,
         {Variant::ofI4(1)},
         DISP_E_MEMBERNOTFOUND},
        {"a get-only property put",
         L"IsBit",
         DISPATCH_PROPERTYPUT,
         {Variant::ofBool(true)},
         DISP_E_MEMBERNOTFOUND},
        {"a get with an argument",
         L"IsBit",
         DISPATCH_PROPERTYGET,
         {Variant::ofI4(0)},
         DISP_E_BADPARAMCOUNT},
    };
    for (const Case& c : cases)
        EXPECT_EQ(invoke(*object, c.name, c.flags, c.args), c.expected) << c.what;
    EXPECT_TRUE(object->calls.empty());

    DispParams params{};
    EXPECT_EQ(
        object->Invoke(1000, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr),
        DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(object->Invoke(9, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr),
              E_INVALIDARG);
    object->Release();
}

TEST(ComDispatchObject, AFailedMemberIsAnExceptionWithTheObjectsDescription)
{
    auto* object = new FakeObject;
    object->behaviour = [](MemberCall&) { return E_FAIL; };
    for (const String& description : {String(), String("Object not loaded")}) {
        object->description = description;
        ExcepInfo exception;
        EXPECT_EQ(invoke(*object, L"IsBit", DISPATCH_PROPERTYGET, {}, nullptr, &exception),
                  DISP_E_EXCEPTION);
        EXPECT_EQ(exception.scode, E_FAIL);
        EXPECT_EQ(exception.description, description);
    }
    // Without exception information the code alone reports it.
    EXPECT_EQ(invoke(*object, L"IsBit", DISPATCH_PROPERTYGET, {}), DISP_E_EXCEPTION);

    // Success hands the result on.
    object->behaviour = [](MemberCall& call) {
        call.result = Variant::ofBool(true);
        return S_OK;
    };
    Variant result;
    EXPECT_EQ(invoke(*object, L"IsBit", DISPATCH_PROPERTYGET | DISPATCH_METHOD, {}, &result), S_OK);
    EXPECT_EQ(result.vt, VT_BOOL);
    EXPECT_EQ(result.boolVal, VARIANT_TRUE);
    object->Release();
}

TEST(ComDispatchObject, NoExceptionCrossesInvoke)
{
    auto* object = new FakeObject;
    object->behaviour = [](MemberCall&) -> HRESULT { throw std::bad_alloc(); };
    EXPECT_EQ(invoke(*object, L"IsBit", DISPATCH_PROPERTYGET, {}), E_OUTOFMEMORY);
    object->behaviour = [](MemberCall&) -> HRESULT { throw std::runtime_error("x"); };
    EXPECT_EQ(invoke(*object, L"IsBit", DISPATCH_PROPERTYGET, {}), E_UNEXPECTED);
    object->Release();
}

} // namespace korr::automation
