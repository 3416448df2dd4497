#include "gui/widgets/TextEdit.h"

#include "core/runtime/threads/MainThreadQueue.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/SystemColours.h"
#include "gui/widgets/AnimTimer.h"
#include "platform/dynlib/DynamicLibrary.h"

#include <wx/app.h>

#include <algorithm>
#include <cstdint>

namespace korr::gui::wx {

namespace {

constexpr long kBorderMask = 0x1f200000;

bool isSpace(wxUniChar c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The native entry's password character, from the GTK library the GUI
// library runs on (null functions on another back end).
struct EntryPasswordCharacter
{
    std::uint32_t (*get)(void* entry) = nullptr;
    void (*set)(void* entry, std::uint32_t character) = nullptr;
};

const EntryPasswordCharacter& entryPasswordCharacter()
{
    static const EntryPasswordCharacter functions = [] {
        EntryPasswordCharacter f;
        if (void* gtk = platform::loadLibrary("libgtk-3.so.0")) {
            if (!platform::bindSymbol(gtk, "gtk_entry_get_invisible_char", f.get) ||
                !platform::bindSymbol(gtk, "gtk_entry_set_invisible_char", f.set))
                f = EntryPasswordCharacter{};
        }
        return f;
    }();
    return functions;
}

// The margins of a GTK text view, and the view inside its scrolled window
// (null functions on another back end).
struct TextViewMargins
{
    void* (*child)(void* bin) = nullptr;
    void (*left)(void* view, int margin) = nullptr;
    void (*top)(void* view, int margin) = nullptr;
    void (*right)(void* view, int margin) = nullptr;
    void (*bottom)(void* view, int margin) = nullptr;
};

const TextViewMargins& textViewMargins()
{
    static const TextViewMargins functions = [] {
        TextViewMargins f;
        if (void* gtk = platform::loadLibrary("libgtk-3.so.0")) {
            if (!platform::bindSymbol(gtk, "gtk_bin_get_child", f.child) ||
                !platform::bindSymbol(gtk, "gtk_text_view_set_left_margin", f.left) ||
                !platform::bindSymbol(gtk, "gtk_text_view_set_top_margin", f.top) ||
                !platform::bindSymbol(gtk, "gtk_text_view_set_right_margin", f.right) ||
                !platform::bindSymbol(gtk, "gtk_text_view_set_bottom_margin", f.bottom))
                f = TextViewMargins{};
        }
        return f;
    }();
    return functions;
}

// Read once from the first edit that has the password style.
std::uint32_t cachedPasswordCharacter = 0;

} // namespace

long TextEdit::adjustStyle(long style)
{
    if (isCustomTheme()) {
        const long border = style & kBorderMask;
        if (border == 0 || border == wxBORDER_THEME)
            style = (style & ~kBorderMask) | wxBORDER_SIMPLE;
    }
    return style | wxTE_PROCESS_ENTER;
}

TextEdit::TextEdit(wxWindow* parent, const String& text, long style)
    : wxTextCtrl(parent, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, adjustStyle(style),
                 wxDefaultValidator, "text"),
      lastGoodText_(text), committedText_(text)
{
    cursorTrackingRequest_.connect(this, &TextEdit::trackCursor);
    scrollResetRequest_.connect(this, &TextEdit::resetScroll);
    postSignalToMainThread(scrollResetRequest_);
    if (isCustomTheme()) {
        SetBackgroundColour(systemColour(5));
        SetForegroundColour(systemColour(8));
    }
    Bind(wxEVT_TEXT, &TextEdit::onText, this);
    Bind(wxEVT_TEXT_ENTER, &TextEdit::onTextEnter, this);
    Bind(wxEVT_KILL_FOCUS, &TextEdit::onKillFocus, this);
    Bind(wxEVT_SET_FOCUS, &TextEdit::onSetFocus, this);
    Bind(wxEVT_KEY_DOWN, &TextEdit::onKeyDown, this);
    Bind(wxEVT_CLOSE_WINDOW, &TextEdit::onClose, this);
    for (auto type :
         {wxEVT_LEFT_DOWN,    wxEVT_LEFT_UP,      wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP,
          wxEVT_RIGHT_DOWN,   wxEVT_RIGHT_UP,     wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DCLICK,
          wxEVT_RIGHT_DCLICK, wxEVT_AUX1_DOWN,    wxEVT_AUX1_UP,     wxEVT_AUX1_DCLICK,
          wxEVT_AUX2_DOWN,    wxEVT_AUX2_UP,      wxEVT_AUX2_DCLICK, wxEVT_MOTION,
          wxEVT_ENTER_WINDOW, wxEVT_LEAVE_WINDOW, wxEVT_MOUSEWHEEL,  wxEVT_MAGNIFY})
        Bind(type, &TextEdit::onMouse, this);
    keyKeeper_.attach(this, &isTextFieldKeyEvent);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        // The aligned line moves with the height.
        if (verticalAlignment_ != kAlignNone && !IsSingleLine())
            applyInsets();
    });
}

void TextEdit::setText(const String& text)
{
    SetValue(text);
}

void TextEdit::getText(String& text) const
{
    text = String(GetValue());
}

String TextEdit::text() const
{
    return String(GetValue());
}

void TextEdit::setNativeValue(const String& text)
{
    programmaticChange_ = true;
    wxTextCtrl::SetValue(text);
    // Should the native control have sent no event, the flag must not
    // linger into the user's next keystroke.
    programmaticChange_ = false;
}

void TextEdit::SetValue(const wxString& value)
{
    const String shown(GetValue());
    String next(value);
    if (next == shown)
        return;
    if (validator_) {
        int caret = 0;
        if (validator_->validate(next, caret) != Validator::Acceptable) {
            validator_->fixup(next);
            caret = 0;
            if (validator_->validate(next, caret) != Validator::Acceptable)
                next = committedText_;
        }
        if (next == shown)
            return;
    }
    committedText_ = next;
    setNativeValue(next);
}

void TextEdit::clearValue()
{
    SetHint(wxString());
    const String before = committedText_;
    if (!GetValue().empty())
        setNativeValue(String());
    else if (!before.empty())
        valueChanged(String());
    // The cleared field is the value now: Escape and commit keep it empty.
    committedText_ = String();
    lastGoodText_ = String();
}

void TextEdit::setMultipleValues()
{
    GuardedPtr<TextEdit> self(this);
    clearValue();
    if (self)
        SetHint(translate("{Multiple}"));
}

void TextEdit::focusParent()
{
    wxWindow* target = GetParent();
    if (!target && wxTheApp)
        target = wxTheApp->GetTopWindow();
    if (target)
        target->SetFocus();
}

void TextEdit::setValidator(RCPtr<Validator> validator)
{
    validator_ = std::move(validator);
    revalidate(true);
}

void TextEdit::revalidate(bool fixup)
{
    if (!validator_)
        return;
    String text(GetValue());
    int caret = int(GetInsertionPoint());
    Validator::State state = validator_->validate(text, caret);
    if (fixup) {
        if (state != Validator::Acceptable) {
            validator_->fixup(text);
            int ignored = caret;
            if (validator_->validate(text, ignored) != Validator::Acceptable)
                text = committedText_;
        }
        GuardedPtr<TextEdit> self(this);
        setText(text);
        if (!self)
            return;
    } else {
        if (state != Validator::Invalid)
            return;
        // Undo the keystroke: the last good text comes back without a
        // change of the committed value.
        text = lastGoodText_;
        ChangeValue(text);
    }
    SetInsertionPoint(std::clamp<long>(caret, 0, GetLastPosition()));
}

Validator::State TextEdit::validationState() const
{
    if (!validator_)
        return Validator::Acceptable;
    int caret = int(GetInsertionPoint());
    return validator_->validate(String(GetValue()), caret);
}

void TextEdit::commit()
{
    GuardedPtr<TextEdit> self(this);
    const String before = committedText_;
    revalidate(true);
    if (!self)
        return;
    const String text(GetValue());
    const bool changed = text != before;
    committedText_ = text;
    lastGoodText_ = text;
    if (!dirty_)
        return;
    dirty_ = false;
    if (!changed)
        return;
    editingFinished(text);
    if (self)
        valueChanged(text);
}

void TextEdit::commitOnEnter()
{
    GuardedPtr<TextEdit> self(this);
    dirty_ = false;
    const String before = committedText_;
    revalidate(true);
    if (!self)
        return;
    const String text(GetValue());
    const bool changed = text != before;
    committedText_ = text;
    lastGoodText_ = text;
    focusParent();
    if (!self)
        return;
    returnPressed(text);
    if (!self)
        return;
    editingFinished(text);
    if (self && changed)
        valueChanged(text);
}

void TextEdit::setMargins(int left, int top, int right, int bottom)
{
    insets_ = Insets{left, top, right, bottom};
    applyInsets();
    Refresh();
}

void TextEdit::updateMargins()
{
    if ((GetWindowStyleFlag() & kBorderMask) == wxBORDER_NONE)
        insets_ = Insets{-3, 2, 0, 0};
    else
        insets_ = Insets{};
    applyInsets();
    Refresh();
}

void TextEdit::applyInsets()
{
    // A negative width has no meaning on GTK.
    const int left = std::max(insets_.left, 0);
    const int top = std::max(insets_.top, 0);
    if (IsSingleLine()) {
        // The entry takes a left and a top margin through the GUI library.
        SetMargins(left, top);
        return;
    }
    // Multi-line text is a text view inside a scrolled window: the view
    // takes all four margins.
    const TextViewMargins& native = textViewMargins();
    if (!native.child || !native.left)
        return;
    void* view = native.child(GetHandle());
    if (!view)
        return;
    native.left(view, left);
    native.top(view, top + alignmentOffset());
    native.right(view, std::max(insets_.right, 0));
    native.bottom(view, std::max(insets_.bottom, 0));
}

int TextEdit::alignmentOffset() const
{
    if (verticalAlignment_ == kAlignNone)
        return 0;
    const wxRect inside = insets_.deflate(wxRect(GetClientSize()));
    const int line = GetCharHeight();
    const int offset =
        verticalAlignment_ == kAlignCentre ? (inside.height - line) / 2 : inside.height - line - 1;
    return std::max(offset, 0);
}

void TextEdit::setVerticalAlignment(int alignment)
{
    verticalAlignment_ = alignment;
    applyInsets();
    Refresh();
}

wxUniChar TextEdit::passwordCharacter()
{
    return wxUniChar(cachedPasswordCharacter);
}

void TextEdit::setPasswordMode(bool on)
{
    // A single-line control is the native entry itself; a multi-line one
    // has no password form and only keeps the style bit.
    void* entry = IsSingleLine() ? static_cast<void*>(GetHandle()) : nullptr;
    const EntryPasswordCharacter& native = entryPasswordCharacter();
    if (entry && native.get && HasFlag(wxTE_PASSWORD) && cachedPasswordCharacter == 0)
        cachedPasswordCharacter = native.get(entry);
    const long style = GetWindowStyleFlag();
    // The GUI library switches the entry's visibility with the style bit.
    SetWindowStyleFlag(on ? style | wxTE_PASSWORD : style & ~long(wxTE_PASSWORD));
    // Without a cached character the entry keeps its own: a character 0
    // would hide the text without any sign of what was typed.
    if (on && entry && native.set && cachedPasswordCharacter != 0)
        native.set(entry, cachedPasswordCharacter);
    Refresh();
}

bool TextEdit::IsTopNavigationDomain(NavigationKind kind) const
{
    if (kind == NavigationKind::Navigation_Accel && keyKeeper_.keepingKey())
        return true;
    return wxTextCtrl::IsTopNavigationDomain(kind);
}

bool TextEdit::Destroy()
{
    GuardedPtr<TextEdit> self(this);
    commit();
    if (!self)
        return true;
    return wxTextCtrl::Destroy();
}

bool TextEdit::AcceptsFocus() const
{
    return focusable_;
}

bool TextEdit::AcceptsFocusFromKeyboard() const
{
    return focusable_ && wxTextCtrl::AcceptsFocusFromKeyboard();
}

bool TextEdit::TransferDataFromWindow()
{
    GuardedPtr<TextEdit> self(this);
    commit();
    if (!self)
        return true;
    return wxTextCtrl::TransferDataFromWindow();
}

void TextEdit::onClose(wxCloseEvent& event)
{
    event.Skip();
    GuardedPtr<TextEdit> self(this);
    commit();
    if (self)
        destroyLater(this);
}

void TextEdit::onText(wxCommandEvent& event)
{
    event.Skip();
    GuardedPtr<TextEdit> self(this);
    const bool programmatic = programmaticChange_;
    if (!programmatic) {
        const String typed(GetValue());
        revalidate(false);
        if (!self)
            return;
        // An undone keystroke changed nothing.
        if (String(GetValue()) != typed)
            return;
    }
    const String text(GetValue());
    lastGoodText_ = text;
    textChanged(text);
    if (!self)
        return;
    const bool changed = text != committedText_;
    if (programmatic) {
        programmaticChange_ = false;
        if (changed)
            valueChanged(text);
    } else {
        dirty_ = true;
        textEdited(text);
    }
}

void TextEdit::onTextEnter(wxCommandEvent&)
{
    commitOnEnter();
}

void TextEdit::onKillFocus(wxFocusEvent& event)
{
    event.Skip();
    GuardedPtr<TextEdit> self(this);
    commit();
    if (self)
        focusLost();
    // A receiver may have destroyed the field: the event ends here, as a
    // skipped one would go on through the dead field's handlers.
    if (!self)
        event.Skip(false);
}

void TextEdit::onSetFocus(wxFocusEvent& event)
{
    event.Skip();
    focusGained();
}

void TextEdit::onMouse(wxMouseEvent& event)
{
    event.Skip();
    postSignalToMainThread(cursorTrackingRequest_);
    if (!(GetWindowStyleFlag() & wxTE_MULTILINE) || event.GetEventType() != wxEVT_MOUSEWHEEL)
        return;
    event.Skip(false);
    const int delta = event.GetWheelDelta() > 0 ? event.GetWheelDelta() : 120;
    wheelAccumulator_ += event.GetWheelRotation();
    const int lines = wheelAccumulator_ / delta;
    wheelAccumulator_ %= delta;
    if (lines != 0)
        ScrollLines(-lines);
}

void TextEdit::deletePreviousWord()
{
    long from = 0;
    long to = 0;
    GetSelection(&from, &to);
    if (from != to) {
        Remove(from, to);
        return;
    }
    const long end = GetInsertionPoint();
    const wxString text = GetRange(0, end);
    long start = long(text.length());
    while (start > 0 && isSpace(text[start - 1]))
        --start;
    while (start > 0 && !isSpace(text[start - 1]))
        --start;
    if (start < end)
        Remove(start, end);
}

void TextEdit::onKeyDown(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if (key == WXK_ESCAPE) {
        event.Skip();
        GuardedPtr<TextEdit> self(this);
        setText(committedText_);
        if (!self)
            return;
        dirty_ = false;
        focusParent();
        if (self)
            escapePressed();
        return;
    }
    if (key == WXK_BACK && event.GetModifiers() == wxMOD_CONTROL) {
        // The native entry's own Ctrl+Backspace is not the one of the rest
        // of the workbench: the previous word goes, and the space before it
        // stays.
        if (IsEditable())
            deletePreviousWord();
        return;
    }
    event.Skip();
    if (key != WXK_RETURN)
        postSignalToMainThread(cursorTrackingRequest_);
}

void TextEdit::trackCursor()
{
    long from = -1;
    long to = -1;
    GetSelection(&from, &to);
    if (from == to)
        from = to = -1;
    if (from != lastSelectionFrom_ || to != lastSelectionTo_) {
        lastSelectionFrom_ = from;
        lastSelectionTo_ = to;
        GuardedPtr<TextEdit> self(this);
        selectionChanged();
        if (!self)
            return;
    }
    const long last = GetLastPosition();
    if (last != lastPosition_) {
        const long old = lastPosition_;
        lastPosition_ = last;
        lastPositionChanged(int(old), int(last));
    }
}

void TextEdit::resetScroll()
{
    long from = 0;
    long to = 0;
    GetSelection(&from, &to);
    const long caret = GetInsertionPoint();
    SetInsertionPoint(0);
    SetInsertionPoint(caret);
    if (from != to)
        SetSelection(from, to);
}

} // namespace korr::gui::wx
