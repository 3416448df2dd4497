#pragma once
// FrameLogging: the main frame's part of logging. The PC logging page lives
// in a tab of the document panel ("PC Logging"), the log transport in a
// docked tool window of the workspace above the document ("Log Transport",
// 300 pixels high at 96 DPI); each is made on first use, given the current
// session (and the mediator's status lines) and follows the frame's
// sessions. The state
// every PC logging page announces reaches the frame's signal while the part
// follows it; the status bar's pane and the commands' states follow each
// change until the frame is torn down. The logging commands are bound to the
// logging front ends, reading the ECU's internal log to the mediator, and a
// log opened with "Log Playback" plays in the log transport while the part
// lives.
//
// The frame owns it and forwards showPcLogging, showLogTransport and
// playbackLogFile to it. What it works with comes in its Context: the window
// its dialogs open over, the frame's session and PC logging state signals and
// its Host, through which it reaches the document panel, the workspace's
// dock area, the session, the mediator, the status bar, the frame's title
// and the commands' states. Main thread only.
#include "app/logging/windows/PCLoggingStateHook.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"

#include <wx/weakref.h>

#include <memory>
#include <optional>

class EcuMediator;
class wxWindow;

namespace txcore {

class AppActions;
class InternalLoggingSetupDialog;
class LogTransportPanel;
class MainDocumentPanel;
class MediatorWindows;
class PCLoggingPanel;
class Session;
class StatusBar;
class WorkspaceDockArea;

class FrameLogging : public korr::GuardedObject
{
public:
    class Host
    {
    public:
        virtual ~Host() = default;
        // The frame's document panel, current session, mediator and status
        // bar, or null.
        virtual MainDocumentPanel* documentPanel() = 0;
        virtual std::shared_ptr<Session> currentSession() = 0;
        virtual EcuMediator* mediator() = 0;
        virtual StatusBar* statusBar() = 0;
        virtual void refreshCommandStates() = 0;
        // The workspace's dock area, or null; the frame's title and current
        // page brought up to date.
        virtual WorkspaceDockArea* dockArea() = 0;
        virtual void updateTitle() = 0;
    };

    // What the logging part works with; each referred object outlives it.
    struct Context
    {
        wxWindow& parent;
        korr::Signal<Session*>& sessionChanged;
        korr::Signal<int>& pcLoggingStateChanged;
        Host& host;
    };

    explicit FrameLogging(Context context);
    ~FrameLogging() override;
    FrameLogging(const FrameLogging&) = delete;
    FrameLogging& operator=(const FrameLogging&) = delete;

    // The PC logging page as a tab, made on first use; null while no tab can
    // be made.
    PCLoggingPanel* showPcLogging(bool select);
    // The log transport, made and docked above the document on first use
    // (laid out at once: it has its size when this returns); a live one is
    // left where it is. With `select` the panel is brought forward: out of
    // its auto-hide strip, its tab to the front of its group. Null without
    // a dock area.
    LogTransportPanel* showLogTransport(bool select);
    // Shows the log transport and opens the file in it.
    void playbackLogFile(const korr::String& path);

    // The PC logging pages' states reach the signal, and the status bar and
    // the commands follow them, from now on until stopFollowingStates.
    void followStates();
    void stopFollowingStates();
    // The last state announced: 0 stopped, 1 starting, 2 started.
    int state() const { return state_; }

    // Binds the logging commands and the mediator windows' log download.
    void bindCommands(AppActions& actions, MediatorWindows* windows);
    // The internal logging setup window the logging command opened last, or
    // null.
    InternalLoggingSetupDialog* internalLoggingSetup() const { return internalLoggingSetup_.get(); }

private:
    void onState(int state);

    wxWindow& parent_;
    korr::Signal<Session*>& sessionChanged_;
    korr::Signal<int>& pcLoggingStateChanged_;
    Host& host_;

    int state_ = 0;
    wxWeakRef<InternalLoggingSetupDialog> internalLoggingSetup_;
    bool stopped_ = false;
    // Takes the PC logging pages' states into the signal while followed.
    std::optional<korr::ScopedHook<PCLoggingStateHook>> stateHook_;
    // The open-with hand-off of logs to the log transport (a
    // LogPlaybackOpenerHook scope).
    std::shared_ptr<void> playbackOpener_;
};

} // namespace txcore
