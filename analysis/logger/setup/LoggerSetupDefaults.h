#pragma once
// The default content of new logger setups: the inputs each logger model
// samples, the sensors that decode its status and string values, a few
// logged channels and the changes to its configuration. Each builder sets
// the store's type first, then adds inputs (addInput, so each is classified
// at once), sensors and logged channels, and applies a changed copy of the
// configuration through setSerialConfig.
//
// Types 3, 10 and 22 get 154 inputs, 12 gets 109, 29 gets 127 internal
// inputs, 25 and 28 their serial (and internal) inputs, 30 and 31 serial,
// analogue and internal inputs with three sensors and two logged channels.
// Types 23 (WB10) and 32 (ECU logger) are built elsewhere. Main thread only;
// nothing here throws.
#include <cstdint>

namespace lumo {

class LoggerSetupStu;

// Whether the type has a default content here.
bool hasDefaultContent(std::uint16_t type);
// Fills the new setup with the default content of `type`; false (nothing
// done) for a type without one.
bool fillDefaultContent(LoggerSetupStu& setup, std::uint16_t type);

} // namespace lumo
