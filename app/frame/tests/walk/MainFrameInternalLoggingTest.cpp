// The internal logging setup on the real main frame against the simulated
// unit: the frame's command opens the window once the unit is connected, a
// slot is edited in the window's working copy, applied (the unit's memory
// takes the slot and the log reset) and the log erased again; pictures of
// the window in both themes at 100 % and 150 %.
#include "app/frame/tests/walk/SimulatedFrameTest.h"

#include "app/logging/InternalLoggingSetupFile.h"
#include "app/logging/windows/InternalLoggingSetupDialog.h"
#include "app/logging/windows/InternalLoggingSetupErrorDialog.h"
#include "app/telemetry/ComcodeSelector.h"
#include "app/value_editors/EnumerationCombo.h"
#include "ecu/definition/EcuIdentity.h"
#include "ecu/objects/Enumeration.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/testsupport/LogCodeDefinition.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/ComponentDragData.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/NameListClipboardData.h"
#include "gui/widgets/SpinButton.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"

#include <wx/clipbrd.h>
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
        txcore::InternalLoggingSetupDialog* window = frame->internalLoggingSetup();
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
    // The window goes on a later turn of the event loop.
    EXPECT_TRUE(korr::testing::pumpUntil([&] {
        wxTheApp->ProcessIdle();
        return frame->internalLoggingSetup() == nullptr;
    }));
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

// The grid's clipboard: copied slots carry their text and the names of
// their parameters; the slots' text pastes from the current row on, and the
// names of the program's object lists or of a name list insert their
// parameters, a name without one left out, ending at the last row.
TEST_F(MainFrameInternalLoggingTest, CopyAndPasteThroughTheClipboard)
{
    ASSERT_TRUE(connectByToolBar());
    txcore::InternalLoggingSetupDialog* window = openByCommand();
    ASSERT_NE(window, nullptr);
    vellora::Vdf* working = window->workingCopy()->vdf();
    working->findParameter(korr::String("RPM"))->setDescription(korr::String("Engine speed"));
    ASSERT_TRUE(window->insertObjects({working->findParameter(korr::String("RPM"))}));
    // The channel's tip is its parameter's description; the rate has none.
    EXPECT_EQ(window->grid()->cellTextFor(0, 1), "Engine speed");
    EXPECT_EQ(window->grid()->cellTextFor(0, 0), "");
    EXPECT_EQ(window->grid()->cellTextFor(1, 1), "");
    const auto put = [](wxDataObject* data) {
        ASSERT_TRUE(wxTheClipboard->Open());
        wxTheClipboard->SetData(data);
        wxTheClipboard->Close();
    };
    const auto slots = [&] {
        std::vector<korr::String> texts;
        for (int row = 0; row < 3; ++row)
            texts.push_back(window->grid()->cellText(row, 1));
        return texts;
    };
    using Texts = std::vector<korr::String>;
    const korr::String none;
    const korr::String rpm("RPM");
    const korr::String load("LOAD");

    window->grid()->selectRow(0);
    window->copySelection();
    {
        ASSERT_TRUE(wxTheClipboard->Open());
        korr::gui::wx::NameListClipboardData names;
        names.setOfferText(false);
        wxTextDataObject text;
        const bool gotNames = wxTheClipboard->GetData(names);
        const bool gotText = wxTheClipboard->GetData(text);
        wxTheClipboard->Close();
        ASSERT_TRUE(gotNames && gotText);
        EXPECT_EQ(names.names(), Texts{rpm});
        EXPECT_NE(text.GetText().Find("\"logged\""), wxNOT_FOUND) << text.GetText();
    }
    window->grid()->selectRow(2);
    window->paste();
    EXPECT_EQ(slots(), (Texts{rpm, none, rpm}));
    EXPECT_EQ(window->log()->linkedObject(2), working->findParameter(rpm));

    window->deleteSelection();
    window->grid()->selectRow(1);
    put(new korr::gui::wx::ComponentDragData(korr::gui::wx::kComponentDragFormat,
                                             {korr::String("load"), korr::String("no such thing"),
                                              korr::String("rpm"), korr::String("load")}));
    window->paste();
    EXPECT_EQ(slots(), (Texts{rpm, load, rpm}));

    window->grid()->selectRow(0);
    auto* list = new korr::gui::wx::NameListClipboardData({load});
    list->setOfferText(false);
    put(list);
    window->paste();
    EXPECT_EQ(slots(), (Texts{load, load, rpm}));
    EXPECT_TRUE(errors.empty());
    window->Destroy();
    korr::testing::pumpEvents();
}

// Insert stops at the last row, a rate of 0 is no rate, and erasing with
// unapplied changes applies them first ("Apply Changes"): the unit's log is
// reset by both.
TEST_F(MainFrameInternalLoggingTest, InsertStopsAtTheLastRowAndEraseAppliesFirst)
{
    ASSERT_TRUE(connectByToolBar());
    txcore::InternalLoggingSetupDialog* window = openByCommand();
    ASSERT_NE(window, nullptr);
    vellora::Vdf* working = window->workingCopy()->vdf();
    window->grid()->selectRow(2);
    EXPECT_FALSE(window->insertObjects({working->findParameter(korr::String("RPM")),
                                        working->findParameter(korr::String("LOAD"))}));
    EXPECT_EQ(window->grid()->cellText(2, 1), "RPM");
    EXPECT_EQ(errors, (std::vector<korr::String>{korr::String("Could not insert 'LOAD'")}));

    vellora::Option* rate = working->findOption(korr::String("log rate"));
    ASSERT_TRUE(rate->writeRaw(vellora::Var::ofUInt32(0), {}, 2));
    window->updateRatePanel();
    for (korr::gui::wx::Label* label : {window->runTimeLabel(), window->fastRateLabel(),
                                        window->mediumRateLabel(), window->slowRateLabel()})
        EXPECT_EQ(label->GetLabel(), "Invalid Rate");
    ASSERT_TRUE(rate->writeRaw(vellora::Var::ofUInt32(1), {}, 2));

    const auto resets = [&] {
        int count = 0;
        for (const StatusMessage& m : frame->mediator()->statusMessages().messages())
            count += m.text == korr::String("Resetting Log");
        return count;
    };
    const int before = resets();
    window->eraseLog();
    EXPECT_EQ(asked, (std::vector<korr::String>{korr::String("Erase Log")}));
    EXPECT_EQ(resets() - before, 2);
    EXPECT_FALSE(window->hasUnappliedChanges());
    const std::uint32_t rpm = vellora::EcuComCode::fromDataRef({kRpm, 2}).value();
    EXPECT_TRUE(korr::testing::pumpUntil(
        [&] {
            return unitBytes(kLogCode3, 4) ==
                       simtest::Bytes{std::uint8_t(rpm), std::uint8_t(rpm >> 8),
                                      std::uint8_t(rpm >> 16), std::uint8_t(rpm >> 24)} &&
                   unitBytes(kLogReset, 1) == simtest::Bytes{1};
        },
        std::chrono::seconds(30)));
    window->Destroy();
    korr::testing::pumpEvents();
}

// A setup exported and imported again into the same definition comes back
// as written, with no errors window; an export that cannot be saved says so.
TEST_F(MainFrameInternalLoggingTest, ExportAndImportOfTheSameDefinition)
{
    ASSERT_TRUE(connectByToolBar());
    txcore::InternalLoggingSetupDialog* window = openByCommand();
    ASSERT_NE(window, nullptr);
    vellora::Vdf* working = window->workingCopy()->vdf();
    ASSERT_TRUE(window->insertObjects({working->findParameter(korr::String("LOAD")),
                                       working->findParameter(korr::String("RPM"))}));
    const korr::String file = korr::testing::pathText(dir.path() / "same.lsf");
    window->exportSetup(file);
    ASSERT_TRUE(errors.empty()) << errors.front().toStdString();
    window->deleteSelection();
    window->selectAll();
    window->deleteSelection();
    ASSERT_EQ(window->grid()->cellText(0, 1), "");
    window->importSetup(file);
    EXPECT_EQ(window->lastErrorWindow(), nullptr);
    EXPECT_EQ(window->grid()->cellText(0, 1), "LOAD");
    EXPECT_EQ(window->grid()->cellText(1, 1), "RPM");
    EXPECT_TRUE(errors.empty());

    window->exportSetup(korr::testing::pathText(dir.path() / "no such folder" / "x.lsf"));
    EXPECT_EQ(errors.size(), 1u);
    window->Destroy();
    korr::testing::pumpEvents();
}

// The channel column edits a slot's channel with the comcode picker: a typed
// parameter name points the slot at it, in the working copy only.
TEST_F(MainFrameInternalLoggingTest, TheChannelColumnEditsWithTheComcodePicker)
{
    ASSERT_TRUE(connectByToolBar());
    txcore::InternalLoggingSetupDialog* window = openByCommand();
    ASSERT_NE(window, nullptr);
    korr::gui::wx::ModelGridAuto* grid = window->grid();
    EXPECT_EQ(grid->cellText(0, 1), "");
    grid->selectRow(0);
    grid->moveCursor(1, 0);
    grid->editCurrent(false);
    ASSERT_NE(grid->editor(), nullptr) << grid->currentColumn();
    auto* picker = dynamic_cast<korr::ComcodeSelector*>(grid->editor());
    ASSERT_NE(picker, nullptr) << typeid(*grid->editor()).name();
    EXPECT_TRUE(grid->IsDescendant(picker));
    picker->applyText("rpm");
    grid->endEdit();
    korr::testing::pumpEvents();
    vellora::Vdf* working = window->workingCopy()->vdf();
    EXPECT_EQ(window->log()->linkedObject(0), working->findParameter(korr::String("RPM")));
    EXPECT_EQ(grid->cellText(0, 1), "RPM");
    EXPECT_EQ(unitBytes(kLogCode1, 4), (simtest::Bytes{0, 0, 0, 0}));
    EXPECT_TRUE(window->hasUnappliedChanges());
    window->undo();
    EXPECT_EQ(grid->cellText(0, 1), "");
    window->Destroy();
    korr::testing::pumpEvents();
}

// A log whose slots have rates of their own, an enumeration of two texts.
class MainFrameLoggingRateSlotsTest : public MainFrameInternalLoggingTest
{
protected:
    void addObjects(vellora::Parameter& rpm, vellora::Parameter& load) override
    {
        MainFrameInternalLoggingTest::addObjects(rpm, load);
        vellora::Enumeration* rates = unit->createEnumeration();
        rates->setName("Slot rate");
        rates->addEntry("Fast", vellora::Var::ofInt32(0));
        rates->addEntry("Slow", vellora::Var::ofInt32(1));
        for (int slot = 1; slot <= 3; ++slot) {
            vellora::Option* o = unit->createOption();
            o->setName(korr::String("lograte") << slot);
            o->setDataType(11);
            o->setAddress(kLogRates + std::uint32_t(slot - 1), 1);
            o->setEnumerationIndex(0);
        }
        pokes.emplace_back(kLogRates, simtest::Bytes{0, 0, 0});
        // A condition in the low half of a byte whose high half is the
        // unit's own.
        vellora::Option* logSwitch = unit->createOption();
        logSwitch->setName(korr::String("log switch"));
        logSwitch->setDataType(11);
        logSwitch->setAddress(kLogSwitch, 1);
        logSwitch->setMask(0x0F);
        pokes.emplace_back(kLogSwitch, simtest::Bytes{0xA0});
    }
    static constexpr std::uint32_t kLogRates = simtest::kCalStart + 0x30;
    static constexpr std::uint32_t kLogSwitch = simtest::kCalStart + 0x34;
};

// The rate column edits a slot's rate in the grid with the rate's combo,
// in the window's working copy and its undo history only.
TEST_F(MainFrameLoggingRateSlotsTest, TheRateColumnEditsWithTheRatesCombo)
{
    ASSERT_TRUE(connectByToolBar());
    txcore::InternalLoggingSetupDialog* window = openByCommand();
    ASSERT_NE(window, nullptr);
    korr::gui::wx::ModelGridAuto* grid = window->grid();
    EXPECT_EQ(grid->cellText(1, 0), "Fast");
    grid->selectRow(1);
    grid->moveCursor(-1, 0);
    grid->editCurrent(false);
    ASSERT_NE(grid->editor(), nullptr) << grid->currentColumn();
    auto* combo = dynamic_cast<korr::gui::wx::EnumerationCombo*>(grid->editor());
    ASSERT_NE(combo, nullptr) << typeid(*grid->editor()).name();
    ASSERT_NE(combo, nullptr);
    EXPECT_TRUE(grid->IsDescendant(combo));
    combo->selectNextWrapping();
    grid->endEdit();
    korr::testing::pumpEvents();
    EXPECT_EQ(grid->editor(), nullptr);
    vellora::Option* rate = window->log()->rate(1);
    ASSERT_NE(rate, nullptr);
    EXPECT_EQ(rate->readRaw({}).toInt32(), 1);
    EXPECT_EQ(grid->cellText(1, 0), "Slow");
    EXPECT_EQ(unitBytes(kLogRates + 1, 1), simtest::Bytes{0});
    EXPECT_TRUE(window->hasUnappliedChanges());
    window->undo();
    EXPECT_EQ(rate->readRaw({}).toInt32(), 0);
    window->Destroy();
    korr::testing::pumpEvents();
}

// Apply writes a condition under its mask, the unit's other bits kept.
TEST_F(MainFrameLoggingRateSlotsTest, ApplyWritesAConditionUnderItsMask)
{
    ASSERT_TRUE(connectByToolBar());
    txcore::InternalLoggingSetupDialog* window = openByCommand();
    ASSERT_NE(window, nullptr);
    vellora::Option* logSwitch =
        window->workingCopy()->vdf()->findOption(korr::String("log switch"));
    ASSERT_TRUE(logSwitch->writeRaw(vellora::Var::ofUInt32(5), {}, 2));
    EXPECT_TRUE(window->hasUnappliedChanges());
    window->apply();
    EXPECT_TRUE(
        korr::testing::pumpUntil([&] { return unitBytes(kLogSwitch, 1) == simtest::Bytes{0xA5}; },
                                 std::chrono::seconds(30)));
    EXPECT_FALSE(window->hasUnappliedChanges());
    window->Destroy();
    korr::testing::pumpEvents();
}

// A condition longer than one raw value (12 bytes).
class MainFrameLongSetupObjectTest : public MainFrameInternalLoggingTest
{
protected:
    void addObjects(vellora::Parameter& rpm, vellora::Parameter& load) override
    {
        MainFrameInternalLoggingTest::addObjects(rpm, load);
        vellora::Option* o = unit->createOption();
        o->setName(korr::String("log speed"));
        o->setDataType(3);
        o->setAddress(kLogSpeed, 12);
        pokes.emplace_back(kLogSpeed, simtest::Bytes(12, 0));
    }
    static constexpr std::uint32_t kLogSpeed = simtest::kCalStart + 0x40;
};

// Apply writes a setup object of more than 8 bytes whole, as one step of
// the unit's undo history; a change the unit's calibration gets from
// elsewhere comes back into the working copy the same way.
TEST_F(MainFrameLongSetupObjectTest, ApplyAndUpdateCarryAnObjectOfMoreThanEightBytes)
{
    ASSERT_TRUE(connectByToolBar());
    txcore::InternalLoggingSetupDialog* window = openByCommand();
    ASSERT_NE(window, nullptr);
    vellora::Ecu* working = window->workingCopy();
    vellora::Option* speed = working->vdf()->findOption(korr::String("log speed"));
    ASSERT_NE(speed, nullptr);
    const simtest::Bytes bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    ASSERT_TRUE(working->writeObjectBytes(speed->address(0, working), bytes, 2, speed->name()));
    EXPECT_TRUE(window->hasUnappliedChanges());
    korr::CommandHistory* history = frame->ecu()->commandHistory();
    ASSERT_NE(history, nullptr);
    const bool couldUndo = history->canUndo();
    window->apply();
    EXPECT_TRUE(korr::testing::pumpUntil([&] { return unitBytes(kLogSpeed, 12) == bytes; },
                                         std::chrono::seconds(30)));
    EXPECT_FALSE(window->hasUnappliedChanges());
    EXPECT_TRUE(history->canUndo());
    EXPECT_FALSE(couldUndo && !history->canUndo());

    // The unit's calibration changes while the main frame has the focus:
    // "Update values" copies all 12 bytes into the working copy.
    txcore::InternalLoggingSetupDialog::Prompts prompts;
    prompts.ask = [this](const korr::String& title, const korr::String&) {
        asked.push_back(title);
        return 5103;
    };
    wxWindow* focus = frame;
    prompts.focused = [&focus] { return focus; };
    window->setPrompts(prompts);
    vellora::Ecu* ecu = frame->ecu();
    vellora::EcuObject* there = ecu->vdf()->findOption(korr::String("log speed"));
    ASSERT_NE(there, nullptr);
    const simtest::Bytes changed{12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
    ASSERT_TRUE(ecu->writeObjectBytes(there->address(0, ecu), changed, 2, there->name()));
    EXPECT_EQ(window->pendingRangeCount(), 1u);
    focus = window->grid();
    window->focusChanged(window->grid());
    korr::testing::pumpUntil([&] { return !asked.empty(); });
    EXPECT_EQ(asked, (std::vector<korr::String>{korr::String("External Modifications")}));
    simtest::Bytes inWorking(12, 0);
    ASSERT_TRUE(working->readBytes(speed->address(0, working), inWorking.data()));
    EXPECT_EQ(inWorking, changed);
    EXPECT_FALSE(window->hasUnappliedChanges());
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
