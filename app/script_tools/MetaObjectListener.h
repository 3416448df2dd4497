#pragma once
// MetaObjectListener: for a view that shows one bound ECU object without a
// script (the dial, the sensor calibration view). It watches the object's
// value in two ways: changes of the object's ranges announced by the
// calibration holder (calibration and live changes), and, for a channel of
// an Ecu holder, the live samples of its range (a sample that differs from
// the last one). Either marks the listener dirty; on the animation tick a
// dirty, enabled listener calls its owner back, and the owner's true clears
// the mark (false: asked again on the next tick). setEnabled(false) suspends
// it (the view hidden), setEnabled(true) resumes it and forces one callback.
//
// Main thread only. The holder outlives the listener or is replaced first.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"
#include "ecu/memory/DataListenerRegistry.h"
#include "ecu/objects/DataRangeList.h"
#include "ecu/values/Var.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace vellora {
class ICalibration;
class MetaObject;
} // namespace vellora

namespace txcore {

class MetaObjectListener : public korr::GuardedObject
{
public:
    using Callback = std::function<bool(MetaObjectListener&)>;

    // `tick`: the signal it follows, the shared animation timer's tick when
    // null.
    explicit MetaObjectListener(korr::Signal0* tick = nullptr);
    ~MetaObjectListener() override;
    MetaObjectListener(const MetaObjectListener&) = delete;
    MetaObjectListener& operator=(const MetaObjectListener&) = delete;

    void setCallback(Callback callback) { callback_ = std::move(callback); }
    void setMetaObject(vellora::MetaObject* object);
    // The calibration holder the object is read through (the session's).
    void setHolder(vellora::ICalibration* holder);
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    bool isDirty() const { return dirty_; }
    bool isSubscribed() const { return subscribed_; }

    // The object's current real value; empty without an object.
    vellora::Var value();

private:
    void connectRanges();
    void subscribe();
    void unsubscribe();
    void onRangesChanged(const std::vector<vellora::ChangeDetail>& changes);
    void onLiveValue(const vellora::DataListenerRecord& record, std::uint32_t, std::uint32_t);
    void onTick();

    Callback callback_;
    korr::GuardedPtr<vellora::MetaObject> object_;
    vellora::ICalibration* holder_ = nullptr;
    korr::Signal0* tick_;
    korr::SignalConnectionTemporary tickConnection_;
    korr::SignalConnectionTemporary calibrationConnection_;
    korr::SignalConnectionTemporary volatileConnection_;
    vellora::DataRangeList ranges_;
    std::optional<vellora::DataListener> listener_;
    bool subscribed_ = false;
    bool enabled_ = true;
    bool dirty_ = true;
    std::array<std::uint8_t, 16> lastValue_{};
    bool hasLastValue_ = false;
};

} // namespace txcore
