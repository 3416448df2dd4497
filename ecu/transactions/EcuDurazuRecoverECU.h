#pragma once
// vellora::EcuDurazuRecoverECU ("Recover ECU") brings back an ECU whose
// application no longer starts: without connecting, it has the Ecu build the
// comms engine from the host's selected port and queue the engine's recovery
// upload of the firmware image for the unit of `identity` (for the XCP
// engine, the external flash library's recovery). However it ends, the
// engine opened for the recovery is disconnected first (while the Ecu
// lives); it completes with the request's code, 15 when nothing was queued
// and 14 when the engine could not be built.
// Main thread only (see vellora::EcuTransaction).
#include "core/foundation/base/String.h"
#include "ecu/definition/EcuIdentity.h"
#include "ecu/transactions/EcuTransaction.h"

namespace vellora {

class EcuDurazuRecoverECU : public EcuTransaction
{
public:
    EcuDurazuRecoverECU(const korr::String& firmwarePath, const EcuIdentity& identity);

    bool run() override;
    // Disconnects the engine opened for the recovery (while the Ecu lives),
    // then completes: every end of the transaction, also a request that was
    // not queued or an exception, leaves no engine running.
    void complete(EcuError code) override;

    korr::String firmwarePath;
    EcuIdentity identity;
};

} // namespace vellora
