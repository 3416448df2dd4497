#include "gui/windows/Frame.h"

#include "core/foundation/base/Exception.h"
#include "core/models/properties/SettingsProperty.h"
#include "gui/graphics/SystemColours.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/FirstShowPlacement.h"
#include "gui/widgets/GeometrySetting.h"

#include <wx/accel.h>
#include <wx/settings.h>

namespace korr::gui::wx {

Frame::Frame(wxWindow* parent, const wxString& title, long style, wxWindowID id)
    : wxFrame(parent, id, title, wxDefaultPosition, wxDefaultSize, style, "frame")
{
    construct();
}

Frame::Frame(wxWindow* parent, const wxString& title, long style, const wxString& name,
             const wxSize& size)
    : wxFrame(parent, wxID_ANY, title, wxDefaultPosition, size, style, name)
{
    construct();
}

Frame::Frame(wxWindow* parent, const wxString& title, const wxPoint& position, const wxSize& size,
             const wxString& name)
    : wxFrame(parent, wxID_ANY, title, position, size, kPopupStyle, name)
{
    construct();
}

Frame::~Frame()
{
    placement_.reset();
}

void Frame::keepFirstPlacement()
{
    if (!placement_)
        placement_ = std::make_unique<FirstShowPlacement>(*this);
}

bool Frame::Show(bool show)
{
    if (show && !IsShown() && placement_)
        placement_->aboutToShow();
    return wxFrame::Show(show);
}

void Frame::DoSetSize(int x, int y, int width, int height, int sizeFlags)
{
    if (placement_)
        placement_->programMove([&] { wxFrame::DoSetSize(x, y, width, height, sizeFlags); });
    else
        wxFrame::DoSetSize(x, y, width, height, sizeFlags);
}

void Frame::construct()
{
    ensureSystemColourSource();
    SetBackgroundColour(systemColour(wxSYS_COLOUR_BTNFACE));
    SetForegroundColour(systemColour(wxSYS_COLOUR_BTNTEXT));
    Bind(wxEVT_CHAR_HOOK, &Frame::onCharHook, this);
}

String Frame::geometrySettingKey() const
{
    if (settingsKey_.empty())
        throw InternalException("geometrySettingKey: Must set a default via setSettingsKey first");
    return settingsKey_ + String("/geometry");
}

std::shared_ptr<SettingsPropertyLambda> Frame::geometrySetting(const String& key)
{
    return GeometrySetting(key.empty() ? geometrySettingKey() : key, this);
}

void Frame::onCharHook(wxKeyEvent& event)
{
    declinedCommand_ = -1;
    // The key of a control in a frame floating on this one comes here too
    // when that frame leaves it alone: it keeps the shortcuts it shares.
    auto* origin = dynamic_cast<wxWindow*>(event.GetEventObject());
    const wxAcceleratorTable* table = GetAcceleratorTable();
    const int command = table && table->IsOk() ? table->GetCommand(event) : -1;
    if (command == -1 || (origin && wxGetTopLevelParent(origin) != this)) {
        event.Skip();
        return;
    }
    ActionHandler& handler = ActionHandler::instance();
    handler.resetMenuSelection();
    wxCommandEvent menuEvent(wxEVT_MENU, command);
    menuEvent.SetEventObject(this);
    declinedCommand_ = -1;
    HandleWindowEvent(menuEvent);
    if (handler.lastDispatchHandled())
        return;
    // Declined: the key goes on to the focused control. The library looks
    // the key up in the accelerator table again once the control has seen
    // it; that second command is passed over until this key is done.
    declinedCommand_ = command;
    CallAfter([this] { declinedCommand_ = -1; });
    event.Skip();
}

bool Frame::ProcessEvent(wxEvent& event)
{
    if (declinedCommand_ != -1 && event.GetEventType() == wxEVT_MENU &&
        event.GetId() == declinedCommand_)
        return false;
    return wxFrame::ProcessEvent(event);
}

} // namespace korr::gui::wx
