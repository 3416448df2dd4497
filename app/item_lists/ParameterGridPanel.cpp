/*
 * Puts a dockable list of live channels on screen: a ParameterGridPanel shows a grid over a
 * ParameterGridModel, and the model holds the rows, their limits and their requests at the ECU.
 * Painting goes through the cell renderer, which looks up the model entry behind a cell, colours
 * the cell and draws a bar under its text. User changes come in by drag and drop, the context menu
 * or the property page, and those paths end in the same panel setters. Property and menu callbacks
 * may run after the panel has gone, so they check a guarded pointer first. An open cell editor is
 * cancelled before rows are added, rebound or expanded here.
 */
#include "app/item_lists/ParameterGridPanel.h"

#include "app/calmodel/ISession.h"
#include "app/calmodel/ModelManager.h"
#include "app/calmodel/VdfObjectModel.h"
#include "app/docking/PlacedDockArea.h"
#include "app/docking/model/DockedWindow.h"
#include "app/docking/model/DockedWindowInfo.h"
#include "app/item_lists/ItemGridPainting.h"
#include "app/item_lists/LimitsDialog.h"
#include "app/item_lists/ParameterGridCellRenderPolicy.h"
#include "app/item_lists/ParameterGridModel.h"
#include "app/views/CommandIds.h"
#include "app/views/IViewHost.h"
#include "app/views/IWorkPage.h"
#include "app/views/ViewRegistry.h"
#include "core/foundation/archive/Archive.h"
#include "core/models/model/ModelEditorHost.h"
#include "core/models/model/ModelSelection.h"
#include "core/models/properties/BooleanPolicies.h"
#include "core/models/properties/ChoicePolicies.h"
#include "core/models/properties/Property.h"
#include "core/models/properties/PropertyModel.h"
#include "ecu/objects/ComType.h"
#include "ecu/objects/Parameter.h"
#include "ecu/transactions/Ecu.h"
#include "gui/graphics/Colours.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/ButtonEdit.h"
#include "gui/widgets/DragEventHandler.h"
#include "gui/widgets/DragInfo.h"
#include "gui/widgets/Menu.h"
#include "gui/windows/ModalLoop.h"
#include "platform/clock/Clock.h"

#include <wx/dc.h>
#include <wx/toplevel.h>

#include <algorithm>
#include <string>

namespace txcore {

using korr::ModelIndex;
using korr::String;
namespace gw = korr::gui::wx;
namespace pc = parametercells;

namespace {

// What the renderer needs to know about one painted cell. The pointers are borrowed from the
// grid's model and are looked up afresh for each paint step, not kept.
struct CellFacts
{
    ParameterGridModel* model = nullptr;
    korr::ParamEntry* entry = nullptr;
    ModelIndex index;
    // Stays -1 until the cell has been resolved to a valid index.
    int kind = -1;
    // True for a minimum or maximum row; `entry` is then that of the row above it in the tree,
    // since child rows have no entry of their own.
    bool child = false;
};

// Resolves a painted cell in steps and returns early with what it has. A null `model` means that
// the grid is not a parameter list; a null `entry` means an invalid index or an empty slot, so
// callers test both.
CellFacts factsOf(const gw::GridCellRenderInfo& info)
{
    CellFacts facts;
    auto* grid = dynamic_cast<AbstractVdfItemGrid*>(info.grid);
    facts.model = grid ? dynamic_cast<ParameterGridModel*>(grid->itemModel()) : nullptr;
    if (!facts.model || !grid->model())
        return facts;
    // The painted row counts expanded child rows too, so it can't be used as a model row directly.
    facts.index = grid->rootIndexOf(info.row, info.column);
    if (!facts.index.isValid())
        return facts;
    facts.kind = facts.model->columnKind(info.column);
    // A child index is told from a top level one by its private data. For a child the parent's row
    // is taken, as that is the row number entry() expects.
    facts.child = facts.index.privateData() != nullptr;
    const int row = facts.child ? facts.model->parent(facts.index).row() : facts.index.row();
    facts.entry = facts.model->entry(row);
    return facts;
}

// The object's own range as real values, 0 to 100 where it gives none.
ParameterBarRange objectRange(const korr::ParamEntry& entry)
{
    // Each end is replaced on its own: an object that gives just a raw minimum worth -40 gets the
    // range -40 to 100.
    ParameterBarRange range{0.0, 100.0};
    auto* type = dynamic_cast<vellora::ComType*>(entry.object);
    if (!type)
        return range;
    if (type->rawMinimum().isSet)
        range.lower = type->realFromRaw(type->rawMinimum().value).toDouble();
    if (type->rawMaximum().isSet)
        range.upper = type->realFromRaw(type->rawMaximum().value).toDouble();
    return range;
}

} // namespace

// ---- renderer ----

ParameterCellRenderer::~ParameterCellRenderer() = default;

// The base class fills in the normal colours first, because cellColours() starts from them.
// Selected cells keep the base result, so the selection stays visible whatever state the value is
// in.
void ParameterCellRenderer::prepare(korr::ui::GridCellRenderInfo& context)
{
    BasicGridCellRenderer::prepare(context);
    gw::GridCellRenderInfo& info = gw::GridCellRenderInfo::of(context);
    const CellFacts facts = factsOf(info);
    if (!facts.model || info.isSelected())
        return;
    const ParameterCellColours base{korr::RgbaColour::fromWxColour(info.textColour),
                                    korr::RgbaColour::fromWxColour(info.background)};
    // An entry that has had no value yet is coloured as if its raw value were 0.
    const ParameterCellColours colours =
        pc::cellColours(facts.entry, facts.kind, facts.child, facts.model->valuesLive(),
                        facts.entry ? facts.entry->value.value_or(0.0) : 0.0, base);
    info.textColour = gw::toColour(colours.text);
    info.background = gw::toColour(colours.background);
}

// Paints in layers: background, then bar, then ticks, then text. The text has to come last or the
// bar would cover it.
void ParameterCellRenderer::draw(korr::ui::GridCellRenderInfo& context)
{
    prepare(context);
    gw::GridCellRenderInfo& info = gw::GridCellRenderInfo::of(context);
    policy_.shrink(info);
    policy_.background(info);
    const CellFacts facts = factsOf(info);
    auto* grid = dynamic_cast<AbstractVdfItemGrid*>(info.grid);
    // A bar needs an object to convert raw values with, a grid in bar mode (display mode 2) and a
    // column that shows a value. Other cells get background and text alone.
    if (facts.entry && facts.entry->object && grid && grid->displayMode() == 2 &&
        pc::isValueColumn(facts.kind)) {
        // The object's own range is handed to barRange() together with the entry, which carries
        // the row's display limits.
        const ParameterBarRange own = objectRange(*facts.entry);
        const ParameterBarRange range = pc::barRange(*facts.entry, own.lower, own.upper);
        auto* panel = dynamic_cast<ParameterGridPanel*>(grid->GetParent());
        // Ticks belong to the current value column of a top level row; the child rows already show
        // the extremes as values. A grid that does not sit directly in a ParameterGridPanel has no
        // switch for them and shows them.
        const bool ticks = facts.kind == 1 && !facts.child && (!panel || panel->minMaxTicks());
        // The extremes are kept raw while the bar's range is real, so they are converted before
        // they are compared. One that has not been seen stays empty and gives no tick.
        const auto real = [&facts](const std::optional<double>& raw) -> std::optional<double> {
            if (!raw)
                return std::nullopt;
            return ParameterGridModel::realValue(*facts.entry, *raw);
        };
        const itemgrid::ValueBar bar =
            itemgrid::valueBar(gw::toUiRect(info.cellRect), range.lower, range.upper,
                               facts.model->cellValue(facts.index), facts.entry->centerZero,
                               ticks ? real(facts.entry->minimum) : std::nullopt,
                               ticks ? real(facts.entry->maximum) : std::nullopt);
        // Mixed from the cell's own two colours, so the bar follows whatever prepare() chose,
        // faint or alarm colours included.
        const wxColour fill = gw::toColour(
            korr::RgbaColour::mix(korr::RgbaColour::fromWxColour(info.background),
                                  korr::RgbaColour::fromWxColour(info.textColour), 0.35));
        // Without this the rectangle would get an outline in the pen left over from earlier
        // drawing.
        info.dc->SetPen(*wxTRANSPARENT_PEN);
        info.dc->SetBrush(wxBrush(fill));
        info.dc->DrawRectangle(gw::toWxRect(bar.fill));
        info.dc->SetPen(wxPen(info.textColour, 1));
        for (const std::optional<int>& tick : {bar.minimumTick, bar.maximumTick})
            if (tick)
                info.dc->DrawLine(*tick, info.cellRect.y + 1, *tick, info.cellRect.GetBottom());
    }
    policy_.text(info);
}

// ---- the "Limits" property ----

ParameterGridLimitsPolicy::ParameterGridLimitsPolicy() : displayText(korr::translate("{limits}"))
{
    // The property is just a way into the dialog. The limits themselves are archived with the rows
    // by the model.
    saveMode = korr::SaveNever;
}

wxWindow* ParameterGridLimitsPolicy::createButtonEdit(wxWindow* parent, const String& text,
                                                      std::function<void()> pressed)
{
    auto* edit = new gw::ButtonEdit(parent, text, String("..."), wxBORDER_NONE);
    edit->button()->clicked.connect(edit, std::move(pressed));
    return edit;
}

// Edits the limits of the selected entries of one or more lists in a single dialog. Nothing is
// opened if no selected row has an object, and nothing is written on cancel.
void ParameterGridLimitsPolicy::openLimitsDialog(const std::vector<ParameterGridPanel*>& panels)
{
    std::vector<korr::ParamEntry*> entries;
    // Guarded, because the modal loop below keeps handling events and a list can be closed
    // meanwhile.
    std::vector<korr::GuardedPtr<ParameterGridPanel>> owners;
    for (ParameterGridPanel* panel : panels) {
        if (!panel)
            continue;
        bool any = false;
        // An entry reached through two panels is edited once. A panel joins `owners` if it added
        // at least one entry, and the owners are what is marked and repainted at the end.
        for (korr::ParamEntry* e : panel->selectedEntries())
            if (std::find(entries.begin(), entries.end(), e) == entries.end()) {
                entries.push_back(e);
                any = true;
            }
        if (any)
            owners.emplace_back(panel);
    }
    if (entries.empty())
        return;
    bool accepted = false;
    {
        // The inner block ends the dialog's life before the lists are marked as changed and
        // repainted.
        korr::LimitsDialog dialog(owners.front().get(), 7);
        dialog.loadEntries(entries);
        accepted = gw::runModalLoop(dialog, [&dialog] { return dialog.ShowModal(); }) ==
                   korr::LimitsDialog::kOkId;
        // The lists may have gone while the dialog ran.
        bool alive = true;
        for (const auto& owner : owners)
            alive = alive && owner;
        // The entries are plain pointers into the lists' models. If even one list has gone,
        // nothing is saved to the others either, since `entries` no longer says which pointer came
        // from which list.
        if (accepted && alive)
            dialog.saveEntries(entries);
        accepted = accepted && alive;
    }
    if (!accepted)
        return;
    for (const auto& owner : owners) {
        owner->layoutModified();
        owner->refresh();
    }
}

// ---- panel ----

ParameterGridPanel::ParameterGridPanel(wxWindow* parent, bool freezable)
    : VdfItemGridPanel(parent, wxString("ParameterGridPanel"), wxTAB_TRAVERSAL),
      initialFreezable_(freezable)
{
    // The column kinds are set before the grid gets the model, so the grid starts out with its six
    // columns.
    auto* model = new ParameterGridModel();
    model->setColumnKinds({0, 1, 2, 3, 4, 5});
    model->setFreezable(freezable);
    setModel(model);
    setCellRenderer(new ParameterCellRenderer());
    grid()->setDisplayMode(2);
    // Channels dragged here from another list are added.
    for (wxWindow* window : {static_cast<wxWindow*>(this), static_cast<wxWindow*>(grid())}) {
        // Both windows are bound because the grid lies inside the panel and either one can be
        // under the pointer.
        window->Bind(gw::EVT_DRAG_OVER, &ParameterGridPanel::onDragOver, this);
        window->Bind(gw::EVT_DRAG_DROP, &ParameterGridPanel::onDrop, this);
    }
    // The selection's own properties come and go with it.
    grid()->selectionChanged.connect(this,
                                     [this](const korr::ModelSelection&) { redefineProperties(); });
    // The simulation columns' editors; the grid's other cells keep theirs.
    simulationEditors_ =
        std::make_unique<SimulationColumnEditors>(*grid(), grid()->editorFactory());
    // The timer is shared between users and may be absent; the panel then works without driving
    // simulated channels.
    simTimer_ = korr::gui::wx::AnimTimer::shared();
    if (simTimer_)
        simTick_ = simTimer_->tick.connect(this, [this] { simulatorTick(); });
    Layout();
}

// Runs on each timer tick and feeds simulated values into the rows. Returns 0 when nothing is
// being simulated, else what driveSimulatedChannels() reports.
int ParameterGridPanel::simulatorTick()
{
    // An own target wins over the global hook even when it is null, so an owner can switch
    // simulation off for this list alone.
    ISimulatedChannelTarget* target =
        hasOwnTarget_ ? ownTarget_ : SimulatedChannelTargetHook::get();
    ParameterGridModel* model = parameterModel();
    if (!target || !model || !target->isSimulating()) {
        // The interval starts again with the next tick that drives.
        simInterval_.restart();
        return 0;
    }
    // Time since the last tick that drove the channels. Because idle ticks restart the interval, a
    // pause in the simulation does not arrive here as one large step.
    const double elapsed = simInterval_.next(korr::platform::timeGetTime());
    return driveSimulatedChannels(*model, *target, elapsed);
}

// An entry is itself a SimWaveform, so the result points into the row and must not be kept after
// the row changes. Null for an empty slot or an index out of range.
korr::SimWaveform* ParameterGridPanel::waveformAt(int index) const
{
    return index < 0 ? nullptr : parameterModel()->entry(index);
}

// The order matters: the tick handler calls into this panel, so it is cut first. The open editor
// may have been made by the simulation editors, so it is closed before they are freed.
ParameterGridPanel::~ParameterGridPanel()
{
    simTick_.disconnect();
    if (grid())
        grid()->closeEditor(korr::CloseEditorAction::Cancel);
    simulationEditors_.reset();
}

// ---- drag and drop ----

std::vector<String> ParameterGridPanel::draggedNames()
{
    std::vector<String> names;
    // Hidden objects are left out, so a drag can carry fewer names than there are selected rows.
    for (vellora::MetaObject* object : selectedItems())
        if (!object->isHidden(nullptr))
            names.push_back(object->text(vellora::MetaObject::TextKind::Name));
    return names;
}

// Called for a drag that no window accepted. True means that a new list was opened for it.
bool ParameterGridPanel::dropNotTaken(const std::vector<String>& names, const gw::DragInfo* info)
{
    return dropOnFreeSpace(names, info) != nullptr;
}

// Opens a new list with the dragged channels when they are let go over the empty area of a movable
// page. Returns null, with no window left behind, if the drop is elsewhere or the page refuses the
// window.
ParameterGridPanel* ParameterGridPanel::dropOnFreeSpace(const std::vector<String>& names,
                                                        const gw::DragInfo* info)
{
    IWorkPage* page = nullptr;
    // The page may be several levels up, so the parents are walked until one of them belongs to a
    // work page.
    for (wxWindow* window = this; window && !page; window = window->GetParent())
        page = IWorkPage::fromWindow(window);
    auto* placed = page ? dynamic_cast<PlacedDockArea*>(page->pageArea()) : nullptr;
    wxWindow* target = gw::DragEventHandler::instance().hoverTarget();
    if (!target && info)
        target = wxFindWindowAtPoint(info->position);
    // The target has to be the dock area's host window itself. Over another docked window the
    // target is that window, and the drop is not taken here.
    if (!info || !placed || !placed->allowMove() || !target || target != placed->hostWindow())
        return nullptr;
    korr::ISession* source = model()->source();
    vellora::Ecu* unit = source ? source->ecu() : nullptr;
    vellora::Vdf* vdf = unit ? unit->vdf() : nullptr;
    if (!vdf || names.empty())
        return nullptr;
    // From here on the new window belongs to this function until the page takes it, so each
    // failure path destroys it.
    wxWindow* window =
        korr::ViewRegistry::instance().makeView(String("ParameterGridPanel"), page->pageWindow());
    auto* list = dynamic_cast<ParameterGridPanel*>(window);
    if (!list) {
        if (window)
            window->Destroy();
        return nullptr;
    }
    list->setSession(session());
    const String shown = title();
    // The new list takes over this list's title, or the translated "Channels" if it has none.
    list->setTitle(shown.empty() ? korr::translate(String("Channels")) : shown);
    // A name the definition does not know is skipped, so the new list can be shorter than the drag
    // or even empty.
    for (const String& name : names)
        if (vellora::MetaObject* object = vdf->findItem(name))
            list->addObject(object);
    list->refresh();
    // The new window gets the size of the frame around this list, or of the list itself if it has
    // no parent.
    wxWindow* sized = GetParent() ? GetParent() : this;
    const wxSize size = sized->GetSize();
    // addWindow() is given a size but no position, so the drop point has to be set beforehand.
    placed->setInsertPointFromScreen(info->position);
    auto* docked = new DockedWindow(window, list->title(), list->icon());
    // Holds on to the docked window until the function ends, also when the page refuses it.
    const DockComponentPtr keep(docked);
    if (!page->addWindow(docked, size.x, size.y)) {
        window->Destroy();
        return nullptr;
    }
    return list;
}

namespace {

// The dragged channel names, when the drag offers the channel format.
bool draggedChannels(gw::DragDropEvent& event, std::vector<String>& names, bool& ofClass)
{
    wxDataObject* data = event.dataObject();
    ofClass = false;
    if (!data || !data->IsSupported(wxDataFormat(wxString::FromUTF8(gw::kComponentDragFormat)),
                                    wxDataObject::Get))
        return false;
    // Another kind of data object may offer the same format. It still counts as a channel drag but
    // yields no names, and `ofClass` tells the caller so.
    if (auto* items = dynamic_cast<gw::ComponentDragData*>(data)) {
        ofClass = true;
        names.clear();
        items->namesFor(gw::kComponentDragFormat, names);
    }
    return true;
}

} // namespace

// Accepts channels from elsewhere as a copy, so the source list keeps its rows. Foreign formats
// and drags of this panel's own rows are skipped, which passes the event on to other handlers.
void ParameterGridPanel::onDragOver(gw::DragDropEvent& event)
{
    std::vector<String> names;
    bool ofClass = false;
    if (!draggedChannels(event, names, ofClass) ||
        (event.info() && isOwnRowDrag(event.info()->source))) {
        event.Skip();
        return;
    }
    event.setResult(wxDragCopy);
}

// Must turn away the same drags as onDragOver(), or the pointer would promise something the drop
// does not do.
void ParameterGridPanel::onDrop(gw::DragDropEvent& event)
{
    std::vector<String> names;
    bool ofClass = false;
    if (!draggedChannels(event, names, ofClass) ||
        (event.info() && isOwnRowDrag(event.info()->source))) {
        event.Skip();
        return;
    }
    // Reports a copy if at least one row was added. Names that match nothing give wxDragNone, so
    // the source learns that the drop had no effect.
    event.setResult(ofClass && dropNames(names) > 0 ? wxDragCopy : wxDragNone);
}

// Returns how many rows were added. The layout is marked as changed only when that is more than
// zero.
int ParameterGridPanel::dropNames(const std::vector<String>& names)
{
    grid()->closeEditor(korr::CloseEditorAction::Cancel);
    const int added = appendItemsByName(names);
    if (added > 0)
        layoutModified();
    return added;
}

// The cast is unchecked. It relies on the constructor having installed a ParameterGridModel, so a
// model of another type must not be set on this panel.
ParameterGridModel* ParameterGridPanel::parameterModel() const
{
    return static_cast<ParameterGridModel*>(model());
}

// Switches the bars without marking the layout as changed, which is what serialize() needs while
// loading. User actions go through setValueBars().
void ParameterGridPanel::setShowsBars(bool on)
{
    grid()->setDisplayMode(on ? 2 : 0);
    grid()->Refresh(false);
}

void ParameterGridPanel::setValueBars(bool on)
{
    // Setting the current state again is ignored, so it does not mark the layout as changed.
    if (on == showsBars())
        return;
    setShowsBars(on);
    layoutModified();
}

void ParameterGridPanel::setMinMaxTicks(bool on)
{
    if (on == minMaxTicks_)
        return;
    minMaxTicks_ = on;
    grid()->Refresh(false);
    layoutModified();
}

// The entries behind the selected rows, each once and in selection order. Rows with an empty slot
// are left out. The pointers stay valid only as long as the rows do.
std::vector<korr::ParamEntry*> ParameterGridPanel::selectedEntries()
{
    std::vector<korr::ParamEntry*> entries;
    for (int row : grid()->selectedListRows())
        if (korr::ParamEntry* e = parameterModel()->entry(row);
            e && e->object && std::find(entries.begin(), entries.end(), e) == entries.end())
            entries.push_back(e);
    return entries;
}

namespace {

// The value all the entries agree on, else -1 (also for none).
template <class Field>
int commonOf(const std::vector<korr::ParamEntry*>& entries, Field field)
{
    if (entries.empty())
        return -1;
    // Rates 3, 3, 3 give 3; rates 3, 5, 3 stop at the second entry and give -1.
    const int first = field(*entries.front());
    for (const korr::ParamEntry* e : entries)
        if (field(*e) != first)
            return -1;
    return first;
}

// Drops repeats and keeps the order of first sight: 4, 4, 2 becomes 4, 2.
std::vector<int> distinctRows(const std::vector<int>& rows)
{
    std::vector<int> out;
    for (int row : rows)
        if (std::find(out.begin(), out.end(), row) == out.end())
            out.push_back(row);
    return out;
}

} // namespace

// The result -1 matches the blank choice of the "Update Rate" property and leaves every rate in
// the menu unchecked.
int ParameterGridPanel::commonUpdateRate()
{
    return commonOf(selectedEntries(), [](const korr::ParamEntry& e) { return e.rate; });
}

void ParameterGridPanel::setUpdateRate(int rate)
{
    // The blank choice for a mixed selection has the value -1; choosing it leaves the rates alone.
    if (rate < 0)
        return;
    // A row listed twice is requested again just once.
    for (int row : distinctRows(grid()->selectedListRows()))
        parameterModel()->rerequest(row, rate);
    grid()->Refresh(false);
}

// Here -1 has two meanings, as it is also the stored value for "Auto". A selection with mixed
// places therefore shows as "Auto".
int ParameterGridPanel::commonDecimalPlaces()
{
    return commonOf(selectedEntries(), [](const korr::ParamEntry& e) { return e.decimalPlaces; });
}

void ParameterGridPanel::setDecimalPlaces(int places)
{
    for (int row : distinctRows(grid()->selectedListRows()))
        parameterModel()->setDecimalPlaces(row, places);
    refresh();
}

// Takes the whole list, not the selection, and passes over empty slots. Does nothing when no names
// are found or the panel has no view host.
void ParameterGridPanel::addToPcLogging()
{
    std::vector<String> names;
    ParameterGridModel* model = parameterModel();
    for (int row = 0; row < model->itemCount(); ++row)
        if (model->itemAt(row))
            names.push_back(model->itemName(row));
    IViewHost* host = viewHost();
    if (!names.empty() && host)
        host->addPcLoggingChannels(names);
}

// Appends a channel with its rate and, if `first` and `second` differ, one range used for both
// view and alarm. The two bounds are raw values, with the upper one first.
void ParameterGridPanel::addChannel(vellora::MetaObject* object, double first, double second,
                                    int rate)
{
    grid()->closeEditor(korr::CloseEditorAction::Cancel);
    ParameterGridModel* model = parameterModel();
    const int row = model->itemCount();
    model->setItemAt(row, object);
    korr::ParamEntry* added = model->entry(row);
    // No entry at the new row means that the object was not added, so there is nothing to set up.
    if (!added)
        return;
    model->rerequest(row, rate);
    auto* type = dynamic_cast<vellora::ComType*>(object);
    // Equal bounds stand for no range. The rate has been applied by then and the row keeps its
    // default limits.
    if (!type || first == second)
        return;
    korr::LimitRange range;
    range.lowerEnabled = range.upperEnabled = true;
    // With `first` 200 and `second` 50, the lower limit is the real value of raw 50 and the upper
    // one that of raw 200.
    range.lower = type->realFromRaw(vellora::Var::ofDouble(second));
    range.upper = type->realFromRaw(vellora::Var::ofDouble(first));
    model->setViewRange(row, range);
    model->setAlarmRange(row, range);
}

int ParameterGridPanel::entryCount() const
{
    return parameterModel()->itemCount();
}

// Gives 0 for a missing entry, which is also the fastest rate, so the result alone does not tell
// whether the row exists.
int ParameterGridPanel::updateRateAt(int index) const
{
    const korr::ParamEntry* e = parameterModel()->entry(index);
    return e ? e->rate : 0;
}

void ParameterGridPanel::setUpdateRateAt(int index, int rate)
{
    parameterModel()->rerequest(index, rate);
}

// Setting the item one past the last row makes the model append a row.
void ParameterGridPanel::addObject(vellora::MetaObject* object)
{
    parameterModel()->setItemAt(parameterModel()->itemCount(), object);
}

void ParameterGridPanel::setObjectAt(int index, vellora::MetaObject* object)
{
    // Unlike addObject(), an index equal to the row count is refused, so this replaces a row and
    // can't lengthen the list.
    if (index < 0 || index >= parameterModel()->itemCount())
        return;
    grid()->closeEditor(korr::CloseEditorAction::Cancel);
    parameterModel()->setItemAt(index, object);
}

vellora::MetaObject* ParameterGridPanel::channelObjectAt(int index) const
{
    const korr::ParamEntry* e = entryAtRow(index);
    return e ? e->object : nullptr;
}

korr::ParamEntry* ParameterGridPanel::entryAtRow(int index) const
{
    return index < 0 ? nullptr : parameterModel()->entry(index);
}

// Gives an empty id unless exactly one row is selected and its object is a Parameter.
korr::TMetaObjectID<vellora::Parameter> ParameterGridPanel::selectedChannel()
{
    const std::vector<int> rows = grid()->selectedListRows();
    if (rows.size() != 1)
        return {};
    const korr::ParamEntry* e = parameterModel()->entry(rows.front());
    auto* parameter = e ? dynamic_cast<vellora::Parameter*>(e->object) : nullptr;
    return parameter ? korr::TMetaObjectID<vellora::Parameter>::fromObject(parameter)
                     : korr::TMetaObjectID<vellora::Parameter>();
}

void ParameterGridPanel::setSelectedChannel(const korr::TMetaObjectID<vellora::Parameter>& id)
{
    // Read before the object is set, since the selection is gone afterwards. An id without an
    // object is ignored, so a row can't be emptied this way.
    const std::vector<int> rows = grid()->selectedListRows();
    if (rows.size() != 1 || !id.object())
        return;
    const int row = rows.front();
    grid()->closeEditor(korr::CloseEditorAction::Cancel);
    parameterModel()->setItemAt(row, id.object());
    // The model's reset drops the selection: the rebound row stays chosen.
    korr::ModelSelection keep;
    keep.selectRange(ModelIndex(row, 0), ModelIndex(row, 0));
    grid()->setSelection(keep);
    refresh();
}

void ParameterGridPanel::clearEntries()
{
    parameterModel()->clearItems();
}

void ParameterGridPanel::expandAll(bool expand)
{
    // Child rows come and go here and shift the rows below them, so an editor must not stay open
    // over a cell.
    grid()->closeEditor(korr::CloseEditorAction::Cancel);
    grid()->expandAll(expand);
}

gw::Icon ParameterGridPanel::icon()
{
    return gw::loadIcon("parameter.png");
}

// Builds the property page. It runs again on each change of selection, because the last group of
// properties describes the selected rows.
void ParameterGridPanel::defineProperties(korr::PropertyModel& properties)
{
    VdfItemGridPanel::defineProperties(properties);
    const auto text = [](const char* t) { return korr::translate(String(t)); };
    // A property can outlive the panel. Each getter and setter tests this first; getters then fall
    // back to false, -1 or an empty id.
    korr::GuardedPtr<korr::GuardedObject> alive(static_cast<korr::GuardedObject*>(this));
    korr::PropertyCategory* arrangement =
        properties.findOrAddCategory(String("arrangement"), text("Arrangement"));
    korr::PropertyCategory* data = properties.findOrAddCategory(String("data"), text("Data"));
    // The helper below captures this variable by reference, so it decides which category the next
    // property lands in. Changing it between calls moves the later properties.
    korr::PropertyCategory* values = data;
    const auto boolean = [&](const char* name, const char* label, const char* help, bool def,
                             std::function<bool()> get, std::function<void(bool)> set) {
        korr::BoolPropertyPolicy policy;
        policy.setDefault(def);
        auto property = korr::makeProperty(
            policy, korr::describeProperty(String(name), text(label), text(help)),
            [alive, get] { return alive && get(); },
            [alive, set](bool on) {
                if (alive)
                    set(on);
            });
        properties.addProperty(property.get(), values);
    };
    ParameterGridModel* model = parameterModel();
    boolean(
        "freezable", "Freezable", "Sets whether this view is frozen when 'Freeze Mode' is enabled.",
        initialFreezable_, [model] { return model->freezable(); },
        [model](bool on) { model->setFreezable(on); });
    values = arrangement;
    boolean(
        "expandable_minmax", "Expandable Min/Max",
        "Sets whether this view can display minimums/maximums in a tree based format.", false,
        [model] { return model->expandable(); },
        [this, model](bool on) {
            // The rows have no children until the model is expandable, so expanding has to come
            // second.
            model->setExpandable(on);
            if (on)
                grid()->expandAll(true);
        });
    boolean(
        "minmax_ticks", "Min/Max Ticks", "Sets whether this view displays min/max value telltales.",
        true, [this] { return minMaxTicks(); }, [this](bool on) { setMinMaxTicks(on); });
    boolean(
        "value_bars", "Value Bars",
        "Sets whether this view displays bars indicating values in the value column.", true,
        [this] { return valueBars(); }, [this](bool on) { setValueBars(on); });

    // The selection's own properties (not stored with the view).
    const std::vector<korr::ParamEntry*> entries = selectedEntries();
    // Nothing to describe if no selected row has an object.
    if (entries.empty())
        return;
    // Counts selected rows, not entries: one channel selected together with an empty slot gets the
    // plural heading and no "Channel" property.
    const bool single = grid()->selectedListRows().size() == 1;
    korr::PropertyCategory* selected = properties.findOrAddCategory(
        String("selected"), text(single ? "Selected Channel" : "Selected Channels"));
    if (single) {
        korr::MetaObjectIDPropertyPolicy<vellora::Parameter> policy;
        korr::ISession* source = model->source();
        korr::ModelManager* manager = source ? source->modelManager() : nullptr;
        // Without a session or model manager the property is still added, but with no candidates
        // to choose from.
        if (manager)
            policy.candidates = manager->parameterModel();
        policy.definition = source ? source->vdf() : nullptr;
        auto channel = korr::makeMetaObjectIDProperty(
            std::move(policy),
            korr::describeProperty(String(), text("Channel"),
                                   text("The currently selected channel."),
                                   korr::PropertyDescription::kNoMultiEdit),
            [alive, this] {
                return alive ? selectedChannel() : korr::TMetaObjectID<vellora::Parameter>();
            },
            [alive, this](const korr::TMetaObjectID<vellora::Parameter>& id) {
                if (alive)
                    setSelectedChannel(id);
            });
        properties.addProperty(channel.get(), selected);
    }
    korr::StringMapPolicy<int> rates;
    // Indexed by the rate, so it needs kMaxRate + 1 texts, eight for rates 0 to 7. The context
    // menu has its own list that must be kept in step.
    static const char* const kRateTexts[] = {
        "0 (Fastest)", "1 (Half Speed)", "2 (Quarter Speed)", "3 (Default)", "4", "5",
        "6",           "7 (Slowest)"};
    for (int rate = 0; rate <= ParameterGridModel::kMaxRate; ++rate)
        rates.entries.emplace_back(rate, text(kRateTexts[rate]));
    // Shown when the selected channels have different rates.
    rates.entries.emplace_back(-1, String());
    auto rate = korr::makeProperty(
        rates,
        korr::describeProperty(String(), text("Update Rate"),
                               text("Rate at which the selected channel(s) update.")),
        [alive, this] { return alive ? commonUpdateRate() : -1; },
        [alive, this](int value) {
            if (alive)
                setUpdateRate(value);
        });
    properties.addProperty(rate.get(), selected);
    // The value of this property is the panel itself, which gives the policy the lists to open the
    // dialog for. The setter is empty because the dialog writes straight to the entries.
    korr::GuardedPtr<ParameterGridPanel> self(this);
    auto limits = korr::makeProperty(
        ParameterGridLimitsPolicy(),
        korr::describeProperty(String(), text("Limits"),
                               text("Set up limits for the selected channel(s).")),
        [self] { return self; }, [](const korr::GuardedPtr<ParameterGridPanel>&) {});
    properties.addProperty(limits.get(), selected);
    korr::StringMapPolicy<int> places;
    // The choices are -1 and 0 to 8, the same range the model keeps in its archive.
    places.entries.emplace_back(-1, text("Auto"));
    for (int dp = 0; dp <= 8; ++dp)
        places.entries.emplace_back(dp, String::fromUtf8(std::to_string(dp)));
    auto decimals = korr::makeProperty(
        places,
        korr::describeProperty(String(), text("Decimal Places"),
                               text("Number of decimal places to display.")),
        [alive, this] { return alive ? commonDecimalPlaces() : -1; },
        [alive, this](int value) {
            if (alive)
                setDecimalPlaces(value);
        });
    properties.addProperty(decimals.get(), selected);
}

// Saves or loads the view's own switches, then the base part, then the rename flag. One code path
// serves both directions.
void ParameterGridPanel::serialize(korr::Archive& archive)
{
    // The locals start from the current state, so an element that is absent on loading leaves its
    // setting as it was.
    bool freezable = parameterModel()->freezable();
    bool expandable = parameterModel()->expandable();
    bool ticks = minMaxTicks_;
    bool bars = valueBars();
    korr::transferElement(archive, L"freezable", freezable);
    korr::transferElement(archive, L"expandable_minmax", expandable);
    korr::transferElement(archive, L"minmax_ticks", ticks);
    korr::transferElement(archive, L"value_bars", bars);
    if (archive.loading()) {
        parameterModel()->setFreezable(freezable);
        parameterModel()->setExpandable(expandable);
        // Set directly, and the bars through setShowsBars(), because the user setters would mark
        // the layout as changed just by loading it.
        minMaxTicks_ = ticks;
        setShowsBars(bars);
    }
    VdfItemGridPanel::serialize(archive);
    // A list saved before it was called "Channels" has no flag: it is
    // renamed when it is first attached to its tab.
    bool upgrade = archive.loading() ? true : needNameUpgrade_;
    korr::transferElement(archive, L"need_name_upgrade", upgrade);
    if (archive.loading()) {
        needNameUpgrade_ = upgrade;
        // Comes after the base part has been read, so that the loaded rows are the ones opened.
        if (expandable)
            grid()->expandAll(true);
    }
}

void ParameterGridPanel::setDockedWindow(DockedWindow* window, DockedWindowInfo* tab)
{
    // Waits for a call with a tab, as the title is kept there. The flag is cleared at that first
    // tab even if the title is left alone, so the check happens once. A title other than the
    // translated "Parameters" is taken as the user's own and kept.
    if (needNameUpgrade_ && tab) {
        needNameUpgrade_ = false;
        if (tab->title == korr::translate(String("Parameters")))
            tab->title = korr::translate(String("Channels"));
    }
    VdfItemGridPanel::setDockedWindow(window, tab);
}

void ParameterGridPanel::addContextMenuItems(gw::MenuPopup& menu, MenuStyle style,
                                             wxContextMenuEvent* event)
{
    VdfItemGridPanel::addContextMenuItems(menu, style, event);
    const auto text = [](const char* t) { return korr::translate(String(t)); };
    korr::GuardedPtr<korr::GuardedObject> alive(static_cast<korr::GuardedObject*>(this));
    // Wraps a menu action so that it does nothing if the panel has gone by the time the item is
    // chosen.
    const auto guarded = [alive, this](std::function<void(ParameterGridPanel&)> action) {
        return [alive, this, action] {
            if (alive)
                action(*this);
        };
    };
    // The separator is needed only if the base class has put items above it.
    if (menu.GetMenuItemCount() > 0)
        menu.appendSeparator();
    if (!grid()->selectedListRows().empty()) {
        static const char* const kRateItems[] = {
            "0 (Fastest)", "1 (Half Speed)", "2 (Quarter Speed)", "3 (Default)", "4", "5",
            "6",           "7 (Slowest)"};
        gw::MenuPopup* rates = menu.appendSubMenu(text("Update Rate"), gw::Icon());
        const int common = commonUpdateRate();
        for (int rate = 0; rate <= ParameterGridModel::kMaxRate; ++rate)
            rates->appendCheckItem(text(kRateItems[rate]), rate == common,
                                   guarded([rate](ParameterGridPanel& panel) {
                                       // The property page shows the rate as well, so it is
                                       // rebuilt along with the repaint.
                                       panel.setUpdateRate(rate);
                                       panel.redefineProperties();
                                       panel.refresh();
                                   }));
        IViewHost* host = viewHost();
        // When the host has a command for this, its label, help and shortcut replace the defaults,
        // so the menu matches the command. The action still goes straight to this panel.
        gw::Action* limits = host ? host->command(cmd::context::setLimits) : nullptr;
        String label = text("Set &Limits...");
        String help = text("Set up limits for the selected channel(s).");
        if (limits) {
            label = limits->plainLabel();
            help = limits->statusText();
            // In a wx menu label the text after a tab is shown as the shortcut.
            if (!limits->shortcutText().empty())
                label = label + String("\t") + limits->shortcutText();
        }
        menu.appendItemWithHelp(label, help, gw::Icon(), guarded([](ParameterGridPanel& panel) {
                                    panel.openLimitsDialog();
                                }));
    }
    menu.appendItemWithHelp(text("Add to PC Logging"),
                            text("Adds the channels in this list to the PC logging page."),
                            gw::loadIcon("logger.png"),
                            guarded([](ParameterGridPanel& panel) { panel.addToPcLogging(); }));
    // The label reflects the state when the menu was built, while the action reads the state again
    // when it runs.
    menu.appendItemWithHelp(
        text(minMaxTicks_ ? "Hide Min/Max Ticks" : "Show Min/Max Ticks"),
        text("Show/Hide min/max tick lines on view."), gw::Icon(),
        guarded([](ParameterGridPanel& panel) { panel.setMinMaxTicks(!panel.minMaxTicks()); }));
    menu.appendItemWithHelp(
        text(valueBars() ? "Hide Value Bars" : "Show Value Bars"),
        text("Show/Hide value bars on view."), gw::Icon(),
        guarded([](ParameterGridPanel& panel) { panel.setValueBars(!panel.valueBars()); }));
    // Without expandable rows there are no minimum and maximum rows to open or close.
    if (parameterModel()->expandable()) {
        menu.appendItemWithHelp(text("Expand All (Mins/Maxes)"),
                                text("Expand all items (show minimums and maximums)."), gw::Icon(),
                                guarded([](ParameterGridPanel& panel) { panel.expandAll(true); }));
        menu.appendItemWithHelp(text("Collapse All (Mins/Maxes)"),
                                text("Collapse all items (hide minimums and maximums)."),
                                gw::Icon(),
                                guarded([](ParameterGridPanel& panel) { panel.expandAll(false); }));
    }
}

void ParameterGridPanel::openLimitsDialog()
{
    ParameterGridLimitsPolicy::openLimitsDialog({this});
}

// Returns true even when no channel is selected or the dialog is cancelled.
bool ParameterGridPanel::onSetLimits(bool, ActionEventArgs&)
{
    openLimitsDialog();
    return true;
}

// Rows hold their live requests at the ECU only while active, so a hidden list asks for no values.
// The model is switched first and then the window.
bool ParameterGridPanel::Show(bool show)
{
    parameterModel()->setActive(show);
    return VdfItemGridPanel::Show(show);
}

} // namespace txcore
