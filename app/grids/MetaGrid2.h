#pragma once
// MetaGrid2: the window that shows one calibration object (a parameter,
// table or map) as a custom-drawn grid: the value cells, the X-axis
// breakpoints as one row above them and the Y-axis breakpoints as one column
// left of them, axis title strips, a corner cell with a "3D" button, the
// live operating point of the ECU as a box over the cells, trails of where
// it has been, scroll shadows and thin scroll indicators. It draws
// everything itself on a plain panel.
//
// The grid shows its object model through a proxy of its own (orientation:
// bit 0 swaps X and Y, bit 1 inverts X, bit 2 inverts Y). The three drawn
// areas each keep a SiteSelection; the values selection holds the proxy's
// sites. Keys go through its GridKeyDispatcher to its own IKbdDelegate
// operations (moves, crossings into the axes and the corner, steps, edits
// through the set-value pop-up); the mouse selects (click, Ctrl toggles,
// Shift extends, drag with auto-scroll every 250 ms), the wheel and the
// indicators scroll. Every edit is one undo step. The live values of the
// axis channels arrive through its FollowEcuHandler; they feed the trails,
// move the position box and, by the follow mode, the selection. Setters and
// live data only mark the grid: it repaints on the next tick of the shared
// animation timer (counted in paintCount()). The eight theme colours and
// the two gradients (values, axis cells) are followed: a change repaints.
//
// Axis cells show the breakpoint texts of the value model's axes. A
// breakpoint is edited in place (double click) through the model of its
// axis object, which the model's session keeps; an axis without a writable
// model is not edited. In-place editors report their end through the
// grid's IEditorChangeNotify. The values selection is told to the
// selection listener (set by the grid panel) and the selectionChanged
// signal, once per change, never re-entered.
//
// Registered with the toolkit's window factory as "MetaGrid2" by
// registerMetaGrid2() (start-up calls it). Main thread only.
#include "app/calmodel/AxisLookup.h"
#include "app/calmodel/SiteSelection.h"
#include "app/grids/MetaGridLayout.h"
#include "app/object_views/FollowEcuHandler.h"
#include "app/object_views/GridKeyDispatcher.h"
#include "app/object_views/IKbdDelegate.h"
#include "app/object_views/TrailHandler.h"
#include "app/value_editors/IEditorChangeNotify.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"
#include "gui/graphics/Icon.h"
#include "gui/graphics/SmartGradient.h"
#include "gui/widgets/Panel.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <wx/weakref.h>

namespace korr::gui::wx {
class SettingsChangedEvent;
}

namespace korr {

class Archive;
class IMetaObjectModel;
class MetaObjectModelProxy;

// The text alignment of the cells: 0 left, 1 centre, 2 right.
enum class UserTextAlign : int
{
    Left = 0,
    Center = 1,
    Right = 2,
};
// 0 follows the preference for automatic text contrast, 1 on, 2 off.
enum class TextContrastMode : int
{
    Default = 0,
    Auto = 1,
    Disabled = 2,
};
// Whether a grid with this mode draws its text in the contrasting colour of
// the cell (Default: the preference for automatic text contrast).
bool textContrastApplies(TextContrastMode mode);
// 0 and 1 show the position box, 2 hides it.
enum class PositionBoxMode : int
{
    Default = 0,
    Show = 1,
    Hide = 2,
};

class MetaGrid2;

// The object told after every change of a grid's values selection.
class IGridSelectionListener
{
public:
    virtual ~IGridSelectionListener() = default;
    virtual void gridSelectionChanged(MetaGrid2& grid) = 0;
};

class MetaGrid2 : public gui::wx::Panel,
                  public IFollowEcuDelegate,
                  public IKbdDelegate,
                  public IEditorChangeNotify,
                  public gui::wx::IGradientObserver
{
public:
    // The three drawn areas.
    enum Area : int
    {
        XAxis = 0,
        YAxis = 1,
        Values = 2,
    };

    explicit MetaGrid2(wxWindow* parent);
    ~MetaGrid2() override;

    // ---- Attributes ----
    void setObjectModel(IMetaObjectModel* model);
    IMetaObjectModel* objectModel() const;
    MetaObjectModelProxy* proxy() const { return proxy_.get(); }
    void setOrientation(int flags);
    int orientation() const { return orientation_; }
    void setFontSize(double size);
    double fontSize() const { return fontSize_; }
    void setMinFontSize(double size);
    double minFontSize() const { return minFontSize_; }
    void setMaxFontSize(double size);
    void setAutoFontSize(bool on);
    bool autoFontSize() const { return autoFontSize_; }
    void setStretchAxes(bool on);
    void setMinCellWidth(int width);
    void setMinCellHeight(int height);
    void setMaxCellWidth(int width);
    void setMaxCellHeight(int height);
    void setTextAlign(UserTextAlign align);
    UserTextAlign textAlign() const { return textAlign_; }
    void setTextContrastMode(TextContrastMode mode);
    TextContrastMode textContrastMode() const { return contrastMode_; }
    void setPositionBoxMode(PositionBoxMode mode);
    PositionBoxMode positionBoxMode() const { return positionBoxMode_; }
    // 0 takes the preference "Grid Colour Mode".
    void setColourMode(int mode);
    int colourMode() const { return colourMode_; }
    int effectiveColourMode() const;
    bool textContrastOn() const;
    bool positionBoxShown() const;
    void setDecimalPlaces(int places);
    int decimalPlaces() const;
    void setSoftSelectionRange(double sigma);
    double softSelectionRange() const;
    // The fuel-map units of the values model (ScalingMode's codes).
    void setScalingMode(int mode);
    // Told after every change of the values selection (or none); the
    // listener outlives the grid or is reset first.
    void setSelectionListener(IGridSelectionListener* listener) { listener_ = listener; }
    IGridSelectionListener* selectionListener() const { return listener_; }

    // ---- Following and trails ----
    void setFollowMode(FollowMode mode);
    FollowMode followMode() const { return followMode_; }
    TrailHandler& trails() { return trails_; }
    FollowEcuHandler& follower() { return follower_; }
    void resetTrails();
    bool trailsShown() const { return trails_.trailsEnabled(); }
    // One follow step with the hard rule, whatever the follow mode.
    bool selectSiteAtCursor();

    // ---- Selections and commands ----
    SiteSelection& selection(Area area = Values) { return grids_[area].selection; }
    const MetaModelGridGeometry& geometry(Area area) const { return grids_[area].geometry; }
    const MetaGridLayout& layout() const { return layout_; }
    bool cornerFocused() const { return cornerFocus_; }
    GridKeyDispatcher& keyDispatcher() { return dispatcher_; }
    void copySelection();
    void pasteSelection();
    void selectAll();
    void selectCurrentCell();
    // The whole row (column) of the values' current cell, else of the
    // selected Y (X) breakpoint; the current cell is kept.
    void selectRows();
    void selectColumns();
    // 0 both directions, 1 along rows, 2 along columns; without a values
    // selection nothing happens (the axes are not edited here).
    void interpolateSelection(int kind);
    // An axis area's selection as text (empty without that axis), and back.
    String axisSelectionText(int axis) const;
    void setAxisSelectionText(const String& text, int axis);
    // Cell text and state as drawn: the proxy's, or "*" for every values
    // cell while the object lies in secured memory of a unit that is only
    // open (as of the last paint; cell_painting::hidesSecuredCells).
    String cellText(Area area, int row, int column, std::uint8_t* state) const;
    // The hide rule for the object now.
    bool valuesHidden() const;

    // ---- Layout and painting ----
    // Lays out now (the posted pass runs this too).
    void layoutNow();
    void markForRepaint();
    // The values model reads its values again, the font is fitted anew and
    // the grid repaints on the next tick.
    virtual void refreshView();
    bool repaintNeeded() const { return repaintNeeded_ || pointMoved_; }
    // The animation timer's tick: a marked, visible grid refreshes once.
    void onTick();
    int paintCount() const { return paintCount_; }
    // Draws the whole grid into the device context (the paint handler's work).
    void draw(wxDC& dc);
    // The "3D" button's icon at the grid's display scale; invalid when the
    // program has no "map-graph.png".
    const wxBitmap& icon3D();
    wxSize DoGetBestSize() const override;
    // Enabled: the follower listens again; disabled: it stops. Either way an
    // open trail dialog follows and a new trail waits for both axes.
    bool Enable(bool enable = true) override;

    // ---- IKbdDelegate ----
    bool extendSelection(int dx, int dy) override;
    bool moveSelection(int dx, int dy) override;
    bool moveCursor(int dx, int dy) override;
    bool copyFill(int dx, int dy) override;
    bool extendSelectionToEdge(int dx, int dy) override;
    bool moveCursorToEdge(int dx, int dy) override;
    bool stepValue(int direction, int kind, bool scaled) override;
    bool clearSelection() override;
    bool startEdit(const String& text, wxWindow** popup) override;
    bool cancelEdit() override;
    void navigate(wxNavigationKeyEvent& event) override;
    wxWindow* currentCellPosition(wxRect& cell) override;

    // ---- IFollowEcuDelegate ----
    void onFollowSample(const FollowSample& sample) override;

    // ---- Colours ----
    // The theme colours the grid draws with, each followed (a change
    // repaints the grid).
    enum ThemeColour : int
    {
        LockColour = 0,
        CursorColour,
        CursorOutlineColour,
        AxisBackground,
        AxisText,
        AxisGaugeBackground,
        LineColour,
        SolidBackground,
        ThemeColourCount
    };
    // The settings key of a theme colour ("Preferences/Grid...").
    static const wchar_t* themeColourKey(ThemeColour which);
    // The followed colour, or the fallback while its entry is not set.
    wxColour themeColour(ThemeColour which, const wxColour& fallback) const;
    // The gradients of the values and of the axis cells: the grid's own
    // follow the given source (null: unset; a change repaints the grid; a
    // source that goes hands over to its own). Unset, the values take the
    // preference of the grid's kind ("Preferences/MapGrid" or
    // "Preferences/TableGrid") and the axes theirs ("...GridAxis"); axes
    // without one show the axis background.
    void setValueGradient(gui::wx::IGradientSource* source);
    void setAxisGradient(gui::wx::IGradientSource* source);
    const gui::wx::SmartGradient& valueGradient() const { return valueGradient_; }
    const gui::wx::SmartGradient& axisGradient() const { return axisGradient_; }
    // The same, for properties that edit them (the grid repaints on a
    // change).
    gui::wx::SmartGradient& valueGradient() { return valueGradient_; }
    gui::wx::SmartGradient& axisGradient() { return axisGradient_; }
    void onColourChanged(gui::wx::IColourSource* source) override;
    void onGradientChanged(gui::wx::IGradientSource* source) override;
    void onGradientSourceReplaced(gui::wx::IGradientSource* old,
                                  gui::wx::IGradientSource* replacement) override;

    // ---- IEditorChangeNotify ----
    // Cancelled: the editor closes without writing; else its text is
    // written (one undo step) and it closes. The grid takes the focus.
    void editorFinished(bool cancelled) override;

    // The in-place editor of a values cell: the drop-down of an enumerated
    // object, else a text edit of the cell's text; Enter (or a choice)
    // writes, as one undo step. Read-only objects get none.
    bool createEditor(int row, int column);
    // The same for any area: an axis cell edits its breakpoint through the
    // axis object's model.
    bool createEditor(Area area, int row, int column);
    // The model of the axis object behind breakpoint `index` of the X (0)
    // or Y (1) axis as shown, and the breakpoint's index in it; null when
    // the session keeps none.
    IMetaObjectModel* axisCellModel(int axis, int index, ModelIndex& modelIndex) const;
    // Closes an open editor, writing its text first when `commit`.
    void closeEditor(bool commit);
    wxWindow* editor() const { return editor_.get(); }

    // "orient" and "model" (the model's identity; loading finds the model by
    // it through the model's session).
    void serialize(Archive& archive);

    // The mouse, for the tests as for the window: a press, a drag to a
    // point, a release (client coordinates; modifiers as the key scheme's).
    void pressAt(const wxPoint& point, int modifiers);
    void dragTo(const wxPoint& point);
    void releaseAt(const wxPoint& point);

    Signal<> viewRequested3D;
    Signal<> virtualSizeChanged;
    // After every change of the values selection.
    Signal<> selectionChanged;

private:
    struct DrawnArea
    {
        MetaModelGridGeometry geometry;
        SiteSelection selection;
        int kind = 255;
    };
    enum class Hit
    {
        None,
        Cell,
        Button3D,
        HorizontalBar,
        VerticalBar,
    };

    void onModelChanged();
    void onPaint(wxPaintEvent& event) override;
    void onSize(wxSizeEvent& event);
    void onKeyDown(wxKeyEvent& event);
    void onCharHook(wxKeyEvent& event);
    void onMouse(wxMouseEvent& event);
    void onSettingsChanged(gui::wx::SettingsChangedEvent& event);
    void requestLayout();
    void fitFont();
    void measureLongestText();
    GridSize measure(const String& text, double pointSize) const;
    Area focusedArea() const;
    bool hasAxis(Area area) const;
    void notifySelection();
    void syncScroll(Area from);
    // After a selection moved or grew in `area`: its current site scrolled
    // into view (the other areas following), listeners told, a repaint.
    void showMovedSelection(Area area);
    void selectHit(Area area, int row, int column);
    bool crossFrom(Area area, int dx, int dy);
    void selectSingle(Area area, int row, int column);
    Hit hitTest(const wxPoint& point, Area& area, int& row, int& column) const;
    void autoScrollStep();
    // One follow step by the mode; true when the selection changed.
    bool applyFollowStep(FollowMode mode);
    // The object's axis and breakpoint shown at breakpoint `index` of the X
    // (0) or Y (1) axis; false when there is none.
    bool axisSource(int axis, int index, int& sourceAxis, int& sourceIndex) const;
    // The gradient of the values or the axes now (see setValueGradient);
    // false for axes without one.
    bool currentGradient(bool axes, gui::wx::Gradient& gradient) const;
    // The set-value pop-up on the selected breakpoints of an axis area.
    bool startAxisEdit(Area area, const String& text, wxWindow** popup);
    wxPoint lastPointer_;
    void drawArea(wxDC& dc, Area area);
    void drawCorner(wxDC& dc);
    void drawTitles(wxDC& dc);
    void drawPositionBox(wxDC& dc);
    void drawShadowsAndBars(wxDC& dc);

    int orientation_ = 0;
    UserTextAlign textAlign_ = UserTextAlign::Right;
    std::array<DrawnArea, 3> grids_;
    MetaGridLayout layout_;
    int titleThickness_ = 0;
    GuardedPtr<IMetaObjectModel> model_;
    std::unique_ptr<MetaObjectModelProxy> proxy_;
    SignalConnectionTemporary modelConnection_;
    AxisLookup xLookup_{nullptr, 0};
    AxisLookup yLookup_{nullptr, 1};
    TrailHandler trails_;
    FollowEcuHandler follower_;
    FollowMode followMode_ = FollowMode::Off;
    bool repaintNeeded_ = true;
    bool pointMoved_ = false;
    bool fitPending_ = true;
    bool layoutPending_ = false;
    bool captured_ = false;
    bool dragSelecting_ = false;
    bool ctrl_ = false;
    bool shift_ = false;
    bool draggingHorizontal_ = false;
    bool draggingVertical_ = false;
    SignalConnectionTemporary tickConnection_;
    TextContrastMode contrastMode_ = TextContrastMode::Default;
    PositionBoxMode positionBoxMode_ = PositionBoxMode::Default;
    int colourMode_ = 0;
    GridKeyDispatcher dispatcher_;
    double fontSize_ = 9.0;
    double minFontSize_ = 7.0;
    double maxFontSize_ = 0.0;
    double appliedFontSize_ = 9.0;
    bool autoFontSize_ = true;
    bool stretchAxes_ = true;
    String longestText_;
    double softIntensity_ = 0.75;
    int maxCellWidth_ = 0;
    int maxCellHeight_ = 0;
    int minCellWidth_ = 0;
    int minCellHeight_ = 0;
    wxPoint pressPoint_;
    double pressScrollX_ = 0.0;
    double pressScrollY_ = 0.0;
    Area anchorArea_ = Values;
    int anchorRow_ = -1;
    int anchorColumn_ = -1;
    bool button3DHot_ = false;
    bool button3DPressed_ = false;
    bool cornerFocus_ = false;
    bool notifying_ = false;
    std::chrono::steady_clock::time_point lastAutoScroll_{};
    double lastLive_[2] = {0.0, 0.0};
    int paintCount_ = 0;
    GridSize virtualSize_;
    wxWeakRef<wxWindow> editor_;
    // The live position of soft following in the object's sites.
    double sourceLiveX_ = -1.0;
    double sourceLiveY_ = -1.0;
    int editRow_ = -1;
    int editColumn_ = -1;
    Area editArea_ = Values;
    GuardedPtr<IMetaObjectModel> editModel_;
    ModelIndex editIndex_;
    IGridSelectionListener* listener_ = nullptr;
    bool hideValues_ = false;
    // The "3D" button's icon, loaded once, and its bitmap at the last
    // display scale.
    std::array<gui::wx::SmartColour, ThemeColourCount> colours_;
    gui::wx::SmartGradient valueGradient_;
    gui::wx::SmartGradient axisGradient_;
    gui::wx::Icon icon3D_;
    bool icon3DLoaded_ = false;
    wxBitmap icon3DBitmap_;
    int icon3DPercent_ = 0;
};

// How one follow step of a calibration grid came out.
enum class FollowStepResult
{
    // Nothing changed (no model, or the follower had nothing to do).
    None,
    // `shown` now holds the followed sites (its cursor on the first).
    Hard,
    // `shown` is empty but for the live position (in the shown grid's terms)
    // and the soft weights around it.
    Soft,
};
// One follow step of a grid showing `model` through `proxy` with the
// orientation flags: `shown` is the grid's values selection in the proxy's
// sites; `liveX` and `liveY` keep the live position of soft following in
// the object's sites between steps (-1: none).
FollowStepResult followSelectionStep(IMetaObjectModel& model, MetaObjectModelProxy& proxy,
                                     FollowEcuHandler& follower, int orientation, FollowMode mode,
                                     SiteSelection& shown, double& liveX, double& liveY);

// Registers the "MetaGrid2" window class with the toolkit's window factory
// (once; later calls do nothing). Start-up calls it.
void registerMetaGrid2();

} // namespace korr
