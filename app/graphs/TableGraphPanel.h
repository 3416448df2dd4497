#pragma once
// TableGraphPanel ("TableGraph"): one row of calibration values drawn
// against its X axis as a 2D graph on which the user selects sites and
// draws new values with the mouse. Its model is a table's object model or
// one slice of a map (SliceModelProxy). It paints in two layers: the
// background (frame, dotted grid, tick and axis labels, the selection band)
// only when marked dirty, the overlay (value curve, selection highlight,
// preview curve, live point, caption texts, the warning on axes that are
// not monotonic) on every paint, with anti-aliased curves (AGG).
//
// Drawing with the mouse: a press on the curve grabs its site and drags its
// value; Alt draws wherever the pointer goes. A fast stroke writes the sites
// it passes and interpolates those it jumped, along the straight line in
// pixels; a whole stroke is one undo step (the calibration holds its
// announcements until the button is released). Values are held to the
// visible value window. Without Alt a drag selects the sites it crosses.
//
// Live data: the X axis's input channel is watched while the panel is
// shown; the overlay repaints and Follow ECU applies once per animation
// tick in which a new value came. Layout values are held to their tables
// (out of range: the default; not a number: unchanged). Main thread only.
#include "app/calmodel/MetaObjectModelProxy.h"
#include "app/calmodel/SiteSelection.h"
#include "app/graphs/MapGraphState.h"
#include "app/graphs/TableGraphDrawing.h"
#include "app/graphs/TableInfo.h"
#include "app/live_data/ticks/ParameterHandler.h"
#include "app/object_views/FollowEcuHandler.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"
#include "core/models/properties/ChoicePolicies.h"
#include "gui/widgets/Canvas.h"
#include "gui/widgets/Panel.h"

#include <array>
#include <memory>
#include <optional>
#include <vector>
#include <wx/image.h>

namespace korr {

class CalibrationUse;
using EditGroup = CalibrationUse;
namespace gui::wx {
class ZoomScrollBar;
}
class PropertyModel;
enum class RangeMode;

enum class TableBgSelection : int
{
    Default = 0,
    Yes = 1,
    No = 2,
};

void registerEnum(EnumRegistry<TableInterpolationMode>& registry);
void registerEnum(EnumRegistry<TableBgSelection>& registry);
void registerEnum(EnumRegistry<AxisLookupMode>& registry);
// ScaleMode's labels are the 3D graph's (MapGraphState.h): one table.

// The ten colours of the graph, by their preference keys.
enum TableGraphColour : int
{
    TgBackground,
    TgText,
    TgAxis,
    TgMinorAxis,
    TgLine,
    TgPreviewLine,
    TgSelectedLine,
    TgSelectedBackground,
    TgHoverLine,
    TgEcuPosition,
    TgColourCount,
};
const char* tableGraphColourKey(int colour);

class TableGraphPanel : public gui::wx::Panel
{
public:
    explicit TableGraphPanel(wxWindow* parent);
    ~TableGraphPanel() override;

    static const std::vector<TableGraphPanel*>& instances();

    void setModel(IMetaObjectModel* model);
    IMetaObjectModel* model() const { return model_.get(); }
    MetaObjectModelProxy& proxy() { return proxy_; }
    TableInfo& tableInfo() { return info_; }
    SiteSelection& selection() { return selection_; }
    txcore::ParameterHandler& parameterHandler() { return parameterHandler_; }
    gui::wx::Canvas& canvas() { return canvas_; }

    void addProperties(PropertyModel& model);

    // ---- Selection ----
    void setSelection(const ModelSelection& selection);
    String selectionText() const;
    void setSelectionText(const String& text);
    void selectAll();
    void clearSelection();
    bool moveSelection(int dx, int dy);
    bool extendSelection(int dx, int dy);
    bool jumpSelectionToEdge(int dx, int dy);
    bool extendSelectionToEdge(int dx, int dy);
    void collapseSelection();

    // ---- Follow ECU ----
    bool isFollowingEcu() const;
    void applyFollowEcu();
    void jumpToEcuSite();
    // What the animation tick does with a new live value.
    void onLiveValue();

    void collectObjects(MetaObjectList& list) const;
    vellora::MetaObject* appendObject(MetaObjectList& list) const;

    void setValueZoom(double span, double position);

    // ---- Captions ----
    void setSliceIndexText(const String& text);
    void setSliceValueText(const String& text);
    void setLiveValueText(const String& text);
    void setVariableName(const String& text);
    void setUnitText(const String& text);

    void rebuild();
    void reloadLookup();
    // Both layers again.
    void redraw();
    void redrawAll() { redraw(); }

    // ---- Settings ----
    TableInterpolationMode interpolationMode() const { return interpolation_; }
    void setInterpolationMode(TableInterpolationMode mode);
    int xScaleMode() const { return xScaleMode_; }
    void setXScaleMode(int mode);
    int decimalPlacesX() const { return decimalsX_; }
    int decimalPlacesY() const { return decimalsY_; }
    void setDecimalPlacesX(int places);
    void setDecimalPlacesY(int places);
    double softSelectionRange() const { return selection_.softRange(); }
    void setSoftSelectionRange(double range);
    FollowMode followMode() const { return followMode_; }
    void setFollowMode(FollowMode mode);
    TableBgSelection backgroundMode() const { return backgroundMode_; }
    void setBackgroundMode(TableBgSelection mode);
    bool bandShown() const { return backgroundMode_ != TableBgSelection::No; }
    AxisLookupMode axisLookupMode() const { return info_.mode(); }
    void setAxisLookupMode(AxisLookupMode mode);
    bool rescaleWhenDrawing() const { return rescaleWhenDrawing_; }
    void setRescaleWhenDrawing(bool on) { rescaleWhenDrawing_ = on; }
    RangeMode rangeMode() const;
    void setRangeMode(RangeMode mode);
    double rangeMinimum() const;
    double rangeMaximum() const;
    void setRangeMinimum(double value);
    void setRangeMaximum(double value);

    // ---- Drawing (the canvas's two routines) ----
    void drawBackground(wxBitmap& bitmap);
    void drawOverlay(wxBitmap& bitmap);
    int backgroundDraws() const { return backgroundDraws_; }
    int overlayDraws() const { return overlayDraws_; }
    const wxRect& plotRect() const { return plotRect_; }
    const std::vector<wxRect>& xLabelRects() const { return xLabelRects_; }
    int captionWidth() const { return captionWidth_; }
    // The curve's vertices in pixels as the overlay draws them.
    std::vector<GraphPoint> curvePoints();
    const ColourRgba& colour(int index) const { return colours_[std::size_t(index)]; }
    void setColour(int index, const ColourRgba& colour);
    // The last overlay drew the axis warning.
    bool warningShown() const { return warningShown_; }

    // ---- Mouse ----
    void handleMouse(wxMouseEvent& event);
    bool dragging() const { return dragging_; }
    int grabbedSite() const { return grabbedSite_; }
    int hoverSite() const;

    bool Show(bool show = true) override;

    Signal<> selectionChanged;
    Signal<> settingsChanged;
    // A setting the layout keeps changed (the host marks its tab layout).
    Signal<> layoutChanged;

private:
    void reloadColours();
    void redrawOverlay();
    void changedSelection();
    void endDrag();
    void onKey(wxKeyEvent& event);
    int siteAt(int x);
    double curveY(int site);
    void startTicks();
    void stopTicks();

    gui::wx::Canvas canvas_;
    SiteSelection selection_;
    bool dragging_ = false;
    int lastDrawnSite_ = -1;
    int lastDrawnY_ = 0;
    wxRect plotRect_;
    int infoX_ = 0;
    int infoLine1Y_ = 0;
    int infoLine2Y_ = 0;
    GuardedPtr<IMetaObjectModel> model_;
    MetaObjectModelProxy proxy_;
    TableInfo info_;
    int decimalsX_ = -1;
    int decimalsY_ = -1;
    std::array<ColourRgba, TgColourCount> colours_{};
    std::array<bool, TgColourCount> colourSet_{};
    txcore::ParameterHandler parameterHandler_;
    TableBgSelection backgroundMode_ = TableBgSelection::Default;
    FollowMode followMode_ = FollowMode::Off;
    bool rescaleWhenDrawing_ = true;
    int grabbedSite_ = -1;
    int grabOffset_ = 0;
    String sliceIndexText_;
    String sliceValueText_;
    String liveValueText_;
    String variableName_;
    String unitText_;
    int captionWidth_ = 0;
    int xScaleMode_ = 0;
    TableInterpolationMode interpolation_ = TableInterpolationMode::Linear;
    std::vector<wxRect> xLabelRects_;
    std::unique_ptr<EditGroup> stroke_;
    wxImage backgroundImage_;
    wxImage overlayImage_;
    int backgroundDraws_ = 0;
    int overlayDraws_ = 0;
    bool warningShown_ = false;
    SignalConnectionTemporary modelReset_;
    SignalConnectionTemporary modelData_;
    SignalConnectionTemporary previewConnection_;
    SignalConnectionTemporary tickConnection_;
};

// TableGraphPanelScrolled: the graph with its value zoom bar on the right;
// the bar's zoom and position become the graph's value window.
class TableGraphPanelScrolled : public gui::wx::Panel
{
public:
    explicit TableGraphPanelScrolled(wxWindow* parent);

    TableGraphPanel* graph = nullptr;
    gui::wx::ZoomScrollBar* zoomBar = nullptr;

private:
    SignalConnectionTemporary zoomConnection_;
};

// What the process-wide key filter does on Alt: the live panel that is the
// window under the pointer, shown and not grabbing, while no panel drags,
// shows the pencil (down) or the arrow (up).
void altKeyChanged(bool down, wxWindow* underPointer);

// Registers "TableGraphPanel" with the view registry.
void registerTableGraphPanel();

} // namespace korr
