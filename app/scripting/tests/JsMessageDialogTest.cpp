// The script message dialog: made on the first print as a child of the top
// window, appending line by line, rebuilt empty after it was closed, keeping
// its geometry in the user settings.
#include "app/scripting/JsMessageDialog.h"
#include "ScriptTestHosts.h"
#include "app/scripting/ScriptGlobals.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/RichTextEdit.h"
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
    korr::testing::settle(10);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    korr::gui::wx::captureScreen(dialog->GetScreenRect())
        .SaveFile(korr::testing::screenshotPath("js-message-dialog.png").string(),
                  wxBITMAP_TYPE_PNG);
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
