#pragma once
// ParameterGridPanel: the parameter list view ("Channels"), one live ECU
// value per row over a ParameterGridModel, with the lowest and highest value
// seen, optionally as "minimum" and "maximum" rows under each row. Value
// cells show a bar between the object's range (or the entry's view range)
// with ticks at the minimum and maximum when the panel shows bars; child
// rows and values read off line are faded, values outside an entry's alarm
// range drawn on red. Its properties "freezable" and "expandable_minmax"
// set the model's switches; "Set Limits" opens the limits dialog for the
// selected entries. With a selection the properties offer its update rate
// (-1 with the empty text while the rows differ) and decimal places. Lists
// saved before they were called "Channels" are renamed on their first
// attachment to a tab titled "Parameters". Main thread only.
#include "app/editors/SimulatedChannels.h"
#include "app/editors/SimulationColumnEditors.h"
#include "app/editors/VdfItemGrid.h"
#include "gui/grids/BasicGridCellRenderer.h"

namespace korr {
struct ParamEntry;
struct SimWaveform;
} // namespace korr

namespace vellora {
class MetaObject;
}

namespace txcore {

class ParameterGridModel;

class ParameterCellRenderer : public korr::gui::wx::BasicGridCellRenderer
{
public:
    ~ParameterCellRenderer() override;
    void prepare(korr::ui::GridCellRenderInfo& context) override;
    void draw(korr::ui::GridCellRenderInfo& context) override;
};

class ParameterGridPanel : public VdfItemGridPanel
{
public:
    explicit ParameterGridPanel(wxWindow* parent, bool freezable = true);
    ~ParameterGridPanel() override;

    ParameterGridModel* parameterModel() const;
    // Value cells as bars (on) or texts.
    bool showsBars() const { return grid()->displayMode() == 2; }
    void setShowsBars(bool on);
    bool valueBars() const { return showsBars(); }
    // Both mark the layout modified when the value changes.
    void setValueBars(bool on);
    bool minMaxTicks() const { return minMaxTicks_; }
    void setMinMaxTicks(bool on);
    bool needsNameUpgrade() const { return needNameUpgrade_; }
    // The distinct entries of the selected rows, in selection order.
    std::vector<korr::ParamEntry*> selectedEntries();

    // The rate the selected rows agree on; -1 when they differ or none has
    // an entry. A negative rate sets nothing.
    int commonUpdateRate();
    void setUpdateRate(int rate);
    // The same for the decimal places (-1 "Auto"); the setter takes -1 too.
    int commonDecimalPlaces();
    void setDecimalPlaces(int places);
    // Appends the names of every row to the PC logging page (names listed
    // there already are skipped).
    void addToPcLogging();
    // Appends an entry for the object at the given rate; when the raw
    // numbers differ, both become the entry's view and alarm range (the
    // minimum from `second`, the maximum from `first`), enabled.
    void addChannel(vellora::MetaObject* object, double first, double second, int rate);
    int entryCount() const;
    // 0 for a row without an entry.
    int updateRateAt(int index) const;
    void setUpdateRateAt(int index, int rate);
    void addObject(vellora::MetaObject* object);
    void clearEntries();
    // Closes any editor, then expands (or collapses) every row.
    void expandAll(bool expand);

    korr::gui::wx::Icon icon() override;
    void defineProperties(korr::PropertyModel& model) override;
    void serialize(korr::Archive& archive) override;
    bool onSetLimits(bool checked, ActionEventArgs& args) override;
    void setDockedWindow(DockedWindow* window, DockedWindowInfo* tab) override;
    void addContextMenuItems(korr::gui::wx::MenuPopup& menu, MenuStyle style,
                             wxContextMenuEvent* event) override;
    bool deleteSelection() override;
    bool Show(bool show = true) override;

    // The simulator's tick: the rows' waveforms and scripts go into the
    // installed simulator (SimulatedChannels.h) with the milliseconds since
    // the previous tick; the number of values written.
    int simulatorTick();
    // A list of a simulator window drives that window's simulator instead of
    // the program's target; once set (null: a target that drives nothing)
    // the installed one is no longer asked.
    void setOwnSimulatedChannelTarget(ISimulatedChannelTarget* target)
    {
        ownTarget_ = target;
        hasOwnTarget_ = true;
    }
    // The waveform of a row's entry, or null.
    korr::SimWaveform* waveformAt(int index) const;

private:
    std::unique_ptr<SimulationColumnEditors> simulationEditors_;
    SimTickInterval simInterval_;
    korr::RCPtr<korr::gui::wx::AnimTimer> simTimer_;
    korr::SignalConnectionTemporary simTick_;
    ISimulatedChannelTarget* ownTarget_ = nullptr;
    bool hasOwnTarget_ = false;
    bool initialFreezable_ = true;
    bool minMaxTicks_ = true;
    bool needNameUpgrade_ = false;
};

} // namespace txcore
