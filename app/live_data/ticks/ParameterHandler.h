#pragma once
// txcore::ParameterHandler: the live value of one ECU object (an axis's input
// channel, a slice variable) for a view while the view is shown. It watches
// the object through an EcuObjectMonitor while it is started and has an ECU
// and an object; readings only mark it, and the owner's animation tick
// (tick()) calls the callback once when a new value came since the last
// tick, so a burst of readings costs one repaint. Stopped, or without ECU or
// object, nothing is registered with the ECU. The ECU is watched: once it
// has gone the handler answers as without one. Main thread only.
//
// A handler made with an owner's redraw hook is a gauge's input: it follows
// one calibration parameter by name through a ParameterLink over the holder
// the view gives it (setSession), listens for its bytes while the view is
// shown, decodes them, notices calibration writes into the parameter's
// memory and calls the hook on the animation timer's tick (1000 / "ui_fps"
// ms), at most once per tick and only when something changed. A hook that
// answers false is called again at the next tick. Readings of more than 8
// bytes cannot be decoded: they are refused (one trace line, the value
// kept).
#include "app/live_data/EcuObjectMonitor.h"
#include "app/live_data/ParameterLink.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"
#include "ecu/objects/DataRangeList.h"
#include "ecu/values/Var.h"

#include <functional>
#include <optional>

namespace korr {
class PropertyModel;
namespace gui::wx {
class AnimTimer;
}
} // namespace korr

namespace vellora {
class Ecu;
class EcuObject;
class Parameter;
} // namespace vellora

namespace txcore {

class ParameterHandler : public korr::GuardedObject
{
public:
    using Callback = std::function<void()>;
    // The owner's redraw hook; true: handled.
    using ValueChanged = std::function<bool(ParameterHandler&)>;
    using ObjectChanged = std::function<void(ParameterHandler&)>;

    // The update-rate code of a new listener.
    static constexpr int kDefaultRate = 3;

    ParameterHandler() = default;
    // A gauge's input: ticks from `timer` (null: the shared animation timer),
    // shown from the start.
    explicit ParameterHandler(ValueChanged valueChanged, korr::gui::wx::AnimTimer* timer = nullptr);
    template <class Owner>
    ParameterHandler(Owner* owner, bool (Owner::*valueChanged)(ParameterHandler&),
                     korr::gui::wx::AnimTimer* timer = nullptr)
        : ParameterHandler(ValueChanged([owner, valueChanged](ParameterHandler& handler) {
                               return (owner->*valueChanged)(handler);
                           }),
                           timer)
    {}
    ~ParameterHandler() override;
    ParameterHandler(const ParameterHandler&) = delete;
    ParameterHandler& operator=(const ParameterHandler&) = delete;

    void setCallback(Callback callback) { callback_ = std::move(callback); }
    // The calibration holder whose comms the watch runs on (null: none).
    void setEcu(vellora::Ecu* ecu);
    vellora::Ecu* ecu() const { return ecu_.get(); }
    // The object watched (null: none); the last value is forgotten.
    void setObject(vellora::EcuObject* object);
    vellora::EcuObject* object() const { return object_; }

    // The view is shown (start) or hidden (stop).
    void start();
    void stop();
    bool isStarted() const { return started_; }
    // A listener is registered with the ECU now.
    bool isSubscribed() const { return monitor_.object() != nullptr; }

    // The owner's animation tick: true (and the callback called) when a new
    // value came since the last tick.
    bool tick();
    // The last value read; none before the first reading or without a watch.
    std::optional<double> value() const { return value_; }
    // What a reading does (the monitor's callback).
    void onValue(double value);

    // ---- A gauge's input ----
    // The view's window is shown or hidden: shown, the tick is followed and
    // the listener registered, and the owner is called at the next tick.
    void setShown(bool shown);
    bool isShown() const { return shown_; }
    // The holder of the session's ECU and definition (null: none).
    void setSession(IParameterLinkHolder* session);
    // The parameter by its name, resolved in the session's definition; true
    // when the resolved parameter changed.
    bool setInputName(const korr::String& name);
    // The parameter itself (texts filled in from it); true when it changed.
    bool setInputObject(vellora::Parameter* parameter);
    const korr::String& inputName() const { return link_.reference()[0]; }
    vellora::Parameter* parameter() const { return link_.parameter(); }
    const ParameterLink& link() const { return link_; }

    // The scaled value of the last reading; zero of type 0 without a
    // parameter or ECU.
    vellora::Var currentValue() const;
    // The last decoded reading (its type code the parameter's value type).
    const vellora::Var& rawValue() const { return var_; }
    korr::String valueText() const;
    // The parameter's scaled limits; without one each given output is zero
    // of type 0.
    void limits(vellora::Var* minimum, vellora::Var* maximum) const;
    // The parameter's units as the user's unit preferences show them (the
    // definition's units text of its units record); empty without one. A
    // change of the preferences tells the owner as a change of the input.
    korr::String unitsText() const;
    // The label a gauge shows when it has none of its own: unitsText().
    void defaultLabel(korr::String& label) const;
    // True without a parameter.
    bool isFloatOutput() const;
    // The session ECU delivers live values.
    bool isLive() const;
    int rate() const { return int(link_.rate()); }
    void setRate(int rate);
    void setObjectChangedHandler(ObjectChanged handler) { objectChanged_ = std::move(handler); }
    // "Update Rate": the listener's rate code by its text.
    void addUpdateRateProperty(korr::PropertyModel& model, const korr::String& key,
                               const korr::String& caption, const korr::String& help);

    // What the ECU's delivery, the calibration and the timer do (public for
    // the tests that stand in for them).
    void onLiveData(const vellora::DataListenerRecord& record, std::uint32_t, std::uint32_t);
    void onTick();
    bool isPending() const { return dirty_; }
    const vellora::DataRangeList& ranges() const { return ranges_; }

private:
    void rebind();
    void rebindInput(bool notify = true);
    void reresolve();
    void listen();
    vellora::DataListenerCallback liveCallback();

    korr::GuardedPtr<vellora::Ecu> ecu_;
    vellora::EcuObject* object_ = nullptr;
    EcuObjectMonitor monitor_;
    Callback callback_;
    std::optional<double> value_;
    bool started_ = false;
    bool pending_ = false;

    // A gauge's input.
    ValueChanged valueChanged_;
    ObjectChanged objectChanged_;
    vellora::Var lastValue_;
    vellora::Var var_;
    std::uint32_t valueType_ = 0;
    bool dirty_ = true;
    ParameterLink link_;
    // Holds one reference while set.
    korr::gui::wx::AnimTimer* timer_ = nullptr;
    korr::SignalConnectionTemporary tickConnection_;
    korr::SignalConnectionTemporary calibrationConnection_;
    korr::SignalConnectionTemporary modelConnection_;
    korr::SignalConnectionTemporary unitsConnection_;
    bool shown_ = true;
    vellora::DataRangeList ranges_;
};

} // namespace txcore
