/*
 * Runs a spin control whose visible parts, a text field and an arrow, are siblings of a hidden
 * control window. Steps from keys and arrows first take in typed text through syncFromText, are
 * fitted to the range by fitStep and reach DoSetValue, which snaps, formats and stores. Only a
 * step that changes something calls notifyValueChanged. Create makes both parts, and either
 * pointer may be null before that or after a part is gone, so methods test them before use.
 */
#include "gui/widgets/SpinCtrlGenericBase.h"

#include "gui/widgets/NumberText.h"
#include "gui/widgets/SpinCtrlButtonGeneric.h"
#include "gui/widgets/SpinCtrlTextGeneric.h"

#include <wx/spinbutt.h>
#include <wx/tooltip.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace korr::gui::wx {

SpinCtrlGenericBase::SpinCtrlGenericBase() = default;

// The parts are not children of this window, so they are deleted here. Each back pointer is
// cleared first; otherwise the arrow's destructor would call spinButtonGone on a control that is
// being destroyed.
SpinCtrlGenericBase::~SpinCtrlGenericBase()
{
    if (textCtrl_) {
        textCtrl_->spin = nullptr;
        delete textCtrl_;
        textCtrl_ = nullptr;
    }
    if (spinButton_) {
        spinButton_->spin = nullptr;
        delete spinButton_;
        spinButton_ = nullptr;
    }
}

bool SpinCtrlGenericBase::Create(wxWindow* parent, const wxString& text, double minimum,
                                 double maximum, double initial, double increment, long style,
                                 const wxString& name)
{
    if (!wxControl::Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                           style | wxBORDER_NONE, wxDefaultValidator, name))
        return false;
    minimum_ = minimum;
    maximum_ = maximum;
    value_ = initial;
    increment_ = increment;
    textCtrl_ = new SpinCtrlTextGeneric(this, text);
    spinButton_ = new SpinCtrlButtonGeneric(this);
    // The baseline from which onSpinButton measures its first move.
    lastSpinPosition_ = spinButton_->GetValue();
    double parsed = 0;
    // A text that parses overrides the initial value: "7" with an initial 3 starts at 7. An empty
    // text shows the initial value, and one that does not parse stays visible while value_ keeps
    // the initial value.
    if (!text.empty() && textToValue(text, &parsed)) {
        value_ = parsed;
        textCtrl_->setText(String(valueToText(value_)));
    } else if (text.empty()) {
        textCtrl_->setText(String(valueToText(value_)));
    }
    // Clears the native modified mark, so the starting text does not count as typing.
    textCtrl_->DiscardEdits();
    SetInitialSize(wxDefaultSize);
    Move(wxDefaultPosition);
    // Only the two siblings paint and take input; the control itself keeps
    // reporting itself shown and enabled.
    wxControl::Show(false);
    DoEnable(false);
    return true;
}

// Stores the limits only; value and text stay until the next change. With 50 held and a new range
// of 0 to 20, an up step by 1 gives 51, which fitStep turns into 20 without wrapping.
void SpinCtrlGenericBase::setRange(double minimum, double maximum)
{
    minimum_ = minimum;
    maximum_ = maximum;
}

wxString SpinCtrlGenericBase::GetTextValue() const
{
    return textCtrl_ ? textCtrl_->GetValue() : wxString();
}

void SpinCtrlGenericBase::SetValue(const wxString& text)
{
    double parsed = 0;
    // Only a number within the range becomes the value. Any other text is shown and selected as it
    // is, and value_ keeps the old number.
    if (textToValue(text, &parsed) && parsed >= minimum_ && parsed <= maximum_) {
        DoSetValue(parsed);
        return;
    }
    if (!textCtrl_)
        return;
    textCtrl_->ChangeValue(text);
    textCtrl_->SelectAll();
}

void SpinCtrlGenericBase::SetSelection(long from, long to)
{
    if (textCtrl_)
        textCtrl_->SetSelection(from, to);
}

void SpinCtrlGenericBase::setSnapToTicks(bool snap)
{
    snapToTicks_ = snap;
    // Setting the held value again makes snapping take effect at once.
    DoSetValue(value_);
}

wxString SpinCtrlGenericBase::valueToText(double value) const
{
    return wxString::Format(numberFormat_, value);
}

bool SpinCtrlGenericBase::textToValue(const wxString& text, double* value) const
{
    double parsed = 0;
    String trimmed = String(text).trimmed();
    if (!parseDouble(trimmed, parsed)) {
        // The number format may use the locale's decimal comma.
        trimmed.Replace(",", ".");
        // "3,5" fails the first parse and is read as 3.5 here. The output is written only on
        // success.
        if (!parseDouble(trimmed, parsed))
            return false;
    }
    *value = parsed;
    return true;
}

// Returns true when the value or its text changed, which the stepping code uses to decide whether
// to notify. A value outside the range is refused, not clamped, so callers wanting a limit must
// fit the value first.
bool SpinCtrlGenericBase::DoSetValue(double value)
{
    if (!textCtrl_) {
        wxFAIL_MSG("m_textCtrl");
        return false;
    }
    if (std::isnan(value) || value < minimum_ || value > maximum_)
        return false;
    const double step = std::abs(increment_);
    if (snapToTicks_ && step != 0) {
        // With a step of 5, 12 lies between 10 and 15 and goes to 10; 12.5 is a tie and goes up to
        // 15. The absolute step keeps lower below upper for a negative increment.
        const double lower = std::floor(value / step) * step;
        const double upper = lower + step;
        value = value - lower < upper - value ? lower : upper;
    }
    const wxString text = valueToText(value);
    // Both must match: an equal value with a different text still has to be written, which is how
    // syncFromText replaces text that does not parse.
    if (value == value_ && text == textCtrl_->GetValue())
        return false;
    double shown = value;
    // The value is read back from its text, so that both agree: with a two-decimal format 1.234 is
    // shown and kept as 1.23.
    value_ = textToValue(text, &shown) ? shown : value;
    textCtrl_->setText(String(text));
    if (textCtrl_) {
        textCtrl_->SetInsertionPointEnd();
        textCtrl_->DiscardEdits();
    }
    return true;
}

void SpinCtrlGenericBase::syncFromText()
{
    if (!textCtrl_)
        return;
    double parsed = 0;
    // A clamped or unparseable text shows the value it stands for (the
    // value's text when nothing changes).
    if (textToValue(textCtrl_->GetValue(), &parsed))
        DoSetValue(std::clamp(parsed, minimum_, std::max(minimum_, maximum_)));
    else
        DoSetValue(value_);
}

bool SpinCtrlGenericBase::textModified() const
{
    // The native mark, or typing the field has not committed yet.
    return textCtrl_ && (textCtrl_->IsModified() || textCtrl_->isDirty());
}

double SpinCtrlGenericBase::fitStep(double value) const
{
    // Wrapping lands on the opposite limit and drops the excess: in 0 to 100, 98 plus 10 gives 0,
    // or 100 without wxSP_WRAP.
    const bool wrap = HasFlag(wxSP_WRAP);
    if (value < minimum_)
        return wrap ? maximum_ : minimum_;
    if (value > maximum_)
        return wrap ? minimum_ : maximum_;
    return value;
}

void SpinCtrlGenericBase::onTextChar(wxKeyEvent& event)
{
    if (!HasFlag(wxSP_ARROW_KEYS)) {
        event.Skip();
        return;
    }
    double steps = 0;
    switch (event.GetKeyCode()) {
    case WXK_UP:
        steps = 1;
        break;
    case WXK_DOWN:
        steps = -1;
        break;
    case WXK_PAGEUP:
        steps = 10;
        break;
    case WXK_PAGEDOWN:
        steps = -10;
        break;
    default:
        event.Skip();
        return;
    }
    // Typed text counts before the step: with 7 held and "40" typed, Up by 1 leads to 41.
    if (textModified())
        syncFromText();
    if (DoSetValue(fitStep(value_ + steps * increment_)))
        notifyValueChanged();
}

void SpinCtrlGenericBase::onSpinButton(wxSpinEvent& event)
{
    // Done first, since the notification at the end may lead to this control being deleted.
    event.Skip();
    if (textModified())
        syncFromText();
    const int position = event.GetPosition();
    // One event can cover several positions: from 3 to 6 makes three steps. A move across zero
    // counts as one step, with 0 on the positive side.
    const long long distance = std::llabs(static_cast<long long>(position) - lastSpinPosition_);
    const bool sameSign = (position >= 0) == (lastSpinPosition_ >= 0);
    const double direction = event.GetEventType() == wxEVT_SPIN_UP ? 1 : -1;
    const double steps = direction * (sameSign ? static_cast<double>(distance) : 1.0);
    const double next = fitStep(value_ + steps * increment_);
    // Recorded before the wrap test, so that after a jump from 32000 to -32000, which makes no
    // step, the next event is measured from -32000.
    lastSpinPosition_ = position;
    // The arrow wrapped round from one end of its range to the other.
    if (distance > 32000)
        return;
    if (DoSetValue(next))
        notifyValueChanged();
}

bool SpinCtrlGenericBase::Show(bool show)
{
    // The control's own window stays hidden, so the wanted state is kept in a member and passed on
    // to the parts.
    shown_ = show;
    if (textCtrl_)
        textCtrl_->Show(show);
    if (spinButton_)
        spinButton_->Show(show);
    return true;
}

bool SpinCtrlGenericBase::Enable(bool enable)
{
    enabled_ = enable;
    if (textCtrl_)
        textCtrl_->Enable(enable);
    if (spinButton_)
        spinButton_->Enable(enable);
    return true;
}

bool SpinCtrlGenericBase::Reparent(wxWindowBase* parent)
{
    if (textCtrl_)
        textCtrl_->Reparent(parent);
    if (spinButton_)
        spinButton_->Reparent(parent);
    return true;
}

wxSize SpinCtrlGenericBase::DoGetBestSize() const
{
    // The base class may ask for a size before Create has made the parts.
    if (!textCtrl_ || !spinButton_)
        return wxControl::DoGetBestSize();
    const wxSize text = textCtrl_->GetBestSize();
    const wxSize arrow = spinButton_->GetBestSize();
    return wxSize(text.x + arrow.x + 2, text.y);
}

void SpinCtrlGenericBase::DoMoveWindow(int x, int y, int width, int height)
{
    wxControl::DoMoveWindow(x, y, width, height);
    if (!textCtrl_ || !spinButton_)
        return;
    const int arrow = spinButton_->GetBestSize().x;
    const int textWidth = std::max(width - arrow, 0);
    // Siblings share the parent's coordinates, so x and y are passed on unchanged. The text gets
    // the width the arrow leaves, never less than 0.
    textCtrl_->SetSize(x, y, textWidth, height);
    spinButton_->SetSize(x + textWidth + 2, y, arrow, height);
}

void SpinCtrlGenericBase::DoSetToolTipText(const wxString& tip)
{
    // The tip goes to the visible text field, as a hidden window cannot show one.
    if (textCtrl_)
        textCtrl_->SetToolTip(tip);
}

void SpinCtrlGenericBase::DoSetToolTip(wxToolTip* tip)
{
    const wxString text = tip ? tip->GetTip() : wxString();
    delete tip;
    if (textCtrl_)
        textCtrl_->SetToolTip(text);
}

} // namespace korr::gui::wx
