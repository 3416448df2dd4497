// The new calibration wizard over a store in a temporary folder and a fake
// main frame: its pages as they start, the preselection and activation,
// Finish (made, initialised, ended with 5100), Finish that stays open
// (nothing selected, a definition that does not load), Cancel, and the size,
// splitter and columns kept between two wizards.
#include "app/mediator/windows/NewCalWizard.h"

#include "app/installation/windows/InstalledEcuPanel.h"
#include "core/foundation/base/Exception.h"
#include "core/runtime/settings/Settings.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/definition/VdfFile.h"
#include "ecu/install/EcuInstallHandler.h"
#include "ecu/objects/Parameter.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/grids/AbstractGrid.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/grids/axes/GridAxis.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/IconLabel.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/Splitter.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/weakref.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace txcore {
namespace {

namespace gw = korr::gui::wx;

// Splices the version unescaped into JSON text, so it must hold no quotes or backslashes. For "1"
// the parsed text is {"Name":"KX9","Version":"1"}. The name matches the one makeDefinition sets,
// which leaves the version to tell two identities apart.
vellora::EcuIdentity identityOf(const std::string& version)
{
    return vellora::EcuIdentity::fromJson(R"({"Name":"KX9","Version":")" + version + R"("})");
}

// A region of 2,500 bytes holding "Idle" (2 bytes, default 900).
std::shared_ptr<vellora::Vdf> makeDefinition(const std::string& version)
{
    auto vdf = std::make_shared<vellora::Vdf>();
    vdf->setName(korr::String("KX9"));
    vdf->setIdentity(identityOf(version));
    vdf->setEndianMode(vellora::EndianMode::LittleEndian);
    vellora::Region* region = vdf->createRegion();
    // The range runs from 0x4000 up to, not including, 0x49C4. "Idle" takes its first two bytes,
    // so a test that reads the whole region also sees whatever initialisation did to the
    // parameter.
    region->setRange(0x4000, 2500);
    region->setPresent(true);
    vellora::Parameter* idle = vdf->createParameter();
    idle->setName(korr::String("Idle"));
    idle->setAddress(0x4000, 2);
    idle->setDataType(7);
    idle->setDefault(vellora::Var::ofDouble(900.0));
    return vdf;
}

// Stands in for the main frame and is steered through two fields that a test sets before the step
// that uses them. Without an identity the wizard starts with no selection; a non-empty error makes
// openVdf throw instead of returning a definition.
struct FakeHost : INewCalHost
{
    std::optional<vellora::EcuIdentity> currentIdentity() const override { return identity; }
    std::shared_ptr<vellora::Vdf> openVdf(const vellora::InstalledEcu& installed) override
    {
        if (!error.empty())
            throw korr::Exception(error);
        // Built afresh from the version alone; the installed file is not opened here. Two calls
        // for the same entry give two separate definition objects.
        return makeDefinition(installed.identity.version());
    }
    std::optional<vellora::EcuIdentity> identity;
    korr::String error;
};

// Holds a store with versions 1 and 2 of one ECU, a parent frame and at most one open wizard at a
// time. What the wizard signals is copied into the vectors below, so a test can still check it
// after the wizard is gone.
class WizardFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Put in place before any wizard exists, so that the layout it keeps lands in this
        // fixture's settings, where the last test looks up the keys. The hook hands out the
        // member's address, hence its release in TearDown while the member still lives.
        settingsAccessor.emplace([this] { return &settings; });
        std::filesystem::create_directories(dir / "incoming");
        store =
            std::make_unique<vellora::EcuInstallHandler>(korr::testing::pathText(dir / "store"));
        // Two versions are needed: with a single entry, a preselection of "2" could not be told
        // from simply taking the one there is. Each definition is saved to a file first because
        // the installation takes a path.
        for (const char* version : {"1", "2"}) {
            const std::filesystem::path file = dir / "incoming" / (std::string(version) + ".vdf");
            vellora::saveVdfFile(*makeDefinition(version), korr::testing::pathText(file), 35);
            vellora::installEcuFromPath(*store, korr::testing::pathText(file));
        }
        frame = new wxFrame(nullptr, wxID_ANY, "main", wxDefaultPosition, wxSize(800, 600));
        frame->Show();
    }
    void TearDown() override
    {
        // The wizard goes first, since it is a child of the frame and was given the bare store
        // pointer. Destroying a top-level window is deferred in wxWidgets, so events must run
        // after the frame's Destroy and before the store is released.
        closeWizard();
        frame->Destroy();
        korr::testing::settle(5, korr::testing::Round::Yield);
        store.reset();
        settingsAccessor.reset();
    }
    // Host values such as the identity must be set before this call. An earlier wizard has to be
    // closed first, because the weak reference is overwritten and TearDown would no longer reach
    // the old window.
    NewCalWizard* open()
    {
        wizard = new NewCalWizard(frame, host, store.get());
        // Takes the place of a message box, which would wait for a user; the texts can then be
        // compared afterwards.
        wizard->showErrorBox = [this](const korr::String& text) { errors.push_back(text); };
        // Connected before the wizard runs, so no ending can be missed. The creator is questioned
        // during the emission because a modeless wizard may be gone by the time the test looks.
        // The shared pointer in taken keeps the calibration alive beyond the wizard.
        wizard->finished.connect([this](NewCalWizard* w, bool ok) {
            EXPECT_EQ(w, wizard);
            results.push_back(ok);
            made.push_back(w->creator().calibration() != nullptr);
            if (ok)
                taken = w->newCalibration();
        });
        // Returns without waiting for an ending, so events are run here to let the window finish
        // its start before a test examines it.
        wizard->runModeless();
        korr::testing::settle(5, korr::testing::Round::Yield);
        return wizard;
    }
    // Copes with a wizard that has already destroyed itself, as the weak reference is then empty.
    // A second call, such as the one TearDown makes after a test closed its own wizard, merely
    // runs events.
    void closeWizard()
    {
        if (wizard)
            wizard->Destroy();
        wizard = nullptr;
        korr::testing::settle(5, korr::testing::Round::Yield);
    }
    // An empty result means that no entry is selected, which is different from an entry whose
    // version is an empty text. Needs an open wizard, as the reference is used unchecked.
    std::optional<std::string> selectedVersion() const
    {
        const auto selected = wizard->selectPage()->panel()->selectedInstalledEcu();
        if (!selected)
            return std::nullopt;
        return selected->identity.version();
    }

    // Members are destroyed in reverse order, so the graphics scope outlasts the windows, the
    // folder outlasts the store inside it, and the settings outlast the hook that points to them.
    gw::ProgramGraphicsScope graphics;
    korr::testing::TempDir dir;
    korr::Settings settings;
    std::optional<korr::UserSettingsAccessorHook::Scope> settingsAccessor;
    std::unique_ptr<vellora::EcuInstallHandler> store;
    wxFrame* frame = nullptr;
    FakeHost host;
    // A modeless wizard destroys itself when it ends.
    wxWeakRef<NewCalWizard> wizard;
    // One entry for each emission of finished: true for Finish, false for a cancel. Comparing the
    // whole vector therefore also catches a second emission.
    std::vector<bool> results;
    // Whether a calibration existed at each emission.
    std::vector<bool> made;
    std::vector<korr::String> errors;
    std::shared_ptr<vellora::Calibration> taken;
};

TEST_F(WizardFixture, OpensOnTheFramesDefinitionWithTheOptionsAsTheyStart)
{
    // Version 2 is asked for by the frame, and the selection check below expects exactly that
    // entry without any click.
    host.identity = identityOf("2");
    open();
    EXPECT_EQ(korr::String(wizard->GetTitle()), korr::String("Create New Calibration"));
    EXPECT_TRUE(wizard->HasFlag(wxRESIZE_BORDER));
    EXPECT_TRUE(wizard->HasFlag(wxCLOSE_BOX));
    // 480 x 480, wider where an option's text would be cut.
    const wxSize least = gw::scaleByDpi(wizard, 480, 480);
    EXPECT_EQ(wizard->GetSize().y, least.y);
    EXPECT_GE(wizard->GetSize().x, least.x);
    EXPECT_EQ(wizard->currentPage(), wizard->selectPage());
    EXPECT_EQ(selectedVersion(), std::optional<std::string>("2"));
    EXPECT_TRUE(wizard->nextButton()->IsEnabled());

    // The options page is read while the select page is still the current one, so these are its
    // starting values, untouched by page changes.
    NewCalPageOptions* options = wizard->optionsPage();
    EXPECT_EQ(korr::String(options->defaultValuesBox()->GetLabel()),
              korr::String("Initialize with default values"));
    EXPECT_TRUE(options->defaultValuesBox()->GetValue());
    EXPECT_EQ(korr::String(options->erasedFillBox()->GetLabel()),
              korr::String("[KORR Staff] Initialize with 0xFF (typical erased Flash / EEPROM "
                           "value)"));
    EXPECT_FALSE(options->erasedFillBox()->GetValue());

    // Activating an entry moves on.
    wizard->selectPage()->panel()->activated(identityOf("2"));
    EXPECT_EQ(wizard->currentPage(), wizard->optionsPage());
    // Its longest option shows whole.
    wizard->Layout();
    options->Layout();
    EXPECT_GE(options->erasedFillBox()->GetSize().x, options->erasedFillBox()->GetBestSize().x);
    // Moving between pages is not an ending, so nothing may have been emitted yet.
    EXPECT_TRUE(results.empty());
}

TEST_F(WizardFixture, WithoutASelectionTheSelectPageCannotBeLeft)
{
    // The host has no identity here, so nothing is preselected and goNext has to refuse.
    open();
    EXPECT_EQ(selectedVersion(), std::nullopt);
    EXPECT_FALSE(wizard->goNext());
    EXPECT_EQ(wizard->currentPage(), wizard->selectPage());
    // Finish reached anyway makes nothing and stays open.
    wizard->accept();
    // The empty results show that accept checks the selection itself and does not rely on goNext
    // having refused earlier.
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(wizard->creator().calibration(), nullptr);
    EXPECT_TRUE(wizard->IsShown());
}

TEST_F(WizardFixture, FinishWithBothBoxesHandsOverAnErasedCalibration)
{
    open();
    // Selects the entry and moves on to the options page in one call, as the next check confirms.
    wizard->selectIdentity(identityOf("1"));
    ASSERT_EQ(wizard->currentPage(), wizard->optionsPage());
    // The default-values box starts ticked and is left so, which makes this the case with both
    // boxes on. The erased fill must win, even over the two bytes of "Idle" with its default of
    // 900.
    wizard->optionsPage()->erasedFillBox()->SetValue(true);
    // The options page is the last one, so going on from it is Finish.
    ASSERT_TRUE(wizard->goNext());

    // No events are run after goNext: the emission has to happen inside it, and the wizard can
    // still be asked for its return code below although it has ended.
    EXPECT_EQ(results, std::vector<bool>{true});
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken, wizard->creator().calibration());
    EXPECT_EQ(taken->definition()->identity().version(), "1");
    // The buffer starts as zeros, so the 0xFF values can come from nowhere but the calibration.
    std::vector<std::uint8_t> bytes(2500);
    ASSERT_TRUE(taken->readBytes(vellora::EcuDataRef{0x4000, 2500, 0}, bytes.data()));
    EXPECT_EQ(bytes, std::vector<std::uint8_t>(2500, 0xFF));
    EXPECT_EQ(wizard->GetReturnCode(), 5100);
    EXPECT_FALSE(wizard->IsShown());
}

TEST_F(WizardFixture, ADefinitionThatDoesNotLoadIsShownAndTheWizardStaysOpen)
{
    host.error = korr::String("ECU definition \"KX9 1\" could not be loaded.");
    open();
    wizard->selectIdentity(identityOf("1"));
    wizard->goNext();
    // Exactly one message is expected, with the text of the exception openVdf threw. The failure
    // must not count as an ending, so the user can go back and choose another definition.
    EXPECT_EQ(errors, std::vector<korr::String>{host.error});
    EXPECT_TRUE(results.empty());
    EXPECT_TRUE(wizard->IsShown());
    EXPECT_EQ(wizard->currentPage(), wizard->optionsPage());
}

TEST_F(WizardFixture, CancelEscapeAndTheCloseBoxEmitFalseAndMakeNothing)
{
    host.identity = identityOf("1");
    struct Case
    {
        const char* name;
        std::function<void(NewCalWizard&)> end;
    };
    // Three ways out that must end alike. Each is taken from the options page with an entry
    // selected, where Finish would have been possible.
    const Case cases[] = {
        {"Cancel", [](NewCalWizard& w) { w.cancelButton()->clicked(); }},
        {"Escape", [](NewCalWizard& w) { EXPECT_TRUE(w.handleEscape()); }},
        {"close box", [](NewCalWizard& w) { w.Close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The vectors gather over the whole fixture, so the previous round's false must go before
        // this round is compared with a single entry.
        results.clear();
        made.clear();
        open();
        wizard->setPage(wizard->optionsPage());
        c.end(*wizard);
        korr::testing::settle(5, korr::testing::Round::Yield);
        EXPECT_EQ(results, std::vector<bool>{false});
        EXPECT_EQ(made, std::vector<bool>{false});
        // The wizard may be hidden and awaiting its destruction, or gone already; either is a
        // correct ending.
        EXPECT_FALSE(wizard && wizard->IsShown());
        closeWizard();
    }
}

TEST_F(WizardFixture, SizeSplitterAndColumnsComeBackInTheNextWizard)
{
    host.identity = identityOf("1");
    open();
    wizard->SetSize(wxSize(620, 540));
    gw::Splitter* splitter = wizard->selectPage()->panel()->splitter();
    splitter->setPaneSizes(210, -1);
    splitter->Layout();
    gw::ModelGridAuto* grid = wizard->selectPage()->panel()->versionsGrid();
    grid->setColWidth(0, 123);
    korr::testing::settle(5, korr::testing::Round::Yield);
    // Read from the live splitter once events have run, and compared as text later, so the test
    // does not depend on the sash landing at exactly 210.
    const korr::String sash = splitter->stateText();
    closeWizard();
    // Checks merely that something was stored under each key by the time the wizard is gone.
    // Whether the values are right shows in the second wizard, which has to read them back.
    for (const char* key : {"NewCalibration/geometry", "NewCalibration/ecu/splitter",
                            "NewCalibration/ecu/gridcolumns"})
        EXPECT_FALSE(settings.value(korr::String(key)).toString().empty()) << key;

    open();
    EXPECT_EQ(wizard->GetSize(), wxSize(620, 540));
    EXPECT_EQ(wizard->selectPage()->panel()->splitter()->stateText(), sash);
    EXPECT_FLOAT_EQ(wizard->selectPage()->panel()->versionsGrid()->columnAxis().cellSize(0), 123);
}

} // namespace
} // namespace txcore
