#pragma once
// txcore::ParameterHandler: the live value of one ECU object (an axis's input
// channel, a slice variable) for a view while the view is shown. It watches
// the object through an EcuObjectMonitor while it is started and has an ECU
// and an object; readings only mark it, and the owner's animation tick
// (tick()) calls the callback once when a new value came since the last
// tick, so a burst of readings costs one repaint. Stopped, or without ECU or
// object, nothing is registered with the ECU. The ECU is watched: once it
// has gone the handler answers as without one. Main thread only.
#include "app/live_data/EcuObjectMonitor.h"
#include "core/foundation/base/GuardedObject.h"

#include <functional>
#include <optional>

namespace vellora {
class Ecu;
class EcuObject;
} // namespace vellora

namespace txcore {

class ParameterHandler
{
public:
    using Callback = std::function<void()>;

    ParameterHandler() = default;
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

private:
    void rebind();

    korr::GuardedPtr<vellora::Ecu> ecu_;
    vellora::EcuObject* object_ = nullptr;
    EcuObjectMonitor monitor_;
    Callback callback_;
    std::optional<double> value_;
    bool started_ = false;
    bool pending_ = false;
};

} // namespace txcore
