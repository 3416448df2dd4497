/*
 * Runs the window around a map's 3D surface, between the view framework, the drawing canvas and
 * the live ECU position. A typical setter limits its value, stores it in state_, marks the canvas
 * for a rebuild or a redraw, and calls layoutModified(). The canvas is made when the view is shown
 * with an object and dropped when it is hidden, so camera and selection live in state_ and canvas_
 * is tested before use. Colours arrive from the side: ColourChoices observes them and calls
 * coloursChanged(), which fills state_. Loading restores orientation and model first, then the
 * overlay, the properties and the camera.
 */
#include "app/graphs/MapGraphWin.h"

#include "app/calmodel/FuelMapTools.h"
#include "app/calmodel/IMetaObjectModel.h"
#include "app/calmodel/ModelIdentity.h"
#include "app/calmodel/ModelManager.h"
#include "app/calmodel/ViewRange.h"
#include "app/calmodel/WeightGrid.h"
#include "app/graphs/MapCanvasAgg.h"
#include "app/graphs/MapParameterProperty.h"
#include "app/grids/GridPanels.h"
#include "app/object_views/EditGroup.h"
#include "app/object_views/MetaModelViewToolBar.h"
#include "app/object_views/ObjectViewMenu.h"
#include "app/session/Session.h"
#include "app/settings/PreferenceTypes.h"
#include "app/views/IViewHost.h"
#include "app/views/IViewSession.h"
#include "app/views/IWorkPage.h"
#include "app/views/ViewRegistry.h"
#include "app/workspace/Views.h"
#include "core/foundation/archive/Archive.h"
#include "core/models/properties/BooleanPolicies.h"
#include "core/models/properties/ChoicePolicies.h"
#include "core/models/properties/NumberPolicies.h"
#include "core/models/properties/Property.h"
#include "core/models/properties/PropertyModel.h"
#include "ecu/definition/Vdf.h"
#include "ecu/transactions/Ecu.h"
#include "gui/controls/SmartColourProperty.h"
#include "gui/controls/SmartGradientProperty.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/graphics/PresetGradients.h"
#include "gui/graphics/SmartGradient.h"
#include "gui/widgets/Menu.h"

#include <algorithm>
#include <cmath>
#include <wx/sizer.h>

namespace korr {

namespace {

namespace gw = gui::wx;

// A function-local static, so the list exists by its first use whatever the order of start-up. It
// holds plain pointers that the constructor adds and the destructor removes.
std::vector<MapGraphWin*>& graphs()
{
    static std::vector<MapGraphWin*> list;
    return list;
}

// The position is the bit: flag 1 is ModelOrientSwapped, 2 inverts X and 4 inverts Y. Layouts
// store these words, so renaming one would make its flag be ignored in layouts already saved.
constexpr const char* kOrientNames[3] = {"ModelOrientSwapped", "ModelOrientInvertX",
                                         "ModelOrientInvertY"};

} // namespace

String modelOrientText(int flags)
{
    String out;
    // Flags of 5 give "ModelOrientSwapped|ModelOrientInvertY" and 0 gives an empty string; bits
    // above the third are not written.
    for (int bit = 0; bit < 3; ++bit)
        if (flags & (1 << bit)) {
            if (!out.empty())
                out += String("|");
            out += String(kOrientNames[bit]);
        }
    return out;
}

int modelOrientFromText(const String& text)
{
    int flags = 0;
    const std::string s = text.utf8_string();
    std::size_t start = 0;
    // With <= an empty text, or a text ending in |, gets one last pass on an empty part, which
    // matches no name. The loop ends when start becomes size + 1.
    while (start <= s.size()) {
        std::size_t end = s.find('|', start);
        if (end == std::string::npos)
            end = s.size();
        std::string part = s.substr(start, end - start);
        const auto first = part.find_first_not_of(" \t");
        const auto last = part.find_last_not_of(" \t");
        // Blanks around a name are tolerated, and a part of blanks alone becomes empty. Names that
        // match nothing are dropped without an error.
        part = first == std::string::npos ? std::string() : part.substr(first, last - first + 1);
        for (int bit = 0; bit < 3; ++bit)
            if (part == kOrientNames[bit])
                flags |= 1 << bit;
        start = end + 1;
    }
    return flags;
}

// The values behind the "Colours" properties. Each colour follows its
// entry of the colour scheme ("Preferences/MapGraphBackground" ...) when the
// scheme publishes one, and that entry is its default, so that an edit of
// the entry shows at once; without an entry it holds the built-in colour of
// the light or the dark scheme. The gradient likewise follows
// "Preferences/MapGraph", else the preset the preferences default to. A
// colour or gradient the user chose stays as chosen. Every change is handed
// to the view.
class MapGraphWin::ColourChoices final : public gw::IColourObserver, public gw::IGradientObserver
{
public:
    // Binds everything before it observes anything, so the binding itself sends no notifications
    // to a view that is still being built; the view calls coloursChanged() once afterwards.
    explicit ColourChoices(MapGraphWin& owner) : owner_(owner), colours(kMapColourCount)
    {
        for (int i = 0; i < kMapColourCount; ++i)
            bindColour(i);
        bindGradient();
        for (gw::SmartColour& colour : colours)
            colour.addObserver(this);
        gradient.addObserver(this);
    }
    // The observers are taken off while the colours still exist, so that no notification comes
    // through this object once it is gone.
    ~ColourChoices() override
    {
        for (gw::SmartColour& colour : colours)
            colour.removeObserver(this);
        gradient.removeObserver(this);
    }

    void onColourChanged(gw::IColourSource*) override { owner_.coloursChanged(); }
    void onColourSourceReplaced(gw::IColourSource*, gw::IColourSource*) override
    {
        owner_.coloursChanged();
    }
    void onGradientChanged(gw::IGradientSource*) override { owner_.coloursChanged(); }
    void onGradientSourceReplaced(gw::IGradientSource*, gw::IGradientSource*) override
    {
        owner_.coloursChanged();
    }

    // The theme changed: the colours and the gradient still at their
    // defaults are bound again (a built-in colour becomes the new scheme's;
    // an entry published since is followed from now on).
    void followScheme()
    {
        // Rebinding a chosen colour would replace the user's value with the scheme's and make that
        // the default, so chosen ones are skipped.
        for (int i = 0; i < kMapColourCount; ++i)
            if (colours[std::size_t(i)].isDefault())
                bindColour(i);
        if (gradient.isDefault())
            bindGradient();
    }

    // What the scheme gives for a colour: the value itself at its default,
    // else its default's.
    ColourRgba schemeColour(int i) const
    {
        const gw::SmartColour& colour = colours[std::size_t(i)];
        if (colour.isDefault())
            return colour.value();
        // The user's value hides the scheme's here, so the scheme's is read through the default:
        // from its live source when it has one, else from the stored value.
        if (gw::IColourSource* source = colour.defaultSource())
            return source->colour();
        return colour.defaultValue();
    }
    gw::Gradient schemeGradient() const
    {
        if (gradient.isDefault())
            return gradient.value();
        if (gw::IGradientSource* source = gradient.defaultSource())
            return source->gradient();
        return gradient.defaultValue();
    }

private:
    void bindColour(int i)
    {
        gw::SmartColour& colour = colours[std::size_t(i)];
        gw::SmartColour entry;
        // A source is required too, since following an entry means sharing its source; a plain
        // copy would miss later edits. The built-in colour in the other branch is picked for the
        // theme of this moment, which is why followScheme() has to bind again when the theme
        // changes.
        if (entry.parse(String(mapColourKey(i))) && entry.isSet() && entry.source())
            colour.setSource(entry.source());
        else
            colour.setColour(mapColourDefault(i));
        // Must follow the assignment: it makes the value just bound the default, so isDefault() is
        // true and coloursChanged() does not take it for a user's choice.
        colour.makeCurrentDefault();
    }
    void bindGradient()
    {
        gw::SmartGradient entry;
        if (!entry.parse("Preferences/MapGraph") || !entry.isSet()) {
            gw::addPresetGradients();
            entry.parse("Predefined/LightHueShift");
        }
        if (entry.isSet() && entry.source())
            gradient.setSource(entry.source());
        gradient.makeCurrentDefault();
    }

    MapGraphWin& owner_;

public:
    // Observers are registered on the elements themselves, so the vector keeps the size it was
    // constructed with. The index is a MapColour.
    std::vector<gw::SmartColour> colours;
    gw::SmartGradient gradient;
};

void MapGraphWin::schemeChanged()
{
    if (colourChoices_)
        colourChoices_->followScheme();
}

void MapGraphWin::coloursChanged()
{
    if (!colourChoices_)
        return;
    bool chosenChanged = false;
    for (int i = 0; i < kMapColourCount; ++i) {
        const gw::SmartColour& colour = colourChoices_->colours[std::size_t(i)];
        // A colour counts as chosen when it is set and away from its default; otherwise nullopt is
        // stored, so the scheme's value shows through in applyChoices().
        const std::optional<ColourRgba> chosen = colour.isDefault() || !colour.isSet()
                                                     ? std::nullopt
                                                     : std::optional<ColourRgba>(colour.value());
        // Compared before the old choice is overwritten, because the result decides whether the
        // layout is marked. An edit of a scheme entry changes schemeColours but leaves this false.
        if (chosen != state_.chosenColours[std::size_t(i)])
            chosenChanged = true;
        state_.chosenColours[std::size_t(i)] = chosen;
        state_.schemeColours[std::size_t(i)] = colourChoices_->schemeColour(i);
    }
    const gw::SmartGradient& gradient = colourChoices_->gradient;
    const std::optional<gw::Gradient> gradientChosen =
        gradient.isDefault() || !gradient.isSet() ? std::nullopt
                                                  : std::optional<gw::Gradient>(gradient.value());
    if (gradientChosen != state_.chosenGradient)
        chosenChanged = true;
    state_.chosenGradient = gradientChosen;
    state_.schemeGradient = colourChoices_->schemeGradient();
    // Needs both layers complete, colours and gradient, since it merges them into the effective
    // set.
    state_.applyChoices();
    if (canvas_)
        canvas_->markForRebuild();
    refreshCanvas();
    // The user's choices belong to the layout; the scheme's colours do not.
    if (chosenChanged)
        layoutModified();
}

MapGraphWin::MapGraphWin(wxWindow* parent)
    : MetaObjectView(parent, "MetaModelView", wxTAB_TRAVERSAL | wxWANTS_CHARS)
{
    fillMapParameters(parameters_);
    trailConnection_ = trails_.changed.connect(this, [this] {
        if (canvas_)
            canvas_->markForTrails();
    });
    // Best 440 x 330 scaled, never smaller than 100 x 100.
    const int dpi = gw::dpiPercent(this);
    // The best size grows with the display scale, at 150 percent to 660 x 495; the minimum in the
    // next line stays at 100 x 100.
    setBestSize(wxSize(440 * dpi / 100, 330 * dpi / 100));
    SetMinSize(wxSize(100, 100));
    colourChoices_ = std::make_unique<ColourChoices>(*this);
    // Pushes the first bindings into the state; they were made before the observers were attached.
    coloursChanged();
    // The tool bar above the canvas: follow, soft range, trails, the
    // selection and rotation modes, overlay and value mode.
    struct ToolHost : IToolBarView
    {
        // Set right after the host is made and before the tool bar gets it; the calls below use it
        // without a test.
        MapGraphWin* graph = nullptr;
        FollowMode toolFollowMode() const override { return graph->followMode(); }
        void setToolFollowMode(FollowMode mode) override { graph->setFollowMode(mode); }
        double toolSoftRange() const override { return graph->softSelectionRange(); }
        void setToolSoftRange(double range) override { graph->setSoftSelectionRange(range); }
        bool toolTrailsShown() const override { return graph->trailsShown(); }
        TrailMode toolTrailMode() const override { return graph->trailMode(); }
        void setToolTrailMode(TrailMode mode) override { graph->setTrailMode(mode); }
        void toolConfigureTrails() override { graph->configureTrails(); }
        void toolResetTrails() override { graph->resetTrails(); }
        AbstractMetaObjectModelProxy* toolProxy() const override { return nullptr; }
        void setToolValueMode(ValueMode mode) override { graph->setValueMode(mode); }
        wxWindow* toolWindow() override { return graph; }
        bool toolHasRotateMode() const override { return true; }
        bool toolRotateMode() const override { return graph->state().rotateMode; }
        void setToolRotateMode(bool on) override { graph->setRotateMode(on); }
    };
    auto host = std::make_unique<ToolHost>();
    host->graph = this;
    // The member takes over the host before the tool bar is made from its raw pointer, so the host
    // is not lost when the constructor ends.
    toolHost_ = std::move(host);
    toolBar_ = new MetaModelViewToolBar(this, toolHost_.get());
    outer_ = new wxBoxSizer(wxVERTICAL);
    // inner_ is empty until makeCanvas() adds the canvas. It takes the spare height through
    // proportion 1, while the tool bar keeps its own height.
    inner_ = new wxBoxSizer(wxVERTICAL);
    outer_->Add(toolBar_, 0, wxEXPAND);
    outer_->Add(inner_, 1, wxEXPAND);
    SetSizer(outer_);
    toolBar_->buildTools();
    setToolBar(toolBar_);
    graphs().push_back(this);
    // Records that the tool bar is wanted. With no canvas yet, applyToolbarShown() hides it until
    // makeCanvas() runs.
    setShowToolbar(true);
    // Scroll events stop at the view: the canvas's camera is its scrolling.
    for (const wxEventTypeTag<wxScrollEvent>& type :
         {wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN,
          wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK,
          wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED})
        Bind(type, [](wxScrollEvent&) {});
}

MapGraphWin::~MapGraphWin()
{
    // After this, instances() no longer gives out a view that is being destroyed.
    graphs().erase(std::remove(graphs().begin(), graphs().end(), this), graphs().end());
    // Ends the live samples before the members that onFollowSample() uses are destroyed.
    follower_.unsubscribe();
}

const std::vector<MapGraphWin*>& MapGraphWin::instances()
{
    // The live list, not a copy: creating or closing a graph while looping over it would
    // invalidate the iterators.
    return graphs();
}

gw::Icon MapGraphWin::icon()
{
    return gw::loadIcon("map-graph.png");
}

void MapGraphWin::makeCanvas()
{
    if (canvas_)
        return;
    canvas_ = new MapCanvasAgg(this, state_);
    inner_->Add(canvas_, 1, wxEXPAND);
    canvas_->setModel(objectModel());
    // An overlay set while there was no canvas is handed over now; attachOverlay() covers later
    // changes.
    if (overlayObject())
        canvas_->setLinkedModel(&overlayProxy());
    // Samples are subscribed to while a canvas exists, so a hidden graph does no live work;
    // dropCanvas() ends the subscription.
    follower_.subscribe();
    applyToolbarShown();
    Layout();
}

void MapGraphWin::dropCanvas()
{
    if (!canvas_)
        return;
    follower_.unsubscribe();
    // Detached before it is destroyed, so that the sizer keeps no item for a window that is gone.
    inner_->Detach(canvas_);
    canvas_->Hide();
    canvas_->Destroy();
    // The tests throughout this class rely on null here, and applyToolbarShown() then hides the
    // tool bar.
    canvas_ = nullptr;
    applyToolbarShown();
    Layout();
}

void MapGraphWin::refreshCanvas()
{
    if (canvas_) {
        canvas_->markForRedraw();
        // False leaves the background unerased, which avoids flicker before the canvas paints
        // itself.
        canvas_->Refresh(false);
    }
}

bool MapGraphWin::Show(bool show)
{
    // While the notice stands in for the surface, no canvas is made or dropped here.
    if (unavailableNoticeShown())
        return MetaModelView::Show(show);
    const bool result = MetaModelView::Show(show);
    trails_.clearReceived();
    // Showing a view without an object makes no canvas; setModel() makes it once an object comes.
    // Hiding drops the canvas whatever the model is.
    if (show && objectModel() && objectModel()->getObject())
        makeCanvas();
    else if (!show)
        dropCanvas();
    Layout();
    return result;
}

void MapGraphWin::setModel(IMetaObjectModel* model)
{
    // The same model again is ignored, but a null model is let through even when there was none
    // before.
    if (model == objectModel() && model)
        return;
    // Asked before the new model is bound, so the answer is about the old title: a title that was
    // changed is kept.
    const bool titleFollowed = !isTitleChanged();
    bindModel(model);
    if (model) {
        rememberViewObject(model->getObject());
        // Held at 0 before the cast, as a count of -1 would turn into 4294967295.
        state_.selection.resize(std::uint32_t(std::max(model->columnCount(), 0)),
                                std::uint32_t(std::max(model->rowCount(), 0)));
        follower_.attach(model, this);
        trails_.setAxisLookups(model);
        showUnavailableNotice(model->getObject() == nullptr, canvas_ ? canvas_ : nullptr);
        // A view that is not on screen waits for Show() to make its canvas.
        if (model->getObject() && IsShownOnScreen())
            makeCanvas();
    }
    if (canvas_)
        canvas_->setModel(model);
    if (titleFollowed)
        updateTitle();
    layoutModified();
}

bool MapGraphWin::online() const
{
    IMetaObjectModel* model = objectModel();
    vellora::Ecu* ecu = model ? model->getEcu() : nullptr;
    return ecu && ecu->isOnline();
}

bool MapGraphWin::setParameter(int index, double value)
{
    // The value is not held to the span given by the parameter's offset and scale; an unknown
    // index or a number that is not finite is refused.
    if (index < 0 || index >= kMapParameterCount || !std::isfinite(value))
        return false;
    MapParameter& p = parameters_[std::size_t(index)];
    // True is returned for a real change alone, and setting the same value again leaves layout and
    // canvas as they are.
    if (p.value == value)
        return false;
    p.value = value;
    refreshCanvas();
    layoutModified();
    return true;
}

bool MapGraphWin::setRenderOption(int index, bool on)
{
    if (index < 0 || index >= kMapRenderOptionCount)
        return false;
    // The layout is marked also for the value it had.
    layoutModified();
    // False here means the switch already had that value, and for an index out of range above it
    // means refused; the caller cannot tell the two apart.
    if (state_.options[std::size_t(index)] == on)
        return false;
    state_.options[std::size_t(index)] = on;
    refreshCanvas();
    return true;
}

void MapGraphWin::setColourMode(int mode)
{
    // An unknown mode keeps the current one, yet the layout is still marked and the surface still
    // rebuilt.
    state_.colourMode = MapGraphLayout::heldColourMode(mode, state_.colourMode);
    layoutModified();
    if (canvas_)
        canvas_->markForRebuild();
    refresh();
}

void MapGraphWin::setShowToolbar(bool shown)
{
    showToolbar_ = shown;
    applyToolbarShown();
}

void MapGraphWin::applyToolbarShown()
{
    if (!toolBar_ || !outer_)
        return;
    // showToolbar_ is the wish and stays as set while the canvas comes and goes; the bar is
    // visible when both are there.
    const bool visible = showToolbar_ && canvas_ != nullptr;
    if (toolBar_->IsShown() != visible) {
        outer_->Show(toolBar_, visible);
        Layout();
    }
}

void MapGraphWin::setRotateMode(bool on)
{
    if (state_.rotateMode == on)
        return;
    state_.rotateMode = on;
    if (toolBar_)
        toolBar_->refreshTools();
    layoutModified();
}

void MapGraphWin::setOrientation(int flags)
{
    // Keeps the three known bits before comparing: 10 becomes 2, which is no change when Invert X
    // is already the one flag set.
    flags &= 7;
    if (flags == orientation_)
        return;
    orientation_ = flags;
    layoutModified();
    if (canvas_)
        canvas_->markForRebuild();
    refreshCanvas();
}

void MapGraphWin::setFollowMode(FollowMode mode)
{
    if (follower_.setFollowMode(mode)) {
        // Updates at once, so the selection can go to the current position without waiting for the
        // next sample.
        updateLive();
        layoutModified();
    }
}

void MapGraphWin::setTrailMode(TrailMode mode)
{
    trails_.setTrailMode(mode);
    layoutModified();
    refreshCanvas();
}

void MapGraphWin::resetTrails()
{
    trails_.reset();
    if (canvas_)
        canvas_->markForTrails();
    refreshCanvas();
}

void MapGraphWin::updateLive()
{
    // Following can move the selection without the user, so a move reported here is propagated
    // like one made by hand.
    if (follower_.applyFollow(state_.selection, follower_.followMode())) {
        refreshCanvas();
        propagateSelection();
    }
    const auto x = follower_.position(0);
    const auto y = follower_.position(1);
    // The comparison is exact, so the smallest movement counts and a repeated position marks no
    // redraw here.
    if (x.first != state_.liveIndex[0] || x.second != state_.liveFraction[0] ||
        y.first != state_.liveIndex[1] || y.second != state_.liveFraction[1]) {
        state_.liveIndex[0] = x.first;
        state_.liveFraction[0] = x.second;
        state_.liveIndex[1] = y.first;
        state_.liveFraction[1] = y.second;
        // The position is stored either way; a redraw is marked when something makes use of it, be
        // it following or the ECU position switch.
        if (follower_.followMode() != FollowMode::Off || state_.option(RenderShowEcuPosition))
            if (canvas_)
                canvas_->markForRedraw();
    }
}

void MapGraphWin::onFollowSample(const FollowSample& sample)
{
    // Comes before the test for trails, because following and the live position work with trails
    // switched off.
    updateLive();
    IMetaObjectModel* model = objectModel();
    if (!model || !trailsShown())
        return;
    // The size is set for each sample, as the model's rows and columns may have changed since the
    // last one.
    trails_.setSize(model->columnCount(), model->rowCount());
    bool changed = false;
    // Kind 0 is a sample for the X axis and kind 1 for the Y axis; other kinds end here and leave
    // no trail.
    if (sample.kind == 0)
        changed = trails_.addSampleX(sample.raw, sample.time);
    else if (sample.kind == 1)
        changed = trails_.addSampleY(sample.raw, sample.time);
    else
        return;
    if (changed && canvas_)
        canvas_->markForTrails();
}

void MapGraphWin::applyPercentChange(double percent)
{
    IMetaObjectModel* model = objectModel();
    if (!model || !std::isfinite(percent))
        return;
    const int rows = std::max(model->rowCount(), 0);
    const int columns = std::max(model->columnCount(), 0);
    // Columns come first here, whereas setWeight() and weight() take the row first; mixing them up
    // would show on maps that are not square.
    WeightGrid weights{std::uint32_t(columns), std::uint32_t(rows)};
    // Each site is copied with its weight, so partially selected sites of a soft selection enter
    // with their share.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            weights.setWeight(r, c, state_.selection.weight(r, c));
    {
        // Groups the edit under one name until the closing brace, so the group has ended before
        // the canvas is told to rebuild.
        EditGroup group(model, translate("Percent Change"));
        model->percentByWeights(weights, percent, false);
    }
    if (canvas_)
        canvas_->markForRebuild();
    refreshCanvas();
}

void MapGraphWin::selectionMade()
{
    propagateSelection();
}

// ---- Selection ----

void MapGraphWin::setSiteSelection(const ModelSelection& selection)
{
    // Takes over a selection without calling propagateSelection(); linked views could otherwise
    // pass it back and forth.
    state_.selection.assign(selection);
    refreshCanvas();
}

bool MapGraphWin::moveSelectionBy(int dx, int dy)
{
    // The result is what the selection reports about the move. The canvas is redrawn in either
    // case, and passing the selection on is left to the caller. The same goes for
    // expandSelectionBy() and the two edge methods.
    const bool moved = state_.selection.moveBy(dx, dy);
    refreshCanvas();
    return moved;
}

bool MapGraphWin::expandSelectionBy(int dx, int dy)
{
    const bool moved = state_.selection.extendBy(dx, dy);
    refreshCanvas();
    return moved;
}

void MapGraphWin::collapseSelection()
{
    state_.selection.collapseToCursor();
}

bool MapGraphWin::selectToEdge(int dx, int dy)
{
    const bool moved = state_.selection.jumpToEdge(dx, dy);
    refreshCanvas();
    return moved;
}

bool MapGraphWin::expandSelectionToEdge(int dx, int dy)
{
    const bool moved = state_.selection.extendToEdge(dx, dy);
    refreshCanvas();
    return moved;
}

void MapGraphWin::selectAll()
{
    state_.selection.selectAll();
    refreshCanvas();
    // Unlike the move methods above, this passes the selection on itself.
    propagateSelection();
}

void MapGraphWin::refresh()
{
    MetaModelView::refresh();
    if (canvas_)
        canvas_->markForRebuild();
    refreshCanvas();
}

// ---- Menus and actions ----

void MapGraphWin::addContextMenuItems(gw::MenuPopup& menu, txcore::MenuStyle style,
                                      wxContextMenuEvent* event)
{
    MetaModelView::addContextMenuItems(menu, style, event);
    // A menu entry can be chosen after the view is gone; alive turns empty then, and guarded()
    // makes the handler do nothing.
    GuardedPtr<GuardedObject> alive(static_cast<GuardedObject*>(this));
    const auto guarded = [this, alive](auto fn) {
        return [this, alive, fn] {
            if (alive)
                fn(*this);
        };
    };
    if (companionViewsEnabled()) {
        // The other views of the same map, opened on this page or brought
        // forward.
        gw::MenuPopup* views = menu.appendSubMenu(translate("View"), gw::loadIcon("map-grid.png"));
        using Opener =
            wxWindow* (*)(txcore::IViewSession*, vellora::MetaObject*, txcore::IWorkPage*, String*);
        const auto item = [&](const char* label, const char* help, const char* icon,
                              const String& viewClass, Opener open) {
            gw::MenuItem* made = views->appendItemWithHelp(
                translate(label), translate(help), gw::loadIcon(icon), [this, alive, open] {
                    if (!alive)
                        return;
                    // Page, session and object are looked up when the entry is chosen, not when
                    // the menu is built.
                    if (txcore::IWorkPage* page = workPageOf(this))
                        open(session(), viewObject(), page, nullptr);
                });
            // Greyed out when the view has no object or the view class for that object is not
            // registered.
            made->Enable(viewObject() && ViewRegistry::instance().isRegistered(viewClass));
        };
        vellora::MetaObject* object = viewObject();
        item("View Grid", "Display the grid view for this map.", "map-grid.png",
             txcore::Views::gridClass(object), &txcore::Views::openGridView);
        item("View Slice", "Display a slice view for this map.", "map-slice.png",
             txcore::Views::sliceClass(object), &txcore::Views::openSliceView);
        item("View Site Target", "Display the site target for this map.", "map-target.png",
             txcore::Views::siteTargetClass(object), &txcore::Views::openSiteTargetView);
    }
    addObjectViewMenuItems(*this, menu, {});
    addFollowModeMenu(menu);
    gw::MenuPopup* trails = menu.appendSubMenu(translate("&Trails"), gw::loadIcon("trails.png"));
    const TrailMode mode = trails_.trailMode();
    const auto trailItem = [&](const char* label, TrailMode m) {
        // The entries work as a choice of one: the tick is computed when the menu is built, from
        // the mode read above.
        trails->appendCheckItem(translate(label), mode == m,
                                guarded([m](MapGraphWin& w) { w.setTrailMode(m); }));
    };
    trailItem("Default", TrailMode::Default);
    trailItem("Enabled", TrailMode::Enabled);
    trailItem("Disabled", TrailMode::Disabled);
    gw::MenuItem* reset =
        menu.appendItem(translate("&Reset Rotation/Translation"), guarded([](MapGraphWin& w) {
                            w.state_.resetCamera();
                            w.refreshCanvas();
                        }));
    reset->SetHelp(translate("Set translation to default."));
    menu.appendCheckItem(translate("Rotation Mode"), state_.rotateMode,
                         guarded([](MapGraphWin& w) { w.toggleRotateMode(); }));
}

bool MapGraphWin::onToggleFollowHard(bool, ActionEventArgs&)
{
    // The state passed in is ignored: the mode is toggled from what it is now. The soft variant
    // below does the same.
    toggleFollowHard();
    return true;
}

bool MapGraphWin::onToggleFollowSoft(bool, ActionEventArgs&)
{
    toggleFollowSoft();
    return true;
}

bool MapGraphWin::onResetTrails(bool, ActionEventArgs&)
{
    if (trailsShown()) {
        trails_.reset();
        if (canvas_)
            canvas_->markForTrails();
        refreshCanvas();
    }
    return true;
}

// ---- Persistence ----

void MapGraphWin::serialize(Archive& archive)
{
    const bool loading = archive.loading();
    // The session comes first, since the overlay is later looked up by its identity in session().
    adoptLayoutSession(*this, archive);
    String orient = modelOrientText(orientation_);
    transferElement(archive, L"orient", orient);
    IMetaObjectModel* model = transferLayoutModel(archive);
    if (loading) {
        // Set directly and before setModel(), so a canvas made there already finds the loaded
        // orientation.
        orientation_ = modelOrientFromText(orient);
        setModel(model);
    }
    // The colour overlay, only when there is one.
    {
        ModelIdentity overlay;
        IMetaObjectModel* source = overlayProxy().source();
        if (!loading && source && source->getObject())
            overlay = source->getModelID();
        // Saving without an overlay writes no element. Loading looks for one regardless, and the
        // identity keeps its empty name when there is none.
        if (loading || !overlay.name.empty()) {
            ArchiveElement element(L"overlay_model", archive);
            if (element)
                overlay.serialize(archive);
        }
        if (loading) {
            IMetaObjectModel* found = sessionModelOf(session(), overlay);
            setOverlayModel(found);
            if (!found && !overlay.name.empty()) {
                // Read before the page reached the session: looked up once
                // it does.
                GuardedPtr<GuardedObject> alive(static_cast<GuardedObject*>(this));
                // Runs from the event loop after loading has returned. The identity is captured by
                // value because the local is gone by then, and the guard covers a view closed in
                // between.
                CallAfter([this, alive, overlay] {
                    if (!alive)
                        return;
                    // By now the page may be part of a host, whose session is taken when the view
                    // still has none.
                    if (!session())
                        if (txcore::IViewHost* host = viewHost())
                            setSession(host->session());
                    if (IMetaObjectModel* model = sessionModelOf(session(), overlay))
                        setOverlayModel(model);
                });
            }
        }
    }
    // The properties are transferred in here, so the layout copy below is taken after it and
    // carries the values just read.
    txcore::AppView::serialize(archive);
    MapGraphLayout layout = MapGraphLayout::of(state_);
    // Works on the copy, so numbers read from the archive are limited before they reach the state.
    layout.serializeCamera(archive);
    bool toolbar = showToolbar_;
    bool rotate = state_.rotateMode;
    transferElement(archive, L"show_toolbar", toolbar);
    transferElement(archive, L"rotate_mode", rotate);
    if (loading) {
        // The ranges, modes and switches came with the properties.
        MapGraphLayout current = MapGraphLayout::of(state_);
        current.rotation = layout.rotation;
        current.translation = layout.translation;
        current.applyTo(state_);
        setShowToolbar(toolbar);
        state_.rotateMode = rotate;
        if (canvas_)
            canvas_->resetSavedRotation();
        updateTitle();
    }
}

void MapGraphWin::attachOverlay(IMetaObjectModel* proxyOrNull)
{
    if (canvas_)
        canvas_->setLinkedModel(proxyOrNull);
    // The map grids of the same model on this page show the same overlay
    // (their own attach stops once both show the same object).
    IMetaObjectModel* model = objectModel();
    txcore::IWorkPage* page = workPageOf(this);
    if (!model || !page)
        return;
    // A copy of the list, so the loop does not depend on it staying unchanged while grids take the
    // overlay.
    const std::vector<MapGridPanel*> grids = MapGridPanel::instances();
    for (MapGridPanel* grid : grids)
        if (grid->objectModel() == model && grid->overlayObject() != overlayObject() &&
            workPageOf(grid) == page)
            grid->showOverlayObject(overlayObject());
}

// ---- Properties ----

void MapGraphWin::setRange(int axis, double range)
{
    if (axis < 0 || axis > 2)
        return;
    double& field = axis == 0 ? state_.xRange : axis == 1 ? state_.yRange : state_.zRange;
    // Limited before it is compared: 500 becomes 200, so asking for 500 while the range is 200
    // changes nothing.
    range = MapGraphLayout::heldRange(range, field);
    if (field == range)
        return;
    field = range;
    if (canvas_)
        canvas_->markForRebuild();
    refreshCanvas();
    layoutModified();
}

void MapGraphWin::setScaleMode(int axis, int mode)
{
    mode = MapGraphLayout::heldScaleMode(mode);
    // Axis 0 is X and each other number is taken as Y, as there is no scale mode for Z.
    int& field = axis == 0 ? state_.xScaleMode : state_.yScaleMode;
    if (field == mode)
        return;
    field = mode;
    if (canvas_)
        canvas_->markForRebuild();
    refreshCanvas();
    layoutModified();
}

void MapGraphWin::setDecimalPlaces(int axis, int places)
{
    if (axis < 0 || axis > 2)
        return;
    // Held to -1..8, where -1 is the initial value: 12 becomes 8. The property's getter applies
    // the same limits before it casts to the enum.
    state_.decimalPlaces[axis] = std::clamp(places, -1, 8);
    // The overlay takes the Z axis's places too, so the two sets of values are written alike.
    if (axis == 2)
        overlayProxy().setDecimalPlaces(state_.decimalPlaces[axis]);
    refresh();
    layoutModified();
}

void MapGraphWin::setLabelSwitch(bool& field, bool on)
{
    if (field == on)
        return;
    field = on;
    updateView();
}

void MapGraphWin::updateView()
{
    resetPropertyValues();
    refreshCanvas();
    layoutModified();
}

void MapGraphWin::setSoftSelectionRange(double range)
{
    if (!std::isfinite(range))
        return;
    // The same 0..16 that the property declares, applied here because the tool bar calls this
    // method directly as well.
    state_.selection.setSoftRange(std::clamp(range, 0.0, 16.0));
    refreshCanvas();
    propagateSelection();
    layoutModified();
}

void MapGraphWin::defineProperties(PropertyModel& model)
{
    MetaModelView::defineProperties(model);
    const auto text = [](const char* t) { return translate(String(t)); };
    // The properties may outlive the view, so their accessors ask alive before they touch a
    // member.
    GuardedPtr<GuardedObject> alive(static_cast<GuardedObject*>(this));
    const auto add = [&](auto property, PropertyCategory* category) {
        model.addProperty(property.get(), category);
    };
    // Wraps both accessors in the alive test, which is why the lambdas passed in may use &st and
    // this without one. With the view gone, the property reads as false.
    const auto boolean = [&](const char* name, const char* label, const char* description,
                             bool initial, std::function<bool()> get, std::function<void(bool)> set,
                             PropertyCategory* category) {
        BoolPropertyPolicy policy;
        policy.setDefault(initial);
        add(makeProperty(
                policy, describeProperty(String(name), text(label), text(description)),
                [alive, get] { return alive ? get() : false; },
                [alive, set](bool on) {
                    if (alive)
                        set(on);
                }),
            category);
    };
    // Both limits 0: no range.
    const auto real = [&](const char* name, const char* label, const char* description,
                          double initial, double lowest, double highest,
                          std::function<double()> get, std::function<void(double)> set,
                          PropertyCategory* category) {
        RealPropertyPolicy policy;
        policy.setDefault(initial);
        policy.setLimits(lowest, highest);
        add(makeProperty(
                policy, describeProperty(String(name), text(label), text(description)),
                [alive, get] { return alive ? get() : 0.0; },
                [alive, set](double v) {
                    if (alive)
                        set(v);
                }),
            category);
    };
    PropertyCategory* selection = model.findOrAddCategory(String("selection"), text("Selection"));
    PropertyCategory* appearance =
        model.findOrAddCategory(String("appearance"), text("Appearance"));
    model.findOrAddCategory(String("orientation"), text("Orientation"));
    MapGraphState& st = state_;
    boolean(
        "show_gradientbar", "Show Gradient Bar", "Display the gradient bar.", true,
        [&st] { return st.showGradientBar; },
        [this](bool on) { setLabelSwitch(state_.showGradientBar, on); }, appearance);
    boolean(
        "show_axis_legend", "Show Axis Legend", "Display the axis legend.", true,
        [&st] { return st.showAxisLegend; },
        [this](bool on) { setLabelSwitch(state_.showAxisLegend, on); }, appearance);
    boolean(
        "show_axis_labels", "Show Axis Labels", "Display axis labels.", true,
        [&st] { return st.showAxisLabels; },
        [this](bool on) { setLabelSwitch(state_.showAxisLabels, on); }, appearance);
    boolean(
        "show_value_labels", "Show Value Labels", "Display value labels.", true,
        [&st] { return st.showValueLabels; },
        [this](bool on) { setLabelSwitch(state_.showValueLabels, on); }, appearance);
    // Decided when the properties are defined: a view whose model is no fuel map at that time has
    // no such property.
    if (FuelMapTools::isFuelMap(objectModel()))
        add(makeProperty(
                enumPolicy(ScalingMode::Normal),
                describeProperty(String("scaling_mode"), text("Scaling Mode"),
                                 text("Scaling mode of the fuel map.")),
                [this, alive] {
                    IMetaObjectModel* m = alive ? objectModel() : nullptr;
                    return m ? m->getScalingMode() : ScalingMode::Normal;
                },
                [this, alive](ScalingMode mode) {
                    if (IMetaObjectModel* m = alive ? objectModel() : nullptr) {
                        m->setScalingMode(mode);
                        if (canvas_)
                            canvas_->markForRebuild();
                        refreshCanvas();
                    }
                }),
            appearance);
    add(makeProperty(enumPolicy(TrailMode::Default),
                     describeProperty(String("motion_trails"), text("Show Trails"),
                                      text("Display trails of where the site position has been "
                                           "over time when online.")),
                     [this, alive] { return alive ? trailMode() : TrailMode::Default; },
                     [this, alive](TrailMode mode) {
                         if (alive)
                             setTrailMode(mode);
                     }),
        appearance);
    // Limits of 0 and 0 give the property no range; the setter holds the seconds through
    // clampTrailSeconds() instead.
    real(
        "motion_trail_time", "Trail Time [s]",
        "Time that motion trails display for when online, in seconds.", 2.0, 0.0, 0.0,
        [this] { return trails_.trailTime(); },
        [this](double seconds) {
            trails_.setTrailTime(clampTrailSeconds(seconds));
            layoutModified();
        },
        appearance);
    boolean(
        "motion_trail_infinite", "Trails Infinite Time", "Motion trails set to infinite time.",
        true, [this] { return trails_.infinite(); },
        [this](bool on) {
            trails_.setInfinite(on);
            layoutModified();
        },
        appearance);
    real(
        "range", "Soft Selection Range", "Sets the falloff range of partially selected points.",
        0.0, 0.0, 16.0, [&st] { return st.selection.softRange(); },
        [this](double v) { setSoftSelectionRange(v); }, selection);
    add(makeProperty(enumPolicy(FollowMode::Off),
                     describeProperty(String("follow_mode"), text("Follow ECU Mode"),
                                      text("Follows the current site with the selection.")),
                     [this, alive] { return alive ? followMode() : FollowMode::Off; },
                     [this, alive](FollowMode mode) {
                         if (alive)
                             setFollowMode(mode);
                     }),
        selection);
    PropertyCategory* axes = model.findOrAddCategory(String("axes"), text("Axes"));
    // Axis 0 is X and 1 is Y. It is captured by value, as the loop variable is gone when the
    // accessors run.
    for (int axis = 0; axis < 2; ++axis)
        add(makeProperty(
                EnumPolicy<ScaleMode>(),
                describeProperty(String(axis ? "mode_y" : "mode_x"),
                                 text(axis ? "Y Scale Mode" : "X Scale Mode"),
                                 text(axis ? "Defines how the Y axis is scaled"
                                           : "Defines how the X axis is scaled")),
                [this, alive, axis] {
                    return alive ? ScaleMode(axis ? state_.yScaleMode : state_.xScaleMode)
                                 : ScaleDefault;
                },
                [this, alive, axis](ScaleMode mode) {
                    if (alive)
                        setScaleMode(axis, mode);
                }),
            axes);
    real(
        "range_x", "X Range", "Sets the size of the X axis.", 20.0, 0.0, MapGraphLayout::kMaxRange,
        [&st] { return st.xRange; }, [this](double v) { setRange(0, v); }, axes);
    real(
        "range_y", "Y Range", "Sets the size of the Y axis.", 20.0, 0.0, MapGraphLayout::kMaxRange,
        [&st] { return st.yRange; }, [this](double v) { setRange(1, v); }, axes);
    real(
        "range_z", "Z Range", "Sets the size of the Z axis.", 20.0, 0.0, MapGraphLayout::kMaxRange,
        [&st] { return st.zRange; }, [this](double v) { setRange(2, v); }, axes);
    for (int axis = 0; axis < 3; ++axis) {
        static const char* const names[3] = {"decimal_places_x", "decimal_places_y",
                                             "decimal_places_z"};
        static const char* const labels[3] = {"Decimal Places X", "Decimal Places Y",
                                              "Decimal Places Z"};
        static const char* const descriptions[3] = {
            "Overrides automatic decimal places (X-axis).\nDoes not have an effect on integer "
            "values.",
            "Overrides automatic decimal places (Y-axis).\nDoes not have an effect on integer "
            "values.",
            "Overrides automatic decimal places (Z-axis).\nDoes not have an effect on integer "
            "values."};
        add(makeProperty(
                EnumPolicy<DecimalPlaces>(),
                describeProperty(String(names[axis]), text(labels[axis]),
                                 text(descriptions[axis])),
                [this, alive, axis] {
                    return alive ? DecimalPlaces(std::clamp(state_.decimalPlaces[axis], -1, 8))
                                 : DecimalPlaces::Auto;
                },
                [this, alive, axis](DecimalPlaces places) {
                    if (alive)
                        setDecimalPlaces(axis, int(places));
                }),
            axes);
    }
    // One row per property, in the order they are added. option is a MapRenderOption written as a
    // number, so the rows must follow a change of that enum.
    struct Switch
    {
        const char* label;
        const char* description;
        int option;
    };
    // Options 9 and 14, the normals and specular switches, have no row because the advanced
    // category takes them further down. Rows need not be in numeric order: 19 stands before 18.
    static const Switch switches[] = {
        {"Lighting", "Enable / Disable directional lighting", 0},
        {"Perspective", "Change the projection mode (Perspective / Orthographic)", 1},
        {"Fill", "Display a filled surface on the map", 2},
        {"Wireframe", "Display lines between each site n the map", 3},
        {"Bounding Box", "Display a box around the extents of the map", 4},
        {"Shadow", "Display a shadow at the base of the map", 5},
        {"Colour", "Enable colour mapping of site or overlay site value", 6},
        {nullptr, nullptr, -1},
        {"Smooth Shading", "Enable smooth Gouraud shading (only works if lighting enabled)", 7},
        {"Antialiasing", "Enable anti-aliased lines (smooths out jagged edges)", 8},
        {"Show Axes", "Display X, Y and Z axes and labels", 10},
        {"Show Grid", "Display grid lines for axes", 11},
        {"Show ECU Position",
         "When online, display the current 'position' of the ECU based on the axis input "
         "channel(s) for the viewed object",
         12},
        {"Translucent Cursor", "Draw translucent planes through the cursor axes", 13},
        {"Cursor Sphere", "Draw a sphere at the cursor position", 15},
        {"Cursor Lines", "Draw lines at the cursor position", 16},
        {"Cursor Cross", "Draw a cross at the cursor position", 17},
        {"Trails on Fill", "Draw map trails on the fill rather than on the wireframe", 19},
        {"Selection Lines", "Draw thick lines around selected sites", 18},
    };
    for (const Switch& sw : switches) {
        // The row with option -1 marks the place where the colour mode goes, between Colour and
        // Smooth Shading; it has no label and no option name to look up.
        if (sw.option < 0) {
            add(makeProperty(
                    EnumPolicy<ColourGraphMode>(),
                    describeProperty(String("colour_mode"), text("Colour Mode"),
                                     text("Control how colours are displayed for this object.")),
                    [this, alive] {
                        return alive ? ColourGraphMode(state_.colourMode) : ColourGraphDefault;
                    },
                    [this, alive](ColourGraphMode mode) {
                        if (alive)
                            setColourMode(mode);
                    }),
                appearance);
            continue;
        }
        const int option = sw.option;
        boolean(
            mapRenderOptionName(option), sw.label, sw.description,
            kMapRenderOptionDefaults[std::size_t(option)],
            [&st, option] { return st.option(option); },
            [this, option](bool on) { setRenderOption(option, on); },
            option == RenderSelectionLines ? selection : appearance);
    }

    // The colours: the surface's gradient and the colours a property shows.
    PropertyCategory* colours = model.findOrAddCategory(String("colours"), text("Colours"));
    {
        // There is no setter here: the property works on the gradient in colourChoices_, and
        // changes come back through the observer to coloursChanged().
        RCPtr<SmartGradientProperty> gradient(
            new SmartGradientProperty(String("gradient_graph"), text("Graph Gradient"),
                                      colourChoices_->gradient,
                                      text("Gradient used for the map surface")));
        model.addProperty(gradient.get(), colours);
    }
    struct ColourRow
    {
        int colour;
        const char* label;
        const char* description;
    };
    // Nine of the fourteen colours. The other five have a null property name, so a row for one of
    // them would pass null on to String below.
    static const ColourRow colourRows[] = {
        {MapColourBackground, "Background", "Background colour for the map"},
        {MapColourFill, "Solid Fill", "Solid fill colour for the map"},
        {MapColourWireframe, "Wire", "Wireframe colour for the map"},
        {MapColourText, "Text", "Text colour for the map"},
        {MapColourTextShadow, "Text Shadow", "Text shadow colour for the map"},
        {MapColourWireNoFill, "Wire (No Fill)",
         "Wireframe colour for the map when fill is disabled"},
        {MapColourWireframeSelected, "Wire Selected",
         "Wireframe colour for the map when selected"},
        {MapColourWireframeNoTexture, "Wire (No Texture)",
         "Wireframe colour for the map when texture is disabled"},
        {MapColourWireframeSelectedNoTexture, "Wire Selected (No Texture)",
         "Wireframe colour for the map when selected and texture is disabled"},
    };
    for (const ColourRow& row : colourRows) {
        RCPtr<SmartColourProperty> colour(new SmartColourProperty(
            String(mapColourProperty(row.colour)), text(row.label),
            colourChoices_->colours[std::size_t(row.colour)], text(row.description)));
        model.addProperty(colour.get(), colours);
    }

    defineOverlayProperty(model, model.findOrAddCategory(String("overlays"), text("Overlays")));

    // The model's colour range; a change rebuilds the surface.
    defineRangeProperties(model, [this] { rangeChanged(); });

    PropertyCategory* advanced = model.findOrAddCategory(String("advanced"), text("Advanced"));
    boolean(
        "show_normals", "Show Normals",
        "Display normal vectors from verticies on the map (development use)",
        kMapRenderOptionDefaults[RenderShowNormals], [&st] { return st.option(RenderShowNormals); },
        [this](bool on) { setRenderOption(RenderShowNormals, on); }, advanced);
    boolean(
        "specular", "Specular", "Enable specular lighting", kMapRenderOptionDefaults[RenderSpecular],
        [&st] { return st.option(RenderSpecular); },
        [this](bool on) { setRenderOption(RenderSpecular, on); }, advanced);
    for (int i = 0; i < kMapParameterCount; ++i) {
        RCPtr<MapParameterProperty> parameter(new MapParameterProperty(*this, i));
        model.addProperty(parameter.get(), advanced);
    }

    // Last, the axis inversions: one bit of the orientation each.
    PropertyCategory* orientationCategory =
        model.findOrAddCategory(String("orientation"), text("Orientation"));
    const auto invert = [&](const char* key, const char* title, const char* hint, int bit) {
        BoolPropertyPolicy policy;
        policy.setDefault(false);
        // serialize() already saves the orientation as one text, "orient". Saving the bits here as
        // well would store the same fact twice, and the properties, read later, could overrule it.
        policy.saveMode = SaveNever;
        add(makeProperty(
                policy, describeProperty(String(key), text(title), text(hint)),
                [this, alive, bit] { return alive && (orientation_ & bit) != 0; },
                [this, alive, bit](bool on) {
                    // Changes one bit and leaves the others: with orientation 3, switching Invert
                    // X off gives 3 & ~2 = 1.
                    if (alive)
                        setOrientation(on ? orientation_ | bit : orientation_ & ~bit);
                }),
            orientationCategory);
    };
    // 2 and 4 are the second and third bit of kOrientNames. Flag 1, the swapped one, gets no entry
    // here.
    invert("invert_x", "Invert X", "Inverts the X axis.", 2);
    invert("invert_y", "Invert Y", "Inverts the Y axis.", 4);
}

void MapGraphWin::rangeChanged()
{
    if (canvas_)
        canvas_->markForRebuild();
    refreshCanvas();
    layoutModified();
}

void registerGraphViews()
{
    // The registry knows the view under this name, which differs both from the class name and from
    // the "MetaModelView" given to the base class.
    ViewRegistry::instance().registerView<MapGraphWin>(String("Graph3D"));
}

} // namespace korr
