/*
 * Keeps a window's colours, painting, focus state and delayed layout in step with the theme and
 * the application. Every constructor ends in construct, which registers the panel with its two
 * colours and the application's focus signal; the destructor undoes this. A colour change arrives
 * at onColourChanged, and applyColours copies both colours to the base window and asks for a
 * repaint. Painting then goes through onPaint to render, which draws the callback's content and
 * the border.
 */
#include "gui/widgets/Panel.h"

#include "core/runtime/threads/MessageDelegate.h"
#include "gui/graphics/SystemColours.h"
#include "gui/widgets/App.h"

#include <wx/dcclient.h>
#include <wx/settings.h>

namespace korr::gui::wx {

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
    // The colours hold this panel as an observer and the focus handler captures it, so all three
    // links are cut before any member is destroyed.
    background_.removeObserver(this);
    foreground_.removeObserver(this);
    focusConnection_.disconnect();
}

void Panel::construct()
{
    // Windows made without an application object still follow the
    // platform's colours.
    ensureSystemColourSource();
    // The first values are assigned before the panel observes them, so the explicit applyColours
    // call is what puts them on the window.
    background_ = SmartColour(wxSYS_COLOUR_BTNFACE);
    foreground_ = SmartColour(wxSYS_COLOUR_BTNTEXT);
    background_.addObserver(this);
    foreground_.addObserver(this);
    applyColours();
    Bind(wxEVT_ERASE_BACKGROUND, [this](wxEraseEvent& event) { onEraseBackground(event); });
    Bind(wxEVT_PAINT, [this](wxPaintEvent& event) { onPaint(event); });
    themedBorder_.attach(this);
    // Without an application object there is no focus signal to connect to, and hadFocus_ then
    // stays false unless a subclass calls onFocusChanged itself.
    if (App* app = App::instance())
        focusConnection_ = app->focusChanged.connect(
            this, [this](wxWindow* lost, wxWindow* gained) { onFocusChanged(lost, gained); });
}

void Panel::applyColours()
{
    // The base versions are called on purpose: the panel's own setters would replace the smart
    // colours with fixed ones and stop them following the theme.
    wxPanel::SetBackgroundColour(toColour(background_));
    wxPanel::SetForegroundColour(toColour(foreground_));
    Refresh();
}

wxColour Panel::backgroundColour() const
{
    if (inheritBackground_ && GetParent())
        return GetParent()->GetBackgroundColour();
    return toColour(background_);
}

bool Panel::SetBackgroundColour(const wxColour& colour)
{
    // Told observers apply both colours: the window colour is set after.
    background_ = toSmartColour(colour);
    const bool result = wxPanel::SetBackgroundColour(colour);
    Refresh();
    return result;
}

bool Panel::SetForegroundColour(const wxColour& colour)
{
    foreground_ = toSmartColour(colour);
    const bool result = wxPanel::SetForegroundColour(colour);
    Refresh();
    return result;
}

void Panel::setBackgroundSmartColour(const SmartColour& colour)
{
    background_ = colour;
    applyColours();
}

void Panel::setForegroundSmartColour(const SmartColour& colour)
{
    foreground_ = colour;
    applyColours();
}

void Panel::setInheritBackground()
{
    inheritBackground_ = true;
    SetBackgroundStyle(wxBG_STYLE_SYSTEM);
    SetOwnBackgroundColour(wxNullColour);
    // The window gets a copy of the parent's colour once, while backgroundColour asks the parent
    // at each call, so erasing and render use the parent's colour of that moment.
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
    // Climbs from the focused window towards the top; meeting this panel on the way means the
    // focus is inside. With no focused window the loop does not run and the answer is false.
    for (const wxWindow* window = wxWindow::FindFocus(); window; window = window->GetParent())
        if (window == this)
            return true;
    return false;
}

void Panel::layoutLater()
{
    if (layoutPending_)
        return;
    // Three calls before the message runs post one message, since the second and third find the
    // flag set.
    layoutPending_ = true;
    // The message may outlive the panel, so it carries a guarded pointer, which reads as null once
    // the panel is gone.
    GuardedPtr<Panel> self(this);
    MessageDelegateServer::instance().post(makeMessageDelegate([self] {
        if (!self)
            return;
        // Cleared before Layout, so that a request made during the layout posts a new message
        // instead of being lost.
        self->layoutPending_ = false;
        self->Layout();
    }));
}

void Panel::onColourChanged(IColourSource*)
{
    applyColours();
}

void Panel::onColourSourceReplaced(IColourSource*, IColourSource*)
{
    // The colour follows the replacement and tells of its new value itself.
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
    // With focusWithin_ set, a move from one child to another leaves the answer true, so the frame
    // is not repainted.
    if (focused == hadFocus_)
        return;
    hadFocus_ = focused;
    // The frame is drawn with the focus colour while the panel has the focus.
    Refresh();
}

void Panel::onEraseBackground(wxEraseEvent& event)
{
    // A panel in paint style does its whole drawing in the paint handler; erasing first would only
    // add flicker.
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

void Panel::render(wxDC& dc)
{
    dc.SetBackground(wxBrush(backgroundColour()));
    if (paintCallback_)
        paintCallback_(paintData_, dc);
    themedBorder_.paint(*this, dc);
}

void Panel::onPaint(wxPaintEvent& event)
{
    // With nothing of its own to draw, the panel passes the event on before any paint context is
    // made, leaving the painting to the library.
    if (!paintCallback_ && !themedBorder_.enabled) {
        event.Skip();
        return;
    }
    wxPaintDC dc(this);
    render(dc);
}

} // namespace korr::gui::wx
