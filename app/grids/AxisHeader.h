#pragma once
// The axis headers of the calibration grid on the toolkit's model grid
// (MetaGrid): AxisHeader, the grid header the grid framework talks to, and
// its window AxisHeaderWindow, which shows
//   - a title label with the axis name and unit (turned by 90 degrees in the
//     Y header),
//   - the breakpoints in a one-line MetaGrid in axis mode bound to the axis
//     object's model (inside a clip panel, which cuts off what is larger),
//   - the axis gauge of the live operating point, when the axis has an input
//     channel,
//   - for a table only, a label with the unit of the table's values.
// The owning grid sets the header's cell sizes and scroll position; cells
// resized or scrolled inside the header go back to the owning grid, never
// echoed. Without input channel and with an empty unit there are no labels.
//
// AxisHeader holds its window through a guarded reference: once the window
// died it answers side 4, size (0, 0), count 0 and ignores the rest.
//
// The header window is also an object view of the axis object: its
// selection is the breakpoint grid's, it follows nothing (follow mode 0,
// trails "Disabled") and it contributes "Decimal Places", "Font Size",
// "Minimum Font Size" and "Auto Font Size" to the properties. Main thread
// only.
#include "app/grids/AxisGauge.h"
#include "app/object_views/MetaModelView.h"
#include "app/settings/UserSettings.h"
#include "core/foundation/base/GuardedObject.h"
#include "gui/grids/GridHeader.h"

namespace vellora {
class Axis;
}

namespace korr {

class Archive;
class AxisLookup;
class ISession;
class MetaGrid;

namespace gui::wx {
class Panel;
class RotatedLabel;
} // namespace gui::wx

class AxisHeaderWindow : public MetaModelView, public IAxisGaugeHost
{
public:
    // orientation: 4 (wxHORIZONTAL) X header, 8 (wxVERTICAL) Y header.
    AxisHeaderWindow(MetaGrid* ownerGrid, vellora::Axis* axis, AxisLookup* lookup,
                     ISession* session, int orientation);
    ~AxisHeaderWindow() override;

    // Rebinds the header to a (new) axis.
    void setAxis(vellora::Axis* axis, AxisLookup* lookup, ISession* session, int orientation);

    MetaGrid* ownerGrid() const { return owner_; }
    MetaGrid* axisGrid() const { return axisGrid_; }
    AxisGauge* gauge() const { return gauge_; }
    gui::wx::RotatedLabel* titleLabel() const { return titleLabel_; }
    gui::wx::RotatedLabel* unitsLabel() const { return unitsLabel_; }
    gui::wx::Panel* framePanel() const { return framePanel_; }
    gui::wx::Panel* clipPanel() const { return clipPanel_; }
    int headerOrientation() const { return orientation_; }
    bool vertical() const { return orientation_ == wxVERTICAL; }
    bool labelsShown() const;
    bool gaugeShown() const;
    vellora::Axis* axis() const { return axis_.get(); }

    // The texts (see the class comment).
    String titleText() const;
    String toolTipText() const;
    String unitsText() const;

    // The header's cells along the axis.
    int itemCount() const;
    void setItemSize(int index, int size);
    void setDefaultItemSize(int size);
    void scrollTo(int position);
    bool scrolling() const { return scrolling_; }
    // The breadth across the axis: the axis grid's row height (X) or column
    // width (Y).
    int thickness() const;
    void setThickness(int size);

    // The owning grid's three axis colours.
    void setTextColour(const wxColour& colour);
    void setBackground(const wxColour& colour);
    void setGaugeColour(const wxColour& colour);

    // "Font Size" and "Minimum Font Size": the axis grid's font sizes in
    // whole points (read back truncated), set held to 7 .. 24.
    int fontSizePoints() const;
    void setFontSizePoints(int points);
    int minFontSizePoints() const;
    void setMinFontSizePoints(int points);

    // "Auto Font Size": 0 "No", 1 "Yes", 2 "Default" (the preference
    // "Auto Font Size on Grids", read when set).
    void setAutoFontSizeMode(YesNoDefault value);
    YesNoDefault autoFontSizeMode() const { return autoFontSize_; }

    // The breakpoint grid's selection in the model's text form, and back
    // (parsed against the axis grid's model; the tab layout is marked).
    String selectionText() const;
    void setSelectionText(const String& text);

    // ---- MetaModelView ----
    SiteSelection& siteSelection() override;
    void setSiteSelection(const ModelSelection& selection) override {}
    bool moveSelectionBy(int dx, int dy) override;
    bool expandSelectionBy(int dx, int dy) override;
    void collapseSelection() override;
    bool selectToEdge(int dx, int dy) override;
    bool expandSelectionToEdge(int dx, int dy) override;
    void setModel(IMetaObjectModel* model) override;
    IMetaObjectModel* displayModel() override;
    int orientation() const override;
    bool isTableView() const override { return true; }
    TrailMode trailMode() const override { return TrailMode::Disabled; }
    // The axis grid rebinds its own; the gauge drops its watch, forgets its
    // value, takes the lookup's input channel anew and watches it again
    // while shown.
    void rebindLiveData() override;
    // The owning grid passes the rebind on.
    bool hearsEcuChanges() const override { return false; }
    void refresh() override;
    void defineProperties(PropertyModel& model) override;
    void serialize(Archive& archive) override;
    // The header keeps the grid's axis background.
    void setPageBackground(const wxColour& colour) override {}
    bool Show(bool show = true) override;
    // Passed on to the nearest view among the owning grid and its parents
    // (none: false, nothing).
    void changeObject(int step) override;
    bool canChangeObject() override;
    bool canSwitchGraphGrid() override;
    void switchGraphGrid() override;
    bool Enable(bool enable = true) override;

    // ---- IAxisGaugeHost ----
    bool gaugeVertical() const override { return vertical(); }
    IMetaObjectModel* gaugeModel() const override;
    AxisLookup* gaugeLookup() const override { return lookup_; }
    int gaugeTrackLength() const override;
    std::pair<int, int> gaugeCell(int breakpoint) const override;
    bool gaugeReversed() const override;

private:
    txcore::AppView* ownerView() const;
    void buildFrameLayout();
    void fitAxisGrid();
    void fitThickness(int size);
    void propagateItemSize(int index, int size);
    void followScroll();
    void setTexts();

    MetaGrid* owner_ = nullptr;
    GuardedPtr<vellora::Axis> axis_;
    int orientation_ = wxHORIZONTAL;
    gui::wx::Panel* clipPanel_ = nullptr;
    gui::wx::Panel* framePanel_ = nullptr;
    gui::wx::RotatedLabel* titleLabel_ = nullptr;
    gui::wx::RotatedLabel* unitsLabel_ = nullptr;
    MetaGrid* axisGrid_ = nullptr;
    AxisGauge* gauge_ = nullptr;
    GuardedPtr<IMetaObjectModel> model_;
    AxisLookup* lookup_ = nullptr;
    ISession* session_ = nullptr;
    YesNoDefault autoFontSize_ = YesNoDefault::yes;
    bool scrolling_ = false;
    SiteSelection selection_;
};

class AxisHeader : public gui::wx::GridHeader
{
public:
    AxisHeader(MetaGrid* ownerGrid, vellora::Axis* axis, AxisLookup* lookup, ISession* session,
               int orientation);
    ~AxisHeader() override;

    AxisHeaderWindow* headerWindow() const;

    wxWindow* window() override;
    void setModel(Model* model) override {}
    int side() const override;
    wxSize bestSize() override;
    int count() override;
    void setCellSize(int index, float size) override;
    void setSize(float size) override;
    void setRect(const wxRect& rect) override;
    void setScrollOffset(int pixels) override;

private:
    wxWeakRef<AxisHeaderWindow> window_;
};

} // namespace korr
