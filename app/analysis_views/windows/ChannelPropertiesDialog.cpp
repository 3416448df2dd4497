/*
 * Shows and edits the properties of one or more log channels in a modeless dialog that writes
 * changes to the context's ChannelsModel as they are made. The constructor works out the channel
 * summary, builds controls from it, then loads the current values. Most control events go through
 * apply(), which reads the whole form with edits() and passes it to applyChannelEdits;
 * interpolation, zero offset and the two global switches go straight to the model. The loading_
 * flag keeps programmatic filling from being written back. Model notices lead to prune(), which
 * drops vanished channels and closes the dialog once none is left. A shared list of open dialogs
 * lets a second request for one channel raise the existing window.
 */
#include "app/analysis_views/windows/ChannelPropertiesDialog.h"

#include "analysis/logdata/LogFileModelImpl.h"
#include "analysis/logs/LogChannelInfo.h"
#include "app/analysis_views/MathChannelEdit.h"
#include "app/analysis_views/windows/AdjustmentChannelPanel.h"
#include "app/analysis_views/windows/MathChannelDialog.h"
#include "app/analysis_views/windows/UnitSelector.h"
#include "gui/controls/ColourPicker.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valnum.h>

#include <algorithm>
#include <cmath>

namespace lumo {

namespace {

using korr::String;

// The index is the row in the interpolation choice, so the order must match the entries build()
// appends: row 0 "Default" is -2, row 1 "Hold" is 0, row 4 "Cubic" is 3. No entry may be -1, which
// the two lookups below use for "none".
constexpr int kInterpolationValues[] = {-2, 0, 1, 2, 3};

void propertyHeading(wxWindow* parent, wxSizer* sizer, const wxString& caption)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* label = new wxStaticText(parent, wxID_ANY, caption);
    label->SetFont(label->GetFont().Bold());
    row->Add(label, 0, wxALIGN_CENTER_VERTICAL);
    row->Add(new wxStaticLine(parent), 1, wxALIGN_CENTER_VERTICAL | wxLEFT, parent->FromDIP(6));
    sizer->Add(row, 0, wxEXPAND | wxTOP, parent->FromDIP(6));
}

// The user can click such a box into the third state too, so handlers have to cope with Mixed as
// real input and not only as something load() sets.
wxCheckBox* propertyThreeState(wxWindow* parent, const char* label)
{
    return new wxCheckBox(parent, wxID_ANY, label, wxDefaultPosition, wxDefaultSize,
                          wxCHK_3STATE | wxCHK_ALLOW_3RD_STATE_FOR_USER);
}

BoxState propertyBoxState(const wxCheckBox& box)
{
    switch (box.Get3StateValue()) {
    case wxCHK_CHECKED:
        return BoxState::On;
    case wxCHK_UNDETERMINED:
        return BoxState::Mixed;
    default:
        return BoxState::Off;
    }
}

// Set3StateValue sends no checkbox event, so setting a box from code never triggers apply();
// callers that want the new state written must call it themselves.
void setPropertyBox(wxCheckBox& box, BoxState state)
{
    box.Set3StateValue(state == BoxState::On      ? wxCHK_CHECKED
                       : state == BoxState::Mixed ? wxCHK_UNDETERMINED
                                                  : wxCHK_UNCHECKED);
}

// FromCDouble writes a point as the decimal separator in any locale, so 1.5 reads "1.5"
// everywhere. NaN gets a word of its own instead of a platform-dependent spelling.
wxString propertyNumberText(double value)
{
    if (std::isnan(value))
        return "invalid";
    return wxString::FromCDouble(value);
}

} // namespace

// Non-owning pointers to the living dialogs: the constructor adds itself and the destructor
// removes itself.
std::vector<ChannelPropertiesDialog*>& ChannelPropertiesDialog::openDialogs()
{
    static std::vector<ChannelPropertiesDialog*> dialogs;
    return dialogs;
}

// Rows outside the table, including wxNOT_FOUND when nothing is selected, give -1. Row 3 gives 2,
// row 0 gives -2, so callers must test for -1 exactly and not for a negative value.
int ChannelPropertiesDialog::interpolationOfItem(int item)
{
    if (item < 0 || item >= static_cast<int>(std::size(kInterpolationValues)))
        return -1;
    return kInterpolationValues[item];
}

// The -1 for an unlisted value equals wxNOT_FOUND, so passing it to SetSelection clears the
// choice.
int ChannelPropertiesDialog::itemOfInterpolation(int value)
{
    for (int i = 0; i < static_cast<int>(std::size(kInterpolationValues)); ++i)
        if (kInterpolationValues[i] == value)
            return i;
    return -1;
}

ChannelPropertiesDialog* ChannelPropertiesDialog::open(const std::vector<LogChannelPtr>& channels,
                                                       wxWindow* parent, LogContextImpl& context)
{
    if (channels.empty())
        return nullptr;
    // Only a request for a single channel can reuse a window, and it is compared with the first
    // channel of each open dialog. Asking for A therefore also raises a dialog opened for A and B,
    // while asking for A and B creates a new one.
    if (channels.size() == 1)
        for (ChannelPropertiesDialog* dialog : openDialogs())
            if (!dialog->channels_.empty() && dialog->channels_.front() == channels.front()) {
                dialog->Raise();
                return dialog;
            }
    // Nobody has to keep the returned pointer: the dialog destroys itself when it is closed.
    auto* dialog = new ChannelPropertiesDialog(parent, context, channels);
    dialog->Show();
    return dialog;
}

// Unknown names are dropped and repeats are merged while the order is kept. With X unknown, the
// names A, X, A become the single channel A, which may then raise an existing dialog; if no name
// is known, the result is null.
ChannelPropertiesDialog*
ChannelPropertiesDialog::openForNames(const std::vector<ChannelName>& names, wxWindow* parent,
                                      LogContextImpl& context)
{
    std::vector<LogChannelPtr> channels;
    for (const ChannelName& name : names)
        if (LogChannelPtr channel = context.channelsModel().findChannel(name))
            if (std::find(channels.begin(), channels.end(), channel) == channels.end())
                channels.push_back(channel);
    return open(channels, parent, context);
}

ChannelPropertiesDialog* ChannelPropertiesDialog::openForName(const ChannelName& name,
                                                              wxWindow* parent,
                                                              LogContextImpl& context)
{
    return openForNames({name}, parent, context);
}

ChannelPropertiesDialog::ChannelPropertiesDialog(wxWindow* parent, LogContextImpl& context,
                                                 std::vector<LogChannelPtr> channels)
    : wxDialog(parent, wxID_ANY, "Channel Properties", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxCLOSE_BOX | wxRESIZE_BORDER | wxSYSTEM_MENU),
      context_(context), channels_(std::move(channels))
{
    SetName("ChannelPropertiesDialog");
    openDialogs().push_back(this);
    // Has to come before build(), which reads info_ to decide whether the zero offset and maths
    // controls exist and what the default interpolation is called.
    info_ = channelInfo(channels_, context_.channelsModel());
    build();
    load();
    refreshUnits();
    updateEnabling();

    ChannelsModel& model = context_.channelsModel();
    model.channelsChanged.connect(this, [this] { prune(); });
    // The switch belongs to the model, so it can change outside this dialog and the box has to
    // follow. SetValue sends no checkbox event, so the notice is not echoed back to the model.
    model.globalColourAllChanged.connect(this, [this](bool on) {
        if (globalColourAll_->GetValue() != on)
            globalColourAll_->SetValue(on);
    });
    context_.destroying.connect(this, [this] {
        // The context's channels go with it: nothing may reach them again.
        channels_.clear();
        // Destroy() on a top-level window postpones the deletion, so handlers can still run for a
        // while; with channels_ empty, apply(), refreshUnits() and onAdjustmentChanged() return at
        // once.
        Hide();
        Destroy();
    });
    // The dialog is created with new and shown modeless. Default close handling would only hide
    // it, leaving it allocated and still listed in openDialogs().
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Destroy(); });
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { Close(); }, wxID_CANCEL);
}

ChannelPropertiesDialog::~ChannelPropertiesDialog()
{
    std::vector<ChannelPropertiesDialog*>& dialogs = openDialogs();
    // Without this, open() could compare against and raise a deleted dialog.
    dialogs.erase(std::remove(dialogs.begin(), dialogs.end(), this), dialogs.end());
}

// Creates the controls and binds their events, but leaves the values to load(). Which optional
// parts appear is decided once here, from info_ and the first channel's description, so other
// methods test zeroOffset_, maths_ and adjustment_ before using them.
void ChannelPropertiesDialog::build()
{
    const int gap = FromDIP(4);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto grid = [&] {
        auto* g = new wxFlexGridSizer(2, gap, gap * 2);
        g->AddGrowableCol(1);
        return g;
    };
    // The labels start empty; refreshInfo() puts the text in.
    auto text = [&](wxWindow* parent) { return new wxStaticText(parent, wxID_ANY, wxString()); };

    // Channel.
    propertyHeading(this, sizer, "Channel");
    title_ = text(this);
    title_->SetFont(title_->GetFont().Bold());
    sizer->Add(title_, 0, wxTOP, gap);
    auto* channel = grid();
    type_ = text(this);
    rate_ = text(this);
    samples_ = text(this);
    format_ = text(this);
    for (auto [label, value] : {std::pair{"Type", type_}, std::pair{"Rate", rate_},
                                std::pair{"Samples", samples_}, std::pair{"Format", format_}}) {
        channel->Add(new wxStaticText(this, wxID_ANY, label));
        channel->Add(value, 1, wxEXPAND);
    }
    interpolation_ = new wxChoice(this, wxID_ANY);
    // A negative default means there is no name to show, and the entry then reads "Default ()".
    const int own = info_.defaultInterpolation;
    interpolation_->Append(
        wxString(String("Default (%0)").arg(own >= 0 ? interpolationName(own) : String())));
    // Appended in the order of kInterpolationValues after its first entry; a new mode has to be
    // added in both places at the same position.
    for (const char* name : {"Hold", "Linear", "Cosine", "Cubic"})
        interpolation_->Append(name);
    channel->Add(new wxStaticText(this, wxID_ANY, "Interpolate"), 0, wxALIGN_CENTER_VERTICAL);
    channel->Add(interpolation_, 1, wxEXPAND);
    sizer->Add(channel, 0, wxEXPAND | wxTOP, gap);
    if (info_.showZeroOffset) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        zeroOffset_ = propertyThreeState(this, "Zero Offset");
        globalZero_ = new wxCheckBox(this, wxID_ANY, "Global");
        row->Add(zeroOffset_, 0, wxRIGHT, gap * 3);
        row->Add(globalZero_);
        sizer->Add(row, 0, wxTOP, gap);
        zeroOffset_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
            // Mixed stands for no single answer, so clicking into it changes no channel. Past this
            // test GetValue() is a plain on or off.
            if (loading_ || propertyBoxState(*zeroOffset_) == BoxState::Mixed)
                return;
            for (const LogChannelPtr& c : channels_)
                context_.channelsModel().setZeroOffset(c->name(), zeroOffset_->GetValue());
        });
        globalZero_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
            if (!loading_)
                context_.channelsModel().setGlobalZeroOffset(globalZero_->GetValue());
        });
    }

    // Maths.
    if (info_.showMaths) {
        propertyHeading(this, sizer, "Maths");
        maths_ = text(this);
        sizer->Add(maths_, 0, wxEXPAND | wxTOP, gap);
    }

    // Options (and the adjustment page).
    tabs_ = new wxNotebook(this, wxID_ANY);
    auto* page = new wxPanel(tabs_);
    auto* options = new wxBoxSizer(wxVERTICAL);
    propertyHeading(page, options, "View Options");
    auto* colourRow = new wxBoxSizer(wxHORIZONTAL);
    globalColour_ = new wxCheckBox(page, wxID_ANY, "Global Colour");
    colour_ = new korr::gui::wx::ColourPicker(page);
    colourRow->Add(globalColour_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap * 2);
    colourRow->Add(colour_, 1, wxEXPAND);
    options->Add(colourRow, 0, wxEXPAND | wxTOP, gap);
    globalColourAll_ = new wxCheckBox(page, wxID_ANY, "Global Colour on all channels");
    options->Add(globalColourAll_, 0, wxTOP, gap);
    auto* decimalsRow = new wxBoxSizer(wxHORIZONTAL);
    decimals_ = new wxSpinCtrl(page, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                               wxSP_ARROW_KEYS, 0, 20, 0);
    decimalsAuto_ = propertyThreeState(page, "Auto");
    decimalsRow->Add(new wxStaticText(page, wxID_ANY, "Decimal Places"), 0,
                     wxALIGN_CENTER_VERTICAL | wxRIGHT, gap * 2);
    decimalsRow->Add(decimals_, 0, wxRIGHT, gap * 2);
    decimalsRow->Add(decimalsAuto_, 0, wxALIGN_CENTER_VERTICAL);
    options->Add(decimalsRow, 0, wxTOP, gap);

    // Adds one row with a number field and its three-state box, and returns both through the
    // reference parameters so the same code can fill the view and alarm members.
    // wxTE_PROCESS_ENTER is needed for the wxEVT_TEXT_ENTER bindings further down.
    const auto boundRow = [&](wxFlexGridSizer* g, const char* label, wxTextCtrl*& edit,
                              wxCheckBox*& box, const char* boxLabel) {
        wxFloatingPointValidator<double> validator;
        edit = new wxTextCtrl(page, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                              wxTE_PROCESS_ENTER);
        box = propertyThreeState(page, boxLabel);
        g->Add(new wxStaticText(page, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(edit, 1, wxRIGHT, gap * 2);
        row->Add(box, 0, wxALIGN_CENTER_VERTICAL);
        g->Add(row, 1, wxEXPAND);
    };
    propertyHeading(page, options, "View Range");
    auto* view = grid();
    boundRow(view, "Minimum", viewMin_, viewMinAuto_, "Auto");
    boundRow(view, "Maximum", viewMax_, viewMaxAuto_, "Auto");
    options->Add(view, 0, wxEXPAND | wxTOP, gap);
    viewRange_ =
        new wxButton(page, wxID_ANY, "...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    options->Add(viewRange_, 0, wxALIGN_RIGHT | wxTOP, gap);
    propertyHeading(page, options, "Alarm Limits");
    auto* alarm = grid();
    boundRow(alarm, "Minimum", alarmMin_, alarmMinOn_, "Enabled");
    boundRow(alarm, "Maximum", alarmMax_, alarmMaxOn_, "Enabled");
    options->Add(alarm, 0, wxEXPAND | wxTOP, gap);
    propertyHeading(page, options, "Units");
    auto* units = grid();
    const korr::units::UnitsModel* unitsModel = &context_.logFileModel().impl().unitsModel();
    baseUnits_ = new UnitSelector(page, unitsModel);
    displayUnits_ = new UnitSelector(page, unitsModel);
    units->Add(new wxStaticText(page, wxID_ANY, "Base Units"), 0, wxALIGN_CENTER_VERTICAL);
    units->Add(baseUnits_, 1, wxEXPAND);
    units->Add(new wxStaticText(page, wxID_ANY, "Display Units"), 0, wxALIGN_CENTER_VERTICAL);
    units->Add(displayUnits_, 1, wxEXPAND);
    options->Add(units, 0, wxEXPAND | wxTOP, gap);
    auto* pageSizer = new wxBoxSizer(wxVERTICAL);
    pageSizer->Add(options, 1, wxEXPAND | wxALL, gap * 2);
    page->SetSizer(pageSizer);
    tabs_->AddPage(page, "Options");
    // Null when there are no channels or the first has no description; both uses below test for
    // that.
    const LogChannelInfoPtr first = channels_.empty() ? nullptr : channels_.front()->description();
    // Only the first channel decides about the adjustment page, and onAdjustmentChanged() likewise
    // edits the first channel alone.
    if (first && (first->flags & LogChannelInfoFields::kAdjustment)) {
        adjustment_ = new AdjustmentChannelPanel(tabs_, context_);
        adjustment_->load(*first);
        tabs_->AddPage(adjustment_, "Adjustment Channel");
        adjustment_->changed.connect(this, [this] { onAdjustmentChanged(); });
    }
    sizer->Add(tabs_, 1, wxEXPAND | wxTOP, gap * 2);

    // Bottom row.
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    // Editing a formula needs exactly one maths channel whose definition is still found in the log
    // file model.
    if (channels_.size() == 1 && first && (first->flags & LogChannelInfoFields::kMathChannel) &&
        findMathDefinition(context_.logFileModel(), first->name)) {
        edit_ = new wxButton(this, wxID_ANY, "Edit...");
        buttons->Add(edit_);
        edit_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
            // prune() may have emptied the list since the button was made, and front() needs an
            // element.
            if (channels_.size() != 1)
                return;
            MathChannelDialog dialog(this, context_, channels_.front()->name());
            dialog.ShowModal();
        });
    }
    buttons->AddStretchSpacer();
    ok_ = new wxButton(this, wxID_OK, "&Ok");
    buttons->Add(ok_);
    sizer->Add(buttons, 0, wxEXPAND | wxTOP, gap * 2);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(sizer, 1, wxEXPAND | wxALL, FromDIP(10));
    SetSizerAndFit(outer);
    SetEscapeId(wxID_CANCEL);

    // Events.
    interpolation_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { onInterpolation(); });
    // Takes the event tag itself so that its EventClass gives the handler the right argument type,
    // wxSpinEvent for the spin control and wxCommandEvent for the others. Enabling is refreshed
    // after apply(), even while loading.
    const auto applyOn = [this](wxWindow* window, const auto& type) {
        using Event = typename std::decay_t<decltype(type)>::EventClass;
        window->Bind(type, [this](Event&) {
            if (!loading_)
                apply();
            updateEnabling();
        });
    };
    applyOn(globalColour_, wxEVT_CHECKBOX);
    colour_->colourChanged.connect(this, [this](const korr::gui::wx::SmartColour&) {
        if (!loading_)
            apply();
    });
    // Kept apart from apply() because this setting belongs to the model as a whole and not to the
    // channels shown.
    globalColourAll_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
        if (!loading_)
            context_.channelsModel().setGlobalColourAll(globalColourAll_->GetValue());
    });
    applyOn(decimals_, wxEVT_SPINCTRL);
    applyOn(decimalsAuto_, wxEVT_CHECKBOX);
    applyOn(alarmMinOn_, wxEVT_CHECKBOX);
    applyOn(alarmMaxOn_, wxEVT_CHECKBOX);
    // Limits are committed on Enter and not on each keystroke. Text still uncommitted is picked up
    // by the next apply(), whichever control causes it, because edits() reads every field.
    applyOn(alarmMin_, wxEVT_TEXT_ENTER);
    applyOn(alarmMax_, wxEVT_TEXT_ENTER);
    viewMin_->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { fixViewMinimum(); });
    viewMax_->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { fixViewMaximum(); });
    // Turning Auto off pins the bound to the number now in the field: fixViewMinimum() hands it to
    // the model and applies again. The enabling comes last, so the field becomes editable in the
    // same click.
    viewMinAuto_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
        apply();
        if (propertyBoxState(*viewMinAuto_) == BoxState::Off)
            fixViewMinimum();
        updateEnabling();
    });
    viewMaxAuto_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
        apply();
        if (propertyBoxState(*viewMaxAuto_) == BoxState::Off)
            fixViewMaximum();
        updateEnabling();
    });
    viewRange_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        wxMenu menu;
        menu.Append(1, "Full Scale View Range");
        menu.Append(2, "Calculated Scale View Range");
        menu.Append(3, "Auto Scale View Range");
        const int id = GetPopupMenuSelectionFromUser(menu);
        // Dismissing the menu returns wxID_NONE, which this range test discards. Ids 1 to 3 become
        // entries 0 to 2, the numbering viewRangeMenuChosen() expects.
        if (id >= 1 && id <= 3)
            viewRangeMenuChosen(id - 1);
    });
    baseUnits_->unitChanged.connect(this, [this](const korr::units::UnitRef&) {
        if (!loading_)
            apply();
    });
    displayUnits_->unitChanged.connect(this, [this](const korr::units::UnitRef&) {
        if (!loading_)
            apply();
    });
    // The event is not skipped, so wxDialog's own handling of the OK button does not run and
    // accept() alone decides how the dialog ends.
    ok_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { accept(); });
}

// Copies the model's state into the controls with loading_ set for the whole time. With several
// channels the values come from the first one, and the boxes are then set to Mixed so its settings
// are not presented as common to all.
void ChannelPropertiesDialog::load()
{
    loading_ = true;
    refreshInfo();
    ChannelsModel& model = context_.channelsModel();
    const bool single = channels_.size() == 1;
    if (!channels_.empty()) {
        const ChannelName& name = channels_.front()->name();
        ChannelSettings& record = model.settings(name);
        colour_->setColour(model.colour(name).first);
        globalColour_->SetValue(record.useGlobalColour);
        globalColourAll_->SetValue(model.globalColourAll());
        const int places = record.decimalPlaces;
        // A negative stored value means automatic, and the field then shows the places the model
        // works out, at least 0 to stay in the spin range. Stored -1 with a model answer of 3
        // shows 3 with Auto ticked; stored 2 shows 2 with Auto clear.
        decimals_->SetValue(places >= 0 ? places : std::max(0, model.decimalPlaces(name)));
        setPropertyBox(*decimalsAuto_, places < 0 ? BoxState::On : BoxState::Off);
        // A fixed bound is shown as stored; otherwise the effective one is shown, so the user sees
        // the range in use while Auto is ticked. ChangeValue, unlike SetValue, sends no text
        // event.
        viewMin_->ChangeValue(propertyNumberText(record.view.minimum.set
                                                     ? record.view.minimum.value
                                                     : record.effectiveView.minimum.value));
        viewMax_->ChangeValue(propertyNumberText(record.view.maximum.set
                                                     ? record.view.maximum.value
                                                     : record.effectiveView.maximum.value));
        setPropertyBox(*viewMinAuto_, record.view.minimum.set ? BoxState::Off : BoxState::On);
        setPropertyBox(*viewMaxAuto_, record.view.maximum.set ? BoxState::Off : BoxState::On);
        alarmMin_->ChangeValue(propertyNumberText(record.alarm.minimum.value));
        alarmMax_->ChangeValue(propertyNumberText(record.alarm.maximum.value));
        setPropertyBox(*alarmMinOn_, record.alarm.minimum.set ? BoxState::On : BoxState::Off);
        setPropertyBox(*alarmMaxOn_, record.alarm.maximum.set ? BoxState::On : BoxState::Off);
    }
    if (!single) {
        colour_->Disable();
        globalColour_->Disable();
        baseUnits_->Disable();
        displayUnits_->Disable();
        // With Mixed set, updateEnabling() disables the matching number fields until the user
        // picks a definite state.
        for (wxCheckBox* box :
             {viewMinAuto_, viewMaxAuto_, alarmMinOn_, alarmMaxOn_, decimalsAuto_})
            setPropertyBox(*box, BoxState::Mixed);
    }
    if (zeroOffset_) {
        // The cast relies on info_.zeroOffset using the same numbers as the BoxState enumerators.
        setPropertyBox(*zeroOffset_, static_cast<BoxState>(info_.zeroOffset));
        globalZero_->SetValue(model.globalZeroOffset());
    }
    loading_ = false;
}

// Recomputes the summary and everything shown from it. It leaves the view, alarm and decimals
// fields alone, so prune() can call it without discarding half-typed input.
void ChannelPropertiesDialog::refreshInfo()
{
    info_ = channelInfo(channels_, context_.channelsModel());
    title_->SetLabel(wxString(info_.title));
    type_->SetLabel(wxString(info_.type));
    rate_->SetLabel(wxString(info_.rate));
    samples_->SetLabel(wxString(info_.samples));
    format_->SetLabel(wxString(info_.format));
    interpolation_->SetSelection(itemOfInterpolation(info_.interpolation));
    if (maths_) {
        maths_->SetLabel(wxString(info_.mathsText));
        // Wrap() breaks the text currently in the label, so it has to follow SetLabel() each time.
        maths_->Wrap(FromDIP(290));
        maths_->SetToolTip(wxString(info_.formula));
        // wxNullColour restores the default text colour after an earlier error turned it red.
        maths_->SetForegroundColour(info_.mathsOk ? wxNullColour : *wxRED);
    }
    refreshUnits();
}

// Compares the units of all channels with those of the first, then sets both selectors. Either
// selector is enabled for a single channel only; with several, an agreed unit is still shown but
// cannot be changed.
void ChannelPropertiesDialog::refreshUnits()
{
    if (!baseUnits_ || channels_.empty())
        return;
    ChannelsModel& model = context_.channelsModel();
    const korr::units::UnitsModel& units = context_.logFileModel().impl().unitsModel();
    // load() reaches this method through refreshInfo() with the flag already set, so the old value
    // is restored instead of clearing it; otherwise the rest of load() would run unguarded.
    const bool wasLoading = loading_;
    loading_ = true;
    // The base units: the channels' unit when all share it.
    const LogChannelInfoPtr first = channels_.front()->description();
    const korr::units::UnitRef unit = first ? first->unitForValues() : korr::units::UnitRef();
    bool same = true, oneQuantity = true, sameDisplay = true;
    std::vector<korr::String> quantities;
    units.quantitiesOfUnit(unit, quantities);
    const korr::units::UnitRef display = model.settings(channels_.front()->name()).displayUnits;
    for (const LogChannelPtr& channel : channels_) {
        const LogChannelInfoPtr info = channel->description();
        const korr::units::UnitRef own = info ? info->unitForValues() : korr::units::UnitRef();
        same = same && own == unit;
        std::vector<korr::String> q;
        units.quantitiesOfUnit(own, q);
        // Only the first quantity of each unit is compared. A unit that belongs to no quantity
        // makes the result false, even for a single channel, and so disables the display units.
        oneQuantity =
            oneQuantity && !q.empty() && !quantities.empty() && q.front() == quantities.front();
        sameDisplay = sameDisplay && model.settings(channel->name()).displayUnits == display;
    }
    // An empty or unknown unit cannot be offered for selection, so it disables both selectors and
    // blanks the base units.
    const bool named = !unit.unit.empty() && units.findUnit(unit) != nullptr;
    const bool single = channels_.size() == 1;
    baseUnits_->Enable(single && same && named);
    baseUnits_->setUnit(same && named ? unit : korr::units::UnitRef());
    displayUnits_->Enable(single && oneQuantity && named);
    if (oneQuantity && !quantities.empty())
        displayUnits_->setQuantityFilter(quantities.front());
    // Channels with differing display units get an empty unit, so the first channel's choice is
    // not shown as shared.
    displayUnits_->setUnit(sameDisplay ? display : korr::units::UnitRef());
    loading_ = wasLoading;
}

void ChannelPropertiesDialog::updateEnabling()
{
    // The whenOn argument is the box state in which the field may be edited: view bounds need Auto
    // off, alarm limits need Enabled on. With Auto ticked, the test is true == false and the field
    // is disabled. Mixed disables it in both cases.
    const auto editOn = [](wxTextCtrl* edit, const wxCheckBox& box, bool whenOn) {
        const BoxState state = propertyBoxState(box);
        edit->Enable(state != BoxState::Mixed && (state == BoxState::On) == whenOn);
    };
    editOn(viewMin_, *viewMinAuto_, false);
    editOn(viewMax_, *viewMaxAuto_, false);
    editOn(alarmMin_, *alarmMinOn_, true);
    editOn(alarmMax_, *alarmMaxOn_, true);
    decimals_->Enable(propertyBoxState(*decimalsAuto_) == BoxState::Off);
}

// Takes a snapshot of the whole form, including fields that are currently disabled; each number
// travels with the state of its box.
ChannelPropertyEdits ChannelPropertiesDialog::edits() const
{
    ChannelPropertyEdits edits;
    edits.colour = colour_->colour();
    edits.globalColour = globalColour_->GetValue();
    edits.viewMinimum = {propertyBoxState(*viewMinAuto_),
                         readEditNumber(String(viewMin_->GetValue()))};
    edits.viewMaximum = {propertyBoxState(*viewMaxAuto_),
                         readEditNumber(String(viewMax_->GetValue()))};
    edits.alarmMinimum = {propertyBoxState(*alarmMinOn_),
                          readEditNumber(String(alarmMin_->GetValue()))};
    edits.alarmMaximum = {propertyBoxState(*alarmMaxOn_),
                          readEditNumber(String(alarmMax_->GetValue()))};
    edits.decimalsAuto = propertyBoxState(*decimalsAuto_);
    edits.decimals = decimals_->GetValue();
    // The enabled state goes along with the unit because refreshUnits() may have blanked a
    // disabled selector, and that empty unit is not something the user chose.
    edits.baseUnitsEnabled = baseUnits_->IsEnabled();
    edits.baseUnits = baseUnits_->unit();
    edits.displayUnitsEnabled = displayUnits_->IsEnabled();
    edits.displayUnits = displayUnits_->unit();
    return edits;
}

void ChannelPropertiesDialog::apply()
{
    if (channels_.empty())
        return;
    // The model's notices may prune this dialog's list: work on a copy.
    const std::vector<LogChannelPtr> channels = channels_;
    applyChannelEdits(context_.channelsModel(), channels, edits());
}

// Applying first also commits numbers typed without pressing Enter. Close() then leads to
// Destroy() through the close handler.
void ChannelPropertiesDialog::accept()
{
    apply();
    Close();
}

// Runs on each channelsChanged notice, which may arrive in the middle of this dialog's own
// apply().
void ChannelPropertiesDialog::prune()
{
    ChannelsModel& model = context_.channelsModel();
    std::erase_if(channels_, [&](const LogChannelPtr& channel) {
        // The null test has to stay first, since the later ones dereference the channel. A channel
        // stays only while its source exists and its name is found both as a row and as a channel
        // of the model.
        return !channel || channel->isSourceGone() || model.findRow(channel->name()) < 0 ||
               model.findChannel(channel->name()) == nullptr;
    });
    if (channels_.empty()) {
        Close();
        return;
    }
    refreshInfo();
}

// Pins the lower bound from the field's text, then applies the form so that the remaining settings
// follow; the false argument selects the minimum, true in the next method the maximum.
void ChannelPropertiesDialog::fixViewMinimum()
{
    fixViewBound(context_.channelsModel(), channels_, false,
                 readEditNumber(String(viewMin_->GetValue())));
    apply();
}

void ChannelPropertiesDialog::fixViewMaximum()
{
    fixViewBound(context_.channelsModel(), channels_, true,
                 readEditNumber(String(viewMax_->GetValue())));
    apply();
}

void ChannelPropertiesDialog::viewRangeMenuChosen(int entry)
{
    // Entry 0 is full scale, 1 calculated and 2 automatic. The first two turn Auto off and show
    // the returned bounds. None of these setters sends an event, so the controls must be complete
    // before the single apply() below reads them.
    if (entry == 2) {
        setPropertyBox(*viewMinAuto_, BoxState::On);
        setPropertyBox(*viewMaxAuto_, BoxState::On);
    } else {
        setPropertyBox(*viewMinAuto_, BoxState::Off);
        setPropertyBox(*viewMaxAuto_, BoxState::Off);
        const auto [lo, hi] = entry == 0
                                  ? setFullScaleViewRange(context_.channelsModel(), channels_)
                                  : setCalculatedViewRange(context_.channelsModel(), channels_);
        viewMin_->ChangeValue(propertyNumberText(lo));
        viewMax_->ChangeValue(propertyNumberText(hi));
    }
    apply();
    updateEnabling();
}

void ChannelPropertiesDialog::onInterpolation()
{
    const int value = interpolationOfItem(interpolation_->GetSelection());
    // Only "nothing selected" stops here; the default entry is -2 and goes on to the model.
    if (value == -1)
        return;
    // A copy, because setting a value may bring a model notice that prunes channels_ during the
    // loop.
    const std::vector<LogChannelPtr> channels = channels_;
    for (const LogChannelPtr& channel : channels)
        context_.channelsModel().setInterpolation(channel->name(), value);
}

void ChannelPropertiesDialog::onAdjustmentChanged()
{
    if (!adjustment_ || channels_.empty())
        return;
    const LogChannelInfoPtr current = channels_.front()->description();
    if (!current)
        return;
    // The panel writes into a deep copy, so the description the channel currently holds stays
    // unchanged and the new values arrive only through updateMathDefinition().
    LogChannelInfoPtr copy = current->cloneDeep();
    adjustment_->save(*copy);
    context_.logFileModel().updateMathDefinition(*copy);
}

// Gives the hook a way to open this dialog by name, with the application's top window as parent,
// or none before an application object exists. The returned pointer is dropped because the dialog
// manages its own lifetime.
ChannelPropertiesDialogs::ChannelPropertiesDialogs()
    : hook([](LogContextImpl& context, const ChannelName& name) {
          ChannelPropertiesDialog::openForName(name, wxTheApp ? wxTheApp->GetTopWindow() : nullptr,
                                               context);
      })
{}

} // namespace lumo
