#pragma once
// The logging front ends' part of start-up and of the main frame.
//
// registerLoggingViews: the view registry's logging classes. "PCLoggingPanel"
// (one per process: the factory hands out the live panel, moved under the
// parent that asks) and the log transport's classes through their own
// registration (see LoggingViews.cpp). Start-up calls it once, before the
// first layout is read.
//
// bindLoggingCommands: the main frame's PC logging commands, bound through
// the frame's binder (AppActions::bindHandler): "actions/pcLogging" shows the
// page; "actions/pcLoggingStart" starts as the Start button does, or, when
// there is no page yet, asks "PC Logging has not been configured.\nSet up
// logging now?" and on Yes shows the page (logging stays stopped);
// "actions/pcLoggingStop" stops as the Stop button does (with the completion
// dialog) when it is enabled; "actions/pcLoggingAddMarker" puts a marker
// into the running log; "actions/exportPcLog" chooses a PC log and opens
// the export dialog on it; the log playback commands (see
// bindLogPlaybackCommands); "actions/setupInternalLogging" opens the
// internal logging setup window when the host can. The log view
// ("LogViewPanel", a new panel per request) and the XY plot ("XYPlotPanel",
// likewise) register here too. Main thread only.
#include "app/views/CommandIds.h"
#include "core/foundation/base/String.h"

#include <functional>
#include <string_view>

namespace txcore {

class LogTransportPanel;
class PCLoggingPanel;

void registerLoggingViews();

struct LoggingCommandHost
{
    // Binds a handler to a command; false when it has one already.
    std::function<bool(CommandId id, std::function<void()> handler)> bind;
    // Shows the PC logging page (made on first use) and answers it; null when
    // the frame cannot show it (no definition yet).
    std::function<PCLoggingPanel*()> showPcLogging;
    // The set-up question (Yes: true); the default asks in a message box.
    std::function<bool(const korr::String& question)> ask;
    // Shows the log transport (made on first use) and answers it; null when
    // the frame has no log playback (then its commands stay unbound).
    std::function<LogTransportPanel*()> showLogTransport;
    // Opens the internal logging setup window; without it
    // "actions/setupInternalLogging" stays unbound.
    std::function<void()> showInternalLoggingSetup;
};

// The ids bound, in order.
inline constexpr CommandId kPcLoggingCommandIds[] = {cmd::pcLogging, cmd::pcLoggingStart,
                                                     cmd::pcLoggingStop, cmd::pcLoggingAddMarker,
                                                     cmd::exportPcLog};

void bindLoggingCommands(const LoggingCommandHost& host);

// The playback commands (bindLoggingCommands binds them too), each showing
// the log transport first: "actions/playbackLog" shows it,
// "actions/playbackLogStartStop" toggles play and stop,
// "actions/playbackLogRewind" rewinds.
inline constexpr CommandId kLogPlaybackCommandIds[] = {cmd::playbackLog, cmd::playbackLogStartStop,
                                                       cmd::playbackLogRewind};
void bindLogPlaybackCommands(const LoggingCommandHost& host);

// Shows the log transport and opens the file in it (open-with's "Log
// Playback", a dropped log): requests to open a file made while the panel
// is created or shown are ignored.
void playbackLogFile(const LoggingCommandHost& host, const korr::String& path);

// The command handlers themselves (tests and the script API).
void onPcLoggingStart(const LoggingCommandHost& host);
void onPcLoggingStop();
void onPcLoggingAddMarker();

} // namespace txcore
