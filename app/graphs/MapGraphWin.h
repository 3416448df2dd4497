#pragma once
// MapGraphWin ("Graph3D"): the work-page view that shows one map as a shaded
// 3D surface (its MapCanvasAgg) that turns, moves, zooms, picks and selects,
// takes a percent edit by right-drag, follows the ECU with a live marker and
// trails, and keeps its camera, lighting and display settings with the
// layout. The canvas exists only while the view is shown; the state (camera,
// selection, switches) outlives it.
//
// Opened by the view openers through IObjectView; registered with the view
// registry by registerGraphViews(). Layouts keep "orient", "model", the
// view's common properties, "rotation" (m00 .. m22), "translation" (x, y,
// z), "show_toolbar", "rotate_mode", then the ranges, modes and the twenty
// switches by name and the lighting parameters by name; numbers read are
// held to MapGraphLayout's limits. Main thread only.
#include "app/graphs/MapGraphState.h"
#include "app/object_views/FollowEcuHandler.h"
#include "app/object_views/MetaObjectView.h"
#include "app/object_views/TrailHandler.h"

#include <memory>
#include <vector>

class wxBoxSizer;

namespace korr {

class MapCanvasAgg;

// "ModelOrientSwapped|ModelOrientInvertY" and back (unknown names ignored).
String modelOrientText(int flags);
int modelOrientFromText(const String& text);

class IToolBarView;
class MetaModelViewToolBar;

class MapGraphWin : public MetaObjectView, public IFollowEcuDelegate
{
public:
    explicit MapGraphWin(wxWindow* parent);
    bool followsGridOverlay() const override { return true; }
    ~MapGraphWin() override;

    static const std::vector<MapGraphWin*>& instances();

    MapGraphState& state() { return state_; }
    MapCanvasAgg* canvas() const { return canvas_; }
    MapParameters& parameters() { return parameters_; }
    // False when the value is the current one.
    bool setParameter(int index, double value);
    // A render switch: marks the layout (also when unchanged); a changed
    // value refreshes the canvas and answers true.
    bool setRenderOption(int index, bool on);
    void setColourMode(int mode);
    // The tool bar is shown when the flag is set and a canvas exists.
    void setShowToolbar(bool shown);
    bool showToolbar() const { return showToolbar_; }
    MetaModelViewToolBar* toolBar() const { return toolBar_; }
    void setRotateMode(bool on);
    void toggleRotateMode() { setRotateMode(!state_.rotateMode); }
    void toggleFill() { setRenderOption(RenderFill, !state_.option(RenderFill)); }
    void setOrientation(int flags);
    void setFollowMode(FollowMode mode) override;
    FollowMode followMode() const override { return follower_.followMode(); }
    bool trailsShown() const { return trails_.trailsEnabled(); }
    void setTrailMode(TrailMode mode) override;
    TrailMode trailMode() const override { return trails_.trailMode(); }
    bool supportsTrails() const override { return true; }
    bool trailsEnabled() const override { return trailsShown(); }
    void toggleTrails() override
    {
        setTrailMode(trailsShown() ? TrailMode::Disabled : TrailMode::Enabled);
    }
    void configureTrails() override { trails_.showConfigDialog(this); }
    void resetTrails() override;
    TrailHandler& trails() { return trails_; }
    FollowEcuHandler& follower() { return follower_; }
    // The canvas's live marker is drawn (connected, switch on).
    bool online() const;
    // The percent change of the selection as one undo step.
    void applyPercentChange(double percent);
    // The canvas told of a selection made with the mouse.
    void selectionMade();
    // The canvas found the theme changed: the colour properties still at
    // their defaults take the new scheme's.
    void schemeChanged();

    // ---- MetaModelView ----
    SiteSelection& siteSelection() override { return state_.selection; }
    void setSiteSelection(const ModelSelection& selection) override;
    bool moveSelectionBy(int dx, int dy) override;
    bool expandSelectionBy(int dx, int dy) override;
    void collapseSelection() override;
    bool selectToEdge(int dx, int dy) override;
    bool expandSelectionToEdge(int dx, int dy) override;
    void setModel(IMetaObjectModel* model) override;
    // The surface is coloured by the overlay; map grid panels of the same
    // model on the same page follow.
    void attachOverlay(IMetaObjectModel* proxyOrNull) override;
    IMetaObjectModel* displayModel() override { return objectModel(); }
    int orientation() const override { return orientation_; }
    String titleSuffix() const override { return String(" Graph"); }

    // Ranges held to 0..200 (not a number: unchanged), scale modes to
    // their table; equal values change nothing.
    void setRange(int axis, double range);
    void setScaleMode(int axis, int mode);
    void setDecimalPlaces(int axis, int places);
    void setSoftSelectionRange(double range) override;
    // The properties panel, the canvas and the layout hear of a change of
    // the view's display.
    void updateView();
    double softSelectionRange() const override { return state_.selection.softRange(); }

    // ---- AppView ----
    void defineProperties(PropertyModel& model) override;
    void serialize(Archive& archive) override;
    void setPageBackground(const wxColour& colour) override { SetBackgroundColour(colour); }
    void addContextMenuItems(gui::wx::MenuPopup& menu, txcore::MenuStyle style,
                             wxContextMenuEvent* event) override;
    gui::wx::Icon icon() override;
    void refresh() override;
    bool Show(bool show = true) override;
    void selectAll() override;
    bool onToggleFollowHard(bool checked, ActionEventArgs& args) override;
    bool onToggleFollowSoft(bool checked, ActionEventArgs& args) override;
    bool onResetTrails(bool checked, ActionEventArgs& args) override;

    // ---- IFollowEcuDelegate ----
    void onFollowSample(const FollowSample& sample) override;

private:
    void makeCanvas();
    void dropCanvas();
    void refreshCanvas();
    void updateLive();
    void applyToolbarShown();
    // The model's colour range changed: the surface is rebuilt.
    void rangeChanged();
    // One of the four label switches: a changed value is stored and the
    // view updated.
    void setLabelSwitch(bool& field, bool on);
    // The colours and the gradient of the "Colours" properties, bound to
    // the colour scheme's entries: those the user chose take the scheme's
    // place; a change of either reaches the state and the canvas at once.
    class ColourChoices;
    void coloursChanged();

    int orientation_ = 4;
    MapParameters parameters_;
    MapGraphState state_;
    TrailHandler trails_;
    FollowEcuHandler follower_;
    bool showToolbar_ = true;
    wxBoxSizer* outer_ = nullptr;
    wxBoxSizer* inner_ = nullptr;
    std::unique_ptr<IToolBarView> toolHost_;
    MetaModelViewToolBar* toolBar_ = nullptr;
    MapCanvasAgg* canvas_ = nullptr;
    SignalConnectionTemporary trailConnection_;
    std::unique_ptr<ColourChoices> colourChoices_;
};

// Registers "Graph3D" with the view registry (start-up, with the grids).
void registerGraphViews();

} // namespace korr
