#pragma once
// korr::gui::wx::SpinCtrlGenericBase: a spin control of doubles drawn by two
// sibling windows on the control's own parent, a text field
// (SpinCtrlTextGeneric) and a vertical arrow control (SpinCtrlButtonGeneric).
// The control's own window stays disabled and hidden (while it reports itself
// shown and enabled); Show, Enable, Reparent, tool tips and placement are
// passed to the two siblings. The control owns both and deletes them.
//
// Values: DoSetValue refuses a value outside [minimum, maximum]; with snap to
// ticks it takes the nearer multiple of the increment (a tie goes up); the
// value is what the text shows (the formatted text parsed back). Enter and
// leaving the text field take the typed text (clamped; an unparseable text is
// replaced by the value's) and then always notify. With the arrow-keys style
// (wxSP_ARROW_KEYS) Up/Down step by the increment, Page Up/Down by ten; with
// wxSP_WRAP a step past one end lands on the other, else at the end. An arrow
// jump of more than 32000 positions (the arrow wrapped round) is ignored.
//
// The class is abstract: notifyValueChanged reports a change (a subclass
// emits its signal). syncSpinToText and notifyChanged are the names the two
// siblings call. Main thread only.
#include "core/foundation/base/String.h"

#include <wx/spinctrl.h>

class wxFocusEvent;
class wxKeyEvent;
class wxSpinEvent;

namespace korr::gui::wx {

class SpinCtrlButtonGeneric;
class SpinCtrlTextGeneric;

class SpinCtrlGenericBase : public wxSpinCtrlBase
{
public:
    SpinCtrlGenericBase();
    ~SpinCtrlGenericBase() override;

    bool Create(wxWindow* parent, const wxString& text, double minimum, double maximum,
                double initial, double increment, long style = wxSP_ARROW_KEYS,
                const wxString& name = "wxSpinCtrl");

    double value() const { return value_; }
    double minimum() const { return minimum_; }
    double maximum() const { return maximum_; }
    double increment() const { return increment_; }
    void setRange(double minimum, double maximum);
    void setIncrement(double increment) { increment_ = increment; }
    void setNumberFormat(const wxString& format) { numberFormat_ = format; }
    const wxString& numberFormat() const { return numberFormat_; }
    int lastSpinPosition() const { return lastSpinPosition_; }

    SpinCtrlTextGeneric* textCtrl() const { return textCtrl_; }
    SpinCtrlButtonGeneric* spinButton() const { return spinButton_; }

    // wxSpinCtrlBase
    wxString GetTextValue() const override;
    bool GetSnapToTicks() const override { return snapToTicks_; }
    void SetValue(const wxString& text) override;
    void SetSnapToTicks(bool snap) override { setSnapToTicks(snap); }
    int GetBase() const override { return 10; }
    bool SetBase(int base) override { return base == 10; }
    void SetSelection(long from, long to) override;

    virtual void setSnapToTicks(bool snap);
    virtual wxString valueToText(double value) const;
    virtual bool textToValue(const wxString& text, double* value) const;
    // Shows the value; false when it is outside the range or nothing changed.
    virtual bool DoSetValue(double value);
    virtual void syncFromText();
    virtual void notifyValueChanged() = 0;

    void syncSpinToText() { syncFromText(); }
    void notifyChanged() { notifyValueChanged(); }
    // From the siblings: a key in the text field, an arrow event.
    void onTextChar(wxKeyEvent& event);
    void onSpinButton(wxSpinEvent& event);
    // From the text field's destructor.
    void textCtrlGone() { textCtrl_ = nullptr; }
    void spinButtonGone() { spinButton_ = nullptr; }

    bool Show(bool show = true) override;
    bool Enable(bool enable = true) override;
    bool Reparent(wxWindowBase* parent) override;
    bool IsShown() const override { return shown_; }
    bool IsEnabled() const { return enabled_; }

protected:
    wxSize DoGetBestSize() const override;
    void DoMoveWindow(int x, int y, int width, int height) override;
    void DoSetToolTipText(const wxString& tip) override;
    void DoSetToolTip(wxToolTip* tip) override;

private:
    // Fits a stepped value into the range (wrapping with wxSP_WRAP).
    double fitStep(double value) const;
    bool textModified() const;

    double value_ = 0;
    double minimum_ = 0;
    double maximum_ = 100;
    double increment_ = 1;
    bool snapToTicks_ = false;
    wxString numberFormat_ = "%g";
    int lastSpinPosition_ = 0;
    bool shown_ = true;
    bool enabled_ = true;
    SpinCtrlTextGeneric* textCtrl_ = nullptr;
    SpinCtrlButtonGeneric* spinButton_ = nullptr;
};

} // namespace korr::gui::wx
