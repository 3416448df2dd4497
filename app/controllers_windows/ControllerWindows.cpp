/*
 * Joins the controller manager to the windows, the MIDI ports and the watch for device changes,
 * and undoes it all when the handle from registerControllerWindows is released. A request to link
 * an object starts in the value editors' menu hook, goes to the manager's showLinkDialog and comes
 * back through the opener installed here to openLinkToControllerDialog. That function replaces any
 * open link dialog and presets the new one from an existing link. The other windows are made by
 * callbacks registered with the main frame under their command ids.
 */
#include "app/controllers_windows/ControllerWindows.h"

#include "app/controllers/ControllerDevices.h"
#include "app/controllers/ControllerManager.h"
#include "app/controllers/MidiController.h"
#include "app/controllers_windows/LinkToControllerDialog.h"
#include "app/controllers_windows/LinkedControllersDialog.h"
#include "app/controllers_windows/LiveTrimControl.h"
#include "app/controllers_windows/PotBoxConfigDialog.h"
#include "app/frame/AppMainFrame.h"
#include "app/session/Session.h"
#include "app/value_editors/ControllerLinkMenu.h"
#include "app/views/CommandIds.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/transactions/Ecu.h"
#include "platform/midi/MidiPorts.h"

#include <wx/app.h>

#include <optional>

namespace txcore {

namespace {

// One pointer for the whole program. It is guarded, not owning, so it reads as null once the
// dialog has been destroyed.
korr::GuardedPtr<LinkToControllerDialog>& openLinkDialog()
{
    static korr::GuardedPtr<LinkToControllerDialog> dialog;
    return dialog;
}

// Members are destroyed from last to first: the menu hook goes, then the watch, and this share of
// the MIDI system last.
struct Registration
{
    std::shared_ptr<MidiSystem> midi;
    std::unique_ptr<ControllerDeviceWatch> watch;
    std::optional<korr::ControllerLinkDialogHook::Scope> linkMenu;
};

} // namespace

LinkToControllerDialog* openLinkToControllerDialog(ControllerManager& manager,
                                                   const ControllerTarget& target, wxWindow* parent)
{
    // Done before the frame is looked up, so the old dialog goes even if no new one can be made.
    // wx may put off the actual deletion of a top-level window, which is why the pointer is simply
    // overwritten below.
    if (LinkToControllerDialog* old = openLinkDialog().get())
        old->Destroy();
    AppMainFrame* frame = AppMainFrame::instance();
    if (!frame)
        return nullptr;
    if (!parent)
        parent = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    auto* dialog = new LinkToControllerDialog(parent, manager, frame->userSettings());
    openLinkDialog() = dialog;
    // A copy is resolved, because the links further down are compared with the target as it was
    // given.
    ControllerTarget resolved = target;
    Session* session = manager.session();
    resolved.resolve(session ? session->vdf() : nullptr);
    // If the object can't be found in the session, the dialog still gets the given target and can
    // show its name.
    dialog->setTarget(resolved.isValid() ? resolved : target);
    bool zeroCentre = false;
    if (vellora::EcuObject* object = resolved.resolvedObject()) {
        vellora::Var minimum, maximum;
        object->viewRange(minimum, maximum, session ? session->ecu() : nullptr);
        // Zero must lie strictly inside the range: -10 to 10 turns it on, 0 to 100 does not. An
        // undefined bound or a missing object leaves it off.
        zeroCentre = minimum.isDefined() && maximum.isDefined() && minimum.toDouble() < 0.0 &&
                     maximum.toDouble() > 0.0;
    }
    dialog->setZeroCentre(zeroCentre);
    // The starting value; like the zero centre above, it gives way to the scale of an existing
    // value link below.
    dialog->setMultiplier(1.0);
    // Stops after the first device with a link to the target, but goes through all links of that
    // device, since the value and the button may be separate links.
    for (const ControllerDeviceName& name : manager.deviceNames()) {
        bool found = false;
        for (const auto& link : manager.links(name)) {
            if (!(link->target == target))
                continue;
            if (!found) {
                found = true;
                // Selecting also stores this device as the last used one. The restoreLastDevice
                // posted by the dialog's constructor runs later and so looks for this same device
                // instead of an earlier one.
                dialog->selectDevice(manager.openDevice(name));
            }
            if (isButtonSignal(link->id.type)) {
                dialog->setButtonSignal(link->id);
            } else {
                dialog->setValueSignal(link->id);
                // The scale is taken from value links; a button link leaves zero centre and
                // multiplier alone.
                dialog->setZeroCentre(link->scale.zeroCenter);
                dialog->setMultiplier(link->scale.multiplier);
            }
        }
        if (found)
            break;
    }
    dialog->Show();
    dialog->Raise();
    return dialog;
}

LinkToControllerDialog* openLinkToControllerDialogInstance()
{
    return openLinkDialog().get();
}

std::shared_ptr<void> registerControllerWindows()
{
    return registerControllerWindows(nullptr);
}

std::shared_ptr<void>
registerControllerWindows(std::unique_ptr<korr::platform::midi::Ports> midiPorts)
{
    auto registration = std::make_shared<Registration>();
    ControllerManager& manager = ControllerManager::instance();
    if (!midiPorts)
        midiPorts = korr::platform::midi::makePortMidiPorts();
    registration->midi = std::make_shared<MidiSystem>(std::move(midiPorts));
    // The device kinds go in before the watch is created, so that device changes meet a manager
    // that already knows them.
    installControllerDeviceKinds(manager, registration->midi);
    registration->watch = std::make_unique<ControllerDeviceWatch>(manager);
    manager.setLinkDialogOpener(
        [](ControllerManager& owner, const ControllerTarget& target, wxWindow* parent) {
            openLinkToControllerDialog(owner, target, parent);
        });
    registration->linkMenu.emplace([](wxWindow* parent, vellora::MetaObject& object) {
        ControllerTarget target;
        target.assign(object.asEcuObject());
        // A target that got no name from the object opens nothing.
        if (!target.name.empty())
            ControllerManager::instance().showLinkDialog(target, parent);
    });

    AppMainFrame::registerWindow(cmd::liveTrimContol, AppMainFrame::SecondCall::Recreate,
                                 [](AppMainFrame& frame) -> wxTopLevelWindow* {
                                     auto* window = new LiveTrimControlFrame(&frame);
                                     window->follow(frame.sessionChanged);
                                     // The line above covers later session changes; the session
                                     // that is already open has to be handed over once by hand.
                                     window->onSessionChanged(frame.session());
                                     window->Show();
                                     window->Raise();
                                     return window;
                                 });
    AppMainFrame::registerWindow(cmd::linkedControllers, AppMainFrame::SecondCall::Single,
                                 [](AppMainFrame& frame) -> wxTopLevelWindow* {
                                     ControllerManager& owner = ControllerManager::instance();
                                     LinkedControllersDialog* dialog = openLinkedControllersDialog(
                                         &frame, owner, ControllerTarget());
                                     dialog->setSession(frame.session());
                                     return dialog;
                                 });
    AppMainFrame::registerWindow(cmd::potBox, AppMainFrame::SecondCall::Single,
                                 [](AppMainFrame& frame) -> wxTopLevelWindow* {
                                     auto* dialog = new PotBoxConfigDialog(
                                         &frame, ControllerManager::instance());
                                     dialog->setSession(frame.session());
                                     dialog->Show();
                                     return dialog;
                                 });
    // The deleter holds the registration, so it lives as long as the returned handle or a copy of
    // it. The pointer itself is just a token; releasing the last copy runs the steps below. The
    // lambda is mutable because it resets its own capture at the end.
    return std::shared_ptr<void>(registration.get(), [registration](void*) mutable {
        AppMainFrame::registerWindow(cmd::potBox, AppMainFrame::SecondCall::Single, nullptr);
        AppMainFrame::registerWindow(cmd::liveTrimContol, AppMainFrame::SecondCall::Recreate,
                                     nullptr);
        AppMainFrame::registerWindow(cmd::linkedControllers, AppMainFrame::SecondCall::Single,
                                     nullptr);
        ControllerManager& owner = ControllerManager::instance();
        // The callbacks are taken out before the devices close, so nothing that the closing sets
        // off can reach them.
        owner.setLinkDialogOpener(nullptr);
        owner.setMidiRestarter(nullptr);
        // Devices are closed while their kinds are still registered and the MIDI system is still
        // held.
        owner.closeAllDevices();
        for (ControllerDeviceType type :
             {ControllerDeviceType::KorrPotBox, ControllerDeviceType::Midi,
              ControllerDeviceType::ShuttleXpress})
            owner.setDeviceKind(type, {});
        // Last, as the steps above may still need the MIDI system and the watch.
        registration.reset();
    });
}

} // namespace txcore
