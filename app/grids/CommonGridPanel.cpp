/*
 * Hosts an editable grid view of one calibration object inside a dockable panel, with a tool bar
 * above it and an optional second grid with separate axis headers. The panel holds little of its
 * own state: orientation, colours, trails and selection live in the main grid, and most methods
 * pass a change to it and then mark the layout modified and refresh the property values and tools.
 * Models arrive through setModel, which binds the view first, then the grid, then the overlay and
 * a waiting selection. When a layout is read before its session is there, serialize keeps the
 * identities and a deferred call to resolvePendingModel finishes the work. Callbacks handed to
 * menus, properties and dock buttons carry a guarded pointer, because they can be called after the
 * panel is gone.
 */
#include "app/grids/CommonGridPanel.h"
#include "app/object_views/EditorToolOpeners.h"

#include "app/calmodel/AbstractMetaObjectListModel.h"
#include "app/calmodel/AbstractMetaObjectModelProxy.h"
#include "app/calmodel/FuelMapTools.h"
#include "app/calmodel/IMetaObjectModel.h"
#include "app/calmodel/ISession.h"
#include "app/calmodel/MetaObjectModelProxy.h"
#include "app/calmodel/ModelIdentity.h"
#include "app/calmodel/ModelManager.h"
#include "app/calmodel/ViewRange.h"
#include "app/docking/model/DockedWindow.h"
#include "app/docking/model/DockedWindowChrome.h"
#include "app/docking/model/DockedWindowInfo.h"
#include "app/grids/MetaGrid.h"
#include "app/grids/MetaGrid2.h"
#include "app/object_views/MetaModelViewToolBar.h"
#include "app/object_views/ObjectViewMenu.h"
#include "app/object_views/SessionModels.h"
#include "app/session/Session.h"
#include "app/settings/PreferenceTypes.h"
#include "app/settings/UserSettings.h"
#include "app/views/IViewHost.h"
#include "app/views/IViewSession.h"
#include "app/views/IWorkPage.h"
#include "core/foundation/archive/Archive.h"
#include "core/models/properties/BooleanPolicies.h"
#include "core/models/properties/ChoicePolicies.h"
#include "core/models/properties/NumberPolicies.h"
#include "core/models/properties/Property.h"
#include "core/models/properties/PropertyModel.h"
#include "ecu/definition/Vdf.h"
#include "ecu/values/Var.h"
#include "gui/controls/SmartGradientProperty.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/AnimTimer.h"
#include "gui/widgets/Menu.h"

#include <algorithm>
#include <cmath>
#include <wx/settings.h>
#include <wx/sizer.h>

namespace korr {

namespace {

// Sets just the save mode and the decimals. Callers add the default and the limits afterwards
// where a property needs them.
RealPropertyPolicy realPolicy(int saveMode, int decimals)
{
    RealPropertyPolicy policy;
    policy.saveMode = saveMode;
    policy.decimals = decimals;
    return policy;
}

const UserOptions& options()
{
    return UserSettings::instance().options();
}

// The model of a layout's reference: the session's object of that name and
// type, else the placeholder that shows the object is missing.
IMetaObjectModel* modelOfIdentity(txcore::Session& session, const ModelIdentity& identity)
{
    if (IMetaObjectModel* model = sessionObjectModel(session, identity))
        return model;
    ModelManager* manager = session.modelManager();
    // Without a model manager the result is null, so callers must be ready for a lookup that finds
    // nothing at all, not even a placeholder.
    return manager ? manager->modelForId(identity) : nullptr;
}

} // namespace

// The order matters here: the tool host needs its panel pointer before the tool bar receives it,
// and the grid must exist before buildTools runs, since the host answers most questions by asking
// the grid.
CommonGridPanel::CommonGridPanel(wxWindow* parent)
    : MetaObjectView(parent, "MetaModelView", wxTAB_TRAVERSAL | wxWANTS_CHARS)
{
    // Adapter between the tool bar and the panel. It keeps no state but the panel pointer, so what
    // the tools show comes from the panel or its grid at the moment of asking.
    struct ToolHost final : IToolBarView
    {
        CommonGridPanel* panel;
        FollowMode toolFollowMode() const override { return panel->followMode(); }
        void setToolFollowMode(FollowMode mode) override { panel->setFollowMode(mode); }
        double toolSoftRange() const override { return panel->softSelectionRange(); }
        void setToolSoftRange(double range) override
        {
            // The panel's setter only cleans the number and hands it to the grid. The repaint and
            // the new property value are therefore requested here, for a change made from the tool
            // bar.
            panel->setSoftSelectionRange(range);
            panel->grid()->markForRepaint();
            panel->refreshPropertiesShown();
        }
        bool toolTrailsShown() const override { return panel->trailsEnabled(); }
        TrailMode toolTrailMode() const override { return panel->trailMode(); }
        void setToolTrailMode(TrailMode mode) override { panel->setTrailMode(mode); }
        void toolConfigureTrails() override { panel->configureTrails(); }
        void toolResetTrails() override { panel->resetTrails(); }
        AbstractMetaObjectModelProxy* toolProxy() const override { return panel->grid()->proxy(); }
        void setToolValueMode(ValueMode mode) override
        {
            // The value mode belongs to the grid's proxy, so without a proxy the choice is dropped
            // and the layout is not marked as modified.
            if (AbstractMetaObjectModelProxy* proxy = panel->grid()->proxy()) {
                proxy->setValueMode(mode);
                panel->grid()->markForRepaint();
                panel->markModified();
            }
        }
        wxWindow* toolWindow() override { return panel; }
    };
    toolHost_ = std::make_unique<ToolHost>();
    // The member is typed as the interface, which has no panel field, so the host is cast back to
    // the local type to fill it in.
    static_cast<ToolHost&>(*toolHost_).panel = this;
    // The tool bar gets a plain pointer to the host. The panel keeps ownership through toolHost_,
    // which must stay alive as long as the tool bar uses it.
    toolBar_ = new MetaModelViewToolBar(this, toolHost_.get());
    grid_ = new MetaGrid2(this);
    grid_->setTextAlign(UserTextAlign::Center);
    sizeConnection_ = grid_->virtualSizeChanged.connect(this, [this] { updateBestSize(); });
    // Changes made in the grid go out to the other views. While setSiteSelection is copying a
    // selection in, the flag is up and nothing is sent, otherwise two linked views could keep
    // answering each other.
    selectionConnection_ = grid_->selectionChanged.connect(this, [this] {
        if (!applyingSelection_)
            propagateSelection();
    });
    setKeyboardController(&grid_->keyDispatcher());
    sizer_ = new wxBoxSizer(wxVERTICAL);
    sizer_->Add(toolBar_, 0, wxEXPAND);
    sizer_->Add(grid_, 1, wxEXPAND);
    SetSizer(sizer_);
    // Both calls combine the panel's own choice with the user options, so the grid has working
    // values even when no layout is ever read.
    applyAutoFontSize();
    applyStretchAxes();
    toolBar_->buildTools();
    // The view tells its tool bar of model, session, overlay and value-mode
    // changes.
    setToolBar(toolBar_);
    // No dock button exists yet at this point. The call records the state and shows the bar, and
    // setDockedWindow later creates the button from the recorded state.
    setToolbarVisible(true);
    gui::wx::StyleSheet& style = defaultStyleSheet();
    for (const char* key : {"layout_grow_x", "layout_grow_y", "layout_shrink_x", "layout_shrink_y"})
        style.setProperty(key, "0");
}

CommonGridPanel::~CommonGridPanel() = default;

void CommonGridPanel::setInitialOrientation(int flags)
{
    // Three bits are kept: 1 swaps X and Y, 2 inverts X, 4 inverts Y. A value of 13 becomes 5,
    // swapped with Y inverted. The stored copy also supplies the defaults of the orientation
    // properties, so it should be set before defineProperties runs. Unlike setOrientationBit, this
    // does not emit orientationChanged.
    initialOrientation_ = flags & 7;
    grid_->setOrientation(initialOrientation_);
}

void CommonGridPanel::markModified()
{
    layoutModified();
}

void CommonGridPanel::refreshPropertiesShown()
{
    resetPropertyValues();
}

// Switches between the main grid and the one with separate headers. The pointer modelGrid_ is
// itself the on/off state, and the main grid is only hidden, never destroyed, because selection,
// trails, colours and orientation are still read from it.
void CommonGridPanel::setModelGridShown(bool shown)
{
    // Asking for the state already shown returns before a second window is made and before the
    // layout is marked modified.
    if (shown == (modelGrid_ != nullptr))
        return;
    Freeze();
    if (shown) {
        // A new model grid starts from the main grid's current settings. Later changes of the
        // follow mode and text contrast are passed on by their setters, which test modelGrid_ for
        // this.
        modelGrid_ = new MetaGrid(this);
        modelGrid_->setOrientation(grid_->orientation());
        modelGrid_->setObjectModel(objectModel());
        modelGrid_->setTextContrastMode(grid_->textContrastMode());
        modelGrid_->setFollowMode(grid_->followMode());
        sizer_->Show(grid_, false);
        sizer_->Add(modelGrid_, 1, wxEXPAND);
    } else {
        // The sizer lets go of the window before it is destroyed, so that Layout below does not
        // touch it. Clearing the pointer matters as much, since other methods take a non-null
        // value to mean that the grid is usable.
        sizer_->Detach(modelGrid_);
        modelGrid_->Destroy();
        modelGrid_ = nullptr;
        // The main grid comes back only if there is an object to show. For a model without an
        // object setModel asks for the unavailable notice, and an empty grid must not appear
        // beside it.
        sizer_->Show(grid_, objectModel() && objectModel()->getObject());
    }
    Layout();
    Thaw();
    markModified();
}

// Brings the flag, the dock button and the bar itself to the same state. It does not mark the
// layout modified, so loading and construction can use it; the button's callback does the marking
// for a user's click.
void CommonGridPanel::setToolbarVisible(bool shown)
{
    // The flag is set before the button is touched. Should toggling the button run its callback,
    // the callback finds the flag already equal to the new state and returns, which prevents a
    // loop.
    toolbarShown_ = shown;
    if (toolbarButton_ && toolbarButton_->isToggled() != shown)
        toolbarButton_->setToggled(shown);
    // IsShown reports the bar's own flag, not whether it is on screen, so the comparison also
    // holds while the whole panel is hidden.
    if (toolBar_->IsShown() != shown) {
        sizer_->Show(toolBar_, shown);
        Layout();
    }
}

void CommonGridPanel::setDockedWindow(txcore::DockedWindow* window, txcore::DockedWindowInfo* tab)
{
    MetaObjectView::setDockedWindow(window, tab);
    // The button of the former tab is dropped first. With no new tab it stays null, a case
    // setToolbarVisible checks for.
    toolbarButton_ = RCPtr<txcore::DockButton>();
    if (!tab)
        return;
    const auto icon = [](const char* name) {
        try {
            return gui::wx::loadIcon(name);
        } catch (const Exception&) {
            // A program without the image still gets a working button.
            return gui::wx::Icon();
        }
    };
    // The tab holds a reference to the button as well, so the button can outlive this panel. The
    // callback tests the guarded pointer before it touches any member.
    GuardedPtr<GuardedObject> alive(static_cast<GuardedObject*>(this));
    // Toggled while the tool bar is shown: the arrow points down at it.
    auto button = makeRC<txcore::DockButton>(
        icon("dock_arrow_right.png"), icon("dock_arrow_down.png"),
        [this, alive](bool shown) {
            if (!alive || shown == toolbarShown_)
                return;
            setToolbarVisible(shown);
            markModified();
        },
        toolbarShown_);
    button->setTooltip(translate("Show/hide the toolbar"));
    toolbarButton_ = button;
    tab->buttons.emplace_back(button.get());
    // The caption shows the buttons of one tab at a time. It is updated at once only if this panel
    // is shown and the given tab is the one the window has for it.
    if (window && window->tabForView(this) == tab && IsShown())
        if (txcore::IDockCaption* caption = window->caption()) {
            caption->setExtraButtons(tab->buttons);
            caption->updateButtons();
        }
}

void CommonGridPanel::updateBestSize()
{
    // The width comes from the grid alone, and the bar adds only height. A grid of 400 by 200 with
    // a bar 30 high gives 400 by 230, and 400 by 200 when the bar is hidden.
    wxSize best = grid_->GetBestSize();
    if (toolbarShown_)
        best.y += toolBar_->GetBestSize().y;
    setBestSize(best);
}

// Looks at the window itself first, then climbs through its parents, so the nearest enclosing page
// wins. A window that is not on a page gives null.
txcore::IWorkPage* workPageOf(wxWindow* window)
{
    for (; window; window = window->GetParent())
        if (txcore::IWorkPage* page = txcore::IWorkPage::fromWindow(window))
            return page;
    return nullptr;
}

// Puts the overlay into the grid's proxy, or takes it out when null is given, and then brings
// related views on the same page into line. It needs the grid's current proxy, which is why
// setModel calls it again after the grid has a new model.
void CommonGridPanel::attachOverlay(IMetaObjectModel* proxyOrNull)
{
    // The grid reads the overlay's cells at its own sites: an object of
    // another shape is not shown.
    IMetaObjectModel* source = overlayProxy().source();
    // Both dimensions must match exactly. A 16 by 20 overlay on a 16 by 16 object is treated as no
    // overlay, not cut to fit.
    IMetaObjectModel* own = objectModel();
    if (proxyOrNull && (!source || !own || source->rowCount() != own->rowCount() ||
                        source->columnCount() != own->columnCount()))
        proxyOrNull = nullptr;
    if (MetaObjectModelProxy* proxy = grid_->proxy()) {
        proxy->setOverlayModel(proxyOrNull);
        grid_->markForRepaint();
    }
    // A view of the same model on this page that follows the grid's overlay
    // (the map graph) shows the same one (its own attach stops once both
    // show the same object).
    IMetaObjectModel* model = objectModel();
    txcore::IWorkPage* page = workPageOf(this);
    if (!model || !page)
        return;
    // The other views receive the overlay object, not this panel's proxy, so each one builds its
    // own connection to it.
    vellora::MetaObject* overlay = overlayObject();
    page->forEachView([&](wxWindow* window) {
        auto* view = dynamic_cast<MetaModelView*>(window);
        // Only a different view of the very same model that follows the grid is changed. Comparing
        // the overlay last skips views that already agree, which ends the round when such a view
        // attaches its overlay and looks back at this one.
        if (view && view != this && view->followsGridOverlay() && view->objectModel() == model &&
            view->overlayObject() != overlay)
            view->showOverlayObject(overlay);
    });
}

bool CommonGridPanel::sessionChangesShown() const
{
    MetaObjectModelProxy* proxy = grid_->proxy();
    return proxy && proxy->differenceMode();
}

void CommonGridPanel::toggleSessionChanges()
{
    if (MetaObjectModelProxy* proxy = grid_->proxy()) {
        proxy->setDifferenceMode(!proxy->differenceMode());
        // The sign makes the widest text wider: the cells are measured again.
        grid_->layoutNow();
        grid_->refreshView();
        grid_->Refresh(false);
    }
}

void CommonGridPanel::toggleRawValues()
{
    if (AbstractMetaObjectModelProxy* proxy = grid_->proxy()) {
        proxy->setRawMode(!proxy->rawMode());
        // Hexadecimal texts have widths of their own.
        grid_->layoutNow();
        grid_->markForRepaint();
    }
}

bool CommonGridPanel::rawValues() const
{
    AbstractMetaObjectModelProxy* proxy = grid_->proxy();
    return proxy && proxy->rawMode();
}

// ---- Following, trails, soft range ----

void CommonGridPanel::setFollowMode(FollowMode mode)
{
    // The mode can be changed from the tool bar, the property list or a command. Both grids are
    // updated first, so that the property values and tools refreshed below read the new mode.
    grid_->setFollowMode(mode);
    if (modelGrid_)
        modelGrid_->setFollowMode(mode);
    markModified();
    refreshPropertiesShown();
    toolBar_->refreshTools();
}

void CommonGridPanel::rebindLiveData()
{
    // Only the model grid is rebound from here. With the main grid showing, the call does nothing.
    if (modelGrid_)
        modelGrid_->rebindLiveData();
}

FollowMode CommonGridPanel::followMode() const
{
    return grid_->followMode();
}

void CommonGridPanel::selectSiteAtCursor()
{
    grid_->selectSiteAtCursor();
}

void CommonGridPanel::setTrailMode(TrailMode mode)
{
    // The mode is stored in the grid's trails object, so the repaint and the refreshes have to be
    // asked for separately.
    grid_->trails().setTrailMode(mode);
    grid_->markForRepaint();
    markModified();
    refreshPropertiesShown();
    toolBar_->refreshTools();
}

// Returns the choice as made, which may be Default. Whether trails are in fact drawn is answered
// by trailsEnabled.
TrailMode CommonGridPanel::trailMode() const
{
    return grid_->trails().trailMode();
}

bool CommonGridPanel::trailsEnabled() const
{
    return grid_->trailsShown();
}

void CommonGridPanel::toggleTrails()
{
    // The decision rests on whether trails are shown now, not on the stored mode. With the mode at
    // Default and trails visible, the first toggle gives Disabled and the next Enabled; toggling
    // never leads back to Default.
    setTrailMode(trailsEnabled() ? TrailMode::Disabled : TrailMode::Enabled);
}

void CommonGridPanel::configureTrails()
{
    grid_->trails().showConfigDialog(this);
}

void CommonGridPanel::resetTrails()
{
    grid_->resetTrails();
}

void CommonGridPanel::setSoftSelectionRange(double range)
{
    // Infinity and NaN both become 0. The test must come before the clamp, because comparisons
    // with NaN are false and std::clamp would let it through. A negative range such as -3 also
    // ends at 0, and one above the limit ends at the limit.
    if (!std::isfinite(range))
        range = 0.0;
    grid_->setSoftSelectionRange(std::clamp(range, 0.0, GridPanelLimits::kMaxSoftRange));
}

double CommonGridPanel::softSelectionRange() const
{
    const double range = grid_->softSelectionRange();
    // Remainders too small to matter are reported as exactly 0.0, which is also the default of the
    // soft range property.
    return range <= 2.220446049250313e-16 ? 0.0 : range;
}

void CommonGridPanel::setColourMode(int mode)
{
    // The valid modes are 0 to 5, the same six that addDisplayMenuItems lists. A mode of 9 is
    // taken as 5 and a negative one as 0.
    grid_->setColourMode(std::clamp(mode, 0, 5));
    grid_->markForRepaint();
    markModified();
    refreshPropertiesShown();
    toolBar_->refreshTools();
}

int CommonGridPanel::colourMode() const
{
    return grid_->colourMode();
}

void CommonGridPanel::interpolate(int mode)
{
    // Modes 1 and 2 mean rows and columns as the user sees them. With X and Y swapped they trade
    // places, 3 - 1 = 2 and 3 - 2 = 1, while mode 0 has no direction and stays as it is.
    if ((orientation() & 1) != 0 && (mode == 1 || mode == 2))
        mode = 3 - mode;
    grid_->interpolateSelection(mode);
}

String CommonGridPanel::selectedAxisText(int axis) const
{
    // Only the axes 0 and 1 exist. Another index yields an empty text instead of reaching the
    // grid.
    if (axis != 0 && axis != 1)
        return String();
    return grid_->axisSelectionText(axis);
}

void CommonGridPanel::setSelectedAxisText(const String& text, int axis)
{
    // A wrong axis is ignored completely, so the layout is not marked modified either.
    if (axis != 0 && axis != 1)
        return;
    grid_->setAxisSelectionText(text, axis);
    markModified();
}

void CommonGridPanel::setAutoFontSizeMode(YesNoDefault mode)
{
    // The three-way choice is stored as given, and only its resolved yes or no goes to the grid.
    // The property therefore still reads as default after the user option has decided the outcome.
    autoFontMode_ = mode;
    applyAutoFontSize();
}

void CommonGridPanel::setStretchAxesMode(YesNoDefault mode)
{
    stretchMode_ = mode;
    applyStretchAxes();
}

void CommonGridPanel::applyAutoFontSize()
{
    // Also run from onSettingsChanged, because a panel left at default has to pick up a changed
    // user option.
    grid_->setAutoFontSize(resolveYesNoDefault(autoFontMode_, options().autoSizeGrids));
}

void CommonGridPanel::applyStretchAxes()
{
    grid_->setStretchAxes(resolveYesNoDefault(stretchMode_, options().autoStretchGridAxes));
}

// Changes one orientation bit and leaves the other two alone. From 5, switching bit 2 off gives 1,
// and switching bit 1 on gives 7.
void CommonGridPanel::setOrientationBit(int bit, bool on)
{
    const int flags = orientation();
    const int next = on ? (flags | (1 << bit)) : (flags & ~(1 << bit));
    // Setting a bit to the value it already has ends here, so listeners of orientationChanged hear
    // about real changes only.
    if (next == flags)
        return;
    grid_->setOrientation(next);
    orientationChanged.emit();
}

// ---- MetaModelView ----

SiteSelection& CommonGridPanel::siteSelection()
{
    return grid_->selection();
}

// Takes over a selection from outside without sending it out again. The flag stays up for the
// whole copy, and a call that arrives meanwhile is ignored.
void CommonGridPanel::setSiteSelection(const ModelSelection& selection)
{
    if (applyingSelection_)
        return;
    // Sites cannot be selected without a model. The selection is kept only while a model from a
    // layout is awaited; in other cases it is dropped, so it cannot turn up later on an unrelated
    // object.
    if (!grid_->objectModel()) {
        // A layout read before its model was found: taken with the model.
        if (pendingIdentity_)
            pendingSelection_ = selection;
        return;
    }
    applyingSelection_ = true;
    grid_->selection().assign(selection);
    // The incoming selection covers value cells only. Axis selections left from before would
    // otherwise stand beside it.
    grid_->selection(MetaGrid2::XAxis).clear();
    grid_->selection(MetaGrid2::YAxis).clear();
    grid_->markForRepaint();
    applyingSelection_ = false;
}

bool CommonGridPanel::moveSelectionBy(int dx, int dy)
{
    return grid_->moveSelection(dx, dy);
}

bool CommonGridPanel::expandSelectionBy(int dx, int dy)
{
    return grid_->extendSelection(dx, dy);
}

void CommonGridPanel::collapseSelection()
{
    grid_->selectCurrentCell();
}

bool CommonGridPanel::selectToEdge(int dx, int dy)
{
    return grid_->moveCursorToEdge(dx, dy);
}

bool CommonGridPanel::expandSelectionToEdge(int dx, int dy)
{
    return grid_->extendSelectionToEdge(dx, dy);
}

// Entry point for a new, changed or null model. The sequence is deliberate: the view is bound
// first because later steps read objectModel(), and the overlay and the waiting selection come
// after the grid has its model because they work on what the grid holds then.
void CommonGridPanel::setModel(IMetaObjectModel* model)
{
    bindModel(model);
    if (model && GetSizer()) {
        // A model can exist without an object, as the placeholder for a missing one does. It is
        // still bound, but the notice is requested in place of the grid.
        showUnavailableNotice(model->getObject() == nullptr, grid_);
        if (model->getObject() && IsShown())
            grid_->Show();
    }
    if (model)
        rememberViewObject(model->getObject());
    markModified();
    grid_->setObjectModel(model);
    // The grid's new proxy shows the overlay too.
    if (overlayObject())
        attachOverlay(&overlayProxy());
    // The main grid may have been shown a few lines above. It is hidden again, since the model
    // grid is the visible one in this state.
    if (modelGrid_) {
        grid_->Hide();
        modelGrid_->setObjectModel(model);
    }
    // The selection read from the layout can be applied now that the grid has a model. It is
    // copied and cleared first, so it is used once and not again for the next model.
    if (model && pendingSelection_) {
        const ModelSelection selection = *pendingSelection_;
        pendingSelection_.reset();
        setSiteSelection(selection);
    }
    toolBar_->refreshValueModes();
    toolBar_->refreshTools();
    updateBestSize();
}

// Hands out the grid's proxy, not the bound model, so a caller sees the values with the proxy's
// raw, difference and overlay settings. It can be null.
IMetaObjectModel* CommonGridPanel::displayModel()
{
    return grid_->proxy();
}

int CommonGridPanel::orientation() const
{
    return grid_->orientation();
}

// ---- IObjectView ----

// ---- AppView ----

void CommonGridPanel::selectAll()
{
    grid_->selectAll();
}

void CommonGridPanel::selectNone()
{
    // The axes and the value cells keep separate selections, so each one has to be emptied. The
    // empty result is then sent to the other views directly.
    for (MetaGrid2::Area area : {MetaGrid2::XAxis, MetaGrid2::YAxis, MetaGrid2::Values})
        grid_->selection(area).clear();
    grid_->markForRepaint();
    propagateSelection();
}

bool CommonGridPanel::selectRow()
{
    grid_->selectRows();
    return true;
}

bool CommonGridPanel::selectColumn()
{
    grid_->selectColumns();
    return true;
}

void CommonGridPanel::copy()
{
    grid_->copySelection();
}

void CommonGridPanel::paste()
{
    grid_->pasteSelection();
}

void CommonGridPanel::onSettingsChanged(wxEvent& event)
{
    // Skipping the event lets further handlers receive it too; without this the settings change
    // would stop at this panel.
    event.Skip();
    applyAutoFontSize();
}

bool CommonGridPanel::Show(bool show)
{
    // While the unavailable notice is up the grid must stay hidden, so showing the panel then
    // leaves the grid alone.
    if (!unavailableNoticeShown())
        grid_->Show(show);
    return MetaModelView::Show(show);
}

void CommonGridPanel::setPageBackground(const wxColour& colour)
{
    SetBackgroundColour(colour);
}

// Reads and writes the layout with the same sequence of elements, so the order of the transfers
// must be the same in both directions. On loading, the model is set before the header choice and
// the overlay, which both depend on it. What cannot be found yet is remembered and looked up once
// more through CallAfter.
void CommonGridPanel::serialize(Archive& archive)
{
    const bool loading = archive.loading();
    adoptLayoutSession(*this, archive);
    // Remembered so that the panel can return to it at the end, should the reading in between
    // leave it without a session.
    txcore::IViewSession* kept = session();
    // The grid's orientation and object.
    std::int32_t orient = orientation();
    transferElement(archive, L"orient", orient);
    const ModelIdentity identity = transferModelIdentity(archive, objectModel());
    IMetaObjectModel* model = objectModel();
    bool shown = toolbarShown_;
    transferElement(archive, L"show_toolbar", shown);
    if (loading) {
        // The stored number is cut to the three known bits before the grid sees it.
        grid_->setOrientation(int(orient) & 7);
        auto* real = dynamic_cast<txcore::Session*>(session());
        // Objects can be looked up only in a full session, so another kind of view session finds
        // nothing here. An empty name means that the layout names no object. When the lookup
        // fails, the model already bound stays.
        if (real && !identity.name.empty())
            if (IMetaObjectModel* found = modelOfIdentity(*real, identity))
                model = found;
        setToolbarVisible(shown);
        // Leftovers of an earlier load are dropped, otherwise they could be applied over the
        // layout now being read.
        pendingIdentity_.reset();
        pendingSelection_.reset();
        if (!model && !identity.name.empty()) {
            // The view is read before its page reaches the session: the
            // model is looked up once it does.
            pendingIdentity_ = identity;
            GuardedPtr<GuardedObject> alive(static_cast<GuardedObject*>(this));
            // CallAfter runs the function from the event loop, after the current reading has
            // returned. The panel may have been closed by then, hence the guard.
            CallAfter([this, alive] {
                if (alive)
                    resolvePendingModel();
            });
        }
        setModel(model);
    }
    // The grid on the model grid, when it is shown: its own settings.
    bool headers = modelGrid_ != nullptr;
    transferElement(archive, L"separate_axis_headers", headers);
    if (loading)
        setModelGridShown(headers);
    // The element exists only when the model grid is in use. The model is set again after its
    // settings are read, so that the panel's object wins over one named in there.
    if (modelGrid_) {
        ArchiveElement element(L"metagrid", archive);
        if (element)
            modelGrid_->serialize(archive);
        // The panel's object rules (a pending one arrives through setModel).
        if (loading)
            modelGrid_->setObjectModel(objectModel());
    }
    txcore::AppView::serialize(archive);
    // The colour overlay, only when there is one.
    {
        ModelIdentity overlay;
        IMetaObjectModel* source = overlayProxy().source();
        // An overlay source without an object is not written, so a placeholder for a missing
        // overlay does not end up in the layout.
        if (!loading && source && source->getObject())
            overlay = source->getModelID();
        // When saving, the element is left out if there is no overlay. When loading, it has to be
        // tried to learn whether there is one, and the name stays empty if it is absent.
        if (loading || !overlay.name.empty()) {
            ArchiveElement element(L"overlay_model", archive);
            if (element)
                overlay.serialize(archive);
        }
        if (loading) {
            auto* real = dynamic_cast<txcore::Session*>(session());
            IMetaObjectModel* found =
                real && !overlay.name.empty() ? modelOfIdentity(*real, overlay) : nullptr;
            pendingOverlay_.reset();
            if (!found && !overlay.name.empty()) {
                pendingOverlay_ = overlay;
                GuardedPtr<GuardedObject> alive(static_cast<GuardedObject*>(this));
                // A second deferred call may already be queued for the model. The first to run
                // handles both pending identities and clears them, so the other finds nothing to
                // do.
                CallAfter([this, alive] {
                    if (alive)
                        resolvePendingModel();
                });
            }
            // With nothing found this passes null, which removes an overlay shown before the load.
            setOverlayModel(found);
        }
    }
    if (loading && !session())
        setSession(kept);
    if (loading)
        updateTitle();
    updateBestSize();
}

// Second and last attempt to find what the layout named. Each identity is cleared before its
// lookup, so a failure is not tried again.
void CommonGridPanel::resolvePendingModel()
{
    if (pendingOverlay_) {
        // The overlay goes first. If the model follows, setModel attaches an existing overlay once
        // more to the grid's new proxy, so nothing is lost by this order.
        const ModelIdentity overlay = *pendingOverlay_;
        pendingOverlay_.reset();
        if (!session())
            if (txcore::IViewHost* host = viewHost())
                setSession(host->session());
        if (auto* real = dynamic_cast<txcore::Session*>(session()))
            if (IMetaObjectModel* found = modelOfIdentity(*real, overlay))
                setOverlayModel(found);
    }
    if (!pendingIdentity_)
        return;
    const ModelIdentity identity = *pendingIdentity_;
    pendingIdentity_.reset();
    // By now the panel normally sits in its host, which can supply the session that was absent
    // during loading.
    if (!session())
        if (txcore::IViewHost* host = viewHost())
            setSession(host->session());
    auto* real = dynamic_cast<txcore::Session*>(session());
    IMetaObjectModel* found = real ? modelOfIdentity(*real, identity) : nullptr;
    // The waiting selection belongs to the object that was not found, so it goes too.
    if (!found) {
        pendingSelection_.reset();
        return;
    }
    // This also applies the waiting selection, which setSiteSelection stored while the identity
    // was pending.
    setModel(found);
    updateTitle();
}

// Builds the property list as pairs of getter and setter that work on the live panel and grid.
// Nothing is copied into the properties here, so resetPropertyValues has to be called when a value
// changes by another route, as the setters for follow mode, trails and colours do.
void CommonGridPanel::defineProperties(PropertyModel& model)
{
    MetaModelView::defineProperties(model);
    const auto text = [](const char* t) { return translate(String(t)); };
    // The property model can outlive the panel. Each getter then returns a neutral value and each
    // setter does nothing. The same guard covers the grid pointer, because the grid is a child
    // window of this panel.
    GuardedPtr<GuardedObject> alive(static_cast<GuardedObject*>(this));
    MetaGrid2* grid = grid_;
    const auto add = [&](auto property, PropertyCategory* category) {
        model.addProperty(property.get(), category);
    };

    PropertyCategory* appearance =
        model.findOrAddCategory(String("appearance"), text("Appearance"));
    {
        RealPropertyPolicy policy = realPolicy(SaveAlways, 2);
        // The default is the system's interface font size and so differs between machines. The
        // SaveAlways mode goes with this: a size equal to the local default is still written.
        policy.setDefault(
            wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).GetFractionalPointSize());
        policy.setLimits(GridPanelLimits::kMinFontSize, GridPanelLimits::kMaxFontSize);
        add(makeProperty(
                policy,
                describeProperty(String("font_size"), text("Font Size"),
                                 text("Size of the text used in the grid.")),
                [grid, alive] { return alive ? grid->fontSize() : 0.0; },
                [grid, alive](double size) {
                    // The value is clamped again here, so the grid stays within the limits even if
                    // the setter is called with a number that the policy has not checked.
                    if (alive)
                        grid->setFontSize(clampFontSize(size));
                }),
            appearance);
    }
    {
        RealPropertyPolicy policy = realPolicy(SaveIfChanged, 2);
        policy.setDefault(7.0);
        policy.setLimits(GridPanelLimits::kMinFontSize, GridPanelLimits::kMaxFontSize);
        add(makeProperty(
                policy,
                describeProperty(String("min_font_size"), text("Minimum Font Size"),
                                 text("Minimum size of the text used in the grid with auto font "
                                      "size.")),
                [grid, alive] { return alive ? grid->minFontSize() : 0.0; },
                [grid, alive](double size) {
                    if (alive)
                        grid->setMinFontSize(clampFontSize(size));
                }),
            appearance);
    }
    add(makeProperty(
            enumPolicy(YesNoDefault::defaultChoice),
            describeProperty(String("auto_font_size"), text("Auto Font Size"),
                             text("Automatically determine the font size based on the "
                                  "size of the grid.")),
            [this, alive] { return alive ? autoFontMode_ : YesNoDefault::defaultChoice; },
            [this, alive](YesNoDefault mode) {
                if (alive)
                    setAutoFontSizeMode(mode);
            }),
        appearance);
    add(makeProperty(
            enumPolicy(UserTextAlign::Center),
            describeProperty(String("text_align"), text("Text Align")),
            [grid, alive] { return alive ? grid->textAlign() : UserTextAlign::Center; },
            [grid, alive](UserTextAlign align) {
                if (alive)
                    grid->setTextAlign(align);
            }),
        appearance);
    add(makeProperty(
            enumPolicy(YesNoDefault::defaultChoice),
            describeProperty(String("stretch_axes"), text("Stretch Axes")),
            [this, alive] { return alive ? stretchMode_ : YesNoDefault::defaultChoice; },
            [this, alive](YesNoDefault mode) {
                if (alive)
                    setStretchAxesMode(mode);
            }),
        appearance);
    // Builds one cell size property from a panel field and the matching grid setter. The field is
    // what the getter reads, and the setter stores the clamped size there before passing it on, so
    // the list shows the size in force and not the one typed.
    const auto cellSize = [&](const char* key, const char* title, int CommonGridPanel::*member,
                              void (MetaGrid2::*setter)(int)) {
        SignedIntPolicy policy;
        policy.saveMode = SaveAlways;
        add(makeProperty(
                policy, describeProperty(String(key), text(title), text("Cell size control.")),
                [this, alive, member] { return alive ? this->*member : 0; },
                [this, alive, member, setter](int size) {
                    if (!alive)
                        return;
                    this->*member = clampCellSize(size);
                    (grid_->*setter)(this->*member);
                }),
            appearance);
    };
    cellSize("min_cell_w", "Min Cell Width", &CommonGridPanel::minCellWidth_,
             &MetaGrid2::setMinCellWidth);
    cellSize("min_cell_h", "Min Cell Height", &CommonGridPanel::minCellHeight_,
             &MetaGrid2::setMinCellHeight);
    cellSize("max_cell_w", "Max Cell Width", &CommonGridPanel::maxCellWidth_,
             &MetaGrid2::setMaxCellWidth);
    cellSize("max_cell_h", "Max Cell Height", &CommonGridPanel::maxCellHeight_,
             &MetaGrid2::setMaxCellHeight);
    // Decided once, while the list is built: the scaling property is offered only if the current
    // object is a fuel map.
    if (FuelMapTools::isFuelMap(objectModel())) {
        add(makeProperty(
                enumPolicy(ScalingMode::Normal),
                describeProperty(String("scaling_mode"), text("Scaling Mode"),
                                 text("Scaling mode of the fuel map.")),
                [this, alive] {
                    // The model is fetched at each call instead of being captured, because another
                    // model, or none, may be bound by then.
                    IMetaObjectModel* m = alive ? objectModel() : nullptr;
                    return m ? m->getScalingMode() : ScalingMode::Normal;
                },
                [this, alive](ScalingMode mode) {
                    if (IMetaObjectModel* m = alive ? objectModel() : nullptr) {
                        m->setScalingMode(mode);
                        grid_->markForRepaint();
                    }
                }),
            appearance);
    }
    add(makeProperty(
            enumPolicy(txcore::ColourMode::Default),
            describeProperty(String("colour_mode"), text("Colour Mode"),
                             text("Control how colours are displayed for this object.")),
            [grid, alive] {
                return alive ? txcore::ColourMode(grid->colourMode()) : txcore::ColourMode::Default;
            },
            [this, alive](txcore::ColourMode mode) {
                if (alive)
                    setColourMode(int(mode));
            }),
        appearance);
    add(makeProperty(
            enumPolicy(TextContrastMode::Default),
            describeProperty(String("auto_text_contrast"), text("Auto Text Contrast"),
                             text("Picks an appropriate text colour based upon the "
                                  "background colour automatically.")),
            [grid, alive] { return alive ? grid->textContrastMode() : TextContrastMode::Default; },
            [this, grid, alive](TextContrastMode mode) {
                if (!alive)
                    return;
                grid->setTextContrastMode(mode);
                // The main grid is hidden while the model grid is shown, so both need the mode for
                // the change to be visible now and kept after switching back.
                if (modelGrid_)
                    modelGrid_->setTextContrastMode(mode);
            }),
        appearance);
    add(makeProperty(
            enumPolicy(PositionBoxMode::Default),
            describeProperty(String("position_box"), text("Position Box"),
                             text("Box displaying the current site location when "
                                  "online.")),
            [grid, alive] { return alive ? grid->positionBoxMode() : PositionBoxMode::Default; },
            [grid, alive](PositionBoxMode mode) {
                if (alive)
                    grid->setPositionBoxMode(mode);
            }),
        appearance);
    add(makeProperty(
            enumPolicy(TrailMode::Default),
            describeProperty(String("motion_trails"), text("Show Trails"),
                             text("Display trails of where the site position has been "
                                  "over time when online.")),
            [this, alive] { return alive ? trailMode() : TrailMode::Default; },
            [this, alive](TrailMode mode) {
                if (alive)
                    setTrailMode(mode);
            }),
        appearance);
    {
        RealPropertyPolicy policy = realPolicy(SaveIfChanged, -1);
        policy.setDefault(2.0);
        add(makeProperty(
                policy,
                describeProperty(String("motion_trail_time"), text("Trail Time [s]"),
                                 text("Time that motion trails display for when online, "
                                      "in seconds.")),
                [grid, alive] {
                    // Trail time is held in microseconds and shown in seconds: 2500000 reads as
                    // 2.5.
                    return alive ? double(grid->trails().trailTimeMicroseconds()) / 1000000.0 : 0.0;
                },
                [grid, alive](double seconds) {
                    if (alive)
                        grid->trails().setTrailTime(clampTrailSeconds(seconds));
                }),
            appearance);
    }
    {
        // The property has no field of its own. Its value is whether the model grid exists, so it
        // agrees with setModelGridShown however that was called.
        BoolPropertyPolicy policy;
        policy.setDefault(false);
        add(makeProperty(
                policy,
                describeProperty(String("separate_axis_headers"), text("Separate Axis Headers"),
                                 text("Shows the axes in header windows beside the value "
                                      "cells.")),
                [this, alive] { return alive && modelGrid_ != nullptr; },
                [this, alive](bool on) {
                    if (alive)
                        setModelGridShown(on);
                }),
            appearance);
    }
    {
        BoolPropertyPolicy policy;
        policy.setDefault(true);
        add(makeProperty(
                policy,
                describeProperty(String("motion_trail_infinite"), text("Trails Infinite Time"),
                                 text("Motion trails set to infinite time.")),
                [grid, alive] { return alive && grid->trails().infinite(); },
                [grid, alive](bool on) {
                    if (alive)
                        grid->trails().setInfinite(on);
                }),
            appearance);
    }

    PropertyCategory* value = model.findOrAddCategory(String("value"), text("Value"));
    add(makeProperty(
            enumPolicy(DecimalPlaces::Auto),
            describeProperty(String("decimal_places"), text("Decimal Places"),
                             text("Overrides automatic decimal places.")),
            [grid, alive] {
                // The grid's number is forced into the range -1 to 8 before the cast, so the list
                // always gets a value from that range.
                return alive ? DecimalPlaces(std::clamp(grid->decimalPlaces(), -1, 8))
                             : DecimalPlaces::Auto;
            },
            [grid, alive](DecimalPlaces places) {
                const int n = std::clamp(int(places), -1, 8);
                // Other decimals change the width of the texts, so the cells are measured again,
                // but only after a real change. Choosing 8 when 8 is already set costs nothing.
                if (alive && n != grid->decimalPlaces()) {
                    grid->setDecimalPlaces(n);
                    grid->layoutNow();
                }
            }),
        value);

    PropertyCategory* selection = model.findOrAddCategory(String("selection"), text("Selection"));
    {
        RealPropertyPolicy policy = realPolicy(SaveIfChanged, -1);
        policy.setDefault(0.0);
        policy.setLimits(0.0, GridPanelLimits::kMaxSoftRange);
        add(makeProperty(
                policy,
                describeProperty(String("range"), text("Soft Selection Range"),
                                 text("Sets the 'soft' range of partially selected "
                                      "points.")),
                [this, alive] { return alive ? softSelectionRange() : 0.0; },
                [this, alive](double range) {
                    if (alive)
                        setSoftSelectionRange(range);
                }),
            selection);
    }
    add(makeProperty(
            enumPolicy(FollowMode::Off),
            describeProperty(String("follow_mode"), text("Follow ECU Mode"),
                             text("Follows the current site with the selection.")),
            [this, alive] { return alive ? followMode() : FollowMode::Off; },
            [this, alive](FollowMode mode) {
                if (alive)
                    setFollowMode(mode);
            }),
        selection);

    PropertyCategory* orientationCategory =
        model.findOrAddCategory(String("orientation"), text("Orientation"));
    const auto orientationBit = [&](const char* key, const char* title, const char* hint, int bit) {
        BoolPropertyPolicy policy;
        // The starting orientation counts as the default. With a value of 5, swapping and
        // inverting Y default to on and inverting X to off.
        policy.setDefault((initialOrientation_ & (1 << bit)) != 0);
        // The orientation is already written by serialize as one number. Saving the three switches
        // as well would store the same fact twice.
        policy.saveMode = SaveNever;
        add(makeProperty(
                policy, describeProperty(String(key), text(title), text(hint)),
                [this, alive, bit] { return alive && (orientation() & (1 << bit)) != 0; },
                [this, alive, bit](bool on) {
                    if (alive)
                        setOrientationBit(bit, on);
                }),
            orientationCategory);
    };
    orientationBit("swap_xy", "Swap X and Y", "Swaps X and Y axes.", 0);
    orientationBit("invert_x", "Invert X", "Inverts the X axis.", 1);
    orientationBit("invert_y", "Invert Y", "Inverts the Y axis.", 2);

    PropertyCategory* colours = model.findOrAddCategory(String("colours"), text("Colours"));
    {
        // The gradient properties have no getter and setter pair like the others; they are handed
        // the grid's own gradients to work with.
        RCPtr<SmartGradientProperty> fill(new SmartGradientProperty(
            String("gradient_fill"), text("Fill Gradient"), grid->valueGradient(),
            text("Gradient used for the fill depending upon value")));
        model.addProperty(fill.get(), colours);
        RCPtr<SmartGradientProperty> axis(new SmartGradientProperty(
            String("gradient_axis"), text("Axis Gradient"), grid->axisGradient(),
            text("Gradient used for the axis fill depending upon value")));
        model.addProperty(axis.get(), colours);
    }

    defineOverlayProperty(model, model.findOrAddCategory(String("overlays"), text("Overlays")));

    defineRangeProperties(model);
}

// ---- Context menu and commands ----

void CommonGridPanel::addContextMenuItems(gui::wx::MenuPopup& menu, txcore::MenuStyle style,
                                          wxContextMenuEvent* event)
{
    MetaModelView::addContextMenuItems(menu, style, event);
    GuardedPtr<GuardedObject> alive(static_cast<GuardedObject*>(this));
    addObjectViewMenuItems(*this, menu, [this, alive](gui::wx::MenuPopup& display) {
        if (alive)
            addDisplayMenuItems(display);
    });
    // Only the panel items depend on menuEnabled. The object and grid items are added in either
    // case.
    if (menuEnabled())
        addPanelMenuItems(menu);
    addGridMenuItems(menu);
}

void CommonGridPanel::addGridMenuItems(gui::wx::MenuPopup& menu)
{
    GuardedPtr<GuardedObject> alive(static_cast<GuardedObject*>(this));
    // Wraps a command so that it receives the panel by reference and runs only while the panel
    // exists, as a menu entry may be chosen after the view has closed.
    const auto guarded = [this, alive](auto fn) {
        return [this, alive, fn] {
            if (alive)
                fn(*this);
        };
    };
    addFollowModeMenu(menu, true);
    addFollowCommandItems(menu);
    gui::wx::MenuPopup* trails =
        menu.appendSubMenu(translate("&Trails"), gui::wx::loadIcon("trails.png"));
    addTrailModeMenu(*trails);
    gui::wx::MenuItem* raw =
        menu.appendCheckItem(translate("Show Ra&w Values"), rawValues(),
                             guarded([](CommonGridPanel& p) { p.toggleRawValues(); }));
    raw->SetHelp(translate("Show the sites as raw values."));
    // The entry is offered only when the proxy reports changes to compare. Without a proxy it is
    // left out too.
    if (MetaObjectModelProxy* proxy = grid_->proxy(); proxy && proxy->hasSessionChanges())
        menu.appendCheckItem(translate("View Session &Changes"), sessionChangesShown(),
                             guarded([](CommonGridPanel& p) { p.toggleSessionChanges(); }));
}

void CommonGridPanel::addDisplayMenuItems(gui::wx::MenuPopup& menu)
{
    GuardedPtr<GuardedObject> alive(static_cast<GuardedObject*>(this));
    gui::wx::MenuPopup* colours = menu.appendSubMenu(translate("&Colour"), gui::wx::Icon());
    // The position in this table is the mode number given to setColourMode. A new label has to go
    // in at its mode's index, and the loop bound and the clamp in setColourMode must grow with it.
    static const char* const labels[] = {"Default",    "None",     "State",
                                         "State Text", "Gradient", "State And Gradient"};
    for (int mode = 0; mode < 6; ++mode)
        colours->appendCheckItem(translate(labels[mode]), colourMode() == mode,
                                 [this, alive, mode] {
                                     if (alive)
                                         setColourMode(mode);
                                 });
}

void CommonGridPanel::addTrailModeMenu(gui::wx::MenuPopup& menu)
{
    GuardedPtr<GuardedObject> alive(static_cast<GuardedObject*>(this));
    menu.appendItem(translate("Configure Trails..."), [this, alive] {
        if (alive)
            configureTrails();
    });
    menu.appendItem(translate("Reset Trails"), [this, alive] {
        if (alive)
            resetTrails();
    });
    menu.appendSeparator();
    const TrailMode current = trailMode();
    // Shows the user what Default amounts to at the moment. It only picks the label and does not
    // affect the mode that is set.
    const bool preference = options().enableGridTrails;
    const auto item = [&](const char* label, TrailMode mode) {
        const auto choose = [this, alive, mode] {
            if (alive)
                setTrailMode(mode);
        };
        // The check mark goes by the stored mode, so Default stays marked as Default even though
        // trails are visibly on or off.
        if (mode == current)
            menu.appendCheckItem(translate(label), true, choose);
        else
            menu.appendItem(translate(label), choose);
    };
    item(preference ? "Default (Enabled)" : "Default (Disabled)", TrailMode::Default);
    item("Enabled", TrailMode::Enabled);
    item("Disabled", TrailMode::Disabled);
}

// As in most command handlers below, the arguments are ignored and the result is always true.
bool CommonGridPanel::onInterpolate(bool, ActionEventArgs&)
{
    interpolate(0);
    return true;
}

bool CommonGridPanel::onInterpolateRows(bool, ActionEventArgs&)
{
    // Rows are meant as seen on screen. The correction for swapped axes is made in interpolate, so
    // it must not be repeated here.
    interpolate(1);
    return true;
}

bool CommonGridPanel::onInterpolateCols(bool, ActionEventArgs&)
{
    interpolate(2);
    return true;
}

bool CommonGridPanel::onCopyFill(bool, ActionEventArgs&)
{
    showCopyFillDialog(*this);
    return true;
}

bool CommonGridPanel::onPercentChange(bool, ActionEventArgs&)
{
    // The tool commands return what openEditorTool reports, unlike the handlers that always return
    // true.
    return openEditorTool(EditorTool::PercentChange, *this);
}

bool CommonGridPanel::onFunction(bool, ActionEventArgs&)
{
    return openEditorTool(EditorTool::Function, *this);
}

bool CommonGridPanel::onSmooth(bool, ActionEventArgs&)
{
    return openEditorTool(EditorTool::Smoothing, *this);
}

bool CommonGridPanel::onFill(bool, ActionEventArgs&)
{
    return openEditorTool(EditorTool::SparseFill, *this);
}

bool CommonGridPanel::onToggleSiteLock(bool, ActionEventArgs&)
{
    toggleSelectedSitesLock(*this);
    return true;
}

bool CommonGridPanel::onUnlockAllSites(bool, ActionEventArgs&)
{
    unlockAllSites(*this);
    return true;
}

bool CommonGridPanel::onShowRawValues(bool, ActionEventArgs&)
{
    toggleRawValues();
    return true;
}

bool CommonGridPanel::onToggleFollowHard(bool, ActionEventArgs&)
{
    toggleFollowHard();
    return true;
}

bool CommonGridPanel::onToggleFollowSoft(bool, ActionEventArgs&)
{
    toggleFollowSoft();
    return true;
}

bool CommonGridPanel::onResetTrails(bool, ActionEventArgs&)
{
    // The command resets only trails that are being shown, while the menu entry and the tool bar
    // call resetTrails without this test. The result is true in both cases.
    if (trailsEnabled())
        resetTrails();
    return true;
}

bool CommonGridPanel::onConfigureTrails(bool, ActionEventArgs&)
{
    configureTrails();
    return true;
}

bool CommonGridPanel::onSelectSiteAtCursor(bool, ActionEventArgs&)
{
    selectSiteAtCursor();
    return true;
}

bool CommonGridPanel::onSetState(vellora::CalState state, bool, ActionEventArgs&)
{
    // The state is narrowed to one byte, the form in which the site helpers take it.
    setSelectedSitesState(*this, std::uint8_t(state));
    return true;
}

bool CommonGridPanel::onSelectState(vellora::CalState state, bool, ActionEventArgs&)
{
    selectSitesWithState(*this, std::uint8_t(state));
    return true;
}

bool CommonGridPanel::onColourMode(txcore::ColourMode mode, bool checked, ActionEventArgs&)
{
    // Choosing a mode acts only on the checked side. Unchecking leaves the mode as it is, because
    // there is no other mode to fall back to, and still returns true.
    if (checked)
        setColourMode(int(mode));
    return true;
}

} // namespace korr
