#pragma once
// "Potbox Configuration": the four encoders of the chosen pot box, each with
// a knob showing its object's value, the object it drives (a modifier, a
// parameter or an option; none unlinks it), its scale and zero centre. A
// change links the encoder and its push button together and saves the link
// file. The knob glows while its encoder turns (full for 0.3 s after the
// last step, then fading over 0.5 s) and while its button is down (fading
// over 0.1 s after the release). Main thread only.
#include "app/controllers/ControllerModel.h"
#include "gui/widgets/Dialog.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class wxCheckBox;
class wxChoice;
class wxSpinCtrlDouble;

namespace korr::gui {
namespace wx {
class Knob;
}
namespace gfx {
class EncoderKnobRenderer;
}
} // namespace korr::gui

namespace vellora {
class EcuObject;
}

namespace txcore {

class ControllerManager;
class Session;

// One glow: lit at a moment, full for the hold time, then fading out.
struct ActivityFade
{
    double level = 0.0;
    double holdTime = 0.3;
    double fadeTime = 0.5;
    std::int64_t litAtMs = 0;

    void light(std::int64_t nowMs)
    {
        level = 1.0;
        litAtMs = nowMs;
    }
    // False while dark; else the level anew.
    bool update(std::int64_t nowMs);
};

class PotBoxConfigDialog : public korr::gui::wx::Dialog, public ControllerDeviceListener
{
public:
    // Milliseconds of a steady clock.
    using Clock = std::function<std::int64_t()>;
    PotBoxConfigDialog(wxWindow* parent, ControllerManager& manager, Clock clock = {});
    ~PotBoxConfigDialog() override;

    void setSession(Session* session);
    void fillDevices();
    void loadRow(int row);
    void applyRow(int row);
    // One tick of the glows.
    void onAnimTick();
    void onDeviceOpened(ControllerDevice&) override {}
    void onControllerEvent(ControllerDevice& device, const ControllerEvent& event) override;

    struct Row
    {
        korr::gui::wx::Knob* knob = nullptr;
        korr::gui::gfx::EncoderKnobRenderer* renderer = nullptr;
        wxChoice* object = nullptr;
        wxSpinCtrlDouble* scale = nullptr;
        wxCheckBox* zeroCenter = nullptr;
        ActivityFade turn;
        ActivityFade button;
        bool held = false;
    };
    const Row& row(int index) const { return rows_[std::size_t(index)]; }
    wxChoice* deviceChoice() const { return deviceChoice_; }
    const std::shared_ptr<ControllerDevice>& device() const { return device_; }
    // The objects the rows offer (null first: none).
    const std::vector<vellora::EcuObject*>& objects() const { return objects_; }

private:
    void selectDevice(int index);
    void release();
    void fillObjects();
    std::int64_t now() const;

    ControllerManager& manager_;
    Clock clock_;
    korr::GuardedPtr<Session> session_;
    std::vector<ControllerDeviceName> names_;
    std::shared_ptr<ControllerDevice> device_;
    std::vector<vellora::EcuObject*> objects_;
    std::array<Row, 4> rows_;
    wxChoice* deviceChoice_ = nullptr;
    std::vector<korr::SignalConnectionTemporary> connections_;
    bool loading_ = false;
};

} // namespace txcore
