#include "gui/widgets/Panel.h"

#include "core/runtime/threads/MessageDelegate.h"
#include "gui/widgets/App.h"

#include <wx/dcclient.h>
#include <wx/settings.h>

namespace korr::gui::wx {

wxColour Panel::Colour::value() const
{
    if (entry < 0)
        return fixed;
    return wxSystemSettings::GetColour(static_cast<wxSystemColour>(entry));
}

Panel::Panel(wxWindow* parent, long style)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, darkSafeThemeBorder(style),
              "panel")
{
    construct();
}

Panel::Panel(wxWindow* parent, const wxString& name, long style)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, darkSafeThemeBorder(style), name)
{
    construct();
}

Panel::Panel(wxWindow* parent, wxWindowID, const wxPoint&, const wxSize&, long style,
             const wxString& name)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, darkSafeThemeBorder(style), name)
{
    construct();
}

Panel::~Panel()
{
    focusConnection_.disconnect();
}

void Panel::construct()
{
    background_.entry = wxSYS_COLOUR_BTNFACE;
    foreground_.entry = wxSYS_COLOUR_BTNTEXT;
    applyColours();
    Bind(wxEVT_SYS_COLOUR_CHANGED, [this](wxSysColourChangedEvent& event) {
        applyColours();
        event.Skip();
    });
    Bind(wxEVT_ERASE_BACKGROUND, [this](wxEraseEvent& event) { onEraseBackground(event); });
    Bind(wxEVT_PAINT, [this](wxPaintEvent& event) { onPaint(event); });
    if (App* app = App::instance())
        focusConnection_ = app->focusChanged.connect(
            this, [this](wxWindow* lost, wxWindow* gained) { onFocusChanged(lost, gained); });
}

void Panel::applyColours()
{
    wxPanel::SetBackgroundColour(background_.value());
    wxPanel::SetForegroundColour(foreground_.value());
    Refresh();
}

wxColour Panel::backgroundColour() const
{
    if (inheritBackground_ && GetParent())
        return GetParent()->GetBackgroundColour();
    return background_.value();
}

bool Panel::SetBackgroundColour(const wxColour& colour)
{
    background_ = Colour{-1, colour};
    const bool result = wxPanel::SetBackgroundColour(colour);
    Refresh();
    return result;
}

bool Panel::SetForegroundColour(const wxColour& colour)
{
    foreground_ = Colour{-1, colour};
    const bool result = wxPanel::SetForegroundColour(colour);
    Refresh();
    return result;
}

void Panel::setBackgroundSystemColour(int entry)
{
    background_ = Colour{entry, wxColour()};
    applyColours();
}

void Panel::setForegroundSystemColour(int entry)
{
    foreground_ = Colour{entry, wxColour()};
    applyColours();
}

void Panel::setInheritBackground()
{
    inheritBackground_ = true;
    SetBackgroundStyle(wxBG_STYLE_SYSTEM);
    SetOwnBackgroundColour(wxNullColour);
    if (GetParent())
        wxPanel::SetBackgroundColour(GetParent()->GetBackgroundColour());
}

void Panel::setPaintCallback(PaintCallback callback, void* data)
{
    paintCallback_ = callback;
    paintData_ = data;
    Refresh();
}

bool Panel::AcceptsFocus() const
{
    if (focusMode_ == -1)
        return wxPanel::AcceptsFocus();
    return focusMode_ == 0;
}

bool Panel::AcceptsFocusFromKeyboard() const
{
    if (focusMode_ == -1)
        return wxPanel::AcceptsFocusFromKeyboard();
    return focusMode_ == 0;
}

bool Panel::AcceptsFocusRecursively() const
{
    if (focusMode_ == -1)
        return wxPanel::AcceptsFocusRecursively();
    return focusMode_ == 0;
}

bool Panel::HasFocus() const
{
    if (!focusWithin_)
        return wxPanel::HasFocus();
    for (const wxWindow* window = wxWindow::FindFocus(); window; window = window->GetParent())
        if (window == this)
            return true;
    return false;
}

void Panel::layoutLater()
{
    if (layoutPending_)
        return;
    layoutPending_ = true;
    GuardedPtr<Panel> self(this);
    MessageDelegateServer::instance().post(makeMessageDelegate([self] {
        if (!self)
            return;
        self->layoutPending_ = false;
        self->Layout();
    }));
}

void Panel::colourChanged()
{
    applyColours();
}

void Panel::colourSourceReplaced()
{
    applyColours();
}

void Panel::DoEnable(bool enable)
{
    wxPanel::DoEnable(enable);
    Refresh();
}

void Panel::onFocusChanged(wxWindow*, wxWindow*)
{
    if (!trackFocus_)
        return;
    const bool focused = HasFocus();
    if (focused == hadFocus_)
        return;
    hadFocus_ = focused;
    // The frame is drawn with the focus colour while the panel has the focus.
    Refresh();
}

void Panel::onEraseBackground(wxEraseEvent& event)
{
    if (GetBackgroundStyle() == wxBG_STYLE_PAINT)
        return;
    wxDC* dc = event.GetDC();
    if (!dc) {
        event.Skip();
        return;
    }
    dc->SetBackground(wxBrush(backgroundColour()));
    dc->Clear();
}

void Panel::onPaint(wxPaintEvent& event)
{
    if (!paintCallback_) {
        event.Skip();
        return;
    }
    wxPaintDC dc(this);
    dc.SetBackground(wxBrush(backgroundColour()));
    paintCallback_(paintData_, dc);
}

} // namespace korr::gui::wx
