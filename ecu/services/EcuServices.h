#pragma once
// vellora::EcuServices: what start-up provides to the ECU side, as one record
// that the objects needing it are handed when they are made (the ECU and its
// comms API, which passes it to every engine it makes). Every entry starts at
// the value a program without settings uses; start-up fills the record from
// the settings before it makes the ECU.
//
// The record is filled on one thread and then shared read-only
// (EcuServicesPtr): the comms engines read it on their threads.
#include "ecu/services/PortOptions.h"

#include <memory>

namespace vellora {

struct EcuServices
{
    // ---- Comms ----
    // The comms switches and the permitted baud rates.
    PortOptions portOptions;

    // A shared record of the defaults, for objects made without one.
    static const std::shared_ptr<const EcuServices>& defaults();
};

using EcuServicesPtr = std::shared_ptr<const EcuServices>;

// The record, or the shared defaults when there is none.
inline const EcuServicesPtr& servicesOrDefaults(const EcuServicesPtr& services)
{
    return services ? services : EcuServices::defaults();
}

} // namespace vellora
