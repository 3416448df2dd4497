// The tab icon chooser, the new-tab dialog and the tab information's "Enable
// If" formula, over a fake dialog host.
#include "app/docking/AppTabInfo.h"
#include "app/docking/ITabDialogHost.h"
#include "app/docking/NewTabDialog.h"

#include "core/runtime/help/HelpId.h"
#include "ecu/formula/FormulaA2L.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/IconLabel.h"
#include "gui/widgets/ImageWidget.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/TextEdit.h"
#include "gui/windows/TabSidebarItemModel.h"
#include "gui/windows/TabSidebarWidget.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <optional>
#include <string>
#include <vector>

using namespace txcore;
using korr::String;
namespace gw = korr::gui::wx;

namespace {

// The colour makes the icons distinct, so a test can tell the current icon from the one picked.
gw::Icon squareIcon(const wxColour& colour)
{
    wxImage image(16, 16);
    image.SetRGB(wxRect(0, 0, 16, 16), colour.Red(), colour.Green(), colour.Blue());
    return gw::Icon::fromBitmap(wxBitmap(image));
}

// Declared ahead because the dialog keeps a reference to the host and the host creates the dialog.
// The dialog's functions that touch the host's fields are defined after the host for the same
// reason.
class FakeHost;

// Reports what it is given to its host and answers the host's script.
class FakeIconDialog : public IIconDialog
{
public:
    explicit FakeIconDialog(FakeHost& host);
    ~FakeIconDialog() override;
    void setIcon(const gw::Icon& icon) override;
    korr::DialogAnswer showModal() override;
    gw::Icon icon() const override { return icon_; }

private:
    // The host must outlive the dialog, whose destructor still writes to it.
    FakeHost& host_;
    gw::Icon icon_;
};

// Tests set result, chosen and context before a call, and read titles, parents, preselected and
// destroyed after it. The records add up over calls, so a second chooser in the same test brings
// destroyed to 2.
class FakeHost : public ITabDialogHost
{
public:
    String productName() override { return String("Workbench"); }
    std::unique_ptr<IIconDialog> createIconDialog(wxWindow* parent, const String& title) override
    {
        titles.push_back(title);
        parents.push_back(parent);
        // The caller owns the dialog, so the destroyed count shows when it let go of it.
        return std::make_unique<FakeIconDialog>(*this);
    }
    vellora::FormulaContext* formulaContext() override { return context; }

    korr::DialogAnswer result = korr::DialogAnswer::Ok;
    gw::Icon chosen;
    std::vector<String> titles;
    std::vector<wxWindow*> parents;
    std::vector<gw::Icon> preselected;
    int destroyed = 0;
    // Null unless a test sets it; those that compile a formula point it at a session of their own,
    // which must live as long as it is used.
    vellora::FormulaContext* context = nullptr;
};

FakeIconDialog::FakeIconDialog(FakeHost& host) : host_(host) {}
FakeIconDialog::~FakeIconDialog()
{
    ++host_.destroyed;
}
void FakeIconDialog::setIcon(const gw::Icon& icon)
{
    // Recorded on the call itself, so an empty list proves that setIcon was not called at all.
    host_.preselected.push_back(icon);
    icon_ = icon;
}
korr::DialogAnswer FakeIconDialog::showModal()
{
    // The user picks the scripted icon, then confirms or cancels.
    icon_ = host_.chosen;
    // The picked icon is stored even when the answer is Cancel. A caller that read icon() without
    // checking the answer would take it, and the cancel tests would fail.
    return host_.result;
}

// A session without a definition: formulas of constants compile against it.
class EmptySession : public vellora::FormulaContext
{
public:
    // There is nothing to look names up in, so the tests keep to formulas such as "0" and "1".
    vellora::Vdf* vdf() const override { return nullptr; }
    std::optional<String> systemConstant(const String&) const override { return std::nullopt; }
};

class TabDialogsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "tabs", wxPoint(30, 30), wxSize(500, 400));
        frame->Show();
    }
    void TearDown() override
    {
        // The frame is only queued for deletion here and goes in the idle pass, together with its
        // children.
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }

    gw::ProgramGraphicsScope graphics;
    wxFrame* frame = nullptr;
    FakeHost host;
};

TEST_F(TabDialogsTest, PickTabIconAnswersTheChoiceOnlyWhenConfirmed)
{
    const gw::Icon current = squareIcon(*wxRED);
    const gw::Icon other = squareIcon(*wxBLUE);
    host.chosen = other;

    // The current icon is red and the script picks blue, so a result equal to blue can only come
    // from the chooser.
    EXPECT_TRUE(pickTabIcon(&host, current, frame) == other);
    ASSERT_EQ(host.titles.size(), 1u);
    EXPECT_EQ(host.titles[0], String("Select Tab Icon"));
    EXPECT_EQ(host.parents[0], frame);
    EXPECT_EQ(host.destroyed, 1) << "the chooser is gone before the call returns";

    host.result = korr::DialogAnswer::Cancel;
    // Cancelling gives an empty icon, not the current one, so a caller has to read an empty result
    // as "leave things as they are".
    EXPECT_TRUE(pickTabIcon(&host, current, frame).isEmpty());
    EXPECT_EQ(host.destroyed, 2);

    EXPECT_TRUE(pickTabIcon(nullptr, current, frame).isEmpty()) << "no host, no chooser";
}

TEST_F(TabDialogsTest, PickTabIconPreselectsOnlyAnIcon)
{
    // With an empty current icon setIcon must not be called; the second call, with the red icon,
    // adds the one entry expected below.
    pickTabIcon(&host, gw::Icon(), frame);
    EXPECT_TRUE(host.preselected.empty());
    const gw::Icon current = squareIcon(*wxRED);
    pickTabIcon(&host, current, frame);
    ASSERT_EQ(host.preselected.size(), 1u);
    EXPECT_TRUE(host.preselected[0] == current);
}

TEST_F(TabDialogsTest, NewTabDialogTextsHelpIdsAndDefaults)
{
    NewTabDialog dialog(frame, &host);
    EXPECT_EQ(dialog.GetTitle(), "New Tab - Workbench");
    const long style = dialog.GetWindowStyleFlag();
    // The flags are checked one by one, so a missing one is named in the failure and additional
    // styles do no harm.
    for (long flag : {long(wxCAPTION), long(wxSYSTEM_MENU), long(wxCLOSE_BOX),
                      long(wxRESIZE_BORDER)})
        EXPECT_TRUE(style & flag) << flag;

    EXPECT_EQ(dialog.header()->label()->GetLabel(), "Enter a name for the new tab:");
    EXPECT_EQ(dialog.name(), String("Untitled"));
    EXPECT_EQ(dialog.pickIconButton()->GetLabel(), "Pick Icon...");
    EXPECT_EQ(dialog.insertBeforeBox()->GetLabel(), "Insert before selected tab");
    EXPECT_FALSE(dialog.insertBefore());
    EXPECT_EQ(dialog.okButton()->GetId(), wxID_OK);
    EXPECT_EQ(dialog.cancelButton()->GetId(), wxID_CANCEL);

    // Creation order and help ids.
    const struct
    {
        wxWindow* window;
        const char* helpId;
    } controls[] = {
        {dialog.header(), "NewTabDialog/Label"},
        {dialog.nameEdit(), "NewTabDialog/NameEdit"},
        {dialog.iconWidget(), "NewTabDialog/IconWidget"},
        {dialog.pickIconButton(), "NewTabDialog/PickIcon"},
        {dialog.insertBeforeBox(), "NewTabDialog/InsertBefore"},
        {dialog.okButton(), "NewTabDialog/Ok"},
        {dialog.cancelButton(), "NewTabDialog/Cancel"},
    };
    // wx lists children in the order they were created, which is also the order the Tab key
    // follows unless it is changed.
    std::vector<wxWindow*> order;
    for (wxWindow* child : dialog.GetChildren())
        order.push_back(child);
    // Further children may follow the seven listed. Stopping here when there are fewer keeps the
    // loop from reading past the end.
    ASSERT_GE(order.size(), std::size(controls));
    for (std::size_t i = 0; i < std::size(controls); ++i) {
        SCOPED_TRACE(controls[i].helpId);
        EXPECT_EQ(order[i], controls[i].window);
        EXPECT_EQ(korr::helpIdOf(controls[i].window), controls[i].helpId);
    }

    // "Untitled" has 8 characters, so the selection must run from 0 to 8; typing then replaces the
    // whole name.
    long from = -1;
    long to = -1;
    dialog.nameEdit()->GetSelection(&from, &to);
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, long(String("Untitled").length())) << "the name starts selected";
}

TEST_F(TabDialogsTest, NewTabDialogTakesAPickedIconAndKeepsItOnCancel)
{
    NewTabDialog dialog(frame, &host);
    const gw::Icon red = squareIcon(*wxRED);
    host.chosen = red;
    // The event is handed to the button's own handler and is processed before the call returns, so
    // the results can be checked at once without a real click.
    wxCommandEvent click(wxEVT_BUTTON, dialog.pickIconButton()->GetId());
    click.SetEventObject(dialog.pickIconButton());
    dialog.pickIconButton()->GetEventHandler()->ProcessEvent(click);
    ASSERT_EQ(host.titles.size(), 1u) << "the button runs the chooser";
    EXPECT_TRUE(dialog.icon() == red);
    // The chooser's parent is the dialog itself, not the frame the dialog was opened over.
    EXPECT_EQ(host.parents[0], &dialog);

    // Blue is scripted but cancelled: pickTabIcon answers with an empty icon, and the dialog must
    // not put that in place of the red one.
    host.result = korr::DialogAnswer::Cancel;
    host.chosen = squareIcon(*wxBLUE);
    dialog.pickIcon();
    EXPECT_TRUE(dialog.icon() == red) << "a cancelled choice keeps the icon";
}

TEST_F(TabDialogsTest, EnterInTheNameAcceptsTheDialog)
{
    // Shown without a modal loop, which would block the test, so the acceptance is seen through
    // the signal and the return code.
    auto* dialog = new NewTabDialog(frame, &host);
    int accepted = 0;
    dialog->accepted.connect([&] { ++accepted; });
    dialog->Show();
    // ChangeValue sets the text without sending a text event, so nothing but the Enter event below
    // can accept the dialog.
    dialog->nameEdit()->ChangeValue("Fuel");
    wxCommandEvent enter(wxEVT_TEXT_ENTER, dialog->nameEdit()->GetId());
    enter.SetEventObject(dialog->nameEdit());
    dialog->nameEdit()->GetEventHandler()->ProcessEvent(enter);
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(dialog->GetReturnCode(), wxID_OK);
    EXPECT_EQ(dialog->name(), String("Fuel"));
    dialog->Destroy();
}

// ---- the tab information ------------------------------------------------------

class TabInfoTest : public TabDialogsTest
{
protected:
    void SetUp() override
    {
        // Must come first, as it makes the frame that the sidebar and both pages need.
        TabDialogsTest::SetUp();
        sidebar = new gw::TabSidebarWidget(frame);
        frame->SetSizer(sidebar);
        first = new wxPanel(frame);
        second = new wxPanel(frame);
        sidebar->addPage(gw::ClientTabInfo(String("First")), gw::TabPage::ofWindow(first));
        sidebar->addPage(gw::ClientTabInfo(String("Second")), gw::TabPage::ofWindow(second));
    }

    gw::TabSidebarItem* item(wxWindow* page)
    {
        // Looked up again on each call, so a check sees the model as it is now and keeps no
        // pointer across a change.
        return sidebar->itemModel().itemOf(gw::TabPage::ofWindow(page));
    }

    gw::TabSidebarWidget* sidebar = nullptr;
    wxPanel* first = nullptr;
    wxPanel* second = nullptr;
};

TEST_F(TabInfoTest, EnsureCreatesTheInformationOnceAndStoresItInTheTab)
{
    const gw::TabPage page = gw::TabPage::ofWindow(first);
    // Reading never creates: both lookups, through the widget and through its model, give null
    // until ensureAppTabInfo has run.
    EXPECT_EQ(appTabInfo(*sidebar, page), nullptr);
    EXPECT_EQ(appTabInfo(sidebar->itemModel(), page), nullptr);

    std::shared_ptr<AppTabInfo> info = ensureAppTabInfo(*sidebar, page, &host);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(appTabInfo(*sidebar, page), info);
    EXPECT_EQ(appTabInfo(sidebar->itemModel(), page), info);
    EXPECT_EQ(item(first)->info.caption, String("First")) << "the rest of the item is kept";
    // A second call returns the same object, so whatever was set on it in between is not lost.
    EXPECT_EQ(ensureAppTabInfo(*sidebar, page, &host), info);
    EXPECT_EQ(appTabInfo(*sidebar, gw::TabPage::ofWindow(second)), nullptr);

    // A page the sidebar does not hold keeps nothing: the caller owns it alone.
    auto* stranger = new wxPanel(frame);
    std::shared_ptr<AppTabInfo> loose =
        ensureAppTabInfo(*sidebar, gw::TabPage::ofWindow(stranger), &host);
    ASSERT_NE(loose, nullptr);
    // A count of 1 shows that nothing else kept a reference; the information goes when this
    // pointer does.
    EXPECT_EQ(loose.use_count(), 1);
    EXPECT_EQ(appTabInfo(*sidebar, gw::TabPage::ofWindow(stranger)), nullptr);
    EXPECT_EQ(appTabInfo(*sidebar, gw::TabPage()), nullptr);
}

TEST_F(TabInfoTest, EnableIfCreatesTheInformationAndSwitchesTheTab)
{
    EmptySession session;
    // Set before the first call, since the information is bound to the host's session when it is
    // made.
    host.context = &session;
    const gw::TabPage page = gw::TabPage::ofWindow(second);
    setEnableIf(*sidebar, page, String("0"), &host);
    std::shared_ptr<AppTabInfo> info = appTabInfo(*sidebar, page);
    ASSERT_NE(info, nullptr) << "the information was made first";
    EXPECT_EQ(info->formula().source(), &session) << "bound to the session";
    EXPECT_EQ(info->formula().formula(), String("0"));
    // The formula "0" counts as false, which switches off both the tab's item and the page window;
    // "1" below switches both on again.
    EXPECT_FALSE(item(second)->enabled);
    EXPECT_FALSE(second->IsEnabled());
    EXPECT_TRUE(item(first)->enabled) << "only that tab";

    setEnableIf(*sidebar, page, String("1"), &host);
    // Changing the formula reuses the information already in the tab instead of making another.
    EXPECT_EQ(appTabInfo(*sidebar, page), info);
    EXPECT_TRUE(item(second)->enabled);
    EXPECT_TRUE(second->IsEnabled());
}

TEST_F(TabInfoTest, AFormulaOutlivingItsSidebarReachesNothing)
{
    EmptySession session;
    host.context = &session;
    // This pointer keeps the information alive after the sidebar, which held the other reference,
    // has been destroyed.
    std::shared_ptr<AppTabInfo> info =
        ensureAppTabInfo(*sidebar, gw::TabPage::ofWindow(first), &host);
    frame->SetSizer(nullptr); // destroys the sidebar
    sidebar = nullptr;
    // Setting the text and evaluating both still run, and must not touch the tab whose sidebar is
    // gone.
    EXPECT_TRUE(info->formula().setText(String("0")));
    EXPECT_FALSE(info->formula().evaluate());
}

} // namespace
