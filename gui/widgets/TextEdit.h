#pragma once
// korr::gui::wx::TextEdit: the toolkit's text field, through which every
// typed value passes. Commit model: what the user types becomes the value
// (`committedText`) only when Enter is pressed or a changed field is left
// (also at close, TransferDataFromWindow and Destroy); Escape reverts to the
// committed text. An optional Validator judges every keystroke (an Invalid
// text is undone to the last good text, an Intermediate one kept) and repairs
// a commit (fixup, else the committed text stays).
//
// Signals: textChanged for every change (also by code), textEdited for the
// user's, valueChanged when the committed value changes, returnPressed and
// editingFinished at Enter (editingFinished also when a changed field is
// left), escapePressed, focusGained, focusLost, selectionChanged and
// lastPositionChanged (deferred: they run from the main-thread queue after
// the native control has moved the caret). Any receiver may destroy the
// edit: emissions stop once it is gone.
//
// SetValue passes a value set by code through the validator; ChangeValue is
// the GUI library's and bypasses it (no event, committed text untouched).
//
// Keys: the field keeps the text input keys, Home, End, Insert, Delete and
// Ctrl+A from the application's accelerators (TextFieldKeyKeeper).
//
// What GTK leaves of the field's own frame, as built:
// - left and top insets: work (the GUI library's margins of a single-line
//   entry, the text view's margins of multi-line text);
// - right and bottom insets: work for multi-line text (the text view's
//   margins); a single-line entry has no such margin: kept in insets() only;
// - a negative inset (the border-less alignment with labels): taken as 0;
// - vertical alignment of multi-line text: works for the first line (the
//   text view's top margin, following the height);
// - vertical alignment of a single-line entry: kept only; GTK centres the
//   entry's line itself, so centre is what shows and bottom is lost;
// - a client area moved inside the window: impossible, the entry's frame
//   and padding are GTK's own (theme CSS);
// - the one-pixel border in the focus and border colours: not painted, the
//   theme's entry frame (which shows the focus) stands in for it;
// - inset bands filled with the background: not needed, GTK fills the
//   entry's whole box;
// - the password toggle: works on the live entry (its visibility and
//   password character);
// - the border hook and the skinned scroll bars: not there, the native
//   frame and scroll bars stay.
// Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "gui/widgets/Insets.h"
#include "gui/widgets/KeyFilter.h"
#include "gui/widgets/Validator.h"

#include <wx/textctrl.h>

class wxCloseEvent;
class wxFocusEvent;
class wxKeyEvent;
class wxMouseEvent;

namespace korr::gui::wx {

class TextEdit : public wxTextCtrl, public GuardedObject
{
public:
    // Vertical alignment of the text line inside the insets.
    static constexpr int kAlignNone = 0;
    static constexpr int kAlignBottom = 1024;
    static constexpr int kAlignCentre = 2048;

    TextEdit(wxWindow* parent, const String& text, long style = 0);

    // SetValue(text).
    virtual void setText(const String& text);
    virtual void getText(String& text) const;
    virtual String text() const;
    // Empties the field as code (valueChanged when the committed text was not
    // empty); the hint is cleared.
    virtual void clearValue();
    // As clearValue, with the hint "{Multiple}": one field edits several
    // objects whose values differ.
    virtual void setMultipleValues();
    // The keyboard focus to the parent, else to the application's top window.
    virtual void focusParent();

    void setValidator(RCPtr<Validator> validator);
    const RCPtr<Validator>& validator() const { return validator_; }
    void revalidate(bool fixup);
    Validator::State validationState() const;
    bool isAcceptable() const { return validationState() == Validator::Acceptable; }

    // Ends editing: the (repaired) text becomes the committed value;
    // editingFinished and valueChanged when the user had changed it.
    void commit();
    virtual void commitOnEnter();

    const String& committedText() const { return committedText_; }
    const String& lastGoodText() const { return lastGoodText_; }
    bool isDirty() const { return dirty_; }

    void setMargins(int left, int top, int right, int bottom);
    // Margins that line the text up with neighbouring labels: left -3, top 2
    // without a border, else none.
    void updateMargins();
    const Insets& insets() const { return insets_; }
    void setVerticalAlignment(int alignment);
    int verticalAlignment() const { return verticalAlignment_; }

    void setFocusable(bool focusable) { focusable_ = focusable; }

    // Hides the text behind the password character (on) or shows it (off),
    // on the live control: value, validator, signals and place stay. The
    // password character is the native one, read once from the first control
    // made with the password style and then used by every edit.
    void setPasswordMode(bool on);
    bool isPasswordMode() const { return HasFlag(wxTE_PASSWORD); }
    // The password character in use by the process, 0 until one was read.
    static wxUniChar passwordCharacter();

    // The accelerator lookup of a key the field keeps ends at the field.
    bool IsTopNavigationDomain(NavigationKind kind) const override;

    // wxTextEntry: the value set by code passes through the validator.
    void SetValue(const wxString& value) override;
    bool Destroy() override;
    bool AcceptsFocus() const override;
    bool AcceptsFocusFromKeyboard() const override;
    bool TransferDataFromWindow() override;

    Signal<int, int> lastPositionChanged;
    Signal<const String&> editingFinished;
    Signal<const String&> returnPressed;
    Signal<> selectionChanged;
    Signal<const String&> textChanged;
    Signal<const String&> valueChanged;
    Signal<const String&> textEdited;
    Signal<> escapePressed;
    Signal<> focusGained;
    Signal<> focusLost;

protected:
    virtual void onClose(wxCloseEvent& event);
    virtual void onText(wxCommandEvent& event);
    virtual void onTextEnter(wxCommandEvent& event);
    virtual void onKillFocus(wxFocusEvent& event);
    virtual void onSetFocus(wxFocusEvent& event);
    virtual void onMouse(wxMouseEvent& event);
    virtual void onKeyDown(wxKeyEvent& event);
    virtual void trackCursor();

private:
    static long adjustStyle(long style);
    void resetScroll();
    void deletePreviousWord();
    // Replaces the shown text with the event that marks it as code's.
    void setNativeValue(const String& text);
    void applyInsets();
    // How far the aligned text line moves down inside the insets (0 without
    // an alignment).
    int alignmentOffset() const;

    bool programmaticChange_ = false;
    bool dirty_ = false;
    long lastSelectionFrom_ = -1;
    long lastSelectionTo_ = -1;
    long lastPosition_ = -1;
    String lastGoodText_;
    String committedText_;
    int wheelAccumulator_ = 0;
    int verticalAlignment_ = kAlignNone;
    RCPtr<Validator> validator_;
    Signal<> cursorTrackingRequest_;
    Signal<> scrollResetRequest_;
    bool focusable_ = true;
    Insets insets_;
    TextFieldKeyKeeper keyKeeper_;
};

} // namespace korr::gui::wx
