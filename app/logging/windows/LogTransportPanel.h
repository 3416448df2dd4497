#pragma once
// txcore::LogTransportPanel: the workspace view of log playback, one per
// program (AppViewSingletonMixin). It picks a log file, shows it in the log
// view of its own log context, and drives the playback engine
// (LogPlaybackHandler) with rewind, play, stop, loop and configure; it owns
// the channel mappings (kept between runs in "log_playback_channels.qxcs"),
// builds default mappings for a newly loaded log, refuses to start with two
// channels on one parameter until the user has seen a warning, and keeps the
// engine registered with the comms API of the session's ECU, so that the
// played-back values reach every view that listens to the ECU.
//
// Its settings ("log_playback_settings.xml": the view's properties and the
// log view's state) and the mappings live in the user's roaming data
// folder. Boxes follow the silent mode of automated calls.
//
// The log view (lumo::LogViewPanel) sits in the panel's host window on the
// panel's own log context, whose analysis services (the math channels) are
// those of the program's log context (lumo::LogViewContextHook) when one is
// installed. A cursor the user moves in the view goes to onCursorChanged;
// the playback position and a rewind move the view's cursor. The view's
// state is kept in the settings' "log_view" element; the zoom and expand
// commands go to it through logViewCommand.
//
// Main thread only.
#include "analysis/logdata/LogFile.h"
#include "analysis/logdata/LogFileEvents.h"
#include "app/logging/LogChannelMapping.h"
#include "app/logging/LogPlaybackHandler.h"
#include "app/views/AppViewPanel.h"
#include "app/views/AppViewSingletonMixin.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/EventHandler.h"

#include <functional>
#include <memory>

namespace lumo {
class LogContextImpl;
class LogFile;
class LogViewPanel;
} // namespace lumo

namespace korr {
class Archive;
class ISession;
namespace gui::wx {
class BitmapButton;
class FileBrowseEdit;
class Label;
} // namespace gui::wx
} // namespace korr

namespace vellora {
class Ecu;
class Vdf;
} // namespace vellora

namespace txcore {

class LogTransportConfigDialog;

class LogTransportPanel : public AppViewPanel,
                          public AppViewSingletonMixin<LogTransportPanel>,
                          public korr::EventHandler<lumo::events::LogLoaded>
{
public:
    static constexpr const char* kSettingsFile = "log_playback_settings.xml";
    static constexpr const char* kChannelsFile = "log_playback_channels.qxcs";
    static constexpr const char* kDuplicateText =
        "Duplicate Channel Mappings\n\nThe configuration maps the same output channel to "
        "more than one logged channel.\nThis could result in unusual behaviour.\n\nDuplicate "
        "entries:\n";

    explicit LogTransportPanel(wxWindow* parent);
    ~LogTransportPanel() override;

    // ---- Transport ----
    void play();
    void stop();
    void rewind();
    void toggleLoop();
    void togglePlay();
    void seekMilliseconds(int ms);
    // Ignored while the main frame creates or shows the panel (see
    // CreationScope); otherwise sets the picker's text and opens the file.
    void setLogFileName(const korr::String& name);
    korr::String logFileName() const;
    bool isPlaying() const { return playing_; }
    bool loop() const { return loop_; }
    // The view's cursor moved (the log view's cursor-changed signal): the
    // ECU's values at that time, playing or not.
    void onCursorChanged(lumo::TimeValue time);

    // ---- Logs ----
    void onLogFileChanged();
    void openLog(const korr::String& name);
    void closeLog();
    void stopAndReset();
    void handleEvent(const lumo::events::LogLoaded& event) override;
    // The log file loaded in the context; null when none.
    lumo::LogFile* logFile() const;
    const korr::String& currentLogPath() const { return currentLogPath_; }

    // ---- Mappings ----
    // The channel names of the loaded log in its order (the program's own
    // time and lap channels left out); empty without a log.
    std::vector<korr::String> logChannelNames() const;
    LogChannelMappingList defaultMappings() const;
    void mergeMappings(const LogChannelMappingList& defaults);
    LogChannelMappingList mappings() const { return handler_->mappings(); }
    void setMappings(const LogChannelMappingList& list);
    void replaceMappings(const LogChannelMappingList& list);
    // Throws what writing the file throws.
    void saveMappings(const korr::String& path);
    // Nothing when the file does not exist; what reading it throws.
    void loadMappings(const korr::String& path);
    void onDefinitionChanged();
    bool mappingsApproved() const { return mappingsApproved_; }
    void setMappingsApproved(bool on) { mappingsApproved_ = on; }

    // ---- Starting ----
    bool startPlayback();
    bool checkMappings();
    bool findDuplicateMappings(const LogChannelMappingList& list, wxWindow* parent);

    // ---- Configuration dialog ----
    void openConfigDialog();
    LogTransportConfigDialog* configDialog() const;

    // ---- Session and settings ----
    void setSession(IViewSession* session) override;
    void defineProperties(korr::PropertyModel& model) override;
    void serialize(korr::Archive& archive) override;
    void collectObjects(ViewObjectList&) override {}
    void setPageBackground(const wxColour&) override {}
    void configure() override { openConfigDialog(); }
    // The workspace's view commands while this view is the current one:
    // configure, the palette, close log; the zoom and expand commands are
    // the log view's (handled, and passed to it once it is hosted here).
    bool onConfigure(bool checked, ActionEventArgs& args) override;
    bool onEditPalette(bool checked, ActionEventArgs& args) override;
    bool onCloseLog(bool checked, ActionEventArgs& args) override;
    bool onZoomToSelection(bool checked, ActionEventArgs& args) override;
    bool onZoomToMainLayer(bool checked, ActionEventArgs& args) override;
    bool onZoomToAll(bool checked, ActionEventArgs& args) override;
    bool onVerticalExpandAll(bool checked, ActionEventArgs& args) override;
    bool onVerticalUnExpandAll(bool checked, ActionEventArgs& args) override;
    // The log view's command of that name ("zoomToSelection", "zoomToMainLayer",
    // "zoomToAll", "verticalExpandAll", "verticalUnExpandAll"); set by the
    // analysis views when they host the log view here.
    std::function<void(const char* command)> logViewCommand;
    // After the view's own items: "Configure..." and "Close Log", enabled
    // while a log is loaded.
    void addContextMenuItems(korr::gui::wx::MenuPopup& menu, MenuStyle style,
                             wxContextMenuEvent* event) override;
    void loadSettings();
    void saveSettings();
    // The two files, in the roaming data folder.
    static korr::String settingsPath();
    static korr::String channelsPath();
    // The content of the settings file (also the view's state in a layout,
    // there followed by the mappings).
    void serializeSettings(korr::Archive& archive, bool withMappings);

    // While a scope lives the main frame is creating or showing the panel:
    // setting the log file name opens nothing then.
    class CreationScope
    {
    public:
        CreationScope();
        ~CreationScope();
        CreationScope(const CreationScope&) = delete;
        CreationScope& operator=(const CreationScope&) = delete;
        static bool active();
    };

    // The data source of the logs the panel opens (null: the loader's choice
    // by the file's kind); tests give logs held in memory.
    lumo::LogFile::SourceFactory sourceFactory;

    // ---- Parts, for the main frame and the tests ----
    LogPlaybackHandler& handler() { return *handler_; }
    lumo::LogContextImpl& logContext() { return *context_; }
    wxWindow* logViewHost() const { return logViewHost_; }
    // The log view in the host, on the panel's own log context.
    lumo::LogViewPanel* logView() const { return logView_; }
    korr::gui::wx::FileBrowseEdit* filePicker() const { return picker_; }
    korr::gui::wx::BitmapButton* playButton() const { return play_; }
    korr::gui::wx::BitmapButton* stopButton() const { return stop_; }
    korr::gui::wx::BitmapButton* rewindButton() const { return rewind_; }
    korr::gui::wx::BitmapButton* loopButton() const { return loopButton_; }
    korr::gui::wx::BitmapButton* configureButton() const { return configure_; }
    korr::String positionText() const;
    vellora::Ecu* sessionEcu() const;
    vellora::Vdf* sessionDefinition() const;

private:
    void runLogViewCommand(const char* command);
    void updateButtons();
    void updateLoopButton();
    void showPosition(lumo::TimeValue time);
    void onPlaybackStarted();
    void onPlaybackStopped(const korr::String& text);
    void closeAllLogs();
    PlaybackSession playbackSession() const;
    void attachEcu(vellora::Ecu* ecu);
    void detachEcu();

    korr::gui::wx::FileBrowseEdit* picker_ = nullptr;
    korr::gui::wx::BitmapButton* rewind_ = nullptr;
    korr::gui::wx::BitmapButton* play_ = nullptr;
    korr::gui::wx::BitmapButton* stop_ = nullptr;
    korr::gui::wx::BitmapButton* loopButton_ = nullptr;
    korr::gui::wx::BitmapButton* configure_ = nullptr;
    korr::gui::wx::Label* position_ = nullptr;
    wxWindow* logViewHost_ = nullptr;
    lumo::LogViewPanel* logView_ = nullptr;
    std::unique_ptr<lumo::LogContextImpl> context_;
    std::unique_ptr<LogPlaybackHandler> handler_;
    bool loop_ = true;
    bool playing_ = false;
    bool mappingsApproved_ = false;
    korr::String currentLogPath_;
    korr::GuardedPtr<LogTransportConfigDialog> dialog_;
    korr::GuardedPtr<vellora::Ecu> ecu_;
    korr::SignalConnectionTemporary definitionConnection_;
    bool settingsLoaded_ = false;
    lumo::LogFile* announcing_ = nullptr;
};

// Registers "LogTransportPanel" with the view registry: the one panel,
// created on the first request and moved to the parent of a later one.
void registerLogPlaybackViews();

} // namespace txcore
