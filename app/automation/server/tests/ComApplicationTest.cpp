// The application object's members without a main frame: each that drives
// the program is E_POINTER; the null out pointers of the accessors checked
// before the scope keep the last error text.
#include "app/automation/server/ComApplication.h"
#include "gui/windows/AppMessageBox.h"

#include <gtest/gtest.h>

namespace korr {
namespace {

TEST(ComApplication, WithoutAFrameTheMembersThatDriveItAreEPointer)
{
    // The object begins with one reference, which the Release at the end gives back. It is not
    // deleted directly.
    ComApplication* application = new ComApplication;
    const automation::Variant none;
    std::int32_t flag = 0;
    std::uint32_t number = 0;
    String text;
    const String name("fuel");
    // The members are called while the array is being filled, in the order of the rows, and the
    // codes are compared afterwards, so one wrong code does not keep the others from being
    // reported. Several rows, such as OpenCalibration and CloseWindow, pass a null out pointer and
    // still expect E_POINTER, unlike the accessors below, which answer E_INVALIDARG for null.
    const std::pair<const char*, HRESULT> results[] = {
        {"Visible", application->get_Visible(&flag)},
        {"FullScreen", application->put_FullScreen(1)},
        {"Session", application->notOffered(nullptr)},
        {"OpenCalibration", application->OpenCalibration(name, nullptr)},
        {"CloseCalibration", application->CloseCalibration(nullptr)},
        {"CalibrationNotes", application->get_CalibrationNotes(&text)},
        {"NewCalibration", application->NewCalibration(&name, none)},
        {"InstallEcu", application->InstallEcu(name)},
        {"ConnectEcu", application->ConnectEcu()},
        {"IsEcuConnected", application->get_IsEcuConnected(&flag)},
        {"HasActiveTransactions", application->get_HasActiveTransactions(&flag)},
        {"CurrentBaudRate", application->get_CurrentBaudRate(&number)},
        {"AppendEcuStatus", application->AppendEcuStatus(name, none)},
        {"GetObject", application->GetObject(&name, &name, none, nullptr)},
        {"TabCountTotal", application->get_TabCountTotal(&number)},
        {"ShowTab", application->ShowTab(none)},
        {"LoadLayout", application->LoadLayout(name, none)},
        {"EnumerateWindows", application->EnumerateWindows(none, &text)},
        {"GenerateHelpInfo", application->GenerateHelpInfo(none, &text)},
        {"TakeScreenShot", application->TakeScreenShot(none)},
        {"CloseWindow", application->CloseWindow(none, nullptr)},
        {"FocusWindow", application->FocusWindow(none)},
        {"GetProperty", application->GetProperty(none, name, nullptr)},
        {"SetProperty", application->SetProperty(none, name, none)},
        {"GetProperties", application->GetProperties(none, nullptr)},
        {"SetProperties", application->SetProperties(none, none)},
    };
    // One check serves all rows, so the member name is added to tell which call failed.
    for (const auto& [member, hr] : results)
        EXPECT_EQ(hr, E_POINTER) << member;

    // The planted text shows whether the three calls below touch the last message. An accessor
    // that opened its scope before looking at the pointer would lose it.
    setLastMessage(String("kept"));
    EXPECT_EQ(application->get_LastErrorString(nullptr), E_POINTER);
    EXPECT_EQ(application->get_IsEcuConnected(nullptr), E_INVALIDARG);
    EXPECT_EQ(application->get_TabCountTotal(nullptr), E_INVALIDARG);
    EXPECT_EQ(lastMessage(), String("kept"));
    // The last message outlives this object, so it is emptied for the tests that follow.
    clearLastMessage();
    application->Release();
}

} // namespace
} // namespace korr
