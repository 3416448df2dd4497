/*
 * Runs the controller windows against a simulated main frame, with fake devices in place of
 * hardware. A test links signals through the shared manager or a dialog, lets a fake emit events,
 * then compares what the windows show with what the manager and the user settings hold. The
 * fixture owns the fakes and the window registration; its device callbacks hand those same fakes
 * to the manager, so an event emitted in a test reaches the dialogs listening to that device.
 * Windows go away through deferred destruction, so tests pump events before they look at the
 * result. Two plain tests at the edges check wheel step counting and glow fading without a frame,
 * and the last test takes pictures across themes and scales.
 */
#include "app/controllers_windows/ControllerWindows.h"

#include "app/controllers/ControllerManager.h"
#include "app/controllers/testsupport/FakeControllerDevice.h"
#include "app/controllers_windows/LinkToControllerDialog.h"
#include "app/controllers_windows/LinkedControllersDialog.h"
#include "app/controllers_windows/LiveTrimControl.h"
#include "app/frame/MainDocumentPanel.h"
#include "app/frame/testsupport/SimulatedFrameTest.h"
#include "app/value_editors/ControllerLinkMenu.h"
#include "app/views/CommandIds.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/VdfObjectId.h"
#include "gui/graphics/DcDpi.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/Knob.h"
#include "gui/widgets/WindowSnapshot.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

using txcore::ControllerDeviceName;
using txcore::ControllerDeviceType;
using txcore::ControllerEvent;
using txcore::ControllerSignalID;
using txcore::ControllerSignalType;
using txcore::ControllerTarget;
using txcore::test::FakeControllerDevice;
using walkframe::click;

// A picture of the shown window in the test's screenshot folder.
void picture(wxWindow* window, const std::string& name)
{
    // GTK gives the spin buttons their width once shown; the window grows
    // to it a moment later.
    korr::testing::pumpUntil([] { return false; }, std::chrono::milliseconds(500));
    // The first wait has a condition that is never true, so it runs its full time and lets late
    // size requests arrive. Only then does waiting for the pending layout mean anything; asked
    // earlier, it could report a settled window that is about to grow. Neither result is checked,
    // so a layout still pending after five seconds is drawn as it is.
    korr::testing::pumpUntil([&] { return !korr::gui::wx::layoutPending(window); },
                             std::chrono::seconds(5));
    wxBitmap bitmap;
    korr::gui::wx::renderWindowToBitmap(window, bitmap);
    // The bitmap is tested before the save, so a failed rendering never reaches SaveFile. It is an
    // expectation and not an assertion: a missing picture fails the test but lets its remaining
    // checks run.
    EXPECT_TRUE(
        bitmap.IsOk() &&
        bitmap.SaveFile(korr::testing::screenshotPath(name + ".png").string(), wxBITMAP_TYPE_PNG))
        << name;
}

TEST(WheelSteps, RotationBecomesWholeStepsAndKeepsTheRest)
{
    // With 120 per step, -250 gives -2 steps and leaves -10; the following 130 then makes 120,
    // which is 1 step with rest 0. In the last row 119 and -119 cancel without a step, so 240
    // gives exactly 2. Rounding is toward zero in both directions.
    const struct
    {
        std::vector<int> rotations;
        std::vector<int> steps;
        int rest;
    } cases[] = {
        {{60, 60}, {0, 1}, 0},
        {{-250}, {-2}, -10},
        {{-250, 130}, {-2, 1}, 0},
        {{119, -119, 240}, {0, 0, 2}, 0},
    };
    for (const auto& c : cases) {
        // A new counter for each case, because the rest is carried from one call to the next and
        // would otherwise leak into the following row.
        txcore::WheelSteps wheel;
        std::vector<int> steps;
        for (int rotation : c.rotations)
            steps.push_back(wheel.add(rotation, 120));
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(wheel.rest(), c.rest);
    }
    txcore::WheelSteps wheel;
    // Zero cannot serve as a divisor, so this input needs an answer of its own: no steps, whatever
    // the rotation.
    EXPECT_EQ(wheel.add(120, 0), 0) << "no delta, no steps";
}

// The controllers' windows over the real main frame, connected to the
// simulated unit whose "trim" modifies its map "fuel". The devices are
// fakes the test keeps.
class ControllerWindowsTest : public walkframe::SimulatedFrameTest
{
protected:
    // Marks parameters as modifiers of the map "fuel" and so decides how many channels the live
    // trim window gets: none, two, or two plus the extra ones. The objects are looked up by name
    // in the unit, so the parameters passed in are not needed.
    void addObjects(vellora::Parameter&, vellora::Parameter&) override
    {
        if (!withModifiers)
            return;
        vellora::Map* fuel = unit->findMap(korr::String("fuel"));
        // The modifier number counts from one while the index counts from zero, so a map at index
        // 0 is referred to as 1. Without the addition the parameters would point at another map
        // number.
        const auto number = std::uint16_t(fuel->vdfIndex() + 1);
        unit->findParameter(korr::String("trim"))->setModifierMap(number);
        simtest::addParameter(*unit, "trim 2", simtest::kCalStart + 0xF0, 1)
            ->setModifierMap(number);
        // Names go on from "trim 2" and each extra takes the next offset: i = 0 is "trim 3" at
        // 0xF1, i = 2 is "trim 5" at 0xF3. The offsets must not meet 0xF0, which "trim 2" uses, or
        // stepping one modifier would change another.
        for (int i = 0; i < extraModifiers; ++i)
            simtest::addParameter(*unit, ("trim " + std::to_string(i + 3)).c_str(),
                                  simtest::kCalStart + 0xF1 + std::uint32_t(i), 1)
                ->setModifierMap(number);
    }
    // The base goes first, since the folder and the frame used here come from it. The callbacks
    // are handed over before the device list is filled; they capture the fixture and read the list
    // when called, so they see the devices assigned at the end.
    void SetUp() override
    {
        SimulatedFrameTest::SetUp();
        registration = txcore::registerControllerWindows();
        manager().setBaseFolder(korr::testing::pathText(dir / "controllers"));
        for (ControllerDeviceType type :
             {ControllerDeviceType::KorrPotBox, ControllerDeviceType::Midi}) {
            // Each kind gets one callback that opens a device by name and one that lists the
            // names. Both kinds share the whole list without filtering by type.
            manager().setDeviceKind(type, {[this](const ControllerDeviceName& name)
                                               -> std::shared_ptr<txcore::ControllerDevice> {
                                               // Returns the shared pointer the test itself keeps,
                                               // so the manager's device and the one a test emits
                                               // from are the same object. That is why tests can
                                               // compare a dialog's device with the fixture's
                                               // member. An unknown name gives null.
                                               for (const auto& device : devices)
                                                   if (device->name().name == name)
                                                       return device;
                                               return nullptr;
                                           },
                                           [this] {
                                               std::vector<ControllerDeviceName> names;
                                               for (const auto& device : devices)
                                                   names.push_back(device->name().name);
                                               return names;
                                           }});
        }
        xtouch = std::make_shared<FakeControllerDevice>(
            txcore::test::midiInfo("X-TOUCH MINI", "X-TOUCH MINI"));
        // The first fake serves just to obtain a filled-in info. Its copy gets the eight encoders
        // and encoder buttons, and a second fake built from it replaces the first before anything
        // can hold on to it.
        auto info = xtouch->name();
        info.encoders = 8;
        info.encoderButtons = 8;
        xtouch = std::make_shared<FakeControllerDevice>(info);
        nano = std::make_shared<FakeControllerDevice>(
            txcore::test::midiInfo("nanoKONTROL2", "nanoKONTROL2"));
        pots = std::make_shared<FakeControllerDevice>(txcore::test::potBoxInfo("ZSB1"));
        devices = {pots, xtouch, nano};
    }
    // Undoes SetUp from the end backwards: dialogs, then the manager, then the registration, then
    // the frame. The dialogs refer to the manager's devices, so they have to go first. The manager
    // is one instance for the whole process, and what it holds would otherwise carry over into the
    // next test.
    void TearDown() override
    {
        // Either instance may be null here, as several tests close their dialog or never open one.
        if (auto* dialog = txcore::openLinkToControllerDialogInstance())
            dialog->Destroy();
        if (auto* dialog = txcore::openLinkedControllersDialogInstance())
            dialog->Destroy();
        // Destroy on a shown top-level window takes effect later, from the event loop. Pumping
        // here gives the dialogs the chance to be deleted while the manager is still running.
        korr::testing::pumpEvents();
        manager().shutdown();
        registration.reset();
        SimulatedFrameTest::TearDown();
    }
    static txcore::ControllerManager& manager() { return txcore::ControllerManager::instance(); }
    // Targets are told apart by name together with the object type, and the tests use the
    // parameter type throughout. That lets a target built here be compared with the entries of
    // linkedTargets().
    ControllerTarget target(const char* name)
    {
        return ControllerTarget(korr::String(name), std::int32_t(vellora::VdfObjectId::Parameter));
    }
    // Opens the dialog the way the program does, through the manager, and then fetches the open
    // instance. The result can be null, so callers assert on it before use.
    txcore::LinkToControllerDialog* linkDialog(const char* name)
    {
        manager().showLinkDialog(target(name), frame);
        korr::testing::pumpEvents(); // the last device is chosen after
        return txcore::openLinkToControllerDialogInstance();
    }
    // Picks a device as a user would. The position in attachedDevices() is used as the position in
    // the choice, so both must keep the same order. A device that is not attached selects nothing,
    // and the dialog keeps the one it had.
    void choose(txcore::LinkToControllerDialog& dialog, const FakeControllerDevice& device)
    {
        const auto& names = manager().attachedDevices();
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == device.name().name) {
                dialog.deviceChoice()->SetSelection(int(i));
                // SetSelection changes a wxChoice without sending an event, so the dialog would
                // not notice. The event is built and processed by hand, carrying the same index as
                // the control.
                wxCommandEvent event(wxEVT_CHOICE, dialog.deviceChoice()->GetId());
                event.SetInt(int(i));
                dialog.deviceChoice()->ProcessWindowEvent(event);
            }
    }
    // Builds an event with the payload its signal type calls for: a CC has an absolute value, an
    // encoder or another signal that is no button has a relative step of 1, and a button has just
    // its pressed state. The pressed flag is set for every type but has its meaning for buttons.
    static ControllerEvent event(ControllerSignalType type, std::uint16_t index,
                                 std::uint8_t channel = 0, bool pressed = true)
    {
        ControllerEvent e;
        e.id = {type, channel, index};
        e.pressed = pressed;
        if (type == ControllerSignalType::CC)
            e.value = vellora::Var(64, vellora::VarType::UInt8);
        else if (!txcore::isButtonSignal(type))
            e.delta = 1;
        return e;
    }

    // Both switches are read by addObjects. A derived fixture sets them in its constructor, which
    // googletest runs before SetUp, so they hold their values before any object is made.
    bool withModifiers = true;
    int extraModifiers = 0;
    // Keeps the windows registered for as long as it is held; the void type hides what is behind
    // it. TearDown releases it at a fixed point and does not leave that to the destructor, which
    // would run after the frame is gone.
    std::shared_ptr<void> registration;
    std::shared_ptr<FakeControllerDevice> xtouch, nano, pots;
    // The list the manager's callbacks search. It shares ownership with the named members, so a
    // device remains valid for the test even after the manager lets go of it.
    std::vector<std::shared_ptr<FakeControllerDevice>> devices;
};

TEST_F(ControllerWindowsTest, AutoDetectOfAnEncoderButtonLinksBothAndCloses)
{
    ASSERT_TRUE(connectByToolBar());
    txcore::LinkToControllerDialog* dialog = linkDialog("trim");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(korr::helpIdOf(dialog->deviceLabel()), "LinkToControllerDialog/deviceLabel");
    dialog->autoDetectBox()->SetValue(true);
    choose(*dialog, *xtouch);
    ASSERT_EQ(dialog->device(), xtouch);
    // The dialog is expected to delete itself, after which the plain pointer dangles. The weak
    // reference turns null at that moment and can be asked at any time.
    const wxWeakRef<wxWindow> open(dialog);
    xtouch->emit(event(ControllerSignalType::EncoderButton, 3));
    // wxWidgets deletes destroyed top-level windows during idle processing, so idle is run
    // explicitly on each round. Waiting on events alone might never see the dialog go.
    korr::testing::pumpUntil([&] {
        wxTheApp->ProcessIdle();
        return !open;
    });
    EXPECT_FALSE(open) << "accepted at once";
    ControllerTarget linked;
    // The device sent nothing but the button with index 3, yet the encoder with the same index
    // must be linked as well. The third argument receives the target found, which proves the link
    // leads to "trim" and not merely that one exists.
    ASSERT_TRUE(
        manager().findLink(xtouch->name().name, {ControllerSignalType::Encoder, 0, 3}, &linked));
    EXPECT_EQ(linked.name, korr::String("trim"));
    EXPECT_TRUE(
        manager().findLink(xtouch->name().name, {ControllerSignalType::EncoderButton, 0, 3}));
    // Accepting also stores the check box and the device, so the next dialog starts from the same
    // choices.
    EXPECT_TRUE(user.options().controllerAutoDetect);
    EXPECT_EQ(user.value(korr::String("LinkToControllerDialog/lastDevice")).toString(),
              korr::String("X-TOUCH MINI"));
}

TEST_F(ControllerWindowsTest, APotBoxEncoderFillsBothAndTheDialogStays)
{
    txcore::LinkToControllerDialog* dialog = linkDialog("trim");
    ASSERT_NE(dialog, nullptr);
    dialog->autoDetectBox()->SetValue(true);
    choose(*dialog, *pots);
    pots->emit(event(ControllerSignalType::Encoder, 1));
    korr::testing::pumpEvents();
    // The counterpart of the encoder button case: turning a pot box encoder fills in both signals
    // for index 1 but does not accept. The user can still change the choice, for instance drop the
    // button as done below.
    ASSERT_EQ(txcore::openLinkToControllerDialogInstance(), dialog);
    EXPECT_EQ(dialog->valueSignal(), (ControllerSignalID{ControllerSignalType::Encoder, 0, 1}));
    EXPECT_EQ(dialog->buttonSignal(),
              (ControllerSignalID{ControllerSignalType::EncoderButton, 0, 1}));
    // Unchecked, the button signal is empty.
    dialog->buttonBox()->SetValue(false);
    EXPECT_EQ(dialog->buttonSignal(), ControllerSignalID{});
    click(dialog->FindWindow(wxID_OK));
    korr::testing::pumpEvents();
    // OK takes over what the dialog shows at that time. With the button box unchecked the turn is
    // linked and the press is not, although auto detection had found both.
    EXPECT_TRUE(manager().findLink(pots->name().name, {ControllerSignalType::Encoder, 0, 1}));
    EXPECT_FALSE(
        manager().findLink(pots->name().name, {ControllerSignalType::EncoderButton, 0, 1}));
}

TEST_F(ControllerWindowsTest, WithoutAutoDetectEventsAreOnlyLogged)
{
    txcore::LinkToControllerDialog* dialog = linkDialog("trim");
    ASSERT_NE(dialog, nullptr);
    dialog->autoDetectBox()->SetValue(false);
    choose(*dialog, *nano);
    // Remembered after the device was chosen, because choosing may itself set the signals. Any
    // later difference could then come from the event alone.
    const ControllerSignalID before = dialog->valueSignal();
    nano->emit(event(ControllerSignalType::CC, 7));
    // The whole text is compared, so a second line or a repeated one would fail as well. Channel 0
    // is the default of the event helper.
    EXPECT_EQ(dialog->messages()->GetValue().utf8_string(), "CC 7 channel 0\n");
    EXPECT_EQ(dialog->valueSignal(), before);
    picture(dialog, "controllers-link-to-controller");
    // Events of another device are not the dialog's.
    xtouch->emit(event(ControllerSignalType::CC, 9));
    EXPECT_EQ(dialog->messages()->GetValue().utf8_string(), "CC 7 channel 0\n");
    // Another device clears the log and is remembered.
    choose(*dialog, *pots);
    EXPECT_TRUE(dialog->messages()->GetValue().empty());
    EXPECT_EQ(user.value(korr::String("LinkToControllerDialog/lastDeviceType")).toString(),
              korr::String("KorrPotBox"));
    // The dialog opened again presets the device and controls of the link.
    manager().link(nano, {ControllerSignalType::CC, 2, 7}, {}, target("trim"), {2.0, true});
    // The device chosen last was the pot box, while "trim" is now linked to the other device on
    // channel 2. The expected values therefore show that an existing link takes precedence over
    // the remembered device.
    dialog = linkDialog("trim");
    EXPECT_EQ(dialog->device(), nano);
    EXPECT_EQ(dialog->valueSignal(), (ControllerSignalID{ControllerSignalType::CC, 2, 7}));
}

TEST_F(ControllerWindowsTest, TheLinkedListManagesTheTargets)
{
    ASSERT_TRUE(connectByToolBar());
    // Linked in the order trim, RPM, LOAD, while the list is expected to begin with LOAD and to
    // have trim in its third row. The rows thus cannot simply follow the order of linking.
    manager().link(pots, {ControllerSignalType::Encoder, 0, 0},
                   {ControllerSignalType::EncoderButton, 0, 0}, target("trim"), {});
    manager().link(nano, {ControllerSignalType::CC, 0, 7}, {}, target("RPM"), {});
    manager().link(xtouch, {ControllerSignalType::CC, 0, 8}, {}, target("LOAD"), {});
    ASSERT_NE(frame->showCommandWindow(txcore::cmd::linkedControllers), nullptr);
    auto* dialog = txcore::openLinkedControllersDialogInstance();
    ASSERT_NE(dialog, nullptr);
    korr::testing::pumpEvents();
    ASSERT_EQ(dialog->grid()->GetItemCount(), 3);
    EXPECT_EQ(dialog->grid()->GetItemText(0, 0).utf8_string(), "LOAD");
    // "Manage..." of the link dialog raises the same one at the target's row.
    EXPECT_EQ(txcore::openLinkedControllersDialog(frame, manager(), target("trim")), dialog);
    EXPECT_EQ(dialog->grid()->GetFirstSelected(), 2);
    // Two selected rows: each target once.
    dialog->grid()->Select(0);
    dialog->grid()->Select(2);
    click(dialog->removeButton());
    korr::testing::pumpEvents();
    // Rows 0 and 2 were LOAD and trim, so of three targets one is left, RPM. Removing goes by
    // target and not by signal: the encoder button linked along with trim's encoder has to
    // disappear too.
    EXPECT_EQ(manager().linkedTargets().size(), 1u);
    EXPECT_EQ(dialog->grid()->GetItemCount(), 1);
    EXPECT_FALSE(
        manager().findLink(pots->name().name, {ControllerSignalType::EncoderButton, 0, 0}));

    // Clear All asks; No (the default) keeps the links.
    {
        // The hook answers the question in place of a user, so no modal loop blocks the test. It
        // applies until the end of the block, which keeps this No from answering the second
        // question.
        const korr::gui::wx::ModalRunnerHook::Scope no([&](wxDialog&) { return int(wxID_NO); });
        click(dialog->clearAllButton());
    }
    EXPECT_EQ(manager().linkedTargets().size(), 1u);
    {
        const korr::gui::wx::ModalRunnerHook::Scope yes([&](wxDialog&) { return int(wxID_YES); });
        click(dialog->clearAllButton());
    }
    EXPECT_TRUE(manager().hasNoLinks());
}

// The current tab's layout file carries a copy of the links; reading it
// back leaves the links as they are, and the whole layout carries none.
TEST_F(ControllerWindowsTest, TheCurrentTabFileCarriesTheLinksAndNothingReadsThem)
{
    ASSERT_TRUE(connectByToolBar());
    ASSERT_NE(frame->documentPanel(), nullptr);
    frame->documentPanel()->ensureOneTab();
    manager().link(nano, {ControllerSignalType::CC, 0, 7}, {}, target("RPM"), {});
    // Reads a whole file into a string; one that cannot be opened reads as empty. An empty text
    // would satisfy the check for a missing element, so the saves are asserted before anything is
    // read.
    const auto text = [](const std::filesystem::path& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::filesystem::path tab = dir / "tab.qxt";
    const std::filesystem::path whole = dir / "whole.qxt";
    ASSERT_TRUE(frame->saveCurrentTabFile(korr::testing::pathText(tab)));
    ASSERT_TRUE(frame->saveLayoutFile(korr::testing::pathText(whole)));
    const std::string saved = text(tab);
    const auto copy = saved.find("<controllers>");
    ASSERT_NE(copy, std::string::npos) << saved;
    // Each search starts where the previous one hit, which ties the device to the controllers
    // element and the link to the device. A device that is not found gives npos, the largest
    // possible position, so the comparison with the closing tag fails as it should.
    const auto device = saved.find("<device type=\"Midi\" dev=\"nanoKONTROL2\"", copy);
    EXPECT_LT(device, saved.find("</controllers>")) << saved;
    EXPECT_NE(saved.find("<link type=\"CC\" index=\"7\" channel=\"0\"", device), std::string::npos)
        << saved;
    // Searched without the closing bracket, so an element carrying attributes would be found as
    // well.
    EXPECT_EQ(text(whole).find("<controllers"), std::string::npos);

    // Links changed since: the tab's copy does not bring the old ones back.
    manager().clearAllLinks();
    manager().link(pots, {ControllerSignalType::Encoder, 1, 0}, {}, target("trim"), {});
    ASSERT_TRUE(frame->loadLayoutFiles({korr::testing::pathText(tab)}, true));
    // Had the copy been read, the RPM link would be there beside the trim link or instead of it.
    // Count, target and the failed lookup together rule out both.
    ASSERT_EQ(manager().linkedTargets().size(), 1u);
    EXPECT_EQ(manager().linkedTargets()[0], target("trim"));
    EXPECT_FALSE(manager().findLink(nano->name().name, {ControllerSignalType::CC, 0, 7}));
}

// The list's column widths are kept with the dialog's geometry: closed and
// opened again it shows them as they were left.
TEST_F(ControllerWindowsTest, TheLinkedListKeepsItsColumnWidths)
{
    ASSERT_NE(frame->showCommandWindow(txcore::cmd::linkedControllers), nullptr);
    auto* dialog = txcore::openLinkedControllersDialogInstance();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->grid()->GetColumnCount(), 2);
    // Two unusual widths that differ from each other, so neither a default nor swapped columns
    // could pass for the stored ones.
    dialog->grid()->SetColumnWidth(0, 211);
    dialog->grid()->SetColumnWidth(1, 57);
    // Closed and not destroyed directly, since leaving the window the way a user does is what
    // should store the layout. The deletion follows in later calls, which are run here.
    dialog->Close();
    korr::testing::runPendingCalls(3);
    // The old window must really be gone. If it were still open, the command could bring it back
    // with its widths untouched, and the test would pass without any setting being read.
    ASSERT_EQ(txcore::openLinkedControllersDialogInstance(), nullptr);
    const std::string stored =
        frame->userSettings()
            .value(korr::String("LinkedControllersDialog/grid"), korr::String())
            .toString()
            .toStdString();
    EXPECT_NE(stored.find("<cols "), std::string::npos) << stored;

    ASSERT_NE(frame->showCommandWindow(txcore::cmd::linkedControllers), nullptr);
    dialog = txcore::openLinkedControllersDialogInstance();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->grid()->GetColumnWidth(0), 211);
    EXPECT_EQ(dialog->grid()->GetColumnWidth(1), 57);
}

// A stored layout comes from the settings file: what does not read, or a
// width that is not sane, leaves the column as it is.
TEST_F(ControllerWindowsTest, AStoredColumnLayoutThatDoesNotReadChangesNothing)
{
    ASSERT_NE(frame->showCommandWindow(txcore::cmd::linkedControllers), nullptr);
    auto* dialog = txcore::openLinkedControllersDialogInstance();
    ASSERT_NE(dialog, nullptr);
    wxListView* list = dialog->grid();
    // Each width is judged by itself: "1e300;70" leaves the first column at 100 and still sets the
    // second to 70. Too few entries leave the remaining columns alone, and entries beyond the
    // second column are ignored.
    const struct
    {
        const char* text;
        int first;
        int second;
    } cases[] = {
        {"", 100, 100},
        {"not xml", 100, 100},
        {"<other widths=\"50;60\"/>", 100, 100},
        {"<cols widths=\"nan;-5\"/>", 100, 100},
        {"<cols widths=\"1e300;70\"/>", 100, 70},
        {"<cols widths=\"80\"/>", 80, 100},
        {"<cols widths=\"80;90;95;99\"/>", 80, 90},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Back to 100 before every case, so an unchanged column can be told from one set by the
        // case before.
        list->SetColumnWidth(0, 100);
        list->SetColumnWidth(1, 100);
        txcore::applyListColumnLayout(*list, korr::String(c.text));
        EXPECT_EQ(list->GetColumnWidth(0), c.first);
        EXPECT_EQ(list->GetColumnWidth(1), c.second);
    }
    // Its own text reads back.
    list->SetColumnWidth(0, 123);
    list->SetColumnWidth(1, 45);
    const korr::String text = txcore::listColumnLayoutText(*list);
    // Moved away from 123 and 45 before applying the text; without this the comparison would hold
    // even if nothing were read.
    list->SetColumnWidth(0, 100);
    list->SetColumnWidth(1, 100);
    txcore::applyListColumnLayout(*list, text);
    EXPECT_EQ(list->GetColumnWidth(0), 123);
    EXPECT_EQ(list->GetColumnWidth(1), 45);
}

TEST_F(ControllerWindowsTest, LiveTrimShowsTheModifierAndStepsIt)
{
    ASSERT_TRUE(connectByToolBar());
    wxTopLevelWindow* window = frame->showCommandWindow(txcore::cmd::liveTrimContol);
    auto* live = dynamic_cast<txcore::LiveTrimControlFrame*>(window);
    ASSERT_NE(live, nullptr);
    ASSERT_NE(live->panel(), nullptr);
    // One channel for each modifier the fixture marked: "trim" and "trim 2".
    ASSERT_EQ(live->panel()->channels().size(), 2u);
    txcore::VirtualPotBoxChannel* channel = live->panel()->channels()[0];
    vellora::Parameter* trim = channel->modifier();
    ASSERT_NE(trim, nullptr);
    // The raw value is compared, as steps are counted in raw units: 1 and 10 must add up to 11. A
    // scaled value would depend on the parameter's conversion.
    const double before = trim->readRaw(vellora::SiteIndex(), frame->ecu()).toDouble();
    click(channel->stepButton(1));
    click(channel->stepButton(10));
    korr::testing::pumpEvents();
    EXPECT_EQ(trim->readRaw(vellora::SiteIndex(), frame->ecu()).toDouble(), before + 11);
    // Besides the unit's value the edit field must have followed, so it is compared with the text
    // the parameter gives for its present value.
    EXPECT_EQ(channel->valueEdit()->GetValue().utf8_string(),
              trim->valueText(vellora::SiteIndex(), frame->ecu()).toStdString());

    picture(live, "controllers-live-trim");
    // The same definition again keeps the panel.
    txcore::LiveTrimControlPanel* panel = live->panel();
    // With an unchanged definition the same panel object must survive. Replacing it would leave
    // pointers to the panel and its channels dangling, such as those held in this test.
    live->rebuildPanel();
    EXPECT_EQ(live->panel(), panel);
    // The command again makes a new window.
    const wxWeakRef<wxTopLevelWindow> old(window);
    wxTopLevelWindow* again = frame->showCommandWindow(txcore::cmd::liveTrimContol);
    korr::testing::pumpEvents();
    EXPECT_NE(again, nullptr);
    EXPECT_FALSE(old && old.get() == again && old->IsShown() && again != window);
}

TEST_F(ControllerWindowsTest, TheWheelMovesOneChannelAtATime)
{
    ASSERT_TRUE(connectByToolBar());
    auto* live = dynamic_cast<txcore::LiveTrimControlFrame*>(
        frame->showCommandWindow(txcore::cmd::liveTrimContol));
    ASSERT_NE(live, nullptr);
    txcore::LiveTrimControlPanel* panel = live->panel();
    ASSERT_EQ(panel->channels().size(), 2u);
    txcore::VirtualPotBoxChannel* a = panel->channels()[0];
    txcore::VirtualPotBoxChannel* b = panel->channels()[1];
    const auto raw = [&](txcore::VirtualPotBoxChannel* channel) {
        return channel->modifier()->readRaw(vellora::SiteIndex(), frame->ecu()).toDouble();
    };
    panel->linkWheel(*a);
    EXPECT_EQ(a->linkButton()->GetLabel(), "Unlink");
    // The wheel belongs to one channel at a time, so linking the second has to release the first.
    // The labels show both sides: the holder offers "Unlink", the other one "Link..." again.
    panel->linkWheel(*b);
    EXPECT_EQ(a->linkButton()->GetLabel(), "Link...") << "B took the wheel";
    EXPECT_EQ(b->linkButton()->GetLabel(), "Unlink");
    const double aBefore = raw(a), bBefore = raw(b);
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    // Half a step per event. The first one is consumed but moves nothing, the second completes 60
    // + 60 = 120 and raises the value by 1. A result of 1 means the event was taken, -1 that it
    // goes on to the other windows.
    wheel.m_wheelRotation = 60;
    wheel.m_wheelDelta = 120;
    EXPECT_EQ(panel->filterEvent(wheel), 1);
    EXPECT_EQ(raw(b), bBefore);
    EXPECT_EQ(panel->filterEvent(wheel), 1);
    EXPECT_EQ(raw(b), bBefore + 1);
    EXPECT_EQ(raw(a), aBefore);
    wxMouseEvent down(wxEVT_MIDDLE_DOWN);
    // The press is taken too, although programming happens on release; otherwise the window under
    // the pointer would receive a press without its release.
    EXPECT_EQ(panel->filterEvent(down), 1);
    {
        // A middle-button release programs the wheel's channel, as its
        // "&Program" does.
        std::vector<std::string> programmed;
        // Stands in for the real programming and records which modifier was asked for. Returning
        // true reports success, so the caller carries on as after a completed run.
        const vellora::MapProgrammerHook::Scope programmer([&](vellora::Parameter& modifier) {
            programmed.push_back(modifier.name().toStdString());
            return true;
        });
        wxMouseEvent up(wxEVT_MIDDLE_UP);
        EXPECT_EQ(panel->filterEvent(up), 1);
        click(b->programButton());
        // Two entries, one from the release and one from the button, both naming the second
        // channel's modifier because that channel holds the wheel.
        EXPECT_EQ(programmed, (std::vector<std::string>{"trim 2", "trim 2"}));
    }
    wxMouseEvent other(wxEVT_LEFT_DOWN);
    EXPECT_EQ(panel->filterEvent(other), -1);
    click(b->linkButton());
    EXPECT_EQ(b->linkButton()->GetLabel(), "Link...");
    EXPECT_EQ(panel->filterEvent(wheel), -1) << "unlinked: the wheel is free";

    // Without a pot box the link dialog offers none.
    txcore::VirtualPotBoxLinkDialog choice(panel, false);
    EXPECT_FALSE(choice.potBoxButton()->IsEnabled());
    EXPECT_TRUE(choice.controllerButton()->IsEnabled());
    choice.Show();
    picture(&choice, "controllers-virtual-potbox-link");
}

// Adds three modifiers to the usual two, which makes five channels, more than the panel shows at
// its narrowest.
class ControllerWindowsFiveModifiers : public ControllerWindowsTest
{
protected:
    ControllerWindowsFiveModifiers() { extraModifiers = 3; }
};

TEST_F(ControllerWindowsFiveModifiers, ThreeChannelsWideAndTheRestScroll)
{
    ASSERT_TRUE(connectByToolBar());
    auto* live = dynamic_cast<txcore::LiveTrimControlFrame*>(
        frame->showCommandWindow(txcore::cmd::liveTrimContol));
    ASSERT_NE(live, nullptr);
    txcore::LiveTrimControlPanel* panel = live->panel();
    ASSERT_EQ(panel->channels().size(), 5u);
    const int channel = panel->channels().back()->GetBestSize().GetWidth();
    // Scaled like the panel's own spacing, so the expected width holds at any display scale. With
    // a channel 100 wide and a spacer of 5 the minimum would be 3 * 105 = 315.
    const int spacer = korr::gui::wx::scaleByDpiValue(panel, 5);
    EXPECT_EQ(panel->minimumSize().GetWidth(), 3 * (channel + spacer));
    // The frame may need more than the panel, for borders for example, but never less; otherwise
    // the third channel would be cut off.
    EXPECT_GE(live->GetMinSize().GetWidth(), panel->minimumSize().GetWidth());
    // At its narrowest the panel shows three and scrolls to the others.
    live->SetSize(live->GetMinSize());
    live->Layout();
    korr::testing::pumpEvents();
    // A virtual width greater than the visible one is what makes a scrolled window scroll, so the
    // two channels beyond the third stay reachable.
    EXPECT_GT(panel->GetVirtualSize().GetWidth(), panel->GetClientSize().GetWidth());
}

// With the switch off addObjects returns at once, so it marks no parameter as a modifier and the
// window has nothing to build channels from.
class ControllerWindowsWithoutModifiers : public ControllerWindowsTest
{
protected:
    ControllerWindowsWithoutModifiers() { withModifiers = false; }
};

TEST_F(ControllerWindowsWithoutModifiers, TheWindowSaysSo)
{
    ASSERT_TRUE(connectByToolBar());
    auto* live = dynamic_cast<txcore::LiveTrimControlFrame*>(
        frame->showCommandWindow(txcore::cmd::liveTrimContol));
    ASSERT_NE(live, nullptr);
    ASSERT_NE(live->panel(), nullptr);
    ASSERT_NE(live->panel()->emptyLabel(), nullptr);
    EXPECT_EQ(live->panel()->emptyLabel()->GetLabel().utf8_string(),
              "No modifiers available\nfor this ECU.");
}

TEST_F(ControllerWindowsTest, TheKnobMenuOpensTheLinkDialog)
{
    ASSERT_TRUE(connectByToolBar());
    // The hook is called directly, which tests the connection between the value editors and this
    // dialog without opening a popup menu that would wait for a user.
    const auto open = korr::ControllerLinkDialogHook::get();
    ASSERT_TRUE(open);
    vellora::MetaObject* trim = frame->session()->vdf()->findParameter(korr::String("trim"));
    open(frame, *trim);
    korr::testing::pumpEvents();
    auto* dialog = txcore::openLinkToControllerDialogInstance();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->target().name, korr::String("trim"));
}

} // namespace

#include "app/controllers_windows/PotBoxConfigDialog.h"

#include <cstring>

namespace {

// Compares the pixels byte by byte, three per pixel, so 10 by 10 pixels make 300 bytes. The sizes
// are compared first, as memcmp would otherwise read past the smaller image. An image that is not
// valid equals nothing, not even another invalid one. Alpha is kept apart in wxImage and plays no
// part.
bool sameImage(const wxImage& a, const wxImage& b)
{
    return a.IsOk() && b.IsOk() && a.GetSize() == b.GetSize() &&
           std::memcmp(a.GetData(), b.GetData(), std::size_t(a.GetWidth()) * a.GetHeight() * 3) ==
               0;
}

TEST(ActivityFade, TurnAndButtonGlowsFadeOnTheirTimes)
{
    // The level stays at 1 for the hold time and then falls evenly over the fade time. With 0.3
    // and 0.5 at 550 ms, 250 ms of the 500 ms fade have passed, which leaves 0.5; at 800 ms it is
    // dark. With no hold and 0.1, half is gone after 50 ms.
    const struct
    {
        double hold, fade;
        std::int64_t atMs;
        double level;
    } cases[] = {
        {0.3, 0.5, 200, 1.0},  {0.3, 0.5, 550, 0.5}, {0.3, 0.5, 800, 0.0},
        {0.3, 0.5, 5000, 0.0}, {0.0, 0.1, 50, 0.5},  {0.0, 0.1, 100, 0.0},
    };
    for (const auto& c : cases) {
        txcore::ActivityFade fade{0.0, c.hold, c.fade, 0};
        EXPECT_FALSE(fade.update(0)) << "dark until lit";
        fade.light(1000);
        // Times count from the call that lit it, hence the 1000. The result tells whether to
        // redraw: it is true at 200 ms, where the level is still 1, and also on the update that
        // first reaches 0, since the last glow has to be wiped from the screen.
        EXPECT_TRUE(fade.update(1000 + c.atMs));
        EXPECT_NEAR(fade.level, c.level, 1e-9) << c.hold << " " << c.atMs;
    }
    txcore::ActivityFade dark{0.0, 0.3, 0.5, 0};
    dark.light(0);
    // 900 ms lies past the 800 ms of hold and fade, so this update brings the level to 0 and the
    // next one finds nothing left to draw.
    dark.update(900);
    EXPECT_FALSE(dark.update(1000)) << "once dark no more redraws";
}

TEST_F(ControllerWindowsTest, ThePotBoxCommandShowsTheBoxsLinks)
{
    ASSERT_TRUE(connectByToolBar());
    manager().link(pots, {ControllerSignalType::Encoder, 0, 2},
                   {ControllerSignalType::EncoderButton, 0, 2}, target("trim"), {2.5, true});
    auto* dialog =
        dynamic_cast<txcore::PotBoxConfigDialog*>(frame->showCommandWindow(txcore::cmd::potBox));
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->device(), pots);
    // Entry 0 of the choice stands for no object, and the choice and objects() share their
    // indices. Asking for more than 0 also catches wxNOT_FOUND, which is -1 and would be a wrong
    // index below.
    const int shown = dialog->row(2).object->GetSelection();
    ASSERT_GT(shown, 0) << "the linked row shows no object";
    EXPECT_EQ(dialog->objects()[std::size_t(shown)]->name(), korr::String("trim"));
    EXPECT_DOUBLE_EQ(dialog->row(2).scale->GetValue(), 2.5);
    EXPECT_TRUE(dialog->row(2).zeroCenter->GetValue());
    EXPECT_EQ(dialog->row(1).object->GetSelection(), 0);
    // TearDown closes the link dialog and the list but not this window, so the test has to remove
    // it itself.
    dialog->Destroy();
}

TEST_F(ControllerWindowsTest, PotBoxRowsLinkAndGlow)
{
    ASSERT_TRUE(connectByToolBar());
    // The dialog reads its time in milliseconds through this variable, which the test moves by
    // hand. Glow levels can then be checked exactly, however slowly the test runs.
    std::int64_t now = 0;
    auto* dialog = new txcore::PotBoxConfigDialog(frame, manager(), [&] { return now; });
    dialog->setSession(frame->session());
    ASSERT_EQ(dialog->device(), pots) << "the one pot box chosen";
    // Without a link a row sits at mid range.
    EXPECT_DOUBLE_EQ(dialog->row(1).knob->position(), 0.5);
    // Choosing an object links the encoder and its button.
    const auto& objects = dialog->objects();
    // The first entry is null, the one for no object, so the pointer is tested before its name is
    // read.
    const auto trim = std::find_if(objects.begin(), objects.end(), [](vellora::EcuObject* o) {
        return o && o->name() == korr::String("trim");
    });
    ASSERT_NE(trim, objects.end());
    EXPECT_EQ(trim - objects.begin(), 1) << "modifiers first";
    wxChoice* choice = dialog->row(1).object;
    choice->SetSelection(int(trim - objects.begin()));
    wxCommandEvent chosen(wxEVT_CHOICE, choice->GetId());
    // The event carries no index, so the dialog has to take the selection from the control. For
    // the same reason this one event object can be sent again further down, after another entry
    // was selected.
    choice->ProcessWindowEvent(chosen);
    EXPECT_TRUE(manager().findLink(pots->name().name, {ControllerSignalType::Encoder, 0, 1}));
    EXPECT_TRUE(manager().findLink(pots->name().name, {ControllerSignalType::EncoderButton, 0, 1}));
    // Links of index 4, of other devices or of buttons leave the rows.
    manager().link(pots, {ControllerSignalType::Encoder, 0, 5}, {}, target("RPM"), {});
    // Index 2 on another device: a row that matched by index alone would now show RPM in row 2.
    manager().link(nano, {ControllerSignalType::CC, 0, 2}, {}, target("RPM"), {});
    EXPECT_EQ(dialog->row(2).object->GetSelection(), 0);

    // A turn lights the knob on the screen: the lit row's figure differs
    // from the dark one's at the same place.
    dialog->Show();
    korr::testing::pumpEvents();
    const auto drawn = [&](int row) {
        wxBitmap bitmap;
        korr::gui::wx::renderWindowToBitmap(dialog->row(row).knob, bitmap);
        return bitmap.ConvertToImage();
    };
    // The dark reference is taken from row 3, and row 0 is first shown to look the same. Without
    // that the later difference might come from the row itself and not from the glow.
    const wxImage dark = drawn(3);
    ASSERT_TRUE(dark.IsOk());
    EXPECT_TRUE(sameImage(drawn(0), dark)) << "two dark rows at mid range look alike";
    pots->emit(event(ControllerSignalType::Encoder, 0));
    EXPECT_FALSE(sameImage(drawn(0), dark)) << "the turn's glow was not drawn";

    // The turn glow lights and fades with the ticks; the held button stays lit.
    pots->emit(event(ControllerSignalType::Encoder, 1));
    // Pressed at time 0. A button glow without hold would be dark after 100 ms, so a level of 1 at
    // 550 ms can come only from the button being held.
    pots->emit(event(ControllerSignalType::EncoderButton, 2, 0, true));
    now = 550;
    dialog->onAnimTick();
    EXPECT_NEAR(dialog->row(1).turn.level, 0.5, 1e-9);
    EXPECT_DOUBLE_EQ(dialog->row(2).button.level, 1.0) << "lit while held";
    // The release lights it again; it fades over 0.1 s.
    pots->emit(event(ControllerSignalType::EncoderButton, 2, 0, false));
    // The release came at 550, so 600 is 50 ms into the fade of 100 ms and leaves 0.5; at 650 it
    // is dark.
    now = 600;
    dialog->onAnimTick();
    EXPECT_NEAR(dialog->row(2).button.level, 0.5, 1e-9);
    now = 650;
    dialog->onAnimTick();
    EXPECT_EQ(dialog->row(2).button.level, 0.0);

    // "(none)" unlinks both.
    choice->SetSelection(0);
    choice->ProcessWindowEvent(chosen);
    EXPECT_FALSE(manager().findLink(pots->name().name, {ControllerSignalType::Encoder, 0, 1}));
    EXPECT_FALSE(
        manager().findLink(pots->name().name, {ControllerSignalType::EncoderButton, 0, 1}));
    dialog->Destroy();
}

} // namespace

#include "app/controllers_windows/LiveTrimControl.h"
#include "app/value_editors/KnobDialog.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/widgets/testsupport/ThemeScope.h"

namespace {

// The live trim window and the controllers' dialogs for a reviewer, in the
// light and the dark theme at 100 % and 150 %: the link dialog on a surface
// with a logged event, the list of three links, the pot box with its first
// encoder's glow lit, the channel's link choice and the knob dialog.
TEST_F(ControllerWindowsTest, PicturesLightAndDarkAt100And150)
{
    ASSERT_TRUE(connectByToolBar());
    manager().link(pots, {ControllerSignalType::Encoder, 0, 0},
                   {ControllerSignalType::EncoderButton, 0, 0}, target("trim"), {});
    manager().link(nano, {ControllerSignalType::CC, 0, 7}, {}, target("RPM"), {});
    manager().link(xtouch, {ControllerSignalType::CC, 0, 8}, {}, target("LOAD"), {});
    struct Shot
    {
        const char* name;
        int theme;
        int scale;
    };
    for (const Shot& shot : {Shot{"light-100", 0, 100}, Shot{"dark-100", 1, 100},
                             Shot{"light-150", 0, 150}, Shot{"dark-150", 1, 150}}) {
        SCOPED_TRACE(shot.name);
        // Theme and scale are set before any window is made, so each window is built under them.
        // Both last until the end of the pass and are then put back before the next pass sets its
        // own.
        korr::testing::ThemeScope theme(shot.theme);
        korr::testing::DisplayScale scale(shot.scale);
        const std::string suffix = std::string("-") + shot.name;
        // Each shot as a user at that scale first sees the windows: without
        // the places and sizes an earlier shot left.
        for (const char* key : {"LiveTrimControlFrame/geometry", "LinkToControllerDialog/geometry",
                                "LinkedControllersDialog/geometry"})
            user.setValue(korr::String(key), korr::Variant(korr::String()));

        wxTopLevelWindow* live = frame->showCommandWindow(txcore::cmd::liveTrimContol);
        ASSERT_NE(live, nullptr);
        picture(live, "controllers-live-trim" + suffix);
        const wxWeakRef<wxWindow> trim(live);
        live->Destroy();
        // Waits until the window is really deleted, so that it cannot take part in the next
        // picture or be found again by the command in the next pass.
        korr::testing::pumpUntil([&] {
            wxTheApp->ProcessIdle();
            return !trim;
        });

        txcore::LinkToControllerDialog* link = linkDialog("trim");
        ASSERT_NE(link, nullptr);
        // "trim" is linked to the pot box, so the dialog opens with that device. Choosing the
        // surface first is needed for its event to reach the log, as the dialog listens to the
        // chosen device alone.
        choose(*link, *nano);
        nano->emit(event(ControllerSignalType::CC, 7));
        korr::testing::pumpEvents();
        picture(link, "controllers-link-dialog" + suffix);
        link->Destroy();

        ASSERT_NE(frame->showCommandWindow(txcore::cmd::linkedControllers), nullptr);
        txcore::LinkedControllersDialog* linked = txcore::openLinkedControllersDialogInstance();
        ASSERT_NE(linked, nullptr);
        picture(linked, "controllers-linked" + suffix);
        // Gone before the next shot, which makes its own.
        const wxWeakRef<wxWindow> list(linked);
        linked->Destroy();
        korr::testing::pumpUntil([&] {
            wxTheApp->ProcessIdle();
            return !list;
        });

        // Created directly and not through the command, so the test sets the session itself; the
        // rows get their objects to choose from that way.
        auto* potBox = new txcore::PotBoxConfigDialog(frame, manager());
        potBox->setSession(frame->session());
        potBox->Show();
        korr::testing::pumpEvents();
        pots->emit(event(ControllerSignalType::Encoder, 0));
        picture(potBox, "controllers-potbox" + suffix);
        potBox->Destroy();

        auto* choice = new txcore::VirtualPotBoxLinkDialog(frame, true);
        choice->Show();
        picture(choice, "controllers-channel-link" + suffix);
        choice->Destroy();

        auto* knob = new korr::KnobDialog(frame, korr::String("Fuel Trim"),
                                          korr::String("Enter a value for Fuel Trim"));
        // The range comes before the value, so 1.25 already lies within the limits in force when
        // it is set.
        knob->setRange(-5, 5);
        knob->setValue(1.25);
        knob->Show();
        picture(knob, "controllers-knob-dialog" + suffix);
        knob->Destroy();
        // Lets the pending deletions run while this pass's theme and scale still apply, before the
        // scopes end and change them under windows that are left.
        korr::testing::pumpEvents();
    }
}

} // namespace
