// The message box built on the custom dialog: the art id of an icon flag,
// the closing id of a real modal loop (buttons without the binding do not
// close it), the icon and the buttons it shows, the fit before showing.
#include "gui/windows/CustomDialog.h"

#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/ImageWidget.h"
#include "gui/widgets/Panel.h"
#include "gui/windows/ModalLoop.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/timer.h>

using namespace korr;
using namespace korr::gui::wx;

namespace {

ButtonDescription describe(int id, const char* label, int flags = 0)
{
    ButtonDescription d;
    d.id = id;
    d.label = label;
    d.buttonFlags = flags;
    return d;
}

Icon messageIcon()
{
    return Icon(std::make_shared<korr::testing::SolidIconSource>(*wxRED), String("red"));
}

TEST(MessageDialog, ArtIdOfTheIconFlag)
{
    struct Case
    {
        int flag;
        const char* id;
    };
    const Case cases[] = {
        {wxICON_EXCLAMATION, "wxART_WARNING"},
        {wxICON_HAND, "wxART_ERROR"},
        {wxICON_QUESTION, "wxART_QUESTION"},
        {wxICON_INFORMATION, "wxART_INFORMATION"},
        {0, "wxART_WARNING"},
        {wxICON_HAND | wxICON_QUESTION, "wxART_WARNING"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flag);
        EXPECT_EQ(messageBoxArtId(c.flag), String(c.id));
    }
}

// Clicks the buttons of the modal custom dialog, one per timer tick.
class ButtonClicker : public wxTimer
{
public:
    explicit ButtonClicker(std::vector<int> ids) : ids_(std::move(ids)) { Start(10); }
    void Notify() override
    {
        CustomDialog* dialog = nullptr;
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* d = dynamic_cast<CustomDialog*>(window); d && d->IsModal())
                dialog = d;
        if (!dialog || next_ >= ids_.size())
            return;
        wxWindow* target = dialog->FindWindow(ids_[next_++]);
        if (!target)
            return;
        clicked.push_back(target->GetId());
        wxCommandEvent event(wxEVT_BUTTON, target->GetId());
        event.SetEventObject(target);
        target->GetEventHandler()->ProcessEvent(event);
    }
    std::vector<int> clicked;

private:
    std::vector<int> ids_;
    std::size_t next_ = 0;
};

TEST(MessageDialog, ReturnsTheIdOfTheButtonThatClosedIt)
{
    // The button without the binding is clicked first and leaves the dialog
    // open; the next one closes it.
    ButtonClicker clicker({7001, 7002});
    const int result = showMessageDialog(
        "Overwrite the file?", messageIcon(),
        {describe(7001, "Details", ButtonDescription::kNoBinding), describe(7002, "Overwrite"),
         describe(wxID_CANCEL, "Cancel", ButtonDescription::kDefault)},
        nullptr);
    EXPECT_EQ(result, 7002);
    EXPECT_EQ(clicker.clicked, (std::vector<int>{7001, 7002}));
}

TEST(MessageDialog, ShowsTheIconAndTheButtonsOnTheTopWindow)
{
    auto* top = new wxFrame(nullptr, wxID_ANY, "main");
    wxWindow* previousTop = wxTheApp->GetTopWindow();
    wxTheApp->SetTopWindow(top);
    bool checked = false;
    const ModalRunnerHook::Scope runner([&](wxDialog& shown) {
        auto& dialog = static_cast<CustomDialog&>(shown);
        EXPECT_EQ(dialog.GetParent(), top);
        EXPECT_EQ(dialog.GetTitle(), "");
        // The picture first in the content, 5 pixels all round.
        const wxSizerItem* first = dialog.contentRow()->GetItem(std::size_t(0));
        EXPECT_NE(dynamic_cast<ImageWidget*>(first->GetWindow()), nullptr);
        EXPECT_EQ(first->GetFlag() & wxALL, wxALL);
        EXPECT_EQ(first->GetBorder(), 5);
        EXPECT_EQ(dialog.shownIcon.name(), String("red"));
        auto* yes = dynamic_cast<Button*>(dialog.FindWindow(wxID_YES));
        auto* no = dynamic_cast<Button*>(dialog.FindWindow(wxID_NO));
        EXPECT_TRUE(yes && no);
        if (yes && no) {
            EXPECT_EQ(yes->GetParent(), dialog.buttonPanel);
            EXPECT_EQ(yes->GetLabel(), "&Yes");
            EXPECT_EQ(no->GetLabel(), "&No");
        }
        // Fitted before showing: the sizer set the size hints.
        EXPECT_EQ(dialog.GetMinSize(), dialog.GetSize());
        checked = true;
        return wxID_NO;
    });
    EXPECT_EQ(showMessageDialog("Save?", messageIcon(),
                                {describe(wxID_YES, "&Yes"), describe(wxID_NO, "&No")}, nullptr),
              wxID_NO);
    EXPECT_TRUE(checked);
    wxTheApp->SetTopWindow(previousTop);
    top->Destroy();
}

TEST(MessageDialog, ButtonsWithAnIconShowIt)
{
    auto* dialog = new CustomDialog(nullptr, "t", "m");
    Button* plain = dialog->createButton(7100, "Plain", Icon());
    Button* pictured = dialog->createButton(7101, "Pictured", messageIcon());
    EXPECT_EQ(plain->GetId(), 7100);
    EXPECT_EQ(plain->GetParent(), dialog->buttonPanel);
    EXPECT_FALSE(plain->GetBitmap().IsOk());
    EXPECT_EQ(pictured->GetId(), 7101);
    EXPECT_TRUE(pictured->GetBitmap().IsOk());
    EXPECT_EQ(pictured->GetLabel(), "Pictured");

    // Without the fit flag the size hints stay as they were.
    dialog->fitOnShow = false;
    dialog->fitBeforeShow();
    EXPECT_EQ(dialog->GetMinSize(), wxDefaultSize);
    dialog->fitOnShow = true;
    dialog->fitBeforeShow();
    EXPECT_EQ(dialog->GetMinSize(), dialog->GetSizer()->ComputeFittingWindowSize(dialog));
    dialog->Destroy();
}

} // namespace
