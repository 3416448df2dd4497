/*
 * Paints parameter entries as state-coloured grid cells, with an optional bar behind the value,
 * and hosts them in a panel that handles properties, archiving, limits and deletion. For each cell
 * the renderer maps the tree position to a model entry, derives the colours from that entry and
 * the ECU's online state, then draws the layers from back to front. The panel installs the model
 * and the renderer in its constructor, and its later methods reach the entries through that same
 * model. Bars are switched through the grid's display mode, which the renderer reads at each draw.
 */
#include "app/editors/ParameterGridPanel.h"

#include "app/editors/ItemGridPainting.h"
#include "app/editors/LimitsDialog.h"
#include "app/editors/ParameterGridCellRenderPolicy.h"
#include "app/editors/ParameterGridModel.h"
#include "core/foundation/archive/Archive.h"
#include "core/models/model/ModelSelection.h"
#include "core/models/properties/BooleanPolicies.h"
#include "core/models/properties/Property.h"
#include "core/models/properties/PropertyModel.h"
#include "ecu/objects/ComType.h"
#include "ecu/transactions/Ecu.h"
#include "gui/graphics/Colours.h"
#include "gui/graphics/LoadIcon.h"

#include <wx/dc.h>

namespace txcore {

using korr::ModelIndex;
using korr::String;
namespace gw = korr::gui::wx;
namespace pc = parametercells;

namespace {

// What the renderer knows about one cell. The defaults stand for a cell that could not be
// resolved, so callers test model and entry before using them.
struct CellFacts
{
    ParameterGridModel* model = nullptr;
    korr::ParamEntry* entry = nullptr;
    ModelIndex index;
    int kind = -1;
    bool child = false;
};

CellFacts factsOf(const gw::GridCellRenderInfo& info)
{
    CellFacts facts;
    auto* grid = dynamic_cast<AbstractVdfItemGrid*>(info.grid);
    facts.model = grid ? dynamic_cast<ParameterGridModel*>(grid->itemModel()) : nullptr;
    if (!facts.model || !grid->model())
        return facts;
    // The grid shows a tree, so the painted row is not the entry's row once children are expanded;
    // the index is translated back to the item model first.
    facts.index = grid->fromTree(grid->model()->index(info.row, info.column));
    if (!facts.index.isValid())
        return facts;
    facts.kind = facts.model->columnKind(info.column);
    // Private data in the index marks a child row. Its entry is found through the parent: for a
    // child of the entry in row 5, entry(5) is read, whatever the child's own row is.
    facts.child = facts.index.privateData() != nullptr;
    const int row = facts.child ? facts.model->parent(facts.index).row() : facts.index.row();
    facts.entry = facts.model->entry(row);
    return facts;
}

// The object's own range as real values, 0 to 100 where it gives none.
ParameterBarRange objectRange(const korr::ParamEntry& entry)
{
    ParameterBarRange range{0.0, 100.0};
    auto* type = dynamic_cast<vellora::ComType*>(entry.object);
    if (!type)
        return range;
    // Each end is replaced on its own, so an object with only a raw maximum, worth 250 as a real
    // value, gives 0 to 250.
    if (type->rawMinimum().isSet)
        range.lower = type->realFromRaw(type->rawMinimum().value).toDouble();
    if (type->rawMaximum().isSet)
        range.upper = type->realFromRaw(type->rawMaximum().value).toDouble();
    return range;
}

} // namespace

// ---- renderer ----

ParameterCellRenderer::~ParameterCellRenderer() = default;

void ParameterCellRenderer::prepare(korr::ui::GridCellRenderInfo& context)
{
    // The base class runs first because the text and background colours it leaves in the info are
    // the starting colours below.
    BasicGridCellRenderer::prepare(context);
    gw::GridCellRenderInfo& info = gw::GridCellRenderInfo::of(context);
    const CellFacts facts = factsOf(info);
    // Selected cells keep the base colours, so the state colours never hide the selection.
    if (!facts.model || info.isSelected())
        return;
    vellora::Ecu* ecu = facts.model->ecu();
    const ParameterCellColours base{korr::RgbaColour::fromWxColour(info.textColour),
                                    korr::RgbaColour::fromWxColour(info.background)};
    // The entry may be null here; it is passed on as such, and a missing entry or value counts as
    // 0.0.
    const ParameterCellColours colours =
        pc::cellColours(facts.entry, facts.kind, facts.child, ecu && ecu->isOnline(),
                        facts.entry ? facts.entry->value.value_or(0.0) : 0.0, base);
    info.textColour = gw::toColour(colours.text);
    info.background = gw::toColour(colours.background);
}

// Layers go background, bar, ticks, text, so the value is drawn over its bar. Preparing comes
// first because the bar takes its colours from the info.
void ParameterCellRenderer::draw(korr::ui::GridCellRenderInfo& context)
{
    prepare(context);
    gw::GridCellRenderInfo& info = gw::GridCellRenderInfo::of(context);
    policy_.shrink(info);
    policy_.background(info);
    const CellFacts facts = factsOf(info);
    auto* grid = dynamic_cast<AbstractVdfItemGrid*>(info.grid);
    // Display mode 2 is the one setShowsBars switches on.
    if (facts.entry && facts.entry->object && grid && grid->displayMode() == 2 &&
        pc::isValueColumn(facts.kind)) {
        const ParameterBarRange range = pc::barRange(*facts.entry, objectRange(*facts.entry).lower,
                                                     objectRange(*facts.entry).upper);
        // Ticks for the lowest and highest value appear only in kind 1 columns of top-level rows;
        // child rows get the bar alone.
        const bool ticks = facts.kind == 1 && !facts.child;
        // The entry stores its extremes raw while the bar is scaled in real values. An extreme not
        // yet set stays empty and yields no tick.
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
        // Mixing the cell's own two colours keeps the bar in step with the state colours.
        const wxColour fill = gw::toColour(
            korr::RgbaColour::mix(korr::RgbaColour::fromWxColour(info.background),
                                  korr::RgbaColour::fromWxColour(info.textColour), 0.35));
        info.dc->SetPen(*wxTRANSPARENT_PEN);
        info.dc->SetBrush(wxBrush(fill));
        info.dc->DrawRectangle(gw::toWxRect(bar.fill));
        info.dc->SetPen(wxPen(info.textColour, 1));
        // wxWidgets leaves out a line's end point, so a cell at y 10 with height 20 gets a tick
        // from 11 to 28, one pixel short of either edge.
        for (const std::optional<int>& tick : {bar.minimumTick, bar.maximumTick})
            if (tick)
                info.dc->DrawLine(*tick, info.cellRect.y + 1, *tick, info.cellRect.GetBottom());
    }
    policy_.text(info);
}

// ---- panel ----

ParameterGridPanel::ParameterGridPanel(wxWindow* parent)
    : VdfItemGridPanel(parent, wxString("ParameterGridPanel"), wxTAB_TRAVERSAL)
{
    auto* model = new ParameterGridModel();
    model->setColumnKinds({0, 1, 2, 3, 4, 5});
    setModel(model);
    setCellRenderer(new ParameterCellRenderer());
    Layout();
}

ParameterGridPanel::~ParameterGridPanel() = default;

ParameterGridModel* ParameterGridPanel::parameterModel() const
{
    // The cast is unchecked and relies on the constructor's model staying installed; a model of
    // another type would need a dynamic cast here.
    return static_cast<ParameterGridModel*>(model());
}

void ParameterGridPanel::setShowsBars(bool on)
{
    grid()->setDisplayMode(on ? 2 : 0);
    grid()->Refresh(false);
}

// Rows without an entry, or whose entry has no object, are skipped, so the result can be shorter
// than the selection or empty.
std::vector<korr::ParamEntry*> ParameterGridPanel::selectedEntries()
{
    std::vector<korr::ParamEntry*> entries;
    for (int row : grid()->selectedListRows())
        if (korr::ParamEntry* e = parameterModel()->entry(row); e && e->object)
            entries.push_back(e);
    return entries;
}

gw::Icon ParameterGridPanel::icon()
{
    return gw::loadIcon("parameter.png");
}

void ParameterGridPanel::defineProperties(korr::PropertyModel& properties)
{
    VdfItemGridPanel::defineProperties(properties);
    const auto text = [](const char* t) { return korr::translate(String(t)); };
    // Property accessors can outlive the panel. They test this guard before touching the captured
    // model or panel; afterwards reads give false and writes do nothing.
    korr::GuardedPtr<korr::GuardedObject> alive(static_cast<korr::GuardedObject*>(this));
    korr::PropertyCategory* values = properties.findOrAddCategory(String("value"), text("Value"));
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
        "freezable", "Freezable", "Shows the values held while Freeze Mode is on.", true,
        [model] { return model->freezable(); }, [model](bool on) { model->setFreezable(on); });
    boolean(
        "expandable_minmax", "Minimum and Maximum Rows",
        "Shows the lowest and highest value seen as rows under each entry.", false,
        [model] { return model->expandable(); },
        [this, model](bool on) {
            // The child rows must be enabled before they can be expanded.
            model->setExpandable(on);
            if (on)
                grid()->expandAll(true);
        });
}

// Serves both directions: the locals start with the current flags for saving, and reach the model
// only when loading.
void ParameterGridPanel::serialize(korr::Archive& archive)
{
    bool freezable = parameterModel()->freezable();
    bool expandable = parameterModel()->expandable();
    korr::transferElement(archive, L"freezable", freezable);
    korr::transferElement(archive, L"expandable_minmax", expandable);
    if (archive.loading()) {
        parameterModel()->setFreezable(freezable);
        parameterModel()->setExpandable(expandable);
    }
    VdfItemGridPanel::serialize(archive);
    // Expanding waits until the base class has read its own part, so it acts on the restored grid.
    if (archive.loading() && expandable)
        grid()->expandAll(true);
}

// Returns true for an empty selection and a cancelled dialog as well; entries are written back
// only after OK.
bool ParameterGridPanel::onSetLimits(bool, ActionEventArgs&)
{
    const std::vector<korr::ParamEntry*> entries = selectedEntries();
    if (entries.empty())
        return true;
    korr::LimitsDialog dialog(this, 7);
    dialog.loadEntries(entries);
    if (dialog.ShowModal() == korr::LimitsDialog::kOkId) {
        dialog.saveEntries(entries);
        layoutModified();
        refresh();
    }
    return true;
}

bool ParameterGridPanel::deleteSelection()
{
    // All rows are gathered before any is removed. Deleting rows 2 and 5 one at a time would shift
    // the second to row 4 after the first removal.
    korr::ModelSelection rows;
    for (int row : grid()->selectedListRows())
        rows.selectRange(ModelIndex(row, 0), ModelIndex(row, 0));
    return parameterModel()->removeRows(rows);
}

bool ParameterGridPanel::Show(bool show)
{
    // The model's active state follows the requested visibility and is set before the window
    // changes, even if the base call then reports no change.
    parameterModel()->setActive(show);
    return VdfItemGridPanel::Show(show);
}

} // namespace txcore
