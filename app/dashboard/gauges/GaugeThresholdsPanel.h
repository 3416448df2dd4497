#pragma once
// The editing of a gauge's thresholds: the item model of a threshold list
// (four columns: "Minimum", "Maximum", "Shading", "Colour"; every edit is
// stored in its row at once and the model resets, so that a change of
// shading also changes the "Colour" cell's text, editor and drawing), the
// panel of its grid with the add, remove, up and down buttons, and the modal
// editor dialog "Gauge Threshold Markers Editor" around the panel.
//
// Sorting by a column orders the rows by their cell texts, ignoring case
// (numbers sort as text). Main thread only.
#include "app/dashboard/gauges/GaugeThreshold.h"
#include "core/foundation/signals/Signal.h"
#include "core/models/model/RandomAccessModel.h"
#include "gui/widgets/Dialog.h"
#include "gui/widgets/Panel.h"

namespace korr::gui::wx {
class Button;
class ModelGridAuto;
} // namespace korr::gui::wx

namespace txcore {

struct GaugeThresholdFieldTraits : korr::FieldTraits<GaugeThreshold>
{
    GaugeThresholdFieldTraits();
    // The cell text of a number: general notation, 8 significant digits.
    static korr::String numberText(double value);
};

class GaugeThresholdModel : public korr::DequeModel<GaugeThreshold, GaugeThresholdFieldTraits>
{
public:
    // A row's field changed by its editor: stored, then a reset. Rows out of
    // range change nothing.
    void setMinimum(int row, double value);
    void setMaximum(int row, double value);
    void setShading(int row, ShadingType type);
    void setColour(int row, const korr::gui::wx::SmartColour& colour);
    void setGradient(int row, const korr::gui::wx::SmartGradient& gradient);

    // Replaces the rows by the list (rows removed, rows inserted, a reset).
    void load(const GaugeThresholdList& list);
    // The rows, in order, into the list (its nodes assigned in place).
    void store(GaugeThresholdList& list) const;

private:
    template <class F>
    void change(int row, F&& apply);
};

class GaugeThresholdsPanel : public korr::gui::wx::Panel
{
public:
    explicit GaugeThresholdsPanel(wxWindow* parent);
    ~GaugeThresholdsPanel() override;

    // Replaces the rows by copies of the list; an open cell editor is opened
    // again on the same selection.
    void setThresholds(const GaugeThresholdList& list);
    void thresholds(GaugeThresholdList& list) const;

    GaugeThresholdModel& model() { return model_; }
    korr::gui::wx::ModelGridAuto* grid() const { return grid_; }
    korr::gui::wx::Button* addButton() const { return add_; }
    korr::gui::wx::Button* removeButton() const { return remove_; }
    korr::gui::wx::Button* upButton() const { return up_; }
    korr::gui::wx::Button* downButton() const { return down_; }

    // The buttons' work (on the grid's selection).
    void addThreshold();
    void removeSelected();
    void moveSelected(int direction);

    // Every change of the model: edit, add, remove, move, reload.
    korr::Signal0 changed;

private:
    GaugeThresholdModel model_;
    korr::RCPtr<korr::ui::IGridCellRenderer> renderer_;
    korr::gui::wx::ModelGridAuto* grid_ = nullptr;
    korr::gui::wx::Button* add_ = nullptr;
    korr::gui::wx::Button* remove_ = nullptr;
    korr::gui::wx::Button* up_ = nullptr;
    korr::gui::wx::Button* down_ = nullptr;
};

class GaugeThresholdsEditor : public korr::gui::wx::Dialog
{
public:
    explicit GaugeThresholdsEditor(wxWindow* parent);
    ~GaugeThresholdsEditor() override;

    GaugeThresholdsPanel* panel() const { return panel_; }
    korr::gui::wx::Button* okButton() const { return ok_; }
    korr::gui::wx::Button* cancelButton() const { return cancel_; }

    // The editing the thresholds property starts: the list shown modally;
    // on OK it is replaced by the edited one and true is returned; any other
    // answer leaves it as it was.
    static bool edit(wxWindow* parent, GaugeThresholdList& list);

private:
    GaugeThresholdsPanel* panel_ = nullptr;
    korr::gui::wx::Button* ok_ = nullptr;
    korr::gui::wx::Button* cancel_ = nullptr;
};

} // namespace txcore
