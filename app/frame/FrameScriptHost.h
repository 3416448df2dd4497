#pragma once
// FrameScriptHost: the main frame as the host of the application's script
// objects. It answers them with the mediator's connect, verify, close,
// store and modified mark, the frame's full-screen mode, PC logging (asking
// to set it up when there is no logging page yet), log playback (the log
// transport shown first), channel freeze and minimum/maximum tracking, and
// the current session's units.
//
// The frame owns it and hands it to its script object. What it works with
// comes in its Context: the window its question opens over and its Host,
// through which it reaches the frame's mediator, session, command history,
// full-screen mode, logging pages and channel commands. Main thread only.
#include "app/scripting/IAppScriptHost.h"

class EcuMediator;
class wxWindow;

namespace txcore {

class LogTransportPanel;
class PCLoggingPanel;
class Session;

class FrameScriptHost final : public IAppScriptHost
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

private:
    wxWindow& parent_;
    Host& host_;
};

} // namespace txcore
