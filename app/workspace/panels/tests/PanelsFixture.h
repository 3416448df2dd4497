#pragma once
// What the panels' tests share: the main frame's session over the real ECU
// mediator (the session tests' fixture), a frame to put the panels in, the
// user settings installed as the application's, and the panels entered in
// the view registry.
#include "app/session/testsupport/SessionFixture.h"
#include "app/workspace/panels/WorkspacePanels.h"
#include "core/runtime/settings/Settings.h"
#include "gui/graphics/AppGraphics.h"

#include <wx/frame.h>
#include <wx/weakref.h>

#include <optional>

namespace panelstest {

class PanelsTest : public sessiontest::SessionTest
{
protected:
    void SetUp() override
    {
        sessiontest::SessionTest::SetUp();
        txcore::registerWorkspacePanels();
        accessor.emplace([this]() -> korr::ISettings* { return &settings; });
        session = makeSession();
        frame = new wxFrame(nullptr, wxID_ANY, "panels", wxDefaultPosition, wxSize(600, 400));
        frame->Show();
    }
    void TearDown() override
    {
        if (frame)
            frame->Destroy();
        korr::testing::pumpEvents();
        accessor.reset();
        sessiontest::SessionTest::TearDown();
    }

    // The program's images, for the icons.
    korr::gui::wx::ProgramGraphicsScope graphics;
    std::optional<korr::UserSettingsAccessorHook::Scope> accessor;
    wxWeakRef<wxFrame> frame;
};

} // namespace panelstest
