// The installation flow over its windows: the install question as a task
// dialog (with a screenshot for review) and an installation under the real
// progress dialog, whose copy runs on a background thread.
#include "app/installation/EcuDefinitionInstall.h"
#include "app/installation/windows/WxInstallPrompts.h"

#include "core/runtime/settings/Settings.h"
#include "ecu/definition/Vdf.h"
#include "ecu/definition/VdfFile.h"
#include "ecu/install/EcuInstallHandler.h"
#include "ecu/objects/Parameter.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/RichTextEdit.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/ModalLoop.h"
#include "gui/windows/ProgressDialog.h"
#include "gui/windows/TaskDialog.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>
#include <wx/frame.h>
#include <wx/image.h>

namespace txcore {
namespace {

namespace gw = korr::gui::wx;

// The window prompts over a store in a temporary folder.
class StorePrompts : public WxInstallPrompts
{
public:
    // The handler is a member here, so the store lives exactly as long as the prompts.
    StorePrompts(wxWindow* parent, const korr::String& folder)
        : WxInstallPrompts(parent), handler(folder)
    {}
    vellora::EcuInstallHandler& store() override { return handler; }
    vellora::EcuInstallHandler handler;
};

// A main window, settings and a store of their own for each test. The order of the members
// matters: `prompts` is built from `frame` and `dir`, so both have to be declared before it.
struct FlowWindowsTest : ::testing::Test
{
    korr::Settings settings;
    std::optional<korr::UserSettingsAccessorHook::Scope> settingsAccessor;
    gw::ProgramGraphicsScope graphics;
    korr::testing::TempDir dir;
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "main");
    StorePrompts prompts{frame, korr::testing::pathText(dir / "store")};

    void SetUp() override
    {
        // Code that asks for the user's settings gets the fixture's object from here on, so
        // nothing is read from or written to the real ones.
        settingsAccessor.emplace([this] { return &settings; });
        frame->Show();
    }
    void TearDown() override
    {
        // Removed before the members go, because the function points into this fixture. The events
        // pumped below delete the destroyed frame.
        settingsAccessor.reset();
        frame->Destroy();
        korr::testing::pumpEvents();
    }

    // Writes a small definition with one parameter into the temporary folder and returns its path.
    // The folder of `file` must exist, as it is not created here.
    korr::String writeDefinition(const std::string& file, const std::string& name)
    {
        vellora::Vdf vdf;
        vdf.setName(korr::String::fromUtf8(name));
        vdf.setIdentity(vellora::EcuIdentity::legacy(korr::String::fromUtf8(name), L"1.00"));
        vdf.createParameter()->setName("RPM");
        const korr::String path = korr::testing::pathText(dir / file);
        vellora::saveVdfFile(vdf, path, 35);
        return path;
    }
};

TEST_F(FlowWindowsTest, InstallQuestionIsATaskDialogWithItsCommands)
{
    vellora::EcuIdentity wanted = vellora::EcuIdentity::legacy(L"KX9", L"1.00");
    wanted.setBool("IsXcpConnect", true);
    wanted.setString("EPK", "KX9/EPK/1");
    // Asked in each theme as the program applies it; every label of the
    // prompt reads on its ground.
    for (const int mode : {0, 1}) {
        const std::string look = mode ? "dark" : "light";
        SCOPED_TRACE(look);
        korr::testing::ThemeScope theme(mode);
        std::vector<int> ids;
        // Runs where the modal loop would. The cast holds because the install question is the one
        // dialog expected in this test.
        const gw::ModalRunnerHook::Scope runner([&](wxDialog& shown) {
            auto& dialog = static_cast<gw::TaskDialog&>(shown);
            // Collects the ids in the order in which the buttons were made, so the comparison
            // below checks the order of the commands too.
            for (wxWindow* button : dialog.madeButtons)
                ids.push_back(button->GetId());
            // Shown without a modal loop, so that the yields can lay it out and paint it before
            // the picture is taken.
            dialog.Show();
            for (int i = 0; i < 5; ++i)
                wxYield();
            if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
                wxImage::AddHandler(new wxPNGHandler);
            wxBitmap shot;
            gw::renderWindowToBitmap(&dialog, shot, 24);
            const wxImage image = shot.ConvertToImage();
            image.SaveFile(
                korr::testing::screenshotPath("install-ecu-definition-prompt-" + look + ".png")
                    .string(),
                wxBITMAP_TYPE_PNG);
            korr::testing::expectLabelsRead(image, &dialog);
            dialog.Hide();
            // Cancel makes the prompt return false, so the question ends without an installation.
            return wxID_CANCEL;
        });
        // Made anew in each round, so nothing remembered from the light theme's question can
        // affect the dark one.
        LocalEcuLoadPolicy policy = LocalEcuLoadPolicy::forParent(prompts);
        EXPECT_FALSE(PromptInstallEcuDefinition(policy, wanted, false));
        EXPECT_EQ(ids, (std::vector<int>{wxID_OPEN, wxID_FIND, wxID_RESET, wxID_CANCEL}));
    }
}

TEST_F(FlowWindowsTest, InstallationRunsUnderTheProgressDialog)
{
    const korr::String source = writeDefinition("kx.vdf", "KX9");
    vellora::InstalledEcu installed;
    // The store folder does not exist beforehand, so this also covers the first installation into
    // a new store.
    ASSERT_TRUE(InstallEcuWithProgress(prompts, source, &installed, InstallQuietly));
    EXPECT_TRUE(prompts.handler.isInstalled({vellora::EcuIdentity::legacy(L"KX9", L"1.00")}));
    EXPECT_FALSE(installed.installPath.empty());

    // A failure keeps the dialog until the user closes it, with the reason.
    const korr::String other = writeDefinition("k2.vdf", "K2");
    // The store's folder is replaced by a plain file of the same name. No folder can be made
    // there, so the copy fails whatever rights the user has.
    std::filesystem::remove_all(dir / "store");
    korr::testing::writeFile(dir / "store", "in the way");
    korr::String log;
    bool finished = false;
    // The finished dialog stays open in a modal loop, which this function replaces. The log is
    // read here because the dialog is gone once the call below returns.
    const gw::ModalRunnerHook::Scope runner([&](wxDialog& shown) {
        auto& dialog = static_cast<gw::ProgressDialog&>(shown);
        finished = dialog.isFinished();
        log = korr::String(dialog.log()->GetValue());
        return wxID_OK;
    });
    // A null pointer is accepted for the result when the caller does not need the installed entry.
    EXPECT_FALSE(InstallEcuWithProgress(prompts, other, nullptr, InstallQuietly));
    EXPECT_TRUE(finished);
    // The log must name the file, its full source path and the failure, so that a user can see
    // from the dialog alone what went wrong.
    EXPECT_NE(log.Find(L"Installing k2.vdf..."), wxNOT_FOUND);
    EXPECT_NE(log.Find(korr::String(L"Source: ") + other), wxNOT_FOUND);
    EXPECT_NE(log.Find(L"Installation Failed"), wxNOT_FOUND);
}

} // namespace
} // namespace txcore
