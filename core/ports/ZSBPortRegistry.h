#pragma once
// The process-wide registry of open pot-box bus ports: users of the same bus
// share the one port opened under its name instead of opening the device
// twice. A port stays listed while someone besides the registry holds it; the
// next registry call after its last user let go closes it.
//
// Every entry point holds the registry lock for its whole run and takes a
// port's own lock only inside it, never the other way round.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/ports/SerialLineSettings.h"
#include "core/ports/ZSBPort.h"

namespace korr {

class ZSBPortRegistry
{
public:
    // The port listed under name (names compare exactly, case included), given
    // the settings, with error 0; otherwise a new port opened with the
    // settings. A port that fails to open is not listed: the result is empty
    // and error holds its status.
    static RefCountedGuardedPtr<ZSBPort>
    acquirePort(const String& name, const SerialLineSettings& settings, int& error);
    // The port listed under name, reopened when it is not open; otherwise a
    // new port opened with the default settings. When the open or reopen
    // fails the result is empty and *error (when given) holds the status;
    // otherwise *error is 0.
    static RefCountedGuardedPtr<ZSBPort> acquirePort(const String& name, int* error = nullptr);
    // Drops the ports that nobody but the registry holds.
    static void pruneUnusedPorts();
};

} // namespace korr
