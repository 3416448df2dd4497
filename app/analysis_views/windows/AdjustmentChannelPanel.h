#pragma once
// lumo::AdjustmentChannelPanel: the settings of an adjustment channel (a
// computed channel made from one base channel by an offset, a declick and a
// filter) in four groups: "Channel" (name, base channel), "Offset" (base
// offset with "Zero Base"), "Declick" and "Filter". load() fills the editors
// from a description, save() writes them back; the editors are the state in
// between, and disabled editors keep their values and are saved as they
// stand. changed is emitted on every edit and after "Zero Base".
//
// Enabling: the filter's first frequency and taps unless the filter is
// "None", its second frequency only for "Bandpass" and "Bandstop"; the
// declick's threshold and width unless the declick is "None".
//
// "Zero Base" sets the offset to the base channel's value at the main
// layer's cursor, negated (lumo::zeroBaseOffset: saturating for integers);
// nothing without a main layer log, a base channel in it or a value.
//
// Main thread only.
#include "analysis/logs/LogChannelInfo.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"

#include <wx/panel.h>

class wxButton;
class wxChoice;
class wxTextCtrl;

namespace lumo {

class ChannelPicker;
class LogContextImpl;

class AdjustmentChannelPanel : public wxPanel, public korr::GuardedObject
{
public:
    AdjustmentChannelPanel(wxWindow* parent, LogContextImpl& context);
    ~AdjustmentChannelPanel() override;

    void load(const LogChannelInfo& info);
    void save(LogChannelInfo& info) const;
    void zeroBase();
    void updateEnabling();

    LogChannelFilterType filterType() const;
    LogChannelDeclickType declickType() const;
    void setFilterType(LogChannelFilterType type);
    void setDeclickType(LogChannelDeclickType type);

    wxTextCtrl& nameEdit() const { return *name_; }
    ChannelPicker& basePicker() const { return *base_; }
    wxTextCtrl& offsetEdit() const { return *offset_; }
    wxButton& zeroBaseButton() const { return *zeroBase_; }
    wxChoice& declickChoice() const { return *declick_; }
    wxTextCtrl& thresholdEdit() const { return *threshold_; }
    wxTextCtrl& maxWidthEdit() const { return *maxWidth_; }
    wxChoice& filterChoice() const { return *filter_; }
    wxTextCtrl& frequency1Edit() const { return *frequency1_; }
    wxTextCtrl& frequency2Edit() const { return *frequency2_; }
    wxTextCtrl& tapsEdit() const { return *taps_; }

    korr::Signal<> changed;

private:
    LogContextImpl& context_;
    wxTextCtrl* name_ = nullptr;
    ChannelPicker* base_ = nullptr;
    wxTextCtrl* offset_ = nullptr;
    wxButton* zeroBase_ = nullptr;
    wxChoice* declick_ = nullptr;
    wxTextCtrl* threshold_ = nullptr;
    wxTextCtrl* maxWidth_ = nullptr;
    wxChoice* filter_ = nullptr;
    wxTextCtrl* frequency1_ = nullptr;
    wxTextCtrl* frequency2_ = nullptr;
    wxTextCtrl* taps_ = nullptr;
    bool loading_ = false;
};

// A value edit's text as a number: empty (or no number) is unset; a text
// with '.', 'e' or "nan"/"inf" is a double, else a signed 64-bit integer.
korr::TypedNumber readValueText(const korr::String& text);
korr::String valueEditText(const korr::TypedNumber& value);

} // namespace lumo
