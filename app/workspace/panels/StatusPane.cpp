#include "app/workspace/panels/StatusPane.h"

#include "app/mediator/EcuMediator.h"
#include "app/mediator/StatusMessageModel.h"
#include "app/session/Session.h"
#include "app/settings/UserSettings.h"
#include "app/views/ViewRegistry.h"
#include "app/workspace/panels/WorkspaceArea.h"
#include "core/foundation/archive/Archive.h"
#include "ecu/commsapi/EcuError.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/Menu.h"

#include <wx/sizer.h>

namespace txcore {

namespace gw = korr::gui::wx;
using korr::String;

StatusPane::StatusPane(wxWindow* parent) : AppViewPanel(parent, "Status", wxBORDER_NONE)
{
    grid_ = new gw::ModelGridAuto(this, wxHSCROLL | wxVSCROLL);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid_, 1, wxEXPAND | wxALL, 0);
    SetSizer(sizer);
    grid_->scrolled.connect(this, [this](int, int) { followEnd_ = grid_->isScrolledToBottom(); });
    // The grid's own context menus are the view's.
    grid_->Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& e) { onContextMenu(e); });
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& e) {
        closing.emit();
        e.Skip();
    });
}

StatusPane::~StatusPane()
{
    modelChanged_.disconnect();
    grid_->scrolled.disconnect(this);
    grid_->detachModel();
}

korr::UserSettings& StatusPane::userSettings() const
{
    return settings_ ? *settings_ : korr::UserSettings::instance();
}

void StatusPane::setSession(IViewSession* session)
{
    AppViewPanel::setSession(session);
    grid_->detachModel();
    if (messageModel_) {
        modelChanged_.disconnect();
        modelChanged_ = {};
        messageModel_ = nullptr;
    }
    auto* main = dynamic_cast<Session*>(session);
    ecu_ = main ? main->ecu() : nullptr;
    EcuMediator* mediator = main ? main->mediator() : nullptr;
    if (!mediator)
        return;
    messageModel_ = &mediator->statusMessages();
    grid_->setModel(&messageModel_->model());
    modelChanged_ = messageModel_->changed.connect(this, [this] { onMessagesChanged(); });
    if (followEnd_)
        grid_->scrollToBottom();
}

void StatusPane::onMessagesChanged()
{
    const StatusMessage* newest = messageModel_ ? messageModel_->lastMessage() : nullptr;
    if (newest && newest->level == vellora::CommsMsgError && isAutoHiddenInWorkspace(this))
        (void)revealInWorkspace(this);
    if (followEnd_)
        grid_->scrollToBottom();
}

void StatusPane::serialize(korr::Archive& archive)
{
    AppViewPanel::serialize(archive);
}

void StatusPane::addContextMenuItems(gw::MenuPopup& menu, MenuStyle style,
                                     wxContextMenuEvent* event)
{
    AppViewPanel::addContextMenuItems(menu, style, event);
    korr::GuardedPtr<korr::GuardedObject> alive(static_cast<korr::GuardedObject*>(this));
    menu.appendCheckItem(korr::translate(String("Auto show when connecting")),
                         !userSettings().suppressStatusPopup(), [this, alive] {
                             if (!alive)
                                 return;
                             korr::UserSettings& settings = userSettings();
                             settings.setSuppressStatusPopup(!settings.suppressStatusPopup());
                             settings.save();
                         });
    menu.appendItemWithHelp(korr::translate(String("Copy to clipboard")),
                            korr::translate(String("Copy all status text to the clipboard")),
                            gw::loadIcon("copy.png"), [this, alive] {
                                if (alive && messageModel_)
                                    messageModel_->copyToClipboard();
                            });
}

gw::Icon StatusPane::icon()
{
    return gw::loadIcon("status.png");
}

} // namespace txcore
