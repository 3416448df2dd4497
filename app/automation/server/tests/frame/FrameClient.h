#pragma once
// What the tests of the automation objects on the real main frame share: a
// late-bound call by name, and the frame over the simulator with every
// dialog noted and accepted (the password prompt given the simulator's).
#include "app/frame/testsupport/SimulatedFrameTest.h"
#include "app/scripting/AutomationVariant.h"
#include "app/scripting/ComTypes.h"
#include "gui/windows/AppMessageBox.h"

#include <gtest/gtest.h>
#include <wx/msgdlg.h>

#include <algorithm>
#include <string>
#include <vector>

namespace frameclient {

using korr::HRESULT;
using AVariant = korr::automation::Variant;

struct Answer
{
    HRESULT hr = korr::E_FAIL; // the member's own code when it failed
    AVariant result;
};

// A member by name, its arguments in declaration order.
inline Answer call(korr::ComDispatch* object, const wchar_t* name, std::vector<AVariant> args = {},
                   std::uint16_t flags = korr::DISPATCH_METHOD)
{
    Answer answer;
    korr::DISPID id = 0;
    answer.hr = object->GetIDsOfNames(korr::IID_NULL, &name, 1, 0, &id);
    if (korr::failed(answer.hr))
        return answer;
    std::reverse(args.begin(), args.end());
    korr::DispParams params{args.data(), nullptr, unsigned(args.size()), 0};
    const korr::DISPID put = korr::DISPID_PROPERTYPUT;
    if (flags == korr::DISPATCH_PROPERTYPUT) {
        params.namedIds = &put;
        params.namedCount = 1;
    }
    korr::ExcepInfo exception;
    answer.hr =
        object->Invoke(id, korr::IID_NULL, 0, flags, &params, &answer.result, &exception, nullptr);
    if (answer.hr == korr::DISP_E_EXCEPTION)
        answer.hr = exception.scode;
    return answer;
}

inline Answer get(korr::ComDispatch* object, const wchar_t* name, std::vector<AVariant> args = {})
{
    return call(object, name, std::move(args), korr::DISPATCH_PROPERTYGET);
}

inline AVariant text(const std::string& value)
{
    return AVariant::ofBstr(korr::String::FromUTF8(value.c_str()));
}

// The object a call answered (one reference for the test), or null.
inline korr::ComDispatch* objectOf(Answer& answer)
{
    if (answer.result.vt != korr::automation::VT_DISPATCH || !answer.result.pdispVal)
        return nullptr;
    korr::ComDispatch* object = answer.result.pdispVal;
    object->AddRef();
    answer.result.clear();
    return object;
}

class FrameClientTest : public walkframe::SimulatedFrameTest
{
protected:
    void SetUp() override
    {
        walkframe::SimulatedFrameTest::SetUp();
        runner.reset();
        runner.emplace([this](wxDialog& dialog) {
            std::string shown = dialog.GetTitle().utf8_string();
            if (auto* box = dynamic_cast<wxMessageDialogBase*>(&dialog))
                shown += " | " + box->GetMessage().utf8_string();
            dialogs.push_back(shown);
            if (korr::gui::wx::TextEdit* edit = walkframe::textEdit(dialog))
                if (shown.find("Password") != std::string::npos)
                    edit->SetValue(korr::String(simtest::kPassword));
            return int(wxID_OK);
        });
    }
    void TearDown() override
    {
        korr::clearLastMessage();
        walkframe::SimulatedFrameTest::TearDown();
    }
    // Waits for the job, then tells whether it failed; it has completed.
    static std::int32_t waitFailed(korr::ComDispatch* job)
    {
        const HRESULT waited = call(job, L"Wait").hr;
        const std::int32_t failedFlag = get(job, L"Failed").result.lVal;
        EXPECT_EQ(waited == korr::S_OK, failedFlag == 0);
        EXPECT_EQ(get(job, L"Completed").result.lVal, 1);
        return failedFlag;
    }
    bool shown(const std::string& part) const
    {
        return std::any_of(dialogs.begin(), dialogs.end(),
                           [&](const std::string& d) { return d.find(part) != std::string::npos; });
    }
    std::string path(const char* name) const
    {
        return korr::testing::pathText(dir / name).utf8_string();
    }

    std::vector<std::string> dialogs;
};

} // namespace frameclient
