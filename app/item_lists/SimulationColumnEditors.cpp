/*
 * Supplies the in-place editors for a parameter list's waveform and script cells and passes other
 * cells to the factory given as fallback. createEditor asks ownsCell first, then builds a field
 * whose callbacks share an EditorSlot with the grid and the row. Waveform callbacks go through
 * static setters that look the entry up again at the moment of writing and end in a model reset.
 * Cancelling marks the slot dropped, so signals the field still sends while closing write nothing.
 * Script cells edit through owner objects kept here, which are pruned as their entries leave the
 * list.
 */
#include "app/item_lists/SimulationColumnEditors.h"

#include "app/calmodel/SimWaveform.h"
#include "app/item_lists/ParameterGridModel.h"
#include "app/item_lists/VdfItemGrid.h"
#include "app/script_tools/ScriptEditorFrame.h"
#include "app/scripting/IScriptable.h"
#include "core/models/model/ModelEditorHost.h"
#include "gui/controls/DataBoundComboBox.h"
#include "gui/widgets/DoubleEdit.h"

#include <cmath>
#include <memory>

namespace txcore {

namespace gw = korr::gui::wx;
using korr::ModelIndex;
using Shape = korr::SimWaveformShape;

namespace {

ParameterGridModel* parameterModelOf(AbstractVdfItemGrid* grid)
{
    return grid ? dynamic_cast<ParameterGridModel*>(grid->itemModel()) : nullptr;
}

// What a setter reaches: the row's entry while the grid and the row last.
korr::ParamEntry* entryOf(AbstractVdfItemGrid* grid, int row, ParameterGridModel*& model)
{
    // The model is handed out along with the entry so that a setter resets the same model it wrote
    // to. A row past the end, as after a removal while the field was open, gives null.
    model = parameterModelOf(grid);
    if (!model || row < 0 || row >= model->itemCount())
        return nullptr;
    return model->entry(row);
}

} // namespace

// The row's channel script as the script editors see it. The entry is held
// weakly: once it left the list the owner edits nothing.
class SimulationColumnEditors::EntryScriptOwner : public IScriptable
{
public:
    EntryScriptOwner(const std::shared_ptr<korr::ParamEntry>& entry, ParameterGridModel* model)
        : entry_(entry), model_(model)
    {}

    korr::String scriptSourceName() const override { return scriptTitle(); }
    korr::String scriptTitle() const override { return korr::translate("Channel script"); }
    korr::String script() const override
    {
        const std::shared_ptr<korr::ParamEntry> entry = entry_.lock();
        return entry ? entry->script() : korr::String();
    }
    void setScript(const korr::String& text) override
    {
        // The lock keeps the entry alive through the signals below, even if a listener removes its
        // row. Unchanged text returns early, without a signal or a reset.
        const std::shared_ptr<korr::ParamEntry> entry = entry_.lock();
        if (!entry || text == entry->script())
            return;
        entry->setScript(text);
        changed.emit();
        // The reset stays last: it can lead to pruneScriptOwners, which destroys this owner if its
        // entry has left the list.
        if (ParameterGridModel* model = model_.get())
            model->emitReset();
    }
    // An expired owner locks to null and so matches a null entry; test expired() first wherever a
    // row may have no entry.
    bool isFor(const korr::ParamEntry* entry) const { return entry_.lock().get() == entry; }
    bool expired() const { return entry_.expired(); }

private:
    std::weak_ptr<korr::ParamEntry> entry_;
    korr::GuardedPtr<ParameterGridModel> model_;
};

SimulationColumnEditors::SimulationColumnEditors(AbstractVdfItemGrid& grid,
                                                 korr::ui::ModelEditorFactory* fallback)
    : grid_(&grid), fallback_(fallback)
{
    grid.setEditorFactory(this);
    // The grid's own Escape closes with Cancel before the field hears it.
    closing_ = grid.editorClosing.connect(
        &grid, [this](wxWindow* closing, korr::CloseEditorAction action, bool&, bool&) {
            // Closings with another action leave the flag alone, so a value the field reports
            // while closing is still written.
            if (closing && closing == open_ && openSlot_ &&
                action == korr::CloseEditorAction::Cancel)
                openSlot_->dropped = true;
        });
}

SimulationColumnEditors::~SimulationColumnEditors()
{
    // The handlers capture this and walk scriptOwners_, so they are cut off before the owners are
    // destroyed.
    closing_.disconnect();
    modelChanged_.disconnect();
    modelReset_.disconnect();
    scriptOwners_.clear();
    // A factory installed on the grid later is left in place.
    if (grid_ && grid_->editorFactory() == this)
        grid_->setEditorFactory(fallback_);
}

void SimulationColumnEditors::setWaveform(AbstractVdfItemGrid* grid, int row, int shape)
{
    ParameterGridModel* model = nullptr;
    korr::ParamEntry* entry = entryOf(grid, row, model);
    if (!entry)
        return;
    // The cast takes any int, so the name lookup serves as the range check; the name itself is not
    // used.
    korr::String name;
    // Only shapes of the table.
    if (!korr::simWaveformShapeNames().nameOf(Shape(shape), name))
        return;
    entry->waveShape = Shape(shape);
    model->emitReset();
}

void SimulationColumnEditors::setWaveSetting(AbstractVdfItemGrid* grid, int row, int kind,
                                             double value)
{
    ParameterGridModel* model = nullptr;
    korr::ParamEntry* entry = entryOf(grid, row, model);
    if (!entry || kind < 8 || kind > 11 || !std::isfinite(value))
        return;
    // Kinds 8 to 11 index this table, so kind 10 gives index 2, waveStep. createEditor reads its
    // start value from a table in the same order; change both together.
    double* const settings[] = {&entry->waveMin, &entry->waveMax, &entry->waveStep,
                                &entry->waveRateMs};
    *settings[kind - 8] = value;
    model->emitReset();
}

// Gives one owner per entry, made on first use. The pointer stays valid as the vector grows, but
// ends when the owner is pruned.
IScriptable* SimulationColumnEditors::scriptOwner(const std::shared_ptr<korr::ParamEntry>& entry)
{
    pruneScriptOwners();
    for (const auto& owner : scriptOwners_)
        if (owner->isFor(entry.get()))
            return owner.get();
    ParameterGridModel* model = parameterModelOf(grid_.get());
    if (model && !modelChanged_.isConnected()) {
        // Rows that go take their owners (and the owners' editors) along.
        modelChanged_ = model->rowsRemoved.connect(
            [this](const korr::ModelIndex&, int, int) { pruneScriptOwners(); });
        // A reset of the views (an empty selection) may have cleared rows.
        modelReset_ =
            model->changed.connect([this](const korr::ModelSelection& cells, const korr::Model*) {
                // A change that names cells skips the scan over the rows.
                if (cells.isEmpty())
                    pruneScriptOwners();
            });
    }
    scriptOwners_.push_back(std::make_unique<EntryScriptOwner>(entry, model));
    return scriptOwners_.back().get();
}

void SimulationColumnEditors::pruneScriptOwners()
{
    if (scriptOwners_.empty())
        return;
    ParameterGridModel* model = parameterModelOf(grid_.get());
    std::vector<std::unique_ptr<EntryScriptOwner>> gone;
    for (auto it = scriptOwners_.begin(); it != scriptOwners_.end();) {
        bool listed = false;
        // Without a model no owner counts as listed, so all of them go.
        if (model && !(*it)->expired())
            for (int row = 0; row < model->itemCount() && !listed; ++row)
                listed = (*it)->isFor(model->entry(row));
        if (listed) {
            ++it;
        } else {
            gone.push_back(std::move(*it));
            it = scriptOwners_.erase(it);
        }
    }
    // Destroyed after the list is consistent: their editors close on it.
    gone.clear();
}

bool SimulationColumnEditors::ownsCell(korr::Model& model, const ModelIndex& index) const
{
    ParameterGridModel* own = parameterModelOf(grid_.get());
    if (!own || &model != own || !index.isValid() || index.privateData())
        return false;
    if (!isSimulationKind(own->columnKind(index.column())))
        return false;
    // The setters here write a single row, so with two or more rows selected the cell goes to the
    // fallback.
    if (grid_->selectedListRows().size() > 1)
        return false;
    return own->entry(index.row()) != nullptr;
}

wxWindow* SimulationColumnEditors::createEditor(wxWindow* parent, korr::Model& model,
                                                const ModelIndex& index,
                                                const korr::ui::ModelEditorStyle& style,
                                                korr::ModelEditorHost* host)
{
    if (!ownsCell(model, index))
        return fallback_ ? fallback_->createEditor(parent, model, index, style, host) : nullptr;
    // The cast holds because ownsCell has compared this model with the grid's own, and it has also
    // made sure the row has an entry.
    auto* own = static_cast<ParameterGridModel*>(&model);
    korr::ParamEntry* entry = own->entry(index.row());
    const int kind = own->columnKind(index.column());
    auto slot = std::make_shared<EditorSlot>();
    slot->grid = grid_;
    slot->row = index.row();
    korr::GuardedPtr<AbstractVdfItemGrid> grid = grid_;
    auto close = [grid](korr::CloseEditorAction action) {
        if (grid)
            grid->closeEditor(action);
    };
    wxWindow* editor = nullptr;
    if (kind == 12) {
        // This field writes through the owner's setScript, so the slot's dropped flag has no say
        // over it.
        auto* field =
            new ScriptEditorButtonEdit(parent, wxID_ANY, scriptOwner(own->sharedEntry(index.row())),
                                       wxBORDER_NONE | style.textStyle);
        editor = field;
    } else if (kind == 7) {
        auto* combo = new gw::DataBoundComboBox<Shape>(parent);
        for (const auto& [name, value] : korr::simWaveformShapeNames().entries)
            combo->append(korr::translate(name), value);
        // Selected before the signal is connected, so showing the current shape does not write it
        // back.
        combo->selectData(entry->waveShape);
        combo->selectionChanged.connect(combo, [slot](const Shape& shape) {
            if (!slot->dropped)
                setWaveform(slot->grid.get(), slot->row, int(shape));
        });
        editor = combo;
    } else {
        const double settings[] = {entry->waveMin, entry->waveMax, entry->waveStep,
                                   entry->waveRateMs};
        auto* edit =
            new gw::DoubleEdit(parent, wxBORDER_NONE | style.textStyle, settings[kind - 8]);
        edit->valueChanged.connect(edit, [slot, kind](double value) {
            if (!slot->dropped)
                setWaveSetting(slot->grid.get(), slot->row, kind, value);
        });
        edit->returnPressed.connect(
            edit, [close](const korr::String&) { close(korr::CloseEditorAction::Accept); });
        // The flag is set before closing, so a valueChanged sent on the way out is ignored.
        edit->escapePressed.connect(edit, [slot, close] {
            slot->dropped = true;
            close(korr::CloseEditorAction::Cancel);
        });
        editor = edit;
    }
    // Remembered so that the closing handler and destroyEditor can tell this editor from those of
    // the fallback.
    open_ = editor;
    openSlot_ = slot;
    return editor;
}

void SimulationColumnEditors::destroyEditor(wxWindow* editor, korr::Model& model,
                                            const ModelIndex& index,
                                            const korr::ui::ModelEditorStyle& style,
                                            korr::ModelEditorHost* host)
{
    // An editor made by the fallback is destroyed by it too.
    if (editor != open_ && fallback_) {
        fallback_->destroyEditor(editor, model, index, style, host);
        return;
    }
    if (editor == open_) {
        open_ = nullptr;
        // Releases just this share of the slot; the field's callbacks hold their own until the
        // field is gone.
        openSlot_.reset();
    }
    korr::ui::ModelEditorFactory::destroyEditor(editor, model, index, style, host);
}

} // namespace txcore
