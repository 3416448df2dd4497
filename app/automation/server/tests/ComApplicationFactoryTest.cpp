// One automation object while it lives; aggregation refused.
#include "app/automation/server/ComApplicationFactory.h"
#include "app/scripting/JSPlatform.h"
#include "gui/windows/AppMessageBox.h"

#include <gtest/gtest.h>

using namespace korr;

namespace {

// Google Test calls SetUp once before the first test and TearDown once after the last, not around
// each test, so the tests share one running script platform.
class ScriptEngineEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { initJavaScriptPlatform(); }
    void TearDown() override { shutdownJavaScriptPlatform(); }
};

// Google Test takes ownership of the environment and deletes it itself, so nothing here may delete
// this pointer. The variable exists to make the registration run during static initialization,
// before the tests start.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new ScriptEngineEnvironment);

// The reference that CreateInstance hands out passes to the caller, who must Release it. EXPECT_EQ
// does not stop the test, so after a failure the result can be null. The cast from void* adjusts
// no address: it relies on the stored interface pointer being usable as a ComUnknown.
ComUnknown* create(ComApplicationFactory& factory, const Guid& iid = IID_ITXv4Application)
{
    void* object = nullptr;
    EXPECT_EQ(factory.CreateInstance(nullptr, iid, &object), S_OK);
    return static_cast<ComUnknown*>(object);
}

} // namespace

TEST(ComApplicationFactory, ClientsShareTheObjectWhileItLives)
{
    ComApplicationFactory factory;
    // liveCount is static and so not tied to this factory. The checks therefore compare with the
    // count at the start instead of with fixed numbers.
    const int before = ComApplication::liveCount();
    ComUnknown* own = create(factory);
    ASSERT_NE(own, nullptr);
    // A different interface is asked for on purpose: the shared object must come back at the same
    // address whichever of the two a client names.
    ComUnknown* client = create(factory, IID_IDispatch);
    EXPECT_EQ(client, own) << "a second request while the first lives";
    EXPECT_EQ(ComApplication::liveCount(), before + 1);

    // Two references are out, one for each create call. This gives back the first, so the object
    // must outlive the caller that made it.
    own->Release();
    EXPECT_EQ(ComApplication::liveCount(), before + 1) << "the client still holds it";
    client->Release();
    EXPECT_EQ(ComApplication::liveCount(), before) << "the last reference took it";

    // The count is checked here and not the address, because the allocator may put a new object
    // where the freed one was.
    ComUnknown* fresh = create(factory, IID_IUnknown);
    EXPECT_EQ(ComApplication::liveCount(), before + 1) << "a new one after all released";
    fresh->Release();
    EXPECT_EQ(ComApplication::liveCount(), before);
}

TEST(ComApplicationFactory, RefusalsMakeNothing)
{
    ComApplicationFactory factory;
    const int before = ComApplication::liveCount();
    // This object stays alive through the table, so the refusals are tested against a shared
    // object, and it also serves as the outer object of the first case. The count of before + 1
    // further down shows that no refusal added an object or took this reference away.
    ComUnknown* outer = create(factory);
    ASSERT_NE(outer, nullptr);

    struct Case
    {
        const char* what;
        ComUnknown* outer;
        Guid iid;
        HRESULT expected;
    };
    // An arbitrary identifier, there to be one that the object does not answer to.
    const Guid unknownIid{0x12345678, 1, 2, {1, 2, 3, 4, 5, 6, 7, 8}};
    const Case cases[] = {
        {"an outer object", outer, IID_ITXv4Application, CLASS_E_NOAGGREGATION},
        {"an interface it does not have", nullptr, unknownIid, E_NOINTERFACE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The pointer starts as a non-null marker, which is never dereferenced, so the null check
        // below proves that the factory wrote to it while refusing.
        void* object = reinterpret_cast<void*>(0x1);
        EXPECT_EQ(factory.CreateInstance(c.outer, c.iid, &object), c.expected);
        EXPECT_EQ(object, nullptr);
    }
    // The cast to unsigned lets the code be compared with its hexadecimal form, whose top bit is
    // set as in any failure HRESULT.
    EXPECT_EQ(unsigned(CLASS_E_NOAGGREGATION), 0x80040110u);
    // The interface is a supported one, so the missing out pointer alone causes this refusal.
    EXPECT_EQ(factory.CreateInstance(nullptr, IID_IUnknown, nullptr), E_POINTER);
    EXPECT_EQ(ComApplication::liveCount(), before + 1);
    // This was the last reference. From here no object lives, and the next request has to take the
    // path that makes one.
    outer->Release();

    // Without a live object, an unknown interface makes one and lets it go.
    void* object = nullptr;
    EXPECT_EQ(factory.CreateInstance(nullptr, unknownIid, &object), E_NOINTERFACE);
    EXPECT_EQ(ComApplication::liveCount(), before);
}

TEST(ComApplication, TheLastErrorTextIsTheSuppressedBoxes)
{
    ComApplicationFactory factory;
    // create returns a ComUnknown pointer, so the way down to the concrete class goes through
    // ComDispatch, step by step. The concrete type is needed to call get_LastErrorString directly
    // as well as by name.
    auto* object = static_cast<ComApplication*>(static_cast<ComDispatch*>(create(factory)));
    {
        // While the scope is open the box is not shown and its text becomes the last error. The
        // inner block closes the scope before the text is read, so the text has to outlast it.
        gui::wx::SilentModeScope scope;
        gui::wx::showError(String("Calibration file not found"));
    }
    // Reading it opens no scope, so it reads the same twice.
    for (int i = 0; i < 2; ++i) {
        // A new string in each round keeps the second read from passing on what the first one
        // left.
        String text;
        EXPECT_EQ(object->get_LastErrorString(&text), S_OK);
        EXPECT_EQ(text, String("Calibration file not found"));
    }
    EXPECT_EQ(object->get_LastErrorString(nullptr), E_POINTER);
    // A member that fails through Invoke is described by the text it left
    // (here without a main frame to open the file in).
    const wchar_t* name = L"openCalibration";
    DISPID id = 0;
    ASSERT_EQ(object->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), S_OK);
    automation::Variant result;
    ExcepInfo exception;
    // Invoke takes arguments last one first: args[1] is the file name, the first parameter, and
    // args[0] is the second parameter, left empty.
    automation::Variant args[2] = {automation::Variant(),
                                   automation::Variant::ofBstr(String("a.cal"))};
    DispParams params{args, nullptr, 2, 0};
    // A member that was found but failed gives DISP_E_EXCEPTION as the result of Invoke. Its own
    // code, here E_POINTER, travels in exception.scode.
    EXPECT_EQ(object->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, &result, &exception,
                             nullptr),
              DISP_E_EXCEPTION);
    EXPECT_EQ(exception.scode, E_POINTER);
    EXPECT_EQ(exception.description, String("Failed to open calibration file."));
    // The last message is shared state outside the object, so it is cleared here and does not
    // reach the next test.
    clearLastMessage();
    object->Release();
}

TEST(ComApplication, HandsOutNewObjectsByNameInAnyCase)
{
    ComApplicationFactory factory;
    auto* object = static_cast<ComDispatch*>(create(factory, IID_IDispatch));
    struct Case
    {
        const wchar_t* name;
        Guid iid;
    };
    // None of the names needs to match the declared spelling: the lookup ignores case. Each row
    // pairs a creating member with the interface its result must support.
    const Case cases[] = {
        {L"createoptionsmap", IID_ITXv4OptionsMap},
        {L"CREATEFILEOPTIONS", IID_ITXv4FileOptions},
        {L"CreateScript", IID_ITXv4Script},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(String(c.name));
        DISPID id = 0;
        ASSERT_EQ(object->GetIDsOfNames(IID_NULL, &c.name, 1, 0, &id), S_OK);
        DispParams none;
        // Both results are held at the same time. Two live objects cannot share an address, so
        // different pointers prove different objects.
        automation::Variant first;
        automation::Variant second;
        ASSERT_EQ(object->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &none, &first, nullptr, nullptr),
                  S_OK);
        ASSERT_EQ(object->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &none, &second, nullptr,
                                 nullptr),
                  S_OK);
        // pdispVal has a meaning only for this variant type, so the test stops here instead of
        // following a wrong pointer.
        ASSERT_EQ(first.vt, automation::VT_DISPATCH);
        EXPECT_NE(first.pdispVal, second.pdispVal) << "a new object on each call";
        void* typed = nullptr;
        ASSERT_EQ(first.pdispVal->QueryInterface(c.iid, &typed), S_OK);
        // QueryInterface added a reference of its own, which has to be given back apart from the
        // one in the variant.
        static_cast<ComUnknown*>(typed)->Release();
    }
    // A new file options object has the default word.
    const wchar_t* names[] = {L"CreateFileOptions", L"SaveModifiedDiscard"};
    DISPID id = 0;
    ASSERT_EQ(object->GetIDsOfNames(IID_NULL, &names[0], 1, 0, &id), S_OK);
    DispParams none;
    automation::Variant options;
    ASSERT_EQ(object->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &none, &options, nullptr, nullptr),
              S_OK);
    // The second name is looked up on the new options object, not on the application. An id
    // belongs to the object that gave it, so the old value of id is overwritten before the next
    // Invoke.
    ASSERT_EQ(options.pdispVal->GetIDsOfNames(IID_NULL, &names[1], 1, 0, &id), S_OK);
    automation::Variant discard;
    EXPECT_EQ(options.pdispVal->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &discard,
                                       nullptr, nullptr),
              S_OK);
    EXPECT_EQ(discard.lVal, 1);
    object->Release();
}
