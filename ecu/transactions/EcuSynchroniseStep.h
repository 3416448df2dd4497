#pragma once
// The synchronise step that the log, file, GPS and engine-history
// transactions run before their own work when the PC image does not match
// the ECU: an EcuSynchronizeCal ("Synchronize Calibration") for a connect
// reason. Tests replace the maker to run these transactions without the
// whole calibration read.
//
// Main thread only.
#include "ecu/transactions/EcuTransaction.h"

#include <cstdint>
#include <functional>

namespace vellora {

// Builds the synchronise transaction for the connect reason; null when none
// can be built.
using SynchroniseMaker = std::function<EcuTransaction*(std::int32_t connectReason)>;

// The transaction the installed maker builds; an EcuSynchronizeCal when
// none is installed.
EcuTransaction* makeSynchroniseTransaction(std::int32_t connectReason);
// Replaces the maker; an empty one restores the default. Answers the
// previous one.
SynchroniseMaker setSynchroniseMaker(SynchroniseMaker maker);

} // namespace vellora
