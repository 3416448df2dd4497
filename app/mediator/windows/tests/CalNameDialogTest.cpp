/*
 * Tests the calibration name dialog against a real mediator, with its files and user settings in a
 * temporary folder. A test calls open() to load a calibration with or without room for a name,
 * then make() to show the dialog, and drives its controls directly. Results are read from the
 * mediator and from the settings, in part by loading the saved file again. A dialog is removed
 * with Destroy() followed by idle processing, both between two dialogs of one test and at the end.
 */
#include "app/mediator/windows/CalNameDialog.h"
#include "app/mediator/testsupport/MediatorFakes.h"
#include "app/mediator/windows/tests/WindowsTestSupport.h"
#include "app/settings/UserSettings.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/TextEdit.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>

#include <memory>
#include <string>

namespace {

using korr::String;
using txcore::CalNameDialog;

// The name area starts at the region's first address, so 16 bytes lie well within its 0x100. Size
// 0 leaves both name fields untouched, which is the case without a name area. finishLoading()
// comes last, when everything is set.
std::shared_ptr<vellora::Vdf> nameDefinition(std::uint16_t nameSize)
{
    auto vdf = std::make_shared<vellora::Vdf>();
    vdf->setName("NAMEECU1234");
    vdf->setIdentity(vellora::EcuIdentity::legacy("NAMEECU1", "1.00"));
    vellora::Region* region = vdf->createRegion();
    region->setName("CAL");
    region->setRange(0x4000, 0x100);
    region->setKind(0);
    region->setPresent(true);
    if (nameSize != 0) {
        vdf->calibrationNameAddress = 0x4000;
        vdf->calibrationNameSize = nameSize;
    }
    vdf->finishLoading();
    return vdf;
}

class CalNameDialogTest : public ::testing::Test
{
protected:
    void SetUp() override { host.folder = korr::testing::pathText(dir.path()); }
    // The weak reference is null if the test has already removed its dialog. Idle processing makes
    // wx delete the window now, while the mediator and settings given to it still exist.
    void TearDown() override
    {
        if (dialog)
            dialog->Destroy();
        wxTheApp->ProcessIdle();
    }
    // The mediator's current calibration on a definition whose name area
    // holds `nameSize` bytes (0: no name area), named "first".
    void open(std::uint16_t nameSize)
    {
        vdf = nameDefinition(nameSize);
        // The definition is set before the calibration that is built on it.
        mediator.setVdf(vdf);
        ASSERT_TRUE(mediator.setCal(korr::testing::pathText(dir / "first.cal"),
                                    std::make_shared<vellora::Calibration>(vdf)));
        (void)mediator.setCalName(String("first"));
        // Setting the name may mark the calibration as changed, so the mark is cleared and each
        // test starts from an unmodified one.
        mediator.setModified(false);
    }
    CalNameDialog* make()
    {
        dialog = new CalNameDialog(nullptr, mediator, settings);
        dialog->Show();
        return dialog;
    }
    // Loads the file into a new settings object, so it proves that the value was saved and not
    // merely changed in memory.
    std::string storedMatch()
    {
        korr::UserSettings reread((dir / "user_settings.xml").wstring());
        return reread.options().matchCalnameAndFilename ? "on" : "off";
    }

    // The order of the members matters: they are destroyed from last to first, so the mediator
    // goes before the host and dialogs it uses, the settings before their folder, and the graphics
    // scope at the very end.
    korr::gui::wx::ProgramGraphicsScope graphics;
    korr::testing::TempDir dir;
    korr::UserSettings settings{(dir / "user_settings.xml").wstring()};
    mediatortest::FileHost host;
    mediatortest::FileDialogs dialogs;
    EcuMediator mediator{host.appServices(), host, host, dialogs};
    std::shared_ptr<vellora::Vdf> vdf;
    wxWeakRef<CalNameDialog> dialog;
};

TEST_F(CalNameDialogTest, TheEditShowsTheNameAndTakesNoMoreThanItsLength)
{
    open(16);
    make();
    EXPECT_EQ(dialog->GetTitle(), "Calibration Name");
    EXPECT_EQ(dialog->nameEdit()->GetValue(), "first");
    dialog->nameEdit()->SetFocus();
    dialog->nameEdit()->SetInsertionPointEnd();
    // The characters are entered one at a time so that each is accepted or refused by itself.
    // "first" has 5 and "-0123456789" adds 11, which fills the 16 bytes; the letters a to f no
    // longer fit.
    for (const char key : std::string("-0123456789abcdef"))
        dialog->nameEdit()->WriteText(String(std::string(1, key)));
    EXPECT_EQ(dialog->nameEdit()->GetValue(), "first-0123456789");
    EXPECT_EQ(dialog->okButton()->GetLabel(), "&Ok");
    EXPECT_EQ(dialog->cancelButton()->GetLabel(), "&Cancel");
}

TEST_F(CalNameDialogTest, WithoutANameAreaTheEditIsEmpty)
{
    open(0);
    make();
    EXPECT_TRUE(dialog->nameEdit()->GetValue().empty());
    // The length must be 0 as well, since an empty edit alone could also mean an area that holds
    // no name yet.
    EXPECT_EQ(CalNameDialog::nameLength(mediator), 0);
}

TEST_F(CalNameDialogTest, OkStoresTheNameAndTheTickAndRenamesTheFileWhenTicked)
{
    open(16);
    make();
    dialog->nameEdit()->SetValue(String("second"));
    dialog->matchCheck()->SetValue(true);
    txcore::testing::click(dialog->okButton());
    EXPECT_EQ(dialog->GetReturnCode(), wxID_OK);
    EXPECT_EQ(mediator.calibrationName(), "second");
    // The folder and extension stay, and only the stem follows the new name: first.cal becomes
    // second.cal.
    EXPECT_EQ(mediator.fileName(), korr::testing::pathText(dir / "second.cal"));
    EXPECT_EQ(storedMatch(), "on");

    // Unticked: the name changes, the file keeps its name.
    dialog->Destroy();
    // The first dialog must be gone before make() points the weak reference at a new one, or
    // TearDown() could no longer reach it.
    wxTheApp->ProcessIdle();
    make();
    // The new dialog takes its tick from the settings that the first one changed.
    EXPECT_TRUE(dialog->matchCheck()->GetValue());
    dialog->matchCheck()->SetValue(false);
    dialog->nameEdit()->SetValue(String("third"));
    // Sends the edit's return signal directly instead of a key press; it has to store the name and
    // the tick just as OK does.
    dialog->nameEdit()->returnPressed.emit(String("third"));
    EXPECT_EQ(mediator.calibrationName(), "third");
    EXPECT_EQ(mediator.fileName(), korr::testing::pathText(dir / "second.cal"));
    EXPECT_EQ(storedMatch(), "off");
}

TEST_F(CalNameDialogTest, CancelKeepsTheNameAndTheTick)
{
    open(16);
    make();
    dialog->nameEdit()->SetValue(String("other"));
    dialog->matchCheck()->SetValue(true);
    txcore::testing::click(dialog->cancelButton());
    EXPECT_EQ(dialog->GetReturnCode(), wxID_CANCEL);
    EXPECT_EQ(mediator.calibrationName(), "first");
    // The box was ticked before Cancel, so a false value here shows that the tick was not carried
    // into the settings.
    EXPECT_FALSE(settings.options().matchCalnameAndFilename);
}

TEST_F(CalNameDialogTest, Screenshots)
{
    open(16);
    // Covers both themes at both scales; the dark one at 150 percent is written as
    // calibration-name-dark-150.png.
    for (const auto& [dark, percent] : {std::pair(false, 100), std::pair(true, 100),
                                        std::pair(false, 150), std::pair(true, 150)}) {
        const std::string name = std::string("calibration-name") + (dark ? "-dark" : "") +
                                 (percent == 150 ? "-150" : "") + ".png";
        SCOPED_TRACE(name);
        // Scale and theme have to be in force before make(), so that the dialog is laid out with
        // them, and they last until it has been removed at the end of the pass.
        korr::testing::DisplayScale scale(percent);
        korr::testing::ThemeScope theme(dark ? 1 : 0);
        make();
        dialog->Move(40, 40);
        txcore::testing::screenshot(dialog, name);
        const wxRect client(dialog->GetClientSize());
        // A control that reaches beyond the client area or is lower than its best height would be
        // cut off, which a larger scale brings out first.
        for (wxWindow* child : dialog->GetChildren()) {
            EXPECT_TRUE(client.Contains(child->GetRect())) << child->GetName().ToStdString();
            EXPECT_GE(child->GetSize().y, child->GetBestSize().y) << child->GetName().ToStdString();
        }
        dialog->Destroy();
        wxTheApp->ProcessIdle();
    }
}

} // namespace
