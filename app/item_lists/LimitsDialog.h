#pragma once
// LimitsDialog: edits the display limits of one or several parameter
// entries: the view range, the alarm range and whether the scale is centred
// on zero. With one entry (loadEntry, saveEntry) every shown limit is
// written back. With several (loadEntries, saveEntries) a value that differs
// between them shows "{multi}" and an enabled flag that differs shows the
// undetermined state; both are left as each entry has them unless the user
// changes them, and the "Set on all" boxes decide which limits are written
// to every entry. The flags at construction choose the sections (the
// ParamEntry flags: 1 "Zero at Center", 2 view range, 4 alarm range, 8 no
// "Enabled" boxes for the view range). Main thread only.
#include "app/calmodel/ParamEntry.h"
#include "gui/widgets/Dialog.h"

#include <vector>

class wxCheckBox;

namespace korr::gui::wx {
class SpinKnobEdit;
} // namespace korr::gui::wx

namespace korr {

class LimitsDialog : public gui::wx::Dialog
{
public:
    static constexpr int kOkId = 5100;
    static constexpr int kCancelId = 5101;

    // The controls of one limit.
    struct LimitControls
    {
        gui::wx::SpinKnobEdit* value = nullptr;
        wxCheckBox* enabled = nullptr;
        wxCheckBox* setOnAll = nullptr;
    };
    // The controls of one range: the lower limit, then the upper.
    struct RangeControls
    {
        LimitControls lower;
        LimitControls upper;
    };

    LimitsDialog(wxWindow* parent, unsigned flags);

    void loadEntry(const ParamEntry& entry);
    // Empty slots are skipped; nothing is loaded without an entry.
    void loadEntries(const std::vector<ParamEntry*>& entries);
    void saveEntry(ParamEntry& entry) const;
    void saveEntries(const std::vector<ParamEntry*>& entries) const;

    // The limits the dialog shows, as doubles.
    LimitRange viewRange() const;
    LimitRange alarmRange() const;
    void setViewRange(const LimitRange& range);
    void setAlarmRange(const LimitRange& range);
    void setValueBounds(const vellora::Var& lower, const vellora::Var& upper);

    // Null when the section is not shown.
    wxCheckBox* zeroAtCenterBox() const { return zeroAtCenter_; }
    const RangeControls& viewControls() const { return view_; }
    const RangeControls& alarmControls() const { return alarm_; }
    bool multiple() const { return multiple_; }

    // The text a value that differs between entries shows.
    static const char* multiText() { return "{multi}"; }

private:
    void addRange(wxSizer* sizer, RangeControls& controls, bool withEnabled);
    void connectLimit(LimitControls& limit);
    void onValueChanged(LimitControls& limit);
    void onEnabledClicked(LimitControls& limit);
    LimitRange rangeFrom(const RangeControls& controls) const;
    void putRange(RangeControls& controls, const LimitRange& range);
    void showSetOnAll(bool shown, bool checked);
    // The entry's range with what the dialog sets in it.
    LimitRange merged(const RangeControls& controls, const LimitRange& own) const;

    unsigned flags_;
    wxCheckBox* zeroAtCenter_ = nullptr;
    RangeControls view_;
    RangeControls alarm_;
    bool multiple_ = false;
    wxWindow* okButton_ = nullptr;
    wxWindow* cancelButton_ = nullptr;
    // Set while the dialog itself fills the controls.
    bool loading_ = false;
};

} // namespace korr
