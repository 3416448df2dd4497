#pragma once
// The synchronise step that the log, file, GPS and engine-history
// transactions run before their own work when the PC image does not match
// the ECU: a "Synchronize Calibration" transaction for a connect reason,
// built here so that these transactions need not know its class.
//
// Main thread only.
#include "ecu/transactions/EcuTransaction.h"

#include <cstdint>
#include <functional>

namespace vellora {

// Builds the synchronise transaction for the connect reason; null when none
// can be built.
using SynchroniseMaker = std::function<EcuTransaction*(std::int32_t connectReason)>;

// The transaction the installed maker builds (the program's synchronise
// transaction by default); null when none is installed.
EcuTransaction* makeSynchroniseTransaction(std::int32_t connectReason);
// Replaces the maker; an empty one restores the default. Answers the
// previous one.
SynchroniseMaker setSynchroniseMaker(SynchroniseMaker maker);

} // namespace vellora
