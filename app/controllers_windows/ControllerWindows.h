#pragma once
// The external controllers' windows in the running program: EC&U > Live
// Trim Control (made anew on every call), Configure > PotBox... and Linked
// Controllers... (one each, raised again), the knob editors' "&Link to controller..." and the
// link dialog the controller manager opens; with them the device kinds of
// the manager over the system's MIDI ports and its watch of device changes.
// Entered by start-up for the life of the answer, over the given MIDI ports
// (none: the system's). Main thread only.
#include <memory>

class wxWindow;

namespace korr::platform::midi {
class Ports;
} // namespace korr::platform::midi

namespace txcore {

class ControllerManager;
class LinkToControllerDialog;
struct ControllerTarget;

[[nodiscard]] std::shared_ptr<void> registerControllerWindows();
[[nodiscard]] std::shared_ptr<void>
registerControllerWindows(std::unique_ptr<korr::platform::midi::Ports> midiPorts);

// The manager's link dialog: the open one goes, a new one opens preset
// from the target's first linked device (its controls and scale), zero
// centre on for an object whose range spans zero.
LinkToControllerDialog* openLinkToControllerDialog(ControllerManager& manager,
                                                   const ControllerTarget& target,
                                                   wxWindow* parent);
// The open link dialog, or null.
LinkToControllerDialog* openLinkToControllerDialogInstance();

} // namespace txcore
