// The script message dialog: made on the first print as a child of the top
// window, appending line by line, rebuilt empty after it was closed, keeping
// its geometry in the user settings.
#include "app/scripting/JsMessageDialog.h"
#include "ScriptTestHosts.h"
#include "app/scripting/ScriptGlobals.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/RichTextEdit.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/TestSupport.h"

#include "gui/widgets/WindowSnapshot.h"
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/log.h>

namespace {

using txcore::JsMessageDialog;
using txcore::testing::FakeScriptHost;

class JsMessageDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Log messages go to the error stream, not to a modal box.
        previousLog = wxLog::SetActiveTarget(&stderrLog);
        frame = new wxFrame(nullptr, wxID_ANY, "top");
        frame->Show();
        host.top = frame;
    }
    void TearDown() override
    {
        if (JsMessageDialog* dialog = JsMessageDialog::instance())
            dialog->Destroy();
        frame->Destroy();
        korr::testing::pumpEvents();
        wxTheApp->ProcessIdle();
        wxLog::SetActiveTarget(previousLog);
    }
    void closeDialog()
    {
        JsMessageDialog::instance()->Close();
        korr::testing::pumpEvents();
        wxTheApp->ProcessIdle();
    }

    FakeScriptHost host;
    wxFrame* frame = nullptr;
    wxLogStderr stderrLog;
    wxLog* previousLog = nullptr;
};

TEST_F(JsMessageDialogTest, PrintsAppendLineByLineInOneDialogUnderTheTopWindow)
{
    EXPECT_EQ(JsMessageDialog::instance(), nullptr);
    txcore::scriptPrint(&host, "A");
    JsMessageDialog* dialog = JsMessageDialog::instance();
    ASSERT_NE(dialog, nullptr);
    txcore::scriptPrint(&host, "B");
    EXPECT_EQ(JsMessageDialog::instance(), dialog);
    EXPECT_EQ(dialog->text(), korr::String("\nA\nB"));
    EXPECT_EQ(dialog->GetParent(), frame);
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_EQ(dialog->GetTitle(), wxString("Script"));
    EXPECT_TRUE(dialog->HasFlag(wxRESIZE_BORDER));
}

// For a reviewer (screenshots/js-message-dialog-<theme>.png): the dialog
// with a few prints in both themes as the program applies them; the
// printed lines read on the text's ground.
TEST_F(JsMessageDialogTest, PrintsReadInBothThemes)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    for (const int mode : {0, 1}) {
        const std::string look = mode ? "dark" : "light";
        SCOPED_TRACE(look);
        korr::testing::ThemeScope theme(mode);
        for (const char* line : {"Reading the calibration", "Checksum 0x3A7F OK", "Done."})
            txcore::scriptPrint(&host, line);
        JsMessageDialog* dialog = JsMessageDialog::instance();
        ASSERT_NE(dialog, nullptr);
        dialog->Raise();
        korr::testing::settle(10);
        const wxImage shot = korr::gui::wx::captureScreen(dialog->GetScreenRect());
        shot.SaveFile(korr::testing::screenshotPath("js-message-dialog-" + look + ".png").string(),
                      wxBITMAP_TYPE_PNG);
        wxWindow* edit = dialog->edit();
        const wxRect text(edit->GetScreenPosition() - dialog->GetScreenPosition(), edit->GetSize());
        EXPECT_TRUE(korr::testing::readsOnItsGround(shot, text));
        korr::testing::expectLabelsRead(shot, dialog);
        closeDialog();
    }
}

TEST_F(JsMessageDialogTest, AClosedDialogIsBuiltAgainEmptyAndKeepsItsGeometry)
{
    txcore::scriptPrint(&host, "A");
    closeDialog();
    EXPECT_EQ(JsMessageDialog::instance(), nullptr);
    EXPECT_TRUE(host.store.values.count(korr::String(JsMessageDialog::kGeometryKey)));
    txcore::scriptPrint(&host, "C");
    ASSERT_NE(JsMessageDialog::instance(), nullptr);
    EXPECT_EQ(JsMessageDialog::instance()->text(), korr::String("\nC"));
}

} // namespace
