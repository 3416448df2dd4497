/*
 * Edits the lower and upper limits of a view range and an alarm range, for one ParamEntry or
 * several at once. The constructor makes only the controls the flags ask for, so the other methods
 * test for null controls. loadEntry or loadEntries fills the dialog, with loading_ keeping its own
 * changes apart from the user's, and saveEntry or saveEntries reads it back. Where several entries
 * differ, a limit shows the multi text or an undetermined box, and merged then keeps each entry's
 * own setting.
 */
#include "app/item_lists/LimitsDialog.h"

#include "core/foundation/base/String.h"
#include "ecu/objects/MetaObject.h"
#include "gui/graphics/DcDpi.h"
#include "gui/widgets/DivBoxSizer.h"
#include "gui/widgets/EditValue.h"
#include "gui/widgets/Knob.h"
#include "gui/widgets/SpinKnobEdit.h"
#include "gui/widgets/TextEdit.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cmath>

namespace korr {

namespace {

double asDouble(const vellora::Var& value)
{
    return value.isDouble() ? value.asDouble() : value.toDouble();
}

// The state is kept nowhere but in the field's text, so whatever replaces that text also ends the
// mixed state.
bool showsMulti(const gui::wx::SpinKnobEdit* edit)
{
    return edit && edit->field()->text() == String(LimitsDialog::multiText());
}

// What the edit shows, when it reads as a number: the knob keeps to the
// bounds, the text keeps a limit beyond them.
double shownValue(const gui::wx::SpinKnobEdit* edit)
{
    bool ok = false;
    const double typed = edit->field()->text().toDouble(&ok);
    return ok ? typed : edit->value();
}

bool checked(const wxCheckBox* box)
{
    return box && box->Get3StateValue() == wxCHK_CHECKED;
}

// A missing box gives false here and in checked alike; callers for which a missing box means "on"
// have to test for that themselves.
bool undetermined(const wxCheckBox* box)
{
    return box && box->Get3StateValue() == wxCHK_UNDETERMINED;
}

// The value behind a limit's edit. The bounds place the knob and bound its
// steps; a typed or loaded limit is kept as it is, so a limit beyond the
// object's range, or an object without one, loses nothing.
class LimitValue : public gui::wx::EditValue
{
public:
    // Leaves the value alone, even when it lies outside the new bounds; the edit has to be
    // refreshed afterwards for its knob to follow.
    void setBounds(double minimum, double maximum)
    {
        minimum_ = minimum;
        maximum_ = maximum;
    }
    // Text that is no number, such as the multi text, leaves the last value in place.
    void setText(const String& text) override
    {
        bool ok = false;
        const double parsed = text.toDouble(&ok);
        if (ok)
            setValue(parsed);
    }
    // The knob reaches only values within the bounds: with -50 to 150, position 0.25 gives -50 +
    // 0.25 * 200 = 0. Without a range the position is ignored.
    void setPosition(double position) override
    {
        if (std::isfinite(position) && span() > 0)
            value_ = minimum_ + std::clamp(position, 0.0, 1.0) * span();
    }
    void setValue(double value) override
    {
        if (std::isfinite(value))
            value_ = value;
    }
    String text() const override { return toString(value_); }
    // A value outside the bounds puts the knob at its end and stays as it is: 300 in a range of 0
    // to 200 gives position 1.0.
    double position() const override
    {
        return span() > 0 ? std::clamp((value_ - minimum_) / span(), 0.0, 1.0) : 0.0;
    }
    double value() const override { return value_; }
    // Unlike setValue, a step does hold to the bounds: one step down from 300 in a range of 0 to
    // 200 gives 299, clamped to 200. Without a range it moves freely.
    void step(int n) override
    {
        const double next = value_ + n * stepSize();
        value_ = span() > 0 ? std::clamp(next, minimum_, maximum_) : next;
    }
    gui::wx::BuddyRange range() const override { return {minimum_, maximum_, stepSize()}; }

private:
    // Bounds whose distance is infinite or NaN count as no range. Reversed bounds give a negative
    // span, so callers test for more than zero, which also keeps std::clamp from a lower bound
    // above the upper one.
    double span() const
    {
        const double s = maximum_ - minimum_;
        return std::isfinite(s) ? s : 0.0;
    }
    // A hundredth of a range narrower than 100, otherwise 1: 0 to 50 steps by 0.5, 0 to 200 by 1.
    double stepSize() const { return span() > 0 && span() < 100 ? span() / 100 : 1.0; }

    double minimum_ = 0;
    double maximum_ = 0;
    double value_ = 0;
};

// The unchecked cast holds because addRange gives each limit's edit a LimitValue as its mapper; an
// edit with another mapper must not come here.
LimitValue& limitValue(gui::wx::SpinKnobEdit* edit)
{
    return static_cast<LimitValue&>(*edit->mapper());
}

// Compared as doubles, so limits stored in different types but equal in number do not count as
// mixed.
bool sameValue(const vellora::Var& a, const vellora::Var& b)
{
    return asDouble(a) == asDouble(b);
}

} // namespace

LimitsDialog::LimitsDialog(wxWindow* parent, unsigned flags)
    : gui::wx::Dialog(parent, translate("Limits"),
                      wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER),
      flags_(flags)
{
    okId = kOkId;
    cancelId = kCancelId;
    const int border = gui::wx::defaultBorder();
    auto* top = new wxBoxSizer(wxVERTICAL);
    if (flags_ & ParamEntry::OffersViewRange) {
        auto* section = new gui::wx::DivBoxSizer(this, translate("View Range"));
        if (flags_ & ParamEntry::OffersZeroAtCenter) {
            // Three states without the style that lets the user choose the third: only the code
            // can set undetermined, and a click leads to checked or unchecked.
            zeroAtCenter_ = new wxCheckBox(this, wxID_ANY, translate("Zero at Center"),
                                           wxDefaultPosition, wxDefaultSize, wxCHK_3STATE);
            section->Add(zeroAtCenter_, 0, wxBOTTOM, border);
        }
        // A view range that is always enabled gets no Enabled boxes; rangeFrom reads their absence
        // as enabled.
        addRange(section, view_, !(flags_ & ParamEntry::ViewRangeAlwaysEnabled));
        top->Add(section, 0, wxEXPAND | wxALL, border);
    }
    if (flags_ & ParamEntry::OffersAlarmRange) {
        auto* section = new gui::wx::DivBoxSizer(this, translate("Alarm Range"));
        addRange(section, alarm_, true);
        top->Add(section, 0, wxEXPAND | wxALL, border);
    }
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(this, kOkId, translate("&Ok"));
    auto* cancel = new wxButton(this, kCancelId, translate("&Cancel"));
    okButton_ = ok;
    cancelButton_ = cancel;
    ok->SetDefault();
    buttons->AddStretchSpacer();
    buttons->Add(ok, 0, wxRIGHT, border);
    buttons->Add(cancel);
    top->Add(buttons, 0, wxEXPAND | wxALL, border);
    // Fits the window to the controls added so far, so it comes last. The hidden "Set on all"
    // boxes take no room until showSetOnAll shows them and fits again.
    SetSizerAndFit(top);
    CentreOnParent();
}

// Fills a grid of four columns, one row for each limit: label, edit, Enabled box, "Set on all"
// box. Only the edit's column grows with the dialog.
void LimitsDialog::addRange(wxSizer* sizer, RangeControls& controls, bool withEnabled)
{
    const int border = gui::wx::defaultBorder();
    auto* grid = new wxFlexGridSizer(4, border, border);
    grid->AddGrowableCol(1, 1);
    const auto addLimit = [&](LimitControls& limit, const char* label) {
        grid->Add(new wxStaticText(this, wxID_ANY, translate(label)), 0, wxALIGN_CENTER_VERTICAL);
        limit.value = new gui::wx::SpinKnobEdit(this, wxBORDER_THEME);
        limit.value->setMapper(RCPtr<gui::wx::EditValue>(new LimitValue));
        // Room for a long limit and for "{multi}" at any font size.
        gui::wx::TextEdit* field = limit.value->field();
        const wxSize text = field->GetTextExtent(wxS("-00000000.000"));
        limit.value->SetMinSize(wxSize(text.x + 4 * text.y, -1));
        grid->Add(limit.value, 1, wxEXPAND | wxALIGN_CENTER_VERTICAL);
        if (withEnabled) {
            limit.enabled = new wxCheckBox(this, wxID_ANY, translate("Enabled"), wxDefaultPosition,
                                           wxDefaultSize, wxCHK_3STATE);
            grid->Add(limit.enabled, 0, wxALIGN_CENTER_VERTICAL);
        } else {
            // Holds the place of the Enabled box; without it the next box would move into the
            // third column and shift the rows after it.
            grid->AddSpacer(0);
        }
        limit.setOnAll = new wxCheckBox(this, wxID_ANY, translate("Set on all"));
        limit.setOnAll->SetValue(true);
        limit.setOnAll->Hide();
        grid->Add(limit.setOnAll, 0, wxALIGN_CENTER_VERTICAL);
        // Comes after the boxes are made, since it connects the Enabled box only if there is one.
        connectLimit(limit);
    };
    addLimit(controls.lower, "Min");
    addLimit(controls.upper, "Max");
    sizer->Add(grid, 0, wxEXPAND);
}

// The handlers keep a pointer to the limit, so it must stay at its address as long as its controls
// live; addRange is therefore given the dialog's own view_ and alarm_.
void LimitsDialog::connectLimit(LimitControls& limit)
{
    LimitControls* target = &limit;
    limit.value->valueChanged.connect([this, target](double) { onValueChanged(*target); });
    if (limit.enabled)
        limit.enabled->Bind(wxEVT_CHECKBOX,
                            [this, target](wxCommandEvent&) { onEnabledClicked(*target); });
}

// A changed value is taken as a wish to use the limit, so it switches the limit on and, with
// several entries, marks it to be written to all. Without the loading_ test, loading a value could
// switch on a limit that is off.
void LimitsDialog::onValueChanged(LimitControls& limit)
{
    if (loading_)
        return;
    if (limit.enabled)
        limit.enabled->Set3StateValue(wxCHK_CHECKED);
    if (multiple_)
        limit.setOnAll->SetValue(true);
}

// With several entries a click on Enabled also marks the limit for all. A multi text is then
// replaced by the number the mapper still holds, which loadEntries took from the first entry.
void LimitsDialog::onEnabledClicked(LimitControls& limit)
{
    if (loading_ || !multiple_)
        return;
    limit.setOnAll->SetValue(true);
    if (showsMulti(limit.value)) {
        const bool was = loading_;
        // The refresh may report a value change, and onValueChanged would then tick the Enabled
        // box the user has just cleared.
        loading_ = true;
        limit.value->refreshFromMapper();
        loading_ = was;
    }
}

// Both limits of a range are made together, so the lower edit stands for the whole section;
// without it the result is a default LimitRange. The multi text does not read as a number, so the
// edit's value is returned for it, and merged has to replace that.
LimitRange LimitsDialog::rangeFrom(const RangeControls& controls) const
{
    LimitRange range;
    if (!controls.lower.value)
        return range;
    const bool alwaysOn = !controls.lower.enabled;
    range.lower = vellora::Var::ofDouble(shownValue(controls.lower.value));
    range.lowerEnabled = alwaysOn || checked(controls.lower.enabled);
    range.upper = vellora::Var::ofDouble(shownValue(controls.upper.value));
    range.upperEnabled = alwaysOn || checked(controls.upper.enabled);
    return range;
}

LimitRange LimitsDialog::viewRange() const
{
    return rangeFrom(view_);
}

LimitRange LimitsDialog::alarmRange() const
{
    return rangeFrom(alarm_);
}

void LimitsDialog::putRange(RangeControls& controls, const LimitRange& range)
{
    if (!controls.lower.value)
        return;
    // The former state is put back instead of false, so a call made during a load does not end the
    // load's guard.
    const bool was = loading_;
    loading_ = true;
    const auto put = [](LimitControls& limit, const vellora::Var& value, bool enabled) {
        limit.value->setValue(asDouble(value));
        if (limit.enabled)
            limit.enabled->Set3StateValue(enabled ? wxCHK_CHECKED : wxCHK_UNCHECKED);
    };
    put(controls.lower, range.lower, range.lowerEnabled);
    put(controls.upper, range.upper, range.upperEnabled);
    loading_ = was;
}

void LimitsDialog::setViewRange(const LimitRange& range)
{
    putRange(view_, range);
}

void LimitsDialog::setAlarmRange(const LimitRange& range)
{
    putRange(alarm_, range);
}

// The refresh rewrites the edit from its mapper, which would wipe out a multi text, so bounds are
// set before any mixed limit is marked.
void LimitsDialog::setValueBounds(const vellora::Var& lower, const vellora::Var& upper)
{
    const double minimum = asDouble(lower);
    const double maximum = asDouble(upper);
    for (RangeControls* range : {&view_, &alarm_})
        for (LimitControls* limit : {&range->lower, &range->upper})
            if (limit->value) {
                limitValue(limit->value).setBounds(minimum, maximum);
                limit->value->refreshFromMapper();
            }
}

void LimitsDialog::showSetOnAll(bool shown, bool isChecked)
{
    for (RangeControls* range : {&view_, &alarm_})
        for (LimitControls* limit : {&range->lower, &range->upper})
            if (limit->setOnAll) {
                limit->setOnAll->Show(shown);
                limit->setOnAll->SetValue(isChecked);
            }
    Layout();
    Fit();
}

// Bounds go first, so the ranges put afterwards have the last word on values and Enabled boxes. An
// entry without an object leaves the bounds as they were.
void LimitsDialog::loadEntry(const ParamEntry& entry)
{
    if (entry.object)
        setValueBounds(entry.object->minimum(), entry.object->maximum());
    setViewRange(entry.viewRange);
    setAlarmRange(entry.alarmRange);
    if (zeroAtCenter_)
        zeroAtCenter_->Set3StateValue(entry.centerZero ? wxCHK_CHECKED : wxCHK_UNCHECKED);
    multiple_ = false;
    showSetOnAll(false, true);
}

// Compares each entry with the first one that is not null. A single entry leaves multiple_ false
// and its "Set on all" boxes hidden; a list without entries returns before the controls are
// touched.
void LimitsDialog::loadEntries(const std::vector<ParamEntry*>& entries)
{
    const ParamEntry* first = nullptr;
    double lowerBound = 0;
    double upperBound = 0;
    bool zeroMixed = false;
    // Lower and upper of view, then of alarm.
    bool valueMixed[4] = {};
    bool enabledMixed[4] = {};
    multiple_ = false;
    for (const ParamEntry* entry : entries) {
        if (!entry)
            continue;
        // An entry without an object counts as 0 to 0, so it can stretch the common bounds:
        // together with 10 to 20 they become 0 to 20.
        const double lower = entry->object ? asDouble(entry->object->minimum()) : 0.0;
        const double upper = entry->object ? asDouble(entry->object->maximum()) : 0.0;
        if (!first) {
            first = entry;
            lowerBound = lower;
            upperBound = upper;
            continue;
        }
        multiple_ = true;
        // The bounds grow to cover all the entries: 0 to 100 and -50 to 20 give -50 to 100.
        lowerBound = std::min(lowerBound, lower);
        upperBound = std::max(upperBound, upper);
        zeroMixed |= entry->centerZero != first->centerZero;
        const LimitRange* mine[2] = {&entry->viewRange, &entry->alarmRange};
        const LimitRange* theirs[2] = {&first->viewRange, &first->alarmRange};
        for (int r = 0; r < 2; ++r) {
            // The view range (r = 0) fills places 0 and 1, the alarm range (r = 1) places 2 and 3;
            // the limits array below must keep the same order.
            valueMixed[2 * r] |= !sameValue(mine[r]->lower, theirs[r]->lower);
            valueMixed[2 * r + 1] |= !sameValue(mine[r]->upper, theirs[r]->upper);
            enabledMixed[2 * r] |= mine[r]->lowerEnabled != theirs[r]->lowerEnabled;
            enabledMixed[2 * r + 1] |= mine[r]->upperEnabled != theirs[r]->upperEnabled;
        }
    }
    if (!first)
        return;
    setValueBounds(vellora::Var::ofDouble(lowerBound), vellora::Var::ofDouble(upperBound));
    setViewRange(first->viewRange);
    setAlarmRange(first->alarmRange);
    if (zeroAtCenter_)
        zeroAtCenter_->Set3StateValue(zeroMixed        ? wxCHK_UNDETERMINED
                                      : first->centerZero ? wxCHK_CHECKED
                                                          : wxCHK_UNCHECKED);
    // Starts unticked, so a limit the user does not touch stays as it is in each entry.
    showSetOnAll(multiple_, false);
    // The marks go over the first entry's values put above, so they come last. The guard keeps
    // them from being taken for the user's edits, which would tick the boxes.
    loading_ = true;
    LimitControls* limits[4] = {&view_.lower, &view_.upper, &alarm_.lower, &alarm_.upper};
    for (int i = 0; i < 4; ++i) {
        if (!limits[i]->value)
            continue;
        if (valueMixed[i])
            limits[i]->value->field()->setText(String(multiText()));
        if (enabledMixed[i] && limits[i]->enabled)
            limits[i]->enabled->Set3StateValue(wxCHK_UNDETERMINED);
    }
    loading_ = false;
}

// Decides for each limit what one entry gets. Unticked "Set on all" keeps the entry's value and
// enabled state; ticked, the dialog's settings apply, except where a mark still shows. So with
// uppers of 100 and 200 under a multi text, ticking the box and enabling the limit enables both
// and leaves 100 and 200 in place.
LimitRange LimitsDialog::merged(const RangeControls& controls, const LimitRange& own) const
{
    LimitRange result = rangeFrom(controls);
    const auto apply = [this](const LimitControls& limit, bool& enabled, vellora::Var& value,
                              bool ownEnabled, const vellora::Var& ownValue) {
        // With one entry loaded the hidden "Set on all" box has no say, and the dialog's settings
        // apply.
        const bool set = !multiple_ || checked(limit.setOnAll);
        if (!set) {
            enabled = ownEnabled;
            value = ownValue;
            return;
        }
        if (undetermined(limit.enabled))
            enabled = ownEnabled;
        if (showsMulti(limit.value))
            value = ownValue;
    };
    apply(controls.lower, result.lowerEnabled, result.lower, own.lowerEnabled, own.lower);
    apply(controls.upper, result.upperEnabled, result.upper, own.upperEnabled, own.upper);
    return result;
}

void LimitsDialog::saveEntry(ParamEntry& entry) const
{
    if (view_.lower.value)
        entry.viewRange = viewRange();
    if (alarm_.lower.value)
        entry.alarmRange = alarmRange();
    entry.centerZero = checked(zeroAtCenter_);
}

// Each entry is merged with its own former range, so entries may still differ after saving. Null
// entries are skipped.
void LimitsDialog::saveEntries(const std::vector<ParamEntry*>& entries) const
{
    for (ParamEntry* entry : entries) {
        if (!entry)
            continue;
        if (view_.lower.value)
            entry->viewRange = merged(view_, entry->viewRange);
        if (alarm_.lower.value)
            entry->alarmRange = merged(alarm_, entry->alarmRange);
        // An undetermined box means the entries differed and the user made no choice, so each
        // keeps its own setting.
        if (zeroAtCenter_ && !undetermined(zeroAtCenter_))
            entry->centerZero = checked(zeroAtCenter_);
    }
}

} // namespace korr
