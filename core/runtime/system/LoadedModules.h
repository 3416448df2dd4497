#pragma once
// Lists the modules (program and shared objects) loaded into the process in
// the trace log: "Listing currently loaded modules..." and then one line per
// module file. Written after an external vendor library ran, so a report
// shows what was in the process. Any thread; nothing is written while no
// trace log is open.
namespace korr {

void logLoadedModules();

} // namespace korr
