#pragma once
// txcore::PCLoggingPanel ("PCLoggingPanel"): the PC logging page. The
// logging controls (PCLoggingControls, "PC Logging") above the "Channels"
// grid of the ECU objects to log, each with its update-rate code (0
// "Fastest" to 7 "Slowest", 3 the default). It owns the recording's
// PCLoggingHandler, feeds it the grid's channels, starts a log at the path
// the controls prepare and turns the engine's notices into button states,
// status lines, the PC logging state (stateSignal, also the controls') and
// the completion dialog, which then owns the finished log's writer.
//
// The "Value" column shows each object's newest reading while an ECU is
// set (a data listener of its own, request class 5).
//
// A channel added while logging is logged from its first sample on; a row
// removed stops its samples (its stream stays in the file). A stop through
// stop(false) (automation, scripts: tryStop) shows no completion dialog; the
// Stop button and the main frame's stop command show it.
//
// One panel per process (AppViewSingletonMixin): the view registry's
// factory hands out the live one, moved under the parent that asks. Every
// state it announces also goes to the application-wide PC logging state
// (PCLoggingStateHook, the main frame's signal while the frame lives),
// whoever made the panel: a page read from a layout tells the status bar
// as well as one the frame opened.
// Without a session the grid holds rows by name only and nothing starts.
// Main thread only.
#include "app/logging/PCLoggingDelegate.h"
#include "app/logging/PCLoggingHandler.h"
#include "app/logging/windows/PCLoggingStateHook.h"
#include "app/views/AppViewPanel.h"
#include "app/views/AppViewSingletonMixin.h"
#include "core/foundation/signals/Signal.h"

#include <memory>
#include <vector>

class StatusMessageModel;

namespace vellora {
class Ecu;
class MetaObject;
} // namespace vellora

namespace korr {
class ISession;
namespace gui::wx {
class ModelGridAuto;
} // namespace gui::wx
} // namespace korr

namespace txcore {

class PCLoggingChannelModel;
class PCLoggingControls;
class PCLoggingValueWatch;
class PCLoggingCompleteDialog;

// The rate codes' texts: "0 (Fastest)", "1 (Half Speed)", "2 (Quarter
// Speed)", "3 (Default)", "4" ... "6", "7 (Slowest)".
korr::String pcLoggingRateText(int code);

class PCLoggingPanel : public AppViewPanel,
                       public AppViewSingletonMixin<PCLoggingPanel>,
                       public PCLoggingDelegate
{
public:
    explicit PCLoggingPanel(wxWindow* parent);
    ~PCLoggingPanel() override;

    // ---- operations of the main frame, scripts and automation ----
    bool tryStart();
    bool tryStop();
    void stop(bool showCompleteDialog);
    void onStopClicked() { stop(true); }
    void addMarker();
    bool startLogging();
    korr::String folder() const;
    bool setFolder(const korr::String& folder);
    korr::String fileNameFormat() const;
    bool setFileNameFormat(const korr::String& pattern);
    int channelCount() const;
    korr::String channelName(int index) const;
    bool setChannel(int index, const korr::String& name);
    bool appendChannel(const korr::String& name);
    bool removeChannel(int index);
    void clearChannels();
    int channelRate(int index) const;
    void setChannelRate(int index, int code);
    // Appends the objects (false for none).
    bool addObjects(const std::vector<vellora::MetaObject*>& objects);
    // Appends the channels of the names that are not listed yet (unknown
    // names skipped); the number added. Channels dragged from a channel list
    // onto the page arrive here.
    int addChannelNames(const std::vector<korr::String>& names);
    bool canStart() const;
    void onChannelsChanged();

    // The XML text of an object's channel ("src_name" its name, its address
    // and size, the definition's objects at that address as outputs).
    static korr::String channelDescription(vellora::MetaObject& object, vellora::Ecu* ecu);

    // The status lines go to the mediator's messages (may be null).
    void setStatusMessages(StatusMessageModel* messages);

    // ---- PCLoggingDelegate ----
    void onStarting() override;
    void onStarted() override;
    void onStopped(const korr::String& error) override;

    // ---- AppView ----
    void setSession(IViewSession* session) override;
    void serialize(korr::Archive& archive) override;
    void collectObjects(ViewObjectList& list) override;
    void setPageBackground(const wxColour&) override {}
    bool Show(bool show = true) override;

    PCLoggingControls* controls() const { return controls_; }
    korr::gui::wx::ModelGridAuto* grid() const { return grid_; }
    PCLoggingHandler& handler() { return *handler_; }
    // The completion dialog made by the last stop, while it lives.
    PCLoggingCompleteDialog* completeDialog() const;
    // The "Value" column: a live reading of the object's, in its rows.
    void showValue(vellora::MetaObject* object, const korr::String& text);
    korr::String channelValue(int index) const;

    // 0 stopped, 1 starting, 2 started.
    korr::Signal<int> stateSignal;

private:
    vellora::Ecu* sessionEcu() const;
    vellora::MetaObject* lookUp(const korr::String& name) const;
    void addRowsToHandler();
    // Watches the live values of the rows' objects on the session's ECU.
    void watchValues();
    void emitState(int state);
    // stateSignal, then the application-wide state.
    void announce(int state);

    PCLoggingControls* controls_;
    korr::gui::wx::ModelGridAuto* grid_;
    std::unique_ptr<PCLoggingChannelModel> model_;
    std::unique_ptr<PCLoggingHandler> handler_;
    korr::ISession* ecuSession_ = nullptr;
    korr::GuardedPtr<vellora::Ecu> ecu_;
    std::vector<korr::SignalConnectionTemporary> ecuConnections_;
    korr::SignalConnectionTemporary timer_;
    korr::GuardedPtr<PCLoggingCompleteDialog> complete_;
    bool settingSession_ = false;
    std::vector<std::unique_ptr<PCLoggingValueWatch>> watches_;
    korr::GuardedPtr<vellora::Ecu> watchedEcu_;
};

} // namespace txcore
