#pragma once
// StatusPane: the "Status" tool window, the status messages of the session's
// ECU connection (the ECU mediator's status message model, shown with the
// model's own columns; the pane keeps no copy). The newest message stays in
// view while the user has not scrolled away from the last row; an error
// message (level 3) pops the pane out of its auto-hide strip without taking
// the focus. Its context menu adds "Auto show when connecting" (the inverse
// of the user setting "suppress_status_popup", saved when chosen) and "Copy
// to clipboard" (every message's text, oldest first; an empty text without
// messages). There is one pane per process ("StatusPane" in the view
// registry). Main thread only.
#include "app/views/AppViewPanel.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"

class StatusMessageModel;

namespace korr {
class UserSettings;
namespace gui::wx {
class ModelGridAuto;
}
} // namespace korr

namespace vellora {
class Ecu;
}

namespace txcore {

class StatusPane : public AppViewPanel
{
public:
    explicit StatusPane(wxWindow* parent);
    ~StatusPane() override;

    korr::gui::wx::ModelGridAuto* grid() const { return grid_; }
    StatusMessageModel* messageModel() const { return messageModel_; }
    vellora::Ecu* ecu() const { return ecu_; }
    bool followEnd() const { return followEnd_; }

    // The settings "Auto show when connecting" reads and saves; unset: the
    // application's.
    void setUserSettings(korr::UserSettings* settings) { settings_ = settings; }

    // ---- AppView
    void setSession(IViewSession* session) override;
    void serialize(korr::Archive& archive) override;
    void collectObjects(ViewObjectList& list) override {}
    void setPageBackground(const wxColour& colour) override {}
    void addContextMenuItems(korr::gui::wx::MenuPopup& menu, MenuStyle style,
                             wxContextMenuEvent* event) override;
    korr::gui::wx::Icon icon() override;

    // The pane's window was asked to close.
    korr::Signal<> closing;

private:
    void onMessagesChanged();
    korr::UserSettings& userSettings() const;

    korr::gui::wx::ModelGridAuto* grid_ = nullptr;
    vellora::Ecu* ecu_ = nullptr;
    StatusMessageModel* messageModel_ = nullptr;
    korr::SignalConnectionTemporary modelChanged_;
    bool followEnd_ = true;
    korr::UserSettings* settings_ = nullptr;
};

} // namespace txcore
