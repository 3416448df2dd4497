#pragma once
// korr::gui::wx::AbstractKnobEdit: a text field with a square knob beside it
// (KnobEdit; SpinKnobEdit adds spin arrows). Typing a value and committing
// it (Enter or leaving the field) moves the knob; dragging the knob writes
// its value into the field. valueChanged(value()) follows each change the
// user makes, once.
//
// Without a mapper the knob spans offset to offset + scale (0 to 1 at first)
// and the field shows the knob's value in the default real format. With a
// mapper (an EditValue) the text, the value and the knob's position are the
// mapper's: the edit only passes what the user did through it, and the knob
// never reports while the edit moves it from the mapper.
//
// Border bits of the style go to the field, the rest to the panel. Key
// presses in the field and on the knob are offered to this window's own
// handlers first. As a text entry it is the field; as a Buddyable it takes
// values through setValue and reports them. Main thread only.
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "gui/widgets/Buddyable.h"
#include "gui/widgets/EditValue.h"
#include "gui/widgets/Panel.h"

#include <wx/textentry.h>

class wxKeyEvent;
class wxNavigationKeyEvent;
class wxSizeEvent;

namespace korr::gui::wx {

class Knob;
class TextEdit;
class Validator;

class AbstractKnobEdit : public Panel, public wxTextEntryBase, public Buddyable
{
public:
    AbstractKnobEdit(wxWindow* parent, long style = 0);
    ~AbstractKnobEdit() override;

    double value() const;
    // With a mapper nothing is emitted; without one the knob reports the
    // change (valueChanged) when its value changed.
    void setValue(double value);
    // Shows the text and moves the knob to what it says; emits nothing of its
    // own.
    void setText(const String& text);

    void setMapper(RCPtr<EditValue> mapper);
    const RCPtr<EditValue>& mapper() const { return mapper_; }
    // The field and the knob show the mapper's text and position again.
    void refreshFromMapper();

    void setValidator(RCPtr<Validator> validator);
    void setOffset(double offset);
    // 0 is ignored.
    void setScale(double scale);

    TextEdit* field() const { return edit_; }
    Knob* knob() const { return knob_; }

    // The committed text (the field's editingFinished).
    void onText(const String& text);

    // wxWindow.
    void SetFocus() override;
    bool SetBackgroundColour(const wxColour& colour) override;
    bool SetFont(const wxFont& font) override;
    bool AcceptsFocus() const override { return true; }
    bool AcceptsFocusFromKeyboard() const override { return true; }

    // wxTextEntry: the field.
    void WriteText(const wxString& text) override;
    void Remove(long from, long to) override;
    void Copy() override;
    void Cut() override;
    void Paste() override;
    void Undo() override;
    void Redo() override;
    bool CanUndo() const override;
    bool CanRedo() const override;
    void SetInsertionPoint(long pos) override;
    long GetInsertionPoint() const override;
    long GetLastPosition() const override;
    void SetSelection(long from, long to) override;
    void GetSelection(long* from, long* to) const override;
    bool IsEditable() const override;
    void SetEditable(bool editable) override;

    // Buddyable.
    double buddyValue() const override { return value(); }
    void setBuddyValue(double value) override;
    BuddyRange buddyRange() const override;

    Signal<double> valueChanged;

protected:
    wxString DoGetValue() const override;
    void DoSetValue(const wxString& value, int flags) override;
    // The field shows the text when it differs.
    void showText(const String& text);
    // The knob stands at the mapper's position, without a report.
    void moveKnobFromMapper();

private:
    wxWindow* GetEditableWindow() override;
    void onKnob(double value);
    void onSize(wxSizeEvent& event);
    void onNavigation(wxNavigationKeyEvent& event);
    void forwardKey(wxKeyEvent& event);

    TextEdit* edit_ = nullptr;
    Knob* knob_ = nullptr;
    RCPtr<EditValue> mapper_;
};

} // namespace korr::gui::wx
