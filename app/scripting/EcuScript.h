#pragma once
// The Ecu script type: the application's ECU object for scripts (the
// global "ecu"). Connection state and figures, connect and disconnect (the
// application script object's requests), the definition's items by name,
// the writes still on their way to the unit and waits on them, storing the
// calibration in the unit, named settings of the calibration file, raw
// writes, clearing an array and listeners on the ECU's events.
//
// Waits (waitForWritesDone, waitForEEDone) test every 100 ms at most until
// their limit (default 20 s): inside an asynchronous script through its
// sleep, outside one with the application's events served (user input left
// waiting), so that the comms results they wait for arrive. waitForEEDone
// keeps the unit reporting its checksum channel through one data listener
// per ECU, moved when the channel changes and withdrawn when the ECU's
// definition is reset.
//
// Main thread only.
namespace jscript {
class Context;
}

namespace vellora {
class Ecu;
}

namespace txcore {

// Sets the global "ecu" of the context (entered or not) to a new Ecu object
// of the ECU.
void installEcuGlobal(jscript::Context& context, vellora::Ecu* ecu);

} // namespace txcore
