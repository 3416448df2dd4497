/*
 * Registers the logging views and binds the frame's logging commands to handlers that look for
 * their panel when the command runs, not when it is bound. The PC logging handlers ask
 * PCLoggingPanel::instance() for a live panel, and stop and add marker do nothing without one; the
 * playback handlers call the host's showLogTransport first and act on the panel it returns. Host
 * callbacks may be empty and are tested before use.
 */
#include "app/logging/windows/LoggingViews.h"

#include "app/analysis_views/windows/LogViewPanel.h"
#include "app/analysis_views/windows/XYPlotPanel.h"
#include "app/logging/windows/LogTransportPanel.h"
#include "app/logging/windows/PCLoggingControls.h"
#include "app/logging/windows/PCLoggingExportDialog.h"
#include "app/logging/windows/PCLoggingPanel.h"
#include "app/views/ViewRegistry.h"
#include "gui/widgets/Button.h"
#include "gui/windows/AppMessageBox.h"

#include <wx/defs.h>

namespace txcore {

void registerLoggingViews()
{
    korr::ViewRegistry& registry = korr::ViewRegistry::instance();
    registry.registerView(
        typeid(PCLoggingPanel), korr::String("PCLoggingPanel"),
        [](wxWindow* parent) -> wxWindow* { return PCLoggingPanel::obtain(parent); });
    // The log view: a new panel per request, on the program's log context.
    registry.registerView(
        typeid(lumo::LogViewPanel), korr::String("LogViewPanel"),
        [](wxWindow* parent) -> wxWindow* { return new lumo::LogViewPanel(parent); });
    // The XY plot of two channels, likewise on the program's log context.
    registry.registerView(
        typeid(lumo::XYPlotView), korr::String("XYPlotPanel"),
        [](wxWindow* parent) -> wxWindow* { return new lumo::XYPlotView(parent); });
    registerLogPlaybackViews();
}

void onPcLoggingStart(const LoggingCommandHost& host)
{
    if (PCLoggingPanel* panel = PCLoggingPanel::instance()) {
        panel->tryStart();
        return;
    }
    const korr::String question =
        korr::translate("PC Logging has not been configured.\nSet up logging now?");
    // The host's own question replaces the message box when it is set. The box counts as a yes
    // only for wxID_YES, so closing it any other way leaves the page unopened.
    const bool yes = host.ask ? host.ask(question)
                              : korr::gui::wx::AppMessageBox(question, wxYES_NO | wxICON_QUESTION,
                                                             nullptr) == wxID_YES;
    if (yes && host.showPcLogging)
        host.showPcLogging();
}

void onPcLoggingStop()
{
    // The Stop button's enabled state is the guard here, so the command can do nothing that the
    // button would refuse.
    if (PCLoggingPanel* panel = PCLoggingPanel::instance())
        if (panel->controls()->stopButton()->IsEnabled())
            panel->stop(true);
}

void onPcLoggingAddMarker()
{
    if (PCLoggingPanel* panel = PCLoggingPanel::instance())
        panel->addMarker();
}

void bindLoggingCommands(const LoggingCommandHost& host)
{
    if (!host.bind)
        return;
    host.bind(cmd::pcLogging, [show = host.showPcLogging] {
        if (show)
            show();
    });
    // Captures the whole host by value, since the handler needs both ask and showPcLogging after
    // this function's reference parameter is gone.
    host.bind(cmd::pcLoggingStart, [host] { onPcLoggingStart(host); });
    host.bind(cmd::pcLoggingStop, [] { onPcLoggingStop(); });
    host.bind(cmd::pcLoggingAddMarker, [] { onPcLoggingAddMarker(); });
    host.bind(cmd::exportPcLog, [] { exportPcLogFromFile(); });
    if (host.showInternalLoggingSetup)
        host.bind(cmd::setupInternalLogging, host.showInternalLoggingSetup);
    bindLogPlaybackCommands(host);
}

void bindLogPlaybackCommands(const LoggingCommandHost& host)
{
    if (!host.bind || !host.showLogTransport)
        return;
    // The copy lets each lambda own the function; capturing the host by reference could dangle
    // once binding returns.
    const auto show = host.showLogTransport;
    host.bind(cmd::playbackLog, [show] { show(); });
    host.bind(cmd::playbackLogStartStop, [show] {
        if (LogTransportPanel* panel = show())
            panel->togglePlay();
    });
    host.bind(cmd::playbackLogRewind, [show] {
        if (LogTransportPanel* panel = show())
            panel->rewind();
    });
}

void playbackLogFile(const LoggingCommandHost& host, const korr::String& path)
{
    if (!host.showLogTransport)
        return;
    LogTransportPanel* panel = nullptr;
    {
        // A file the panel is asked to open while it is made or shown is
        // ignored; only this one opens.
        const LogTransportPanel::CreationScope creating;
        panel = host.showLogTransport();
    }
    // Must come after the block above: setLogFileName ignores its call while a CreationScope
    // lives, so inside the block this file would be dropped too.
    if (panel)
        panel->setLogFileName(path);
}

} // namespace txcore
