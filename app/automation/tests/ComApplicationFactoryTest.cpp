// One automation object while it lives; aggregation refused.
#include "app/automation/ComApplicationFactory.h"
#include "gui/windows/AppMessageBox.h"

#include <gtest/gtest.h>

using namespace korr;

namespace {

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
    const int before = ComApplication::liveCount();
    ComUnknown* own = create(factory);
    ASSERT_NE(own, nullptr);
    ComUnknown* client = create(factory, IID_IDispatch);
    EXPECT_EQ(client, own) << "a second request while the first lives";
    EXPECT_EQ(ComApplication::liveCount(), before + 1);

    own->Release();
    EXPECT_EQ(ComApplication::liveCount(), before + 1) << "the client still holds it";
    client->Release();
    EXPECT_EQ(ComApplication::liveCount(), before) << "the last reference took it";

    ComUnknown* fresh = create(factory, IID_IUnknown);
    EXPECT_EQ(ComApplication::liveCount(), before + 1) << "a new one after all released";
    fresh->Release();
    EXPECT_EQ(ComApplication::liveCount(), before);
}

TEST(ComApplicationFactory, RefusalsMakeNothing)
{
    ComApplicationFactory factory;
    const int before = ComApplication::liveCount();
    ComUnknown* outer = create(factory);
    ASSERT_NE(outer, nullptr);

    struct Case
    {
        const char* what;
        ComUnknown* outer;
        Guid iid;
        HRESULT expected;
    };
    const Guid unknownIid{0x12345678, 1, 2, {1, 2, 3, 4, 5, 6, 7, 8}};
    const Case cases[] = {
        {"an outer object", outer, IID_ITXv4Application, CLASS_E_NOAGGREGATION},
        {"an interface it does not have", nullptr, unknownIid, E_NOINTERFACE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        void* object = reinterpret_cast<void*>(0x1);
        EXPECT_EQ(factory.CreateInstance(c.outer, c.iid, &object), c.expected);
        EXPECT_EQ(object, nullptr);
    }
    EXPECT_EQ(unsigned(CLASS_E_NOAGGREGATION), 0x80040110u);
    EXPECT_EQ(factory.CreateInstance(nullptr, IID_IUnknown, nullptr), E_POINTER);
    EXPECT_EQ(ComApplication::liveCount(), before + 1);
    outer->Release();

    // Without a live object, an unknown interface makes one and lets it go.
    void* object = nullptr;
    EXPECT_EQ(factory.CreateInstance(nullptr, unknownIid, &object), E_NOINTERFACE);
    EXPECT_EQ(ComApplication::liveCount(), before);
}

TEST(ComApplication, TheLastErrorTextIsTheSuppressedBoxes)
{
    ComApplicationFactory factory;
    ComUnknown* object = create(factory);
    {
        gui::wx::SilentModeScope scope;
        gui::wx::showError(String("Calibration file not found"));
        EXPECT_EQ(static_cast<ComApplication*>(object)->get_LastErrorString(),
                  String("Calibration file not found"));
    }
    clearLastMessage();
    object->Release();
}
