#pragma once
// korr::gui::wx::RichTextEdit: the toolkit's multi-line styled text field
// (notes, descriptions, progress and message logs), window name "text", at
// least six text lines high. Commit model of TextEdit: every change emits
// textChanged and marks the field dirty (changes by code too); leaving the
// field, closing it, TransferDataFromWindow and Destroy commit, which emits
// editingFinished once when it was dirty. SetValue raises settingValue while
// code sets the text, so that change handlers can tell code from typing; the
// flag is restored afterwards, also across a nested SetValue. Log panes ask
// isEndVisible before appending and call showEnd after, so that they follow
// new text only while the user looks at the end. The style is the text
// control's: 0x10 read-only; the field is always multi-line and styled. A field whose focusable flag is cleared takes
// the focus neither by a click, nor by Tab, nor by SetFocus. The field keeps
// the text input keys from the application's accelerators (its own Ctrl+A,
// Ctrl+C and the like stay the text view's own). On Linux the skinned scroll
// bars are not there, and the field is the GUI library's multi-line styled
// text control, GTK's text view: the library's generic rich text control
// lays its whole buffer out again on every insertion, so a log pane of
// 20,000 lines took minutes to fill. Styles are the text control's
// wxTextAttr; the "basic style" is its default style. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "gui/widgets/KeyFilter.h"

#include <wx/textctrl.h>

namespace korr::gui::wx {

class RichTextEdit : public wxTextCtrl, public GuardedObject
{
public:
    RichTextEdit(wxWindow* parent, const String& text, long style = 0);
    RichTextEdit(wxWindow* parent, const String& text, long style, const String& name);

    String text() const;
    // SetValue: the text as code's, with the change event.
    void setText(const String& text);
    void commit();
    bool isEndVisible() const;
    void showEnd();
    // The height of one line of text in the field's font (the text view's
    // line pitch).
    int lineHeight() const;
    // How much higher the field is than the area its lines show in: the
    // frame GTK draws around the text view, read from the allocations of the
    // two widgets once the field has been laid out on the screen; before
    // that one pixel at each edge, the frame of the GTK themes.
    int frameHeight() const;
    bool isSettingValue() const { return settingValue_; }
    bool isDirty() const { return dirty_; }
    void setFocusable(bool focusable);

    void SetValue(const wxString& value) override;
    void Clear() override;
    bool Destroy() override;
    bool AcceptsFocus() const override;
    bool AcceptsFocusFromKeyboard() const override;
    bool TransferDataFromWindow() override;
    // A field that does not take the focus is not clicked into it either.
    void SetFocus() override;
    // The accelerator lookup of a text input key ends at the field.
    bool IsTopNavigationDomain(NavigationKind kind) const override;

    Signal<const String&> textChanged;
    Signal<const String&> editingFinished;
    Signal<> focusGained;
    Signal<> focusLost;

private:
    static long adjustStyle(long style);
    void setUp();
    void applyThemeColours();
    void onText(wxCommandEvent& event);
    void onKillFocus(wxFocusEvent& event);
    void onSetFocus(wxFocusEvent& event);
    void onClose(wxCloseEvent& event);
    void onSysColourChanged(wxSysColourChangedEvent& event);

    bool focusable_ = true;
    bool settingValue_ = false;
    bool dirty_ = false;
    TextFieldKeyKeeper keyKeeper_;
};

} // namespace korr::gui::wx
