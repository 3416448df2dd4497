#pragma once
// lumo::LogLaneConfigPanel ("LogLaneConfigPanel"): the side panel in which
// the user arranges a log view's lanes and the channels plotted in them. A
// tree lists the lanes with their channels; below it the group "Lane" edits
// the selected lanes and the group "Channel" the selected channels (a
// selected channel makes its lane's settings editable too). A control shows
// the common value of the selection, or its undetermined state when the
// values differ; an edit is written into every selected record. Every change
// hands the whole layout to the view (LogViewImpl::applyLaneLayout).
// Edits made while the panel fills its controls are ignored.
//
// Buttons: add lane, add channel (the channel selection dialog; the chosen
// names go into the selected lane, or the selected channel's lane, else each
// into a new lane), remove the first selected row, move the selected row up
// or down (a channel past its lane's end goes to the neighbouring lane), and
// "Channel Properties" for the distinct names of the selected channels.
//
// Main thread only.
#include "analysis/logdata/LogTraceInfoConfig.h"
#include "app/analysis_views/LaneLayout.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/ui/SmartColour.h"

#include <functional>
#include <optional>
#include <vector>
#include <wx/dialog.h>
#include <wx/panel.h>

class wxButton;
class wxCheckBox;
class wxChoice;
class wxRadioButton;
class wxStaticText;
class wxTextCtrl;

namespace korr::gui::wx {
class ColourPicker;
}

namespace lumo {

class ChannelPicker;
class ChannelSelectionDialog;
class LogTraceTextModel;
class LogTraceTreeGrid;
class LogViewImpl;

class LogLaneConfigPanel : public wxPanel, public korr::GuardedObject
{
public:
    LogLaneConfigPanel(wxWindow* parent, LogViewImpl& view);
    ~LogLaneConfigPanel() override;

    // Reads the layout from the view, selects the first channel of the first
    // lane with channels (else the first lane).
    void reload();
    void clear();
    const LaneLayout& layout() const { return layout_; }
    bool modified() const { return modified_; }

    // ---- Selection ----
    void select(const std::vector<LaneRow>& rows);
    const std::vector<LaneRow>& selection() const { return selection_; }
    // The lanes the selection edits (selected lanes and the lanes of
    // selected channels, each once) and the selected channels.
    const std::vector<int>& selectedLanes() const { return lanes_; }
    const std::vector<LaneRow>& selectedChannels() const { return channels_; }
    void refresh();

    // ---- Buttons ----
    void addLane();
    void addChannel();
    void removeSelected();
    void moveSelected(int step);
    void openProperties();
    using DialogRunner = std::function<int(ChannelSelectionDialog&)>;
    void setDialogRunner(DialogRunner runner) { runner_ = std::move(runner); }

    // ---- Controls ----
    // The lanes and their channels, a row each.
    LogTraceTreeGrid& tree() const { return *tree_; }
    LogTraceTextModel& treeModel() const { return *treeModel_; }
    wxStaticText& laneHeading() const { return *laneHeading_; }
    wxStaticText& channelHeading() const { return *channelHeading_; }
    wxCheckBox& showLegend() const { return *showLegend_; }
    wxCheckBox& showLayer() const { return *showLayer_; }
    wxCheckBox& showDelta() const { return *showDelta_; }
    wxCheckBox& multiAxis() const { return *multiAxis_; }
    wxRadioButton& laneAutoRange() const { return *laneAuto_; }
    wxRadioButton& laneUserRange() const { return *laneUser_; }
    wxTextCtrl& laneAutoMinimum() const { return *laneAutoMin_; }
    wxTextCtrl& laneAutoMaximum() const { return *laneAutoMax_; }
    wxTextCtrl& laneUserMinimum() const { return *laneUserMin_; }
    wxTextCtrl& laneUserMaximum() const { return *laneUserMax_; }
    ChannelPicker& channelPicker() const { return *picker_; }
    korr::gui::wx::ColourPicker& colour() const { return *colour_; }
    wxCheckBox& colourOverride() const { return *override_; }
    wxCheckBox& drawAxis() const { return *drawAxis_; }
    wxRadioButton& channelAutoRange() const { return *channelAuto_; }
    wxRadioButton& channelUserRange() const { return *channelUser_; }
    wxTextCtrl& channelAutoMinimum() const { return *channelAutoMin_; }
    wxTextCtrl& channelAutoMaximum() const { return *channelAutoMax_; }
    wxTextCtrl& channelUserMinimum() const { return *channelUserMin_; }
    wxTextCtrl& channelUserMaximum() const { return *channelUserMax_; }
    wxTextCtrl& axisHeight() const { return *axisHeight_; }
    wxTextCtrl& axisOffset() const { return *axisOffset_; }
    wxChoice& axisColumn() const { return *axisColumn_; }
    wxCheckBox& chartLines() const { return *chartLines_; }
    wxCheckBox& highlightLimits() const { return *highlightLimits_; }
    wxCheckBox& limitBounds() const { return *limitBounds_; }
    wxButton& propertiesButton() const { return *properties_; }
    wxButton& addLaneButton() const { return *addLane_; }
    wxButton& addChannelButton() const { return *addChannel_; }
    wxButton& removeButton() const { return *remove_; }
    wxButton& upButton() const { return *up_; }
    wxButton& downButton() const { return *down_; }
    // The colour the "Colour" cell of a channel row shows (the colour its
    // trace is drawn in); transparent black for a row that is no channel.
    korr::ColourRgba swatchColour(const LaneRow& row) const;

private:
    void build();
    void bindEdits();
    void rebuildTree();
    void readSelection();
    void split();
    // Writes into every selected lane / channel, then applies the layout.
    void editLanes(const std::function<void(StoredLane&)>& edit);
    void editChannels(const std::function<void(LogTraceInfoConfig&)>& edit);
    void commit();
    // Copies the layout's values into the tree's rows.
    void syncRows();
    korr::ModelIndex indexOf(const LaneRow& row) const;
    LogTraceNode* rowNode(const LaneRow& row) const;
    korr::ColourRgba traceColour(const LogTraceNode& row) const;

    LogViewImpl& view_;
    LaneLayout layout_;
    std::vector<LaneRow> selection_;
    std::vector<int> lanes_;
    std::vector<LaneRow> channels_;
    bool updating_ = false;
    bool modified_ = false;
    DialogRunner runner_;

    korr::RCPtr<LogTraceTextModel> treeModel_;
    LogTraceTreeGrid* tree_ = nullptr;
    wxButton* addLane_ = nullptr;
    wxButton* addChannel_ = nullptr;
    wxButton* remove_ = nullptr;
    wxButton* up_ = nullptr;
    wxButton* down_ = nullptr;
    wxStaticText* laneHeading_ = nullptr;
    wxCheckBox* showLegend_ = nullptr;
    wxCheckBox* showLayer_ = nullptr;
    wxCheckBox* showDelta_ = nullptr;
    wxCheckBox* multiAxis_ = nullptr;
    wxRadioButton* laneAuto_ = nullptr;
    wxRadioButton* laneUser_ = nullptr;
    wxTextCtrl* laneAutoMin_ = nullptr;
    wxTextCtrl* laneAutoMax_ = nullptr;
    wxTextCtrl* laneUserMin_ = nullptr;
    wxTextCtrl* laneUserMax_ = nullptr;
    wxStaticText* channelHeading_ = nullptr;
    ChannelPicker* picker_ = nullptr;
    korr::gui::wx::ColourPicker* colour_ = nullptr;
    wxCheckBox* override_ = nullptr;
    wxCheckBox* drawAxis_ = nullptr;
    wxRadioButton* channelAuto_ = nullptr;
    wxRadioButton* channelUser_ = nullptr;
    wxTextCtrl* channelAutoMin_ = nullptr;
    wxTextCtrl* channelAutoMax_ = nullptr;
    wxTextCtrl* channelUserMin_ = nullptr;
    wxTextCtrl* channelUserMax_ = nullptr;
    wxTextCtrl* axisHeight_ = nullptr;
    wxTextCtrl* axisOffset_ = nullptr;
    wxChoice* axisColumn_ = nullptr;
    wxCheckBox* chartLines_ = nullptr;
    wxCheckBox* highlightLimits_ = nullptr;
    wxCheckBox* limitBounds_ = nullptr;
    wxButton* properties_ = nullptr;
    std::vector<wxWindow*> laneControls_;
    std::vector<wxWindow*> channelControls_;
};

// The panel in a dialog of its own ("Configure Lanes"), closed by its close
// button.
wxDialog* showLaneConfigDialog(wxWindow* parent, LogViewImpl& view);

} // namespace lumo
