#pragma once
// The in-place editors of a parameter list's simulation columns: "Wave" (kind
// 7) a read-only choice of the waveform shapes in their table order, "Min",
// "Max", "Step" and "Rate [ms]" (kinds 8 to 11) a number field each, and
// "f(x)" (kind 12) the script field whose "..." button opens the row's
// channel script in the script editor (applying an empty text drops the
// script; the editor closes when the row's entry goes). They are
// offered for a row with an entry while at most one row is selected; any
// other cell goes to the factory the grid had before (the item grid's own).
//
// A changed value goes straight into the row's entry (only the setting: the
// waveform's phase, pending time and output carry on) and the list redraws;
// the next tick of the simulator takes it. Enter keeps the edit, Escape
// drops it. A value arriving after the grid is gone, for a row past the
// end or without an entry, changes nothing. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"
#include "core/models/model/ModelEditorFactory.h"

#include <memory>
#include <vector>

namespace korr {
struct ParamEntry;
}

namespace txcore {
class IScriptable;
}

namespace txcore {

class AbstractVdfItemGrid;
class ParameterGridModel;

class SimulationColumnEditors : public korr::ui::ModelEditorFactory
{
public:
    // Installs itself as the grid's editor factory; `fallback` (may be null)
    // makes the editors of the other cells.
    SimulationColumnEditors(AbstractVdfItemGrid& grid, korr::ui::ModelEditorFactory* fallback);
    ~SimulationColumnEditors() override;

    static bool isSimulationKind(int kind) { return kind >= 7 && kind <= 12; }

    bool useRootModel() override { return true; }
    wxWindow* createEditor(wxWindow* parent, korr::Model& model, const korr::ModelIndex& index,
                           const korr::ui::ModelEditorStyle& style,
                           korr::ModelEditorHost* host) override;
    void destroyEditor(wxWindow* editor, korr::Model& model, const korr::ModelIndex& index,
                       const korr::ui::ModelEditorStyle& style,
                       korr::ModelEditorHost* host) override;

    // The setters behind the editors: each stores the value into the row's
    // entry and resets the list's views; nothing when the grid is gone or
    // the row has no entry.
    static void setWaveform(AbstractVdfItemGrid* grid, int row, int shape);
    static void setWaveSetting(AbstractVdfItemGrid* grid, int row, int kind, double value);

    // The link of an open editor to its row.
    struct EditorSlot
    {
        korr::GuardedPtr<AbstractVdfItemGrid> grid;
        int row = -1;
        // Closed with Cancel: what the field still reports while it goes is
        // dropped.
        bool dropped = false;
    };

private:
    bool ownsCell(korr::Model& model, const korr::ModelIndex& index) const;

    korr::GuardedPtr<AbstractVdfItemGrid> grid_;
    korr::ui::ModelEditorFactory* fallback_ = nullptr;
    // What the script editors edit for an entry: one per entry, kept while
    // the entry is in the list.
    IScriptable* scriptOwner(const std::shared_ptr<korr::ParamEntry>& entry);
    // Drops the owners of entries that left the list (their editors close).
    void pruneScriptOwners();

    class EntryScriptOwner;
    std::vector<std::unique_ptr<EntryScriptOwner>> scriptOwners_;
    korr::SignalConnectionTemporary modelChanged_;
    korr::SignalConnectionTemporary modelReset_;
    // The editor made here that is open, with its link.
    wxWindow* open_ = nullptr;
    std::shared_ptr<EditorSlot> openSlot_;
    korr::SignalConnectionTemporary closing_;
};

} // namespace txcore
