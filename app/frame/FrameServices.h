#pragma once
// txcore::FrameServices: what start-up hands the main frame when it makes it,
// as one record of values: the settings stores, the ECU and analysis
// services it built, the hooks of the frame's dock areas, the store of
// installed definitions and the command history, the definition selection
// the frame's openVdf runs, and the application's update check. The frame
// hands each on where it makes the object that needs it (the mediator, the
// session, the dock area, the document panel, the views). The objects the
// entries refer to outlive the frame.
//
// Empty entries take what the program does without them, as each says;
// tests give their own. Main thread only.
#include "app/docking/model/DockHooks.h"
#include "app/ports/windows/PortPanelHooks.h"
#include "core/foundation/base/String.h"
#include "core/runtime/threads/MessageDelegate.h"
#include "ecu/ethernet/ZEthernetBroadcastListenerThread.h"
#include "ecu/services/EcuServices.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class wxMenu;
class wxPoint;
class wxWindow;

namespace korr {
class CommandHistory;
class ISettings;
class UserSettings;
} // namespace korr

namespace lumo {
struct AnalysisServices;
}

namespace vellora {
class EcuIdentity;
class EcuInstallHandler;
class Vdf;
} // namespace vellora

namespace txcore {

class IScriptHost;
class IWorkPageScript;
class WorkPage;

struct FrameServices
{
    FrameServices(korr::ISettings& app, korr::UserSettings& user)
        : appSettings(app), userSettings(user)
    {}

    // ---- Settings ----
    // The application settings (the mediator reads its "port/" keys there)
    // and the user settings (the session, the window's state, the recent
    // files, the simulator's keys); they may be the same store.
    korr::ISettings& appSettings;
    korr::UserSettings& userSettings;

    // ---- Services start-up built ----
    // The ECU services of the mediator's ECU (null: the defaults); in the
    // program their definition lookup is start-up's, which runs the same
    // selection as the frame's openVdf and lets its waiting workers go when
    // the program closes.
    vellora::EcuServicesPtr ecuServices;
    // What the log file models of the frame's views are handed (null: none).
    std::shared_ptr<const lumo::AnalysisServices> analysisServices;
    // The factories of the docking windows: the frame's dock area and the
    // work pages it makes take them.
    DockHooks dockHooks;
    // What makes the maker of the script runners of the work pages the
    // frame makes, over the frame's script host (start-up's once the script
    // engine runs); empty: the pages keep their scripts' texts only.
    std::function<std::function<std::unique_ptr<IWorkPageScript>(WorkPage&)>(IScriptHost& host)>
        workPageScripts;
    // The store of installed definitions (null: the process-wide one).
    vellora::EcuInstallHandler* installHandler = nullptr;
    // The history of every undoable edit (null: the process-wide one).
    korr::CommandHistory* commandHistory = nullptr;

    // ---- Definitions ----
    // The definition selection for an identity: the installed definitions
    // are searched, offered and the user may be asked; `current` is the
    // definition the mediator gave its ECU (null: none), which the user may
    // keep. Main thread. Empty: no definition is ever found. The program
    // runs the selection its ECU services' definition lookup runs.
    using DefinitionSelection = std::function<std::shared_ptr<vellora::Vdf>(
        const vellora::EcuIdentity& identity, const std::shared_ptr<vellora::Vdf>& current)>;
    DefinitionSelection selectDefinition;
    // How long a worker's openVdf waits for the main thread.
    std::chrono::milliseconds openVdfTimeout = korr::MessageDelegateServer::kSendTimeout;

    // ---- The application ----
    // The automatic update check; empty: none. Start-up itself runs it
    // again whenever a settings change turns "update_use_beta_channel" over,
    // so a command that only stores the setting checks once.
    std::function<void()> checkForUpdatesAtStartup;
    // The update checks of the Help menu; empty: the application's.
    std::function<void()> checkForUpdates;
    std::function<void()> checkForUpdatesTest;
    // The help index's path; empty: the search beside the program and in
    // the installation prefix.
    std::function<korr::String()> helpIndexPath;
    // Opens a file with the desktop's program (argv, never a shell); empty:
    // korr::openInShell.
    std::function<bool(const korr::String& path)> openInShell;
    // Shows a pop-up menu of the frame until it closes; empty: the GUI
    // library's (tests choose an item instead).
    std::function<void(wxWindow& frame, wxMenu& menu, const wxPoint& at)> showPopUpMenu;
    // The updater lets go of what it shows on the frame; empty: nothing.
    std::function<void()> releaseUpdater;
    // Deletes the run's temporary folder, the frame's destructor's last
    // step; empty: korr::deleteTempFolder.
    std::function<void()> deleteTempFolder;
    // The Ethernet discovery's socket and firewall poll (tests bind port 0
    // on 127.0.0.1).
    vellora::ZEthernetBroadcastListenerThread::Options ethernetListener;
    // Help-generation mode: the frame's help-generation flag.
    bool helpGeneration = false;
    // Where the commands find the current view; empty: the view holding the
    // keyboard focus.
    std::function<class AppView*()> currentView;
    // The device sources, search thread and Ethernet discovery of the
    // mediator's port selection (tests replace them).
    PortPanelOptions portPanelOptions;
    // The registration step of the features above the frame: it adds their
    // commands' items after the frame's own, before the command table is
    // made (start-up: the ECU simulator windows and the safety warning).
    // Empty: those commands stay disabled.
    std::function<void(class CommandRegistry& commands)> registerCommands;

    // ---- The frame's later parts ----
    // What the close stores before the tear-down (the working layout, the
    // workspace and the window state); empty: nothing.
    std::function<void()> storeOnClose;

    // ---- Start-up ----
    // The command line's file arguments, in their order: the start-up
    // completion opens the first layout (".qxt") after the others.
    std::vector<korr::String> commandLineFiles;
    // Started by COM for an automation client: no crash recovery and no
    // last file at start.
    bool comStarted = false;

    // ---- Diagnostics ----
    // The path of this run's trace log, which the diagnostics report packs;
    // empty: no trace log.
    std::function<korr::String()> traceLogPath;
    // Where the report's items are written before they are packed; empty:
    // the run's temporary folder.
    std::function<korr::String()> reportScratchFolder;
    // Called with the name of each step of the construction ("construct 1"
    // to "construct 35"), the close ("close 1" ...), the tear-down
    // ("shutdown 1" ...) and the destruction ("destroy 1" ...), as it ends.
    // Empty: nothing.
    std::function<void(const std::string& step)> stepObserver;
};

} // namespace txcore
