// The ECU object as a client reaches it, by name through Invoke, without a
// main frame: every operation is E_POINTER; and a job that has nothing to
// follow has ended, failed, so that waiting on it returns.
#include "app/automation/server/ComECU.h"
#include "app/automation/ComFileOptions.h"
#include "app/automation/server/ComJob.h"
#include "app/logging/Job.h"
#include "gui/windows/AppMessageBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace korr {
namespace {

using AVariant = automation::Variant;

struct Answer
{
    HRESULT hr = E_FAIL; // the member's own code when it failed
    AVariant result;
};

// A member by name, its arguments in declaration order.
Answer call(ComDispatch* object, const wchar_t* name, std::vector<AVariant> args = {},
            std::uint16_t flags = DISPATCH_METHOD)
{
    Answer answer;
    DISPID id = 0;
    answer.hr = object->GetIDsOfNames(IID_NULL, &name, 1, 0, &id);
    if (failed(answer.hr))
        return answer;
    std::reverse(args.begin(), args.end());
    DispParams params{args.data(), nullptr, unsigned(args.size()), 0};
    ExcepInfo exception;
    answer.hr =
        object->Invoke(id, IID_NULL, 0, flags, &params, &answer.result, &exception, nullptr);
    if (answer.hr == DISP_E_EXCEPTION)
        answer.hr = exception.scode;
    return answer;
}

AVariant text(const std::string& value)
{
    return AVariant::ofBstr(String::FromUTF8(value.c_str()));
}

std::int32_t flagOf(ComDispatch* job, const wchar_t* name)
{
    return call(job, name, {}, DISPATCH_PROPERTYGET).result.lVal;
}

TEST(ComECU, WithoutAFrameEveryOperationIsEPointer)
{
    ComECU* ecu = new ComECU;
    struct Case
    {
        const wchar_t* name;
        std::vector<AVariant> args;
        HRESULT hr;
    };
    const Case cases[] = {
        {L"Connect", {AVariant()}, E_POINTER},
        {L"Disconnect", {AVariant()}, E_POINTER},
        {L"IsConnected", {}, E_POINTER},
        {L"ReadCalibration", {text("a.cal"), AVariant()}, E_POINTER},
        {L"WriteCalibration", {text("a.cal"), AVariant()}, E_POINTER},
        {L"VerifyCalibration", {}, E_POINTER},
        {L"ClearCalibrationToDefaults", {}, E_POINTER},
        {L"ClearCalibrationToZero", {}, E_POINTER},
        {L"ProgramFirmware", {text("a.fin")}, E_POINTER},
        {L"CheckNotRunningFlag", {}, E_POINTER},
        {L"StoreChanges", {}, E_POINTER},
        {L"ReadEcuFile", {AVariant::ofI4(3), text("a.bin")}, E_POINTER},
        {L"WriteEcuFile", {AVariant::ofI4(3), text("a.bin")}, E_POINTER},
        {L"EraseEcuFile", {AVariant::ofI4(3)}, E_POINTER},
        {L"ReadLog", {text("a.log")}, E_POINTER},
        {L"EraseLog", {}, E_POINTER},
        {L"ProgramGpsBeaconStartLine",
         {AVariant::ofR8(1), AVariant::ofR8(2), AVariant::ofR8(3), AVariant::ofR8(4),
          AVariant::ofR8(5)},
         E_POINTER},
        // Not built: there is no definition object nor history log to read.
        {L"Definition", {}, E_NOTIMPL},
        {L"ReadEHL", {text("a.ehl")}, E_NOTIMPL},
    };
    for (const Case& c : cases) {
        const bool property =
            std::wstring(c.name) == L"IsConnected" || std::wstring(c.name) == L"Definition";
        const Answer answer =
            call(ecu, c.name, c.args, property ? DISPATCH_PROPERTYGET : DISPATCH_METHOD);
        EXPECT_EQ(answer.hr, c.hr) << String(c.name);
        EXPECT_EQ(answer.result.vt, automation::VT_EMPTY) << String(c.name);
    }

    // Null out pointers; IsConnected and CheckNotRunningFlag look before the
    // scope opens and keep the last error text.
    setLastMessage(String("kept"));
    EXPECT_EQ(ecu->get_IsConnected(nullptr), E_INVALIDARG);
    EXPECT_EQ(ecu->CheckNotRunningFlag(nullptr), E_INVALIDARG);
    EXPECT_EQ(lastMessage(), String("kept"));
    EXPECT_EQ(ecu->get_Definition(nullptr), E_INVALIDARG);
    EXPECT_EQ(ecu->ReadEHL(String("a"), nullptr), E_INVALIDARG);
    EXPECT_EQ(ecu->ReadLog(String("a"), nullptr), E_INVALIDARG);
    EXPECT_EQ(ecu->StoreChanges(nullptr), E_INVALIDARG);
    clearLastMessage();
    ecu->Release();
}

class NeverRun : public vellora::EcuTransaction
{
public:
    NeverRun() : vellora::EcuTransaction("never run") {}
    bool run() override { return true; }
};

TEST(ComECU, AJobWithNothingToFollowHasEndedFailed)
{
    for (const bool withTransaction : {false, true}) {
        SCOPED_TRACE(withTransaction ? "a transaction never started" : "no transaction");
        // The transaction stays alive and pending: only its never having
        // started tells that it will not end.
        vellora::EcuTransactionPtr transaction(withTransaction ? new NeverRun : nullptr);
        ComJob* job = ComECU::jobFor(transaction);
        EXPECT_EQ(flagOf(job, L"Completed"), 1);
        EXPECT_EQ(flagOf(job, L"Failed"), 1);
        EXPECT_EQ(call(job, L"Error", {}, DISPATCH_PROPERTYGET).result.bstrVal,
                  String("No command executed"));
        EXPECT_EQ(call(job, L"Wait").hr, E_FAIL);
        clearLastMessage();
        job->Release();
    }
}

} // namespace
} // namespace korr
