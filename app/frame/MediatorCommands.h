#pragma once
// The commands that run an operation of the ECU mediator: the calibration
// files (new, open, open matching, save, save as, save new version), the
// transfers to and from the ECU (send, send current, read, clear, verify,
// store changes), the extended limits and the ECU's passwords. Each does
// nothing while the frame has no mediator. Verify follows the connection,
// Store Changes an online ECU with a calibration open, the password commands
// an online ECU whose definition carries the password flag. "Program
// Firmware..." waits for its window and gets no item yet.
#include "app/frame/CommandRegistry.h"

#include <functional>

class EcuMediator;

namespace txcore {

class CommandStateSnapshot;

struct MediatorCommandHost
{
    // The frame's mediator (null: none yet).
    std::function<EcuMediator*()> mediator;
    // The snapshot the enabled states follow.
    const CommandStateSnapshot* state = nullptr;
};

void registerMediatorCommands(CommandRegistry& commands, const MediatorCommandHost& host);

} // namespace txcore
