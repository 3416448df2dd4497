#pragma once
// korr::EcuObjectDAQ: keeps the ECU reading the memory of the objects an
// editor shows while it is online. One data listener (request class 6, a
// callback that does nothing: the ECU's reads themselves raise the
// calibration's change signals the editors follow) per address range, with
// the sorted set of the objects registered for that range.
//
// Registering without an ECU throws korr::Exception "EcuObjectDAQ: ECU not
// set". Another ECU drops every registration first; the same one changes
// nothing. Dropping removes each listener from the ECU while it still lives.
// Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "ecu/memory/DataListenerRegistry.h"
#include "ecu/memory/EcuDataRef.h"

#include <vector>

namespace vellora {
class Ecu;
class EcuObject;
} // namespace vellora

namespace korr {

class EcuObjectDAQ
{
public:
    static constexpr std::uint32_t kRequestClass = 6;

    EcuObjectDAQ() = default;
    ~EcuObjectDAQ();
    EcuObjectDAQ(const EcuObjectDAQ&) = delete;
    EcuObjectDAQ& operator=(const EcuObjectDAQ&) = delete;

    vellora::Ecu* ecu() const { return ecu_.get(); }
    void setEcu(vellora::Ecu* ecu);

    // Keeps the object's whole memory range read (one listener per range).
    void registerObject(vellora::EcuObject* object);
    void clear();

    struct Registration
    {
        vellora::DataListener listener;
        std::vector<GuardedPtr<vellora::EcuObject>> objects;
    };
    const std::vector<Registration>& registrations() const { return registrations_; }

private:
    GuardedPtr<vellora::Ecu> ecu_;
    std::vector<Registration> registrations_;
};

} // namespace korr
