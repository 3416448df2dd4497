// A MIDI surface on the demo, inside the program: the application object as
// txv4 runs it, started over MIDI ports of the walk's own that list one
// surface "WALK MIDI" (an input and an output), its main frame connected to
// the built-in simulator through the tool bar's Connect (the first connect's
// safety warning accepted). Then:
//   1. The context menu of the knob editor of "Idle Target" (in a window of
//      the frame's) offers "&Link to controller...", which opens the link
//      dialog on the surface; with Auto Detect, the surface's CC 7 fills
//      the value control, and OK links it.
//      The link is saved as "controllers/DEMO16/1.00.xml" in the user's
//      folder, and Configure > Linked Controllers... lists it.
//   2. A CC 7 change from the surface writes "Idle Target" in the
//      simulator's memory, and the surface gets the value back as feedback
//      on its output.
#include "app/controllers/ControllerManager.h"
#include "app/controllers/testsupport/FakeMidiPorts.h"
#include "app/controllers_windows/ControllerWindows.h"
#include "app/controllers_windows/LinkToControllerDialog.h"
#include "app/controllers_windows/LinkedControllersDialog.h"
#include "app/controllers_windows/PotBoxConfigDialog.h"
#include "app/frame/AppActions.h"
#include "app/frame/AppMainFrame.h"
#include "app/frame/StatusBar.h"
#include "app/session/Session.h"
#include "app/simulator/EcuSimulation.h"
#include "app/startup/App.h"
#include "app/startup/tests/walk/InProcessDemo.h"
#include "app/status_panes/CommsStatePane.h"
#include "app/value_editors/ComTypeEditor.h"
#include "app/value_editors/ControllerLinkMenu.h"
#include "core/ports/HidDeviceHandle.h"
#include "core/ports/ZSBDevice.h"
#include "core/ports/ZSBRotaryEncoder.h"
#include "core/ports/testsupport/LockedHidBackend.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/transactions/Ecu.h"
#include "gui/widgets/AbstractKnobEdit.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/Knob.h"
#include "gui/widgets/Menu.h"
#include "gui/widgets/WindowSnapshot.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace controllerswalk {

using korr::String;
using txcore::ControllerSignalID;
using txcore::ControllerSignalType;

// A control change on MIDI channel 1 (status, controller, value).
std::uint32_t controlChange(std::uint8_t controller, std::uint8_t value)
{
    return 0xB0u | std::uint32_t(controller) << 8 | std::uint32_t(value) << 16;
}

class ControllersDemoWalkTest : public demowalk::InProcessDemoTest
{
protected:
    void SetUp() override
    {
        const std::string prepared = home.prepare();
        ASSERT_TRUE(prepared.empty()) << prepared;
        startDemo([this](wxDialog& dialog) {
            prompts.push_back(dialog.GetTitle().ToStdString());
            return int(wxID_OK);
        });
    }
    void TearDown() override { stopDemo(); }
    void amendHooks(txcore::StartupHooks& hooks) override
    {
        hooks.makeMidiPorts = [this]() -> std::unique_ptr<korr::platform::midi::Ports> {
            auto ports = std::make_unique<txcore::test::FakeMidiPorts>();
            surfaceInput = ports->addDevice("WALK MIDI");
            midi = ports.get();
            return ports;
        };
    }
    // Runs the main loop's timers (the MIDI poll) as well as its events.
    bool settle(const std::function<bool()>& done,
                std::chrono::milliseconds bound = std::chrono::seconds(30))
    {
        return korr::testing::pumpUntil(
            [&] {
                wxTheApp->Yield(true);
                wxTheApp->ProcessIdle();
                return done();
            },
            bound);
    }
    void picture(wxWindow* window, const std::string& name, bool settled = true)
    {
        if (settled)
            settle([] { return false; }, std::chrono::milliseconds(300));
        wxBitmap bitmap;
        korr::gui::wx::renderWindowToBitmap(window, bitmap);
        EXPECT_TRUE(bitmap.IsOk() &&
                    bitmap.SaveFile(korr::testing::screenshotPath(name + ".png").string(),
                                    wxBITMAP_TYPE_PNG))
            << name;
    }
    static void click(wxWindow* button)
    {
        wxCommandEvent event(wxEVT_BUTTON, button->GetId());
        event.SetEventObject(button);
        button->ProcessWindowEvent(event);
    }
    static void check(wxCheckBox* box, bool on)
    {
        box->SetValue(on);
        wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
        event.SetEventObject(box);
        event.SetInt(on ? 1 : 0);
        box->ProcessWindowEvent(event);
    }
    static int unitWord(std::uint32_t address)
    {
        std::uint8_t bytes[2] = {};
        EcuSimulation::instance(EcuSimulation::Mode::Serial)->readMemory(address, 0, bytes, 2);
        return bytes[0] | (bytes[1] << 8);
    }

    txcore::test::FakeMidiPorts* midi = nullptr;
    int surfaceInput = -1;
};

TEST_F(ControllersDemoWalkTest, ACcOfTheSurfaceLinksIdleTargetWritesItAndGetsFeedback)
{
    ASSERT_NE(midi, nullptr) << "the program made its own MIDI ports";
    clickTool("actions/connect");
    ASSERT_TRUE(settle(
        [&] {
            return frame->session() && frame->session()->isConnected() && frame->session()->vdf() &&
                   frame->statusBar()->commsPane()->paneState() == 2 && frame->ecu() &&
                   frame->ecu()->synchronised();
        },
        std::chrono::seconds(90)))
        << "prompts: " << prompts.size() << (errors.empty() ? "" : " " + errors.front());
    auto* idle =
        dynamic_cast<vellora::EcuObject*>(frame->ecu()->vdf()->findItem(String("Idle Target")));
    ASSERT_NE(idle, nullptr);
    ASSERT_NE(idle->asComType(), nullptr);
    const std::uint32_t address = idle->baseAddress();
    const int before = unitWord(address);

    // ---- 1. "&Link to controller..." on the knob of "Idle Target" ----
    auto* window = new wxFrame(frame, wxID_ANY, "Idle Target", wxPoint(60, 60), wxSize(220, 60));
    auto* editor = dynamic_cast<korr::gui::wx::AbstractKnobEdit*>(korr::CreateComTypeEditor(
        idle->asComType(), window, {}, nullptr, 0, String(), wxBORDER_THEME));
    ASSERT_NE(editor, nullptr) << "a numeric option gets the knob editor";
    window->Show();
    settle([] { return false; }, std::chrono::milliseconds(200));
    {
        // The knob's context menu, chosen from as it shows.
        bool shown = false;
        const korr::ControllerLinkMenuShowerHook::Scope shower(
            [&](wxWindow&, korr::gui::wx::MenuPopup& menu) {
                shown = true;
                wxMenuItem* item = menu.FindItem(korr::kLinkToControllerId);
                ASSERT_NE(item, nullptr);
                EXPECT_EQ(item->GetItemLabel().utf8_string(), "&Link to controller...");
                ASSERT_TRUE(item->IsEnabled()) << "the controllers fill the knob menus' opener";
                wxCommandEvent choose(wxEVT_MENU, korr::kLinkToControllerId);
                choose.SetEventObject(&menu);
                menu.ProcessEvent(choose);
            });
        wxContextMenuEvent menuEvent(wxEVT_CONTEXT_MENU, editor->knob()->GetId());
        menuEvent.SetEventObject(editor->knob());
        editor->knob()->GetEventHandler()->ProcessEvent(menuEvent);
        ASSERT_TRUE(shown) << "the knob showed no menu";
    }
    txcore::LinkToControllerDialog* dialog = nullptr;
    ASSERT_TRUE(settle([&] {
        dialog = txcore::openLinkToControllerDialogInstance();
        return dialog && dialog->IsShown() && dialog->device();
    })) << "no link dialog on a device";
    EXPECT_EQ(dialog->target().name, String("Idle Target"));
    ASSERT_EQ(dialog->deviceChoice()->GetCount(), 1u);
    EXPECT_EQ(dialog->deviceChoice()->GetString(0).utf8_string(), "WALK MIDI");
    check(dialog->autoDetectBox(), true);
    check(dialog->buttonBox(), false);
    midi->queue(surfaceInput, controlChange(7, 40));
    ASSERT_TRUE(settle([&] {
        return dialog->valueSignal() == ControllerSignalID{ControllerSignalType::CC, 0, 7};
    })) << "Auto Detect did not take the surface's CC 7\n"
        << dialog->messages()->GetValue().utf8_string();
    EXPECT_NE(dialog->messages()->GetValue().utf8_string().find("CC 7 channel 0"),
              std::string::npos);
    picture(dialog, "controllers-demo-1-link-cc7");
    auto* ok = dynamic_cast<wxButton*>(dialog->FindWindow(wxID_OK));
    ASSERT_NE(ok, nullptr);
    click(ok);
    ASSERT_TRUE(settle([&] { return !txcore::openLinkToControllerDialogInstance(); }));
    txcore::ControllerManager& manager = txcore::ControllerManager::instance();
    ASSERT_EQ(manager.linkedTargets().size(), 1u);
    EXPECT_EQ(manager.linkedTargets()[0].name, String("Idle Target"));
    // The links of the demo's definition and version, in the user's folder.
    const std::filesystem::path file(manager.configurationPath().toStdWString());
    EXPECT_EQ(file.filename(), "1.00.xml");
    EXPECT_EQ(file.parent_path().filename(), "DEMO16");
    EXPECT_EQ(file.parent_path().parent_path().filename(), "controllers");
    {
        std::ifstream in(file);
        const std::string saved{std::istreambuf_iterator<char>(in), {}};
        const auto link = saved.find("<link type=\"CC\" index=\"7\" channel=\"0\">");
        ASSERT_NE(link, std::string::npos) << saved;
        EXPECT_NE(saved.find("<object name=\"Idle Target\"", link), std::string::npos) << saved;
    }
    // Configure > Linked Controllers... lists it.
    {
        wxMenuBar* bar = frame->GetMenuBar();
        ASSERT_NE(bar, nullptr);
        const int at = bar->FindMenu("&Configure");
        ASSERT_NE(at, wxNOT_FOUND);
        wxMenu* configure = bar->GetMenu(std::size_t(at));
        korr::gui::wx::Action* action = frame->actions()->find("actions/linkedControllers");
        ASSERT_NE(action, nullptr);
        wxMenuItem* item = configure->FindItem(action->id());
        ASSERT_NE(item, nullptr) << "Linked Controllers... is not under Configure";
        ASSERT_TRUE(settle([&] { return item->IsEnabled(); })) << "Linked Controllers... stays off";
        configure->SendEvent(action->id());
    }
    txcore::LinkedControllersDialog* linked = nullptr;
    ASSERT_TRUE(settle([&] {
        linked = txcore::openLinkedControllersDialogInstance();
        return linked && linked->IsShown();
    })) << "Configure > Linked Controllers... showed no list";
    ASSERT_EQ(linked->grid()->GetItemCount(), 1);
    EXPECT_EQ(linked->grid()->GetItemText(0, 0).utf8_string(), "Idle Target");
    picture(linked, "controllers-demo-2-linked");
    linked->Close();

    // ---- 2. A CC change writes "Idle Target"; the surface gets feedback ----
    const int surfaceOutput = surfaceInput + 1;
    const std::size_t sentBefore = midi->port(surfaceOutput).shortMessages.size();
    midi->queue(surfaceInput, controlChange(7, 100));
    // The unit's word may be seen between the writes of its two bytes: the
    // value it comes to.
    ASSERT_TRUE(settle([&] { return unitWord(address) != before; }))
        << "CC 7 left \"Idle Target\" at " << before << " in the unit";
    EXPECT_TRUE(settle([&] { return unitWord(address) == 100; }))
        << "CC 100 without zero centre, multiplier 1: the unit holds " << unitWord(address);
    ASSERT_TRUE(settle([&] {
        const auto& sent = midi->port(surfaceOutput).shortMessages;
        for (std::size_t i = sentBefore; i < sent.size(); ++i)
            if ((sent[i] & 0xFFFFu) == 0x07B0u)
                return true;
        return false;
    })) << "the surface got no CC 7 back";
    window->Destroy();
    settle([] { return false; }, std::chrono::milliseconds(100));

    // ---- 3. The pot box's glows ----
    korr::platform::hid::fake::FakeBackend hid;
    // A box's reports: 16 bytes in, 48 out, no report ids.
    korr::platform::hid::fake::FakeDevice& box =
        hid.add("/dev/hidraw-walk", korr::kOwnUsbVendorId, korr::kPotBoxProductId,
                korr::platform::hid::fake::plainDescriptor(16, 48));
    box.serial = L"00042";
    korr::testing::LockedHidBackend locked(hid);
    {
        wxMenuBar* bar = frame->GetMenuBar();
        ASSERT_NE(bar, nullptr);
        wxMenu* configure = bar->GetMenu(std::size_t(bar->FindMenu("&Configure")));
        korr::gui::wx::Action* action = frame->actions()->find("actions/potBox");
        ASSERT_NE(action, nullptr);
        wxMenuItem* item = configure->FindItem(action->id());
        ASSERT_NE(item, nullptr) << "PotBox... is not under Configure";
        ASSERT_TRUE(settle([&] { return item->IsEnabled(); })) << "PotBox... stays off";
        configure->SendEvent(action->id());
    }
    txcore::PotBoxConfigDialog* potBox = nullptr;
    ASSERT_TRUE(settle([&] {
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* shown = dynamic_cast<txcore::PotBoxConfigDialog*>(top))
                potBox = shown;
        return potBox && potBox->IsShown() && potBox->device();
    })) << "Configure > PotBox... showed no dialog on the box";
    EXPECT_EQ(potBox->deviceChoice()->GetStringSelection().utf8_string(), "KORR Pot Box #00042");
    // Encoder 0 three steps up, encoder 2's button down.
    locked.with([&] { box.input.push_back({0x02, 4, 0x43, 0x00, 0x80, 0x00}); });
    ASSERT_TRUE(settle([&] { return potBox->row(0).turn.level > 0 && potBox->row(2).held; }))
        << "the box's report lit no row";
    EXPECT_EQ(potBox->row(0).turn.level, 1.0);
    EXPECT_EQ(potBox->row(2).button.level, 1.0);
    for (const int still : {1, 3})
        EXPECT_EQ(potBox->row(still).turn.level + potBox->row(still).button.level, 0.0) << still;
    EXPECT_EQ(potBox->row(2).turn.level, 0.0) << "a press is no turn";
    // Pictured at once: the glows fade from 0.3 s on.
    picture(potBox, "controllers-demo-3-potbox-glows", false);
    // Both at rest: the button is let go, and both glows fade out.
    locked.with([&] { box.input.push_back({0x02, 4, 0x00, 0x00, 0x00, 0x00}); });
    ASSERT_TRUE(settle([&] { return !potBox->row(2).held; })) << "the release did not arrive";
    ASSERT_TRUE(settle([&] {
        return potBox->row(0).turn.level == 0.0 && potBox->row(2).button.level == 0.0;
    })) << "the glows stayed lit";
    potBox->Close();
    settle([] { return false; }, std::chrono::milliseconds(100));
    // The box's reader ends before its device layer does.
    korr::ZSBRotaryEncoder::shutdownAll();
}

} // namespace controllerswalk
