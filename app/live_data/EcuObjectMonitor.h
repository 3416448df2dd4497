#pragma once
// txcore::EcuObjectMonitor: a live watch of one ECU object on a connection.
// Bound to the ECU's comms API and given an object, it registers as a data
// listener of the object's first element (request class 5), decodes each
// reading and calls back when the value differs from the last one it
// reported (the first reading always). Unbinding, rebinding or a new object
// takes the listener away. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "ecu/memory/DataListenerRegistry.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace vellora {
class CommsApi;
class EcuObject;
} // namespace vellora

namespace txcore {

class EcuObjectMonitor : public korr::GuardedObject
{
public:
    // The listener class of the watches.
    static constexpr std::uint32_t kRequestClass = 5;
    using Callback = std::function<void(double value)>;

    EcuObjectMonitor() = default;
    ~EcuObjectMonitor() override;
    EcuObjectMonitor(const EcuObjectMonitor&) = delete;
    EcuObjectMonitor& operator=(const EcuObjectMonitor&) = delete;

    // Watches `object` on `api` (either null: nothing is watched).
    void bind(vellora::CommsApi* api, vellora::EcuObject* object, Callback callback);
    void unbind();
    vellora::EcuObject* object() const { return object_; }
    // The last value reported; none before the first reading.
    std::optional<double> value() const { return last_; }

private:
    void onData(const vellora::DataListenerRecord& record, std::uint32_t, std::uint32_t);

    korr::GuardedPtr<vellora::CommsApi> api_;
    vellora::EcuObject* object_ = nullptr;
    vellora::DataListener listener_;
    Callback callback_;
    std::optional<double> last_;
};

} // namespace txcore
