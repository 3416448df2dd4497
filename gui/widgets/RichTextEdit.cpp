/*
 * Runs a multi-line text field whose edits are reported at once and committed later. A text event
 * reaches onText, which sets dirty_ and emits textChanged; commit clears dirty_ and emits
 * editingFinished. Losing the focus, closing, Destroy and TransferDataFromWindow all go through
 * commit. A listener may destroy the field during such a signal, so these paths hold a guarded
 * pointer and check it before touching the field again. Two GTK functions are looked up at run
 * time, and the code copes when they are not found.
 */
#include "gui/widgets/RichTextEdit.h"

#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/SystemColours.h"
#include "gui/widgets/AnimTimer.h"
#include "platform/dynlib/DynamicLibrary.h"

#include <wx/dcscreen.h>

namespace korr::gui::wx {

namespace {

// The style bits adjustStyle reads as the border choice and clears before it sets another one.
constexpr long kBorderMask = 0x1f200000;

// GTK's switch of whether a widget takes the focus (null on another back
// end): the text view grabs the focus on a click by itself.
using GtkCanFocusSetter = void (*)(void* widget, int canFocus);

GtkCanFocusSetter setCanFocusFunction()
{
    // The lookup runs once, at the first call, and a failure is remembered as null too, so callers
    // have to test the result.
    static const GtkCanFocusSetter function = [] {
        GtkCanFocusSetter f = nullptr;
        if (void* gtk = platform::loadLibrary("libgtk-3.so.0"))
            platform::bindSymbol(gtk, "gtk_widget_set_can_focus", f);
        return f;
    }();
    return function;
}

// GTK's allocated height of a widget (null on another back end).
using GtkAllocatedHeight = int (*)(void* widget);

GtkAllocatedHeight allocatedHeightFunction()
{
    static const GtkAllocatedHeight function = [] {
        GtkAllocatedHeight f = nullptr;
        if (void* gtk = platform::loadLibrary("libgtk-3.so.0"))
            platform::bindSymbol(gtk, "gtk_widget_get_allocated_height", f);
        return f;
    }();
    return function;
}

// The frame of the GTK themes around a text view: one pixel at each edge.
constexpr int kFallbackFrameHeight = 2;

} // namespace

long RichTextEdit::adjustStyle(long style)
{
    // Under a custom theme only a missing border or the theme border becomes a simple one; another
    // explicit choice, such as wxBORDER_NONE, is kept. The function is static because it runs
    // before the base control is constructed.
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
    : wxTextCtrl(parent, wxID_ANY, text, wxDefaultPosition, wxDefaultSize,
                 adjustStyle(style) | wxTE_MULTILINE | wxTE_RICH2,
                     wxDefaultValidator, name)
{
    // The handlers are bound after the base control has taken its initial text, so that text does
    // not make the field dirty.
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
    // Starts from the present default style, so that only the two colours change and its other
    // attributes stay. Text added later takes this style.
    wxTextAttr defaults = GetDefaultStyle();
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
    // A line height of 17 gives a minimum of 102 pixels; -1 leaves the width without a minimum of
    // its own.
    SetMinSize(wxSize(-1, 6 * lineHeight()));
}

int RichTextEdit::lineHeight() const
{
    wxScreenDC dc;
    dc.SetFont(GetFont());
    return dc.GetTextExtent("Tp").GetHeight();
}

int RichTextEdit::frameHeight() const
{
    // The field is GTK's scrolled window (the handle) around its text view
    // (the widget that takes the events); an unallocated widget reports 1.
    GtkAllocatedHeight height = allocatedHeightFunction();
    void* outer = GetHandle();
    void* view = const_cast<RichTextEdit*>(this)->GetConnectWidget();
    // Without two separate widgets there is no difference to measure.
    if (!height || !outer || !view || view == outer)
        return kFallbackFrameHeight;
    const int outerHeight = height(outer);
    const int viewHeight = height(view);
    if (outerHeight <= 1 || viewHeight <= 1 || viewHeight > outerHeight)
        return kFallbackFrameHeight;
    // An outer height of 120 around a view of 118 gives a frame of 2.
    return outerHeight - viewHeight;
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
    // A textChanged handler may destroy the field during the base call; the flag is then left
    // alone, as its memory is gone.
    GuardedPtr<RichTextEdit> self(this);
    wxTextCtrl::SetValue(value);
    if (self)
        settingValue_ = saved;
}

void RichTextEdit::Clear()
{
    wxTextCtrl::Clear();
    // Puts the theme colours back and works out the minimum height again from the current font.
    setUp();
}

void RichTextEdit::commit()
{
    if (!dirty_)
        return;
    // Cleared before the signal, so a handler that leads back into commit does not emit a second
    // time. Nothing is touched after the signal, because the handler may have destroyed the field.
    dirty_ = false;
    if (editingFinished.hasConnections())
        editingFinished(text());
}

bool RichTextEdit::isEndVisible() const
{
    // The position just after the last character, in the text view's window:
    // visible when it lies within the view's height.
    const wxPoint end = PositionToCoords(GetLastPosition());
    // No coordinates for the end counts as visible, so a log pane that asks first goes on
    // following its text.
    if (end == wxDefaultPosition)
        return true;
    // Only the top of the last line is tested: in a view 100 high, an end at 99 counts as visible
    // and one at 100 does not.
    return end.y >= 0 && end.y < GetClientSize().GetHeight();
}

void RichTextEdit::showEnd()
{
    ShowPosition(GetLastPosition());
}

bool RichTextEdit::Destroy()
{
    GuardedPtr<RichTextEdit> self(this);
    commit();
    // The listener has already destroyed the field, so the base must not be called on it.
    if (!self)
        return true;
    return wxTextCtrl::Destroy();
}

void RichTextEdit::setFocusable(bool focusable)
{
    // Stored first, so AcceptsFocus and SetFocus obey the flag even when the GTK function was not
    // found.
    focusable_ = focusable;
    if (GtkCanFocusSetter setCanFocus = setCanFocusFunction())
        setCanFocus(GetConnectWidget(), focusable ? 1 : 0);
}

bool RichTextEdit::AcceptsFocus() const
{
    return focusable_;
}

bool RichTextEdit::AcceptsFocusFromKeyboard() const
{
    return focusable_ && wxTextCtrl::AcceptsFocusFromKeyboard();
}

void RichTextEdit::SetFocus()
{
    if (focusable_)
        wxTextCtrl::SetFocus();
}

bool RichTextEdit::IsTopNavigationDomain(NavigationKind kind) const
{
    // Only the accelerator search stops here, and only while a key is being kept; other kinds of
    // navigation follow the base rule.
    if (kind == NavigationKind::Navigation_Accel && keyKeeper_.keepingKey())
        return true;
    return wxTextCtrl::IsTopNavigationDomain(kind);
}

bool RichTextEdit::TransferDataFromWindow()
{
    GuardedPtr<RichTextEdit> self(this);
    commit();
    if (!self)
        return true;
    return wxTextCtrl::TransferDataFromWindow();
}

void RichTextEdit::onText(wxCommandEvent& event)
{
    event.Skip();
    dirty_ = true;
    // A log pane appends many lines with nothing listening: the whole text is
    // built only for a listener.
    if (textChanged.hasConnections())
        textChanged(text());
}

void RichTextEdit::onKillFocus(wxFocusEvent& event)
{
    event.Skip();
    GuardedPtr<RichTextEdit> self(this);
    // Commits first, so listeners get editingFinished before focusLost, and no focusLost when the
    // first one destroyed the field.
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
    // Destruction is left to destroyLater because the close event is still being handled. A later
    // commit emits nothing unless the text has changed again.
    if (self)
        destroyLater(this);
}

void RichTextEdit::onSysColourChanged(wxSysColourChangedEvent& event)
{
    event.Skip();
    // Unlike setUp, this runs with or without a custom theme, so a field that kept its native
    // colours takes the system ones after such a change.
    wxTextAttr defaults = GetDefaultStyle();
    defaults.SetTextColour(systemColour(8));
    SetDefaultStyle(defaults);
    SetBackgroundColour(systemColour(5));
    Refresh();
}

} // namespace korr::gui::wx
