/*
 * Keeps an integer, its text and its arrows in step. Arrow clicks, Up and Down, committed text and
 * buddy values all end in setValue, which clamps, stores, shows and then signals. A receiver may
 * destroy the box during a signal, so handlers with work left after setValue hold a GuardedPtr and
 * test it before touching a member.
 */
#include "gui/widgets/SpinBox.h"

#include "core/foundation/ui/SmartColour.h"
#include "gui/widgets/IntEdit.h"
#include "gui/widgets/NumberText.h"
#include "gui/widgets/SpinButton.h"

#include <wx/sizer.h>
#include <wx/tooltip.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace korr::gui::wx {
namespace {

constexpr long kSpinBorderMask = 0x1f200000;
// The least width of the text, at 100 %.
constexpr int kTextWidth = 64;

} // namespace

SpinBox::SpinBox(wxWindow* parent, int minimum, int maximum, int value, long style)
    : Panel(parent, wxBORDER_NONE), value_(value), minimum_(minimum), maximum_(maximum),
      framed_((style & kSpinBorderMask) != wxBORDER_NONE)
{
    setBackgroundSmartColour(SmartColour(5));
    setForegroundSmartColour(SmartColour(8));
    edit_ = new IntEdit(this, value, 10, (style & 0xf00) | wxBORDER_NONE | wxWANTS_CHARS);
    button_ = new SpinButton(this);
    button_->setFocusMode(1);
    layOutSpinField(this, edit_, button_, framed_, kTextWidth);
    // Only a framed box tracks the focus, which picks the frame's focused look.
    if (framed_) {
        setFocusWithin();
        setTrackFocus();
        setPaintCallback(
            [](void* data, wxDC& dc) {
                auto* box = static_cast<SpinBox*>(data);
                paintSpinFieldFrame(*box, dc, box->HasFocus());
            },
            this);
    }
    button_->spun.connect(this, &SpinBox::onSpun);
    edit_->editingFinished.connect(this, &SpinBox::onTextCommitted);
    edit_->returnPressed.connect(this, &SpinBox::onEnter);
    // Character events do not travel up to the parent window, so the handler is bound to the edit,
    // the button and the panel alike.
    for (wxWindow* window : {static_cast<wxWindow*>(edit_), static_cast<wxWindow*>(button_),
                             static_cast<wxWindow*>(this)})
        window->Bind(wxEVT_CHAR, &SpinBox::onChar, this);
}

void SpinBox::setValue(int value)
{
    // std::clamp needs ordered bounds. With a minimum of 10 and a maximum of 5 both bounds become
    // 10, so the minimum wins.
    value = std::clamp(value, minimum_, std::max(minimum_, maximum_));
    if (value == value_)
        return;
    // Stored and shown before the signal, so a receiver that reads value() gets the new number.
    // Nothing may follow the signal here.
    value_ = value;
    edit_->setValue(value_);
    valueChanged(value_);
}

void SpinBox::setRange(int minimum, int maximum)
{
    minimum_ = minimum;
    maximum_ = maximum;
    // Clamps the held value to the new limits: 50 under 0 to 20 becomes 20 and is signalled, while
    // 15 stays silent.
    setValue(value_);
}

void SpinBox::setMinimum(int minimum)
{
    setRange(minimum, maximum_);
}

void SpinBox::setMaximum(int maximum)
{
    setRange(minimum_, maximum);
}

void SpinBox::setText(const String& text)
{
    edit_->setText(text);
    onTextCommitted();
}

void SpinBox::selectAll()
{
    edit_->SelectAll();
}

void SpinBox::setBuddyValue(double value)
{
    if (std::isnan(value))
        return;
    GuardedPtr<SpinBox> self(this);
    // Clamping to the int limits comes before the cast, which is undefined for a double outside
    // them. -2.7 becomes -2.
    setValue(static_cast<int>(std::trunc(std::clamp(value, double(INT_MIN), double(INT_MAX)))));
    if (!self)
        return;
    Refresh();
    valueChanged(value_);
}

BuddyRange SpinBox::buddyRange() const
{
    return BuddyRange{double(minimum_), double(maximum_), 1.0};
}

void SpinBox::onSpun(int direction)
{
    GuardedPtr<SpinBox> self(this);
    // Widened first, as INT_MAX + 1 would overflow an int.
    const long long next = static_cast<long long>(value_) + direction;
    setValue(static_cast<int>(std::clamp<long long>(next, INT_MIN, INT_MAX)));
    if (self)
        spun(direction);
}

void SpinBox::onTextCommitted()
{
    GuardedPtr<SpinBox> self(this);
    std::int64_t parsed = 0;
    if (parseSigned(edit_->text(), 0, parsed))
        setValue(static_cast<int>(std::clamp<std::int64_t>(parsed, INT_MIN, INT_MAX)));
    // A text that does not parse, or one clamped to the value the box
    // already had, shows the value again.
    if (self && edit_->text() != integerText(value_, 10))
        edit_->setValue(value_);
}

void SpinBox::onEnter()
{
    GuardedPtr<SpinBox> self(this);
    // Committing first makes enterPressed carry the number just typed.
    onTextCommitted();
    if (self)
        enterPressed(value_);
}

void SpinBox::onChar(wxKeyEvent& event)
{
    switch (event.GetKeyCode()) {
    case WXK_UP:
        onSpun(+1);
        break;
    case WXK_DOWN:
        onSpun(-1);
        break;
    default:
        event.Skip();
    }
}

void SpinBox::DoSetToolTipText(const wxString& tip)
{
    edit_->SetToolTip(tip);
}

void SpinBox::DoSetToolTip(wxToolTip* tip)
{
    const wxString text = tip ? tip->GetTip() : wxString();
    delete tip;
    edit_->SetToolTip(text);
}

} // namespace korr::gui::wx
