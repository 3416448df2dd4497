#pragma once
// The "ECU Simulator" command while the program has no simulator window of
// its own: it opens "ECU Strings" over the application's top window for the
// serial simulator, the one the "Simulator" port runs. Each time the command
// shows the dialog, the list follows the definition the simulator runs then
// (none: an empty list).
//
// The factory is installed only when the command has none; a simulator
// window that installs its own replaces it. Main thread only.
#include <memory>

namespace txcore {

// Installs the factory; the answer, when released, removes it again if it is
// still the one installed. Call before the main frame's commands are made.
std::shared_ptr<void> installEcuStringsCommand();

} // namespace txcore
