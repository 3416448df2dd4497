// The "Save Calibration?" prompt on the toolkit's task dialog, built from
// what the mediator asks for: "&Cancel" ends up the default button.
#include "app/mediator/windows/MediatorWindows.h"
#include "app/mediator/windows/tests/WindowsTestSupport.h"

#include "app/mediator/testsupport/MediatorFakes.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/definition/Vdf.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/windows/TaskDialog.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/toplevel.h>

namespace {

// Shows the prompt without a modal loop: looks at it and answers Cancel.
class PromptWindows : public txcore::MediatorWindows
{
public:
    korr::DialogAnswer showTaskDialog(const TaskPrompt& prompt) override
    {
        // The dialog is built from the mediator's real prompt but never run, so `promptSave` gets
        // its answer at once. Labels are copied as text because the dialog is destroyed before the
        // tests read them.
        korr::gui::wx::TaskDialog* dialog = createTaskDialog(nullptr, prompt);
        dialog->Move(20, 20);
        // Clearing keeps the count to the latest prompt; otherwise the second one would add to the
        // first.
        labels.clear();
        for (wxWindow* button : dialog->madeButtons)
            labels.push_back(button->GetLabel().ToStdString());
        wxWindow* focusDefault = dialog->GetDefaultItem();
        defaultLabel = focusDefault ? focusDefault->GetLabel().ToStdString() : std::string();
        if (!screenshotName.empty())
            txcore::testing::screenshot(dialog, screenshotName);
        dialog->Destroy();
        return korr::DialogAnswer::Cancel;
    }
    std::vector<std::string> labels;
    std::string defaultLabel;
    std::string screenshotName;
};

TEST(SaveCalibrationPrompt, CancelIsTheDefaultWhateverTheButtons)
{
    korr::gui::wx::ProgramGraphicsScope graphics;
    mediatortest::FakeHost host;
    PromptWindows windows;
    EcuMediator mediator(host.appServices(), host, host, windows);
    auto vdf = std::make_shared<vellora::Vdf>();
    vdf->finishLoading();
    ASSERT_TRUE(mediator.setCal(korr::String(), std::make_shared<vellora::Calibration>(vdf)));

    mediator.setModified(true);
    EXPECT_FALSE(mediator.promptSave(SavePromptFlag::NoDiscard));
    // An untitled calibration has no Save or Save New Version, and the flag removes Discard: the
    // five buttons seen below less three leave two.
    EXPECT_EQ(windows.labels.size(), 2u);
    // A search is used because the label may carry the "&" of its keyboard shortcut, as in
    // "&Cancel".
    EXPECT_NE(windows.defaultLabel.find("Cancel"), std::string::npos);

    // A titled calibration: Save and Save New Version join, and Discard.
    korr::testing::TempDir dir;
    mediator.setModified(false);
    ASSERT_TRUE(mediator.setCal(korr::testing::pathText(dir / "trim007.cal"),
                                std::make_shared<vellora::Calibration>(vdf)));
    mediator.setModified(true);
    // Only the fuller, second prompt is named and so pictured.
    windows.screenshotName = "save-calibration.png";
    EXPECT_FALSE(mediator.promptSave());
    EXPECT_EQ(windows.labels.size(), 5u);
    EXPECT_NE(windows.defaultLabel.find("Cancel"), std::string::npos);
    // Cancel neither saves nor discards, so the calibration must still count as modified.
    EXPECT_TRUE(mediator.isModified());
}

} // namespace
