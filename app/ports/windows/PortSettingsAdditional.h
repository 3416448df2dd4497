#pragma once
// txcore::PortSettingsAdditional: the small modal dialog of process-wide comms
// options reached from the port settings ("Addtional Port Settings", the
// title spelled so): hot-plugging, the RTS pulse on COM ports, the read
// timeout multiplier, opening a matching calibration when connected, comms
// throttling and the three hide filters of the CAN adapters. It edits the
// settings it is given (the port settings' working copy); OK stores every
// control and sets the hot-plug switch of the comms engine it was given
// (ICommsSwitches) at once, Cancel
// stores nothing. Unticking the RTS pulse warns, with a sentence about
// reconnecting when the ECU it was given is connected. The multiplier field
// is as wide as its longest value text in its font at the display's scale.
// Main thread only.
#include "app/ports/PortSettings.h"
#include "app/ports/windows/PortPanelHooks.h"
#include "core/foundation/base/GuardedObject.h"
#include "gui/widgets/Dialog.h"

class wxCheckBox;

namespace korr::gui::wx {
class DoubleEdit;
}

namespace txcore {

class PortSettingsAdditional : public korr::gui::wx::Dialog
{
public:
    // OK sets the hot-plug switch of `switches` (null: none) as well.
    PortSettingsAdditional(wxWindow* parent, PortSettings settings,
                           IEcuConnectionState* ecu = nullptr, ICommsSwitches* switches = nullptr);

    // Stores the controls, then ends the dialog with the affirmative result.
    void accept() override;
    // The warning shown when the RTS pulse is switched off.
    korr::String rtsWarning() const;

    wxCheckBox* hotplugBox() const { return hotplug_; }
    wxCheckBox* pulseRtsBox() const { return pulseRts_; }
    wxCheckBox* multiplierBox() const { return multiplierEnable_; }
    korr::gui::wx::DoubleEdit* multiplierEdit() const { return multiplier_; }
    wxCheckBox* findMatchingCalBox() const { return findMatchingCal_; }
    // Never created by this dialog; kept for the settings they stand for.
    wxCheckBox* highBaudBox() const { return highBaud_; }
    wxCheckBox* highBaudOnComBox() const { return highBaudOnCom_; }
    wxCheckBox* throttlingBox() const { return throttling_; }
    wxCheckBox* hidePcanIsaBox() const { return hidePcanIsa_; }
    wxCheckBox* hideKvaserVirtualBox() const { return hideKvaserVirtual_; }
    wxCheckBox* hideVectorVirtualBox() const { return hideVectorVirtual_; }

private:
    void load();
    void onPulseRts();

    PortSettings settings_;
    wxCheckBox* hotplug_;
    wxCheckBox* pulseRts_;
    wxCheckBox* multiplierEnable_;
    korr::gui::wx::DoubleEdit* multiplier_;
    wxCheckBox* findMatchingCal_;
    wxCheckBox* highBaud_ = nullptr;
    wxCheckBox* highBaudOnCom_ = nullptr;
    wxCheckBox* throttling_;
    wxCheckBox* hidePcanIsa_;
    wxCheckBox* hideKvaserVirtual_;
    wxCheckBox* hideVectorVirtual_;
    korr::GuardedPtr<IEcuConnectionState> ecu_;
    ICommsSwitches* switches_;
};

} // namespace txcore
