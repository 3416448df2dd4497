// The internal logging setup on the real main frame against the simulated
// unit: the frame's command opens the window once the unit is connected, a
// slot is edited in the window's working copy, applied (the unit's memory
// takes the slot and the log reset) and the log erased again; pictures of
// the window in both themes at 100 % and 150 %.
#include "app/frame/tests/walk/SimulatedFrameTest.h"

#include "app/logging/InternalLoggingSetupFile.h"
#include "app/logging/windows/InternalLoggingSetupDialog.h"
#include "app/logging/windows/InternalLoggingSetupErrorDialog.h"
#include "ecu/definition/EcuIdentity.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/testsupport/LogCodeDefinition.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/SpinButton.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"

#include <wx/image.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

namespace walkframe {
namespace {

constexpr std::uint32_t kLogCode1 = simtest::kCalStart + 0x20;
constexpr std::uint32_t kLogCode2 = simtest::kCalStart + 0x24;
constexpr std::uint32_t kLogCode3 = simtest::kCalStart + 0x28;
constexpr std::uint32_t kLogRate = simtest::kCalStart + 0x2C;
constexpr std::uint32_t kLogAlways = simtest::kCalStart + 0x2D;
constexpr std::uint32_t kLogReset = 0x6310;

class MainFrameInternalLoggingTest : public SimulatedFrameTest
{
protected:
    void addObjects(vellora::Parameter& /*rpm*/, vellora::Parameter& /*load*/) override
    {
        const auto option = [this](const char* name, std::uint32_t address, std::uint32_t size) {
            vellora::Option* o = unit->createOption();
            o->setName(korr::String(name));
            o->setDataType(size == 1 ? 11 : 3);
            o->setAddress(address, size);
        };
        option("log code 1", kLogCode1, 4);
        option("log code 2", kLogCode2, 4);
        option("log code 3", kLogCode3, 4);
        option("log rate", kLogRate, 1);
        option("log always", kLogAlways, 1);
        simtest::addParameter(*unit, "log reset", kLogReset, 1);
        unit->loggingSize = 65536;
        pokes.emplace_back(kLogCode1, simtest::Bytes(12, 0));
        pokes.emplace_back(kLogRate, simtest::Bytes{1, 0});
        pokes.emplace_back(kLogReset, simtest::Bytes{0});
    }

    txcore::InternalLoggingSetupDialog* openByCommand()
    {
        korr::gui::wx::Action* action = frame->actions()->find("actions/setupInternalLogging");
        if (!action || !action->isEnabled())
            return nullptr;
        wxCommandEvent click(wxEVT_MENU, action->id());
        click.SetEventObject(frame);
        frame->ProcessWindowEvent(click);
        korr::testing::pumpEvents();
        txcore::InternalLoggingSetupDialog* window = txcore::InternalLoggingSetupDialog::instance();
        if (window) {
            txcore::InternalLoggingSetupDialog::Prompts prompts;
            prompts.ask = [this](const korr::String& title, const korr::String&) {
                asked.push_back(title);
                return 5103;
            };
            prompts.showError = [this](const korr::String& message) { errors.push_back(message); };
            window->setPrompts(prompts);
        }
        return window;
    }

    std::vector<korr::String> asked;
    std::vector<korr::String> errors;
};

TEST_F(MainFrameInternalLoggingTest, SetupEditedAppliedAndErased)
{
    korr::gui::wx::Action* action = frame->actions()->find("actions/setupInternalLogging");
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(connectByToolBar());
    korr::testing::pumpUntil([&] { return action->isEnabled(); });
    txcore::InternalLoggingSetupDialog* window = openByCommand();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->log(), nullptr);
    EXPECT_EQ(window->log()->slotCount(), 3);
    EXPECT_EQ(window->fastRateLabel()->GetLabel(), "250.00 samples/sec");
    EXPECT_EQ(window->slowRateLabel()->GetLabel(), "31.25 samples/sec");
    EXPECT_FALSE(window->hasUnappliedChanges());

    // Slot 1 records RPM, in the working copy only.
    vellora::Vdf* working = window->workingCopy()->vdf();
    ASSERT_TRUE(window->insertObjects({working->findParameter(korr::String("RPM")),
                                       working->findParameter(korr::String("LOAD"))}));
    EXPECT_EQ(window->log()->linkedObject(0), working->findParameter(korr::String("RPM")));
    EXPECT_EQ(unitBytes(kLogCode1, 4), (simtest::Bytes{0, 0, 0, 0}));
    EXPECT_TRUE(window->hasUnappliedChanges());
    EXPECT_TRUE(window->changesEraseLog());
    EXPECT_EQ(window->grid()->cellText(0, 1), "RPM");
    window->undo();
    EXPECT_EQ(window->grid()->cellText(1, 1), "");
    window->redo();
    EXPECT_EQ(window->grid()->cellText(1, 1), "LOAD");

    // Apply: the unit takes both slots and the log is reset.
    window->apply();
    const std::uint32_t rpm = vellora::EcuComCode::fromDataRef({kRpm, 2}).value();
    EXPECT_TRUE(korr::testing::pumpUntil(
        [&] {
            return unitBytes(kLogCode1, 4) ==
                       simtest::Bytes{std::uint8_t(rpm), std::uint8_t(rpm >> 8),
                                      std::uint8_t(rpm >> 16), std::uint8_t(rpm >> 24)} &&
                   unitBytes(kLogReset, 1) == simtest::Bytes{1};
        },
        std::chrono::seconds(30)));
    EXPECT_FALSE(window->hasUnappliedChanges());

    // The unit clears its reset flag; the window keeps reading it, so the
    // ECU's image follows. Erase: the reset once more.
    vellora::EcuObject* reset = frame->ecu()->vdf()->findParameter(korr::String("log reset"));
    const auto resetInImage = [&] { return reset->readRaw({}, frame->ecu()).toInt32(); };
    simtest::pokeMemory(*front->running.load(), kLogReset, {0});
    EXPECT_TRUE(
        korr::testing::pumpUntil([&] { return resetInImage() == 0; }, std::chrono::seconds(30)));
    window->eraseLog();
    EXPECT_TRUE(korr::testing::pumpUntil(
        [&] { return unitBytes(kLogReset, 1) == simtest::Bytes{1}; }, std::chrono::seconds(30)));
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(errors.empty());

    // A condition alone does not reset the log.
    simtest::pokeMemory(*front->running.load(), kLogReset, {0});
    EXPECT_TRUE(
        korr::testing::pumpUntil([&] { return resetInImage() == 0; }, std::chrono::seconds(30)));
    vellora::Option* always = working->findOption(korr::String("log always"));
    ASSERT_TRUE(always->writeRaw(vellora::Var::ofUInt32(1), {}, 2));
    EXPECT_TRUE(window->hasUnappliedChanges());
    EXPECT_FALSE(window->changesEraseLog());
    window->apply();
    EXPECT_TRUE(korr::testing::pumpUntil(
        [&] { return unitBytes(kLogAlways, 1) == simtest::Bytes{1}; }, std::chrono::seconds(30)));
    EXPECT_EQ(unitBytes(kLogReset, 1), simtest::Bytes{0});

    // A setup from another definition: the slot whose parameter this unit
    // lacks is reported in the errors window, the others import.
    {
        vellora::test::LogCodeDefinition other;
        other.vdf.setIdentity(
            vellora::EcuIdentity::legacy(korr::String("OTHER"), korr::String("1.00")));
        other.option("log code 1", 3, 4, 0);
        other.option("log code 2", 3, 4, 0);
        vellora::Parameter* otherRpm = other.parameter("rpm", 0x300, 2);
        vellora::Parameter* boost = other.parameter("boost", 0x310, 2);
        const vellora::InternalLoggingSetup otherLog =
            vellora::internalLoggingSetups(other.vdf).front();
        otherLog.linkSlot(0, otherRpm);
        otherLog.linkSlot(1, boost);
        const std::filesystem::path file = dir.path() / "other.lsf";
        txcore::exportInternalLoggingSetup(otherLog, korr::testing::pathText(file));
        window->importSetup(korr::testing::pathText(file));
        auto* shown =
            dynamic_cast<txcore::InternalLoggingSetupErrorDialog*>(window->lastErrorWindow());
        ASSERT_NE(shown, nullptr);
        ASSERT_EQ(shown->errors().count(), 1);
        EXPECT_EQ(shown->errors().at(0).row, 1);
        EXPECT_EQ(shown->errors().at(0).error, korr::String("Missing"));
        EXPECT_EQ(window->log()->linkedObject(0), working->findParameter(korr::String("RPM")));
        EXPECT_EQ(window->log()->slotComcode(1), vellora::EcuComCode());
        shown->Close();
    }

    // Closing orders and validates the list (the empty slots are fixed) and
    // applies what is not applied yet.
    window->Close();
    korr::testing::pumpEvents();
    EXPECT_EQ(txcore::InternalLoggingSetupDialog::instance(), nullptr);
    EXPECT_EQ(asked, (std::vector<korr::String>{korr::String("Invalid log list"),
                                                korr::String("Apply Changes")}));
    EXPECT_TRUE(errors.empty());
}

// Insert Channels from the window's Edit menu (the object selection answered
// with two parameters), undone and redone from the tool bar, the rate
// stepped with the spin button, then the Apply button; a change the unit's
// image takes while another window has the focus is offered once the setup
// window has it again.
TEST_F(MainFrameInternalLoggingTest, InsertChannelsUndoFromTheToolBarAndApply)
{
    ASSERT_TRUE(connectByToolBar());
    txcore::InternalLoggingSetupDialog* window = openByCommand();
    ASSERT_NE(window, nullptr);
    int offered = 0;
    window->setObjectChooser([&](wxWindow*, vellora::Vdf&) {
        ++offered;
        // The program lists the session's objects, not the working copy's.
        vellora::Vdf* session = frame->ecu()->vdf();
        return std::vector<vellora::EcuObject*>{session->findParameter(korr::String("LOAD")),
                                                session->findParameter(korr::String("RPM"))};
    });
    const auto menuCommand = [&](const char* label) {
        const int id = window->GetMenuBar()->FindMenuItem("Edit", label);
        ASSERT_NE(id, wxNOT_FOUND) << label;
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(window);
        window->ProcessWindowEvent(event);
    };
    const auto tool = [&](int id) {
        wxToolBar* bar = window->toolBar();
        ASSERT_NE(bar, nullptr);
        ASSERT_TRUE(bar->GetToolEnabled(id));
        wxCommandEvent event(wxEVT_TOOL, id);
        event.SetEventObject(bar);
        bar->ProcessWindowEvent(event);
    };
    menuCommand("Insert Channels");
    ASSERT_EQ(offered, 1);
    EXPECT_EQ(window->grid()->cellText(0, 1), "LOAD");
    EXPECT_EQ(window->grid()->cellText(1, 1), "RPM");
    EXPECT_TRUE(window->applyButton()->IsEnabled());
    tool(wxID_UNDO);
    EXPECT_EQ(window->grid()->cellText(1, 1), "");
    tool(wxID_REDO);
    EXPECT_EQ(window->grid()->cellText(1, 1), "RPM");
    EXPECT_EQ(unitBytes(kLogCode1, 4), (simtest::Bytes{0, 0, 0, 0}));

    // The spin button steps the rate of the working copy only.
    window->rateSpin()->spun(1);
    EXPECT_EQ(
        window->workingCopy()->vdf()->findOption(korr::String("log rate"))->readRaw({}).toInt32(),
        2);
    EXPECT_EQ(window->fastRateLabel()->GetLabel(), "125.00 samples/sec");

    wxCommandEvent click(wxEVT_BUTTON, window->applyButton()->GetId());
    click.SetEventObject(window->applyButton());
    window->applyButton()->ProcessWindowEvent(click);
    const std::uint32_t load = vellora::EcuComCode::fromDataRef({kLoad, 2}).value();
    EXPECT_TRUE(korr::testing::pumpUntil(
        [&] {
            return unitBytes(kLogCode1, 4) ==
                       simtest::Bytes{std::uint8_t(load), std::uint8_t(load >> 8),
                                      std::uint8_t(load >> 16), std::uint8_t(load >> 24)} &&
                   unitBytes(kLogRate, 1) == simtest::Bytes{2} &&
                   unitBytes(kLogReset, 1) == simtest::Bytes{1};
        },
        std::chrono::seconds(30)));
    EXPECT_FALSE(window->hasUnappliedChanges());
    EXPECT_FALSE(window->applyButton()->IsEnabled());

    // The main frame has the focus: a change of "log always" in the unit's
    // image waits for the setup window, which then offers it.
    txcore::InternalLoggingSetupDialog::Prompts prompts;
    prompts.ask = [this](const korr::String& title, const korr::String&) {
        asked.push_back(title);
        return 5103;
    };
    wxWindow* focus = frame;
    prompts.focused = [&focus] { return focus; };
    window->setPrompts(prompts);
    vellora::Option* always = frame->ecu()->vdf()->findOption(korr::String("log always"));
    ASSERT_TRUE(always->writeRaw(vellora::Var::ofUInt32(1), {}, 2, frame->ecu()));
    EXPECT_EQ(window->pendingRangeCount(), 1u);
    focus = window->grid();
    window->focusChanged(window->grid());
    korr::testing::pumpUntil([&] { return !asked.empty(); });
    EXPECT_EQ(asked, (std::vector<korr::String>{korr::String("External Modifications")}));
    EXPECT_EQ(
        window->workingCopy()->vdf()->findOption(korr::String("log always"))->readRaw({}).toInt32(),
        1);
    EXPECT_FALSE(window->hasUnappliedChanges());

    // What the window's own controls write while it has the focus is not
    // offered.
    ASSERT_TRUE(always->writeRaw(vellora::Var::ofUInt32(0), {}, 2, frame->ecu()));
    EXPECT_EQ(window->pendingRangeCount(), 0u);
    window->Destroy();
    korr::testing::pumpEvents();
}

TEST_F(MainFrameInternalLoggingTest, Pictures)
{
    ASSERT_TRUE(connectByToolBar());
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    for (const int theme : {0, 1})
        for (const int scale : {100, 150}) {
            korr::testing::ThemeScope themed(theme);
            korr::testing::DisplayScale scaled(scale);
            txcore::InternalLoggingSetupDialog* window = openByCommand();
            ASSERT_NE(window, nullptr);
            vellora::Vdf* working = window->workingCopy()->vdf();
            window->insertObjects({working->findParameter(korr::String("RPM"))});
            window->Layout();
            window->Update();
            korr::testing::settle(10);
            korr::gui::wx::captureScreen(window->GetScreenRect())
                .SaveFile(korr::testing::screenshotPath(std::string("internal_logging_setup_") +
                                                        (theme ? "dark_" : "light_") +
                                                        std::to_string(scale) + ".png")
                              .string(),
                          wxBITMAP_TYPE_PNG);
            window->Destroy();
            korr::testing::pumpEvents();
        }
}

} // namespace
} // namespace walkframe
