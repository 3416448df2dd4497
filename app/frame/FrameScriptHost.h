#pragma once
// FrameScriptHost: the main frame as the host of the application's scripts.
// As the host of the script objects it answers them with the mediator's
// connect, verify, close, store and modified mark, the frame's full-screen
// mode, PC logging (asking to set it up when there is no logging page yet),
// log playback (the log transport shown first), channel freeze and
// minimum/maximum tracking, and the current session's units. As the script
// host of the contexts the program makes (page scripts, function objects'
// and channel scripts, the calibration tools' site scripts) it gives their
// global functions the frame's status messages (trace), the frame as top
// window, the frame's action table (InvokeAction), the user wizards
// (RunWizard) and the user settings, and their objects the application's
// script object, the current session and the script editors.
//
// The frame owns it, hands it to its script object and to every script
// context it has made. What it works with comes in its Context: the window
// its question opens over and its Host, through which it reaches the
// frame's mediator, session, command history, full-screen mode, logging
// pages, channel commands, status messages, actions, wizards, settings and
// script object. Main thread only.
#include "app/scripting/IAppScriptHost.h"
#include "app/scripting/IScriptHost.h"

class EcuMediator;
class wxWindow;

namespace korr {
class UserSettings;
}

namespace txcore {

class AppActions;
class AppScript;
class LogTransportPanel;
class PCLoggingPanel;
class Session;
class UserWizardModel;

class FrameScriptHost final : public IAppScriptHost, public IScriptHost
{
public:
    class Host
    {
    public:
        virtual ~Host() = default;
        // The frame's mediator and current session, or null.
        virtual EcuMediator* mediator() = 0;
        virtual Session* session() = 0;
        // The frame's connect and disconnect.
        virtual void connect() = 0;
        virtual void disconnect() = 0;
        virtual korr::UndoHandler& commandHistory() = 0;
        virtual void showFullScreen(bool on) = 0;
        virtual bool isFullScreen() = 0;
        // The logging pages, made on first use; null while no tab can be
        // made.
        virtual PCLoggingPanel* showPcLogging(bool select) = 0;
        virtual LogTransportPanel* showLogTransport(bool select) = 0;
        virtual void setFrozen(bool on) = 0;
        virtual bool isFrozen() = 0;
        virtual void resetChannelMinMax() = 0;
        // A status message of the frame: the text, its kind (0 trace, 1
        // detail, 3 error) and whether the status panel may pop up.
        virtual void addStatusMessage(const korr::String& text, int kind, bool show) = 0;
        // The frame's action table, the user-wizard model and the
        // application's script object; each null while there is none.
        virtual AppActions* actions() = 0;
        virtual UserWizardModel* wizardModel() = 0;
        virtual AppScript* appScript() = 0;
        virtual korr::UserSettings& userSettings() = 0;
    };

    // What the host works with; each referred object outlives it.
    struct Context
    {
        wxWindow& parent;
        Host& host;
    };

    explicit FrameScriptHost(Context context);
    FrameScriptHost(const FrameScriptHost&) = delete;
    FrameScriptHost& operator=(const FrameScriptHost&) = delete;

    // ---- IAppScriptHost ----
    void connectEcu() override { host_.connect(); }
    void verifyCalibration() override;
    void closeConnection() override { host_.disconnect(); }
    korr::UndoHandler& commandHistory() override { return host_.commandHistory(); }
    vellora::Ecu* scriptEcu() override;
    bool commitCalibration(vellora::Ecu& ecu) override;
    void markCalibrationModified() override;
    void setFullScreen(bool on) override { host_.showFullScreen(on); }
    bool isFullScreen() override { return host_.isFullScreen(); }
    void startPCLogging() override;
    void stopPCLogging() override;
    void startLogPlayback() override;
    void stopLogPlayback() override;
    void seekLogPlayback(std::int64_t positionNs) override;
    void setFreezeChannels(bool on) override { host_.setFrozen(on); }
    bool isFreezeChannels() override { return host_.isFrozen(); }
    void resetChannelMinMax() override { host_.resetChannelMinMax(); }
    const korr::units::UnitsModel* unitsModel() override;
    std::optional<korr::String> unitPreference(const korr::String& userScalar) override;
    bool setUnitPreference(const korr::String& userScalar,
                           const korr::units::UnitRef& unit) override;

    // ---- IScriptHost ----
    // The frame's status message of that kind.
    void trace(const korr::String& message, int level, bool showPanel) override;
    wxWindow* topWindow() override { return &parent_; }
    korr::gui::wx::Action* findAction(const korr::String& id) override;
    // The model's wizard of that id in a window of its own over the frame;
    // false, nothing shown, without the model or such a wizard.
    bool runUserWizard(const korr::String& id) override;
    korr::ISettings* settings() override;
    // The user settings keep no text lists for script contexts.
    std::vector<korr::String> contextTexts() override { return {}; }
    AppScript* appScript() override { return host_.appScript(); }
    // While the frame has a session: its definition, the mediator's ECU and
    // the application's script object.
    AsyncScriptSession scriptSession() override;
    bool openScriptEditor(IScriptable* script) override;

private:
    wxWindow& parent_;
    Host& host_;
};

} // namespace txcore
