#pragma once
// MapSliceView ("MapSliceView"): one row ("Slice X") or one column ("Slice
// Y") of a map drawn and edited as a 2D graph (TableGraphPanelScrolled over
// a SliceModelProxy), with its control bar (MapSliceControls). With "Follow
// Slice" on and the ECU on line, the slice number follows the live value of
// the map's axis across the slice (the nearest breakpoint), once per
// animation tick in which a new value came.
//
// The view's selection is the map's: the graph's selection on the slice is
// mapped to map sites, and a map selection set from outside shows as far as
// it lies on the slice. The view edits through the map's model with that
// selection, so keys, pastes and the menu's tools act on the slice's sites
// of the map. Its trail mode is always "Disabled"; the layout keeps
// "model", then the common, the graph's and the slice's properties. Each
// live view is listed (instances()). Main thread only.
#include "app/calmodel/AxisLookup.h"
#include "app/calmodel/SiteSelection.h"
#include "app/graphs/GraphObjectView.h"
#include "app/graphs/SliceModelProxy.h"
#include "app/live_data/ticks/ParameterHandler.h"
#include "core/models/properties/ChoicePolicies.h"

#include <memory>
#include <optional>
#include <vector>

namespace korr {

class MapSliceControls;

enum class SliceAxis : int
{
    SliceX = 0,
    SliceY = 1,
};
void registerEnum(EnumRegistry<SliceAxis>& registry);

class MapSliceView : public GraphObjectView
{
public:
    explicit MapSliceView(wxWindow* parent);
    ~MapSliceView() override;

    static const std::vector<MapSliceView*>& instances();

    MapSliceControls* controls() const { return controls_; }
    SliceModelProxy& proxy() { return proxy_; }
    txcore::ParameterHandler& sliceWatch() { return sliceWatch_; }

    unsigned sliceIndex() const { return proxy_.sliceIndex(); }
    int sliceAxis() const { return proxy_.sliceAxis(); }
    void setSliceIndex(unsigned n);
    void setSliceAxis(int axis);
    bool followSlice() const { return followSlice_; }
    void setFollowSlice(bool on);
    // The live slice value came (the watch's tick).
    void onSliceValue();
    // The slice number becomes the breakpoint nearest the live value (on
    // line only); whether it moved.
    bool followTheSlice();
    // The live value of the slice variable given directly (tests, the
    // watch's callback): raw, as the ECU reports it.
    void setSliceValue(double raw);

    // ---- MetaModelView ----
    SiteSelection& siteSelection() override;
    void setSiteSelection(const ModelSelection& selection) override;
    void setModel(IMetaObjectModel* model) override;
    IMetaObjectModel* displayModel() override { return objectModel(); }
    String titleSuffix() const override { return String(" Slice"); }
    void chooseObject() override;
    void setSoftSelectionRange(double range) override;
    void setFollowMode(FollowMode mode) override;

    // ---- AppView ----
    void defineProperties(PropertyModel& model) override;
    void serialize(Archive& archive) override;
    void addContextMenuItems(gui::wx::MenuPopup& menu, txcore::MenuStyle style,
                             wxContextMenuEvent* event) override;
    gui::wx::Icon icon() override;
    void refresh() override;
    bool Show(bool show = true) override;
    bool onToggleFollowHard(bool checked, ActionEventArgs& args) override;
    bool onToggleFollowSoft(bool checked, ActionEventArgs& args) override;
    bool onSelectSiteAtCursor(bool checked, ActionEventArgs& args) override;

    // ---- MetaObjectView ----
    void setSlice(int axis, int index) override;

private:
    void rebuildLookup();
    void updateSliceVariable();
    void updateSliceTexts();
    void updateLiveText();
    void resyncGraphSelection();
    void onGraphSelection();
    void startTicks();
    void stopTicks();

    SiteSelection selection_;
    SliceModelProxy proxy_;
    MapSliceControls* controls_ = nullptr;
    bool followSlice_ = false;
    txcore::ParameterHandler sliceWatch_;
    std::unique_ptr<AxisLookup> sliceLookup_;
    // While a layout is read: the slice number waits for the slice axis.
    bool loading_ = false;
    std::optional<unsigned> pendingSlice_;
    SignalConnectionTemporary selectionConnection_;
    SignalConnectionTemporary settingsConnection_;
    SignalConnectionTemporary tickConnection_;
};

} // namespace korr
