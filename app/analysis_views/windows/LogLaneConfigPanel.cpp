/*
 * Edits the lanes of a log view through a tree of lanes and channels with a block of controls
 * below it. The panel works on its own copy of the view's layout: a control's handler changes that
 * copy for the selected rows, commit() applies the whole copy to the view, and refresh() writes
 * the result back into the controls. Selected rows are kept as lane and channel indexes, which
 * split() divides into lanes and channels. While code writes to the tree or the controls,
 * updating_ is set, so the signals this causes do not come back as edits.
 */
#include "app/analysis_views/windows/LogLaneConfigPanel.h"

#include "app/analysis_views/ChannelsModel.h"
#include "app/analysis_views/LogContextImpl.h"
#include "app/analysis_views/windows/ChannelPicker.h"
#include "app/analysis_views/windows/ChannelPropertiesDialog.h"
#include "app/analysis_views/windows/LogLane.h"
#include "app/analysis_views/windows/LogTraceTreeGrid.h"
#include "app/analysis_views/windows/LogViewImpl.h"
#include "app/help/HelpIdRegistry.h"
#include "gui/controls/ColourPicker.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/HelpIdWindow.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/wupdlock.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace lumo {

namespace {

using korr::String;

// A box that can show a mixed selection. Without wxCHK_ALLOW_3RD_STATE_FOR_USER only code can set
// the third state, so a click ends in checked or unchecked.
wxCheckBox* laneThreeState(wxWindow* parent, const char* label)
{
    return new wxCheckBox(parent, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, wxCHK_3STATE);
}

// Takes a combined flag: 1 when the records agree on set, 2 when they differ; any other value
// leaves the box unchecked.
void setLaneCombined(wxCheckBox& box, int state)
{
    box.Set3StateValue(state == 1   ? wxCHK_CHECKED
                       : state == 2 ? wxCHK_UNDETERMINED
                                    : wxCHK_UNCHECKED);
}

// The undetermined state counts as not checked.
bool laneChecked(const wxCheckBox& box)
{
    return box.Get3StateValue() == wxCHK_CHECKED;
}

// An infinite or NaN value becomes an empty text; refresh() gets infinities for the automatic
// range of a lane without channels. FromCDouble writes a decimal point in every locale, which is
// the form laneReadNumber() reads back.
wxString laneNumberText(double value)
{
    return std::isfinite(value) ? wxString::FromCDouble(value) : wxString();
}

// The common value of the records, none when they differ or there are none.
template <class Records, class Get>
auto laneCommonValue(const Records& records, Get get)
    -> std::optional<decltype(get(records.front()))>
{
    // front() needs a record, so the empty case leaves first. The values 1, 1 give 1 and 1, 1, 2
    // give none. A NaN gives none even for a single record, as it is not equal to itself.
    if (records.empty())
        return std::nullopt;
    const auto first = get(records.front());
    for (const auto& record : records)
        if (!(get(record) == first))
            return std::nullopt;
    return first;
}

// Enter, or leaving the edit after a change.
void laneOnCommit(wxTextCtrl* edit, std::function<void()> commit)
{
    // Enter commits whether or not the text was changed. A commit that goes through ends in
    // refresh(), which rewrites the edit and so clears its modified mark; leaving the edit
    // afterwards does not commit the same text again.
    edit->Bind(wxEVT_TEXT_ENTER, [commit](wxCommandEvent&) { commit(); });
    edit->Bind(wxEVT_KILL_FOCUS, [edit, commit](wxFocusEvent& event) {
        // The native control has to see the loss of focus as well, or its caret and focus state
        // can go wrong.
        event.Skip();
        if (edit->IsModified()) {
            // Cleared before the commit, so a focus change during the commit does not start a
            // second one, and a text that the commit refuses is not tried again at the next loss
            // of focus.
            edit->DiscardEdits();
            commit();
        }
    });
}

// False for text that is not a number as a whole, and for infinities and NaN. value can be written
// even then, so callers use it only after a true result.
bool laneReadNumber(const wxTextCtrl& edit, double& value)
{
    return edit.GetValue().ToCDouble(&value) && std::isfinite(value);
}

// Falls back to a text button when the icon cannot be loaded, so the command keeps a visible face.
wxButton* laneIconButton(wxWindow* parent, const char* icon, const char* fallback)
{
    wxBitmapBundle bundle = korr::gui::wx::loadIconBundle(icon);
    if (bundle.IsOk()) {
        auto* button = new wxButton(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                    wxBU_EXACTFIT | wxBU_NOTEXT);
        button->SetBitmap(bundle);
        return button;
    }
    return new wxButton(parent, wxID_ANY, fallback, wxDefaultPosition, wxDefaultSize,
                        wxBU_EXACTFIT);
}

} // namespace

// build() comes first because the other steps use the controls it makes. reload() can follow
// bindEdits() because it writes to the tree and the controls under updating_, which mutes the
// handlers just bound.
LogLaneConfigPanel::LogLaneConfigPanel(wxWindow* parent, LogViewImpl& view)
    : wxPanel(parent, wxID_ANY), view_(view)
{
    SetName("LogLaneConfigPanel");
    build();
    bindEdits();
    reload();
    // A change in the channels model only shows the panel's layout again; the tree is not rebuilt
    // and nothing is applied to the view.
    if (LogContextImpl* context = view_.context())
        context->channelsModel().channelsChanged.connect(this, [this] { refresh(); });
}

LogLaneConfigPanel::~LogLaneConfigPanel() = default;

// Creates the controls in the order of display, which wx also uses as the Tab order, then attaches
// the help ids and sorts the controls into the groups that are enabled together. No edit handler
// is bound here: bindEdits() needs every control to exist.
void LogLaneConfigPanel::build()
{
    const int gap = FromDIP(4);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    treeModel_ = new LogTraceTextModel;
    treeModel_->setChannelsModel(view_.channelsModel());
    tree_ = new LogTraceTreeGrid(this, *treeModel_);
    tree_->SetMinSize(FromDIP(wxSize(480, 200)));
    tree_->setColourOf([this](const LogTraceNode& row) { return traceColour(row); });
    sizer->Add(tree_, 1, wxEXPAND);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    addLane_ = laneIconButton(this, "add-lane.png", "Add Lane");
    addChannel_ = laneIconButton(this, "log-channel-add.png", "Add Channel");
    remove_ = laneIconButton(this, "delete.png", "Remove");
    up_ = laneIconButton(this, "arrow-up.png", "Up");
    down_ = laneIconButton(this, "arrow-down.png", "Down");
    for (wxButton* button : {addLane_, addChannel_, remove_, up_, down_})
        buttons->Add(button, 0, wxRIGHT, gap);
    sizer->Add(buttons, 0, wxTOP, gap);

    // The width of a range edit and of the axis edits.
    const int w1 = GetTextExtent("99999.9999").x + 8;
    const int w2 = GetTextExtent("1000.0XXXX").x + 8;
    // label refers to a member pointer, so the helper creates the heading and stores it where
    // refresh() later changes its text.
    const auto heading = [&](wxStaticText*& label, const char* text) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        label = new wxStaticText(this, wxID_ANY, text);
        label->SetFont(label->GetFont().Bold());
        row->Add(label, 0, wxALIGN_CENTER_VERTICAL);
        row->Add(new wxStaticLine(this), 1, wxALIGN_CENTER_VERTICAL | wxLEFT, gap * 2);
        sizer->Add(row, 0, wxEXPAND | wxTOP, gap * 2);
    };
    const auto edit = [&](int width, bool readOnly) {
        auto* e = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(width, -1),
                                 wxTE_PROCESS_ENTER | (readOnly ? wxTE_READONLY : 0));
        if (readOnly)
            e->SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
        return e;
    };
    // lo and hi refer to member pointers and are filled in here, while the radio button is taken
    // by value and must exist before the call. Read-only rows show an automatic range, the others
    // take a user range.
    const auto rangeRow = [&](wxRadioButton* radio, wxTextCtrl*& lo, wxTextCtrl*& hi,
                              bool readOnly) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(radio, 1, wxALIGN_CENTER_VERTICAL);
        lo = edit(w1, readOnly);
        hi = edit(w1, readOnly);
        row->Add(new wxStaticText(this, wxID_ANY, "Minimum"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT,
                 gap);
        row->Add(lo, 0, wxRIGHT, gap * 2);
        row->Add(new wxStaticText(this, wxID_ANY, "Maximum"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT,
                 gap);
        row->Add(hi, 0);
        sizer->Add(row, 0, wxEXPAND | wxTOP, gap);
    };

    heading(laneHeading_, "Lane");
    auto* flags = new wxGridSizer(2, gap, gap * 2);
    showLegend_ = laneThreeState(this, "Show Legend");
    showLayer_ = laneThreeState(this, "Show Layer");
    showDelta_ = laneThreeState(this, "Show Delta");
    multiAxis_ = laneThreeState(this, "Multi Axis");
    for (wxCheckBox* box : {showLegend_, showLayer_, showDelta_, multiAxis_})
        flags->Add(box);
    sizer->Add(flags, 0, wxTOP, gap);
    // wxRB_GROUP starts a group that lasts until the next radio button with this style. laneUser_
    // joins this one and channelAuto_ starts another, so choosing a channel range does not clear
    // the lane's choice.
    laneAuto_ = new wxRadioButton(this, wxID_ANY, "Auto Range", wxDefaultPosition, wxDefaultSize,
                                  wxRB_GROUP);
    rangeRow(laneAuto_, laneAutoMin_, laneAutoMax_, true);
    laneUser_ = new wxRadioButton(this, wxID_ANY, "User Range");
    rangeRow(laneUser_, laneUserMin_, laneUserMax_, false);

    heading(channelHeading_, "Channel");
    auto* channelRow = new wxBoxSizer(wxHORIZONTAL);
    picker_ = new ChannelPicker(this, ChannelPicker::kNoNone);
    picker_->setContext(view_.context());
    channelRow->Add(new wxStaticText(this, wxID_ANY, "Channel"), 0,
                    wxALIGN_CENTER_VERTICAL | wxRIGHT, gap * 2);
    channelRow->Add(picker_, 1, wxEXPAND);
    sizer->Add(channelRow, 0, wxEXPAND | wxTOP, gap);
    auto* colourRow = new wxBoxSizer(wxHORIZONTAL);
    colour_ = new korr::gui::wx::ColourPicker(this);
    override_ = laneThreeState(this, "Override");
    drawAxis_ = laneThreeState(this, "Draw Axis");
    colourRow->Add(colour_, 1, wxEXPAND | wxRIGHT, gap * 2);
    colourRow->Add(override_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap * 2);
    colourRow->Add(drawAxis_, 0, wxALIGN_CENTER_VERTICAL);
    sizer->Add(colourRow, 0, wxEXPAND | wxTOP, gap);
    channelAuto_ = new wxRadioButton(this, wxID_ANY, "Auto Range", wxDefaultPosition, wxDefaultSize,
                                     wxRB_GROUP);
    rangeRow(channelAuto_, channelAutoMin_, channelAutoMax_, true);
    channelUser_ = new wxRadioButton(this, wxID_ANY, "User Range");
    rangeRow(channelUser_, channelUserMin_, channelUserMax_, false);
    auto* axis = new wxFlexGridSizer(3, gap, gap * 2);
    axisHeight_ = edit(w2, false);
    axisOffset_ = edit(w2, false);
    axisColumn_ = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxSize(w2, -1));
    // Entry 0 stands for column -1 and entry n + 1 for column n. The choice's handler subtracts
    // one and refresh() adds one, so both depend on "Auto" staying first.
    axisColumn_->Append("Auto");
    for (int i = 0; i <= 99; ++i)
        axisColumn_->Append(wxString::Format("%d", i));
    axis->Add(new wxStaticText(this, wxID_ANY, "Axis Height"), 0, wxALIGN_CENTER_VERTICAL);
    axis->Add(axisHeight_);
    axis->Add(new wxStaticText(this, wxID_ANY, "%"), 0, wxALIGN_CENTER_VERTICAL);
    axis->Add(new wxStaticText(this, wxID_ANY, "Axis Offset"), 0, wxALIGN_CENTER_VERTICAL);
    axis->Add(axisOffset_);
    axis->Add(new wxStaticText(this, wxID_ANY, "%"), 0, wxALIGN_CENTER_VERTICAL);
    axis->Add(new wxStaticText(this, wxID_ANY, "Axis Column"), 0, wxALIGN_CENTER_VERTICAL);
    axis->Add(axisColumn_);
    axis->AddSpacer(0);
    sizer->Add(axis, 0, wxTOP, gap);
    chartLines_ = laneThreeState(this, "Show Chart Lines");
    highlightLimits_ = laneThreeState(this, "Highlight Out Of Limits");
    limitBounds_ = laneThreeState(this, "Show Limit Bounds");
    for (wxCheckBox* box : {chartLines_, highlightLimits_, limitBounds_})
        sizer->Add(box, 0, wxTOP, gap);
    properties_ = new wxButton(this, wxID_ANY, "Channel Properties");
    if (wxBitmapBundle icon = korr::gui::wx::loadIconBundle("properties.png"); icon.IsOk())
        properties_->SetBitmap(icon);
    sizer->Add(properties_, 0, wxTOP, gap * 2);

    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(sizer, 1, wxEXPAND | wxALL, gap * 2);
    SetSizer(outer);

    const auto& ids = korr::helpIdRegistry.LogLaneConfig;
    // The table copies the window pointers as they are now, so a control has to be created above
    // it before it can be listed.
    const std::pair<const korr::HelpIdHandle*, wxWindow*> help[] = {
        {&ids.addLane, addLane_},
        {&ids.addChannel, addChannel_},
        {&ids.removeSelected, remove_},
        {&ids.moveUp, up_},
        {&ids.moveDown, down_},
        {&ids.laneShowLegend, showLegend_},
        {&ids.laneShowLayer, showLayer_},
        {&ids.laneShowDelta, showDelta_},
        {&ids.laneMultiAxis, multiAxis_},
        {&ids.laneAutoRange, laneAuto_},
        {&ids.laneAutoRangeMin, laneAutoMin_},
        {&ids.laneAutoRangeMax, laneAutoMax_},
        {&ids.laneUserRange, laneUser_},
        {&ids.laneUserRangeMin, laneUserMin_},
        {&ids.laneUserRangeMax, laneUserMax_},
        {&ids.channelPicker, picker_},
        {&ids.channelColour, colour_},
        {&ids.channelColourOverride, override_},
        {&ids.channelDrawAxis, drawAxis_},
        {&ids.channelAutoRange, channelAuto_},
        {&ids.channelAutoMin, channelAutoMin_},
        {&ids.channelAutoMax, channelAutoMax_},
        {&ids.channelUserRange, channelUser_},
        {&ids.channelUserMin, channelUserMin_},
        {&ids.channelUserMax, channelUserMax_},
        {&ids.channelAxisHeight, axisHeight_},
        {&ids.channelAxisOffset, axisOffset_},
        {&ids.channelAxisColumn, axisColumn_},
        {&ids.channelShowChartLines, chartLines_},
        {&ids.channelHighlightLimits, highlightLimits_},
        {&ids.channelShowLimitBounds, limitBounds_},
        {&ids.channelProperties, properties_},
    };
    for (const auto& [id, window] : help) {
        // The tooltip and topic; the labels stay this panel's own.
        const wxString label = window->GetLabel();
        korr::AssignHelpId(**id, window);
        // AssignHelpId() may change the label, so it is put back for the controls whose label is
        // the text the user reads beside or on them.
        if (dynamic_cast<wxCheckBox*>(window) || dynamic_cast<wxRadioButton*>(window) ||
            window == properties_)
            window->SetLabel(label);
    }
    korr::AssignHelpId(*ids.laneDivider, laneHeading_);
    korr::AssignHelpId(*ids.channelDivider, channelHeading_);

    // refresh() enables or disables each list as a whole: the first needs a selected lane, the
    // second a selected channel. A new control belongs in one of them, or it stays enabled with
    // nothing selected.
    laneControls_ = {showLegend_, showLayer_,   showDelta_,   multiAxis_,   laneAuto_,
                     laneUser_,   laneAutoMin_, laneAutoMax_, laneUserMin_, laneUserMax_};
    channelControls_ = {picker_,         colour_,         override_,        drawAxis_,
                        channelAuto_,    channelUser_,    channelAutoMin_,  channelAutoMax_,
                        channelUserMin_, channelUserMax_, axisHeight_,      axisOffset_,
                        axisColumn_,     chartLines_,     highlightLimits_, limitBounds_,
                        properties_};
}

// Connects the controls to two paths: lane fields go through editLanes(), channel fields through
// editChannels(). The helpers take a pointer to member, so one handler serves every field of the
// same type, and a new flag needs only one more line here and one in refresh().
void LogLaneConfigPanel::bindEdits()
{
    tree_->selectionChanged.connect(this, [this](const korr::ModelSelection&) {
        // select() sets the tree's selection after choosing the rows itself, and a rebuild can
        // change it too. Neither may be read back as a choice of the user.
        if (updating_)
            return;
        readSelection();
        refresh();
    });
    addLane_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { addLane(); });
    addChannel_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { addChannel(); });
    remove_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { removeSelected(); });
    up_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { moveSelected(-1); });
    down_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { moveSelected(1); });
    properties_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { openProperties(); });

    const auto laneFlag = [this](wxCheckBox* box, bool StoredLane::*field) {
        box->Bind(wxEVT_CHECKBOX, [this, box, field](wxCommandEvent&) {
            // One value for all selected lanes, so a click on a mixed box makes them equal.
            const bool on = laneChecked(*box);
            editLanes([&](StoredLane& lane) { lane.*field = on; });
        });
    };
    laneFlag(showLegend_, &StoredLane::showLegend);
    laneFlag(showLayer_, &StoredLane::showLayerLegend);
    laneFlag(showDelta_, &StoredLane::showDeltaLegend);
    laneFlag(multiAxis_, &StoredLane::multiAxis);
    // Both range choices also clear multiAxis, so the Multi Axis box is shown unchecked after the
    // commit.
    laneAuto_->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) {
        editLanes([](StoredLane& lane) {
            lane.autoRange = true;
            lane.multiAxis = false;
        });
    });
    laneUser_->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) {
        editLanes([](StoredLane& lane) {
            lane.autoRange = false;
            lane.multiAxis = false;
        });
    });
    // Committing a bound also selects the user range: with Auto Range on, typing 5 as the minimum
    // stores userMinimum = 5 and clears autoRange and multiAxis. Text that is not a finite number
    // leaves the layout as it is.
    const auto laneBound = [this](wxTextCtrl* edit, double StoredLane::*field) {
        laneOnCommit(edit, [this, edit, field] {
            double value = 0.0;
            if (!laneReadNumber(*edit, value))
                return;
            editLanes([&](StoredLane& lane) {
                lane.*field = value;
                lane.autoRange = false;
                lane.multiAxis = false;
            });
        });
    };
    laneBound(laneUserMin_, &StoredLane::userMinimum);
    laneBound(laneUserMax_, &StoredLane::userMaximum);

    const auto channelFlag = [this](wxCheckBox* box, std::uint8_t LogTraceInfoConfig::*field) {
        box->Bind(wxEVT_CHECKBOX, [this, box, field](wxCommandEvent&) {
            const std::uint8_t on = laneChecked(*box) ? 1 : 0;
            editChannels([&](LogTraceInfoConfig& trace) { trace.*field = on; });
        });
    };
    channelFlag(override_, &LogTraceInfoConfig::colourOverride);
    channelFlag(drawAxis_, &LogTraceInfoConfig::drawAxis);
    channelFlag(chartLines_, &LogTraceInfoConfig::chartLines);
    channelFlag(highlightLimits_, &LogTraceInfoConfig::limits);
    channelFlag(limitBounds_, &LogTraceInfoConfig::limitBounds);
    channelAuto_->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) {
        editChannels([](LogTraceInfoConfig& trace) { trace.autoRange = 1; });
    });
    channelUser_->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) {
        editChannels([](LogTraceInfoConfig& trace) { trace.autoRange = 0; });
    });
    // The finite check has to come before the clamp, since std::clamp lets a NaN through. An axis
    // height of 1500 is stored as 1000, and the edit shows 1000 after the commit. Only the bounds
    // of the user range clear autoRange; axis height and offset leave it alone.
    const auto channelNumber = [this](wxTextCtrl* edit, double LogTraceInfoConfig::*field,
                                      bool userRange, double lo, double hi) {
        laneOnCommit(edit, [this, edit, field, userRange, lo, hi] {
            double value = 0.0;
            if (!laneReadNumber(*edit, value))
                return;
            value = std::clamp(value, lo, hi);
            editChannels([&](LogTraceInfoConfig& trace) {
                trace.*field = value;
                if (userRange)
                    trace.autoRange = 0;
            });
        });
    };
    // With these limits the clamp leaves every finite number unchanged, so the user range is not
    // restricted.
    constexpr double kHuge = std::numeric_limits<double>::max();
    channelNumber(channelUserMin_, &LogTraceInfoConfig::userMinimum, true, -kHuge, kHuge);
    channelNumber(channelUserMax_, &LogTraceInfoConfig::userMaximum, true, -kHuge, kHuge);
    channelNumber(axisHeight_, &LogTraceInfoConfig::axisHeight, false, 0.0, 1000.0);
    channelNumber(axisOffset_, &LogTraceInfoConfig::axisOffset, false, -1000.0, 1000.0);
    axisColumn_->Bind(wxEVT_CHOICE, [this](wxCommandEvent& event) {
        const int column = event.GetSelection() - 1;
        editChannels([&](LogTraceInfoConfig& trace) { trace.axisColumn = column; });
    });
    // Only the name is replaced; the record keeps its user colour, user range and flags. The tree
    // row shows the new name once commit() has run syncRows().
    picker_->channelChanged.connect(this, [this](const ChannelName& name) {
        editChannels([&](LogTraceInfoConfig& trace) { trace.channel = name; });
    });
    colour_->colourChanged.connect(this, [this](const korr::gui::wx::SmartColour& colour) {
        editChannels([&](LogTraceInfoConfig& trace) {
            // An unset colour only drops the override. userColour keeps its last value, so
            // checking Override again brings it back.
            if (colour.isSet()) {
                trace.userColour = colour;
                trace.colourOverride = 1;
            } else {
                trace.colourOverride = 0;
            }
        });
    });
}

// Empties the panel's own copy and leaves the view alone. split() empties lanes_ and channels_ as
// well, whose indexes would otherwise point past the end of the layout.
void LogLaneConfigPanel::clear()
{
    layout_.clear();
    selection_.clear();
    split();
    rebuildTree();
}

// Replaces the panel's copy with the view's present layout and picks a row to start with: the
// first channel of the first lane that has one. Lanes with 0 and 2 channels give {1, 0}. If no
// lane has a channel, the first lane is selected as {0, -1}; without lanes nothing is.
void LogLaneConfigPanel::reload()
{
    layout_ = view_.laneLayout();
    modified_ = false;
    rebuildTree();
    std::vector<LaneRow> first;
    for (int i = 0; i < static_cast<int>(layout_.size()); ++i)
        if (!layout_[static_cast<std::size_t>(i)].traces.empty()) {
            first.push_back(LaneRow{i, 0});
            break;
        }
    if (first.empty() && !layout_.empty())
        first.push_back(LaneRow{0, -1});
    select(first);
}

// Makes new rows for the whole layout. Nodes and model indexes from before must not be used
// afterwards, which is why the selection is kept as plain numbers and is set again through
// select().
void LogLaneConfigPanel::rebuildTree()
{
    // Put back at the end instead of cleared, so a caller that has already set the flag stays
    // muted.
    const bool was = updating_;
    updating_ = true;
    wxWindowUpdateLocker freeze(tree_);
    treeModel_->clear();
    for (int i = 0; i < static_cast<int>(layout_.size()); ++i) {
        // addLane() rebuilds the tree before the view has the new layout, so a row can be made for
        // a lane the view does not hold yet. Such a row gets no lane.
        LogLane* lane = i < view_.laneCount() ? view_.logLane(i) : nullptr;
        LogTraceNode* laneRow = appendLaneRow(*treeModel_, lane);
        if (lane)
            lane->setTreeRow(laneRow);
        for (const LogTraceInfoConfig& trace : layout_[static_cast<std::size_t>(i)].traces) {
            // The row's lane is bound in a copy, so the record in layout_ is left as it is.
            LogTraceInfoConfig config = trace;
            config.lane.rebind(lane);
            appendTraceRow(config, laneRow, *treeModel_);
        }
    }
    // The lane rows were made without their stored settings; this fills in the ranges and flags
    // from the layout.
    syncRows();
    tree_->expandAll(true);
    updating_ = was;
}

// Writes the layout's values into the rows that exist without replacing a row, so the selection
// and the expanded lanes can stay. The rows must have the layout's shape, as rebuildTree() leaves
// them; a place without a row is skipped.
void LogLaneConfigPanel::syncRows()
{
    for (int i = 0; i < static_cast<int>(layout_.size()); ++i) {
        LogTraceNode* laneRow = rowNode(LaneRow{i, -1});
        if (!laneRow)
            continue;
        const StoredLane& lane = layout_[static_cast<std::size_t>(i)];
        LogTraceInfoConfig& row = laneRow->value;
        row.autoRange = lane.autoRange ? 1 : 0;
        row.userMinimum = lane.userMinimum;
        row.userMaximum = lane.userMaximum;
        row.vzoom = lane.vzoom;
        row.voffset = lane.voffset;
        row.multiAxis = lane.multiAxis ? 1 : 0;
        row.legend = lane.showLegend ? 1 : 0;
        row.layer = lane.showLayerLegend ? 1 : 0;
        row.delta = lane.showDeltaLegend ? 1 : 0;
        for (int j = 0; j < static_cast<int>(lane.traces.size()); ++j)
            if (LogTraceNode* traceRow = rowNode(LaneRow{i, j})) {
                // The row keeps the lane it was made for.
                auto owner = traceRow->value.lane;
                auto ownerRef = traceRow->value.laneRef;
                // This replaces the whole record, including the links to the lane, which
                // rebuildTree() bound in the row's copy and not in the layout. Unless they are put
                // back, traceColour() may no longer find the lane.
                traceRow->value = lane.traces[static_cast<std::size_t>(j)];
                traceRow->value.isLane = 0;
                traceRow->value.lane = owner;
                traceRow->value.laneRef = ownerRef;
            }
    }
    tree_->Refresh();
}

// Lanes are the top-level rows and channels their children: {2, 1} is the second child of the
// third lane and {2, -1} the third lane itself. The early return also keeps an invalid lane index
// from being used as a parent.
korr::ModelIndex LogLaneConfigPanel::indexOf(const LaneRow& row) const
{
    const korr::ModelIndex lane = treeModel_->index(row.lane, 0);
    if (!lane.isValid() || row.isLane())
        return lane;
    return treeModel_->index(row.channel, 0, lane);
}

// Null when the tree has no row at that place. The pointer holds only until the next
// rebuildTree().
LogTraceNode* LogLaneConfigPanel::rowNode(const LaneRow& row) const
{
    const korr::ModelIndex index = indexOf(row);
    return index.isValid() ? treeModel_->node(index) : nullptr;
}

// The j-th child of a lane row stands for the lane's j-th trace, which holds while the tree and
// the view have the same layout. The limit on traces() matters between a rebuild and
// applyLaneLayout(), when the tree can already have more rows than the lane has traces. Without a
// lane or a matching trace the record's user colour is used.
korr::ColourRgba LogLaneConfigPanel::traceColour(const LogTraceNode& row) const
{
    // The colour the lane's trace is drawn in, found by its place.
    const LogTraceNode* laneRow = row.parent();
    if (laneRow && row.value.lane.isValid())
        if (auto* lane = dynamic_cast<LogLane*>(row.value.lane.get()))
            for (int j = 0, n = laneRow->childCount();
                 j < n && static_cast<std::size_t>(j) < lane->traces(); ++j)
                if (laneRow->child(j) == &row) {
                    const auto word = lane->trace(static_cast<std::size_t>(j))->colour(0);
                    return korr::ColourRgba{korr::gui::wx::redOf(word),
                                            korr::gui::wx::greenOf(word),
                                            korr::gui::wx::blueOf(word),
                                            korr::gui::wx::alphaOf(word)};
                }
    return row.value.userColour.value();
}

// A lane row, or a place without a tree row, gives a fully transparent colour.
korr::ColourRgba LogLaneConfigPanel::swatchColour(const LaneRow& row) const
{
    const LogTraceNode* node = row.channel >= 0 ? rowNode(row) : nullptr;
    return node ? traceColour(*node) : korr::ColourRgba{0, 0, 0, 0};
}

// Sets the selection from code, in the tree and in selection_ alike. Rows that do not fit the
// layout or have no tree row are dropped, and an empty list clears the selection. Call it after
// applyLaneLayout(): it ends in refresh(), which takes the shown colour from the traces of the
// view's lanes.
void LogLaneConfigPanel::select(const std::vector<LaneRow>& rows)
{
    updating_ = true;
    selection_.clear();
    korr::ModelSelection chosen;
    for (const LaneRow& row : rows)
        if (isValidRow(layout_, row))
            if (const korr::ModelIndex index = indexOf(row); index.isValid()) {
                // The lane is opened first, as a channel inside a collapsed lane has no visible
                // row to select.
                if (!row.isLane())
                    tree_->setExpandedRoot(treeModel_->parent(index), true);
                chosen.add(index);
                selection_.push_back(row);
            }
    tree_->setRootSelection(chosen);
    updating_ = false;
    split();
    refresh();
}

void LogLaneConfigPanel::readSelection()
{
    selection_.clear();
    // The grid selects whole rows (indexes of column -1), which the tree
    // proxy does not map to the model: each row is looked up by its place.
    for (const korr::ModelIndex& shown : tree_->selection()) {
        if (shown.row() < 0)
            continue;
        const korr::ModelIndex index = tree_->rootIndexOf(shown.row(), 0);
        if (!index.isValid() || index.isRoot())
            continue;
        const korr::ModelIndex parent = treeModel_->parent(index);
        // A row directly under the root is a lane; for a channel the parent's row number is the
        // lane.
        const LaneRow row =
            parent.isRoot() ? LaneRow{index.row(), -1} : LaneRow{parent.row(), index.row()};
        // A row reported twice would make selection_.size() 2 and so turn off Up and Down for what
        // is a single row.
        if (std::find(selection_.begin(), selection_.end(), row) == selection_.end())
            selection_.push_back(row);
    }
    // In the tree's order, whatever order the rows were picked in.
    std::sort(selection_.begin(), selection_.end(), [](const LaneRow& a, const LaneRow& b) {
        // A lane sorts before its own channels, as -1 < 0: {1, 0}, {0, 2}, {1, -1} become {0, 2},
        // {1, -1}, {1, 0}. addChannel(), which takes the first lane, thus gets the topmost one.
        return a.lane != b.lane ? a.lane < b.lane : a.channel < b.channel;
    });
    split();
}

// Derives lanes_ and channels_ from the selection. A channel also brings in its lane, once, so the
// lane controls act on the lane around a selected channel; a selected lane does not bring in its
// channels. {0, 2}, {1, -1}, {1, 0} give the lanes 0 and 1 and the channels {0, 2} and {1, 0}.
// Rows that do not fit the layout are left out, so the users of both lists index layout_ without a
// check.
void LogLaneConfigPanel::split()
{
    lanes_.clear();
    channels_.clear();
    for (const LaneRow& row : selection_) {
        if (!isValidRow(layout_, row))
            continue;
        if (!row.isLane())
            channels_.push_back(row);
        if (std::find(lanes_.begin(), lanes_.end(), row.lane) == lanes_.end())
            lanes_.push_back(row.lane);
    }
}

// Shows the selected records in the controls and changes no record. split() runs again first,
// because the layout may have changed shape since the rows were picked. Values that differ appear
// as an undetermined box, an empty edit or two clear radio buttons.
void LogLaneConfigPanel::refresh()
{
    updating_ = true;
    split();
    std::vector<StoredLane> lanes;
    for (int lane : lanes_)
        lanes.push_back(layout_[static_cast<std::size_t>(lane)]);
    std::vector<LogTraceInfoConfig> traces;
    for (const LaneRow& row : channels_)
        traces.push_back(layout_[static_cast<std::size_t>(row.lane)]
                             .traces[static_cast<std::size_t>(row.channel)]);

    laneHeading_->SetLabel(lanes.empty()       ? wxString("No Lanes Selected")
                           : lanes.size() == 1 ? wxString::Format("Lane %d", lanes_.front() + 1)
                                               : wxString("Multiple Lanes"));
    channelHeading_->SetLabel(traces.empty()       ? wxString("No Channels Selected")
                              : traces.size() == 1 ? wxString(traces.front().channel)
                                                   : wxString("Multiple Channels"));

    // Lanes.
    setLaneCombined(*showLegend_,
                    combinedFlag(lanes, [](const StoredLane& l) { return l.showLegend; }));
    setLaneCombined(*showLayer_,
                    combinedFlag(lanes, [](const StoredLane& l) { return l.showLayerLegend; }));
    setLaneCombined(*showDelta_,
                    combinedFlag(lanes, [](const StoredLane& l) { return l.showDeltaLegend; }));
    setLaneCombined(*multiAxis_,
                    combinedFlag(lanes, [](const StoredLane& l) { return l.multiAxis; }));
    const int laneAuto = combinedFlag(lanes, [](const StoredLane& l) { return l.autoRange; });
    // The test for an empty list keeps both buttons clear when nothing is selected; a mixed result
    // matches neither 1 nor 0.
    laneAuto_->SetValue(!lanes.empty() && laneAuto == 1);
    laneUser_->SetValue(!lanes.empty() && laneAuto == 0);
    // A lane's automatic range: the union of its channels' ranges.
    const auto laneRange = [](const StoredLane& lane) {
        // Starting from the infinities, the first finite range replaces them: channels over [0, 5]
        // and [-2, 3] give [-2, 5]. A lane without channels keeps the infinities, which are shown
        // as empty edits. A NaN bound loses both comparisons and is passed over.
        double lo = std::numeric_limits<double>::infinity();
        double hi = -std::numeric_limits<double>::infinity();
        for (const LogTraceInfoConfig& trace : lane.traces) {
            lo = std::min(lo, trace.channelMinimum);
            hi = std::max(hi, trace.channelMaximum);
        }
        return std::pair(lo, hi);
    };
    const auto showCommon = [](wxTextCtrl* edit, std::optional<double> value) {
        // ChangeValue() sends no text event, and it clears the modified mark that laneOnCommit()
        // tests when the edit loses the focus.
        edit->ChangeValue(value ? laneNumberText(*value) : wxString());
    };
    showCommon(laneAutoMin_,
               laneCommonValue(lanes, [&](const StoredLane& l) { return laneRange(l).first; }));
    showCommon(laneAutoMax_,
               laneCommonValue(lanes, [&](const StoredLane& l) { return laneRange(l).second; }));
    showCommon(laneUserMin_,
               laneCommonValue(lanes, [](const StoredLane& l) { return l.userMinimum; }));
    showCommon(laneUserMax_,
               laneCommonValue(lanes, [](const StoredLane& l) { return l.userMaximum; }));

    // Channels.
    const auto flag = [&](std::uint8_t LogTraceInfoConfig::*field) {
        return combinedFlag(traces, [field](const LogTraceInfoConfig& t) { return t.*field != 0; });
    };
    setLaneCombined(*override_, flag(&LogTraceInfoConfig::colourOverride));
    setLaneCombined(*drawAxis_, flag(&LogTraceInfoConfig::drawAxis));
    setLaneCombined(*chartLines_, flag(&LogTraceInfoConfig::chartLines));
    setLaneCombined(*highlightLimits_, flag(&LogTraceInfoConfig::limits));
    setLaneCombined(*limitBounds_, flag(&LogTraceInfoConfig::limitBounds));
    const int channelAuto = flag(&LogTraceInfoConfig::autoRange);
    channelAuto_->SetValue(!traces.empty() && channelAuto == 1);
    channelUser_->SetValue(!traces.empty() && channelAuto == 0);
    showCommon(channelAutoMin_, laneCommonValue(traces, [](const LogTraceInfoConfig& t) {
                   return t.channelMinimum;
               }));
    showCommon(channelAutoMax_, laneCommonValue(traces, [](const LogTraceInfoConfig& t) {
                   return t.channelMaximum;
               }));
    showCommon(channelUserMin_,
               laneCommonValue(traces, [](const LogTraceInfoConfig& t) { return t.userMinimum; }));
    showCommon(channelUserMax_,
               laneCommonValue(traces, [](const LogTraceInfoConfig& t) { return t.userMaximum; }));
    showCommon(axisHeight_,
               laneCommonValue(traces, [](const LogTraceInfoConfig& t) { return t.axisHeight; }));
    showCommon(axisOffset_,
               laneCommonValue(traces, [](const LogTraceInfoConfig& t) { return t.axisOffset; }));
    const auto column =
        laneCommonValue(traces, [](const LogTraceInfoConfig& t) { return t.axisColumn; });
    // Records that agree on column 3 select index 4, and on -1 index 0. When they differ, or
    // nothing is selected, the choice is left without an entry.
    axisColumn_->SetSelection(column ? *column + 1 : wxNOT_FOUND);
    const auto name =
        laneCommonValue(traces, [](const LogTraceInfoConfig& t) { return t.channel; });
    picker_->setName(name ? *name : ChannelName());
    // The hint is for selected channels whose names differ; with no channel selected the picker is
    // just empty.
    picker_->setMultipleHint(!traces.empty() && !name);

    // Colour: the one the selected channels are drawn in, when they agree
    // (as their "Colour" cells show it).
    std::optional<korr::ColourRgba> shared;
    bool agree = !channels_.empty();
    for (const LaneRow& row : channels_) {
        // Comparing each colour with the one before is enough, as agree never goes back to true:
        // red, red, blue clears it at the third.
        const korr::ColourRgba drawn = swatchColour(row);
        if (shared && !(*shared == drawn))
            agree = false;
        shared = drawn;
    }
    colour_->setMultipleValues(!channels_.empty() && !agree);
    if (agree && shared)
        colour_->setColour(korr::gui::wx::SmartColour(*shared));

    for (wxWindow* window : laneControls_)
        window->Enable(!lanes.empty());
    laneAutoMin_->Enable(!lanes.empty());
    for (wxWindow* window : channelControls_)
        window->Enable(!traces.empty());
    remove_->Enable(!selection_.empty());
    // moveSelected() acts on exactly one row, so the buttons follow the same condition.
    up_->Enable(selection_.size() == 1);
    down_->Enable(selection_.size() == 1);
    updating_ = false;
}

// Runs the edit on the record of each selected lane, then applies them together with a single
// commit(). Calls made while updating_ is set, or with no lane selected, do nothing. commit() has
// to stay behind the loop: its refresh() refills lanes_, the very list being walked.
void LogLaneConfigPanel::editLanes(const std::function<void(StoredLane&)>& edit)
{
    if (updating_ || lanes_.empty())
        return;
    for (int lane : lanes_)
        edit(layout_[static_cast<std::size_t>(lane)]);
    commit();
}

// The same steps as editLanes(), on the selected channels. With only lane rows selected there are
// no channels, and nothing is changed or committed.
void LogLaneConfigPanel::editChannels(const std::function<void(LogTraceInfoConfig&)>& edit)
{
    if (updating_ || channels_.empty())
        return;
    for (const LaneRow& row : channels_)
        edit(layout_[static_cast<std::size_t>(row.lane)]
                 .traces[static_cast<std::size_t>(row.channel)]);
    commit();
}

// Applies an edit that leaves the lanes and channels in their places. Adding, removing and moving
// rows change the shape of the tree and go through rebuildTree() and select() instead.
void LogLaneConfigPanel::commit()
{
    view_.applyLaneLayout(layout_);
    // The view's records carry the ranges its channels model gives them.
    const LaneLayout applied = view_.laneLayout();
    // Records are matched by position, so values are copied only where the counts of lanes and of
    // traces agree. Just these four fields are taken from the view; the rest stays as edited here.
    // After another channel was picked, this brings in its range and colour.
    if (applied.size() == layout_.size())
        for (std::size_t i = 0; i < applied.size(); ++i)
            if (applied[i].traces.size() == layout_[i].traces.size())
                for (std::size_t j = 0; j < applied[i].traces.size(); ++j) {
                    layout_[i].traces[j].channelMinimum = applied[i].traces[j].channelMinimum;
                    layout_[i].traces[j].channelMaximum = applied[i].traces[j].channelMaximum;
                    layout_[i].traces[j].channelColour = applied[i].traces[j].channelColour;
                    layout_[i].traces[j].useChannelColour = applied[i].traces[j].useChannelColour;
                }
    // The rows follow the edit (a renamed channel, a changed flag).
    syncRows();
    refresh();
}

// The tree gets its new row first and the view its new lane next; select() comes last because it
// can only select a row the tree already has.
void LogLaneConfigPanel::addLane()
{
    const LaneRow row = appendLane(layout_);
    modified_ = true;
    rebuildTree();
    view_.applyLaneLayout(layout_);
    select({row});
}

void LogLaneConfigPanel::addChannel()
{
    LogContextImpl* context = view_.context();
    if (!context)
        return;
    ChannelSelectionDialog dialog(this, *context, ChannelSelectionDialog::kMultipleSelection);
    // When runner_ is set it answers in place of the modal loop, with the same result codes.
    // Anything but wxID_OK leaves the layout untouched.
    const int answer = runner_ ? runner_(dialog) : dialog.ShowModal();
    if (answer != wxID_OK)
        return;
    // The channels are meant for the first selected lane, which can also be the lane of a selected
    // channel. With nothing selected no target is passed.
    std::optional<int> target;
    if (!lanes_.empty())
        target = lanes_.front();
    const std::vector<LaneRow> rows = addLaneChannels(layout_, target, dialog.selectedNames());
    // No rows back means there is nothing to show or select, so neither the tree nor the view is
    // touched.
    if (rows.empty())
        return;
    modified_ = true;
    rebuildTree();
    view_.applyLaneLayout(layout_);
    select(rows);
}

void LogLaneConfigPanel::removeSelected()
{
    if (selection_.empty() || !removeLaneRow(layout_, selection_.front()))
        return;
    modified_ = true;
    rebuildTree();
    view_.applyLaneLayout(layout_);
    // A removed last lane leaves the view's empty lane in its place.
    layout_ = view_.laneLayout();
    // The layout read back can have another shape than the rows made above, so the tree is built
    // again to match it.
    rebuildTree();
    // The old indexes may name other rows now: once {0, 1} is gone, the former {0, 2} takes its
    // number. With nothing selected, a second click cannot remove a neighbour by accident.
    select({});
}

// step is -1 for up and 1 for down. When moveLaneRow() finds no new place, nothing changes.
// Otherwise the row is selected where it landed, so repeated clicks carry the same row further.
void LogLaneConfigPanel::moveSelected(int step)
{
    if (selection_.size() != 1)
        return;
    const std::optional<LaneRow> moved = moveLaneRow(layout_, selection_.front(), step);
    if (!moved)
        return;
    modified_ = true;
    {
        wxWindowUpdateLocker freeze(tree_);
        rebuildTree();
    }
    view_.applyLaneLayout(layout_);
    select({*moved});
}

// Collects the names of the selected channels, each once, since one channel may be plotted in
// several lanes. Records without a name are skipped.
void LogLaneConfigPanel::openProperties()
{
    LogContextImpl* context = view_.context();
    if (!context)
        return;
    std::vector<ChannelName> names;
    for (const LaneRow& row : channels_) {
        const ChannelName& name = layout_[static_cast<std::size_t>(row.lane)]
                                      .traces[static_cast<std::size_t>(row.channel)]
                                      .channel;
        if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    }
    ChannelPropertiesDialog::openForNames(names, this, *context);
}

// The dialog is modeless: Show() returns at once and the dialog destroys itself when it is closed,
// so the returned pointer must not be used after that. With a null parent it has no owner window.
wxDialog* showLaneConfigDialog(wxWindow* parent, LogViewImpl& view)
{
    auto* dialog =
        new wxDialog(parent ? wxGetTopLevelParent(parent) : nullptr, wxID_ANY, "Configure Lanes",
                     wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    dialog->SetName("LogLaneConfigDialog");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new LogLaneConfigPanel(dialog, view), 1, wxEXPAND);
    sizer->Add(dialog->CreateStdDialogButtonSizer(wxCLOSE), 0, wxEXPAND | wxALL,
               dialog->FromDIP(8));
    dialog->SetSizerAndFit(sizer);
    // Destroy() leaves the deletion to wx, after pending events are handled; a plain delete would
    // free the dialog inside its own handler.
    dialog->Bind(
        wxEVT_BUTTON, [dialog](wxCommandEvent&) { dialog->Destroy(); }, wxID_CLOSE);
    // The default close handler of wxDialog only hides a modeless dialog, which would keep it and
    // its panel alive.
    dialog->Bind(wxEVT_CLOSE_WINDOW, [dialog](wxCloseEvent&) { dialog->Destroy(); });
    dialog->Show();
    return dialog;
}

} // namespace lumo
