#include "gui/widgets/FileDialog.h"

#include "core/foundation/paths/Paths.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/timer.h>

using namespace korr::gui::wx;

TEST(FileDialog, OtherTopLevelWindowsAreDisabledWhileItIsShown)
{
    auto* parent = new wxFrame(nullptr, wxID_ANY, "parent");
    auto* floating = new wxFrame(parent, wxID_ANY, "floating", wxDefaultPosition, wxDefaultSize,
                                 wxDEFAULT_FRAME_STYLE | wxFRAME_FLOAT_ON_PARENT);
    auto* other = new wxFrame(nullptr, wxID_ANY, "other");
    auto* disabled = new wxFrame(nullptr, wxID_ANY, "disabled");
    for (wxFrame* frame : {parent, floating, other, disabled})
        frame->Show();
    disabled->Disable();

    struct Seen
    {
        bool parent = false;
        bool floating = true;
        bool other = true;
        bool disabled = true;
        bool ran = false;
    } seen;
    // Made for one prompt and deleted after it, as the browse edit does.
    auto* dialog =
        new FileDialog(parent, "Open", wxString(), wxString(), "All files (*)|*", wxFD_OPEN);
    EXPECT_EQ(dialog->GetName(), wxString("filedlg"));
    // Looked at from inside the modal loop, then the dialog is closed.
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        seen = {parent->IsEnabled(), floating->IsEnabled(), other->IsEnabled(),
                disabled->IsEnabled(), true};
        dialog->EndModal(wxID_CANCEL);
    });
    timer.StartOnce(300);
    EXPECT_EQ(dialog->ShowModal(), wxID_CANCEL);
    delete dialog;
    ASSERT_TRUE(seen.ran);
    EXPECT_TRUE(seen.parent);
    EXPECT_FALSE(seen.floating);
    EXPECT_FALSE(seen.other);
    EXPECT_FALSE(seen.disabled);

    EXPECT_TRUE(parent->IsEnabled());
    EXPECT_TRUE(floating->IsEnabled());
    EXPECT_TRUE(other->IsEnabled());
    EXPECT_FALSE(disabled->IsEnabled());
    for (wxFrame* frame : {floating, other, disabled, parent})
        frame->Destroy();
    wxTheApp->ProcessIdle();
}

// A name whose bytes are no UTF-8 comes back as the same bytes, the way the
// toolkit's file chooser hands it over.
TEST(FileDialog, ANameThatIsNoUtf8KeepsItsBytes)
{
    for (const std::string& bytes :
         {std::string("/tmp/caf\xe9.cal"), std::string("/tmp/\xff\xfe/x.korredx"),
          std::string("/tmp/plain \xc3\xa9.aspectx")}) {
        const wxString decoded(bytes.c_str(), *wxConvFileName);
        EXPECT_EQ(FileDialog::pathText(decoded), korr::pathFromNativeBytes(bytes)) << bytes;
        EXPECT_EQ(korr::nativeBytesOfPath(FileDialog::pathText(decoded)), bytes);
    }
}
