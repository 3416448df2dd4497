#pragma once
// lumo::MathChannelDialog: a math channel of a log context typed in a math
// script panel: its name, its script (coloured, completed from the context's
// math information, errors marked), "Check" compiles it against the
// information and says "Maths OK" or the first error; OK writes the channel
// into the context's second math set and closes only when the name is set
// and the script checks. The typed name is made an identifier name first
// ("Temp°C [x]" becomes "TempdegC _x_").
//
// lumo::MathChannelCommand: the log view's command around it: "Add Math
// Channel..." in the menu of a right click on the view's lanes runs the
// dialog and, once the channel list of the context holds the new channel,
// shows it in the lane that was clicked, as a channel dropped there would
// be (without a clicked lane: in the view's one empty lane, else in a new
// lane; an edited channel already shown stays where it is); "View
// Options..." there shows the view's options panel, "Configure Lanes..."
// the lane configuration and "Channel Properties..." the properties of the
// clicked lane's channels. The channel list is followed through its own
// change signal, which comes after the list is rebuilt.
//
// Main thread only.
#include "analysis/logdata/LogTraceInfoConfig.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"

#include <functional>
#include <memory>
#include <vector>
#include <wx/dialog.h>
#include <wx/weakref.h>

class wxButton;
class wxMenu;
class wxStaticText;
class wxTextCtrl;

namespace lumo {

class LogContextImpl;
class LogLane;
class LogViewImpl;
class MathScriptPanel;

class MathChannelDialog : public wxDialog
{
public:
    // With the name of a definition of the second math set, its script is
    // shown for editing.
    MathChannelDialog(wxWindow* parent, LogContextImpl& context, const korr::String& name = {});
    ~MathChannelDialog() override;

    MathScriptPanel& scriptPanel() const { return *script_; }
    wxTextCtrl& nameField() const { return *name_; }
    wxButton& checkButton() const { return *check_; }
    wxStaticText& statusLine() const { return *status_; }

    // Marks the script's errors; true when there are none.
    bool check();
    // check, then writes the channel; false (the dialog stays) without a
    // name or with errors.
    bool apply();
    const korr::String& writtenName() const { return written_; }

private:
    void setStatus(const korr::String& text, bool error);

    LogContextImpl& context_;
    wxTextCtrl* name_ = nullptr;
    MathScriptPanel* script_ = nullptr;
    wxButton* check_ = nullptr;
    wxStaticText* status_ = nullptr;
    korr::String written_;
};

class MathChannelCommand : public korr::GuardedObject
{
public:
    MathChannelCommand(LogViewImpl& view, LogContextImpl& context);
    ~MathChannelCommand() override;
    MathChannelCommand(const MathChannelCommand&) = delete;
    MathChannelCommand& operator=(const MathChannelCommand&) = delete;

    // Runs the dialog modally (the runner is for tests: it gets the dialog
    // and answers its modal result in place of ShowModal); a written
    // channel goes to the lane (see showInLane).
    void run(wxWindow* parent, const korr::String& name = {}, LogLane* lane = nullptr);
    using Runner = std::function<int(MathChannelDialog&)>;
    void setRunner(Runner runner) { runner_ = std::move(runner); }

    // Shows the name in the lane (while it is still in the view), else in
    // the view's one empty lane or a new lane; now, or, while the channel
    // list does not hold the name yet, once it does.
    void showInLane(const korr::String& name, LogLane* lane = nullptr);
    std::vector<korr::String> pending() const;

    // The lanes' context menu and its choice.
    static constexpr int kAddMathChannelId = 1;
    static constexpr int kViewOptionsId = 2;
    static constexpr int kConfigureLanesId = 3;
    static constexpr int kChannelPropertiesId = 4;
    // With the channels of the lane under the click, "Channel Properties..."
    // opens their properties.
    std::unique_ptr<wxMenu> contextMenu(const std::vector<korr::String>& laneChannels = {});
    // The menu of a click on the lane (none: off the lanes): its channels'
    // properties, and "Add Math Channel..." puts the new channel into it.
    std::unique_ptr<wxMenu> contextMenu(LogLane* lane);
    void menuChosen(int id, wxWindow* parent);
    // "Configure Lanes...": the lane configuration panel in a dialog of its
    // own, raised when it is open already.
    void showLaneConfig(wxWindow* parent);
    wxDialog* laneConfigDialog() const { return laneConfig_.get(); }

    // "View Options...": the view's options panel in a dialog of its own,
    // raised when it is open already.
    void showViewOptions(wxWindow* parent);
    wxDialog* viewOptionsDialog() const { return viewOptions_.get(); }

private:
    // A channel waiting for the channel list, with the lane it goes to.
    struct Pending
    {
        korr::String name;
        korr::GuardedPtr<ILogTraceLane> lane;
    };
    void addPending();
    LogLane* laneInView(const korr::GuardedPtr<ILogTraceLane>& lane) const;

    LogViewImpl& view_;
    LogContextImpl& context_;
    Runner runner_;
    std::vector<Pending> pending_;
    wxWeakRef<wxDialog> viewOptions_;
    wxWeakRef<wxDialog> laneConfig_;
    std::vector<korr::String> menuChannels_;
    korr::GuardedPtr<ILogTraceLane> menuLane_;
};

} // namespace lumo
