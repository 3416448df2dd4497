#pragma once
// lumo::LayerConfigPanel: edits the display settings of each layer index of
// a layer set: a list of the layers ("Layer 1", "Layer 2", ... with each
// layer's icon; at least 8 rows, the row count read when the list is made)
// and, under "Layer Properties", the selected layer's colour, colour mode,
// opacity, hue, saturation, value and line width. The panel holds no copy
// of the settings: every value shown is read from the layer set and every
// edit is written straight back through the set's setters, which announce
// a change only when the value differs; the panel follows the set's
// LayerConfigChanged, so two panels over one set stay in step. Edits with
// no selected row are dropped.
//
// lumo::LayerConfigDialog hosts the panel and stores its geometry under
// "LayerConfigDialog/geometry" when it closes.
//
// Main thread only.
#include "analysis/logdata/Layers.h"
#include "analysis/logdata/LogFileEvents.h"
#include "core/foundation/signals/EventHandler.h"
#include "core/models/model/Model.h"
#include "gui/controls/DataBoundComboBox.h"
#include "gui/widgets/Dialog.h"
#include "gui/widgets/Panel.h"

namespace korr::gui::wx {
class ColourPicker;
class ImageWidget;
class ModelGridAuto;
class SpinBox;
} // namespace korr::gui::wx

namespace lumo {

class Layers;

// One column: "Layer %1" for row r (%1 = r + 1), with the layer's icon.
class LayerSetupModel : public korr::Model
{
public:
    static constexpr int kMinimumRows = 8;

    explicit LayerSetupModel(Layers& layers);

    int rowCount(const korr::ModelIndex& parent = korr::ModelIndex::root()) const override;
    int columnCount(const korr::ModelIndex& parent = korr::ModelIndex::root()) const override;
    korr::String text(const korr::ModelIndex& index, int role) const override;
    korr::Variant data(const korr::ModelIndex& index, int role) const override;

private:
    Layers& layers_;
    int rows_;
};

// The colour modes in the order of their names: "Fixed", "MainLayer",
// "Palette".
struct LayerColourModeName
{
    int mode;
    const char* name;
};
const LayerColourModeName* layerColourModeNames(std::size_t& count);

class LayerConfigPanel : public korr::gui::wx::Panel,
                         public korr::EventHandler<events::LayerConfigChanged>
{
public:
    using ModeCombo = korr::gui::wx::DataBoundComboBoxNative<LayerColourMode>;

    LayerConfigPanel(wxWindow* parent, Layers& layers);
    ~LayerConfigPanel() override;

    // The first selected row, -1 without a selection.
    int selectedLayer() const;
    void selectLayer(int row);
    // Loads the editors from the selected layer.
    void reloadEditors();

    void handleEvent(const events::LayerConfigChanged& event) override;

    LayerSetupModel& model() { return *model_; }
    korr::gui::wx::ModelGridAuto& grid() const { return *grid_; }
    korr::gui::wx::ColourPicker& colour() const { return *colour_; }
    ModeCombo& colourMode() const { return *mode_; }
    korr::gui::wx::SpinBox& opacity() const { return *opacity_; }
    korr::gui::wx::SpinBox& hue() const { return *hue_; }
    korr::gui::wx::SpinBox& saturation() const { return *saturation_; }
    korr::gui::wx::SpinBox& value() const { return *value_; }
    korr::gui::wx::SpinBox& lineWidth() const { return *lineWidth_; }

    // The edits as the editors' change handlers make them (no selection: nothing).
    void applyColour();
    void applyColourMode();
    void applyNumber(korr::gui::wx::SpinBox* editor);

private:
    void resetModel();

    Layers& layers_;
    korr::RCPtr<LayerSetupModel> model_;
    korr::gui::wx::ModelGridAuto* grid_ = nullptr;
    korr::gui::wx::ColourPicker* colour_ = nullptr;
    ModeCombo* mode_ = nullptr;
    korr::gui::wx::SpinBox* opacity_ = nullptr;
    korr::gui::wx::SpinBox* hue_ = nullptr;
    korr::gui::wx::SpinBox* saturation_ = nullptr;
    korr::gui::wx::SpinBox* value_ = nullptr;
    korr::gui::wx::SpinBox* lineWidth_ = nullptr;
    korr::gui::wx::ImageWidget* image_ = nullptr;
    bool loading_ = false;
};

class LayerConfigDialog : public korr::gui::wx::Dialog
{
public:
    static constexpr const char* kGeometryKey = "LayerConfigDialog/geometry";

    LayerConfigDialog(wxWindow* parent, Layers& layers);
    LayerConfigPanel& panel() const { return *panel_; }

private:
    void onClose(wxCloseEvent& event) override;

    LayerConfigPanel* panel_ = nullptr;
};

} // namespace lumo
