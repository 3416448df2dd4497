#pragma once
// What the tests of the CAN setup views share: a definition over a
// calibration in memory, the ECU (no connection) holding them, a session
// that hands either out, and a shown frame that is the application's top
// window (the settings' broadcast starts there).
#include "app/settings/UserSettings.h"
#include "app/views/IViewSession.h"
#include "ecu/memory/EcuComCode.h"
#include "ecu/objects/testsupport/LogCodeDefinition.h"
#include "ecu/transactions/Ecu.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/widgets/AnimTimer.h"
#include "gui/windows/ModalLoop.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <string>

namespace can_setup_test {

using korr::String;

class CalibrationSession : public txcore::IViewSession
{
public:
    explicit CalibrationSession(vellora::ICalibration* calibration) : calibration_(calibration) {}
    vellora::ICalibration* calibration() override { return calibration_; }
    String definitionName() override { return String("test"); }
    vellora::FormulaContext* formulaContext() override { return nullptr; }

private:
    vellora::ICalibration* calibration_;
};

// Every text of a dialog's labels and fields, one a line (a wrapped label
// over several).
inline std::string dialogText(wxWindow& window)
{
    std::string text;
    if (auto* box = dynamic_cast<wxMessageDialog*>(&window))
        text += box->GetMessage().ToStdString() + "\n";
    for (wxWindow* child : window.GetChildren()) {
        if (auto* label = dynamic_cast<wxStaticText*>(child))
            text += label->GetLabel().ToStdString() + "\n";
        else if (auto* field = dynamic_cast<wxTextCtrl*>(child))
            text += field->GetValue().ToStdString() + "\n";
        text += dialogText(*child);
    }
    return text;
}

// The text with its line breaks made spaces.
inline std::string flat(std::string text)
{
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

class CanSetupFixture : public ::testing::Test
{
protected:
    CanSetupFixture()
    {
        ecu.setDefinition(&d.vdf);
        ecu.setCalibration(&d.calibration);
        // The folders the prompts remember are saved: into a file of the
        // test's own.
        previousSettingsPath = korr::UserSettings::instance().filePath();
        korr::UserSettings::instance().setFilePath(
            String((settingsFolder.path() / "user_settings.xml").string()));
        frame = new wxFrame(nullptr, wxID_ANY, "main", wxPoint(20, 20), wxSize(900, 700));
        frame->SetSizer(new wxBoxSizer(wxVERTICAL));
        previousTop = wxTheApp->GetTopWindow();
        wxTheApp->SetTopWindow(frame);
        frame->Show();
    }
    ~CanSetupFixture() override
    {
        wxTheApp->SetTopWindow(previousTop);
        frame->Destroy();
        korr::testing::runPendingCalls();
        korr::UserSettings::instance().setFilePath(previousSettingsPath);
    }
    // A little-endian option of 1, 2 or 4 bytes.
    vellora::Option* add(const std::string& name, std::uint64_t value = 0, std::uint32_t size = 2)
    {
        return d.option(name.c_str(), size == 1 ? 11 : size == 2 ? 7 : 3, size, value);
    }
    static std::uint64_t raw(vellora::Option* o) { return o->readRaw({}).payload(); }
    static void set(vellora::Option* o, std::uint64_t value)
    {
        o->writeRaw(vellora::Var::ofUInt64(value).convertedTo(o->rawType()), {}, 2);
    }
    // A data slot holding the comms code of `size` bytes at the address.
    vellora::Option* slot(const std::string& name, std::uint32_t address, std::uint32_t size)
    {
        vellora::EcuComCode code(address, 0);
        code.setSize(size);
        vellora::Option* o = d.option(name.c_str(), 28, 3, code.encode24().value_or(0));
        o->setCommCode(true);
        return o;
    }
    // The calibration in memory does not announce its writes: the test
    // does, as the ECU and the calibration files do.
    void changed() { d.calibration.calChanged.emit(std::vector<vellora::ChangeDetail>{}); }
    template <class View>
    View* place(View* view)
    {
        frame->GetSizer()->Add(view, 1, wxEXPAND);
        frame->Layout();
        return view;
    }

    korr::testing::TempDir settingsFolder;
    String previousSettingsPath;
    korr::gui::wx::ProgramGraphicsScope graphics;
    // As start-up does: a change of the settings reaches the windows.
    const korr::UserSettings::SettingsChangedNotifierHook::Scope notifier{
        [] { korr::gui::wx::SettingsChangedEvent::broadcast(); }};
    vellora::test::LogCodeDefinition d;
    vellora::Ecu ecu{nullptr};
    wxFrame* frame = nullptr;
    wxWindow* previousTop = nullptr;
};

} // namespace can_setup_test
