#pragma once
// lumo::ChannelPropertiesDialog ("Channel Properties"): the live view
// settings of one or several channels of a log context: the channel's
// information, its interpolation and zero offset, and per name its colour,
// decimal places, view range, alarm limits and units, all kept in the
// context's channels model. Every change of a control is written at once;
// "&Ok" writes once more and closes. A single math channel shows its maths
// state; an adjustment channel adds the page "Adjustment Channel".
//
// Several can be open at once, each listed in openDialogs() until it is
// destroyed. open() with one channel raises the dialog whose first channel
// is that channel; any other list opens a new dialog. Channels the context
// no longer lists are dropped; with none left, or when the context goes,
// the dialog closes.
//
// installChannelPropertiesDialogs(): the guard start-up holds so that the
// context's showChannelProperties opens this dialog.
//
// Main thread only.
#include "app/analysis_views/ChannelProperties.h"
#include "app/analysis_views/LogContextImpl.h"
#include "core/foundation/base/GuardedObject.h"

#include <memory>
#include <vector>
#include <wx/dialog.h>

class wxButton;
class wxCheckBox;
class wxChoice;
class wxNotebook;
class wxSpinCtrl;
class wxStaticText;
class wxTextCtrl;

namespace korr::gui::wx {
class ColourPicker;
}

namespace lumo {

class AdjustmentChannelPanel;
class UnitSelector;

class ChannelPropertiesDialog : public wxDialog, public korr::GuardedObject
{
public:
    ChannelPropertiesDialog(wxWindow* parent, LogContextImpl& context,
                            std::vector<LogChannelPtr> channels);
    ~ChannelPropertiesDialog() override;

    static std::vector<ChannelPropertiesDialog*>& openDialogs();
    // See the head comment; the dialog shown or raised, null for none.
    static ChannelPropertiesDialog* open(const std::vector<LogChannelPtr>& channels,
                                         wxWindow* parent, LogContextImpl& context);
    static ChannelPropertiesDialog* openForNames(const std::vector<ChannelName>& names,
                                                 wxWindow* parent, LogContextImpl& context);
    static ChannelPropertiesDialog* openForName(const ChannelName& name, wxWindow* parent,
                                                LogContextImpl& context);

    const std::vector<LogChannelPtr>& channels() const { return channels_; }
    const ChannelInfoTexts& info() const { return info_; }
    // The controls as edits.
    ChannelPropertyEdits edits() const;
    void apply();
    // "&Ok": apply, then close.
    void accept();
    // Channels the context no longer lists are dropped; none left closes.
    void prune();
    void refreshInfo();
    void refreshUnits();
    void updateEnabling();
    void fixViewMinimum();
    void fixViewMaximum();
    // The "..." menu's entries: 0 full scale, 1 calculated, 2 auto scale.
    void viewRangeMenuChosen(int entry);

    // ---- Controls ----
    wxStaticText& titleLabel() const { return *title_; }
    wxStaticText& typeLabel() const { return *type_; }
    wxStaticText& rateLabel() const { return *rate_; }
    wxStaticText& samplesLabel() const { return *samples_; }
    wxStaticText& formatLabel() const { return *format_; }
    wxChoice& interpolation() const { return *interpolation_; }
    wxCheckBox* zeroOffset() const { return zeroOffset_; }
    wxCheckBox* globalZeroOffset() const { return globalZero_; }
    wxStaticText* mathsLabel() const { return maths_; }
    wxNotebook& tabs() const { return *tabs_; }
    AdjustmentChannelPanel* adjustmentPanel() const { return adjustment_; }
    wxCheckBox& globalColour() const { return *globalColour_; }
    korr::gui::wx::ColourPicker& colour() const { return *colour_; }
    wxCheckBox& globalColourAll() const { return *globalColourAll_; }
    wxSpinCtrl& decimals() const { return *decimals_; }
    wxCheckBox& decimalsAuto() const { return *decimalsAuto_; }
    wxTextCtrl& viewMinimum() const { return *viewMin_; }
    wxCheckBox& viewMinimumAuto() const { return *viewMinAuto_; }
    wxTextCtrl& viewMaximum() const { return *viewMax_; }
    wxCheckBox& viewMaximumAuto() const { return *viewMaxAuto_; }
    wxButton& viewRangeButton() const { return *viewRange_; }
    wxTextCtrl& alarmMinimum() const { return *alarmMin_; }
    wxCheckBox& alarmMinimumEnabled() const { return *alarmMinOn_; }
    wxTextCtrl& alarmMaximum() const { return *alarmMax_; }
    wxCheckBox& alarmMaximumEnabled() const { return *alarmMaxOn_; }
    UnitSelector& baseUnits() const { return *baseUnits_; }
    UnitSelector& displayUnits() const { return *displayUnits_; }
    wxButton* editButton() const { return edit_; }
    wxButton& okButton() const { return *ok_; }

    // The interpolation value of a combo item, the item of a value (-1:
    // none).
    static int interpolationOfItem(int item);
    static int itemOfInterpolation(int value);

private:
    void build();
    void load();
    void onInterpolation();
    void onAdjustmentChanged();

    LogContextImpl& context_;
    std::vector<LogChannelPtr> channels_;
    ChannelInfoTexts info_;
    bool loading_ = false;
    wxStaticText* title_ = nullptr;
    wxStaticText* type_ = nullptr;
    wxStaticText* rate_ = nullptr;
    wxStaticText* samples_ = nullptr;
    wxStaticText* format_ = nullptr;
    wxChoice* interpolation_ = nullptr;
    wxCheckBox* zeroOffset_ = nullptr;
    wxCheckBox* globalZero_ = nullptr;
    wxStaticText* maths_ = nullptr;
    wxNotebook* tabs_ = nullptr;
    AdjustmentChannelPanel* adjustment_ = nullptr;
    wxCheckBox* globalColour_ = nullptr;
    korr::gui::wx::ColourPicker* colour_ = nullptr;
    wxCheckBox* globalColourAll_ = nullptr;
    wxSpinCtrl* decimals_ = nullptr;
    wxCheckBox* decimalsAuto_ = nullptr;
    wxTextCtrl* viewMin_ = nullptr;
    wxCheckBox* viewMinAuto_ = nullptr;
    wxTextCtrl* viewMax_ = nullptr;
    wxCheckBox* viewMaxAuto_ = nullptr;
    wxButton* viewRange_ = nullptr;
    wxTextCtrl* alarmMin_ = nullptr;
    wxCheckBox* alarmMinOn_ = nullptr;
    wxTextCtrl* alarmMax_ = nullptr;
    wxCheckBox* alarmMaxOn_ = nullptr;
    UnitSelector* baseUnits_ = nullptr;
    UnitSelector* displayUnits_ = nullptr;
    wxButton* edit_ = nullptr;
    wxButton* ok_ = nullptr;
};

// While held, the context's showChannelProperties opens the dialog (parented
// to the top window).
struct ChannelPropertiesDialogs
{
    ChannelPropertiesDialogs();
    ChannelPropertiesHook::Scope hook;
};

} // namespace lumo
