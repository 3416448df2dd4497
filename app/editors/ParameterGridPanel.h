#pragma once
// ParameterGridPanel: the parameter list view ("Channels"), one live ECU
// value per row over a ParameterGridModel, with the lowest and highest value
// seen, optionally as "minimum" and "maximum" rows under each row. Value
// cells show a bar between the object's range (or the entry's view range)
// with ticks at the minimum and maximum when the panel shows bars; child
// rows and values read off line are faded, values outside an entry's alarm
// range drawn on red. Its properties "freezable" and "expandable_minmax"
// set the model's switches; "Set Limits" opens the limits dialog for the
// selected entries. Main thread only.
#include "app/editors/VdfItemGrid.h"
#include "gui/grids/BasicGridCellRenderer.h"

namespace korr {
struct ParamEntry;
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
    explicit ParameterGridPanel(wxWindow* parent);
    ~ParameterGridPanel() override;

    ParameterGridModel* parameterModel() const;
    // Value cells as bars (on) or texts.
    bool showsBars() const { return grid()->displayMode() == 2; }
    void setShowsBars(bool on);
    // The entries of the selected rows.
    std::vector<korr::ParamEntry*> selectedEntries();

    korr::gui::wx::Icon icon() override;
    void defineProperties(korr::PropertyModel& model) override;
    void serialize(korr::Archive& archive) override;
    bool onSetLimits(bool checked, ActionEventArgs& args) override;
    bool deleteSelection() override;
    bool Show(bool show = true) override;
};

} // namespace txcore
