#include "gui/widgets/RichTextEdit.h"

#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/SystemColours.h"
#include "gui/widgets/AnimTimer.h"

#include <wx/dcscreen.h>

namespace korr::gui::wx {

namespace {

constexpr long kBorderMask = 0x1f200000;

} // namespace

long RichTextEdit::adjustStyle(long style)
{
    if (isCustomTheme()) {
        const long border = style & kBorderMask;
        if (border == 0 || border == wxBORDER_THEME)
            style = (style & ~kBorderMask) | wxBORDER_SIMPLE;
    }
    return style;
}

RichTextEdit::RichTextEdit(wxWindow* parent, const String& text, long style)
    : RichTextEdit(parent, text, style, "text")
{}

RichTextEdit::RichTextEdit(wxWindow* parent, const String& text, long style, const String& name)
    : wxRichTextCtrl(parent, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, adjustStyle(style),
                     wxDefaultValidator, name)
{
    Bind(wxEVT_TEXT, &RichTextEdit::onText, this);
    Bind(wxEVT_KILL_FOCUS, &RichTextEdit::onKillFocus, this);
    Bind(wxEVT_SET_FOCUS, &RichTextEdit::onSetFocus, this);
    Bind(wxEVT_CLOSE_WINDOW, &RichTextEdit::onClose, this);
    Bind(wxEVT_SYS_COLOUR_CHANGED, &RichTextEdit::onSysColourChanged, this);
    keyKeeper_.attach(this, &isTextInputEvent);
    setUp();
}

void RichTextEdit::applyThemeColours()
{
    const wxColour background = systemColour(5);
    const wxColour foreground = systemColour(8);
    SetBackgroundColour(background);
    SetForegroundColour(foreground);
    wxRichTextAttr basic = GetBasicStyle();
    basic.SetTextColour(foreground);
    SetBasicStyle(basic);
    wxRichTextAttr defaults = GetDefaultStyleEx();
    defaults.SetTextColour(foreground);
    defaults.SetBackgroundColour(background);
    SetDefaultStyle(defaults);
    Refresh();
}

void RichTextEdit::setUp()
{
    if (isCustomTheme()) {
        Freeze();
        applyThemeColours();
        Thaw();
    }
    wxScreenDC dc;
    dc.SetFont(GetFont());
    const int lineHeight = dc.GetTextExtent("Tp").GetHeight();
    SetMinSize(wxSize(-1, 6 * lineHeight));
}

String RichTextEdit::text() const
{
    return String(GetValue());
}

void RichTextEdit::setText(const String& text)
{
    SetValue(text);
}

void RichTextEdit::SetValue(const wxString& value)
{
    const bool saved = settingValue_;
    settingValue_ = true;
    GuardedPtr<RichTextEdit> self(this);
    wxRichTextCtrl::SetValue(value);
    if (self)
        settingValue_ = saved;
}

void RichTextEdit::Clear()
{
    wxRichTextCtrl::Clear();
    setUp();
}

void RichTextEdit::commit()
{
    if (!dirty_)
        return;
    dirty_ = false;
    if (editingFinished.hasConnections())
        editingFinished(text());
}

bool RichTextEdit::isEndVisible() const
{
    return const_cast<RichTextEdit*>(this)->IsPositionVisible(GetLastPosition());
}

void RichTextEdit::showEnd()
{
    ShowPosition(GetLastPosition());
}

bool RichTextEdit::Destroy()
{
    GuardedPtr<RichTextEdit> self(this);
    commit();
    if (!self)
        return true;
    return wxRichTextCtrl::Destroy();
}

bool RichTextEdit::AcceptsFocus() const
{
    return focusable_;
}

bool RichTextEdit::AcceptsFocusFromKeyboard() const
{
    return focusable_ && wxRichTextCtrl::AcceptsFocusFromKeyboard();
}

void RichTextEdit::SetFocus()
{
    if (focusable_)
        wxRichTextCtrl::SetFocus();
}

bool RichTextEdit::IsTopNavigationDomain(NavigationKind kind) const
{
    if (kind == NavigationKind::Navigation_Accel && keyKeeper_.keepingKey())
        return true;
    return wxRichTextCtrl::IsTopNavigationDomain(kind);
}

bool RichTextEdit::TransferDataFromWindow()
{
    GuardedPtr<RichTextEdit> self(this);
    commit();
    if (!self)
        return true;
    return wxRichTextCtrl::TransferDataFromWindow();
}

void RichTextEdit::onText(wxCommandEvent& event)
{
    event.Skip();
    dirty_ = true;
    textChanged(text());
}

void RichTextEdit::onKillFocus(wxFocusEvent& event)
{
    event.Skip();
    GuardedPtr<RichTextEdit> self(this);
    commit();
    if (self)
        focusLost();
}

void RichTextEdit::onSetFocus(wxFocusEvent& event)
{
    event.Skip();
    focusGained();
}

void RichTextEdit::onClose(wxCloseEvent& event)
{
    event.Skip();
    GuardedPtr<RichTextEdit> self(this);
    commit();
    if (self)
        destroyLater(this);
}

void RichTextEdit::onSysColourChanged(wxSysColourChangedEvent& event)
{
    event.Skip();
    wxRichTextAttr basic = GetBasicStyle();
    basic.SetTextColour(systemColour(8));
    SetBasicStyle(basic);
    SetBackgroundColour(systemColour(5));
    Refresh();
}

} // namespace korr::gui::wx
