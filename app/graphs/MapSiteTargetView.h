#pragma once
// MapSiteTargetView ("MapSiteTargetView"): a small square view that shows
// how far the ECU's live operating point is from the nearest site of a map
// on both axes at once. The view stands for one site cell: its centre is
// the site, its edges lie half-way to the neighbours. Four concentric
// squares mark a quarter, a half, three quarters and the whole of that
// half-interval, a crosshair marks the live point, and the part of the
// target that holds the point is filled: in the "programmable" colour while
// the point is within a quarter interval of the site on both axes, else in
// the "not programmable" one. The axes follow the first grid view of the
// same map ("Track Grid Orientation") or the view's own flags.
//
// The geometry is siteTargetLayout(), a pure function. The live values are
// watched while the view is shown and repaint once per animation tick in
// which one came. Layouts keep the properties, "orient" (held to bits 0 to
// 2) and "model". Main thread only.
#include "app/calmodel/AxisLookup.h"
#include "app/live_data/ticks/ParameterHandler.h"
#include "app/object_views/MetaObjectView.h"
#include "app/views/AppViewPanel.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/ui/ColourText.h"
#include "gui/widgets/Canvas.h"

#include <array>
#include <memory>
#include <vector>
#include <wx/gdicmn.h>

namespace korr {

class IMetaObjectModel;
class MapGridPanel;

// The drawing of a target of w x h pixels for the distances (dx, dy) from
// the nearest site (in breakpoint intervals) under the orientation flags.
struct SiteTargetLayout
{
    // a horizontal, b vertical (positive upwards), after the flags.
    double a = 0.0;
    double b = 0.0;
    std::array<wxRect, 4> squares; // square 1 (innermost) to 4
    wxPoint point;
    // 0: nothing filled; 1: square 1; 2..4: a band of the ring between
    // square `filled` and the next inner one.
    int filled = 0;
    bool programmable = false;
    // The band's corners (four) or square 1's (four), in drawing order.
    std::vector<wxRealPoint> fill;
};
SiteTargetLayout siteTargetLayout(int w, int h, double dx, double dy, int flags);

class MapSiteTargetView : public txcore::AppViewPanel,
                          public txcore::IObjectView,
                          public txcore::IObjectModelView
{
public:
    enum Colour
    {
        Background,
        Text,
        Axis,
        MinorAxis,
        Programmable,
        NotProgrammable,
        ColourCount,
    };

    explicit MapSiteTargetView(wxWindow* parent);
    ~MapSiteTargetView() override;

    static const std::vector<MapSiteTargetView*>& instances();

    void setModel(IMetaObjectModel* model);
    IMetaObjectModel* model() const { return model_.get(); }
    txcore::ParameterHandler& xWatch() { return xWatch_; }
    txcore::ParameterHandler& yWatch() { return yWatch_; }

    bool trackGridOrientation() const { return trackGrid_; }
    void setTrackGridOrientation(bool on);
    int ownOrientation() const { return orientation_; }
    void setOrientationBit(int bit, bool on);
    // The flags the drawing uses (the tracked grid's, or the view's own).
    int orientationInUse();
    MapGridPanel* trackedGrid() const;

    // The distances from the nearest site now (-0.5 where there is none).
    void distances(double& dx, double& dy);
    void drawTarget(wxBitmap& bitmap);
    const SiteTargetLayout& lastLayout() const { return last_; }
    const ColourRgba& colour(int index) const { return colours_[std::size_t(index)]; }
    void onLiveValue();
    gui::wx::Canvas& canvas() { return canvas_; }

    // ---- AppView ----
    void defineProperties(PropertyModel& model) override;
    void serialize(Archive& archive) override;
    // The parameters behind the axis sources and the object.
    void collectReferencedObjects(txcore::ViewObjectList& list) override;
    void collectObjects(txcore::ViewObjectList& list) override;
    void setPageBackground(const wxColour&) override {}
    void setSession(txcore::IViewSession* session) override;
    void refresh() override;
    bool Show(bool show = true) override;
    void addContextMenuItems(gui::wx::MenuPopup& menu, txcore::MenuStyle style,
                             wxContextMenuEvent* event) override;
    gui::wx::Icon icon() override;

    // ---- IObjectView ----
    void setViewObject(txcore::IViewSession* session, vellora::MetaObject* object) override;
    // The model as it is: one whose object is missing shows the notice.
    void setViewModel(txcore::IViewSession* session, IMetaObjectModel* model) override;
    vellora::MetaObject* viewObject() const override;

    // The notice shown while the map is missing from the definition, or null.
    wxWindow* unavailableNotice() const { return missing_; }

private:
    void reloadColours();
    void redrawTarget();
    void startTicks();
    void stopTicks();

    GuardedPtr<IMetaObjectModel> model_;
    gui::wx::Canvas canvas_;
    txcore::ParameterHandler xWatch_;
    txcore::ParameterHandler yWatch_;
    std::unique_ptr<AxisLookup> xLookup_;
    std::unique_ptr<AxisLookup> yLookup_;
    std::array<ColourRgba, ColourCount> colours_{};
    bool trackGrid_ = true;
    int orientation_ = 4;
    GuardedPtr<GuardedObject> trackedGrid_;
    MapGridPanel* trackedPanel_ = nullptr;
    wxWindow* missing_ = nullptr;
    vellora::MetaObject* viewObject_ = nullptr;
    SiteTargetLayout last_;
    SignalConnectionTemporary gridOrientation_;
    SignalConnectionTemporary tickConnection_;
};

} // namespace korr
