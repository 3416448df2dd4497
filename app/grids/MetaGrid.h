#pragma once
// MetaGrid: the calibration grid on the toolkit's model grid. The toolkit
// grid scrolls, lays out the rows and columns (two fixed-size axes), draws
// the cells through a MetaGridCellRenderer and hosts the in-place editors;
// the breakpoints of the object's axes are shown in two AxisHeader windows
// (the X header above the cells, the Y header left of them) while the style
// flag GridStyleDisplayAxes is set. The grid shows its object model through
// a proxy of its own (orientation: bit 0 swaps X and Y, bit 1 inverts X,
// bit 2 inverts Y).
//
// Every column takes the width of the widest of "888", the formatted
// maximum and the formatted minimum of the values (plus one pixel), every
// row their height; a width or height override (not -1) replaces the
// measurement and a maximum (not -1) caps it. A header's thickness is kept
// when the headers are switched off and applied when they come back; it is
// archived as "size".
//
// Colour modes (0 takes the preference "Grid Colour Mode"): 0, 4 and 5 fill
// with the value's gradient colour, 2 with the cell state's colour, 1 and 3
// with the grid's solid background.
//
// Axis mode: the one-line breakpoint grid inside an AxisHeader, without
// scroll bars or headers of its own, bound to the axis object's model.
//
// Registered with the toolkit's window factory as "MetaGrid" by
// registerMetaGrid() (the editors' registration calls it). Main thread only.
#include "app/calmodel/AxisLookup.h"
#include "app/grids/CellPainting.h"
#include "app/grids/MetaGrid2.h"
#include "app/grids/MetaGridCellRenderer.h"
#include "app/object_views/FollowEcuHandler.h"
#include "app/object_views/GridKeyDispatcher.h"
#include "app/object_views/IKbdDelegate.h"
#include "app/object_views/TrailHandler.h"
#include "app/value_editors/IEditorChangeNotify.h"
#include "core/foundation/base/GuardedObject.h"
#include "gui/graphics/SmartGradient.h"
#include "gui/grids/AbstractModelGrid.h"

#include <array>
#include <memory>
#include <optional>

namespace korr::gui::wx {
class SettingsChangedEvent;
}

namespace korr {

class Archive;
class AxisHeader;
class AxisHeaderWindow;
class IMetaObjectModel;
class MetaObjectModelProxy;

class MetaGrid : public gui::wx::AbstractModelGrid,
                 public gui::wx::ModelEditorFactory,
                 public IFollowEcuDelegate,
                 public IEditorChangeNotify,
                 public gui::wx::IGradientObserver,
                 public IMetaGridCellSource
{
public:
    static constexpr int kDefaultRowHeight = 16;
    static constexpr int kDefaultColumnWidth = 30;

    // `axisMode`: the breakpoint grid of an axis header.
    explicit MetaGrid(wxWindow* parent, bool axisMode = false);
    ~MetaGrid() override;

    bool axisMode() const { return axisMode_; }
    // The grid an axis-mode grid serves (or null).
    void setServedGrid(MetaGrid* grid) { served_ = grid; }
    MetaGrid* servedGrid() const { return served_.get(); }

    // ---- Attributes ----
    void setObjectModel(IMetaObjectModel* model);
    IMetaObjectModel* objectModel() const;
    MetaObjectModelProxy* proxy() const { return proxy_.get(); }
    void setOrientation(int flags);
    int orientation() const { return orientation_; }
    // GridStyle flags.
    void setGridStyle(int flags);
    int gridStyle() const { return gridStyle_; }
    void setFontSize(double size);
    double fontSize() const { return fontSize_; }
    void setMinFontSize(double size);
    double minFontSize() const { return minFontSize_; }
    void setAutoFontSize(bool on);
    bool autoFontSize() const { return autoFontSize_; }
    // 0 takes the preference "Grid Colour Mode".
    void setColourMode(int mode);
    int colourMode() const { return colourMode_; }
    int effectiveColourMode() const;
    void setDecimalPlaces(int places);
    int decimalPlaces() const;
    // -1: none.
    void setCellWidthOverride(int width);
    void setCellHeightOverride(int height);
    void setMaxCellWidth(int width);
    void setMaxCellHeight(int height);
    void setValueGradient(gui::wx::IGradientSource* source);
    void setTextContrastMode(TextContrastMode mode);
    TextContrastMode textContrastMode() const { return contrastMode_; }
    bool textContrastOn() const { return textContrastApplies(contrastMode_); }
    // The theme colours (the same entries as MetaGrid2's), each followed: a
    // change repaints the grid and recolours the headers.
    wxColour themeColour(MetaGrid2::ThemeColour which, const wxColour& fallback) const;
    void onColourChanged(gui::wx::IColourSource* source) override;

    // ---- Headers ----
    AxisHeader* xHeader() const { return xHeader_.get(); }
    AxisHeader* yHeader() const { return yHeader_.get(); }
    // The kept thickness of a header (X: its grid's row height, Y: its
    // grid's column width), -1 while none is kept.
    int headerThickness(int axis) const { return thickness_[std::size_t(axis & 1)]; }
    // The owner's lookup of an axis as shown (0 X, 1 Y).
    AxisLookup& lookup(int axis) { return axis == 0 ? xLookup_ : yLookup_; }

    // ---- Layout ----
    // The measured cell size (before the axes' +1).
    wxSize cellSize() const { return cellSize_; }
    // Measures and lays out now (the posted pass runs this).
    void layoutNow();
    wxSize DoGetBestSize() const override;

    // The live operating point's box over the cells (content coordinates):
    // the nearest site's cell moved by the signed distances; none while an
    // axis has no position.
    std::optional<wxRect> positionBoxRect() const;
    TrailHandler& trails() { return trails_; }
    FollowEcuHandler& follower() { return follower_; }
    // Hard following selects the site of the operating point, soft following
    // spreads weights around it (the grid's own selection is then cleared).
    void setFollowMode(FollowMode mode);
    FollowMode followMode() const { return followMode_; }
    // The ECU connection or the calibration changed: the follower takes the
    // model's ECU and channels anew (listening while the grid is enabled)
    // and both headers rebind theirs.
    void rebindLiveData();
    // The weights of soft following (the shown grid's sites).
    const SiteSelection& softSelection() const { return soft_; }

    // ---- Commands on the grid's own selection ----
    void selectAllCells();
    // The whole rows (columns) of the current cell.
    void selectRows();
    void selectColumns();
    // 0 both directions, 1 along rows, 2 along columns; one undo step.
    void interpolateSelection(int kind);
    void copySelection();
    void pasteSelection();
    // The selection as the object's sites.
    SiteSelection siteSelection() const;

    // ---- Keys ----
    IKbdDelegate& keys() { return keys_; }
    GridKeyDispatcher& keyDispatcher() { return dispatcher_; }

    // ---- Enabling ----
    bool Enable(bool enable = true) override;

    // ---- IMetaGridCellSource ----
    cell_painting::ModelGridCell cellInput(int row, int column, bool selected) const override;
    wxColour lockFrameColour() const override;
    void finishLook(int row, int column, bool selected, cell_painting::ModelGridCellLook& look,
                    bool& bold) const override;
    bool cellsHidden() const override { return false; }

    // ---- ModelEditorFactory ----
    bool useRootModel() override { return false; }
    wxWindow* createEditor(wxWindow* parent, Model& model, const ModelIndex& index,
                           const gui::wx::ModelEditorStyle& style, ModelEditorHost* host) override;

    // ---- IEditorChangeNotify ----
    void editorFinished(bool cancelled) override;

    // ---- IFollowEcuDelegate ----
    void onFollowSample(const FollowSample& sample) override;

    // ---- IGradientObserver ----
    void onGradientChanged(gui::wx::IGradientSource* source) override;
    void onGradientSourceReplaced(gui::wx::IGradientSource* old,
                                  gui::wx::IGradientSource* replacement) override;

    // "style", "orient", "model", then "yaxis" and "xaxis" ("size", "grid")
    // for each header there is.
    void serialize(Archive& archive);

    // Header windows call these.
    void headerNeedsLayout();

protected:
    void drawOverlay(wxDC& dc, const wxRect& rect) override;
    // Page up and down move by one visible page.
    void onScroll(wxScrollWinEvent& event) override;

private:
    // The keyboard scheme's operations on this grid.
    class Keys : public IKbdDelegate
    {
    public:
        explicit Keys(MetaGrid& grid) : grid_(grid) {}
        bool extendSelection(int dx, int dy) override;
        bool moveSelection(int dx, int dy) override;
        bool moveCursor(int dx, int dy) override;
        bool copyFill(int dx, int dy) override;
        bool stepValue(int direction, int kind, bool scaled) override;
        bool clearSelection() override;
        // "Set site value(s)" for the selected cells, with the typed text.
        bool startEdit(const String& text, wxWindow** popup) override;
        bool cancelEdit() override;
        void navigate(wxNavigationKeyEvent& event) override;
        wxWindow* currentCellPosition(wxRect& cell) override;

    private:
        MetaGrid& grid_;
    };

    void updateHeaders();
    void createHeader(int axis);
    void destroyHeader(int axis);
    void applyHeaderFlags(int axis);
    void requestLayout();
    // The cell crossed into a header: Up from the top row, Left from the
    // first column.
    bool crossIntoHeader(int dx, int dy);
    void onCharHook(wxKeyEvent& event);
    void onSettingsChanged(gui::wx::SettingsChangedEvent& event);
    void applyHeaderColours(AxisHeader& header);
    // One follow step by the mode; true when the selection changed.
    bool applyFollowStep(FollowMode mode);

    bool axisMode_ = false;
    GuardedPtr<MetaGrid> served_;
    GuardedPtr<IMetaObjectModel> model_;
    std::unique_ptr<MetaObjectModelProxy> proxy_;
    SignalConnectionTemporary modelConnection_;
    int orientation_ = 0;
    int gridStyle_ = cell_painting::GridStyleDisplayAxes;
    AxisLookup xLookup_{nullptr, 0};
    AxisLookup yLookup_{nullptr, 1};
    TrailHandler trails_;
    FollowEcuHandler follower_;
    gui::wx::SmartGradient valueGradient_;
    std::array<gui::wx::SmartColour, MetaGrid2::ThemeColourCount> colours_;
    TextContrastMode contrastMode_ = TextContrastMode::Default;
    FollowMode followMode_ = FollowMode::Off;
    SiteSelection soft_;
    double liveX_ = -1.0;
    double liveY_ = -1.0;
    Keys keys_{*this};
    GridKeyDispatcher dispatcher_;
    double fontSize_ = 9.0;
    double minFontSize_ = 7.0;
    double maxFontSize_ = 0.0;
    bool autoFontSize_ = false;
    int colourMode_ = 0;
    double softIntensity_ = 0.75;
    int widthOverride_ = -1;
    int heightOverride_ = -1;
    int maxWidth_ = -1;
    int maxHeight_ = -1;
    wxSize cellSize_{kDefaultColumnWidth, kDefaultRowHeight};
    bool layoutPending_ = false;
    bool axisSized_ = false;
    std::optional<wxRect> lastBox_;
    RCPtr<AxisHeader> xHeader_;
    RCPtr<AxisHeader> yHeader_;
    std::array<int, 2> thickness_{-1, -1};
    ModelIndex editIndex_;
};

// A header size read from a layout: 1 to 9999 pixels, anything else none
// (-1).
int headerSizeFromLayout(long long size);

// Registers the "MetaGrid" window class with the toolkit's window factory
// (once; later calls do nothing).
void registerMetaGrid();

} // namespace korr
