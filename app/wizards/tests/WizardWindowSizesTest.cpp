// The wizard editor and the wizard configuration dialog grow with the
// display's scale, pictured at 100 and 150 % in both themes; the windows on
// the page of a wizard of one step are what the layout's tree lists under
// the wizard.
#include "app/docking/PlacedDockArea.h"
#include "app/docking/model/DockedWindow.h"
#include "app/views/AppViewPanel.h"
#include "app/wizards/UserWizard.h"
#include "app/wizards/UserWizardConfigDialog.h"
#include "app/wizards/UserWizardDialog.h"
#include "app/wizards/UserWizardModel.h"
#include "app/wizards/UserWizardUI.h"

#include "core/runtime/settings/Settings.h"
#include "core/runtime/settings/testsupport/MemorySettings.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>

#include <memory>
#include <string>

namespace txcore {
namespace {

using korr::String;
namespace gw = korr::gui::wx;

// The id doubles as title and script id. prev and next name the neighbouring steps by script id,
// and an empty string ends the chain on that side.
UserWizardStep step(const char* id, const char* prev, const char* next)
{
    UserWizardStep s;
    s.title = String(id);
    s.script_id = id;
    s.prev = prev;
    s.next = next;
    return s;
}

// Builds a new wizard for each call, so a test can hand it over without affecting the next one.
// With steps 1 it holds "pressure" alone, linked to nothing; with 2 it holds "pressure" and
// "leaks", linked both ways.
std::shared_ptr<UserWizard> boostCheck(int steps)
{
    auto wizard = std::make_shared<UserWizard>();
    wizard->title = String("Boost Check");
    wizard->script_id = "boost_check";
    wizard->show_help_button = true;
    wizard->show_button_strip = true;
    // The next link depends on the count: naming "leaks" in a wizard of one step would point at a
    // step that is not there.
    if (steps >= 1)
        wizard->steps.append(step("pressure", "", steps > 1 ? "leaks" : ""));
    if (steps >= 2)
        wizard->steps.append(step("leaks", "pressure", ""));
    return wizard;
}

// Saves the window as name.png in the tests' screenshot folder. The window must already be shown
// and have its final size.
void picture(wxWindow* window, const std::string& name)
{
    // Handling one event can post others, such as a layout after the show, so the queue is run
    // several times. The true argument lets a nested call return quietly instead of raising an
    // assertion.
    for (int i = 0; i < 3; ++i)
        wxTheApp->Yield(true);
    // Refresh marks the window for painting and Update paints it at once, so the bitmap does not
    // depend on a later paint event.
    window->Refresh();
    window->Update();
    wxBitmap bitmap;
    gw::renderWindowToBitmap(window, bitmap, 24);
    // A failed ASSERT leaves this helper but not the test that called it, which goes on to its own
    // cleanup.
    ASSERT_TRUE(bitmap.IsOk()) << name;
    EXPECT_TRUE(bitmap.ConvertToImage().SaveFile(
        korr::testing::screenshotPath(name + ".png").string(), wxBITMAP_TYPE_PNG))
        << name;
}

class WizardWindowSizes : public ::testing::Test
{
protected:
    // Runs while the fixture's members still exist, so that calls left over from a test can still
    // read the settings store.
    void TearDown() override { korr::testing::runPendingCalls(); }

    // Declared before the accessor, which hands out its address: members are destroyed in reverse
    // order, so the accessor goes first.
    korr::MemorySettings store_;
    const korr::UserSettingsAccessorHook::Scope accessor_{
        [this]() -> korr::ISettings* { return &store_; }};
    UserWizardModel model_;
};

TEST_F(WizardWindowSizes, TheEditorAndTheConfigurationGrowWithTheDisplaysScale)
{
    const struct
    {
        const char* name;
        int theme;
        int scale;
    } shots[] = {{"light-100", 0, 100}, {"dark-100", 1, 100}, {"light-150", 0, 150},
                 {"dark-150", 1, 150}};
    // Theme, scale and graphics are scoped to one pass and set before any window is made, since
    // the windows take their size from the scale in force.
    for (const auto& shot : shots) {
        SCOPED_TRACE(shot.name);
        korr::testing::ThemeScope theme(shot.theme);
        korr::testing::DisplayScale scale(shot.scale);
        const gw::ProgramGraphicsScope graphics;
        {
            auto* editor =
                new UserWizardDialog(nullptr, boostCheck(2), UserWizardMode::EditInDialog);
            // The sizes scale in whole numbers: at 150, 1024 * 150 / 100 gives 1536 and 600 * 150
            // / 100 gives 900.
            EXPECT_EQ(editor->GetSize(),
                      wxSize(1024 * shot.scale / 100, 600 * shot.scale / 100));
            editor->Show();
            picture(editor, std::string("wizard-editor-") + shot.name);
            // The panel is closed before its window is destroyed. Destroy on a top-level window
            // only schedules the deletion, so the pending work is run here, while this pass's
            // theme and scale still hold.
            editor->ui().closePanel();
            editor->Destroy();
            korr::testing::runPendingCalls();
        }
        {
            // This dialog lives on the stack and is deleted at the end of the block, so it is
            // hidden and not passed to Destroy. At 150 it should measure 1125 by 600.
            UserWizardConfigDialog dialog(nullptr, String("New Wizard"));
            dialog.loadFrom(*boostCheck(2));
            EXPECT_EQ(dialog.GetSize(), wxSize(750 * shot.scale / 100, 400 * shot.scale / 100));
            dialog.Show();
            picture(&dialog, std::string("wizard-configuration-") + shot.name);
            dialog.Hide();
        }
    }
}

// A plain view for the page.
class PlainView : public AppViewPanel
{
public:
    explicit PlainView(wxWindow* parent) : AppViewPanel(parent, "plain") {}
    void serialize(korr::Archive& archive) override { AppView::serialize(archive); }
    void collectObjects(ViewObjectList&) override {}
    void setPageBackground(const wxColour&) override {}
};

TEST_F(WizardWindowSizes, AOneStepWizardListsTheWindowsOfItsPage)
{
    // The two passes differ in the number of steps alone: one step must yield a page with the
    // docked window in it, two must yield no page.
    for (const int steps : {1, 2}) {
        SCOPED_TRACE(steps);
        auto* host = new wxFrame(nullptr, wxID_ANY, "host", wxDefaultPosition, wxSize(900, 600));
        host->Show();
        auto ui = std::make_unique<UserWizardUI>(boostCheck(steps), UserWizardMode::RunInView);
        ui->create(host);
        korr::testing::runPendingCalls();
        auto* docked = new DockedWindow(new PlainView(ui->panel()), String("Boost"), gw::Icon());
        // Holds the window for the rest of the pass, so the pointer can still be compared with the
        // page's child below.
        const DockComponentPtr keep(docked);
        ASSERT_TRUE(ui->panel()->addWindow(docked, 120, 60));
        DockComponent* page = ui->singleStepPage();
        if (steps == 1) {
            ASSERT_NE(page, nullptr);
            ASSERT_EQ(page->childCount(), 1);
            EXPECT_EQ(page->childAt(0), docked);
        } else {
            EXPECT_EQ(page, nullptr) << "more steps: the tree lists the steps";
            EXPECT_EQ(ui->stepEntries(0).size(), 1u);
        }
        // Taken down from the inside out: the panel, then the object that made it, then the frame
        // that is the parent of its windows. The pending calls run last, so nothing is carried
        // into the next pass.
        ui->closePanel();
        ui.reset();
        host->Destroy();
        korr::testing::runPendingCalls();
    }
}

} // namespace
} // namespace txcore
