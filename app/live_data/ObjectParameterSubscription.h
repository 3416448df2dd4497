#pragma once
// txcore::ObjectParameterSubscription: keeps the live values of a calibration
// object's parameters polled while a view shows the object. It registers one
// data listener per parameter with the ECU (the comms engine then reads
// those ranges at the live-data rate, and the parameters' values stay fresh
// for the view's texts and tools) while it is active and has parameters;
// inactive, or given other parameters, it drops the old registrations.
// Parameters without an address are passed over. The ECU and the
// parameters are watched: once either has gone nothing is registered or
// removed for it. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "ecu/memory/DataListenerRegistry.h"

#include <vector>

namespace vellora {
class Ecu;
class MetaObject;
} // namespace vellora

namespace txcore {

class ObjectParameterSubscription
{
public:
    ObjectParameterSubscription() = default;
    ~ObjectParameterSubscription();
    ObjectParameterSubscription(const ObjectParameterSubscription&) = delete;
    ObjectParameterSubscription& operator=(const ObjectParameterSubscription&) = delete;

    // The ECU and the object's parameters (replacing the previous ones).
    void setParameters(vellora::Ecu* ecu, const std::vector<vellora::MetaObject*>& parameters);
    void setActive(bool active);
    bool isActive() const { return active_; }
    // The listeners registered now.
    std::size_t subscriptionCount() const { return listeners_.size(); }

private:
    void subscribe();
    void unsubscribe();
    static void onData(void*, const vellora::DataListenerRecord&, std::uint32_t, std::uint32_t) {}

    korr::GuardedPtr<vellora::Ecu> ecu_;
    std::vector<korr::GuardedPtr<vellora::MetaObject>> parameters_;
    std::vector<vellora::DataListener> listeners_;
    bool active_ = true;
};

} // namespace txcore
