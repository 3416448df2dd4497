#pragma once
// CommonGridPanel: the work-page view that shows one table or map as an
// editable grid (its MetaGrid2: cells, axis headers, selection, following,
// trails, position box, colours) under the object tool bar. The base of
// TableGridPanel and MapGridPanel (GridPanels.h), never made by itself.
//
// The panel decides the layout, the follow and trail commands of its menus,
// the axis orientation, the properties it shows (font and cell sizes,
// colours, follow mode, trails, decimals, soft range, orientation, range)
// and how it writes itself into a layout: "orient" and "model" (the grid's
// orientation and object), "show_toolbar", the view's properties and
// title. Values read from a layout are held to the editors' limits (font
// sizes 7 to 24, cell sizes 0 to 2000, soft range 0 to 16, trail time not
// negative); unknown choice names take their table's fallback.
//
// Opened by the view openers through IObjectView (the session and object
// are handed in). Main thread only.
#include "app/calmodel/ModelIdentity.h"
#include "app/docking/DockButton.h"
#include "app/grids/GridPanelTypes.h"
#include "app/object_views/MetaObjectView.h"
#include "core/foundation/signals/Signal.h"

#include <memory>
#include <optional>
#include <vector>

class wxBoxSizer;

namespace txcore {
class IWorkPage;
} // namespace txcore

namespace korr {

class MetaGrid;
class MetaGrid2;
class IToolBarView;

// The work page a window lies on (the window or a parent is the page's),
// or null.
txcore::IWorkPage* workPageOf(wxWindow* window);
class MetaModelViewToolBar;

class CommonGridPanel : public MetaObjectView
{
public:
    ~CommonGridPanel() override;

    MetaGrid2* grid() const { return grid_; }
    // The grid on the toolkit's model grid with its axis headers, shown in
    // place of the drawn grid while "Separate Axis Headers" is on (null
    // while off). It shows the same object model and orientation; the
    // panel's other settings stay the drawn grid's.
    MetaGrid* modelGrid() const { return modelGrid_; }
    void setModelGridShown(bool shown);
    MetaModelViewToolBar* toolBar() const { return toolBar_; }
    void setToolbarVisible(bool shown);
    bool toolbarVisible() const { return toolbarShown_; }
    void updateBestSize();
    void toggleRawValues();
    bool rawValues() const;
    // The proxy's view of the changes made this session (only offered
    // when the object has such changes).
    void toggleSessionChanges();
    bool sessionChangesShown() const;

    // ---- Following, trails, soft range ----
    void setFollowMode(FollowMode mode) override;
    // The shown model grid and its headers take their live data anew.
    void rebindLiveData() override;
    FollowMode followMode() const override;
    void selectSiteAtCursor() override;
    bool supportsTrails() const override { return true; }
    void setTrailMode(TrailMode mode) override;
    TrailMode trailMode() const override;
    bool trailsEnabled() const override;
    void toggleTrails() override;
    void configureTrails() override;
    void resetTrails() override;
    void setSoftSelectionRange(double range) override;
    double softSelectionRange() const override;
    void setColourMode(int mode);
    int colourMode() const;

    // 0 both directions, 1 rows, 2 columns as the user sees them.
    void interpolate(int mode) override;
    String selectedAxisText(int axis) const override;
    void setSelectedAxisText(const String& text, int axis) override;

    // "auto_font_size" and "stretch_axes", resolved against the
    // preferences "Auto Font Size on Grids" and "Stretch Grid Axes".
    void setAutoFontSizeMode(YesNoDefault mode);
    YesNoDefault autoFontSizeMode() const { return autoFontMode_; }
    void setStretchAxesMode(YesNoDefault mode);
    YesNoDefault stretchAxesMode() const { return stretchMode_; }
    // Sets or clears one orientation bit; emits orientationChanged only
    // when the flags change.
    void setOrientationBit(int bit, bool on);
    int initialOrientation() const { return initialOrientation_; }

    bool isTableView() const override = 0;
    // The object pick dialog of the panel's kind; a picked object is shown.
    void chooseObject() override = 0;
    // The gradients the panel's kind uses (user gradients by these names).
    virtual const char* fillGradientName() const = 0;
    virtual const char* axisGradientName() const = 0;

    // ---- MetaModelView ----
    SiteSelection& siteSelection() override;
    void setSiteSelection(const ModelSelection& selection) override;
    bool moveSelectionBy(int dx, int dy) override;
    bool expandSelectionBy(int dx, int dy) override;
    void collapseSelection() override;
    bool selectToEdge(int dx, int dy) override;
    bool expandSelectionToEdge(int dx, int dy) override;
    void setModel(IMetaObjectModel* model) override;
    IMetaObjectModel* displayModel() override;
    int orientation() const override;
    // The grid shows the overlay; a map graph of the same model on the
    // same page follows.
    void attachOverlay(IMetaObjectModel* proxyOrNull) override;

    // ---- AppView ----
    void defineProperties(PropertyModel& model) override;
    void serialize(Archive& archive) override;
    void setPageBackground(const wxColour& colour) override;
    void selectAll() override;
    void selectNone() override;
    bool selectRow() override;
    bool selectColumn() override;
    void copy() override;
    void paste() override;
    void onSettingsChanged(wxEvent& event) override;
    void addContextMenuItems(gui::wx::MenuPopup& menu, txcore::MenuStyle style,
                             wxContextMenuEvent* event) override;
    bool canSwitchGraphGrid() override { return true; }
    // The view's configure command picks its object.
    void configure() override { chooseObject(); }
    bool Show(bool show = true) override;
    // The object button of every object view, then the toggle that shows
    // and hides the tool bar.
    void setDockedWindow(txcore::DockedWindow* window, txcore::DockedWindowInfo* tab) override;
    bool onInterpolate(bool checked, ActionEventArgs& args) override;
    bool onInterpolateRows(bool checked, ActionEventArgs& args) override;
    bool onInterpolateCols(bool checked, ActionEventArgs& args) override;
    bool onCopyFill(bool checked, ActionEventArgs& args) override;
    // Through the installed percent change tool; unhandled without one.
    bool onPercentChange(bool checked, ActionEventArgs& args) override;
    bool onFunction(bool checked, ActionEventArgs& args) override;
    // The smoothing and sparse fill tools, when installed.
    bool onSmooth(bool checked, ActionEventArgs& args) override;
    bool onFill(bool checked, ActionEventArgs& args) override;
    bool onToggleSiteLock(bool checked, ActionEventArgs& args) override;
    bool onUnlockAllSites(bool checked, ActionEventArgs& args) override;
    bool onShowRawValues(bool checked, ActionEventArgs& args) override;
    bool onToggleFollowHard(bool checked, ActionEventArgs& args) override;
    bool onToggleFollowSoft(bool checked, ActionEventArgs& args) override;
    bool onResetTrails(bool checked, ActionEventArgs& args) override;
    bool onConfigureTrails(bool checked, ActionEventArgs& args) override;
    bool onSelectSiteAtCursor(bool checked, ActionEventArgs& args) override;
    bool onSetState(vellora::CalState state, bool checked, ActionEventArgs& args) override;
    bool onSelectState(vellora::CalState state, bool checked, ActionEventArgs& args) override;
    bool onColourMode(txcore::ColourMode mode, bool checked, ActionEventArgs& args) override;

    Signal<> orientationChanged;

protected:
    explicit CommonGridPanel(wxWindow* parent);
    // The derived class's kind, before the grid takes its defaults.
    void setInitialOrientation(int flags);
    // The derived class's items, then the panel's own, after the object
    // view's.
    virtual void addPanelMenuItems(gui::wx::MenuPopup& menu) {}
    void addGridMenuItems(gui::wx::MenuPopup& menu);
    // The "&Colour" submenu.
    void addDisplayMenuItems(gui::wx::MenuPopup& menu) override;
    void addTrailModeMenu(gui::wx::MenuPopup& menu);
    void markModified();
    void refreshPropertiesShown();

private:
    void resolvePendingModel();
    void applyAutoFontSize();
    void applyStretchAxes();

    std::unique_ptr<IToolBarView> toolHost_;
    MetaModelViewToolBar* toolBar_ = nullptr;
    MetaGrid2* grid_ = nullptr;
    MetaGrid* modelGrid_ = nullptr;
    wxBoxSizer* sizer_ = nullptr;
    YesNoDefault autoFontMode_ = YesNoDefault::defaultChoice;
    YesNoDefault stretchMode_ = YesNoDefault::defaultChoice;
    bool toolbarShown_ = true;
    // The caption's tool bar toggle while the panel is docked.
    RCPtr<txcore::DockButton> toolbarButton_;
    int initialOrientation_ = 0;
    bool applyingSelection_ = false;
    SignalConnectionTemporary sizeConnection_;
    SignalConnectionTemporary selectionConnection_;
    std::optional<ModelIdentity> pendingIdentity_;
    // An overlay read from a layout before its page reached the session.
    std::optional<ModelIdentity> pendingOverlay_;
    std::optional<ModelSelection> pendingSelection_;
    int minCellWidth_ = 0;
    int minCellHeight_ = 0;
    int maxCellWidth_ = 0;
    int maxCellHeight_ = 0;
};

} // namespace korr
