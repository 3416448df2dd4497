/*
 * Shows one slice of a map by placing a proxy between the map's model and the graph, and keeps the
 * slice number, selection, texts and control bar in step. Changes of slice or axis go through the
 * setters, which update the proxy first and then everything that reads it. A watch on the fixed
 * axis's input feeds live values in on animation ticks and can move the slice by itself. The graph
 * must be detached from the proxy while the proxy's source or axis changes, and the axis lookup
 * must be rebuilt before the watch is pointed at its input.
 */
#include "app/graphs/MapSliceView.h"

#include "app/calmodel/IMetaObjectModel.h"
#include "app/graphs/MapSliceControls.h"
#include "app/graphs/TableGraphPanel.h"
#include "app/object_select/VdfObjectSelectDialog.h"
#include "app/object_views/ObjectViewMenu.h"
#include "app/session/Session.h"
#include "app/workspace/Views.h"
#include "core/foundation/archive/Archive.h"
#include "core/models/properties/BooleanPolicies.h"
#include "core/models/properties/NumberPolicies.h"
#include "core/models/properties/Property.h"
#include "core/models/properties/PropertyModel.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/transactions/Ecu.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/AnimTimer.h"
#include "gui/widgets/Menu.h"

#include <algorithm>
#include <wx/sizer.h>

namespace korr {

namespace {

namespace gw = gui::wx;

std::vector<MapSliceView*>& mapSliceViews()
{
    static std::vector<MapSliceView*> list;
    return list;
}

} // namespace

void registerEnum(EnumRegistry<SliceAxis>& registry)
{
    registry.setDefault(SliceAxis::SliceX);
    registry.add(SliceAxis::SliceX, "Slice X");
    registry.add(SliceAxis::SliceY, "Slice Y");
}

MapSliceView::MapSliceView(wxWindow* parent) : GraphObjectView(parent)
{
    // The bar reads the proxy and the follow mode while it is being built, so it can only be
    // created once the members and base classes exist.
    controls_ = new MapSliceControls(this);
    const int dpi = gw::dpiPercent(this);
    SetMinSize(wxSize(200 * dpi / 100, 200 * dpi / 100));
    setBestSize(wxSize(300 * dpi / 100, 300 * dpi / 100));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(graphPanel(), 1, wxEXPAND);
    sizer->Add(controls_, 0, wxEXPAND);
    SetSizer(sizer);
    TableGraphPanel* g = graph();
    selectionConnection_ = g->selectionChanged.connect(this, [this] { onGraphSelection(); });
    settingsConnection_ = g->settingsChanged.connect(this, [this] { controls_->update(); });
    sliceWatch_.setCallback([this] { onSliceValue(); });
    mapSliceViews().push_back(this);
}

MapSliceView::~MapSliceView()
{
    // Ticks stop first so that no live value reaches a view that is being taken down.
    stopTicks();
    auto& list = mapSliceViews();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (graph())
        graph()->setModel(nullptr);
    // The proxy is a member of this class and is destroyed before the base classes, so the graph
    // has to let go of it above, before its source is cleared.
    proxy_.setSource(nullptr, 0);
}

const std::vector<MapSliceView*>& MapSliceView::instances()
{
    return mapSliceViews();
}

gw::Icon MapSliceView::icon()
{
    return gw::loadIcon("map-slice.png");
}

// ---- Slice ----

void MapSliceView::setSliceIndex(unsigned n)
{
    // Returning on an unchanged number also keeps live values that stay at one breakpoint from
    // redrawing or marking the layout as modified.
    if (n == proxy_.sliceIndex())
        return;
    proxy_.setSliceIndex(n);
    controls_->update();
    resyncGraphSelection();
    updateSliceTexts();
    layoutModified();
}

void MapSliceView::setSliceAxis(int axis)
{
    // Every value other than 1 counts as Slice X.
    axis = axis == 1 ? 1 : 0;
    if (axis == proxy_.sliceAxis())
        return;
    // The graph holds no model while the proxy switches axis, because the number and meaning of
    // its points change underneath. It gets the proxy back only if there is a source.
    graph()->setModel(nullptr);
    proxy_.setSliceAxis(axis);
    graph()->setModel(proxy_.source() ? &proxy_ : nullptr);
    // The lookup comes first, since updateSliceVariable() asks it for the input channel to watch.
    rebuildLookup();
    updateSliceVariable();
    controls_->update();
    resyncGraphSelection();
    updateSliceTexts();
    updateLiveText();
    layoutModified();
}

void MapSliceView::setFollowSlice(bool on)
{
    if (on == followSlice_)
        return;
    followSlice_ = on;
    updateSliceVariable();
    controls_->update();
    // Moves to the last known value at once instead of waiting for the next one. A hidden view
    // catches up in Show().
    if (on && IsShown())
        followTheSlice();
    layoutModified();
}

void MapSliceView::setSlice(int axis, int index)
{
    if (axis != 0 && axis != 1)
        return;
    // The axis goes first because the index counts slices of that axis. A negative index changes
    // the axis alone.
    setSliceAxis(axis);
    if (index >= 0)
        setSliceIndex(unsigned(index));
}

void MapSliceView::rebuildLookup()
{
    IMetaObjectModel* source = proxy_.source();
    // The lookup covers the axis that is fixed within a slice, the opposite of the slice axis:
    // Slice X (0) looks up axis 1, and Slice Y (1) looks up axis 0.
    sliceLookup_ = source ? std::make_unique<AxisLookup>(source, 1 - proxy_.sliceAxis()) : nullptr;
    if (sliceLookup_)
        sliceLookup_->refreshAxis();
}

void MapSliceView::updateSliceVariable()
{
    IMetaObjectModel* model = objectModel();
    vellora::EcuObject* input = sliceLookup_ ? sliceLookup_->inputChannel() : nullptr;
    sliceWatch_.setEcu(model ? model->getEcu() : nullptr);
    sliceWatch_.setObject(model ? input : nullptr);
    // The object is read back from the watch, so the name, the unit and the live text all describe
    // what is actually watched. With no input, name and unit are cleared.
    if (vellora::EcuObject* object = sliceWatch_.object()) {
        graph()->setVariableName(object->name());
        graph()->setUnitText(
            proxy_.source() ? proxy_.source()->getAxisUnitText(1 - proxy_.sliceAxis()) : String());
    } else {
        graph()->setVariableName(String());
        graph()->setUnitText(String());
    }
    updateSliceTexts();
    updateLiveText();
}

void MapSliceView::updateSliceTexts()
{
    graph()->setSliceIndexText(String::fromUtf8(std::to_string(proxy_.sliceIndex())));
    graph()->setSliceValueText(proxy_.fixedAxisValueText(proxy_.sliceIndex()));
}

void MapSliceView::updateLiveText()
{
    vellora::EcuObject* object = sliceWatch_.object();
    // The text stays empty until there is both a watched object and a value; the object itself
    // formats the raw number.
    const auto value = sliceWatch_.value();
    graph()->setLiveValueText(object && value ? object->rawToText(vellora::Var::ofDouble(*value))
                                              : String());
}

void MapSliceView::setSliceValue(double raw)
{
    // Ticking right after the value is handed over delivers it without waiting for the animation
    // timer.
    sliceWatch_.onValue(raw);
    sliceWatch_.tick();
}

void MapSliceView::onSliceValue()
{
    updateLiveText();
    if (followSlice_ && IsShown())
        followTheSlice();
}

bool MapSliceView::followTheSlice()
{
    IMetaObjectModel* model = objectModel();
    vellora::Ecu* ecu = model ? model->getEcu() : nullptr;
    const auto value = sliceWatch_.value();
    // Each of these is needed to place the value on the axis; without one the slice stays where it
    // is.
    if (!ecu || !ecu->isOnline() || !value || !sliceLookup_)
        return false;
    int index = -1;
    double fraction = 0.0;
    if (!sliceLookup_->positionFromRaw(vellora::Var::ofDouble(*value), &index, &fraction) ||
        index < 0)
        return false;
    // setSliceIndex() returns nothing, so the move is found by comparison: from slice 4, a lookup
    // result of 6 returns true and a result of 4 returns false.
    const unsigned before = proxy_.sliceIndex();
    setSliceIndex(unsigned(index));
    return proxy_.sliceIndex() != before;
}

// ---- Model ----

void MapSliceView::setModel(IMetaObjectModel* model)
{
    // Noted before the new model is bound, as it decides at the end whether the title is renewed
    // for the new map.
    const bool titleFollowed = !isTitleChanged();
    bindModel(model);
    graph()->setModel(nullptr);
    proxy_.setSource(model, 0);
    // The slice number is kept across maps if it still fits: on a map with 8 slices, 5 stays and
    // 12 becomes 0.
    if (model && proxy_.sliceIndex() >= unsigned(std::max(proxy_.sliceCount(), 0)))
        proxy_.setSliceIndex(0);
    graph()->setModel(model ? &proxy_ : nullptr);
    rebuildLookup();
    if (model) {
        rememberViewObject(model->getObject());
        // Sized to the whole map, not the slice, because selection_ is held in map coordinates.
        selection_.resize(std::uint32_t(std::max(model->columnCount(), 0)),
                          std::uint32_t(std::max(model->rowCount(), 0)));
        updateSliceVariable();
        if (GetSizer()) {
            // A model without an object shows the notice in place of the graph and the bar.
            // IsShown() keeps both hidden in a hidden view until Show() is called.
            const bool missing = model->getObject() == nullptr;
            showUnavailableNotice(missing, graphPanel());
            graphPanel()->Show(!missing && IsShown());
            controls_->Show(!missing && IsShown());
        }
    } else {
        sliceWatch_.setEcu(nullptr);
        sliceWatch_.setObject(nullptr);
    }
    controls_->update();
    updateSliceTexts();
    if (titleFollowed)
        updateTitle();
    // A view made shown is never shown again: its watch starts here.
    if (model && IsShown())
        startTicks();
    Layout();
    layoutModified();
}

void MapSliceView::chooseObject()
{
    showPicked(pickMap(this, dynamic_cast<txcore::Session*>(session()), viewObject()));
}

// ---- Selection ----

SiteSelection& MapSliceView::siteSelection()
{
    // Mapped afresh from the graph on each call. The reference is to a member, so a later call or
    // selection change alters what the caller holds.
    proxy_.selectionToMap(graph()->selection(), selection_);
    return selection_;
}

void MapSliceView::setSiteSelection(const ModelSelection& selection)
{
    if (!isSelectionLinked())
        return;
    // The full map selection is stored, though the graph gets only the part on this slice, so
    // other parts can appear when the slice changes.
    selection_.assign(selection);
    SiteSelection slice;
    proxy_.selectionFromMap(selection_, slice);
    graph()->setSelection(slice);
}

void MapSliceView::onGraphSelection()
{
    // The map selection is brought up to date before it is passed on.
    proxy_.selectionToMap(graph()->selection(), selection_);
    propagateSelection();
}

void MapSliceView::resyncGraphSelection()
{
    // When the graph follows the ECU, the live point decides the selection and the stored one is
    // not applied. Otherwise a linked view shows the part of the map selection on the new slice,
    // and an unlinked one is left as it is.
    if (graph()->isFollowingEcu()) {
        graph()->applyFollowEcu();
        return;
    }
    if (isSelectionLinked()) {
        SiteSelection slice;
        proxy_.selectionFromMap(selection_, slice);
        graph()->setSelection(slice);
    }
}

void MapSliceView::setSoftSelectionRange(double range)
{
    // NaN has to be stopped here, because std::clamp would hand it through unchanged.
    if (!std::isfinite(range))
        return;
    selection_.setSoftRange(std::clamp(range, 0.0, 16.0));
    graph()->setSoftSelectionRange(range);
    controls_->update();
}

void MapSliceView::setFollowMode(FollowMode mode)
{
    if (mode == graph()->followMode())
        return;
    graph()->setFollowMode(mode);
    controls_->update();
    layoutModified();
}

// ---- AppView ----

void MapSliceView::refresh()
{
    MetaModelView::refresh();
    // The graph and the lookup are both renewed, so that drawing and slice following work from the
    // same axis data.
    graph()->rebuild();
    rebuildLookup();
    updateSliceVariable();
    controls_->update();
}

void MapSliceView::startTicks()
{
    sliceWatch_.start();
    // Both Show() and setModel() can call this repeatedly, so the timer is connected only once; a
    // second connection would tick the watch twice. If there is no shared timer yet, a later call
    // tries again.
    if (!tickConnection_.isConnected())
        if (gw::AnimTimer* timer = gw::AnimTimer::shared())
            tickConnection_ = timer->connect([this] { sliceWatch_.tick(); });
}

void MapSliceView::stopTicks()
{
    sliceWatch_.stop();
    tickConnection_.disconnect();
}

bool MapSliceView::Show(bool show)
{
    // While the notice is up, the graph and the bar stay hidden even if the view is shown.
    if (!unavailableNoticeShown()) {
        graphPanel()->Show(show);
        graph()->Show(show);
        controls_->Show(show);
    }
    if (show) {
        startTicks();
        // Called directly because the base class's Show() runs last, so IsShown() may still be
        // false here.
        if (followSlice_)
            followTheSlice();
    } else {
        stopTicks();
    }
    return MetaModelView::Show(show);
}

bool MapSliceView::onToggleFollowHard(bool, ActionEventArgs&)
{
    toggleFollowHard();
    return true;
}

bool MapSliceView::onToggleFollowSoft(bool, ActionEventArgs&)
{
    toggleFollowSoft();
    return true;
}

bool MapSliceView::onSelectSiteAtCursor(bool, ActionEventArgs&)
{
    selectSiteAtCursor();
    return true;
}

void MapSliceView::addContextMenuItems(gw::MenuPopup& menu, txcore::MenuStyle style,
                                       wxContextMenuEvent* event)
{
    // Menu entries can be chosen after this function has returned, so they hold a guarded pointer
    // and do nothing once the view is gone. The view class is captured by value for the same
    // reason.
    GuardedPtr<GuardedObject> alive(static_cast<GuardedObject*>(this));
    vellora::MetaObject* object = viewObject();
    gw::MenuPopup* views = menu.appendSubMenu(translate("View"), gw::loadIcon("map-grid.png"));
    const auto viewItem = [&](const char* label, const char* help, const char* icon,
                              String viewClass) {
        views->appendItemWithHelp(translate(label), translate(help), gw::loadIcon(icon),
                                  [this, alive, viewClass] {
                                      if (alive)
                                          openCompanion(viewClass);
                                  });
    };
    viewItem("View Grid", "Display the grid view for this map.", "map-grid.png",
             txcore::Views::gridClass(object));
    viewItem("View Graph", "Display a graph view for this map.", "map-graph.png",
             txcore::Views::graphClass(object));
    viewItem("View Site Target", "Display the site target for this map.", "map-target.png",
             txcore::Views::siteTargetClass(object));
    MetaModelView::addContextMenuItems(menu, style, event);
    addObjectViewMenuItems(*this, menu, {});
    addFollowMenuItems(menu);
}

void MapSliceView::defineProperties(PropertyModel& model)
{
    MetaModelView::defineProperties(model);
    graph()->addProperties(model);
    // The property callbacks capture this guard too: once the view is gone, getters return a plain
    // default and setters do nothing.
    GuardedPtr<GuardedObject> alive(static_cast<GuardedObject*>(this));
    const auto text = [](const char* t) { return translate(String(t)); };
    {
        UnsignedIntPolicy policy;
        auto p = makeProperty(
            policy,
            describeProperty(String("slice_number"), text("Slice Number"),
                             text("Sets the slice number that you are viewing.")),
            [this, alive] { return alive ? sliceIndex() : 0u; },
            [this, alive](unsigned n) {
                if (!alive)
                    return;
                // The number is read before the axis, so during loading it is only parked. A
                // layout with slice 7 on Slice Y stores 7 here, switches the axis through the next
                // property, and serialize() then applies 7 to the right axis.
                if (loading_)
                    pendingSlice_ = n;
                else
                    setSliceIndex(n);
            });
        model.addProperty(p.get());
    }
    {
        EnumPolicy<SliceAxis> policy;
        auto p = makeProperty(
            policy,
            describeProperty(String("slice_axis"), text("Slice Axis"),
                             text("Sets the slice axis.")),
            [this, alive] { return alive ? SliceAxis(sliceAxis()) : SliceAxis::SliceX; },
            [this, alive](SliceAxis a) {
                if (alive)
                    setSliceAxis(int(a));
            });
        model.addProperty(p.get());
    }
    {
        BoolPropertyPolicy policy;
        policy.setDefault(false);
        auto p = makeProperty(
            policy,
            describeProperty(String("slice_follow"), text("Follow Slice"),
                             text("Slice number follows closest site to ECU")),
            [this, alive] { return alive && followSlice_; },
            [this, alive](bool on) {
                if (alive)
                    setFollowSlice(on);
            });
        model.addProperty(p.get());
    }
}

void MapSliceView::serialize(Archive& archive)
{
    const bool loading = archive.loading();
    adoptLayoutSession(*this, archive);
    // The model is transferred ahead of the properties and, on loading, set at once, so that the
    // axis and slice settings act on the restored map.
    IMetaObjectModel* model = transferLayoutModel(archive);
    if (loading)
        setModel(model);
    // Raised only around the base call, the stretch in which the property setters run from the
    // layout.
    loading_ = loading;
    pendingSlice_.reset();
    txcore::AppView::serialize(archive);
    loading_ = false;
    if (loading) {
        // A layout without a slice number leaves the slice as it stands after the model and axis
        // were set.
        if (pendingSlice_)
            setSliceIndex(*pendingSlice_);
        pendingSlice_.reset();
        updateTitle();
    }
}

} // namespace korr
