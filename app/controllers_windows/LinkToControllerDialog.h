#pragma once
// "Link to Controller": links one calibration object to a controller's
// value control (an encoder, a MIDI controller or the jog wheel: it changes
// the object) and button control (it programs a modifier). The user picks
// the device, both controls and the scale, or lets Auto Detect fill the
// controls from what the device sends; every control change is logged as
// "<type> <index> channel <channel>". An encoder button pressed under Auto
// Detect on a device whose encoders have buttons fills both controls and
// accepts at once.
//
// OK stores Auto Detect in the user settings, replaces the target's links
// by the chosen ones and saves the link file; without a device nothing is
// linked. The last device chosen is kept in the settings
// "LinkToControllerDialog/lastDevice" and ".../lastDeviceType" and chosen
// again next time. Modeless; the controller manager keeps at most one.
// Main thread only.
#include "app/controllers/ControllerModel.h"
#include "gui/widgets/Dialog.h"

#include <memory>
#include <vector>

class wxCheckBox;
class wxChoice;
class wxSpinCtrl;
class wxSpinCtrlDouble;
class wxStaticText;
class wxTextCtrl;

namespace korr {
class UserSettings;
}

namespace txcore {

class ControllerManager;

class LinkToControllerDialog : public korr::gui::wx::Dialog, public ControllerDeviceListener
{
public:
    LinkToControllerDialog(wxWindow* parent, ControllerManager& manager,
                           korr::UserSettings& settings);
    ~LinkToControllerDialog() override;

    void setTarget(const ControllerTarget& target);
    const ControllerTarget& target() const { return target_; }
    void setZeroCentre(bool on);
    void setMultiplier(double multiplier);
    void selectDevice(const std::shared_ptr<ControllerDevice>& device);
    void setValueSignal(const ControllerSignalID& id);
    void setButtonSignal(const ControllerSignalID& id);
    // The signals the fields give (type Unknown when unchecked).
    ControllerSignalID valueSignal() const;
    ControllerSignalID buttonSignal() const;
    // Lists the devices anew and keeps the selected one when it is there.
    void fillDevices();
    // Selects the last device of the settings (or the first).
    void restoreLastDevice();
    const std::shared_ptr<ControllerDevice>& device() const { return device_; }

    void onDeviceOpened(ControllerDevice&) override {}
    void onControllerEvent(ControllerDevice& device, const ControllerEvent& event) override;
    void accept() override;

    wxChoice* deviceChoice() const { return deviceChoice_; }
    wxCheckBox* autoDetectBox() const { return autoDetect_; }
    wxCheckBox* valueBox() const { return valueCheck_; }
    wxCheckBox* buttonBox() const { return buttonCheck_; }
    wxTextCtrl* messages() const { return messages_; }
    wxStaticText* deviceLabel() const { return deviceLabel_; }

private:
    void onDeviceChosen();
    void releaseDevice();

    ControllerManager& manager_;
    korr::UserSettings& settings_;
    ControllerTarget target_;
    std::vector<ControllerDeviceName> names_;
    std::shared_ptr<ControllerDevice> device_;
    korr::SignalConnectionTemporary listChanged_;

    wxStaticText* output_ = nullptr;
    wxSpinCtrlDouble* multiplier_ = nullptr;
    wxCheckBox* zeroCenter_ = nullptr;
    wxStaticText* deviceLabel_ = nullptr;
    wxChoice* deviceChoice_ = nullptr;
    wxCheckBox* valueCheck_ = nullptr;
    wxChoice* valueType_ = nullptr;
    wxSpinCtrl* valueIndex_ = nullptr;
    wxSpinCtrl* valueChannel_ = nullptr;
    wxCheckBox* buttonCheck_ = nullptr;
    wxChoice* buttonType_ = nullptr;
    wxSpinCtrl* buttonIndex_ = nullptr;
    wxSpinCtrl* buttonChannel_ = nullptr;
    wxCheckBox* autoDetect_ = nullptr;
    wxTextCtrl* messages_ = nullptr;
};

} // namespace txcore
