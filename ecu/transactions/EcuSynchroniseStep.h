#pragma once
// The synchronise step that the log, file, GPS and engine-history
// transactions run before their own work when the PC image does not match
// the ECU: an EcuSynchronizeCal ("Synchronize Calibration") for a connect
// reason, unless the ECU names another maker (tests run these transactions
// without the whole calibration read that way).
//
// Main thread only.
#include "ecu/transactions/Ecu.h"
#include "ecu/transactions/EcuTransaction.h"

#include <cstdint>

namespace vellora {

// The transaction the ECU's synchronise maker builds; an EcuSynchronizeCal
// when the ECU has none (or there is no ECU).
EcuTransaction* makeSynchroniseTransaction(const Ecu* ecu, std::int32_t connectReason);

} // namespace vellora
